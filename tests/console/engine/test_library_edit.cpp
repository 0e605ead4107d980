// Scene list editing (copy, paste, clear, cut, insert, undo over the sort table) and the plug-in card store.
#include "test_library_fixture.h"

#include "console/engine/cplugin.h"

#include <algorithm>
#include <string>

using namespace libtest;
using namespace NS_LibraryStore;

namespace {

class Edit : public LibraryFixture
{
protected:
    // Fills scenes from..to with records whose input fader 0 holds the scene number.
    void fill(std::uint16_t from, std::uint16_t to)
    {
        // Storing scene from gives one genuine 14476-byte record, which is copied and used as the
        // template for every later scene.
        storeScene(from, from);
        std::vector<std::uint8_t> r(scenes().GetAddress(from), scenes().GetAddress(from) + 14476);
        std::uint32_t off = 0, bit = 0, kind = 0;
        // Only off, the byte position of input fader 0 inside the record, is used; bit and kind
        // are filled but ignored.
        ASSERT_EQ(scenes().GetIndParamOffset(NS_LibMap::kInputFader, NS_LibMap::P_kInputFader::kFader, 0, &off, &bit,
                                             &kind), 0);
        for (std::uint32_t n = from + 1u; n <= to; ++n) {
            // Each copy gets its own scene number as the fader value, and its checksum in the last
            // four bytes (offset 14472) is recomputed with mem_CalcCheckSumLong before SetData.
            NS_Utilities::setItem16(r.data() + off, std::uint16_t(n));
            NS_Utilities::setItem32(r.data() + 14472, mem_CalcCheckSumLong(r.data(), 14476));
            ASSERT_EQ(scenes().SetData(std::uint16_t(n), r.data(), 14476, 0x1FFF, false), 0);
        }
    }
};

// Trace: 10, 11 and 12 hold 10, 11 and 12. After cutting 10, scene 10 holds 11, scene 11 holds 12
// and scene 500 is empty. The undo restores all three, and a second undo returns -3.
TEST_F(Edit, CutMovesTheFollowingScenesUpAndUndoPutsThemBack)
{
    fill(10, 12);
    ASSERT_EQ(scenes().EditCut(10, false, 0x1FFF), 0);
    EXPECT_EQ(storedFader(10), 11);
    EXPECT_EQ(storedFader(11), 12);
    EXPECT_FALSE(scenes().HasValidData(500, false));
    EXPECT_EQ(status(0, Lib::kLibEditCopyStatus), 1);
    EXPECT_EQ(status(0, Lib::kLibEditUndoStatus), 1);
    // The cut scene's number moves to the end of the sort table: slot 500 now lists entry 10.
    EXPECT_EQ(scenes().GetIndSortTableData(500), 10);
    ASSERT_EQ(scenes().EditUndo(0x1FFF), 0);
    EXPECT_EQ(storedFader(10), 10);
    EXPECT_EQ(storedFader(11), 11);
    EXPECT_EQ(storedFader(12), 12);
    EXPECT_EQ(scenes().GetIndSortTableData(10), 10);
    EXPECT_EQ(scenes().EditUndo(0x1FFF), -3) << "nothing left to undo";
}

// Scenes 10 to 500 are filled and a copy of 5 is inserted at 10, so every scene shifts down by one
// and scene 500 then holds 499. The undo shifts them back, but scene 500 stays empty rather than
// getting its former record.
TEST_F(Edit, InsertPushesTheLastSceneOutAndUndoLeavesItEmpty)
{
    fill(10, 500);
    storeScene(5, 5);
    ASSERT_EQ(scenes().EditCopy(5, 0x1FFF), 0);
    ASSERT_EQ(scenes().EditInsert(10, 0x1FFF), 0);
    EXPECT_EQ(storedFader(10), 5);
    EXPECT_EQ(storedFader(11), 10);
    EXPECT_EQ(storedFader(500), 499);
    ASSERT_EQ(scenes().EditUndo(0x1FFF), 0);
    EXPECT_EQ(storedFader(10), 10);
    EXPECT_EQ(storedFader(499), 499);
    EXPECT_FALSE(scenes().HasValidData(500, false));
}

// Inserting at 500 shifts nothing; its undo status is 4, where a cut left 1.
TEST_F(Edit, InsertAtTheLastSceneIsAPaste)
{
    storeScene(5, 5);
    ASSERT_EQ(scenes().EditCopy(5, 0x1FFF), 0);
    ASSERT_EQ(scenes().EditInsert(500, 0x1FFF), 0);
    EXPECT_EQ(storedFader(500), 5);
    EXPECT_EQ(status(0, Lib::kLibEditUndoStatus), 4);
}

// The paste onto protected scene 6 is refused with -11. The paste onto 7 yields a valid,
// unprotected scene with fader 5, although its source, scene 5, is protected. Undoing the paste
// leaves 7 empty again.
TEST_F(Edit, CopyOfAProtectedSceneIsUnprotectedAndPasteRespectsProtection)
{
    storeScene(5, 5);
    storeScene(6, 6);
    ASSERT_EQ(scenes().SetProtect(5, true, 0x1FFF), 0);
    ASSERT_EQ(scenes().SetProtect(6, true, 0x1FFF), 0);
    ASSERT_EQ(scenes().EditCopy(5, 0x1FFF), 0);
    std::vector<std::uint8_t> clip(14476);
    EXPECT_EQ(scenes().EditPaste(6, 0x1FFF), -11);
    ASSERT_EQ(scenes().EditPaste(7, 0x1FFF), 0);
    EXPECT_FALSE(scenes().GetProtect(7));
    EXPECT_TRUE(scenes().HasValidData(7, true));
    EXPECT_EQ(storedFader(7), 5);
    ASSERT_EQ(scenes().EditUndo(0x1FFF), 0);
    EXPECT_FALSE(scenes().HasValidData(7, false));
}

// Return codes on empty input: paste or insert with an empty clipboard gives -3, a cut at 0 gives
// -1, and a copy of empty scene 9 gives -2. A cut of empty scene 9 still succeeds with copy status
// 2 and moves 10 up to 9.
TEST_F(Edit, EmptyClipboardAndEmptyCuts)
{
    EXPECT_EQ(scenes().EditPaste(5, 0x1FFF), -3);
    EXPECT_EQ(scenes().EditInsert(5, 0x1FFF), -3);
    EXPECT_EQ(scenes().EditCut(0, false, 0x1FFF), -1);
    EXPECT_EQ(scenes().EditCopy(9, 0x1FFF), -2);
    fill(10, 11);
    ASSERT_EQ(scenes().EditCut(9, false, 0x1FFF), 0) << "cut of an empty scene";
    EXPECT_EQ(status(0, Lib::kLibEditCopyStatus), 2);
    EXPECT_EQ(storedFader(9), 10);
    // Inserting that empty entry at 9 pushes fader 10 back to scene 10 and leaves 9 empty.
    ASSERT_EQ(scenes().EditInsert(9, 0x1FFF), 0);
    EXPECT_FALSE(scenes().HasValidData(9, false));
    EXPECT_EQ(storedFader(10), 10);
    EXPECT_EQ(lib(5).EditCut(41, false, 0x1FFF), -3) << "no edit support";
}

// A clipboard cut from an empty scene holds an empty entry; pasting it, or inserting it at the last
// scene (a paste), leaves an empty scene: no title of zero bytes, nothing to recall.
struct EmptyPaste
{
    const char *name;
    std::uint16_t target;
    // Either EditPaste or EditInsert, called on the target with mask 0x1FFF.
    std::int32_t (*paste)(CLibraryBase &scenes, std::uint16_t entry);
};

void PrintTo(const EmptyPaste &p, std::ostream *os)
{
    *os << p.name;
}

class EmptyClipboardPaste : public Edit, public ::testing::WithParamInterface<EmptyPaste>
{
};

// The clipboard is filled by cutting empty scene 9, and the target is stored with fader 77 first.
// The test can then tell that the empty paste replaced a real record, and that the undo brings it
// back.
TEST_P(EmptyClipboardPaste, LeavesTheTargetEmpty)
{
    const std::uint16_t target = GetParam().target;
    ASSERT_EQ(scenes().EditCut(9, false, 0x1FFF), 0) << "cut of an empty scene";
    ASSERT_EQ(status(0, Lib::kLibEditCopyStatus), 2);
    storeScene(target, 77);
    ASSERT_EQ(GetParam().paste(scenes(), target), 0);
    EXPECT_FALSE(scenes().HasValidData(target, false));
    // Both forms of HasValidData must agree that the target is empty.
    EXPECT_EQ(scenes().HasValidData(target, false), scenes().HasValidData(target, true));
    char title[17];
    ASSERT_EQ(scenes().GetTitle(target, title), 0);
    EXPECT_EQ(std::string(title), "[   No Data!   ]");
    EXPECT_EQ(scenes().Recall(0, 0, target, 0x1FFF, false), -2);
    // The undo brings the scene that was pasted over back, valid.
    ASSERT_EQ(scenes().EditUndo(0x1FFF), 0);
    EXPECT_TRUE(scenes().HasValidData(target, false));
    EXPECT_EQ(storedFader(target), 77);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, EmptyClipboardPaste,
    ::testing::Values(EmptyPaste{"Paste", 7, [](CLibraryBase &s, std::uint16_t e) { return s.EditPaste(e, 0x1FFF); }},
                      EmptyPaste{"InsertAtTheEnd", 500,
                                 [](CLibraryBase &s, std::uint16_t e) { return s.EditInsert(e, 0x1FFF); }}),
    [](const ::testing::TestParamInfo<EmptyPaste> &i) { return std::string(i.param.name); });

// Trace: after the cut, scene 10 holds 11 and scene 11 holds 12, and the copy puts 12 on the
// clipboard. The undo inserts the clipboard at 10, giving 12 at 10 and 11 at 11, not the cut
// scene.
TEST_F(Edit, UndoOfACutRestoresWhatTheClipboardHoldsThen)
{
    fill(10, 12);
    ASSERT_EQ(scenes().EditCut(10, false, 0x1FFF), 0);
    ASSERT_EQ(scenes().EditCopy(11, 0x1FFF), 0); // now the former scene 12
    ASSERT_EQ(scenes().EditUndo(0x1FFF), 0);
    EXPECT_EQ(storedFader(10), 12);
    EXPECT_EQ(storedFader(11), 11);
}

TEST_F(Edit, EditClearAndItsUndo)
{
    fill(10, 10);
    ASSERT_EQ(scenes().SetProtect(10, true, 0x1FFF), 0);
    // A protected scene is cleared only when the second argument is true; the undo restores both
    // its data and its protection.
    EXPECT_EQ(scenes().EditClear(10, false, 0x1FFF), -11);
    ASSERT_EQ(scenes().EditClear(10, true, 0x1FFF), 0);
    EXPECT_FALSE(scenes().HasValidData(10, false));
    ASSERT_EQ(scenes().EditUndo(0x1FFF), 0);
    EXPECT_TRUE(scenes().HasValidData(10, false));
    EXPECT_TRUE(scenes().GetProtect(10));
}

// 1002 bytes are 501 two-byte entries, for scenes 0 to 500. Swapping bytes 20-21 with 22-23
// exchanges entries 10 and 11, so slot 10 then lists 11.
TEST_F(Edit, SortTableFromOutsideMustBeAPermutation)
{
    std::vector<std::uint8_t> t(scenes().GetSortTableSize());
    ASSERT_EQ(t.size(), 1002u);
    ASSERT_EQ(scenes().GetSortTable(t.data(), std::uint32_t(t.size())), 0);
    std::swap(t[20], t[22]);
    std::swap(t[21], t[23]);
    ASSERT_EQ(scenes().SetSortTable(t.data(), std::uint32_t(t.size()), 0x1FFF), 0);
    EXPECT_EQ(scenes().GetIndSortTableData(10), 11);
    // The copied byte makes two entries equal, and the table is refused with -1.
    t[3] = t[5]; // two numbers on one slot
    EXPECT_EQ(scenes().SetSortTable(t.data(), std::uint32_t(t.size()), 0x1FFF), -1);
    // A table of 1000 bytes, one entry short, is refused with -6 before anything changes.
    EXPECT_EQ(scenes().SetSortTable(t.data(), 1000, 0x1FFF), -6);
    EXPECT_EQ(scenes().GetIndSortTableData(10), 11) << "a refused table changes nothing";
}

// A sort table from outside ends the store undo and the edit undo: each would otherwise put its
// record back at the slot its entry number maps to now, over another scene.
struct SortTableUndoCase
{
    // Text that gtest prints as the case name.
    const char *label;
    std::uint16_t undoEntry;  // the entry the undo would restore
    std::uint16_t swapWith;   // the entry whose slot the table exchanges with it
    std::int32_t (*makeUndo)(CLibraryBase &scenes);
    std::int32_t (*undo)(CLibraryBase &scenes);
    // Status word checked against statusMask; the undo counts as gone when the masked bits read 0.
    std::uint32_t statusParam; // the undo's status parameter, 0 once it is gone
    std::int32_t statusMask;
    friend void PrintTo(const SortTableUndoCase &c, std::ostream *os) { *os << c.label; }
};

class SortTableUndo : public Edit, public ::testing::WithParamInterface<SortTableUndoCase>
{
};

TEST_P(SortTableUndo, ATableFromOutsideEndsTheUndo)
{
    const SortTableUndoCase &c = GetParam();
    fill(10, 12);
    ASSERT_EQ(c.makeUndo(scenes()), 0);
    ASSERT_NE(status(0, c.statusParam) & c.statusMask, 0);
    std::vector<std::uint8_t> t(scenes().GetSortTableSize());
    ASSERT_EQ(scenes().GetSortTable(t.data(), std::uint32_t(t.size())), 0);
    // Exchanges the two bytes of entry undoEntry with those of entry swapWith, so the two scenes
    // trade slots.
    std::swap_ranges(t.begin() + 2 * c.undoEntry, t.begin() + 2 * c.undoEntry + 2, t.begin() + 2 * c.swapWith);
    // A refused table leaves the undo as it was.
    EXPECT_EQ(scenes().SetSortTable(t.data(), 1000, 0x1FFF), -6);
    EXPECT_NE(status(0, c.statusParam) & c.statusMask, 0);

    ASSERT_EQ(scenes().SetSortTable(t.data(), std::uint32_t(t.size()), 0x1FFF), 0);
    // Read before the undo attempt, through the new table, so the final check shows the undo left
    // that scene alone.
    const std::int32_t moved = storedFader(c.undoEntry); // the scene that now has the undo's number
    EXPECT_EQ(status(0, c.statusParam) & c.statusMask, 0);
    // Once the table is taken, the undo returns -3, the same code as when there is nothing to
    // undo.
    EXPECT_EQ(c.undo(scenes()), -3);
    EXPECT_EQ(storedFader(c.undoEntry), moved) << "the scene behind the number is kept";
}

// StoreUndo stores over scene 10 and swaps it with 11, checking the kUndoStore bit of the undo
// status. EditUndo clears scene 12, swaps it with 11, and checks the low seven bits of the edit
// undo status.
INSTANTIATE_TEST_SUITE_P(
    Edit, SortTableUndo,
    ::testing::Values(
        SortTableUndoCase{"StoreUndo", 10, 11,
                          // A store over scene 10, which holds data.
                          [](CLibraryBase &s) { return s.Store(0, 0, 10, 0x1FFF); },
                          [](CLibraryBase &s) { return s.StoreUndo(0x1FFF); }, Lib::kLibUndoStatus,
                          std::int32_t(kUndoStore)},
        SortTableUndoCase{"EditUndo", 12, 11, [](CLibraryBase &s) { return s.EditClear(12, true, 0x1FFF); },
                          [](CLibraryBase &s) { return s.EditUndo(0x1FFF); }, Lib::kLibEditUndoStatus, 0x7F}),
    [](const auto &info) { return std::string(info.param.label); });

// --- Plug-in card store ----------------------------------------------------------------------------

class Plugin : public LibraryFixture
{
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        // The card store is built on the fixture's mixer after the base SetUp, so each test starts
        // with its initial cards.
        m_cards = std::make_unique<CPlugin>(mixer());
    }
    std::vector<std::uint8_t> card(std::uint8_t fill) { return std::vector<std::uint8_t>(CPlugin::kRecordSize, fill); }
    std::vector<std::uint8_t> get(std::uint16_t scene, std::uint16_t slot)
    {
        std::vector<std::uint8_t> r(CPlugin::kRecordSize);
        // EXPECT rather than ASSERT because the helper returns a value; on failure the zero-filled
        // record is returned.
        EXPECT_EQ(m_cards->GetData(scene, slot, r.data()), 0);
        return r;
    }
    std::unique_ptr<CPlugin> m_cards;
};

// Each of slots 0 to 3 of scene 0 holds the initial record: bytes 0x11 and 4, 0x1000 at offset 2,
// the default name from offset 4, 1 at offset 20, and zeros from byte 23. Every slot of scene 1 is
// all zeros.
TEST_F(Plugin, InitialRecordOfEverySlot)
{
    for (std::uint16_t s = 0; s < 4; ++s) {
        const std::vector<std::uint8_t> r = get(0, s);
        EXPECT_EQ(r[0], 0x11);
        EXPECT_EQ(r[1], 4);
        EXPECT_EQ(NS_Utilities::getItem16(r.data() + 2), 0x1000);
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(r.data() + 4)), CPlugin::kDefaultCardName);
        EXPECT_EQ(NS_Utilities::getItem16(r.data() + 20), 1);
        EXPECT_TRUE(std::all_of(r.begin() + 23, r.end(), [](std::uint8_t b) { return b == 0; }));
        EXPECT_EQ(get(1, s), card(0));
    }
}

// Scene 0 gives -5, slot 4 and scene 501 give -1, and a protected scene gives -11 unless the last
// argument is true.
TEST_F(Plugin, SetDataChecks)
{
    const std::vector<std::uint8_t> d = card(7);
    EXPECT_EQ(m_cards->SetData(0, 0, d.data(), false), -5);
    EXPECT_EQ(m_cards->SetData(7, 4, d.data(), false), -1);
    EXPECT_EQ(m_cards->SetData(501, 0, d.data(), false), -1);
    storeScene(7, 1);
    ASSERT_EQ(scenes().SetProtect(7, true, 0x1FFF), 0);
    EXPECT_EQ(m_cards->SetData(7, 0, d.data(), false), -11);
    ASSERT_EQ(m_cards->SetData(7, 0, d.data(), true), 0);
    EXPECT_EQ(get(7, 0), d);
    EXPECT_EQ(m_cards->EditUndo(7, 5), -1);
}

// Card records from outside travel with their length: only a whole record is taken.
TEST_F(Plugin, OutsideCardRecordsMustBeWhole)
{
    const std::vector<std::uint8_t> before = get(7, 1);
    std::vector<std::uint8_t> d = card(9);
    // One extra byte keeps the size + 1 case inside the buffer.
    d.resize(CPlugin::kRecordSize + 1, 0x55);
    for (const std::uint32_t size : {0u, 1u, CPlugin::kRecordSize - 1, CPlugin::kRecordSize + 1})
        EXPECT_EQ(m_cards->SetData(7, 1, d.data(), size, false), -6) << size;
    EXPECT_EQ(get(7, 1), before);
    ASSERT_EQ(m_cards->SetData(7, 1, d.data(), CPlugin::kRecordSize, false), 0);
    EXPECT_EQ(get(7, 1), card(9));
    std::vector<std::uint8_t> out(CPlugin::kRecordSize, 0xEE);
    // A buffer one byte short gets -16, and the output is left untouched.
    EXPECT_EQ(m_cards->GetData(7, 1, out.data(), CPlugin::kRecordSize - 1), -16);
    EXPECT_EQ(out, std::vector<std::uint8_t>(CPlugin::kRecordSize, 0xEE));
    ASSERT_EQ(m_cards->GetData(7, 1, out.data(), CPlugin::kRecordSize), 0);
    EXPECT_EQ(out, card(9));
}

// Slots of scene 12 get fills 0x20 to 0x23, and a copy and paste makes scene 13 the same. The card
// cut runs after the scene list's cut, and its undo after the list's undo. After the undo, slot 1
// of both 12 and 13 again holds 0x21.
TEST_F(Plugin, CopyPasteAndEditsFollowTheSceneList)
{
    for (std::uint16_t s = 0; s < 4; ++s) {
        const std::vector<std::uint8_t> d = card(std::uint8_t(0x20 + s));
        ASSERT_EQ(m_cards->SetData(12, s, d.data(), false), 0);
    }
    ASSERT_EQ(m_cards->EditCopy(12), 0);
    ASSERT_EQ(m_cards->EditPaste(13), 0);
    for (std::uint16_t s = 0; s < 4; ++s)
        EXPECT_EQ(get(13, s), get(12, s));

    // The scene list's cut runs first; the card edit then takes what the table lists under 500.
    storeScene(12, 12);
    storeScene(13, 13);
    ASSERT_EQ(scenes().EditCut(12, false, 0x1FFF), 0);
    ASSERT_EQ(m_cards->EditCut(12), 0);
    EXPECT_EQ(get(12, 1), card(0x21)) << "scene 12 now names the former 13";
    EXPECT_EQ(get(500, 1), card(0)) << "the cut scene's records were moved out";
    // The clipboard's slot 1 holds the cut scene's card, which the paste made equal to 13's.
    EXPECT_EQ(std::vector<std::uint8_t>(m_cards->GetClipboard(1), m_cards->GetClipboard(1) + CPlugin::kRecordSize),
              card(0x21));
    ASSERT_EQ(scenes().EditUndo(0x1FFF), 0);
    ASSERT_EQ(m_cards->EditUndo(12, 1), 0);
    EXPECT_EQ(get(12, 1), card(0x21));
    EXPECT_EQ(get(13, 1), card(0x21));
}

} // namespace
