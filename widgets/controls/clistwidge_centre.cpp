// CListWidge: centred mode (the selected row kept in the middle of the view) and keyboard navigation.
#include "widgets/controls/clistwidge.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QScrollBar>

#include <cstdlib>

namespace {

// Shared by every list: set during one scrollToNextNotDummy, so that the selection it makes does
// not start another walk.
bool s_followingSelection = false;

// Spacer rows and the null past either end both count as no slot: the walks below stop at them.
bool isSlotRow(const CListWidgeItem *row) { return row && !row->isSpacer(); }

} // namespace

// Rewires the signals at once, so switching the mode at run time takes effect without any other
// call.
void CListWidge::setDoCentreSel(const bool on)
{
    m_bDoCentreSel = on;
    setupCentreScroll();
}

// Disconnecting with a null receiver and slot removes every connection of that signal, those made
// by other objects included. Disconnecting before each connect also keeps a repeated call from
// connecting a slot twice.
void CListWidge::setupCentreScroll()
{
    using SelectionOf = void (CListWidge::*)(QTreeWidgetItem *);
    // Centred mode follows selections and clicks through scrollToNextNotDummy and drops
    // double-click handling. The plain mode handles double clicks and updates the buttons on every
    // selection change instead.
    if (m_bDoCentreSel) {
        disconnect(this, &QTreeWidget::itemSelectionChanged, nullptr, nullptr);
        disconnect(this, &CListWidge::selectionChanged, nullptr, nullptr);
        connect(this, &CListWidge::selectionChanged, this, static_cast<SelectionOf>(&CListWidge::slotSelectionChanged));
        disconnect(this, &CListWidge::clicked, nullptr, nullptr);
        connect(this, &CListWidge::clicked, this, &CListWidge::clickedSlot);
        disconnect(this, &CListWidge::doubleClicked, nullptr, nullptr);
    } else {
        disconnect(this, &CListWidge::doubleClicked, nullptr, nullptr);
        connect(this, &CListWidge::doubleClicked, this, &CListWidge::doubleClickedSlot);
        disconnect(this, &CListWidge::selectionChanged, nullptr, nullptr);
        disconnect(this, &QTreeWidget::itemSelectionChanged, nullptr, nullptr);
        connect(this, &QTreeWidget::itemSelectionChanged, this, qOverload<>(&CListWidge::slotSelectionChanged));
    }
}

void CListWidge::scrollABit(QTreeWidgetItem *row)
{
    // Returns for an item that is no list row, a row not shown (itemPos -1) or a row of no height,
    // which would divide by zero below.
    const CListWidgeItem *listRow = CListWidgeItem::asRow(row);
    if (!listRow || itemPos(row) < 0 || listRow->height() <= 0)
        return;
    // Distance in pixels from the middle of the view to the row's top, cut toward zero to whole
    // rows. Example: row top 300, scroll position 100, view 200 high, rows 24 high: offset 100, 4
    // rows, a 96-pixel scroll.
    const int offset = itemPos(row) - contentsY() - visibleHeight() / 2;
    const int rows = offset / listRow->height();
    // Marks the move as the list's own, so the centred-mode handlers that check this flag let it
    // through rather than turning it into a one-row selection step.
    m_selfScrolling = 1;
    if (rows * listRow->height() != 0)
        scrollBy(0, rows * listRow->height());
    m_selfScrolling = 0;
}

void CListWidge::scrollToNextNotDummy(QTreeWidgetItem *row)
{
    if (!m_bDoCentreSel)
        return;
    // A nested call, made by the selection this walk sets, clears the flag and returns, so the
    // walk does not restart from the row it just chose.
    if (s_followingSelection) {
        s_followingSelection = false;
        return;
    }
    s_followingSelection = true;
    CListWidgeItem *listRow = CListWidgeItem::asRow(row);
    // A slot row, or an item that is no list row, is only scrolled toward the middle.
    if (!listRow || !listRow->isSpacer()) {
        scrollABit(row);
    } else {
        // A spacer must not stay selected: the walk moves on to the nearest slot row and selects
        // that one.
        clearSelection();
        CListWidgeItem *reached = listRow;
        // Spacers with a negative number are walked downward, each scrolled toward the middle, to
        // the first slot row below. If the list ends first, nothing is selected.
        if (listRow->getItemNo() < 0) {
            while (reached && reached->isSpacer()) {
                scrollABit(reached);
                reached = rowBelow(reached);
            }
            if (reached)
                selectOnly(reached);
        }
        // Taken only when the downward walk did not run (a non-negative number); the walk then
        // goes upward to the first slot row above.
        if (reached && reached->isSpacer()) {
            while (reached && reached->isSpacer()) {
                scrollABit(reached);
                reached = rowAbove(reached);
            }
            if (reached)
                selectOnly(reached);
        }
    }
    s_followingSelection = false;
}

void CListWidge::clickedSlot(QTreeWidgetItem *row) { scrollToNextNotDummy(row); }

void CListWidge::slotSelectionChanged(QTreeWidgetItem *row) { scrollToNextNotDummy(row); }

void CListWidge::scrollByItems(int n)
{
    // Moves the selection by n slot rows: positive n upward, negative downward.
    CListWidgeItem *start = CListWidgeItem::asRow(selectedItem());
    if (!start)
        return;
    CListWidgeItem *reached = start;
    for (int k = 0; k < std::abs(n); ++k) {
        reached = n > 0 ? rowAbove(reached) : rowBelow(reached);
        // A spacer or the list's end within n steps cancels the whole move, and the selection
        // stays put.
        if (!isSlotRow(reached))
            return;
    }
    if (reached == start)
        return;
    setCurrentItem(reached, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    start->setSelected(false);
}

void CListWidge::setContentsPos(int x, int y)
{
    // Outside centred mode, and for the list's own scrolling, the position goes to the scroll bars
    // as asked. The flag is raised meanwhile and then restored to its old value, so a nested call
    // during a self-scroll keeps it set.
    if (!m_bDoCentreSel || m_selfScrolling) {
        const int selfScrolling = m_selfScrolling;
        m_selfScrolling = 1;
        horizontalScrollBar()->setValue(x);
        verticalScrollBar()->setValue(y);
        m_selfScrolling = selfScrolling;
        return;
    }
    // In centred mode any outside request becomes a one-row step of the selection. A request above
    // the current position (y below contentsY) moves it up; any other, the current position
    // included, moves it down.
    scrollByItems(contentsY() - y > 0 ? 1 : -1);
}

void CListWidge::slotContentsMoving(int, int y)
{
    if (!m_bDoCentreSel || m_selfScrolling)
        return;
    const CListWidgeItem *row = CListWidgeItem::asRow(selectedItem());
    if (!row || row->height() <= 0)
        return;
    // Rows to step from the requested position. Example: y 300, scroll position 200, rows 24 high
    // gives (300 - 100) / 24 = 8, so scrollByItems(-8) moves the selection 8 rows down.
    const int n = (y - contentsY() / 2) / row->height();
    if (n != 0) {
        scrollByItems(-n);
        viewport()->update();
    }
}

void CListWidge::wheelEvent(QWheelEvent *event)
{
    // Centred mode ignores the wheel's size: each event with vertical movement steps the selection
    // one row, up for a positive delta.
    if (!m_bDoCentreSel) {
        QTreeWidget::wheelEvent(event);
        return;
    }
    const QPoint delta = event->angleDelta();
    if (delta.y() != 0) {
        scrollByItems(delta.y() > 0 ? 1 : -1);
        event->accept();
    }
}

void CListWidge::adjustSpacers()
{
    // The first shown row's height stands for every row's height.
    const CListWidgeItem *firstShown = nullptr;
    for (int i = 0; i < topLevelItemCount() && !firstShown; ++i)
        if (!topLevelItem(i)->isHidden())
            firstShown = rowAt(i);
    if (!firstShown || firstShown->height() <= 0)
        return;
    // Spacers to show on each side: half the rows the view holds. Example: view 240 high, rows 24
    // high: 10 rows, so 5 spacers above and 5 below are shown and later spacers of each kind are
    // hidden.
    const int half = (visibleHeight() / firstShown->height()) / 2;
    int above = 0;
    int below = 0;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        CListWidgeItem *row = rowAt(i);
        if (!row || !row->isSpacer())
            continue;
        const int number = row->getItemNo();
        if (number == CListWidgeItem::kSpacerAbove)
            row->setHidden(above++ >= half);
        else if (number == CListWidgeItem::kSpacerBelow)
            row->setHidden(below++ >= half);
    }
}

void CListWidge::selectOnly(QTreeWidgetItem *row)
{
    if (!row)
        return;
    if (selectionMode() != QAbstractItemView::SingleSelection)
        clearSelection();
    setCurrentItem(row, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollToItem(row);
}

bool CListWidge::doKeyHome()
{
    // Selects the first shown slot row, passing over spacers and hidden rows. It always returns
    // true, marking the key as handled, even when no row qualifies.
    for (int i = 0; i < topLevelItemCount(); ++i) {
        CListWidgeItem *row = rowAt(i);
        if (isSlotRow(row) && !row->isHidden()) {
            selectOnly(row);
            break;
        }
    }
    return true;
}

bool CListWidge::doKeyEnd()
{
    // Same as doKeyHome, searching from the list's end.
    for (int i = topLevelItemCount() - 1; i >= 0; --i) {
        CListWidgeItem *row = rowAt(i);
        if (isSlotRow(row) && !row->isHidden()) {
            selectOnly(row);
            break;
        }
    }
    return true;
}

namespace {

// How many rows a page key moves from row: the rows the view holds (half of them when centred).
int pageRows(const CListWidge *list, const CListWidgeItem *row)
{
    if (!row || row->height() <= 0)
        return 0;
    // Example: view 240 high, rows 24 high gives 10 rows, or 5 in centred mode. A row of no height
    // gives 0, so the page key only reselects the row.
    const int n = list->visibleHeight() / row->height();
    return list->bDoCentreSel() ? n / 2 : n;
}

} // namespace

bool CListWidge::doPageUp()
{
    // Starts at the first selected row and climbs up to a page of slot rows, stopping before a
    // spacer or the list's top. The row reached is selected alone; this is the start row itself
    // when none can be passed.
    const QList<CListWidgeItem *> selected = selectedRows();
    if (selected.isEmpty())
        return true;
    CListWidgeItem *row = selected.first();
    for (int k = pageRows(this, row); k > 0; --k) {
        CListWidgeItem *above = rowAbove(row);
        if (!isSlotRow(above))
            break;
        row = above;
    }
    selectOnly(row);
    return true;
}

bool CListWidge::doPageDown()
{
    // Mirror of doPageUp, going down.
    const QList<CListWidgeItem *> selected = selectedRows();
    if (selected.isEmpty())
        return true;
    CListWidgeItem *row = selected.first();
    for (int k = pageRows(this, row); k > 0; --k) {
        CListWidgeItem *below = rowBelow(row);
        if (!isSlotRow(below))
            break;
        row = below;
    }
    selectOnly(row);
    return true;
}

bool CListWidge::checkMoveUp()
{
    const QList<CListWidgeItem *> selected = selectedRows();
    if (selected.isEmpty())
        return false;
    // rowAbove skips hidden rows, so a shown spacer right above the first selected row makes the
    // Up key do nothing. This keeps the arrow keys from selecting spacers.
    const CListWidgeItem *above = rowAbove(selected.first());
    return above && above->isSpacer();
}

bool CListWidge::checkMoveDown()
{
    const QList<CListWidgeItem *> selected = selectedRows();
    if (selected.isEmpty())
        return false;
    const CListWidgeItem *below = rowBelow(selected.first());
    return below && below->isSpacer();
}

void CListWidge::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Home:
        doKeyHome();
        return;
    case Qt::Key_End:
        doKeyEnd();
        return;
    case Qt::Key_Up:
        if (!checkMoveUp())
            QTreeWidget::keyPressEvent(event);
        return;
    case Qt::Key_Down:
        if (!checkMoveDown())
            QTreeWidget::keyPressEvent(event);
        return;
    case Qt::Key_PageUp:
        doPageUp();
        return;
    case Qt::Key_PageDown:
        doPageDown();
        return;
    // Ignored, so Qt passes Space on to the parent widget and the list's own Space handling does
    // not run.
    case Qt::Key_Space:
        event->ignore();
        return;
    case Qt::Key_Tab:
        // With a partner, Tab moves the focus to it; without one, the base class handles Tab.
        if (pPartnerList) {
            pPartnerList->setFocus(Qt::TabFocusReason);
            return;
        }
        break;
    default:
        break;
    }
    QTreeWidget::keyPressEvent(event);
}

bool CListWidge::event(QEvent *event)
{
    // Tab would otherwise move the focus along the window's chain before keyPressEvent sees it.
    if (event->type() == QEvent::KeyPress && pPartnerList) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Only plain Tab is diverted; Tab with Shift, Ctrl or Alt keeps the window's normal focus
        // handling.
        if (key->key() == Qt::Key_Tab && !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
            keyPressEvent(key);
            return true;
        }
    }
    return QTreeWidget::event(event);
}
