// The state display and the pixmap switcher: frame choice, refresh without repaint, clicks with the strip channel, tabs.
#include "controls2fixture.h"

#include "memapi/memapitask.h"
#include "widgets/controls/cpixmapswitcher.h"
#include "widgets/controls/statedisplaywidget.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace controltest;

namespace {

// The element and parameter that every fixture test binds the display to; each test picks its own
// channel (5 or 7).
constexpr short kDelay = Lib::kInputDelay;
constexpr short kDelayOn = Lib::P_kInputDelay::kDelayOn;
// The size of one frame in the generated grid images; a display or switcher is expected to size
// itself to exactly one cell.
constexpr QSize kCell(12, 10);

// --- state display ------------------------------------------------------------------------------------

struct RowCase
{
    // Labels the case in gtest output through PrintTo and the name generator below.
    const char *name;
    // booleanLogic and compare go to setBooleanLogic and setCmpValue, rows to setnSubImages, value
    // is the input, and row is the frame index it should pick.
    bool booleanLogic;
    int compare;
    int rows;
    int value;
    int row;
};

// Makes gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const RowCase &c, std::ostream *os) { *os << c.name; }

class StateDisplayRows : public ::testing::TestWithParam<RowCase>
{
};

// With boolean logic and compare 3, a value of 3 picks row 1 and 4 picks row 0, even with four
// rows. Without it, the value is kept within 0 to rows − 1, so −5 gives row 0 and 9 gives row 3 of
// four.
TEST_P(StateDisplayRows, TheValueChoosesTheNearestRow)
{
    const RowCase &c = GetParam();
    StateDisplayWidget display;
    display.setBooleanLogic(c.booleanLogic);
    display.setCmpValue(c.compare);
    display.setnSubImages(c.rows);
    // One column and c.rows rows, each cell a distinct colour, so the sampled pixel tells which
    // frame is shown.
    display.setCombinedImage(gridImage(1, c.rows, kCell));
    EXPECT_EQ(display.pixmapId(c.value), c.row);
    display.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&display));
    EXPECT_EQ(display.size(), kCell); // one frame
    display.setValue(c.value);
    EXPECT_EQ(pixelOf(display), cellColour(0, c.row));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StateDisplayRows,
    ::testing::Values(RowCase{"BooleanEqual", true, 3, 2, 3, 1}, RowCase{"BooleanOther", true, 3, 2, 4, 0},
                      RowCase{"BooleanEqualWithFourRows", true, 3, 4, 3, 1},
                      RowCase{"BooleanZeroWithFourRows", true, 3, 4, 0, 0}, RowCase{"Value", false, 0, 4, 2, 2},
                      RowCase{"BelowTheRows", false, 0, 4, -5, 0}, RowCase{"AboveTheRows", false, 0, 4, 9, 3}),
    [](const auto &info) { return std::string(info.param.name); });

// The name passed to the constructor is expected not to become the object name. The display starts
// without undo and default kinds, takes focus only by click and holds kNoValue.
TEST(StateDisplayDefaults, StartsUnnamedWithoutUndoOrDefaults)
{
    StateDisplayWidget display(nullptr, "named");
    EXPECT_TRUE(display.objectName().isEmpty());
    EXPECT_FALSE(display.isUndoEnable());
    EXPECT_EQ(display.numDefaultKind(), 0);
    EXPECT_EQ(display.focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(display.value(), StateDisplayWidget::kNoValue);
    EXPECT_EQ(display.property("nSubImages").toInt(), 1);
    // Only the low eight bits are kept: 258 is 0x102, so 2 remains.
    display.setnSubImages(258); // eight bits
    EXPECT_EQ(display.nSubImages(), 2);
}

class StateDisplay : public WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // The window owns the display and deletes it, so the fixture never frees it.
        display = new StateDisplayWidget(&window);
        display->setnSubImages(2);
        display->setCombinedImage(gridImage(1, 2, kCell));
        window.resize(100, 100);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    StateDisplayWidget *display = nullptr;
};

TEST_F(StateDisplay, FollowsItsParameterAndRefreshesItselfWhenConnected)
{
    // The parameter holds 1 before binding, so the value after connecting can only come from
    // reading it.
    ASSERT_EQ(set(kDelay, kDelayOn, 5, 1), S_OK);
    display->setMemAPI(&api());
    display->setMemAPIaddress(kDelay, kDelayOn, 5);
    display->setConnected(true);
    display->connectMemAPI();
    // connectMemAPI reads the value at once, without waiting for a later notification.
    EXPECT_EQ(display->value(), 1); // no assignment refresh needed
    ASSERT_EQ(set(kDelay, kDelayOn, 5, 0), S_OK);
    // waitFor spins the event loop until the memory API's notification has reached the display.
    ASSERT_TRUE(waitFor([&] { return display->value() == 0; }));
    EXPECT_EQ(pixelOf(*display), cellColour(0, 0));
}

TEST_F(StateDisplay, ARefreshWithTheSameValueDoesNotRepaint)
{
    ASSERT_EQ(set(kDelay, kDelayOn, 5, 1), S_OK);
    bindDirectly(*display, api(), kDelay, kDelayOn, 5);
    ASSERT_EQ(display->value(), 1);
    // Lets the paints queued by setup run before the counter starts, so they are not counted.
    QCoreApplication::processEvents();
    PaintCounter paints(display);
    // The unchanged value 1 arrives twice, once by a direct kRefresh and once through an alert
    // from the task object; neither may repaint.
    display->process(nullptr, TMemProxyBasic::kRefresh, 0);
    api().MAPI_memApiTaskObject()->alertProxy(kDelay, kDelayOn, 5);
    QCoreApplication::processEvents();
    // Two passes give queued deliveries from the alert time to arrive before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 0);
    // A real change must still paint, which shows the counter is actually seeing paint events.
    display->setValue(0);
    ASSERT_TRUE(waitFor([&] { return paints.count > 0; }));
}

TEST_F(StateDisplay, OnlyRefreshesAreTaken)
{
    ASSERT_EQ(set(kDelay, kDelayOn, 5, 1), S_OK);
    bindDirectly(*display, api(), kDelay, kDelayOn, 5);
    // Neither kind of reset writes to the parameter or changes the displayed value.
    display->reset2defaults(0);
    display->reset2AltDefaults(0);
    EXPECT_EQ(value(kDelay, kDelayOn, 5), 1);
    EXPECT_EQ(display->value(), 1);
}

TEST_F(StateDisplay, AWindowWritesThroughIt)
{
    bindDirectly(*display, api(), kDelay, kDelayOn, 7);
    // Writes 1 into channel 7 through the memory API; the displayed value then follows the
    // parameter's notification.
    display->setValueFromData(1);
    EXPECT_EQ(value(kDelay, kDelayOn, 7), 1);
    ASSERT_TRUE(waitFor([&] { return display->value() == 1; }));
}

TEST_F(StateDisplay, ALeftClickEmitsTheStripChannel)
{
    // Mixes 0-23 are strips 0-23, matrices 0-7 strips 24-31: strip 29 is matrix 5.
    display->setNamedAddress(QStringLiteral("FEkMixFader/kFader;08FEkMatrixFader/kFader"));
    // Assigning strip 29 resolves the named address to an element and channel, checked on the next
    // two lines.
    ASSERT_EQ(api().MAPI_assignServer(&window, 29), S_OK);
    ASSERT_EQ(display->element, Lib::kMatrixFader);
    ASSERT_EQ(display->channel, 5);
    QSignalSpy clicked(display, &StateDisplayWidget::clicked);
    QTest::mouseClick(display, Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_EQ(clicked.count(), 1);
    // The signal carries the strip number 29, not the matrix channel 5.
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 29);
    QTest::mouseClick(display, Qt::RightButton, {}, QPoint(2, 2));
    // Neither a right click nor a lone left release counts as a click.
    QTest::mouseRelease(display, Qt::LeftButton, {}, QPoint(2, 2)); // a release without its press
    EXPECT_EQ(clicked.count(), 1);
    const qsizetype undoBefore = undoCount();
    QTest::mouseClick(display, Qt::LeftButton, Qt::ControlModifier, QPoint(2, 2)); // no default, no snapshot
    EXPECT_EQ(undoCount(), undoBefore);
}

// --- pixmap switcher ----------------------------------------------------------------------------------

class Switcher : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A grid of two categories (columns) and three sub-images (rows).
        switcher = new CPixmapSwitcher(&window, "switcher");
        switcher->setnSubImages(3);
        switcher->setnImageCategories(2);
        switcher->setCombinedImage(gridImage(2, 3, kCell));
        window.resize(100, 100);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QWidget window;
    CPixmapSwitcher *switcher = nullptr;
};

TEST_F(Switcher, IsOneFrameLargeAndShowsTheFirstColumnOfItsRow)
{
    EXPECT_EQ(switcher->size(), kCell);
    EXPECT_FALSE(switcher->hasScaledContents());
    EXPECT_EQ(pixelOf(*switcher), cellColour(0, 0));
    QSignalSpy changed(switcher, &CPixmapSwitcher::indexChanged);
    // Selects row 2 of the first column and emits indexChanged once.
    switcher->setCurrentImage(2);
    EXPECT_EQ(pixelOf(*switcher), cellColour(0, 2));
    switcher->setCurrentImage(2); // the current one: nothing
    switcher->setCurrentImage(3); // beyond the rows: nothing
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 2);
    // From row 2, toggling wraps to row 0 and then moves to row 1; together with the earlier
    // selection, that makes three signals.
    switcher->toggleImage(); // after the last, the first
    EXPECT_EQ(switcher->getCurrentImageID(), 0);
    switcher->toggleImage();
    EXPECT_EQ(switcher->getCurrentImageID(), 1);
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(Switcher, InPaletteModeTheFrameIsTheBackground)
{
    switcher->setUsesPalleteBitmap(true);
    switcher->setCurrentImage(1);
    EXPECT_EQ(pixelOf(*switcher), cellColour(0, 1));
    // In palette mode, the background texture is the whole row of the combined image: two cells
    // side by side, 24 × 10.
    const QPixmap background = switcher->palette().brush(switcher->backgroundRole()).texture();
    EXPECT_EQ(background.size(), QSize(2 * kCell.width(), kCell.height()));
}

TEST_F(Switcher, ANegativeIndexIsAnnouncedAndShowsNothing)
{
    QSignalSpy changed(switcher, &CPixmapSwitcher::indexChanged);
    // −1 is accepted and announced, and the widget then shows only the window's background colour.
    switcher->setCurrentImage(-1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), -1);
    EXPECT_EQ(pixelOf(*switcher), window.palette().color(window.backgroundRole()));
}

TEST_F(Switcher, ToggleVisible)
{
    switcher->toggleVisible();
    EXPECT_TRUE(switcher->isHidden());
    switcher->toggleVisible();
    EXPECT_FALSE(switcher->isHidden());
}

struct TabCase
{
    const char *name;
    int x;
    // The expected image index after the press; with −1, no signal is expected.
    int selected; // -1: nothing
};

void PrintTo(const TabCase &c, std::ostream *os) { *os << c.name; }

class SwitcherTabs : public ::testing::TestWithParam<TabCase>
{
};

TEST_P(SwitcherTabs, APressInsideTheAreaSelectsItsTab)
{
    QWidget window;
    auto *switcher = new CPixmapSwitcher(&window);
    switcher->setnSubImages(3);
    // The images are 80 pixels wide, so x = 75 still lies on the widget but outside the tab area.
    switcher->setCombinedImage(gridImage(1, 3, QSize(80, 20)));
    switcher->setTabbed(true);
    // 60 pixels over three images gives tabs of 20: (x − 10) / 20 picks the tab, so 30 gives 1 and
    // 50 gives 2. The border pixels 10 and 69 select nothing.
    switcher->setTabArea(QRect(QPoint(10, 2), QPoint(69, 17))); // x from 10 to 69: tabs of 20 pixels
    // Starting from −1 makes any tab that gets selected count as a change.
    switcher->setCurrentImage(-1); // none: every tab is a change
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy changed(switcher, &CPixmapSwitcher::indexChanged);
    QTest::mouseClick(switcher, Qt::LeftButton, {}, QPoint(GetParam().x, 10));
    EXPECT_EQ(switcher->getCurrentImageID(), GetParam().selected);
    EXPECT_EQ(changed.count(), GetParam().selected < 0 ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Tabs, SwitcherTabs,
                         ::testing::Values(TabCase{"LeftBorder", 10, -1}, TabCase{"FirstTab", 11, 0},
                                           TabCase{"SecondTab", 30, 1}, TabCase{"ThirdTab", 68, 2},
                                           TabCase{"ThirdTabStart", 50, 2}, TabCase{"RightBorder", 69, -1},
                                           TabCase{"Outside", 75, -1}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SwitcherTabsOff, APressSelectsNothingWhenNotTabbed)
{
    CPixmapSwitcher switcher;
    switcher.setnSubImages(3);
    switcher.setCombinedImage(gridImage(1, 3, QSize(80, 20)));
    switcher.setTabArea(QRect(QPoint(10, 2), QPoint(69, 17)));
    switcher.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&switcher));
    QTest::mouseClick(&switcher, Qt::LeftButton, {}, QPoint(30, 10));
    // Without setTabbed, the press leaves the first image selected, even inside the tab area.
    EXPECT_EQ(switcher.getCurrentImageID(), 0);
}

} // namespace
