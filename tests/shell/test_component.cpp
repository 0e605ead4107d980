// The shell's factory, the component's queries between its aggregates, GetPages and the component's teardown.
#include "shellfixture.h"

#include "shell/compipropertypage.h"
#include "shell/hostinterfaces.h"
#include "shell/shellguids.h"

#include "appbridge/cappserver.h"
#include "memapi/imemapi.h"
#include "utilities/utilities.h"

#include <QtWidgets/QApplication>
#include <QtCore/QRecursiveMutex>
#include <QtWidgets/QDialog>

#include <cstdlib>

using namespace shelltest;

namespace {

// --- factory --------------------------------------------------------------------------------

enum class Made { Component, Page, Nothing };

struct FactoryCase
{
    const char *name;
    H_GUID type;
    Made made;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes; the
// INSTANTIATE lambdas use the same name for the test's suffix.
void PrintTo(const FactoryCase &c, std::ostream *os) { *os << c.name; }

// Uses of the Qt application bridge now held (0 once it is gone).
std::int32_t bridgeUses()
{
    // A null lock means the application bridge was never set up, so no use can be held; otherwise
    // the singleton and its count are read while CAppServer::s_lock is held, and a null singleton
    // also gives 0.
    if (!CAppServer::s_lock)
        return 0;
    QMutexLocker lock(CAppServer::s_lock);
    return CAppServer::s_singleton ? CAppServer::s_singleton->usageCount() : 0;
}

// Runs the same factory test once for each FactoryCase, on top of ShellFixture's setup and
// teardown.
class FactoryTest : public ShellFixture, public ::testing::WithParamInterface<FactoryCase>
{
};

TEST_P(FactoryTest, AnswersOnlyItsTwoTypes)
{
    const FactoryCase &c = GetParam();
    // InterlockedExchangeAdd with 0 reads the counter atomically without changing it, so the test
    // checks differences from whatever earlier tests left behind.
    const std::int32_t componentsBefore = InterlockedExchangeAdd(&g_cComponents, 0);
    const std::int32_t usesBefore = bridgeUses();
    // Both entry points are asked for the same type; where an object is expected, the two results
    // must be distinct objects.
    IUnknown *object = MyFactoryFunction(nullptr, &c.type);
    IUnknown *viaLoader = MacLoaderFactory(nullptr, &c.type);
    if (c.made == Made::Nothing) {
        EXPECT_EQ(object, nullptr);
        EXPECT_EQ(viaLoader, nullptr);
        return;
    }
    // ASSERT rather than EXPECT, because everything below dereferences both pointers.
    ASSERT_NE(object, nullptr);
    ASSERT_NE(viaLoader, nullptr);
    // Each object made, component or page, adds one to g_cComponents and takes one use of the
    // bridge, so the two calls add two of each.
    EXPECT_EQ(InterlockedExchangeAdd(&g_cComponents, 0), componentsBefore + 2);
    EXPECT_EQ(bridgeUses(), usesBefore + 2) << "one use of the application bridge each";
    EXPECT_NE(object, viaLoader) << "every call makes a new object";
    // Querying the interface the object was made for must give back the very pointer the factory
    // returned; that query's added reference is given back by the Release that follows it.
    const H_GUID &own = c.made == Made::Component ? IID_IMPInitialise : IID_IPropertyPage;
    for (IUnknown *made : {object, viaLoader}) {
        void *out = nullptr;
        ASSERT_EQ(made->QueryInterface(own, &out), S_OK);
        EXPECT_EQ(out, made);
        made->Release();
    }
    // A component is disposed through releaseAndSettle, after casting the factory's IUnknown
    // pointer to IMPInitialise and then down to the class; a page's single Release must bring its
    // count to 0.
    for (IUnknown *made : {object, viaLoader}) {
        if (c.made == Made::Component)
            releaseAndSettle(static_cast<CompIMPInitialise *>(static_cast<IMPInitialise *>(made)));
        else
            EXPECT_EQ(made->Release(), 0u);
    }
    // Pending events are processed before the final check, so a use that is given back through the
    // event loop is counted as well.
    QCoreApplication::processEvents();
    EXPECT_EQ(bridgeUses(), usesBefore) << "every use given back at disposal";
}

// The class identifiers and the other interface identifiers all make nothing, so the factory
// answers only IID_IMPInitialise and IID_IPropertyPage; each instance is named after its case.
INSTANTIATE_TEST_SUITE_P(
    Types, FactoryTest,
    ::testing::Values(FactoryCase{"component", IID_IMPInitialise, Made::Component},
                      FactoryCase{"page", IID_IPropertyPage, Made::Page},
                      FactoryCase{"unknown", IID_IUnknown, Made::Nothing},
                      FactoryCase{"services_interface", IID_IMPServices, Made::Nothing},
                      FactoryCase{"page_specifier_interface", IID_ISpecifyPropertyPages, Made::Nothing},
                      FactoryCase{"component_class", CLSID_CompIMPInitialise, Made::Nothing},
                      FactoryCase{"page_class", CLSID_CompIPropertyPage, Made::Nothing}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ShellFixture, FactoryWithoutTypeMakesNothing)
{
    // A null type pointer gives null from both entry points.
    EXPECT_EQ(MyFactoryFunction(nullptr, nullptr), nullptr);
    EXPECT_EQ(MacLoaderFactory(nullptr, nullptr), nullptr);
}

TEST_F(ShellFixture, PageReportsItsTitleAndSize)
{
    auto *page = static_cast<IPropertyPage *>(MyFactoryFunction(nullptr, &IID_IPropertyPage));
    ASSERT_NE(page, nullptr);
    tagPROPPAGEINFO info;
    ASSERT_EQ(page->GetPageInfo(&info), S_OK);
    // The title comes back as a UTF-16 string allocated for the caller.
    EXPECT_EQ(QString::fromUtf16(info.pszTitle), QStringLiteral("KALO"));
    EXPECT_EQ(info.size.cx, 996);
    EXPECT_EQ(info.size.cy, 716);
    // The caller owns the title and frees it with std::free, so GetPageInfo has to allocate it
    // with malloc or a compatible allocator.
    std::free(info.pszTitle);
    EXPECT_EQ(page->GetPageInfo(nullptr), E_INVALIDARG);
    // The page starts with one reference, so this Release brings it to 0 and disposes of it.
    EXPECT_EQ(page->Release(), 0u);
}

// --- queries between the aggregates ----------------------------------------------------------

struct AggregateCase
{
    const char *name;
    H_GUID iid;
};

void PrintTo(const AggregateCase &c, std::ostream *os) { *os << c.name; }

// These five interfaces are each a test parameter, and together they are the set every aggregate
// must reach.
const AggregateCase kAggregates[] = {
    {"IMPServices", IID_IMPServices},
    {"IMPEventFilter", IID_IMPEventFilter},
    {"IPersistStream", IID_IPersistStream},
    {"IMPNotificationSink", IID_IMPNotificationSink},
    {"ISpecifyPropertyPages", IID_ISpecifyPropertyPages},
};

// Each case gets a fresh component from newComponent in SetUp and gives it back in TearDown.
class AggregateTest : public ShellFixture, public ::testing::WithParamInterface<AggregateCase>
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        m_component = newComponent();
        ASSERT_NE(m_component, nullptr);
    }
    void TearDown() override
    {
        // The guard is needed because a failed ASSERT in SetUp leaves m_component null, yet
        // TearDown still runs.
        if (m_component)
            releaseAndSettle(m_component);
        ShellFixture::TearDown();
    }
    CompIMPInitialise *m_component = nullptr;
};

TEST_P(AggregateTest, ReachesEveryOtherInterfaceThroughTheComponent)
{
    void *out = nullptr;
    ASSERT_EQ(m_component->QueryInterface(GetParam().iid, &out), S_OK);
    ASSERT_NE(out, nullptr);
    auto *aggregate = static_cast<IUnknown *>(out);
    // The aggregate is a separate object from the component, so the two addresses differ.
    EXPECT_NE(static_cast<void *>(aggregate), static_cast<void *>(m_component));
    // The use went to the component, the outer object.
    EXPECT_EQ(m_component->useCount(), 2);

    // Back to the component, by IMPInitialise and by IUnknown (the outer's identity).
    for (const H_GUID &iid : {IID_IMPInitialise, IID_IUnknown}) {
        void *back = nullptr;
        ASSERT_EQ(aggregate->QueryInterface(iid, &back), S_OK);
        // Both identifiers answer with the component's IMPInitialise pointer, which is also its
        // IUnknown identity.
        EXPECT_EQ(back, static_cast<IMPInitialise *>(m_component));
        // This gives back the reference that the successful query added.
        static_cast<IUnknown *>(back)->Release();
    }
    // Every other aggregate from this one is the one the component gives.
    for (const AggregateCase &other : kAggregates) {
        void *fromAggregate = nullptr;
        void *fromComponent = nullptr;
        ASSERT_EQ(aggregate->QueryInterface(other.iid, &fromAggregate), S_OK) << other.name;
        ASSERT_EQ(m_component->QueryInterface(other.iid, &fromComponent), S_OK) << other.name;
        // Equal pointers show that the aggregate delegates its queries to the component rather
        // than answering them itself.
        EXPECT_EQ(fromAggregate, fromComponent) << other.name;
        static_cast<IUnknown *>(fromAggregate)->Release();
        static_cast<IUnknown *>(fromComponent)->Release();
    }
    // An interface nobody has: null and E_NOINTERFACE, no use added.
    void *none = &none;
    EXPECT_EQ(aggregate->QueryInterface(IID_IPropertyPage, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    // A null out pointer with an unknown interface still gives E_NOINTERFACE.
    EXPECT_EQ(aggregate->QueryInterface(IID_IPropertyPage, nullptr), E_NOINTERFACE);

    // The counts are the component's: 1 from creation and 1 from the first query make 2, and this
    // AddRef makes 3.
    EXPECT_EQ(aggregate->AddRef(), 3u);
    EXPECT_EQ(aggregate->Release(), 2u);
    EXPECT_EQ(aggregate->Release(), 1u) << "the aggregate's release goes to the component";
    // The component is back to its own single reference, which TearDown gives back.
    EXPECT_EQ(m_component->useCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Interfaces, AggregateTest, ::testing::ValuesIn(kAggregates),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ShellFixture, ComponentRefusesWhatNoAggregateHas)
{
    CompIMPInitialise *component = newComponent();
    ASSERT_NE(component, nullptr);
    for (const H_GUID &iid : {IID_IPropertyPage, IID_IMemAPI, CLSID_CompIMPInitialise,
                              IID_IConnectionPointContainer}) {
        // Each out pointer is set to its own address first, so the check below shows the refusal
        // cleared it.
        void *out = &out;
        EXPECT_EQ(component->QueryInterface(iid, &out), E_NOINTERFACE) << iid.toString().toStdString();
        EXPECT_EQ(out, nullptr);
    }
    // Refused queries add no use.
    EXPECT_EQ(component->useCount(), 1);
    releaseAndSettle(component);
}

TEST_F(ShellFixture, PersistStreamNamesTheComponentClass)
{
    CompIMPInitialise *component = newComponent();
    ASSERT_NE(component, nullptr);
    void *out = nullptr;
    ASSERT_EQ(component->QueryInterface(IID_IPersistStream, &out), S_OK);
    auto *persist = static_cast<IPersistStream *>(out);
    H_GUID id;
    EXPECT_EQ(persist->GetClassID(&id), S_OK);
    // The identifier is compared with the fixed class identifier in its text form.
    EXPECT_EQ(id.toString(), QStringLiteral("5AACCEBB-8C8D-4AB2-8CD6-5256B29D7B08"));
    persist->Release();
    releaseAndSettle(component);
}

// --- GetPages -----------------------------------------------------------------------------------

TEST_F(ShellFixture, GetPagesGivesThePageClassInABlockTheHostFrees)
{
    CompIMPInitialise *component = newComponent();
    ASSERT_NE(component, nullptr);
    void *out = nullptr;
    ASSERT_EQ(component->QueryInterface(IID_ISpecifyPropertyPages, &out), S_OK);
    auto *specifier = static_cast<ISpecifyPropertyPages *>(out);

    // A null block is refused with the HRes shown, not with E_INVALIDARG.
    EXPECT_EQ(specifier->GetPages(nullptr), HRes(0x80000002u));
    tagCAUUID pages;
    ASSERT_EQ(specifier->GetPages(&pages), S_OK);
    ASSERT_EQ(pages.cElems, 1u);
    ASSERT_NE(pages.pElems, nullptr);
    EXPECT_EQ(pages.pElems[0].toString(), QStringLiteral("5518D2C8-FAF0-4E27-BD23-0152E4569ECE"));
    // The byte form is checked at both ends, so the text and the byte order agree: the first byte
    // is the text's first two digits, 55, and the last byte is its last two, CE.
    const H_GUID::Bytes bytes = pages.pElems[0].toBytes();
    EXPECT_EQ(bytes[0], 0x55);
    EXPECT_EQ(bytes[15], 0xCE);
    // The block holds cElems identifiers in a single allocation.
    std::free(pages.pElems); // as the host does
    specifier->Release();
    releaseAndSettle(component);
}

// --- teardown -----------------------------------------------------------------------------------

TEST_F(ShellFixture, LastReleaseWithAModalDialogOpenClosesItFirst)
{
    CompIMPInitialise *component = newComponent();
    ASSERT_NE(component, nullptr);
    QDialog dialog;
    dialog.setModal(true);
    dialog.show();
    // The release must happen while Qt reports the dialog as the active modal widget, which needs
    // the event loop to run after show.
    ASSERT_TRUE(pumpUntil([] { return QApplication::activeModalWidget() != nullptr; }));

    // The teardown state is held as a shared_ptr taken before Release, so it can still be read
    // after the component itself is gone.
    const std::shared_ptr<const TComponentSync> sync = component->teardownState();
    // Release reports 0 at once, yet disposal is deferred while the modal dialog is open.
    EXPECT_EQ(component->Release(), 0u);
    EXPECT_FALSE(isDisposed(sync)) << "the teardown waits for the dialog";
    ASSERT_TRUE(pumpUntil([&] { return isDisposed(sync); }));
    // The teardown closed the dialog by rejecting it.
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

} // namespace
