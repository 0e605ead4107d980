// CListWidge: dragging rows to lists of the same content type, drop marks, auto-scroll and the checked drop.
#include "widgets/controls/clistwidge.h"

#include "utilities/iuserdialogs.h"
#include "widgets/controls/clistwidgedrag.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QDrag>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDragLeaveEvent>
#include <QtGui/QDragMoveEvent>
#include <QtGui/QDropEvent>
#include <QtWidgets/QHeaderView>

namespace {

constexpr int kAutoScrollBand = 15;     // pixels above and below the viewport
constexpr int kAutoScrollStep = 40;     // pixels per timer tick
constexpr int kAutoScrollIntervalMs = 100;

QString errorCaption() { return QStringLiteral("Error"); }

// The row table of decoded drag records; empty when record 0 is missing or unreadable.
struct RowTable
{
    QUuid list;
    QList<int> slotNumbers;
    bool valid = false;
};

RowTable rowTableOf(const QList<QByteArray> &records)
{
    RowTable table;
    if (!records.isEmpty())
        table.valid = CListWidgeDrag::decodeRowTable(records.first(), table.list, table.slotNumbers);
    return table;
}

// A record that stands for an empty slot: the slot it lands on is cleared.
bool isEmptySlotRecord(const QByteArray &record)
{
    return record.size() < 2 || record.at(0) == CListWidgeDrag::EmptySlot;
}

// Drags over the list's header: the header's viewport accepts the list's own drags, shows no
// drop mark (there is no row under the pointer) and drives the list's auto-scroll, whose upper
// band lies over the header.
class DragRelay : public QObject
{
public:
    explicit DragRelay(CListWidge *list) : QObject(list), m_list(list)
    {
        m_header = list->header()->viewport();
        m_header->setAcceptDrops(true);
        m_header->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_header || watched != m_header)
            return false;
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *drag = static_cast<QDragMoveEvent *>(event);
            if (!drag->mimeData() || !drag->mimeData()->hasFormat(m_list->dragFormat())) {
                drag->ignore();
                return true;
            }
            // Entering must be accepted for the moves to follow; no drop is taken here.
            if (event->type() == QEvent::DragEnter) {
                drag->acceptProposedAction();
            } else {
                drag->ignore();
                clearMarks();
            }
            m_list->doMyAutoScroll(m_header->mapTo(m_list, drag->position().toPoint()));
            return true;
        }
        case QEvent::DragLeave:
        case QEvent::Drop: {
            event->ignore();
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(m_list->viewport(), &leave);
            return true;
        }
        default:
            return false;
        }
    }

private:
    // What leaving the list does: both marks removed, auto-scroll stopped.
    void clearMarks()
    {
        if (!m_list->dropTargetRow() && !m_list->dropNeighbourRow())
            return; // keeps a running auto-scroll timer running
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(m_list->viewport(), &leave);
    }

    CListWidge *m_list;
    QPointer<QWidget> m_header;
};

} // namespace

// --- The drag ---

QString CListWidge::dragFormat() const { return CListWidgeDrag::formatFor(m_contentType); }

void CListWidge::setContentType(const int type)
{
    m_contentType = type;
    if (!m_dragRelay)
        m_dragRelay = new DragRelay(this);
}

CListWidgeDrag *CListWidge::makeDragData(Qt::DropAction *action)
{
    m_dragSource = nullptr;
    bool copy = false;
    QList<int> slotNumbers;
    QList<QByteArray> records{QByteArray()}; // record 0, the row table, is filled in last
    for (CListWidgeItem *row : selectedRows()) {
        if (!m_dragSource)
            m_dragSource = row;
        if (!(row->flags() & Qt::ItemIsDragEnabled)) {
            m_dragSource = nullptr;
            return nullptr;
        }
        if (row->isReadOnly())
            copy = true;
        if (!row->isValid()) {
            slotNumbers.append(row->getItemNo());
            records.append(QByteArray(1, CListWidgeDrag::EmptySlot));
            continue;
        }
        QByteArray buffer;
        if (!row->getBuffer(buffer))
            continue; // a slot whose data cannot be read stays behind
        slotNumbers.append(row->getItemNo());
        records.append(buffer);
    }
    if (records.size() < 2) {
        m_dragSource = nullptr;
        return nullptr;
    }
    records[0] = CListWidgeDrag::encodeRowTable(m_identity, slotNumbers);
    if (action)
        *action = copy ? Qt::CopyAction : Qt::MoveAction;
    return new CListWidgeDrag(m_contentType, records);
}

void CListWidge::startDrag(Qt::DropActions)
{
    Qt::DropAction action = Qt::MoveAction;
    CListWidgeDrag *data = makeDragData(&action);
    if (!data)
        return;
    const QPointer<CListWidge> self(this);
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    // The result is not acted on: a move to another list leaves this list's slots as they were;
    // a move within this list was done by the drop.
    drag->exec(action, action);
    if (self)
        m_dragSource = nullptr;
}

// --- Over the list ---

void CListWidge::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData() && event->mimeData()->hasFormat(dragFormat()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CListWidge::dragMoveEvent(QDragMoveEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!data || !data->hasFormat(dragFormat()))
        return;
    const QPoint at = event->position().toPoint(); // viewport coordinates
    CListWidgeItem *row = CListWidgeItem::asRow(itemAt(at));

    QList<QByteArray> records;
    CListWidgeDrag::decodeData(data, records, m_contentType);
    const RowTable table = rowTableOf(records);
    if (!table.valid || !isListOfThisProcess(table.list)) {
        event->ignore();
        return;
    }
    const bool fromHere = table.list == m_identity;
    // The first dragged row, found again by its number when the drag came from this list.
    const bool overSource = row && (row == m_dragSource || (fromHere && !table.slotNumbers.isEmpty()
                                                                && row->getItemNo() == table.slotNumbers.first()));

    // Both marks go first: a row that passes from neighbour to target (or back) keeps its new mark.
    UpdatePointers(m_dropTarget, nullptr, CListWidgeItem::eDragNone);
    UpdatePointers(m_dropNeighbour, nullptr, CListWidgeItem::eDragNone);
    if (!row || overSource || row->isSpacer()) {
        event->ignore();
    } else {
        event->accept();
        setFocus();
        const QRect rect = visualItemRect(row);
        const bool move = fromHere && event->dropAction() != Qt::CopyAction && !row->isReadOnly();
        const int margin = move ? rect.height() / 3 : 0;
        const int y = at.y();
        if (y >= rect.top() + margin && y <= rect.bottom() - margin) {
            UpdatePointers(m_dropTarget, row, CListWidgeItem::eDragReplace);
        } else if (y < rect.top() + margin) {
            UpdatePointers(m_dropTarget, row, CListWidgeItem::eDragInsertPrev);
            UpdatePointers(m_dropNeighbour, rowAbove(row), CListWidgeItem::eDragInsertPost);
        } else {
            UpdatePointers(m_dropTarget, row, CListWidgeItem::eDragInsertPost);
            UpdatePointers(m_dropNeighbour, rowBelow(row), CListWidgeItem::eDragInsertPrev);
        }
    }
    doMyAutoScroll(viewport()->mapTo(this, at));
}

void CListWidge::dragLeaveEvent(QDragLeaveEvent *)
{
    UpdatePointers(m_dropTarget, nullptr, CListWidgeItem::eDragNone);
    UpdatePointers(m_dropNeighbour, nullptr, CListWidgeItem::eDragNone);
    doMyAutoScroll(QPoint(0, 0));
}

void CListWidge::UpdatePointers(CListWidgeItem *&slot, CListWidgeItem *row, CListWidgeItem::enum_DragInsertReplace mark)
{
    if (slot) {
        slot->setDragLocation(CListWidgeItem::eDragNone);
        slot->repaint();
    }
    slot = row;
    if (slot) {
        slot->setDragLocation(mark);
        slot->repaint();
    }
}

void CListWidge::doMyAutoScroll(QPoint position)
{
    m_autoScrollUp = 0;
    m_autoScrollDown = 0;
    if (!position.isNull()) {
        const QRect view = viewport()->geometry(); // in the list's coordinates
        const bool across = view.left() < position.x() && position.x() < view.right();
        if (across && view.top() - kAutoScrollBand < position.y() && position.y() < view.top())
            m_autoScrollUp = 1;
        else if (across && view.bottom() < position.y() && position.y() < view.bottom() + kAutoScrollBand)
            m_autoScrollDown = 1;
    }
    if (m_autoScrollUp || m_autoScrollDown) {
        if (!m_autoScrollTimer) {
            m_autoScrollTimer = new QTimer(this);
            m_autoScrollTimer->setInterval(kAutoScrollIntervalMs);
            connect(m_autoScrollTimer, &QTimer::timeout, this, &CListWidge::scrollTimerDone);
        }
        if (!m_autoScrollTimer->isActive())
            m_autoScrollTimer->start();
    } else if (m_autoScrollTimer) {
        m_autoScrollTimer->stop();
    }
}

void CListWidge::scrollTimerDone()
{
    if (m_autoScrollUp)
        scrollBy(0, -kAutoScrollStep);
    else if (m_autoScrollDown)
        scrollBy(0, kAutoScrollStep);
}

// --- The drop ---

void CListWidge::dropEvent(QDropEvent *event)
{
    doMyAutoScroll(QPoint(0, 0));
    QList<QByteArray> records;
    // Only the rows of a list of this process are taken (the row table names it).
    if (m_dropTarget && CListWidgeDrag::decodeData(event->mimeData(), records, m_contentType)
        && rowTableOf(records).valid && isListOfThisProcess(rowTableOf(records).list)) {
        event->acceptProposedAction();
        setFocus();
        // The source is this list exactly when the data names it: the drop then reads the row table.
        const RowTable table = rowTableOf(records);
        QWidget *source = table.valid && table.list == m_identity ? this : nullptr;
        CListWidgeItem *target = m_dropTarget;
        const CListWidgeItem::enum_DragInsertReplace mark = target->dragLocation();
        const bool replace = mark == CListWidgeItem::eDragReplace;
        const QPointer<CListWidge> self(this);
        // The question boxes run the event loop: the list or the target row may be gone after them
        // (a row leaving the list is forgotten as drop target).
        const bool confirmed = (replace || mark == CListWidgeItem::eDragInsertPrev
                                || mark == CListWidgeItem::eDragInsertPost)
            && getDropConfirmatin(source, target, records, replace);
        if (!self)
            return;
        if (confirmed && m_dropTarget == target) {
            // Undo steps are forgotten only once the drop is certain to change the slots.
            goClearAllUndo(true);
            if (replace)
                fillWithItems(target, records);
            else
                makeSpace(mark == CListWidgeItem::eDragInsertPrev ? rowAbove(target) : target, records);
        }
        QTimer::singleShot(0, this, [this] { setFocus(); });
    } else {
        event->ignore();
    }
    UpdatePointers(m_dropTarget, nullptr, CListWidgeItem::eDragNone);
    UpdatePointers(m_dropNeighbour, nullptr, CListWidgeItem::eDragNone);
    m_dragSource = nullptr;
    slotSelectionChanged();
}

namespace {

// The slot row below row: spacer rows end the list for drops.
CListWidgeItem *slotBelow(const CListWidge *list, const CListWidgeItem *row)
{
    CListWidgeItem *below = list->rowBelow(row);
    return below && !below->isSpacer() ? below : nullptr;
}

CListWidgeItem *slotAbove(const CListWidge *list, const CListWidgeItem *row)
{
    CListWidgeItem *above = list->rowAbove(row);
    return above && !above->isSpacer() ? above : nullptr;
}

CListWidgeItem *slotByNumber(const CListWidge *list, int number)
{
    for (int i = 0; i < list->rowCount(); ++i) {
        CListWidgeItem *row = list->rowAt(i);
        if (row && !row->isSpacer() && row->getItemNo() == number)
            return row;
    }
    return nullptr;
}

CListWidgeItem *stepDown(const CListWidge *list, CListWidgeItem *row, int n)
{
    for (; row && n > 0; --n)
        row = slotBelow(list, row);
    return row;
}

CListWidgeItem *stepUp(const CListWidge *list, CListWidgeItem *row, int n)
{
    for (; row && n > 0; --n)
        row = slotAbove(list, row);
    return row;
}

// The rows a move of the dragged block to just below `after` rewrites, from the top one to the
// bottom one, and the row the block's first record lands on. Not found (all null) when the
// block's first row is not in the list or the move changes nothing.
struct MovePlan
{
    CListWidgeItem *top = nullptr;
    CListWidgeItem *bottom = nullptr;
    CListWidgeItem *landing = nullptr;
};

MovePlan planMove(const CListWidge *list, CListWidgeItem *after, const QList<QByteArray> &records)
{
    MovePlan plan;
    const int k = int(records.size()) - 1;
    const RowTable table = rowTableOf(records);
    if (!after || k <= 0 || !table.valid || table.list != list->identity() || table.slotNumbers.isEmpty())
        return plan;
    CListWidgeItem *first = slotByNumber(list, table.slotNumbers.first());
    if (!first || first == after)
        return plan;
    if (first->getItemNo() < after->getItemNo()) {
        plan.top = first;
        plan.bottom = after;
        plan.landing = stepUp(list, after, k - 1);
    } else if (first->getItemNo() > after->getItemNo()) {
        plan.landing = slotBelow(list, after);
        plan.top = plan.landing;
        CListWidgeItem *last = stepDown(list, first, k - 1);
        plan.bottom = last ? last : first;
    }
    return plan;
}

} // namespace

bool CListWidge::getDropConfirmatin(QWidget *source, CListWidgeItem *target, QList<QByteArray> &records, bool replace)
{
    if (!target)
        return false;
    const int k = int(records.size()) - 1;
    if (!checkNoProtected(target, records, replace))
        return false;
    if (!checkDropLocation(source, target, records))
        return false;
    if (!checkInsertValid(target, records, replace))
        return false;

    // Each record that will be stored is offered to the row it lands on.
    CListWidgeItem *landing = target;
    if (!replace) {
        CListWidgeItem *after = target->dragLocation() == CListWidgeItem::eDragInsertPrev ? rowAbove(target) : target;
        landing = planMove(this, after, records).landing;
    }
    CListWidgeItem *row = landing;
    for (int i = 1; i <= k && row; ++i, row = slotBelow(this, row)) {
        if (isEmptySlotRecord(records.at(i)))
            continue;
        const QString refusal = row->checkDroppedBuffer(records.at(i));
        if (!refusal.isEmpty()) {
            NS_Utilities::userDialogs()->critical(this, errorCaption(), refusal);
            return false;
        }
    }

    if (!getPreference(kPrefStoreConfirm, target) || !replace)
        return true;
    int rowsThere = 0;
    for (CListWidgeItem *r = target; r && rowsThere < k; r = slotBelow(this, r))
        ++rowsThere;
    QString question;
    if (rowsThere < k)
        question = QStringLiteral("Too many rows are selected. \nStore anyway?");
    else if (k == 1)
        // One substitution pass: a "%2" in the library's name stays as it is.
        question = QStringLiteral("Store to %1 #%2?")
                       .arg(target->getMyLibName(), QStringLiteral("%1").arg(target->getItemNo(), 3, 10, QLatin1Char('0')));
    else
        question = QStringLiteral("Store to multiple locations");
    return askConfirmation(question);
}

bool CListWidge::checkNoProtected(CListWidgeItem *target, QList<QByteArray> &records, bool replace) const
{
    const int k = int(records.size()) - 1;
    if (k <= 0 || !target)
        return false;
    // A replace writes k rows from the target down; a move rewrites every row from the block to
    // where it goes.
    CListWidgeItem *row = target;
    CListWidgeItem *stop = nullptr;
    int count = k;
    if (!replace) {
        CListWidgeItem *after = target->dragLocation() == CListWidgeItem::eDragInsertPrev ? rowAbove(target) : target;
        const MovePlan plan = planMove(this, after, records);
        if (!plan.top)
            return true; // nothing would be rewritten; the later checks decide
        row = plan.top;
        stop = slotBelow(this, plan.bottom);
        count = rowCount();
    }
    for (; row && row != stop && count > 0; row = slotBelow(this, row), --count) {
        if (row->isReadOnly() || row->isProtect()) {
            NS_Utilities::userDialogs()->critical(const_cast<CListWidge *>(this), errorCaption(),
                                                  QStringLiteral("(%1) Is Read only or Protected").arg(row->getItemNo()));
            return false;
        }
    }
    return true;
}

bool CListWidge::checkDropLocation(const QWidget *source, CListWidgeItem *target, QList<QByteArray> &records) const
{
    if (source != this)
        return true;
    const RowTable table = rowTableOf(records);
    if (!table.valid || table.slotNumbers.isEmpty())
        return false;
    const int first = table.slotNumbers.first();
    const int last = table.slotNumbers.last();
    if (first < 0 || last < 0)
        return false;
    const int number = target->getItemNo();
    return number < first || number > last;
}

bool CListWidge::checkInsertValid(CListWidgeItem *, QList<QByteArray> &records, bool replace) const
{
    if (replace)
        return true;
    const RowTable table = rowTableOf(records);
    // Only rows of this very list can be moved between its rows, one row per record.
    if (!table.valid || table.list != m_identity || table.slotNumbers.isEmpty()
        || table.slotNumbers.size() != records.size() - 1)
        return false;
    for (qsizetype i = 1; i < table.slotNumbers.size(); ++i) {
        if (qint64(table.slotNumbers.at(i)) != qint64(table.slotNumbers.at(i - 1)) + 1) {
            NS_Utilities::userDialogs()->critical(const_cast<CListWidge *>(this), errorCaption(),
                                                  QStringLiteral("Unsupported Operation: Separated rows cannot be inserted."));
            return false;
        }
    }
    return true;
}

// --- Storing ---

void CListWidge::fillWithItems(CListWidgeItem *start, QList<QByteArray> &records)
{
    clearSelection();
    m_savedSelection.clear();
    if (!start)
        return;
    selectionModel()->setCurrentIndex(indexFromItem(start), QItemSelectionModel::NoUpdate);
    CListWidgeItem *row = start;
    for (qsizetype i = 1; i < records.size() && row; ++i, row = slotBelow(this, row)) {
        if (isEmptySlotRecord(records.at(i))) {
            row->Clear();
        } else {
            row->setBuffer(records.at(i));
            row->setSelected(true);
        }
        row->repaint();
    }
}

void CListWidge::makeSpace(CListWidgeItem *after, QList<QByteArray> &records)
{
    const int k = int(records.size()) - 1;
    const RowTable table = rowTableOf(records);
    if (!after || k <= 0 || !table.valid || table.list != m_identity || table.slotNumbers.isEmpty())
        return;
    CListWidgeItem *first = slotByNumber(this, table.slotNumbers.first());
    if (!first)
        return;
    if (first->getItemNo() < after->getItemNo()) {
        if (first == after)
            return;
        CListWidgeItem *end = stepDown(this, after, k);
        if (!end) {
            end = after;
            while (CListWidgeItem *below = slotBelow(this, end))
                end = below;
        }
        moveItemsUp(first, end, k);
        fillWithItems(stepUp(this, after, k - 1), records);
    } else if (first->getItemNo() > after->getItemNo()) {
        CListWidgeItem *last = stepDown(this, first, k - 1);
        moveItemsDown(last, after, k);
        fillWithItems(slotBelow(this, after), records);
    }
}

void CListWidge::moveItemsUp(CListWidgeItem *first, CListWidgeItem *last, int n)
{
    if (!first || !last || n <= 0)
        return;
    CListWidgeItem *from = stepDown(this, first, n);
    CListWidgeItem *stop = slotBelow(this, last);
    for (CListWidgeItem *to = first; from && to && from != stop; from = slotBelow(this, from), to = slotBelow(this, to))
        copyElemToElem(from, to);
}

void CListWidge::moveItemsDown(CListWidgeItem *last, CListWidgeItem *stop, int n)
{
    if (!last || n <= 0)
        return;
    CListWidgeItem *from = stepUp(this, last, n);
    for (CListWidgeItem *to = last; from && to && from != stop; from = slotAbove(this, from), to = slotAbove(this, to))
        copyElemToElem(from, to);
}

void CListWidge::copyElemToElem(CListWidgeItem *from, CListWidgeItem *to)
{
    if (!from || !to)
        return;
    if (from->isValid()) {
        QByteArray buffer;
        if (from->getBuffer(buffer))
            to->setBuffer(buffer);
    } else if (to->isValid()) {
        to->Clear();
    } else {
        return; // two empty slots: nothing changes
    }
    to->repaint();
}
