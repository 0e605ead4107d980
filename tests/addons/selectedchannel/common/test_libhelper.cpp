// The library button helper: the page it opens, the owner changing the kind first, a button never left pressed.
#include "commonfixture.h"

#include "selectedchannel/common/libhelper.h"
#include "widgets/controls/conoffbutton.h"

#include <QtTest/QTest>

using namespace selchtest;
using NSLibraryCommon::libHelper;

namespace {

// Client services that record the editors asked for.
class RecordingServices : public FakeServices
{
public:
    // Records the editor id, sub id and show flag of each request, and answers E_FAIL, so no
    // editor is made.
    HRes CS_openEditor(const QUuid &editor, int subId, QWidget **, const QRect *, bool show) override
    {
        opened.append({editor, subId});
        shown.append(show);
        return E_FAIL;
    }
    QList<QPair<QUuid, int>> opened;
    QList<bool> shown;
};

class LibraryHelper : public ::testing::Test
{
protected:
    QWidget window;
    RecordingServices services;
    // The editor id that every library button is expected to request.
    const QUuid library{QStringLiteral("{2180E9EA-0D61-4604-BE33-6FCC71E6F521}")};

    // Each button is 41×11 at the origin of the shared window, which owns it.
    COnOffButton *button(const char *name)
    {
        auto *b = new COnOffButton(&window, name);
        b->setGeometry(0, 0, 41, 11);
        return b;
    }
};

TEST_F(LibraryHelper, AClickOpensTheLibraryWindowAtTheKindsPage)
{
    COnOffButton *gate = button("gateLibraryButton");
    // Kind 3, given at creation, must become the sub id of the request, with the window asked to
    // show. The button must not stay down after the click.
    libHelper::createAndConnect(&window, &services, gate, 3);
    QTest::mouseClick(gate, Qt::LeftButton);
    ASSERT_EQ(services.opened.size(), 1);
    EXPECT_EQ(services.opened.first(), qMakePair(library, 3));
    EXPECT_TRUE(services.shown.first());
    EXPECT_FALSE(gate->isDown());
}

TEST_F(LibraryHelper, TheOwnerMayChangeTheKindBeforeTheWindowOpens)
{
    COnOffButton *b = button("csLibraryButton");
    libHelper *helper = libHelper::createAndConnect(&window, &services, b, 1);
    int announced = 0;
    // aboutToShowPage is emitted with the helper as sender before each request. Only the first
    // emission changes the kind, to 2, so even the first request carries 2 instead of 1.
    QObject::connect(helper, &libHelper::aboutToShowPage, [&](QObject *sender) {
        EXPECT_EQ(sender, helper);
        if (++announced == 1)
            helper->setKind(2);
    });
    QTest::mouseClick(b, Qt::LeftButton);
    QTest::mouseClick(b, Qt::LeftButton);
    ASSERT_EQ(services.opened.size(), 2);
    EXPECT_EQ(services.opened.at(0).second, 2);
    EXPECT_EQ(services.opened.at(1).second, 2); // starts again from the kind as left
}

TEST_F(LibraryHelper, TwoButtonsOpenTheSameWindowEachAtItsPage)
{
    COnOffButton *comp = button("compLibraryButton");
    COnOffButton *eq = button("eqLibraryButton");
    // Moved 20 pixels down, so the two clicks hit different buttons.
    eq->move(0, 20);
    libHelper::createAndConnect(&window, &services, comp, 4);
    libHelper::createAndConnect(&window, &services, eq, 5);
    QTest::mouseClick(comp, Qt::LeftButton);
    QTest::mouseClick(eq, Qt::LeftButton);
    EXPECT_EQ(services.opened, (QList<QPair<QUuid, int>>{{library, 4}, {library, 5}}));
}

TEST_F(LibraryHelper, WithoutClientServicesAClickOnlyReleasesTheButton)
{
    COnOffButton *b = button("eqLibraryButton");
    libHelper *helper = libHelper::createAndConnect(&window, nullptr, b, 5);
    int announced = 0;
    QObject::connect(helper, &libHelper::aboutToShowPage, [&](QObject *) { ++announced; });
    b->setDown(true);
    // Called directly on a button held down: without client services nothing is announced, yet the
    // button is released.
    helper->doLibrary();
    EXPECT_EQ(announced, 0);
    EXPECT_FALSE(b->isDown());
}

} // namespace
