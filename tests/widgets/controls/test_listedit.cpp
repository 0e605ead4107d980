// The library list's in-place editing: the double click, the edit box (commit, scroll, abort, reuse) and the choice pop-up.
#include "controlfixture.h"
#include "listfixture.h"

#include "widgets/controls/cnameeditor.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/controls/cpopup.h"
#include "widgets/controls/cpopupitem.h"

#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtTest/QTest>

using namespace controltest;
using listtest::TestRow;

namespace {

// A string list of the console's value tables with 260 texts, "00" … "END".
constexpr int kTableId = 20;
constexpr int kTableSize = 260;

// Each test gets a 400x300 window holding a list with three columns (40, 150 and 80 pixels wide),
// 20-pixel rows and 30 rows. The window must be active before the test runs, because focus checks
// and key clicks depend on it.
class ListEdit : public ControlFixture
{
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(400, 300);
        list = new CListWidge(window.get());
        list->setColTitles(QStringLiteral("No.;Title;Kind"));
        list->setColSizes(QStringLiteral("40;150;80"));
        list->setRowHeight(20);
        list->setGeometry(0, 0, 400, 200);
        rows = listtest::addRows(*list, 30);
        window->show();
        window->activateWindow();
        // An assertion in SetUp ends the test at once if the window never becomes active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override
    {
        window.reset();
        // Destroying the window deletes the list and its editors. Flushing deferred deletes then
        // removes objects queued with deleteLater during the test, before the base fixture tears
        // down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ControlFixture::TearDown();
    }
    // The cell of `row` in `column`, in the list widget's coordinates (the editors' parent).
    QRect cellRect(TestRow *row, int column)
    {
        // visualItemRect and sectionViewportPosition are both in viewport coordinates. Shifting by
        // the viewport's offset inside the list turns the cell into list coordinates, the frame
        // the edit box and pop-up use. For example, column 1 starts at x = 40 when nothing is
        // scrolled.
        const QRect item = list->visualItemRect(row);
        const int x = list->header()->sectionViewportPosition(column);
        const QRect cell(x, item.top(), list->columnWidth(column), item.height());
        return cell.translated(list->viewport()->mapTo(list, QPoint(0, 0)));
    }
    // Opens the edit box over (row, column) with `text`.
    void openEditBox(TestRow *row, int column, QString text, int maxLength = 16)
    {
        QRect rect = cellRect(row, column);
        list->doEditBox(row, column, text, rect, maxLength);
    }
    void openPopup(TestRow *row, int column, int current, int extra, IMemAPI *api)
    {
        QRect rect = cellRect(row, column);
        // Passes the current choice, the value table kTableId, the memory API, an extra value that
        // is handed back with the choice, and a 30x12 cell size for the grid.
        list->doPopup(row, column, current, rect, kTableId, api, extra, QSize(30, 12));
    }
    // A real double click on the middle of (row, column).
    void doubleClick(TestRow *row, int column)
    {
        // The cell is in list coordinates, but mouseDClick wants viewport coordinates, so the
        // offset added in cellRect is taken off again.
        const QPoint at = cellRect(row, column).center() - list->viewport()->mapTo(list, QPoint(0, 0));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }

    std::unique_ptr<QWidget> window;
    CListWidge *list = nullptr;
    std::vector<TestRow *> rows;
};

TEST_F(ListEdit, ADoubleClickReachesTheRowOnlyOnACellOfARow)
{
    TestRow *row = rows[1];
    doubleClick(row, 1);
    EXPECT_EQ(row->calls.doubleClicked, 1);
    EXPECT_EQ(row->lastColumn, 1);

    // Column -1 and a null row must both be ignored, so the call count stays at 1.
    list->doubleClickedSlot(row, QPoint(), -1); // beyond the last column
    list->doubleClickedSlot(nullptr, QPoint(), 1); // on no row
    EXPECT_EQ(row->calls.doubleClicked, 1);
    // Beyond the last column by a real double click.
    const QRect item = list->visualItemRect(row);
    // The columns end at 40 + 150 + 80 = 270, so x = 390 lies past the last column and must not
    // reach the row.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(390, item.center().y()));
    EXPECT_EQ(row->calls.doubleClicked, 1);
    EXPECT_FALSE(list->isBusy());
}

TEST_F(ListEdit, ReturnInTheEditBoxStoresTheTextInTheRow)
{
    TestRow *row = rows[2];
    // The row's double-click hook opens the edit box itself, the same path a real row would take.
    row->onDoubleClick = [&](int column, const QPoint &) {
        openEditBox(row, column, QStringLiteral("Old"));
        return false;
    };
    doubleClick(row, 1);
    CNameEditor *box = list->editBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(list->isBusy());
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(box->parentWidget(), list);
    // The starting text is selected in full, so the typed "New" replaces it instead of giving
    // "OldNew".
    EXPECT_EQ(box->selectedText(), "Old");

    QTest::keyClicks(box, "New");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(row->calls.setValText, 1);
    EXPECT_EQ(row->lastColumn, 1);
    EXPECT_EQ(row->lastText, "New");
    EXPECT_FALSE(list->isBusy());
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(list->hasFocus());
    // A later scroll belongs to no edit.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->value() + 40);
    EXPECT_EQ(row->calls.setValText, 1);
}

TEST_F(ListEdit, ScrollingTheListCommitsTheEditOnce)
{
    // Thirty 20-pixel rows overflow the 200-pixel list. The range check makes sure both scrolls
    // below really move the view.
    ASSERT_GT(list->verticalScrollBar()->maximum(), 60);
    TestRow *row = rows[0];
    openEditBox(row, 1, QStringLiteral("Old"));
    QTest::keyClicks(list->editBox(), "Scrolled");
    // Scrolling while the box is open commits the typed text; "Scrolled" has replaced the selected
    // "Old".
    list->verticalScrollBar()->setValue(20);
    EXPECT_EQ(row->calls.setValText, 1);
    EXPECT_EQ(row->lastText, "Scrolled");
    EXPECT_FALSE(list->editBox()->isVisible());
    EXPECT_FALSE(list->isBusy());
    // A second scroll must not commit again, because the edit already ended with the first one.
    list->verticalScrollBar()->setValue(40);
    EXPECT_EQ(row->calls.setValText, 1);
}

TEST_F(ListEdit, AnAbandonedEditStoresNothing)
{
    TestRow *row = rows[3];
    row->texts.insert(1, QStringLiteral("Kept"));
    openEditBox(row, 1, QStringLiteral("Kept"));
    QTest::keyClicks(list->editBox(), "Typed");
    // Escape drops the typed text, so setValText is never called and the row keeps "Kept".
    QTest::keyClick(list->editBox(), Qt::Key_Escape);
    EXPECT_EQ(row->calls.setValText, 0);
    EXPECT_EQ(row->texts.value(1), "Kept");
    EXPECT_FALSE(list->editBox()->isVisible());
    EXPECT_FALSE(list->isBusy());
    // Nor does a scroll after it.
    list->verticalScrollBar()->setValue(20);
    EXPECT_EQ(row->calls.setValText, 0);
}

// The same CNameEditor object is moved to the new cell, so only one ever exists. Its geometry is
// the cell less one pixel in each direction. The new maximum of 8 cuts the 12-character "Second
// title" down to "Second t".
TEST_F(ListEdit, TheEditBoxIsReusedOverTheNextCellWithItsTextSelected)
{
    openEditBox(rows[1], 1, QStringLiteral("First"));
    CNameEditor *box = list->editBox();
    QTest::keyClick(box, Qt::Key_Escape);

    const QRect next = cellRect(rows[4], 2);
    openEditBox(rows[4], 2, QStringLiteral("Second title"), 8);
    EXPECT_EQ(list->editBox(), box);
    EXPECT_EQ(list->findChildren<CNameEditor *>().size(), 1);
    EXPECT_EQ(box->geometry(), QRect(next.topLeft(), next.size() - QSize(1, 1)));
    EXPECT_EQ(box->maxLength(), 8);
    EXPECT_EQ(box->text(), "Second t"); // cut to the maximum length
    EXPECT_EQ(box->selectedText(), box->text());
    EXPECT_EQ(list->editedRow(), rows[4]);
    EXPECT_EQ(list->editedColumn(), 2);
    // Return stores the text in rows[4], the row now being edited, and not in rows[1], the first
    // row the box was opened over.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(rows[4]->calls.setValText, 1);
    EXPECT_EQ(rows[1]->calls.setValText, 0);
}

// The row is deleted while its edit is open. editedRow then reads null, and Return only closes the
// box and frees the list, with no row to write to.
TEST_F(ListEdit, ARowRemovedWhileEditedIsNotWrittenTo)
{
    openEditBox(rows[5], 1, QStringLiteral("Gone"));
    delete rows[5];
    rows[5] = nullptr;
    EXPECT_EQ(list->editedRow(), nullptr);
    QTest::keyClick(list->editBox(), Qt::Key_Return);
    EXPECT_FALSE(list->isBusy());
    EXPECT_FALSE(list->editBox()->isVisible());
}

// --- the choice pop-up ---------------------------------------------------------------------------------------

TEST_F(ListEdit, AChoiceReachesTheRowWithItsExtraAndSelectsTheRow)
{
    // The pop-up over column 2 starts on choice 3 and carries the extra value 77. Its 260 labels
    // are laid out 10 per row, giving (260 + 9) / 10 = 26 grid rows, all in one group.
    TestRow *row = rows[6];
    row->onDoubleClick = [&](int column, const QPoint &) {
        openPopup(row, column, 3, 77, &api());
        return false;
    };
    doubleClick(row, 2);
    CPopup *popup = list->choicePopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(list->isBusy());
    EXPECT_EQ(popup->labelList().size(), kTableSize);
    EXPECT_EQ(popup->columnsCount(), 10);
    EXPECT_EQ(popup->getGroupOverride(), QList<quint16>({quint16(kTableSize)})); // one group of all
    const QPointer<CPopupItem> grid = popup->PopupItem();
    ASSERT_FALSE(grid.isNull());
    EXPECT_TRUE(grid->isVisible());
    EXPECT_EQ(grid->selectedItem(), 3);
    EXPECT_EQ(grid->cell(0)->size(), QSize(30, 12));
    EXPECT_EQ(grid->grid().size(), (kTableSize + 9) / 10);

    // Clicking cell 5 hands the row value 5 together with the extra 77, selects the row and hides
    // the pop-up. The grid is deleted later, so the test waits for its guarded pointer to become
    // null.
    QTest::mouseClick(grid->cell(5), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(row->calls.setValChoice, 1);
    EXPECT_EQ(row->lastColumn, 2);
    EXPECT_EQ(row->lastValue, 5);
    EXPECT_EQ(row->lastExtra, 77);
    EXPECT_TRUE(row->isSelected());
    EXPECT_FALSE(list->isBusy());
    EXPECT_FALSE(popup->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid.isNull(); }));
}

TEST_F(ListEdit, ThePopupIsReusedAndAClosedGridHandsBackTheShownChoice)
{
    openPopup(rows[1], 2, 4, 1, &api());
    CPopup *popup = list->choicePopup();
    // Escape in the grid still hands back the choice on show, 4, instead of discarding it.
    QTest::keyClick(popup->PopupItem(), Qt::Key_Escape);
    EXPECT_EQ(rows[1]->calls.setValChoice, 1);
    EXPECT_EQ(rows[1]->lastValue, 4);
    EXPECT_FALSE(list->isBusy());

    // Opening the pop-up again reuses the same one, starting this time on choice 8. Right moves to
    // 9 and Return stores 9 with extra 2 in rows[2], leaving rows[1] untouched.
    openPopup(rows[2], 1, 8, 2, &api());
    EXPECT_EQ(list->choicePopup(), popup);
    EXPECT_EQ(list->findChildren<CPopup *>().size(), 1);
    EXPECT_EQ(popup->PopupItem()->selectedItem(), 8);
    QTest::keyClick(popup->PopupItem(), Qt::Key_Right);
    QTest::keyClick(popup->PopupItem(), Qt::Key_Return);
    EXPECT_EQ(rows[2]->lastValue, 9);
    EXPECT_EQ(rows[2]->lastExtra, 2);
    EXPECT_EQ(rows[1]->calls.setValChoice, 1);
}

TEST_F(ListEdit, WithoutMemoryApiNoPopupOpens)
{
    // With no memory API, no pop-up is created and the list never becomes busy.
    openPopup(rows[1], 2, 0, 0, nullptr);
    EXPECT_EQ(list->choicePopup(), nullptr);
    EXPECT_FALSE(list->isBusy());
    EXPECT_EQ(rows[1]->calls.setValChoice, 0);
}

// --- the command buttons and undo while editing --------------------------------------------------------

class ListEditButtons : public ListEdit
{
protected:
    // Adds Store and Clear buttons to the list, with extended selection. rows[2] gets slot data so
    // that both buttons apply when it is selected.
    void SetUp() override
    {
        ListEdit::SetUp();
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        store = new COnOffButton(window.get(), "store");
        clear = new COnOffButton(window.get(), "clear");
        list->setStore(store);
        list->setClear(clear);
        rows[2]->fill("slot data"); // a valid slot: Store and Clear apply to it
    }
    bool anyEnabled() const { return store->isEnabled() || clear->isEnabled(); }
    bool allEnabled() const { return store->isEnabled() && clear->isEnabled(); }

    COnOffButton *store = nullptr;
    COnOffButton *clear = nullptr;
};

// How an open editor ends: in the edit box by Return or Escape, or by a choice in the pop-up.
enum class EditEnd { EditBoxReturn, EditBoxEscape, PopupChoice };

class ListEditButtonsWhileOpen : public ListEditButtons, public ::testing::WithParamInterface<EditEnd>
{
};

// While either editor is open, both buttons are off, even after a selection update. After each of
// the three endings, the list is idle, the row is still selected and both buttons follow the
// selection again.
TEST_P(ListEditButtonsWhileOpen, AreOffWhileAnEditorIsOpenAndFollowTheSelectionAfter)
{
    TestRow *row = rows[2];
    const bool popup = GetParam() == EditEnd::PopupChoice;
    row->onDoubleClick = [&](int column, const QPoint &) {
        if (popup)
            openPopup(row, column, 0, 0, &api());
        else
            openEditBox(row, column, QStringLiteral("Name"));
        return false;
    };
    row->setSelected(true);
    ASSERT_TRUE(allEnabled());
    doubleClick(row, 1);
    ASSERT_EQ(row->calls.doubleClicked, 1);
    EXPECT_TRUE(list->isBusy());
    EXPECT_FALSE(anyEnabled());
    list->slotSelectionChanged(); // any update while busy keeps them off
    EXPECT_FALSE(anyEnabled());

    switch (GetParam()) {
    case EditEnd::EditBoxReturn:
        QTest::keyClick(list->editBox(), Qt::Key_Return);
        break;
    case EditEnd::EditBoxEscape:
        QTest::keyClick(list->editBox(), Qt::Key_Escape);
        break;
    case EditEnd::PopupChoice:
        // Clicking cell 2 picks a choice, which ends the pop-up just as Return or Escape ends the
        // edit box.
        QTest::mouseClick(list->choicePopup()->PopupItem()->cell(2), Qt::LeftButton, {}, QPoint(2, 2));
        break;
    }
    EXPECT_FALSE(list->isBusy());
    EXPECT_TRUE(row->isSelected());
    EXPECT_TRUE(allEnabled());
}

INSTANTIATE_TEST_SUITE_P(Ends, ListEditButtonsWhileOpen,
                         ::testing::Values(EditEnd::EditBoxReturn, EditEnd::EditBoxEscape, EditEnd::PopupChoice),
                         [](const auto &info) {
                             // Gives each case a readable name; PopupChoice leaves the switch and
                             // reaches the final return.
                             switch (info.param) {
                             case EditEnd::EditBoxReturn:
                                 return std::string("EditBoxReturn");
                             case EditEnd::EditBoxEscape:
                                 return std::string("EditBoxEscape");
                             case EditEnd::PopupChoice:
                                 break;
                             }
                             return std::string("PopupChoice");
                         });

// Links two lists as partners and leaves an undo step in a row of each. Committing a text drops
// both of those steps, and only the edit's own undo step remains. Escape later drops nothing, so
// rows[5]'s new step survives.
TEST_F(ListEditButtons, ACommittedTextForgetsTheUndoStepsOfBothLists)
{
    auto *partner = new CListWidge(window.get());
    std::vector<TestRow *> partnerRows = listtest::addRows(*partner, 2);
    list->pPartnerList = partner;
    partner->pPartnerList = list;
    partnerRows[0]->Clear(); // leaves an undo step
    rows[5]->Clear();
    ASSERT_TRUE(partnerRows[0]->hasUndo());

    openEditBox(rows[1], 1, QStringLiteral("Old"));
    QTest::keyClick(list->editBox(), Qt::Key_Return);
    EXPECT_FALSE(partnerRows[0]->hasUndo());
    EXPECT_FALSE(rows[5]->hasUndo());
    EXPECT_EQ(rows[1]->calls.setValText, 1);
    EXPECT_TRUE(rows[1]->hasUndo()); // the edit itself can be taken back

    // An abandoned edit forgets nothing.
    rows[5]->Clear();
    openEditBox(rows[1], 1, QStringLiteral("Old"));
    QTest::keyClick(list->editBox(), Qt::Key_Escape);
    EXPECT_TRUE(rows[5]->hasUndo());
}

} // namespace
