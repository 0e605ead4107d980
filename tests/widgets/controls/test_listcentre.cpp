// Centred mode, keyboard navigation and the focus of the library list, driven through real input.
#include "listfixture.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

using listtest::TestRow;

namespace {

// The height of every row. showRows() sizes the viewport in whole rows, and selectionCentred()
// allows less than one row of distance from the middle.
constexpr int kRowHeight = 24;

// Counts the key presses that reach it (a list's parent).
class KeyCatcher : public QWidget
{
public:
    int spaces = 0;

protected:
    // Counts Space presses only; any key that reaches the parent ends up here.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Space)
            ++spaces;
    }
};

class ListView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<KeyCatcher>();
        window->resize(400, 500);
        // The list is a child of the window and is deleted with it.
        list = new CListWidge(window.get());
        list->setColTitles(QStringLiteral("No."));
        list->setColSizes(QStringLiteral("100"));
        list->setRowHeight(kRowHeight);
        list->move(0, 0);
    }

    // Shows the window with a viewport of exactly rows rows.
    void showRows(int rows)
    {
        window->show();
        list->resize(300, 400);
        // Corrects for frame and header: if a 400-pixel list gave a 380-pixel viewport, 9 rows
        // want 216, so dh is 216 − 380 = −164 and the list becomes 236 high.
        const int dh = rows * kRowHeight - list->visibleHeight();
        list->resize(300, 400 + dh);
        // Fails the test at once if the viewport is not exactly that many rows.
        ASSERT_EQ(list->visibleHeight(), rows * kRowHeight);
    }

    void wheel(int angle)
    {
        const QPointF at(10, 10);
        // The vertical angle delta is the only delta; 120 is one notch away from the user, −120
        // one towards them.
        QWheelEvent event(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // Sent straight to the viewport so that it is handled before the call returns.
        QApplication::sendEvent(list->viewport(), &event);
    }

    void click(const QTreeWidgetItem *row)
    {
        // A hidden row has no valid rectangle, so clicking one would be meaningless.
        const QRect r = list->visualItemRect(row);
        ASSERT_TRUE(r.isValid());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    }

    int selectedNumber() const
    {
        const QList<CListWidgeItem *> rows = list->selectedRows();
        // −100 means nothing selected and −200 more than one row, so neither can be taken for a
        // row number.
        return rows.size() == 1 ? rows.first()->getItemNo() : (rows.isEmpty() ? -100 : -200);
    }

    // The selected row's top lies less than a row from the middle of the view (the centring moves
    // by whole rows).
    bool selectionCentred() const
    {
        const QList<CListWidgeItem *> rows = list->selectedRows();
        if (rows.size() != 1)
            return false;
        const int top = list->visualItemRect(rows.first()).top();
        const int middle = list->visibleHeight() / 2;
        // For 9 rows the view is 216 high and the middle is 108; a row whose top is at 96 is 12
        // away, less than 24, so it counts as centred.
        return std::abs(top - middle) < kRowHeight;
    }

    static int shown(const std::vector<TestRow *> &rows)
    {
        // Counts the spacers the list is currently showing, not those it holds.
        return int(std::count_if(rows.begin(), rows.end(), [](const TestRow *r) { return !r->isHidden(); }));
    }

    std::unique_ptr<KeyCatcher> window;
    CListWidge *list = nullptr;
};

class ListCentred : public ListView
{
protected:
    void SetUp() override
    {
        ListView::SetUp();
        // Centring is switched on before the rows are added, and addCentredRows() builds the slot
        // rows together with the spacers above and below them.
        list->setDoCentreSel(true);
        made = listtest::addCentredRows(*list, 20, 50);
    }

    listtest::CentredRows made;
};

// With 9 rows in view, 4 spacers show on each side, (9 − 1) / 2; growing to 13 rows shows 6, (13 −
// 1) / 2, and the selection stays in the middle.
TEST_F(ListCentred, ShowsHalfAViewOfSpacersAboveAndBelow)
{
    list->selectOnly(made.slotRows[9]);
    showRows(9);
    EXPECT_EQ(shown(made.above), 4);
    EXPECT_EQ(shown(made.below), 4);
    EXPECT_TRUE(selectionCentred());

    list->resize(300, list->height() + 4 * kRowHeight);
    ASSERT_EQ(list->visibleHeight(), 13 * kRowHeight);
    EXPECT_EQ(shown(made.above), 6);
    EXPECT_EQ(shown(made.below), 6);
    EXPECT_TRUE(selectionCentred());
}

TEST_F(ListCentred, TheFirstAndLastSlotRowsReachTheMiddle)
{
    showRows(9);
    // Both ends are checked because the spacers are what let the first and last slots reach the
    // middle.
    for (TestRow *row : {made.slotRows.front(), made.slotRows.back()}) {
        list->selectOnly(row);
        EXPECT_EQ(selectedNumber(), row->getItemNo());
        EXPECT_TRUE(selectionCentred()) << "slot " << row->getItemNo();
    }
}

// A click on a spacer selects the nearest slot row: the first spacer shown above gives slot 1, the
// last shown below gives slot 20.
TEST_F(ListCentred, ClickingASpacerSelectsTheNearestSlotRow)
{
    showRows(9);
    list->selectOnly(made.slotRows.front());
    const auto firstShown = std::find_if(made.above.begin(), made.above.end(), [](TestRow *r) { return !r->isHidden(); });
    ASSERT_NE(firstShown, made.above.end());
    click(*firstShown);
    EXPECT_EQ(selectedNumber(), 1);

    list->selectOnly(made.slotRows.back());
    const auto lastShown = std::find_if(made.below.rbegin(), made.below.rend(), [](TestRow *r) { return !r->isHidden(); });
    ASSERT_NE(lastShown, made.below.rend());
    click(*lastShown);
    EXPECT_EQ(selectedNumber(), 20);
    EXPECT_TRUE(selectionCentred());
}

// slotRows[9] is slot 10, so one notch away selects 9 and two notches back select 11; at slot 1
// the wheel neither moves the selection nor scrolls the contents.
TEST_F(ListCentred, TheWheelMovesTheSelectionOneRowAndCentresIt)
{
    showRows(9);
    list->selectOnly(made.slotRows[9]);
    wheel(120); // away from the user
    EXPECT_EQ(selectedNumber(), 9);
    EXPECT_TRUE(selectionCentred());
    wheel(-120);
    wheel(-120);
    EXPECT_EQ(selectedNumber(), 11);
    EXPECT_TRUE(selectionCentred());

    list->selectOnly(made.slotRows.front());
    const int before = list->contentsY();
    wheel(120);
    EXPECT_EQ(selectedNumber(), 1) << "a spacer above stops it";
    EXPECT_EQ(list->contentsY(), before);
}

// Each scroll-bar action moves the selection by one slot and the contents by one row (10 → 11 for
// a page step), not by a page.
TEST_F(ListCentred, ScrollBarRequestsMoveTheSelectionInsteadOfTheContents)
{
    showRows(9);
    list->selectOnly(made.slotRows[9]);
    QScrollBar *bar = list->verticalScrollBar();
    const int before = list->contentsY();
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(selectedNumber(), 11);
    EXPECT_EQ(list->contentsY(), before + kRowHeight) << "one row, not a page";
    EXPECT_TRUE(selectionCentred());
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(selectedNumber(), 9);
    EXPECT_TRUE(selectionCentred());

    // Dragging the slider: one row per move.
    bar->setSliderDown(true);
    // While the slider is held down, each position change counts as one row, however far the
    // slider moves.
    bar->setSliderPosition(bar->value() + 100);
    bar->setSliderPosition(bar->value() + 100);
    bar->setSliderDown(false);
    EXPECT_EQ(selectedNumber(), 11);
    EXPECT_TRUE(selectionCentred());
}

TEST_F(ListCentred, ArrowKeysStopAtTheSpacers)
{
    showRows(9);
    list->setFocus();
    list->selectOnly(made.slotRows.front());
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(selectedNumber(), 1);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(selectedNumber(), 2);
    EXPECT_TRUE(selectionCentred());
    list->selectOnly(made.slotRows.back());
    // At the last slot Down stays put; the spacers below are never selected.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(selectedNumber(), 20);
}

TEST_F(ListCentred, HomeAndEndSkipTheSpacers)
{
    showRows(9);
    list->selectOnly(made.slotRows[9]);
    QTest::keyClick(list, Qt::Key_Home);
    EXPECT_EQ(selectedNumber(), 1);
    QTest::keyClick(list, Qt::Key_End);
    EXPECT_EQ(selectedNumber(), 20);
}

// A centred list without spacers: the click at y 250 falls below its three rows and leaves rows[1]
// selected.
TEST_F(ListCentred, ClickOnNoRowDoesNothing)
{
    // A centred list without spacers leaves room below its rows.
    CListWidge *small = new CListWidge(window.get());
    small->setColSizes(QStringLiteral("100"));
    small->setDoCentreSel(true);
    auto rows = listtest::addRows(*small, 3);
    small->setGeometry(0, 0, 200, 300);
    window->show();
    small->selectOnly(rows[1]);
    QTest::mouseClick(small->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 250));
    ASSERT_EQ(small->selectedRows().size(), 1);
    EXPECT_EQ(small->selectedRows().first(), rows[1]);
}

// from is the 1-based slot number selected before the key, and expected is the slot number
// selected after it.
struct PageCase
{
    const char *name;
    bool centred;
    int from;
    Qt::Key key;
    int expected;
};

// Gives gtest the case name for its failure output.
void PrintTo(const PageCase &c, std::ostream *os) { *os << c.name; }

class ListPaging : public ListView, public ::testing::WithParamInterface<PageCase>
{
};

// With a 10-row view a page moves 10 rows normally and 5 when centred (1 → 11 against 1 → 6, 15 →
// 5 against 15 → 10), and it stops at the first or last slot.
TEST_P(ListPaging, MovesByAWholeViewOrHalfOneWhenCentred)
{
    const PageCase &c = GetParam();
    std::vector<TestRow *> slotRows;
    if (c.centred) {
        list->setDoCentreSel(true);
        slotRows = listtest::addCentredRows(*list, 30, 50).slotRows;
    } else {
        slotRows = listtest::addRows(*list, 30);
    }
    showRows(10);
    // Turns the 1-based slot number into an index.
    list->selectOnly(slotRows[std::size_t(c.from - 1)]);
    QTest::keyClick(list, c.key);
    EXPECT_EQ(selectedNumber(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ListPaging,
    ::testing::Values(PageCase{"DownNormal", false, 1, Qt::Key_PageDown, 11},
                      PageCase{"DownCentred", true, 1, Qt::Key_PageDown, 6},
                      PageCase{"DownStopsAtTheLast", false, 25, Qt::Key_PageDown, 30},
                      PageCase{"DownCentredStopsBeforeTheSpacers", true, 28, Qt::Key_PageDown, 30},
                      PageCase{"UpNormal", false, 15, Qt::Key_PageUp, 5},
                      PageCase{"UpCentred", true, 15, Qt::Key_PageUp, 10},
                      PageCase{"UpStopsAtTheFirst", true, 3, Qt::Key_PageUp, 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ListView, PageKeysWithoutSelectionAreConsumed)
{
    listtest::addRows(*list, 30);
    showRows(10);
    QTest::keyClick(list, Qt::Key_PageDown);
    EXPECT_EQ(selectedNumber(), -100);
    // contentsY still 0 shows that the key was consumed rather than passed on to the list view's
    // own paging.
    EXPECT_EQ(list->contentsY(), 0) << "the list view's own paging did not run";
}

TEST_F(ListView, ArrowKeysWorkAsInAnyListWithoutSpacers)
{
    auto rows = listtest::addRows(*list, 5);
    showRows(10);
    list->selectOnly(rows[2]);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(selectedNumber(), 2);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(selectedNumber(), 4);
}

// In extended mode, neither Space nor Ctrl+Space changes the single selected slot 2; both presses
// reach the parent's counter.
TEST_F(ListView, SpaceGoesToTheParentAndNeverTogglesTheSelection)
{
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto rows = listtest::addRows(*list, 5);
    showRows(10);
    list->selectOnly(rows[1]);
    QTest::keyClick(list, Qt::Key_Space);
    QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(selectedNumber(), 2);
    EXPECT_EQ(window->spaces, 2);
}

TEST_F(ListView, TabMovesToThePartnerList)
{
    auto *other = new QLineEdit(window.get()); // next in the window's focus chain
    other->setGeometry(0, 450, 100, 20);
    auto *partner = new CListWidge(window.get());
    partner->setGeometry(300, 0, 100, 200);
    listtest::addRows(*list, 3);
    showRows(5);
    // Focus only moves inside an active window, so the test waits for activation first.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    list->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }));
    // With a partner set, Tab gives it the focus; with none, focus moves to the line edit, the
    // next widget in the window's chain.
    list->pPartnerList = partner;
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_TRUE(partner->hasFocus());

    list->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }));
    list->pPartnerList = nullptr;
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_TRUE(other->hasFocus()) << "without a partner Tab moves along the window";
}

// --- Focus ---

class ListFocus : public ListView
{
protected:
    void SetUp() override
    {
        ListView::SetUp();
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        rows = listtest::addRows(*list, 5);
        showRows(10);
        // Rows 1, 2 and 4 are selected, three rows that are not all next to each other.
        rows[1]->setSelected(true);
        rows[2]->setSelected(true);
        rows[4]->setSelected(true);
    }

    // Sends a bare focus event to the list without moving the real focus.
    void focus(QEvent::Type type)
    {
        QFocusEvent event(type, Qt::OtherFocusReason);
        QApplication::sendEvent(list, &event);
    }

    std::vector<TestRow *> rows;
};

TEST_F(ListFocus, LosingTheFocusHidesTheSelectionAndRegainingItShowsItAgain)
{
    int selectionSignals = 0;
    // Counts itemSelectionChanged signals: hiding and restoring the selection must emit none.
    QObject::connect(list, &QTreeWidget::itemSelectionChanged, list, [&] { ++selectionSignals; });
    focus(QEvent::FocusOut);
    EXPECT_TRUE(list->selectedRows().isEmpty());
    focus(QEvent::FocusIn);
    EXPECT_EQ(list->selectedRows(), (QList<CListWidgeItem *>{rows[1], rows[2], rows[4]}));
    EXPECT_EQ(selectionSignals, 0) << "rows change their own selected state only";
}

// A deleted row and a row taken out of the list are both left out when the selection comes back,
// and the taken row stays unselected.
TEST_F(ListFocus, RowsDeletedOrTakenMeanwhileAreNotSelectedAgain)
{
    focus(QEvent::FocusOut);
    delete rows[2];
    QTreeWidgetItem *taken = list->takeTopLevelItem(list->indexOfTopLevelItem(rows[4]));
    ASSERT_EQ(taken, rows[4]);
    focus(QEvent::FocusIn);
    EXPECT_EQ(list->selectedRows(), (QList<CListWidgeItem *>{rows[1]}));
    EXPECT_FALSE(taken->isSelected());
    // A taken item no longer belongs to the list, so the test deletes it itself.
    delete taken;
}

} // namespace
