// The pop-up grid window: cells and rows, placement under the button and at the screen edge, highlight and keys, choosing and closing.
#include "controlfixture.h"

#include "widgets/controls/cpopup.h"
#include "widgets/controls/cpopupitem.h"

#include <QtGui/QScreen>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace controltest;

namespace {

// Drives the grid window that a bound pop-up opens, with real mouse and key events on a shown
// window, and checks what reaches the test strip's memory value. PopupGrid builds each pop-up in
// its own window, binds it to the cascade parameter of kStrip, and opens the grid through
// dynamicPopup. Parameterised cases cover row layout, arrow-key moves and choosing by click or
// Return. Single tests cover placement at the screen edges, the highlight palettes, Escape, a
// veto, and deleting the pop-up while its grid is open.
constexpr short kCascade = Lib::kBackupSlotCascade; // values 0 … 32, no procedures
constexpr short kCascadeParam = Lib::P_kBackupSlotCascade::kSlotCascade;
// The strip each pop-up is assigned to in make(). cascade() reads back from the same strip, so the
// two must agree.
constexpr short kStrip = 7;

// Builds "1;2;…;n", the semicolon-separated text setLabels takes, so a cell's label is its index
// plus one. For n = 0 the text is empty.
QString numbered(int n)
{
    QStringList labels;
    for (int i = 0; i < n; ++i)
        labels.append(QString::number(i + 1));
    return labels.join(';');
}

class PopupGrid : public ControlFixture
{
protected:
    void TearDown() override
    {
        window.reset();
        // Flushes pending deferred deletions so that grid windows closed during the test are
        // destroyed before the fixture's own teardown runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ControlFixture::TearDown();
    }
    // A bound pop-up in a window at `at` (global), the button at the window's top-left.
    CPopup *make(const QString &labels, QPoint at = {20, 20})
    {
        window = std::make_unique<QWidget>();
        window->setGeometry(QRect(at, QSize(80, 40)));
        auto *popup = new CPopup(window.get(), "popup");
        popup->setGeometry(0, 0, 60, 16);
        popup->setLabels(labels);
        popup->setNamedAddress(QStringLiteral("FEkBackupSlotCascade/kSlotCascade"));
        // The strip's current value is read into the pop-up once it is bound, so tests call set()
        // before make() to fix the starting selection.
        EXPECT_EQ(api().MAPI_assignServer(window.get(), kStrip), S_OK);
        window->show();
        // Waiting for exposure makes mapToGlobal, and the placement at the screen edges, use the
        // window's real on-screen position.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return popup;
    }
    CPopupItem *open(CPopup *popup)
    {
        // The grid is created here. PopupItem returns null if none was made, which the EXPECT
        // reports without stopping the test.
        popup->dynamicPopup();
        CPopupItem *item = popup->PopupItem();
        EXPECT_NE(item, nullptr);
        return item;
    }
    // The cells' row and column in the grid layout, by their geometry.
    static QList<int> cellsPerRow(const CPopupItem &item)
    {
        // Keyed by each cell's top y. QMap keeps its keys ascending, so values() lists the counts
        // top row first, e.g. {7, 6} for 13 ungrouped labels.
        QMap<int, int> rows;
        for (int i = 0; i < item.labels().size(); ++i)
            ++rows[item.cell(i)->geometry().top()];
        return rows.values();
    }
    int cascade() { return value(kCascade, kCascadeParam, kStrip); }

    std::unique_ptr<QWidget> window;
};

TEST_F(PopupGrid, PressingTheButtonOpensTheGridUnderIt)
{
    CPopup *popup = make(numbered(13));
    popup->setGrouping(false);
    // A press alone opens the grid; no release is sent before it is inspected.
    QTest::mousePress(popup, Qt::LeftButton, {}, QPoint(5, 5));
    CPopupItem *item = popup->PopupItem();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isVisible());
    EXPECT_TRUE(item->windowFlags().testFlag(Qt::Popup));
    // The grid's corner overlaps the button's last pixel row: with height 16 this is (0, 15)
    // mapped to global.
    EXPECT_EQ(item->pos(), popup->mapToGlobal(QPoint(0, popup->height() - 1)));
    // The window's children: the layout's cells in choice order, each of the pop-up's cell size.
    const QList<CPopupLabel *> cells = item->findChildren<CPopupLabel *>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(cells.size(), 13);
    for (int k = 0; k < 13; ++k) {
        EXPECT_EQ(cells.at(k), item->cell(k));
        EXPECT_EQ(cells.at(k)->labelText(), QString::number(k + 1));
        EXPECT_EQ(cells.at(k)->size(), popup->labelSize());
    }
    EXPECT_EQ(cellsPerRow(*item), QList<int>({7, 6}));
    popup->cancel();
}

struct LayoutCase
{
    const char *name;
    QString labels;
    bool grouping;
    int matchCount;
    QString groupOverride;
    QList<int> rows;
};

// Lets gtest print a failing parameter by its case name rather than as raw bytes.
void PrintTo(const LayoutCase &c, std::ostream *os) { *os << c.name; }

class PopupGridLayout : public PopupGrid, public ::testing::WithParamInterface<LayoutCase>
{
};

TEST_P(PopupGridLayout, RowsFollowThePopupsSettings)
{
    const LayoutCase &c = GetParam();
    CPopup *popup = make(c.labels);
    popup->setGrouping(c.grouping);
    // In PrefixGroups a match count of 2 groups labels sharing two leading characters: IN1 IN2 and
    // ST1 ST2 ST3 give rows of 2 and 3.
    popup->setgroupMatchCnt(c.matchCount);
    popup->setGroupOverride(c.groupOverride);
    CPopupItem *item = open(popup);
    EXPECT_EQ(cellsPerRow(*item), c.rows);
    popup->cancel();
}

// An override of "3" repeats groups of three, so 10 labels give 3, 3, 3, 1. "4;0" takes four, then
// prefix grouping gives B1 B2 and C1.
INSTANTIATE_TEST_SUITE_P(
    Cases, PopupGridLayout,
    ::testing::Values(LayoutCase{"ThirteenUngrouped", numbered(13), false, 1, {}, {7, 6}},
                      LayoutCase{"PrefixGroups", "IN1;IN2;ST1;ST2;ST3", true, 2, {}, {2, 3}},
                      LayoutCase{"OverrideThree", numbered(10), true, 1, "3", {3, 3, 3, 1}},
                      LayoutCase{"OverrideFourThenPrefix", "A1;A2;A3;A4;B1;B2;C1", true, 1, "4;0", {4, 2, 1}}),
    [](const auto &info) { return std::string(info.param.name); });

// --- placement ---------------------------------------------------------------------------------------

TEST_F(PopupGrid, AtTheRightScreenEdgeTheWindowIsShiftedLeft)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The window sits 100 pixels from the right edge, narrower than twelve cells. The next
    // assertion confirms the grid would overflow.
    CPopup *popup = make(numbered(12), QPoint(available.right() - 100, available.top() + 40));
    CPopupItem *item = open(popup);
    const QPoint corner = popup->mapToGlobal(QPoint(0, popup->height() - 1));
    // frameGeometry's right is left + width − 1, so this is the right edge the unshifted grid
    // would have had.
    ASSERT_GT(corner.x() + item->frameGeometry().width() - 1, available.right()); // it would stick out
    EXPECT_EQ(item->frameGeometry().right(), available.right());
    EXPECT_EQ(item->y(), corner.y()); // only moved sideways
    popup->cancel();
}

TEST_F(PopupGrid, AtTheBottomEdgeTheWindowIsShiftedUp)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Forty choices near the bottom edge make the grid taller than the 30 pixels left below the
    // window.
    CPopup *popup = make(numbered(40), QPoint(available.left() + 10, available.bottom() - 30));
    CPopupItem *item = open(popup);
    EXPECT_EQ(item->frameGeometry().bottom(), available.bottom());
    EXPECT_EQ(item->x(), popup->mapToGlobal(QPoint(0, 0)).x());
    popup->cancel();
}

// --- highlight and keys ----------------------------------------------------------------------------------

struct KeyCase
{
    const char *name;
    int selected;         // the pop-up's current choice when the window opens
    QList<int> keys;      // pressed in turn
    int highlighted;      // afterwards; -1: nothing highlighted
};

void PrintTo(const KeyCase &c, std::ostream *os) { *os << c.name; }

class PopupGridKeys : public PopupGrid, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(PopupGridKeys, ArrowsMoveTheHighlight)
{
    const KeyCase &c = GetParam();
    // The stored value becomes the selected choice when the grid opens, and so becomes the
    // highlight's starting point.
    ASSERT_EQ(set(kCascade, kCascadeParam, kStrip, c.selected), S_OK);
    CPopup *popup = make(numbered(13)); // rows 1–7 and 8–13
    popup->setGrouping(false);
    CPopupItem *item = open(popup);
    ASSERT_EQ(item->selectedItem(), c.selected);
    for (int key : c.keys)
        QTest::keyClick(item, Qt::Key(key));
    EXPECT_EQ(item->highlightedItem(), c.highlighted);
    EXPECT_EQ(popup->PopupItem(), item); // arrows choose nothing
    EXPECT_EQ(cascade(), c.selected);
    popup->cancel();
}

// With rows 0–6 and 7–12: Down from 7 reaches 1, the next column's top. Up from 8 reaches 1. Down
// from 6 fails because row 1 has no seventh cell. In the last case Right reaches 6 and the failed
// Down keeps it.
INSTANTIATE_TEST_SUITE_P(
    Cases, PopupGridKeys,
    ::testing::Values(KeyCase{"LeftOnTheFirstGoesToTheLast", 0, {Qt::Key_Left}, 12},
                      KeyCase{"RightOnTheLastGoesToTheFirst", 12, {Qt::Key_Right}, 0},
                      KeyCase{"RightFromTheSelected", 3, {Qt::Key_Right, Qt::Key_Right}, 5},
                      KeyCase{"DownToTheSecondRow", 0, {Qt::Key_Down}, 7},
                      KeyCase{"DownFromTheBottomGoesToTheNextColumn", 7, {Qt::Key_Down}, 1},
                      KeyCase{"UpFromTheSecondRow", 8, {Qt::Key_Up}, 1},
                      KeyCase{"DownWithNoCellBelowFindsNothing", 6, {Qt::Key_Down}, -1},
                      KeyCase{"AFailedMoveKeepsTheHighlight", 5, {Qt::Key_Right, Qt::Key_Down}, 6}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PopupGrid, TheHighlightWearsTheHoverPaletteAndGivesItBack)
{
    ASSERT_EQ(set(kCascade, kCascadeParam, kStrip, 2), S_OK);
    CPopup *popup = make(numbered(5));
    CPopupItem *item = open(popup);
    CPopupLabel *selected = item->cell(2);
    // In these checks 3 goes with the selected cell, 2 with the key highlight, and 1 with every
    // other cell.
    EXPECT_EQ(selected->paletteState(), 3);
    EXPECT_EQ(item->cell(1)->paletteState(), 1);
    EXPECT_EQ(selected->palette().color(QPalette::Button), selected->selectedPalette().color(QPalette::Button));
    EXPECT_NE(selected->normalPalette().color(QPalette::Button), selected->selectedPalette().color(QPalette::Button));

    // The highlight starts on the selected cell 2, so Left lands on 1. Two Rights then pass back
    // over 2 to 3.
    QTest::keyClick(item, Qt::Key_Left); // from the selected cell
    EXPECT_EQ(item->cell(1)->paletteState(), 2);
    EXPECT_EQ(item->cell(1)->palette().color(QPalette::Button), item->cell(1)->hoverPalette().color(QPalette::Button));
    QTest::keyClick(item, Qt::Key_Right);
    QTest::keyClick(item, Qt::Key_Right);
    EXPECT_EQ(item->cell(1)->paletteState(), 1);
    EXPECT_EQ(selected->paletteState(), 3); // the selected cell got its own palette back
    EXPECT_EQ(item->cell(3)->paletteState(), 2);

    // A change in memory while open moves the selected palette.
    ASSERT_EQ(set(kCascade, kCascadeParam, kStrip, 0), S_OK);
    // The open grid follows the memory: the selected state moves to cell 0 and cell 2 returns to
    // 1.
    ASSERT_TRUE(waitFor([&] { return item->selectedItem() == 0; }));
    EXPECT_EQ(item->cell(0)->paletteState(), 3);
    EXPECT_EQ(selected->paletteState(), 1);
    popup->cancel();
}

// --- choosing and closing ----------------------------------------------------------------------------------

struct ChooseCase
{
    const char *name;
    bool byKey; // Return on the highlighted cell, else a click
    QString labels;
    int cell;
    int chosen;
};

void PrintTo(const ChooseCase &c, std::ostream *os) { *os << c.name; }

class PopupGridChoose : public PopupGrid, public ::testing::WithParamInterface<ChooseCase>
{
};

TEST_P(PopupGridChoose, AChoiceIsWrittenAndTheWindowCloses)
{
    const ChooseCase &c = GetParam();
    ASSERT_EQ(set(kCascade, kCascadeParam, kStrip, 1), S_OK);
    CPopup *popup = make(c.labels);
    QSignalSpy closed(popup, &CPopup::closePopup);
    QSignalSpy changed(popup, qOverload<int>(&CPopup::selectionChanged));
    const QPointer<CPopupItem> item = open(popup);
    if (c.byKey) {
        // The highlight starts on the selected choice 1, so c.cell − 1 Right presses reach c.cell.
        // For cell 3 that is two presses.
        for (int i = 1; i < c.cell; ++i) // from the selected choice 1
            QTest::keyClick(item, Qt::Key_Right);
        QTest::keyClick(item, Qt::Key_Return);
    } else {
        QTest::mouseClick(item->cell(c.cell), Qt::LeftButton, {}, QPoint(3, 3));
    }
    EXPECT_EQ(cascade(), c.chosen);
    EXPECT_EQ(popup->currentSelection(), c.chosen);
    // selectionChanged fires only when the chosen value differs from the starting value 1.
    EXPECT_EQ(changed.count(), c.chosen == 1 ? 0 : 1);
    // closePopup fires once for the choice. The window itself is deleted later, which the guard
    // below waits for.
    EXPECT_EQ(closed.count(), 1); // after the choice, from the window's close
    ASSERT_TRUE(QTest::qWaitFor([&] { return item.isNull(); }));
    EXPECT_EQ(popup->PopupItem(), nullptr);
}

// Clicking the second "x" (cell 3) writes 2, the index of the first equal label, so equal texts
// resolve to the earliest choice.
INSTANTIATE_TEST_SUITE_P(
    Cases, PopupGridChoose,
    ::testing::Values(ChooseCase{"Click", false, "a;b;c;d;e", 4, 4},
                      ChooseCase{"ReturnKey", true, "a;b;c;d;e", 3, 3},
                      ChooseCase{"EqualTextsChooseTheFirst", false, "a;b;x;x", 3, 2},
                      ChooseCase{"TheCurrentChoiceWritesNothingNew", false, "a;b;c", 1, 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PopupGrid, OpeningOnTheSecondOfTwoEqualLabelsChangesNothing)
{
    ASSERT_EQ(set(kCascade, kCascadeParam, kStrip, 2), S_OK);
    CPopup *popup = make(QStringLiteral("a;x;x"));
    QSignalSpy changed(popup, qOverload<int>(&CPopup::selectionChanged));
    CPopupItem *item = open(popup);
    // Value 2 selects the second "x" directly. Opening does not re-resolve it to the first equal
    // label, so nothing is written or signalled.
    EXPECT_EQ(item->selectedItem(), 2);
    EXPECT_EQ(item->cell(2)->paletteState(), 3);
    EXPECT_EQ(popup->currentSelection(), 2);
    EXPECT_EQ(cascade(), 2);
    EXPECT_EQ(changed.count(), 0);
    popup->cancel();
}

TEST_F(PopupGrid, EscapeClosesWithoutAChoiceAndTheNextPressMakesANewWindow)
{
    ASSERT_EQ(set(kCascade, kCascadeParam, kStrip, 2), S_OK);
    CPopup *popup = make(numbered(6));
    QSignalSpy closed(popup, &CPopup::closePopup);
    const QPointer<CPopupItem> first = open(popup);
    QTest::keyClick(first, Qt::Key_Right);
    QTest::keyClick(first, Qt::Key_Escape);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(cascade(), 2);
    // cancel() reports whether a grid was shown. Escape already hid it, so false here.
    EXPECT_FALSE(popup->cancel()); // nothing shown any more

    const QPointer<CPopupItem> second = open(popup);
    // The hidden first window is deleted only once the next one is created.
    EXPECT_TRUE(first.isNull()); // the hidden window went when the next one opened
    EXPECT_TRUE(popup->cancel());
    EXPECT_EQ(closed.count(), 2);
    EXPECT_EQ(cascade(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.isNull(); }));
}

TEST_F(PopupGrid, AVetoInTheGridKeepsTheValueAndStillCloses)
{
    struct Refuse : NS_Utilities::IConfirmUserAction
    {
        // Refuses every change by answering 1. The grid still closes, while the value and the
        // selection stay at 1.
        int CUA_accept(QWidget *, int, int) override { return 1; }
    } refuse;
    ASSERT_EQ(set(kCascade, kCascadeParam, kStrip, 1), S_OK);
    CPopup *popup = make(numbered(5));
    popup->setUserConfirmAction(&refuse);
    QSignalSpy closed(popup, &CPopup::closePopup);
    const QPointer<CPopupItem> item = open(popup);
    QTest::mouseClick(item->cell(3), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(cascade(), 1);
    EXPECT_EQ(popup->currentSelection(), 1);
    EXPECT_EQ(closed.count(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return item.isNull(); }));
}

TEST_F(PopupGrid, APopupDeletedWithItsGridOpenLeavesAWindowThatReportsNothing)
{
    CPopup *popup = make(numbered(5));
    const QPointer<CPopupItem> item = open(popup);
    // Deleting the pop-up with its grid open must still lead to the grid being destroyed within
    // qWaitFor's default timeout.
    delete popup;
    ASSERT_TRUE(QTest::qWaitFor([&] { return item.isNull(); }));
}

} // namespace
