// The library list's drag and drop: drag data of the selected rows, drop marks, auto-scroll, copies, moves and refusals.
#include "../../console/memapi/apifixture.h"
#include "../../utilities/fakeuserdialogs.h"
#include "listfixture.h"
#include "widgets/controls/clistwidgedrag.h"

#include <QtGui/QDragEnterEvent>
#include <QtGui/QDragLeaveEvent>
#include <QtGui/QDragMoveEvent>
#include <QtGui/QDropEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>

#include <gtest/gtest.h>

#include <memory>

using listtest::TestRow;

// Failure messages show texts as texts.
static void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// Content type given to every list the fixture makes. The drag format checked later carries this
// number, and a list made with kType + 1 has to refuse the same data.
constexpr int kType = 3;

// Vertical part of a row that pointIn aims at. In the source's own list, Top and Bottom pick an
// insertion above or below the row, and Middle picks a replacement; in another list every band
// replaces.
enum class Band { Top, Middle, Bottom };

// A row that refuses records not starting with "ok" (the library editors' record check).
class CheckingRow : public TestRow
{
public:
    using TestRow::TestRow;
    // An empty string accepts the record. Any other text refuses the whole drop and is shown as
    // the text of a critical "Error" box, as RowCheckRefusesTheWholeDrop expects.
    QString checkDroppedBuffer(const QByteArray &record) const override
    {
        return record.startsWith("ok") ? QString() : QStringLiteral("Not a record of this library");
    }
};

class ListDnd : public apitest::ApiFixture
{
protected:
    // The base set-up has to run before makeList, because every row is handed the fixture's api().
    void SetUp() override
    {
        apitest::ApiFixture::SetUp();
        associate();
        source = makeList(kType, 9, 'a', &sourceRows);
        target = makeList(kType, 9, 'b', &targetRows);
    }
    void TearDown() override
    {
        for (auto &list : lists) // the owner unpairs lists before either goes
            if (list)
                list->pPartnerList = nullptr;
        // The lists, and the rows inside them that point at api(), are destroyed before the base
        // fixture is torn down.
        lists.clear();
        apitest::ApiFixture::TearDown();
    }

    // A shown list of `count` rows numbered from 1, each holding "<letter><number>".
    CListWidge *makeList(int type, int count, char letter, std::vector<TestRow *> *rows)
    {
        // The list is owned by `lists`; the returned raw pointer stays valid until TearDown, or
        // until a test resets that entry as ListClosedWhileAskingEndsTheDrop does.
        auto list = std::make_unique<CListWidge>();
        list->setColTitles(QStringLiteral("No."));
        list->setColSizes(QStringLiteral("100"));
        list->setContentType(type);
        list->setAcceptDrops(true);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // The height grows with count so that all rows fit, for example 256 pixels for nine rows.
        // ListDndScroll shrinks its 40-row list to 200 pixels afterwards so that it can scroll.
        list->resize(240, 40 + count * 24);
        *rows = listtest::addRows(*list, count);
        for (TestRow *row : *rows) {
            // Row 3 of the source holds "a3" and row 3 of the target holds "b3", which makes every
            // expected contents() string readable as origin plus slot number.
            row->fill(QByteArray(1, letter) + QByteArray::number(row->getItemNo()));
            // Every row starts draggable; the RowNotDraggableStopsIt case turns one off to show
            // that a single such selected row stops the drag.
            row->setDragEnabled(true);
            row->memApi = &api();
        }
        // The list must be shown so that visualItemRect, which pointIn uses, and the sent events
        // work on real geometry.
        list->show();
        lists.push_back(std::move(list));
        return lists.back().get();
    }

    // Numbers are 1-based row numbers, so 2 means rows[1]. The selection is cleared first so a
    // selection from an earlier step does not add to it. The order of the numbers does not matter:
    // {6, 4, 5} drags rows 4, 5 and 6 in list order.
    static void select(CListWidge &list, const std::vector<TestRow *> &rows, const std::vector<int> &numbers)
    {
        list.clearSelection();
        for (int n : numbers)
            rows[std::size_t(n - 1)]->setSelected(true);
    }

    // x is 10 pixels in from the row's left, which keeps the point inside the first column. Top
    // and Bottom sit one pixel inside the row's edges. A row at y 48 with height 24 ends at bottom
    // 71, giving Top 49, Middle 59 and Bottom 70.
    static QPoint pointIn(CListWidge &list, QTreeWidgetItem *row, Band band)
    {
        const QRect rect = list.visualItemRect(row);
        const int y = band == Band::Top ? rect.top() + 1 : band == Band::Bottom ? rect.bottom() - 1 : rect.center().y();
        return QPoint(rect.left() + 10, y);
    }

    // Enter and move over `at` (viewport coordinates); answers whether the move was accepted.
    static bool dragOver(CListWidge &list, QPoint at, const QMimeData *data, Qt::DropActions actions)
    {
        // The enter event comes first, as in a real drag, but only the move's acceptance is
        // returned. The drop-mark tests judge acceptance by that move.
        QDragEnterEvent enter(at, actions, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &enter);
        QDragMoveEvent move(at, actions, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &move);
        return move.isAccepted();
    }

    // Running dragOver first lets the list set its drop target and marks before the drop, as in a
    // real drag. The result of the move is ignored here; refused drops are judged by row contents
    // and boxes.
    static void drop(CListWidge &list, QPoint at, const QMimeData *data, Qt::DropActions actions)
    {
        dragOver(list, at, data, actions);
        QDropEvent dropped(QPointF(at), actions, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &dropped);
    }

    // The drag data of the selected rows of list, as startDrag would hand it to QDrag.
    static std::unique_ptr<CListWidgeDrag> dragOf(CListWidge &list, Qt::DropAction *action = nullptr)
    {
        // makeDragData writes the drag's action into a and returns null when no drag can start.
        // The unique_ptr takes ownership of what it returns.
        Qt::DropAction a = Qt::IgnoreAction;
        std::unique_ptr<CListWidgeDrag> data(list.makeDragData(&a));
        if (action)
            *action = a;
        return data;
    }

    // Drags the rows `numbers` of (list, rows) and drops them on row `onto` of (into, intoRows).
    void dragAndDrop(CListWidge &list, const std::vector<TestRow *> &rows, const std::vector<int> &numbers,
                     CListWidge &into, const std::vector<TestRow *> &intoRows, int onto, Band band = Band::Middle)
    {
        // The action makeDragData chose is passed as the drop's possible actions, so a drag that
        // only copies offers only a copy. ASSERT_TRUE inside this void helper returns from the
        // helper only, not from the calling test.
        select(list, rows, numbers);
        Qt::DropAction action = Qt::IgnoreAction;
        const std::unique_ptr<CListWidgeDrag> data = dragOf(list, &action);
        ASSERT_TRUE(data);
        drop(into, pointIn(into, intoRows[std::size_t(onto - 1)], band), data.get(), action);
    }

    // The rows' slot data, "-" for an empty slot, joined by spaces.
    static std::string contents(const std::vector<TestRow *> &rows, std::size_t from = 0, std::size_t count = 100)
    {
        // from and count pick a window of rows, so contents(targetRows, 4, 2) shows rows 5 and 6.
        // A row that is not valid shows "-".
        std::string text;
        for (std::size_t i = from; i < rows.size() && i < from + count; ++i) {
            if (!text.empty())
                text += ' ';
            text += rows[i]->valid ? rows[i]->buffer.toStdString() : std::string("-");
        }
        return text;
    }

    // Confirmation tests turn this preference on to get question boxes before storing;
    // WithoutStoreConfirmationNothingIsAsked turns it off.
    void setStoreConfirmation(bool on) { m_prefs.properties.insert(CListWidge::kPrefStoreConfirm, on); }

    // boxes lists every message the code asked to show. Answers pushed onto answers are handed
    // back to question calls.
    FakeUserDialogs dialogs;
    // Every list made by makeList, including the extra lists some tests create; source and target
    // point into it.
    std::vector<std::unique_ptr<CListWidge>> lists;
    CListWidge *source = nullptr;
    CListWidge *target = nullptr;
    std::vector<TestRow *> sourceRows;
    std::vector<TestRow *> targetRows;
};

// --- Starting a drag ---

TEST_F(ListDnd, DragCarriesIdentitySlotNumbersAndRecordsInListOrder)
{
    sourceRows[4]->valid = false; // row 5 is an empty slot
    // The rows are selected out of order on purpose.
    select(*source, sourceRows, {6, 4, 5});
    Qt::DropAction action = Qt::IgnoreAction;
    const std::unique_ptr<CListWidgeDrag> data = dragOf(*source, &action);
    ASSERT_TRUE(data);
    // No selected row is read-only, so the drag moves instead of copying.
    EXPECT_EQ(action, Qt::MoveAction);
    // The drag's source row is the first selected row in list order, row 4, not row 6, which was
    // selected first.
    EXPECT_EQ(source->dragSourceRow(), sourceRows[3]);
    EXPECT_EQ(data->formats(), QStringList{QStringLiteral("kalo_type:3")});

    QList<QByteArray> records;
    // decodeData succeeds only if the data carries the format of the content type asked for.
    ASSERT_TRUE(CListWidgeDrag::decodeData(data.get(), records, kType));
    // One row table record comes first, followed by one record per dragged slot.
    ASSERT_EQ(records.size(), 4);
    QUuid list;
    QList<int> numbers;
    // The row table names the list the rows came from and their slot numbers, ascending.
    ASSERT_TRUE(CListWidgeDrag::decodeRowTable(records[0], list, numbers));
    EXPECT_EQ(list, source->identity());
    EXPECT_NE(list, target->identity());
    EXPECT_EQ(numbers, (QList<int>{4, 5, 6}));
    EXPECT_EQ(records[1], QByteArray("a4"));
    // The empty row 5 still travels as a one-byte record, so rows 4 and 6 keep their positions
    // among the records.
    EXPECT_EQ(records[2], QByteArray(1, char(0xFF)));
    EXPECT_EQ(records[3], QByteArray("a6"));
}

// prepare changes the source rows before rows 2 and 3 are selected; r[1] is row 2 and r[2] is row
// 3. records counts the dragged slots without the row table.
struct StartCase
{
    const char *name;
    std::function<void(std::vector<TestRow *> &)> prepare;
    bool starts;
    Qt::DropAction action;
    int records; // dragged slots
};

// gtest prints the case name in failure messages, and the suite's name generator uses the same
// name.
void PrintTo(const StartCase &c, std::ostream *os) { *os << c.name; }

class ListDndStart : public ListDnd, public ::testing::WithParamInterface<StartCase>
{
};

TEST_P(ListDndStart, SelectedRowsDecideWhetherAndHowTheDragRuns)
{
    const StartCase &c = GetParam();
    c.prepare(sourceRows);
    select(*source, sourceRows, {2, 3});
    Qt::DropAction action = Qt::IgnoreAction;
    const std::unique_ptr<CListWidgeDrag> data = dragOf(*source, &action);
    ASSERT_EQ(bool(data), c.starts);
    // A drag that does not start leaves no source row set.
    if (!data) {
        EXPECT_EQ(source->dragSourceRow(), nullptr);
        return;
    }
    EXPECT_EQ(action, c.action);
    // The first record is the row table, so it is subtracted from the count.
    EXPECT_EQ(data->records().size() - 1, c.records);
}

// A read-only row still drags, but as a copy. A row whose data cannot be read stays behind, so
// only row 3 travels. With both rows unreadable there is no drag at all. Empty slots are still
// counted as dragged.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListDndStart,
    ::testing::Values(
        StartCase{"Move", [](auto &) {}, true, Qt::MoveAction, 2},
        StartCase{"ReadOnlyRowMakesACopy", [](auto &r) { r[2]->readOnly = true; }, true, Qt::CopyAction, 2},
        StartCase{"RowNotDraggableStopsIt",
                  [](auto &r) { r[1]->setDragEnabled(false); }, false, Qt::IgnoreAction, 0},
        StartCase{"UnreadableSlotStaysBehind", [](auto &r) { r[1]->bufferFails = true; }, true, Qt::MoveAction, 1},
        StartCase{"NothingReadable",
                  [](auto &r) { r[1]->bufferFails = r[2]->bufferFails = true; }, false, Qt::IgnoreAction, 0},
        StartCase{"EmptySlotsTravelAsMarks", [](auto &r) { r[1]->valid = r[2]->valid = false; }, true,
                  Qt::MoveAction, 2}),
    [](const ::testing::TestParamInfo<StartCase> &info) { return std::string(info.param.name); });

TEST_F(ListDnd, NoSelectionNoDrag)
{
    // With nothing selected, makeDragData returns null.
    source->clearSelection();
    EXPECT_FALSE(dragOf(*source));
}

// --- Drop marks ---

struct MarkCase
{
    // targetMark and neighbourMark are compared with the int value of dragLocation().
    const char *name;
    bool ownList;
    int over;
    Band band;
    bool accepted;
    int targetMark;
    int neighbour; // row number, 0: none
    int neighbourMark;
};

void PrintTo(const MarkCase &c, std::ostream *os) { *os << c.name; }

class ListDndMarks : public ListDnd, public ::testing::WithParamInterface<MarkCase>
{
};

// Rows 2 and 3 of the source are dragged. The pointer is then moved over row `over` of the source
// itself or of the target.
TEST_P(ListDndMarks, PointerPositionChoosesTheMark)
{
    const MarkCase &c = GetParam();
    select(*source, sourceRows, {2, 3});
    Qt::DropAction action = Qt::IgnoreAction;
    const std::unique_ptr<CListWidgeDrag> data = dragOf(*source, &action);
    ASSERT_TRUE(data);
    CListWidge &list = c.ownList ? *source : *target;
    const std::vector<TestRow *> &rows = c.ownList ? sourceRows : targetRows;
    TestRow *over = rows[std::size_t(c.over - 1)];

    EXPECT_EQ(dragOver(list, pointIn(list, over, c.band), data.get(), action), c.accepted);
    // A refused move leaves no drop target, no neighbour and no mark on any row.
    if (!c.accepted) {
        EXPECT_EQ(list.dropTargetRow(), nullptr);
        EXPECT_EQ(list.dropNeighbourRow(), nullptr);
        for (TestRow *row : rows)
            EXPECT_EQ(row->dragLocation(), CListWidgeItem::eDragNone) << "row " << row->getItemNo();
        return;
    }
    EXPECT_EQ(list.dropTargetRow(), over);
    EXPECT_EQ(int(over->dragLocation()), c.targetMark);
    // An insertion marks two rows: the row under the pointer and the row on the other side of the
    // gap, which is row 5 for the top of row 6 and row 7 for its bottom.
    if (c.neighbour) {
        TestRow *neighbour = rows[std::size_t(c.neighbour - 1)];
        EXPECT_EQ(list.dropNeighbourRow(), neighbour);
        EXPECT_EQ(int(neighbour->dragLocation()), c.neighbourMark);
    } else {
        EXPECT_EQ(list.dropNeighbourRow(), nullptr);
    }
}

// In the source list, row 2 is one of the dragged rows and is refused. In the target, row 2 is
// accepted because only the dragged rows of the source list are off limits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListDndMarks,
    ::testing::Values(MarkCase{"OwnMiddleReplaces", true, 6, Band::Middle, true, 1, 0, 0},
                      MarkCase{"OwnTopInsertsAbove", true, 6, Band::Top, true, 3, 5, 4},
                      MarkCase{"OwnBottomInsertsBelow", true, 6, Band::Bottom, true, 4, 7, 3},
                      MarkCase{"OwnSourceRowRefused", true, 2, Band::Middle, false, 0, 0, 0},
                      MarkCase{"OtherListTopReplaces", false, 6, Band::Top, true, 1, 0, 0},
                      MarkCase{"OtherListBottomReplaces", false, 6, Band::Bottom, true, 1, 0, 0},
                      MarkCase{"OtherListRowOfSameNumberAccepted", false, 2, Band::Middle, true, 1, 0, 0}),
    [](const ::testing::TestParamInfo<MarkCase> &info) { return std::string(info.param.name); });

TEST_F(ListDnd, ReadOnlyRowOfOwnListOnlyReplaces)
{
    // Row 6 cannot take an insertion, so even the top band gives a replace mark.
    sourceRows[5]->readOnly = true;
    select(*source, sourceRows, {2});
    const std::unique_ptr<CListWidgeDrag> data = dragOf(*source);
    ASSERT_TRUE(dragOver(*source, pointIn(*source, sourceRows[5], Band::Top), data.get(), Qt::MoveAction));
    EXPECT_EQ(sourceRows[5]->dragLocation(), CListWidgeItem::eDragReplace);
}

TEST_F(ListDnd, RowPassingFromNeighbourToTargetKeepsItsMark)
{
    select(*source, sourceRows, {1});
    const std::unique_ptr<CListWidgeDrag> data = dragOf(*source);
    // Above row 5: row 4 is the neighbour (insert below it). Then over the middle of row 4.
    dragOver(*source, pointIn(*source, sourceRows[4], Band::Top), data.get(), Qt::MoveAction);
    // The top of row 5 makes row 4 the neighbour, not the target.
    ASSERT_EQ(source->dropNeighbourRow(), sourceRows[3]);
    dragOver(*source, pointIn(*source, sourceRows[3], Band::Middle), data.get(), Qt::MoveAction);
    EXPECT_EQ(source->dropTargetRow(), sourceRows[3]);
    EXPECT_EQ(sourceRows[3]->dragLocation(), CListWidgeItem::eDragReplace);
    // When row 4 becomes the target, row 5's insertion mark is cleared.
    EXPECT_EQ(sourceRows[4]->dragLocation(), CListWidgeItem::eDragNone);

    // And the drop there replaces row 4.
    QDropEvent dropped(QPointF(pointIn(*source, sourceRows[3], Band::Middle)), Qt::MoveAction, data.get(),
                       Qt::LeftButton, Qt::NoModifier);
    // No fresh move precedes this drop, so it lands where the last move left the marks.
    QApplication::sendEvent(source->viewport(), &dropped);
    EXPECT_EQ(sourceRows[3]->buffer, QByteArray("a1"));
}

TEST_F(ListDnd, LeavingClearsBothMarks)
{
    select(*source, sourceRows, {1});
    const std::unique_ptr<CListWidgeDrag> data = dragOf(*source);
    dragOver(*source, pointIn(*source, sourceRows[4], Band::Top), data.get(), Qt::MoveAction);
    QDragLeaveEvent leave;
    QApplication::sendEvent(source->viewport(), &leave);
    EXPECT_EQ(source->dropTargetRow(), nullptr);
    EXPECT_EQ(source->dropNeighbourRow(), nullptr);
    EXPECT_EQ(sourceRows[4]->dragLocation(), CListWidgeItem::eDragNone);
    EXPECT_EQ(sourceRows[3]->dragLocation(), CListWidgeItem::eDragNone);
}

// --- Copies between lists ---

TEST_F(ListDnd, CopyBetweenListsOfOneContentType)
{
    // Rows 2 and 3 dropped on the middle of row 5 replace target rows 5 and 6 in turn.
    dragAndDrop(*source, sourceRows, {2, 3}, *target, targetRows, 5);
    EXPECT_EQ(contents(targetRows), "b1 b2 b3 b4 a2 a3 b7 b8 b9");
    // Even though the drag carries a move action, a drop into another list leaves the source rows
    // as they were.
    EXPECT_EQ(contents(sourceRows), "a1 a2 a3 a4 a5 a6 a7 a8 a9");
    // The rows that were written become the target's selection.
    EXPECT_EQ(target->selectedRows(), (QList<CListWidgeItem *>{targetRows[4], targetRows[5]}));
    EXPECT_TRUE(dialogs.boxes.empty());
    // After the drop the target list keeps no drop target.
    EXPECT_EQ(target->dropTargetRow(), nullptr);
}

TEST_F(ListDnd, ListOfAnotherContentTypeRefusesTheDrag)
{
    std::vector<TestRow *> otherRows;
    // This list has a different content type, so it expects another format.
    CListWidge *other = makeList(kType + 1, 9, 'c', &otherRows);
    select(*source, sourceRows, {2});
    const std::unique_ptr<CListWidgeDrag> data = dragOf(*source);
    QDragEnterEvent enter(pointIn(*other, otherRows[4], Band::Middle), Qt::MoveAction, data.get(), Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(other->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    // The drop is sent anyway; no row of the other list may be written or cleared.
    drop(*other, pointIn(*other, otherRows[4], Band::Middle), data.get(), Qt::MoveAction);
    EXPECT_EQ(other->dropTargetRow(), nullptr);
    for (TestRow *row : otherRows)
        EXPECT_EQ(row->calls.setBuffer + row->calls.clear, 0);
}

TEST_F(ListDnd, EmptySlotEmptiesTheRowItLandsOn)
{
    sourceRows[2]->valid = false;
    // Row 3 is empty, so target row 6 is cleared once rather than written.
    dragAndDrop(*source, sourceRows, {2, 3}, *target, targetRows, 5);
    EXPECT_EQ(contents(targetRows, 4, 2), "a2 -");
    EXPECT_EQ(targetRows[5]->calls.clear, 1);
}

TEST_F(ListDnd, ZeroLengthSlotKeepsItsPlace)
{
    sourceRows[1]->fill(QByteArray()); // a slot whose stored data is empty
    dragAndDrop(*source, sourceRows, {2, 3}, *target, targetRows, 5);
    // Target row 5 ends up empty, a3 still lands on row 6, and row 7 is untouched.
    EXPECT_EQ(contents(targetRows, 4, 3), "- a3 b7");
}

TEST_F(ListDnd, CutOffDataStoresOnlyWholeRecords)
{
    // The row table names the real source list, so the data counts as coming from this process.
    QList<QByteArray> records{CListWidgeDrag::encodeRowTable(source->identity(), {1, 2}), QByteArray("x1")};
    QByteArray bytes = CListWidgeDrag::encode(records);
    bytes.append(QByteArray::fromHex("00000010") + "x2"); // says 16 bytes, holds 2
    QMimeData data;
    data.setData(CListWidgeDrag::formatFor(kType), bytes);
    drop(*target, pointIn(*target, targetRows[4], Band::Middle), &data, Qt::CopyAction);
    // Only the whole record x1 is stored on row 5; the cut-off second record reaches no row.
    EXPECT_EQ(contents(targetRows, 4, 2), "x1 b6");
    EXPECT_EQ(targetRows[5]->calls.setBuffer + targetRows[5]->calls.clear, 0);
}

// A drag from another program names no list of this process: its rows are not taken.
TEST_F(ListDnd, DropFromAnotherProgramIsRefused)
{
    // A freshly created identity matches no list, which stands for data from another program.
    const QList<QByteArray> records{CListWidgeDrag::encodeRowTable(QUuid::createUuid(), {1}), QByteArray("x1")};
    QMimeData data;
    data.setData(CListWidgeDrag::formatFor(kType), CListWidgeDrag::encode(records));
    // Both the move is refused and a drop sent anyway writes nothing.
    EXPECT_FALSE(dragOver(*target, pointIn(*target, targetRows[4], Band::Middle), &data, Qt::CopyAction));
    drop(*target, pointIn(*target, targetRows[4], Band::Middle), &data, Qt::CopyAction);
    EXPECT_EQ(targetRows[4]->calls.setBuffer + targetRows[4]->calls.clear, 0);
}

// --- Checks before storing ---

TEST_F(ListDnd, DropOntoProtectedRowIsRefused)
{
    // Row 6 is the second of the two rows the drop would write.
    targetRows[5]->protect = true;
    dragAndDrop(*source, sourceRows, {2, 3}, *target, targetRows, 5);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, QStringLiteral("critical"));
    EXPECT_EQ(dialogs.boxes[0].caption, QStringLiteral("Error"));
    // The message names the protected row's number in parentheses.
    EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("(6) Is Read only or Protected"));
    // Row 5, which comes before the protected row, is not written either: the whole drop is
    // refused.
    for (TestRow *row : targetRows)
        EXPECT_EQ(row->calls.setBuffer + row->calls.clear, 0) << "row " << row->getItemNo();
}

TEST_F(ListDnd, RefusedDropKeepsTheUndoSteps)
{
    // Store is called directly so that row 5 has an undo step before the drag.
    targetRows[4]->Store(); // leaves an undo step on row 5
    // The read-only row 6 makes the drop fail after it was accepted by the move.
    targetRows[5]->readOnly = true;
    ASSERT_TRUE(targetRows[4]->hasUndo());
    dragAndDrop(*source, sourceRows, {2, 3}, *target, targetRows, 5);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(targetRows[4]->hasUndo());
    // A refused drop must not clear any row's undo.
    EXPECT_EQ(targetRows[4]->calls.goClearUndo, 0);
}

TEST_F(ListDnd, AcceptedDropForgetsTheUndoStepsOfBothLists)
{
    // Pairing is set both ways; TearDown undoes it.
    target->pPartnerList = source;
    source->pPartnerList = target;
    sourceRows[7]->Store();
    targetRows[0]->Store();
    dragAndDrop(*source, sourceRows, {2}, *target, targetRows, 5);
    EXPECT_FALSE(sourceRows[7]->hasUndo());
    EXPECT_FALSE(targetRows[0]->hasUndo());
    // Row 5 was written by the drop and holds a fresh undo step, while the old steps in rows of
    // both lists are gone.
    EXPECT_TRUE(targetRows[4]->hasUndo()) << "the drop's own change can be taken back";
}

// A question box runs the event loop: whatever happens meanwhile, the drop must not write to
// rows or lists that went away.
class AnsweringDialogs : public FakeUserDialogs
{
public:
    // Runs inside question, before the box is recorded. Every question is then answered Yes,
    // whatever answers holds.
    std::function<void()> whileAsking;
    QMessageBox::StandardButton question(QWidget *parent, const QString &caption, const QString &text,
                                         QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                                         QMessageBox::StandardButton escape) override
    {
        if (whileAsking)
            whileAsking();
        FakeUserDialogs::question(parent, caption, text, buttons, defaultButton, escape);
        return QMessageBox::Yes;
    }
};

TEST_F(ListDnd, TargetRowTakenAwayWhileAskingIsNotWritten)
{
    AnsweringDialogs asking;
    setStoreConfirmation(true);
    // Keeps the removed row alive after it leaves the tree, so its buffer can still be read
    // afterwards.
    std::unique_ptr<QTreeWidgetItem> taken;
    asking.whileAsking = [&] { taken.reset(target->takeTopLevelItem(target->indexOfTopLevelItem(targetRows[4]))); };
    dragAndDrop(*source, sourceRows, {2, 3}, *target, targetRows, 5);
    ASSERT_EQ(asking.boxes.size(), 1u);
    ASSERT_TRUE(taken);
    // Neither row 5 nor row 6 is written once the target row is gone during the question.
    EXPECT_EQ(targetRows[4]->buffer, QByteArray("b5"));
    EXPECT_EQ(targetRows[5]->buffer, QByteArray("b6"));
    EXPECT_EQ(target->dropTargetRow(), nullptr);
}

TEST_F(ListDnd, ListClosedWhileAskingEndsTheDrop)
{
    AnsweringDialogs asking;
    setStoreConfirmation(true);
    // The target list is destroyed in the middle of the question. TearDown's null check then skips
    // that entry, and target dangles for the rest of the test.
    asking.whileAsking = [&] {
        for (auto &list : lists)
            if (list.get() == target)
                list.reset();
    };
    dragAndDrop(*source, sourceRows, {2}, *target, targetRows, 5);
    // The drop asked once and then ended without touching the destroyed list.
    EXPECT_EQ(asking.boxes.size(), 1u);
}

TEST_F(ListDnd, RowCheckRefusesTheWholeDrop)
{
    // Row number 20 is placed above row 1. Passing {checking} as the rows makes onto 1 aim at this
    // row.
    auto *checking = new CheckingRow(20, target);
    target->insertItem(checking); // in front of row 1
    checking->fill("b20");
    sourceRows[1]->fill("ok-2");
    sourceRows[2]->fill("bad");
    sourceRows[3]->fill("bad-4");

    // Each record is checked by the row it lands on: "bad" lands on row 1, which takes anything.
    dragAndDrop(*source, sourceRows, {2, 3}, *target, {checking}, 1);
    EXPECT_TRUE(dialogs.boxes.empty());
    // The first record lands on the checking row, and the next goes to the former row 1 below it.
    EXPECT_EQ(checking->buffer, QByteArray("ok-2"));
    EXPECT_EQ(targetRows[0]->buffer, QByteArray("bad"));

    // "bad" now lands on the checking row: nothing of the drop is stored.
    checking->fill("b20");
    targetRows[0]->fill("b1");
    // Rows 3 and 4 make "bad" the first record, which lands on the checking row.
    dragAndDrop(*source, sourceRows, {3, 4}, *target, {checking}, 1);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, QStringLiteral("critical"));
    EXPECT_EQ(dialogs.boxes[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("Not a record of this library"));
    EXPECT_EQ(checking->buffer, QByteArray("b20"));
    EXPECT_EQ(targetRows[0]->buffer, QByteArray("b1")) << "the row below is not written either";
}

// dragged and onto are 1-based row numbers. rows7to9 is the expected contents of target rows 7 to
// 9 after the drop.
struct ConfirmCase
{
    const char *name;
    std::vector<int> dragged;
    int onto;
    QMessageBox::StandardButton answer;
    const char *question; // null: no question
    const char *rows7to9;
};

void PrintTo(const ConfirmCase &c, std::ostream *os) { *os << c.name; }

class ListDndConfirm : public ListDnd, public ::testing::WithParamInterface<ConfirmCase>
{
};

TEST_P(ListDndConfirm, StoreConfirmationAsksTheRightQuestion)
{
    const ConfirmCase &c = GetParam();
    setStoreConfirmation(true);
    // The queued answer is given to the one question the drop may ask.
    dialogs.answers.push_back(c.answer);
    select(*source, sourceRows, c.dragged);
    const std::unique_ptr<CListWidgeDrag> data = dragOf(*source);
    // The drop is offered only as a move, on the middle of row `onto`.
    drop(*target, pointIn(*target, targetRows[std::size_t(c.onto - 1)], Band::Middle), data.get(), Qt::MoveAction);
    if (c.question) {
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].kind, QStringLiteral("question"));
        EXPECT_EQ(dialogs.boxes[0].caption, QStringLiteral("Confirmation"));
        EXPECT_EQ(dialogs.boxes[0].text, QString::fromUtf8(c.question));
    } else {
        EXPECT_TRUE(dialogs.boxes.empty());
    }
    EXPECT_EQ(contents(targetRows, 6, 3), c.rows7to9);
}

// A single slot names the library and the row number with three digits. Several slots get a
// general question. Three rows dropped on row 8 of nine do not fit: with Yes, rows 8 and 9 take a1
// and a2 and a3 is left out. A No stores nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListDndConfirm,
    ::testing::Values(
        ConfirmCase{"OneSlot", {2}, 7, QMessageBox::Yes, "Store to TestLib #007?", "a2 b8 b9"},
        ConfirmCase{"OneSlotDeclined", {2}, 7, QMessageBox::No, "Store to TestLib #007?", "b7 b8 b9"},
        ConfirmCase{"SeveralSlots", {2, 3}, 7, QMessageBox::Yes, "Store to multiple locations", "a2 a3 b9"},
        ConfirmCase{"TooManyRows", {1, 2, 3}, 8, QMessageBox::Yes, "Too many rows are selected. \nStore anyway?",
                    "b7 a1 a2"},
        ConfirmCase{"TooManyRowsDeclined", {1, 2, 3}, 8, QMessageBox::No,
                    "Too many rows are selected. \nStore anyway?", "b7 b8 b9"}),
    [](const ::testing::TestParamInfo<ConfirmCase> &info) { return std::string(info.param.name); });

TEST_F(ListDnd, StoreQuestionShowsTheLibraryNameAsItIs)
{
    setStoreConfirmation(true);
    // The name contains % placeholders and must appear in the question unchanged.
    targetRows[6]->libName = QStringLiteral("IN%2%1");
    dragAndDrop(*source, sourceRows, {2}, *target, targetRows, 7);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("Store to IN%2%1 #007?"));
}

TEST_F(ListDnd, WithoutStoreConfirmationNothingIsAsked)
{
    setStoreConfirmation(false);
    dragAndDrop(*source, sourceRows, {1, 2, 3}, *target, targetRows, 8);
    EXPECT_TRUE(dialogs.boxes.empty());
    // Without the question, the rows that fit are stored and the third record is dropped silently.
    EXPECT_EQ(contents(targetRows, 6, 3), "b7 a1 a2");
}

TEST_F(ListDnd, SpacerRowsBelowAreNotFilled)
{
    std::vector<TestRow *> rows;
    CListWidge *list = makeList(kType, 3, 'c', &rows);
    // The spacer is moved below the three slot rows.
    TestRow *spacer = listtest::addSpacer(*list, false);
    list->takeTopLevelItem(list->indexOfTopLevelItem(spacer));
    list->addTopLevelItem(spacer); // below the slot rows
    // Dropped on row 2, a1 and a2 fill rows 2 and 3, and the third record must not spill into the
    // spacer.
    dragAndDrop(*source, sourceRows, {1, 2, 3}, *list, rows, 2);
    EXPECT_EQ(contents(rows), "c1 a1 a2");
    EXPECT_EQ(spacer->calls.setBuffer + spacer->calls.clear, 0);
}

// --- Moves within one list ---

struct MoveCase
{
    const char *name;
    std::vector<int> dragged;
    int over;
    Band band;
    int protectedRow; // 0: none
    const char *refusal; // null: no box
    const char *expected;
};

void PrintTo(const MoveCase &c, std::ostream *os) { *os << c.name; }

class ListDndMove : public ListDnd, public ::testing::WithParamInterface<MoveCase>
{
};

TEST_P(ListDndMove, MovesTheBlockAndShiftsTheRowsBetween)
{
    const MoveCase &c = GetParam();
    // The protected row is set before the drag starts.
    if (c.protectedRow)
        sourceRows[std::size_t(c.protectedRow - 1)]->protect = true;
    select(*source, sourceRows, c.dragged);
    Qt::DropAction action = Qt::IgnoreAction;
    const std::unique_ptr<CListWidgeDrag> data = dragOf(*source, &action);
    ASSERT_TRUE(data);
    drop(*source, pointIn(*source, sourceRows[std::size_t(c.over - 1)], c.band), data.get(), action);
    if (c.refusal) {
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].caption, QStringLiteral("Error"));
        EXPECT_EQ(dialogs.boxes[0].text, QString::fromLatin1(c.refusal));
    } else {
        EXPECT_TRUE(dialogs.boxes.empty());
    }
    // The whole source list is compared, so any row shifted by mistake shows up.
    EXPECT_EQ(contents(sourceRows), c.expected);
    // Both the drop target and the drag source are cleared after every move, including refused
    // ones.
    EXPECT_EQ(source->dropTargetRow(), nullptr);
    EXPECT_EQ(source->dragSourceRow(), nullptr);
}

// Below row 7 and above row 8 give the same result: the block moves and rows 5 to 7 shift up by
// two. Moving rows 6 and 7 above row 3 shifts rows 3 to 5 down. Moving below the block's own last
// row, or onto the block itself, changes nothing and shows no box. Separated rows and a protected
// row among the shifted ones refuse the move, while a protected row outside the shifted range does
// not. A middle band copies over rows 7 and 8 and leaves rows 3 and 4 in place.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListDndMove,
    ::testing::Values(
        MoveCase{"Rows3And4BelowRow7", {3, 4}, 7, Band::Bottom, 0, nullptr,
                 "a1 a2 a5 a6 a7 a3 a4 a8 a9"},
        MoveCase{"Rows3And4AboveRow8", {3, 4}, 8, Band::Top, 0, nullptr,
                 "a1 a2 a5 a6 a7 a3 a4 a8 a9"},
        MoveCase{"Rows6And7AboveRow3", {6, 7}, 3, Band::Top, 0, nullptr,
                 "a1 a2 a6 a7 a3 a4 a5 a8 a9"},
        MoveCase{"Rows8And9BelowRow9IsRefusedSilently", {8, 9}, 9, Band::Bottom, 0, nullptr,
                 "a1 a2 a3 a4 a5 a6 a7 a8 a9"},
        MoveCase{"OntoItsOwnBlock", {3, 4}, 4, Band::Middle, 0, nullptr,
                 "a1 a2 a3 a4 a5 a6 a7 a8 a9"},
        MoveCase{"SeparatedRows", {3, 5}, 7, Band::Bottom, 0, "Unsupported Operation: Separated rows cannot be inserted.",
                 "a1 a2 a3 a4 a5 a6 a7 a8 a9"},
        MoveCase{"ProtectedRowInTheWay", {3, 4}, 7, Band::Bottom, 6, "(6) Is Read only or Protected",
                 "a1 a2 a3 a4 a5 a6 a7 a8 a9"},
        MoveCase{"ProtectedRowOutsideTheMove", {3, 4}, 7, Band::Bottom, 8, nullptr,
                 "a1 a2 a5 a6 a7 a3 a4 a8 a9"},
        MoveCase{"ReplaceWithinTheList", {3, 4}, 7, Band::Middle, 0, nullptr,
                 "a1 a2 a3 a4 a5 a6 a3 a4 a9"}),
    [](const ::testing::TestParamInfo<MoveCase> &info) { return std::string(info.param.name); });

TEST_F(ListDnd, MoveFromAnotherListIsNeverAnInsertion)
{
    // Marks set by hand as if the pointer had been between rows; the data names another list.
    select(*source, sourceRows, {3, 4});
    const std::unique_ptr<CListWidgeDrag> data = dragOf(*source);
    QList<QByteArray> records;
    ASSERT_TRUE(CListWidgeDrag::decodeData(data.get(), records, kType));
    // The first argument is null and row 7 is passed as the insertion point, with records that
    // name the source list; the answer must be false.
    EXPECT_FALSE(target->getDropConfirmatin(nullptr, targetRows[6], records, false));
    // makeSpace must not shift the target's rows for data from another list.
    target->makeSpace(targetRows[6], records);
    EXPECT_EQ(contents(targetRows), "b1 b2 b3 b4 b5 b6 b7 b8 b9");
}

// --- Auto-scroll ---

class ListDndScroll : public ListDnd
{
protected:
    void SetUp() override
    {
        ListDnd::SetUp();
        // Forty rows in a 200-pixel list leave room to scroll, and the scroll to 400 leaves room
        // for scrolling up.
        list = makeList(kType, 40, 'd', &rows);
        list->resize(240, 200);
        list->scrollBy(0, 400);
        ASSERT_EQ(list->contentsY(), 400);
        select(*source, sourceRows, {1});
        // The drag of source row 1 is reused for every event these tests send.
        data = dragOf(*source);
    }
    // A drag over the list's header, as the window delivers it (inList: the list's coordinates).
    void moveOverHeader(QPoint inList)
    {
        // The header's viewport must take drops itself, or the window would not deliver these
        // events there.
        QWidget *header = list->header()->viewport();
        ASSERT_TRUE(header->acceptDrops());
        // The point is given in the list's coordinates and must fall inside the header. The
        // ASSERTs here only end this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        const QPoint at = header->mapFrom(list, inList);
        ASSERT_TRUE(header->rect().contains(at));
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(header, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(header, &move);
    }

    CListWidge *list = nullptr;
    std::vector<TestRow *> rows;
    std::unique_ptr<CListWidgeDrag> data;
};

TEST_F(ListDndScroll, PointerOverTheHeaderScrollsUpUntilItLeavesTheBand)
{
    const int top = list->viewport()->geometry().top();
    // Ten pixels above the viewport's top lies inside the upward band.
    ASSERT_NO_FATAL_FAILURE(moveOverHeader(QPoint(20, top - 10)));
    EXPECT_TRUE(list->isAutoScrollingUp());
    // Reaching 320 from 400 takes at least two scroll steps.
    ASSERT_TRUE(waitFor([&] { return list->contentsY() <= 320; }));
    EXPECT_EQ(list->contentsY() % 40, 0) << "40 pixels a step";

    // A move over a row inside the viewport leaves the band and stops the upward scroll.
    QDragMoveEvent inside(pointIn(*list, list->itemAt(20, 50), Band::Middle), Qt::MoveAction, data.get(),
                          Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &inside);
    EXPECT_FALSE(list->isAutoScrollingUp());
}

struct BandCase
{
    const char *name;
    int dx;    // from the viewport's left edge
    int dy;    // from the viewport's top (negative) or bottom (positive) edge
    bool fromBottom;
    bool up;
    bool down;
};

void PrintTo(const BandCase &c, std::ostream *os) { *os << c.name; }

class ListDndBands : public ListDndScroll, public ::testing::WithParamInterface<BandCase>
{
};

TEST_P(ListDndBands, BandsAboveAndBelowTheRows)
{
    const BandCase &c = GetParam();
    const QRect view = list->viewport()->geometry();
    // doMyAutoScroll is called directly with a point in the list's coordinates, built from the
    // viewport's geometry.
    list->doMyAutoScroll(QPoint(view.left() + c.dx, (c.fromBottom ? view.bottom() : view.top()) + c.dy));
    EXPECT_EQ(list->isAutoScrollingUp(), c.up);
    EXPECT_EQ(list->isAutoScrollingDown(), c.down);
    // The point (0, 0) lies in no band and must stop both directions.
    list->doMyAutoScroll(QPoint(0, 0));
    EXPECT_FALSE(list->isAutoScrollingUp() || list->isAutoScrollingDown());
}

// The bands lie just outside the top and bottom edges: 10 pixels out starts the scroll, while 15
// pixels out or exactly on the edge does not. A point at the viewport's left edge is outside the
// band, and a point among the rows never scrolls.
INSTANTIATE_TEST_SUITE_P(Cases, ListDndBands,
                         ::testing::Values(BandCase{"AboveTop", 20, -10, false, true, false},
                                           BandCase{"FifteenAboveIsOut", 20, -15, false, false, false},
                                           BandCase{"OnTopEdgeIsOut", 20, 0, false, false, false},
                                           BandCase{"BelowBottom", 20, 10, true, false, true},
                                           BandCase{"FifteenBelowIsOut", 20, 15, true, false, false},
                                           BandCase{"LeftEdgeIsOut", 0, -10, false, false, false},
                                           BandCase{"InsideRows", 20, 30, false, false, false}),
                         [](const ::testing::TestParamInfo<BandCase> &info) { return std::string(info.param.name); });

} // namespace
