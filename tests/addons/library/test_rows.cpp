// Library rows: names, numbering, the console pane's rows, and store, recall, clear, protect and undo through a row.
#include "libraryfixture.h"

using namespace libtest;

namespace {

struct NameCase
{
    int kind;
    const char *name;
};

class LibraryNames : public ::testing::TestWithParam<NameCase>
{
};

// Each parameter pairs a kind number with the name `libraryName` must give it; the table's Latin-1
// text is turned into a QString before the compare.
TEST_P(LibraryNames, KindHasItsName)
{
    EXPECT_EQ(libraryName(GetParam().kind), QString::fromLatin1(GetParam().name));
}

// Kinds 0 to 11 each have their own name; -1 and 12 lie just outside that range on either side and
// must give an empty name.
INSTANTIATE_TEST_SUITE_P(Kinds, LibraryNames,
                         ::testing::Values(NameCase{0, "Scene Memory"}, NameCase{1, "Input Patch Library"},
                                           NameCase{2, "Output Patch Library"}, NameCase{3, "Input Channel Library"},
                                           NameCase{4, "Output Channel Library"}, NameCase{5, "Input EQ Library"},
                                           NameCase{6, "Output EQ Library"}, NameCase{7, "Gate Library"},
                                           NameCase{8, "Comp Library"}, NameCase{9, "GEQ Library"},
                                           NameCase{10, "Effect Library"}, NameCase{11, "HA Library"},
                                           NameCase{-1, ""}, NameCase{12, ""}));

using LibraryRows = LibraryFixture;

// Every kind: one row per slot from the lowest to the highest, the lowest at the top, "%03d".
TEST_F(LibraryRows, ConsolePaneHasOneRowPerSlotLowestFirst)
{
    // `makeList` rebuilds the console pane for each kind, so the row checks below apply to that
    // kind's list only.
    for (int kind = 0; kind <= 11; ++kind) {
        makeList(kind);
        const int first = lib(kind)->GetLibNumMin();
        const int last = lib(kind)->GetLibNumMax();
        // The row count spans the library's whole slot range inclusively; a range of 1 to 4, for
        // example, gives 4 rows.
        ASSERT_EQ(list->rowCount(), last - first + 1) << kind;
        EXPECT_EQ(list->contentType(), kind);
        for (int i = 0; i < list->rowCount(); ++i) {
            // The cast assumes every row of a library list is a `CLibTemplateListItem`.
            auto *row = static_cast<CLibTemplateListItem *>(list->rowAt(i));
            ASSERT_EQ(row->getItemNo(), first + i) << kind;
            // Column 0 shows the slot number padded to three digits, so slot 7 reads "007".
            EXPECT_EQ(row->getText(0, 0), QString::asprintf("%03d", first + i));
            // Scene memory rows carry 25 cells; rows of every other kind carry 3.
            EXPECT_EQ(row->cellCount(), kind == kLibScene ? 25 : 3);
            EXPECT_EQ(row->getMyLibName(), libraryName(kind));
            // Only slot 0 of the output channel library stays where it is.
            EXPECT_EQ(row->dragEnabled(), !(kind == kLibOutputChannel && first + i == 0)) << kind << " " << i;
        }
    }
}

// An unknown kind still yields one row. That row has list number 0, no cells and item number -1,
// and it is invalid with no undo.
TEST_F(LibraryRows, AnUnknownKindGivesOneRowWithoutCellsThatStoresNothing)
{
    makeList(12);
    ASSERT_EQ(list->rowCount(), 1);
    auto *row = static_cast<CLibTemplateListItem *>(list->rowAt(0));
    EXPECT_EQ(row->number(), 0);
    EXPECT_EQ(row->cellCount(), 0);
    EXPECT_EQ(row->getItemNo(), -1);
    EXPECT_FALSE(row->isValid());
    EXPECT_FALSE(row->hasUndo());
    // The buffer is pre-filled with "kept" so the test can prove a failed `getBuffer` leaves the
    // caller's bytes untouched.
    QByteArray untouched("kept");
    EXPECT_FALSE(row->getBuffer(untouched));
    EXPECT_EQ(untouched, QByteArray("kept"));
    // For this row, Clear and Protect answer a null string, not just an empty one.
    EXPECT_TRUE(row->Clear().isNull());
    EXPECT_TRUE(row->Protect().isNull());
}

// A row without library-information object never reports success for a store or a recall.
TEST_F(LibraryRows, StoreAndRecallWithoutObjectAreNotAvailable)
{
    makeList(12);
    auto *row = static_cast<CLibTemplateListItem *>(list->rowAt(0));
    EXPECT_EQ(row->Store(), QStringLiteral("Not available."));
    EXPECT_EQ(row->Recall(), QStringLiteral("Not available."));
    // Through the list: the answer is shown, not taken for success.
    row->setSelected(true);
    list->Store();
    // The fixture's fake dialogs record each box, and the newest one must carry the row's refusal
    // text under the "Error" caption.
    ASSERT_FALSE(dialogs.boxes.empty());
    EXPECT_EQ(dialogs.boxes.back().caption, QStringLiteral("Error"));
    EXPECT_EQ(dialogs.boxes.back().text, QStringLiteral("Not available."));
}

// Both rows belong to the gate library, so only their slot numbers differ.
TEST_F(LibraryRows, RowsOrderBySlotNumberWhateverTheColumn)
{
    makeList(kLibGate);
    auto *a = rowOf(3);
    auto *b = rowOf(7);
    ASSERT_TRUE(a && b);
    for (int column : {0, 1, 2}) {
        // The result depends on slot order alone. Neither the column nor the third argument flips
        // the sign; b against a answers 1 even with false.
        EXPECT_EQ(a->compare(b, column, true), -1);
        EXPECT_EQ(b->compare(a, column, false), 1);
        EXPECT_EQ(a->compare(a, column, true), 0);
    }
    // An item that is not a library row compares as equal (0) rather than being ordered.
    QTreeWidgetItem foreign;
    EXPECT_EQ(a->compare(&foreign, 0, true), 0);
}

TEST_F(LibraryRows, ASpacerRowAnswersItsListNumber)
{
    makeList(kLibGate);
    auto *row = rowOf(5);
    ASSERT_NE(row, nullptr);
    // While `bDummy` is set, `getItemNo` answers the row's list number instead of its slot.
    // Clearing the flag gives slot 5 back.
    row->bDummy = true;
    EXPECT_EQ(row->getItemNo(), row->number());
    row->bDummy = false;
    EXPECT_EQ(row->getItemNo(), 5);
}

TEST_F(LibraryRows, RangeOfTheLibrary)
{
    // The probe is built outside any list, with its kind set directly.
    CLibTemplateListItem probe(0, nullptr, &api(), false);
    probe.setKind(kLibInputChannel);
    // With kind 3 set, argument 3 answers library 3's own slot limits and read-only limit.
    EXPECT_EQ(probe.getMaxNo(3), lib(3)->GetLibNumMax());
    EXPECT_EQ(probe.getMinNo(3), lib(3)->GetLibNumMin());
    EXPECT_EQ(probe.getMaxReadOnly(3), lib(3)->GetReadOnlyMax());
    // An unknown kind answers 0 for both limits even with the same argument, so the kind set on
    // the row selects the library.
    probe.setKind(40);
    EXPECT_EQ(probe.getMaxNo(3), 0);
    EXPECT_EQ(probe.getMinNo(3), 0);
}

// Store, undo, redo, clear, protect and recall of one slot through its row, over the real API.
TEST_F(LibraryRows, StoreClearProtectAndUndoThroughARow)
{
    makeList(kLibInputChannel);
    // `firstFree` gives an empty slot, so the row starts invalid.
    const int n = firstFree(kLibInputChannel);
    CLibTemplateListItem *row = rowOf(n);
    ASSERT_NE(row, nullptr);
    ASSERT_FALSE(row->isValid());
    QByteArray bytes("kept");
    // On an empty slot `getBuffer` still reports success, but it replaces the caller's bytes with
    // an empty array.
    ASSERT_TRUE(row->getBuffer(bytes));
    EXPECT_TRUE(bytes.isEmpty()); // no data: no bytes

    // A successful store answers an empty string.
    EXPECT_EQ(row->Store(), QString());
    EXPECT_TRUE(row->isValid());
    EXPECT_TRUE(lib(3)->HasValidData(std::uint16_t(n), false));
    EXPECT_TRUE(row->hasUndo());
    ASSERT_TRUE(row->getBuffer(bytes));
    const QByteArray stored = bytes;
    // The stored record's length must equal what `GetDataSize` answers for the byte at offset 19
    // of that record.
    EXPECT_EQ(std::uint32_t(stored.size()), lib(3)->GetDataSize(std::uint8_t(stored.at(19))));

    // Undo on a row swaps between the two states. The first call removes the stored data and the
    // second puts it back; `goClearUndo` then drops the undo.
    row->Undo();
    EXPECT_FALSE(row->isValid());
    row->Undo();
    EXPECT_TRUE(row->isValid());
    row->goClearUndo();
    EXPECT_FALSE(row->hasUndo());

    // Protect toggles, answering null each time. Protection does not make the slot read-only.
    EXPECT_TRUE(row->Protect().isNull());
    EXPECT_TRUE(row->isProtect());
    EXPECT_FALSE(row->isReadOnly());
    EXPECT_TRUE(row->Protect().isNull());
    EXPECT_FALSE(row->isProtect());

    // Clear answers null on success, and one Undo restores the cleared data.
    EXPECT_TRUE(row->Clear().isNull());
    EXPECT_FALSE(row->isValid());
    row->Undo();
    EXPECT_TRUE(row->isValid());

    // The slot's bytes carried to another row.
    CLibTemplateListItem *other = rowOf(n + 1);
    ASSERT_NE(other, nullptr);
    // `setBuffer` writes a whole record into another slot, and reading it back gives the same
    // bytes. An empty array leaves that row invalid.
    other->setBuffer(stored);
    ASSERT_TRUE(other->getBuffer(bytes));
    EXPECT_EQ(bytes, stored);
    other->setBuffer(QByteArray());
    EXPECT_FALSE(other->isValid());

    // A recall of the stored slot succeeds; one of an empty slot gives the memory API's reason.
    EXPECT_EQ(row->Recall(), QString());
    // Recalling the emptied slot gives a non-empty reason string, unlike the empty answer for
    // success.
    EXPECT_FALSE(other->Recall().isEmpty());
}

TEST_F(LibraryRows, AReadOnlyPresetRefusesAStoreAndReadsReadOnlyEvenWhenProtected)
{
    makeList(kLibInputChannel);
    // `GetReadOnlyMax` is the highest read-only preset; the assert makes sure it lies inside the
    // library's range.
    const int preset = lib(kLibInputChannel)->GetReadOnlyMax();
    ASSERT_GE(preset, lib(kLibInputChannel)->GetLibNumMin());
    CLibTemplateListItem *row = rowOf(preset);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isReadOnly());
    EXPECT_FALSE(row->isProtect());
    const QString answer = row->Store();
    // Store on a read-only slot answers a non-empty refusal.
    EXPECT_FALSE(answer.isEmpty());
    // Protect has no effect on a read-only slot: it still reads read-only and unprotected.
    row->Protect();
    EXPECT_TRUE(row->isReadOnly());
    EXPECT_FALSE(row->isProtect());
}

// The list's own commands through the rows: Store with its question, Undo across both panes.
TEST_F(LibraryRows, ListCommandsReachTheSlots)
{
    makeList(kLibGate);
    const int n = firstFree(kLibGate);
    CLibTemplateListItem *row = rowOf(n);
    ASSERT_NE(row, nullptr);
    // The list's commands act on the selection, so exactly this row is selected.
    list->clearSelection();
    row->setSelected(true);
    list->Store();
    EXPECT_TRUE(row->isValid());
    EXPECT_TRUE(list->isUndoAvailable(true));
    // Like the row's own Undo, two list undos first remove the store and then restore it.
    list->Undo(true);
    EXPECT_FALSE(row->isValid());
    list->Undo(true);
    EXPECT_TRUE(row->isValid());
    // Protect through the list toggles the selected row's protection.
    list->Protect();
    EXPECT_TRUE(row->isProtect());
    list->Protect();
    EXPECT_FALSE(row->isProtect());
}

// Counts `updateStatus` calls so a test can see whether a row notified its file document.
class FileStatus : public ILibFileStatus
{
public:
    void updateStatus() override { ++updates; }
    int updates = 0;
};

TEST_F(LibraryRows, AFilePaneRowTellsItsDocumentOfADropAndAConsoleRowDoesNot)
{
    // `fill` puts data into the first free gate slot, and a source row read from that slot
    // supplies a valid record.
    fill(kLibGate, firstFree(kLibGate));
    QByteArray record;
    CLibTemplateListItem source(0, nullptr, &api(), true);
    source.setKind(kLibGate);
    source.Init(firstFree(kLibGate));
    ASSERT_TRUE(source.getBuffer(record));

    const int target = firstFree(kLibGate) + 1;
    FileStatus document;
    CLibTemplateListItem fileRow(0, nullptr, &api(), true);
    fileRow.setKind(kLibGate);
    // `setSide(1)` together with a file document makes `setBuffer` change only the row and notify
    // the document exactly once.
    fileRow.setSide(1);
    fileRow.Init(target);
    fileRow.setFileDocument(&document);
    fileRow.setBuffer(record);
    EXPECT_EQ(document.updates, 1);
    EXPECT_TRUE(fileRow.isValid());
    // The matching console slot's `lib_valid` property stays false, so nothing reached the console
    // memory.
    EXPECT_FALSE(info(kLibGate, target, false)->property("lib_valid").toBool()); // the console slot is untouched

    CLibTemplateListItem consoleRow(0, nullptr, &api(), true);
    consoleRow.setKind(kLibGate);
    consoleRow.Init(target);
    // With no side and no document set, the row becomes valid but the counter stays at 1.
    consoleRow.setBuffer(record);
    EXPECT_EQ(document.updates, 1);
    EXPECT_TRUE(consoleRow.isValid());
}

} // namespace
