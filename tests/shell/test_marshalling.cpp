// Host calls made on a host thread: posted to the GUI thread, answered at once, run there later.
#include "shellfixture.h"

#include "shell/compipropertypage.h"
#include "shell/tsimplemarshaller.h"
#include "utilities/utilities.h"

#include <atomic>
#include <thread>

using namespace shelltest;

namespace {

class Marshalling : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        page = static_cast<CompIPropertyPage *>(
            static_cast<IPropertyPage *>(MyFactoryFunction(nullptr, &IID_IPropertyPage)));
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override
    {
        page->Release();
        pumpUntil([] { return false; }, 50); // lets the posted disposal run
        ShellFixture::TearDown();
    }
    // Runs `call` on a thread of its own and gives back its answer.
    template <typename Call>
    static HRes onHostThread(Call call)
    {
        HRes answer = HRes(0x7FFFFFFF);
        std::thread host([&] { answer = call(); });
        host.join();
        return answer;
    }

    CompIPropertyPage *page = nullptr;
};

TEST_F(Marshalling, ActivateFromAHostThreadAnswersAtOnceAndRunsOnTheGuiThread)
{
    const tagRECT rect{10, 20, 1006, 736};
    void *window = nullptr;
    EXPECT_EQ(onHostThread([&] { return page->Activate(&window, &rect, false); }), S_OK);
    // The GUI thread has not served its events yet: nothing ran on the host thread.
    EXPECT_FALSE(page->isActive());
    ASSERT_TRUE(pumpUntil([&] { return page->isActive(); }));
    EXPECT_EQ(page->placement().left, 10);
    EXPECT_EQ(page->placement().bottom, 736);
}

TEST_F(Marshalling, ShowMoveAndDeactivateFromAHostThreadRunInPostingOrder)
{
    const tagRECT first{0, 0, 100, 100};
    const tagRECT moved{5, 6, 105, 106};
    EXPECT_EQ(onHostThread([&] { return page->Activate(nullptr, &first, false); }), S_OK);
    EXPECT_EQ(onHostThread([&] { return page->Show(5); }), S_OK);
    EXPECT_EQ(onHostThread([&] { return page->Move(&moved); }), S_OK);
    EXPECT_EQ(page->showCommand(), 0u);
    ASSERT_TRUE(pumpUntil([&] { return page->placement().left == 5; }));
    EXPECT_EQ(page->showCommand(), 5u);
    EXPECT_TRUE(page->isActive());
    EXPECT_EQ(onHostThread([&] { return page->Deactivate(); }), S_OK);
    EXPECT_TRUE(page->isActive());
    EXPECT_TRUE(pumpUntil([&] { return !page->isActive(); }));
}

TEST_F(Marshalling, APostedCallHoldsAUseOfItsTargetUntilItHasRun)
{
    const tagRECT rect{0, 0, 1, 1};
    EXPECT_EQ(onHostThread([&] { return page->Activate(nullptr, &rect, false); }), S_OK);
    page->AddRef();
    EXPECT_EQ(page->Release(), 2u); // the page's own use and the posted call's
    ASSERT_TRUE(pumpUntil([&] { return page->isActive(); }));
    page->AddRef();
    EXPECT_EQ(page->Release(), 1u);
}

TEST_F(Marshalling, StatusCodeOnTheGuiThreadIsAFailure)
{
    auto *params = new IPropertyPage_Show_params(page, 1);
    EXPECT_EQ(params->statusCode(true), E_FAIL);
    delete params;
}

TEST_F(Marshalling, StatusCodeOffTheGuiThreadReportsTheResultOnlyOnceTheCallRan)
{
    auto *params = new IPropertyPage_Show_params(page, 1);
    EXPECT_EQ(onHostThread([&] { return params->statusCode(true); }), S_OK);
    EXPECT_EQ(params->doneCount(), 0);
    delete params;
}

TEST_F(Marshalling, ACallbackGivenAnotherObjectDoesNothing)
{
    QObject stranger;
    auto *params = new IPropertyPage_Show_params(page, 7);
    IPropertyPage_Show_params::marshall(&stranger);
    IPropertyPage_Move_params::marshall(params); // a Show object handed to Move's callback
    IPropertyPage_Show_params::marshall(nullptr);
    EXPECT_EQ(page->showCommand(), 0u);
    EXPECT_EQ(params->doneCount(), 0);
    IPropertyPage_Show_params::marshall(params); // runs and deletes it
    EXPECT_EQ(page->showCommand(), 7u);
}

} // namespace
