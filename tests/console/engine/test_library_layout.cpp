// Library store layout: slots, ranges, sizes, item offsets of every record, checksums, titles and numbering.
#include "test_library_fixture.h"

#include "console/engine/libraryitemlists.h"

using namespace libtest;
using namespace NS_LibraryStore;

namespace {

using Layout = LibraryFixture;

// One library's expectations: its entry range, the last read-only preset entry, the record size of
// each variant (vector index is the variant), and the entry GetLeastAvailableLibIndex should name
// on a fresh engine.
struct KindCase
{
    std::uint16_t library;
    std::uint16_t min, max, readOnlyMax;
    std::vector<std::uint32_t> sizes;
    std::uint16_t leastAvailable;
};

class Kinds : public LibraryFixture, public ::testing::WithParamInterface<KindCase>
{
};

TEST_P(Kinds, RangesSizesAndFreshState)
{
    // The case is copied, so its sizes vector stays alive for the whole test.
    const KindCase c = GetParam();
    CLibraryBase &l = lib(c.library);
    EXPECT_EQ(l.GetLibNumMin(), c.min);
    EXPECT_EQ(l.GetLibNumMax(), c.max);
    EXPECT_EQ(l.GetReadOnlyMax(), c.readOnlyMax);
    // Every size must be listed, because the loop and the out-of-range check below rely on the
    // vector's length being the variant count.
    ASSERT_EQ(l.GetNumVariant(), c.sizes.size());
    std::uint32_t largest = 0;
    for (std::uint16_t v = 0; v < c.sizes.size(); ++v) {
        EXPECT_EQ(l.GetDataSize(v), c.sizes[v]) << "variant " << v;
        largest = std::max(largest, c.sizes[v]);
    }
    // A variant one past the last gives size 0 rather than an error; library 4 has variants 0 to
    // 2, so variant 3 gives 0.
    EXPECT_EQ(l.GetDataSize(std::uint16_t(c.sizes.size())), 0u);
    // With no argument the size is the largest variant; for library 4 (144, 92, 144) that is 144,
    // which is also the slot stride checked below.
    EXPECT_EQ(l.GetDataSize(), largest);
    // Presets valid, user entries empty.
    for (std::uint32_t n = c.min; n <= c.max; ++n)
        EXPECT_EQ(l.HasValidData(std::uint16_t(n), false), n <= c.readOnlyMax) << n;
    // On a fresh engine the first free entry is the one right after the presets, readOnlyMax + 1
    // in every listed case (0 gives 1, 40 gives 41).
    EXPECT_EQ(l.GetLeastAvailableLibIndex(), c.leastAvailable);
    // Sixteen title characters plus the terminator, as the sixteen-character placeholder below
    // shows.
    char title[17];
    ASSERT_EQ(l.GetTitle(c.readOnlyMax + 1, title), 0);
    EXPECT_STREQ(title, "[   No Data!   ]");
    // A user entry's storage is the slot MemblockIndex gives, each the largest record long.
    const std::uint16_t first = c.readOnlyMax + 1;
    // Neighbouring user entries lie exactly one largest record apart, so a smaller variant leaves
    // unused bytes at the end of its slot.
    EXPECT_EQ(l.GetAddress(first + 1) - l.GetAddress(first), std::ptrdiff_t(largest));
    EXPECT_EQ(l.GetAddress(c.max + 1), nullptr);
}

// Libraries 0 to 11 in order; library 0 is the scene store. Libraries whose min is 1 number their
// entries from 1.
INSTANTIATE_TEST_SUITE_P(AllLibraries, Kinds,
                         ::testing::Values(KindCase{0, 0, 500, 0, {14476}, 1}, KindCase{1, 0, 99, 0, {508}, 1},
                                           KindCase{2, 0, 99, 0, {308}, 1}, KindCase{3, 0, 199, 0, {276}, 1},
                                           KindCase{4, 0, 199, 0, {144, 92, 144}, 1},
                                           KindCase{5, 1, 199, 40, {56}, 41}, KindCase{6, 1, 199, 3, {84, 56, 84}, 4},
                                           KindCase{7, 1, 199, 4, {32}, 5}, KindCase{8, 1, 199, 36, {32, 32, 32, 32}, 37},
                                           KindCase{9, 0, 199, 0, {88}, 1}, KindCase{10, 1, 199, 54, {92}, 55},
                                           KindCase{11, 0, 199, 0, {356}, 1}));

// Scene entry n lies at (n - 1) * 14476 in the area returned for 0x80000000, so entry 500 lies at
// 7,223,524 bytes; the area must hold 501 records, 7,252,476 bytes.
TEST_F(Layout, SceneStoreTakesItsSlotsFromTheSceneArea)
{
    const std::uint8_t *area = mixer()->GetMemoryAddress(0x80000000u);
    EXPECT_EQ(scenes().GetAddress(1), area);
    EXPECT_EQ(scenes().GetAddress(500), area + 499u * 14476u);
    EXPECT_GE(mixer()->GetMemorySize(0x80000000u), 501u * 14476u);
    // The EQ library starts at 1: slot 0 is spare, entry 41 is slot 1.
    EXPECT_EQ(lib(5).MemblockIndex(41), 1);
    // The scene store maps entry n to slot n - 1: entry 7 is slot 6, which agrees with entry 1 at
    // the area's start.
    EXPECT_EQ(lib(0).MemblockIndex(7), 6);
}

// After Initialize, the size reported for 1 is 0, and each overflow counter, read as a big-endian
// 32-bit word from m_engine.overflow, is still zero.
TEST_F(Layout, NoAreaOverflows)
{
    EXPECT_EQ(mixer()->GetMemorySize(1), 0u);
    for (std::uint32_t w = 0; w < NS_Engine::kOverflowCounterCount; ++w)
        EXPECT_EQ(NS_Utilities::getItem32(m_engine.overflow.data() + 4 * w), 0u) << "overflow counter " << w;
}

// --- Item offsets --------------------------------------------------------------------------------

struct OffsetCase
{
    // One table row: the library, the variant, the element (used only in the failure message) and
    // that item's expected byte offset.
    std::uint16_t library;
    std::uint16_t variant;
    std::uint16_t element;
    std::uint32_t offset;
};

// Rows for one library and variant must be contiguous and in item order, because the test below
// walks them as runs.
const OffsetCase kOffsets[] = {
#include "data/library_offsets.inc"
};

// Each run of rows is checked against one GetItemOffsets list: four fixed header offsets, then the
// listed items in order, then the checksum.
TEST_F(Layout, EveryItemOfEveryRecordStartsWhereTheTablesSay)
{
    // Per library and variant: the header items, the listed items in order, the checksum last.
    std::uint32_t i = 0;
    const std::uint32_t n = std::uint32_t(std::size(kOffsets));
    while (i < n) {
        const OffsetCase &first = kOffsets[i];
        CLibraryBase &l = lib(first.library);
        const std::vector<std::uint32_t> &offs = l.GetItemOffsets(first.variant);
        // At least the four header items and the checksum.
        ASSERT_GE(offs.size(), 5u);
        EXPECT_EQ(offs[0], 0u);
        // The first 16 bytes hold the title, so the next header item starts at 16.
        EXPECT_EQ(offs[1], 16u);
        EXPECT_EQ(offs[2], 18u);
        EXPECT_EQ(offs[3], 19u);
        std::uint32_t item = 4;
        while (i < n && kOffsets[i].library == first.library && kOffsets[i].variant == first.variant) {
            ASSERT_LT(item, offs.size());
            EXPECT_EQ(offs[item], kOffsets[i].offset)
                << "library " << first.library << " variant " << first.variant << " item " << item << " element "
                << kOffsets[i].element;
            ++item;
            ++i;
        }
        // After the run, only the checksum may remain, so the table has to list every item of the
        // record.
        ASSERT_EQ(item + 1, offs.size()) << "library " << first.library;
        // The checksum is the last word; for a 508-byte patch record it starts at 504.
        EXPECT_EQ(offs.back(), l.GetDataSize(first.variant) - 4) << "checksum of library " << first.library;
    }
}

TEST_F(Layout, ChannelFiveEQRecordHoldsItsGainsAtTheirBytes)
{
    // Stored from channel 5: kEQ1G at 32-33 (after a zero byte at 31? no: kEQ1F at 31), kEQ2G at 38-39.
    CElement *eq = el(NS_LibMap::kInputEQ);
    namespace P = NS_LibMap::P_kInputEQ;
    // The gains are set on channel 5 only, so the stored bytes can come from no other channel.
    eq->SetIndParamAndDirty(5, P::kEQ1G, -42, 0x1FFF, kPreviewCurrent);
    eq->SetIndParamAndDirty(5, P::kEQ2G, 17, 0x1FFF, kPreviewCurrent);
    // Stores variant 0 from channel 5 into entry 41, the EQ library's first user entry.
    ASSERT_EQ(lib(5).Store(0, 5, 41, 0x1FFF), 0);
    const std::uint8_t *r = lib(5).GetAddress(41);
    // Items are big-endian 16-bit values, so the negative gain needs the signed cast to read back
    // as -42.
    EXPECT_EQ(std::int16_t(NS_Utilities::getItem16(r + 32)), -42);
    EXPECT_EQ(NS_Utilities::getItem16(r + 38), 17);
    EXPECT_EQ(r[37], 0);
    EXPECT_EQ(r[19], 0);
    EXPECT_TRUE(lib(5).HasValidData(41, true));
}

// --- Checksums, titles, numbers ----------------------------------------------------------------------

TEST_F(Layout, ChecksumIsTheComplementOfTheWordSum)
{
    storeScene(3, 100);
    const std::uint8_t *r = scenes().GetAddress(3);
    std::uint32_t sum = 0;
    // Sums the words at 0 through 14468; the condition stops before the checksum word at 14472.
    for (std::uint32_t i = 0; i + 4 < 14476; i += 4)
        sum += NS_Utilities::getItem32(r + i);
    EXPECT_EQ(NS_Utilities::getItem32(r + 14472), ~sum);
    EXPECT_TRUE(scenes().CheckCheckSum(3, 14476));
    // A wrong checksum word makes the entry empty to the full test and to the rebuilt cache.
    std::vector<std::uint8_t> copy(r, r + 14476);
    // GetAddress gives a const pointer, so the cast is needed; this flips the lowest bit of the
    // big-endian checksum word.
    const_cast<std::uint8_t *>(r)[14475] ^= 1;
    EXPECT_FALSE(scenes().HasValidData(3, true));
    // Rebuilding the cache makes the quick check (false) see the broken checksum too.
    scenes().CalcValidCache();
    EXPECT_FALSE(scenes().HasValidData(3, false));
}

TEST_F(Layout, OutputChannelEntryIsJudgedByItsOwnVariant)
{
    // A matrix store over a mix entry replaces the whole slot: nothing of the larger record stays.
    el(NS_LibMap::kMixFader)->SetIndParamAndDirty(2, 0, 0x2AA, 0x1FFF, kPreviewCurrent);
    ASSERT_EQ(lib(4).Store(0, 2, 10, 0x1FFF), 0);
    // Variant 1 (92 bytes) overwrites the variant-0 record (144 bytes) in the same entry 10.
    ASSERT_EQ(lib(4).Store(1, 2, 10, 0x1FFF), 0);
    // Starts at 9 so that a GetVariant call which writes nothing cannot pass as 1.
    std::uint16_t v = 9;
    ASSERT_EQ(lib(4).GetVariant(10, &v), 0);
    EXPECT_EQ(v, 1);
    EXPECT_TRUE(lib(4).HasValidData(10, true));
    const std::uint8_t *r = lib(4).GetAddress(10);
    // Bytes 92 to 143, the tail the larger record used, must be zero after the smaller store.
    EXPECT_TRUE(std::all_of(r + 92, r + 144, [](std::uint8_t b) { return b == 0; }));
}

// One entry and the text GetNumberString should give for it.
struct NumberCase
{
    std::uint16_t library;
    std::uint16_t entry;
    const char *text;
};

class NumberStrings : public LibraryFixture, public ::testing::WithParamInterface<NumberCase>
{
};

TEST_P(NumberStrings, ShowTheEntrysOwnNumber)
{
    // Four characters and the terminator: the number right-aligned in three places, then a period,
    // as in 7 giving "  7.".
    char out[5] = {};
    ASSERT_EQ(lib(GetParam().library).GetNumberString(GetParam().entry, out), 0);
    EXPECT_STREQ(out, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Entries, NumberStrings,
                         ::testing::Values(NumberCase{5, 7, "  7."}, NumberCase{5, 120, "120."},
                                           NumberCase{0, 0, "  0."}, NumberCase{0, 300, "300."},
                                           NumberCase{0, 12, " 12."}, NumberCase{1, 0, "  0."}));

TEST_F(Layout, TitlesProtectionAndRefusals)
{
    char out[17];
    // Entry 200 is past this library's maximum of 199.
    EXPECT_EQ(lib(5).GetNumberString(200, out), -1);
    // Protecting an empty entry gives -3.
    EXPECT_EQ(scenes().SetProtect(7, true, 0x1FFF), -3) << "no data";
    EXPECT_FALSE(scenes().GetProtect(7));
    storeScene(7, 10);
    ASSERT_EQ(scenes().SetTitle(7, "Verse", 0x1FFF), 0);
    ASSERT_EQ(scenes().GetTitle(7, out), 0);
    // Titles are padded with spaces to sixteen characters.
    EXPECT_STREQ(out, "Verse           ");
    EXPECT_TRUE(scenes().HasValidData(7, true));
    ASSERT_EQ(scenes().SetProtect(7, true, 0x1FFF), 0);
    EXPECT_TRUE(scenes().GetProtect(7));
    EXPECT_TRUE(scenes().HasValidData(7, true)) << "checksum renewed";
    // A protected entry refuses a new title with -11.
    EXPECT_EQ(scenes().SetTitle(7, "Chorus", 0x1FFF), -11);
    EXPECT_EQ(scenes().SetTitle(0, "x", 0x1FFF), -5);
    // Scene 0 and EQ entry 3 are presets (EQ read-only entries run to 40), and both refuse a title
    // with -5.
    EXPECT_EQ(lib(5).SetTitle(3, "x", 0x1FFF), -5);
    // 0xFFFF names the current scene rather than a stored entry.
    ASSERT_EQ(scenes().SetTitle(0xFFFF, "Current", 0x1FFF), 0);
    ASSERT_EQ(scenes().GetTitle(0xFFFF, out), 0);
    EXPECT_STREQ(out, "Current         ");
}

TEST_F(Layout, UndoTitleNamesTheStoreUndoBufferNeverAnEntry)
{
    // The EQ library has stored nothing, so it has no store-undo record to rename.
    EXPECT_EQ(lib(5).SetUndoTitle("x", 0x1FFF), -3) << "no store undo";
    storeScene(1, 10);
    storeScene(1, 20); // the first contents go to the store-undo buffer
    std::vector<std::uint8_t> entry(scenes().GetAddress(1), scenes().GetAddress(1) + 14476);
    ASSERT_EQ(scenes().SetUndoTitle("Before", 0x1FFF), 0);
    // Renaming the undo record leaves entry 1 byte for byte as it was.
    EXPECT_TRUE(std::equal(entry.begin(), entry.end(), scenes().GetAddress(1)));
    std::vector<std::uint8_t> undo(14476);
    ASSERT_EQ(scenes().GetUndoData(1, undo.data(), 14476), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(undo.data()), 16), "Before          ");
    // The renamed undo record carries a checksum recomputed over its whole 14476 bytes.
    EXPECT_EQ(NS_Utilities::getItem32(undo.data() + 14472), mem_CalcCheckSumLong(undo.data(), 14476));
}

} // namespace
