// The store's slot primitives: raw copies and fills, a value replaced in a stored record, and the recall-undo buffer taken on demand.
#include "test_library_fixture.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace libtest;
using namespace NS_LibraryStore;

namespace {

// Raw slot access next to the entry-numbered fixture helpers; slots here are storage indexes from
// GetRawLibIndex, not entry numbers.
class Primitives : public LibraryFixture
{
protected:
    // The bytes of the slot at storage index `index`.
    std::vector<std::uint8_t> slot(CLibraryBase &l, std::uint16_t index)
    {
        // GetIndLibAddress takes a storage index; if no address comes back, an empty vector is
        // returned, so later comparisons fail instead of reading through null.
        std::uint8_t *p = nullptr;
        EXPECT_EQ(l.GetIndLibAddress(index, &p), 0);
        if (!p)
            return {};
        // A preset slot is read at the size of the current variant, a user slot at the largest
        // record size.
        const std::uint32_t size = l.IsPreset(index) ? l.GetDataSize(l.GetVariant()) : l.GetDataSize();
        return std::vector<std::uint8_t>(p, p + size);
    }
    // Reads channel ch of the fader stored in a scene entry, not the current one.
    std::int32_t storedFaderOf(std::uint16_t entry, std::uint32_t ch)
    {
        std::int32_t v = -1;
        EXPECT_EQ(scenes().ExtractIndParam(entry, NS_LibMap::kInputFader, NS_LibMap::P_kInputFader::kFader, ch, &v), 0);
        return v;
    }
};

TEST_F(Primitives, CopyLibraryCopiesOneSlotOverAnother)
{
    storeScene(5, 111);
    storeScene(7, 222);
    storeScene(8, 333);
    // CopyLibrary works on storage indexes, so the entries are converted first.
    const std::uint16_t from = scenes().GetRawLibIndex(5), to = scenes().GetRawLibIndex(7);
    const std::vector<std::uint8_t> source = slot(scenes(), from), neighbour = slot(scenes(), scenes().GetRawLibIndex(8));
    // The two slots must differ, or the copy could not be seen.
    ASSERT_NE(source, slot(scenes(), to));
    EXPECT_EQ(scenes().CopyLibrary(from, to), 0);
    EXPECT_EQ(slot(scenes(), to), source);
    EXPECT_EQ(slot(scenes(), from), source);
    // Scene 8 is checked so that a copy running past one slot would be caught.
    EXPECT_EQ(slot(scenes(), scenes().GetRawLibIndex(8)), neighbour);
    EXPECT_TRUE(scenes().HasValidData(7, true));
    EXPECT_EQ(storedFaderOf(7, 0), 111);
}

TEST_F(Primitives, CopyLibraryRefusesPresetTargetsAndIndexesBeyondTheStore)
{
    storeScene(5, 111);
    const std::uint16_t max = scenes().GetLibNumMax(), from = scenes().GetRawLibIndex(5);
    // Storage index 0 is the scene preset slot.
    const std::vector<std::uint8_t> preset = slot(scenes(), 0), source = slot(scenes(), from);
    // Copying onto the preset, from past the store or to past the store all give -1 and leave both
    // slots as they were.
    EXPECT_EQ(scenes().CopyLibrary(from, 0), -1);
    EXPECT_EQ(scenes().CopyLibrary(std::uint16_t(max + 1), from), -1);
    EXPECT_EQ(scenes().CopyLibrary(from, std::uint16_t(max + 1)), -1);
    EXPECT_EQ(slot(scenes(), 0), preset);
    EXPECT_EQ(slot(scenes(), from), source);
}

TEST_F(Primitives, CopyLibraryTakesAPresetRecord)
{
    CLibraryBase &eq = lib(5);
    // Needs more than one preset so that index 1 is a preset and readOnlyMax + 1 is a user entry.
    ASSERT_GT(eq.GetReadOnlyMax(), 1);
    const std::uint16_t user = std::uint16_t(eq.GetReadOnlyMax() + 1);
    ASSERT_FALSE(eq.HasValidData(user, true));
    const std::vector<std::uint8_t> preset = slot(eq, 1);
    ASSERT_FALSE(preset.empty());
    EXPECT_EQ(eq.CopyLibrary(1, user), 0);
    const std::vector<std::uint8_t> copied = slot(eq, user);
    // The preset may be shorter than a user slot, so only the preset's length is compared.
    ASSERT_GE(copied.size(), preset.size());
    EXPECT_TRUE(std::equal(preset.begin(), preset.end(), copied.begin()));
    EXPECT_TRUE(eq.HasValidData(user, true));
}

TEST_F(Primitives, FillZeroClearsOneSlotOnly)
{
    storeScene(4, 40);
    storeScene(5, 50);
    storeScene(6, 60);
    const std::uint16_t index = scenes().GetRawLibIndex(5);
    const std::vector<std::uint8_t> before4 = slot(scenes(), scenes().GetRawLibIndex(4));
    const std::vector<std::uint8_t> before6 = slot(scenes(), scenes().GetRawLibIndex(6));
    // FillZero zeroes the whole slot, which also zeroes its checksum, so the entry stops being
    // valid.
    EXPECT_EQ(scenes().FillZero(index), 0);
    const std::vector<std::uint8_t> cleared = slot(scenes(), index);
    EXPECT_TRUE(std::all_of(cleared.begin(), cleared.end(), [](std::uint8_t b) { return b == 0; }));
    EXPECT_FALSE(scenes().HasValidData(5, true));
    EXPECT_EQ(slot(scenes(), scenes().GetRawLibIndex(4)), before4);
    EXPECT_EQ(slot(scenes(), scenes().GetRawLibIndex(6)), before6);
    // The preset and indexes beyond the store are refused.
    const std::vector<std::uint8_t> preset = slot(scenes(), 0);
    // Unlike CopyLibrary, FillZero refuses the preset with -3 and reserves -1 for an index past
    // the store.
    EXPECT_EQ(scenes().FillZero(0), -3);
    EXPECT_EQ(slot(scenes(), 0), preset);
    EXPECT_EQ(scenes().FillZero(std::uint16_t(scenes().GetLibNumMax() + 1)), -1);
}

TEST_F(Primitives, ReplaceIndParamChangesOneValueOfAStoredRecord)
{
    // Channel 1 is set before the store so that a change to it after ReplaceIndParam would be
    // noticed.
    setFader(1, 77);
    storeScene(5, 100);
    // Writes 321 into channel 0 of the stored record only and renews the record's checksum.
    EXPECT_EQ(scenes().ReplaceIndParam(5, NS_LibMap::kInputFader, NS_LibMap::P_kInputFader::kFader, 0, 321), 0);
    EXPECT_EQ(storedFaderOf(5, 0), 321);
    EXPECT_EQ(storedFaderOf(5, 1), 77);
    EXPECT_TRUE(scenes().HasValidData(5, true)) << "the checksum is renewed";
    // storeScene left the current fader at 100, and ReplaceIndParam must not change it.
    EXPECT_EQ(fader(0), 100) << "current memory is not touched";
}

TEST_F(Primitives, ReplaceIndParamRefusals)
{
    storeScene(5, 100);
    const std::vector<std::uint8_t> stored = slot(scenes(), scenes().GetRawLibIndex(5));
    const std::vector<std::uint8_t> preset = slot(scenes(), 0);
    const std::uint32_t e = NS_LibMap::kInputFader, p = NS_LibMap::P_kInputFader::kFader;
    EXPECT_EQ(scenes().ReplaceIndParam(std::uint16_t(scenes().GetLibNumMax() + 1), e, p, 0, 1), -1);
    // An empty entry and the preset give the same code, -2.
    EXPECT_EQ(scenes().ReplaceIndParam(9, e, p, 0, 1), -2) << "an empty entry";
    EXPECT_EQ(scenes().ReplaceIndParam(0, e, p, 0, 1), -2) << "the preset";
    // An element missing from the scene record only has to give some error.
    EXPECT_NE(scenes().ReplaceIndParam(5, NS_LibMap::kSetupCue, 0, 0, 1), 0) << "an element the record lacks";
    EXPECT_EQ(slot(scenes(), scenes().GetRawLibIndex(5)), stored);
    EXPECT_EQ(slot(scenes(), 0), preset);
}

TEST_F(Primitives, CopyRecallUndoBufferTakesTheCurrentSettingsAndRecallsThem)
{
    // Stores 50, moves to 60, then the recall brings back 50.
    storeScene(2, 50);
    setFader(0, 60);
    ASSERT_EQ(scenes().Recall(0, 0, 2, 0x1FFF, false), 0);
    ASSERT_EQ(fader(0), 50);
    setFader(0, 70);
    // With false, the current settings (70) are taken into the recall-undo buffer, and the undo
    // number status then matches the last-recalled status.
    EXPECT_EQ(scenes().CopyRecallUndoBuffer(0, 0, false, 0x1FFF), 0);
    EXPECT_EQ(status(0, Lib::kLibRecallUndoNum), status(0, Lib::kLibLast));
    setFader(0, 80);
    // With true, the buffer is recalled, so the fader goes from 80 back to 70.
    EXPECT_EQ(scenes().CopyRecallUndoBuffer(0, 0, true, 0x1FFF), 0);
    EXPECT_EQ(fader(0), 70);
}

TEST_F(Primitives, CopyRecallUndoBufferNeedsRecallUndo)
{
    // Checks the first library that lacks kUndoRecall support: both directions give -3, and the
    // test ends there; if every library supports it, the test is skipped.
    for (std::uint32_t i = 0; i < mixer()->GetLibraryCount(); ++i) {
        if (lib(i).GetUndoSupport() & kUndoRecall)
            continue;
        EXPECT_EQ(lib(i).CopyRecallUndoBuffer(0, 0, false, 0x1FFF), -3) << i;
        EXPECT_EQ(lib(i).CopyRecallUndoBuffer(0, 0, true, 0x1FFF), -3) << i;
        return;
    }
    GTEST_SKIP() << "every library keeps a recall undo";
}

} // namespace
