// Built-in default records: the ten packed images, every record inside them, and Initialize / PowerOnReset over the real map.
#include "test_library_fixture.h"

#include "console/engine/ccollectionbase.h"
#include "console/engine/clh5decomp.h"
#include "console/engine/defaultrecords.h"

using namespace libtest;
using namespace NS_LibraryStore;

namespace {

struct PackedCase
{
    std::uint32_t index;
    std::uint32_t bytes;
};

class PackedDefaults : public ::testing::TestWithParam<PackedCase>
{
};

// Unpacks into a buffer 16 bytes longer than the record and filled with 0xEE. Any write past
// outSize then shows as a changed guard byte at out[outSize]. The result is compared with the copy
// that UnpackAll leaves in r.out.
TEST_P(PackedDefaults, UnpackToExactlyTheirSize)
{
    const PackedDefaultRecord &r = NS_DefaultRecords::kPackedDefaults[GetParam().index];
    EXPECT_EQ(r.outSize, GetParam().bytes);
    std::vector<std::uint8_t> out(r.outSize + 16, 0xEE);
    CLH5Decomp d;
    // The output limit passed is r.outSize, not the vector's size, so the 16 guard bytes lie
    // outside what Lh5Decomp may write; a full unpack returns exactly outSize, for example 14476
    // for index 0.
    EXPECT_EQ(d.Lh5Decomp(r.packed, r.packedSize, out.data(), r.outSize), std::int32_t(r.outSize));
    EXPECT_FALSE(d.InputOverrun());
    EXPECT_EQ(out[r.outSize], 0xEE) << "nothing written past the record";
    EXPECT_LT(r.packedSize, r.outSize);
    // UnpackAll has to return 0 before r.out is read; the image it produced must match the one
    // just unpacked byte for byte.
    ASSERT_EQ(NS_DefaultRecords::UnpackAll(), 0);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + r.outSize, r.out));
}

// Scene, input patch, channel, channel EQ, graphic EQ, effect, head amp, control, MIDI remote, program.
INSTANTIATE_TEST_SUITE_P(Ten, PackedDefaults,
                         ::testing::Values(PackedCase{0, 14476}, PackedCase{1, 508}, PackedCase{2, 276},
                                           PackedCase{3, 2296}, PackedCase{4, 88}, PackedCase{5, 5060},
                                           PackedCase{6, 356}, PackedCase{7, 5784}, PackedCase{8, 14872},
                                           PackedCase{9, 4120}));

// --- Every record of every preset image ---------------------------------------------------------------

struct ImageCase
{
    // Index passed to lib(), so each case names one library of the fixture.
    std::uint16_t library;
    std::uint16_t variant;
    std::uint16_t channel; // where a preset is recalled for the round trip
    // Pairs of record number and expected title; an empty list leaves only the record checks and
    // the recall round trip.
    std::vector<std::pair<std::uint16_t, const char *>> titles;
};

class PresetImages : public LibraryFixture, public ::testing::WithParamInterface<ImageCase>
{
};

// Record checks come first: for every record from 0 to GetReadOnlyMax, the last four bytes hold
// mem_CalcCheckSumLong of the record, bytes 16 to 18 are zero, and byte 19 equals the variant set.
TEST_P(PresetImages, EveryRecordIsIntactAndRecallsUnchanged)
{
    const ImageCase c = GetParam();
    CLibraryBase &l = lib(c.library);
    ASSERT_EQ(l.SetVariant(c.variant), 0);
    // Record size of this variant; both the checksum position (size - 4) and the length compared
    // in the round trip come from it.
    const std::uint32_t size = l.GetDataSize(c.variant);
    // This loop starts at 0, below GetLibNumMin, so records that cannot be recalled are still
    // checked; the recall loop below starts at GetLibNumMin.
    for (std::uint32_t n = 0; n <= l.GetReadOnlyMax(); ++n) {
        const std::uint8_t *r = l.GetAddress(std::uint16_t(n));
        ASSERT_NE(r, nullptr) << n;
        EXPECT_EQ(NS_Utilities::getItem32(r + size - 4), mem_CalcCheckSumLong(r, size)) << n;
        EXPECT_EQ(NS_Utilities::getItem16(r + 16), 0) << n;
        EXPECT_EQ(r[18], 0) << n;
        EXPECT_EQ(r[19], c.variant) << n;
    }
    char title[17];
    for (const auto &t : c.titles) {
        ASSERT_EQ(l.GetTitle(t.first, title), 0);
        // The expected title is padded with spaces and cut to 16 characters, so "Comp" must read
        // as "Comp" followed by 12 spaces.
        EXPECT_EQ(std::string(title), (t.second + std::string(16, ' ')).substr(0, 16)) << t.first;
    }
    // Every value lies in its parameter's range: recalled and collected again, each preset comes
    // back byte for byte.
    std::vector<std::uint8_t> current(l.GetDataSize());
    // Each preset is recalled into c.channel with mask 0x1FFF and read back with GetCurrentData.
    // Only the first size bytes are compared, since current is sized by GetDataSize() without the
    // variant.
    for (std::uint32_t n = l.GetLibNumMin(); n <= l.GetReadOnlyMax(); ++n) {
        ASSERT_EQ(l.Recall(c.variant, c.channel, std::uint16_t(n), 0x1FFF, false), 0) << n;
        ASSERT_EQ(l.GetCurrentData(c.variant, c.channel, current.data(), std::uint32_t(current.size()), false), 0);
        const std::uint8_t *r = l.GetAddress(std::uint16_t(n));
        EXPECT_TRUE(std::equal(r, r + size, current.begin())) << "preset " << n;
    }
}

// One case per library and variant; libraries 4, 6 and 8 appear more than once with different
// variants and channels.
INSTANTIATE_TEST_SUITE_P(
    AllLibraries, PresetImages,
    ::testing::Values(ImageCase{0, 0, 0, {{0, "Initial Data"}}}, ImageCase{1, 0, 0, {{0, "Initial Data"}}},
                      ImageCase{2, 0, 0, {{0, "Initial Data"}}}, ImageCase{3, 0, 7, {{0, "Initial Data"}}},
                      ImageCase{4, 0, 3, {{0, "Initial Data"}}}, ImageCase{4, 1, 3, {}}, ImageCase{4, 2, 1, {}},
                      ImageCase{5, 0, 9, {{1, "Bass Drum 1"}, {29, "Chorus&Harmo"}, {40, "Narrator"}}},
                      ImageCase{6, 0, 2, {{1, "Total EQ 1"}, {3, "Total EQ 3"}}}, ImageCase{6, 1, 2, {}},
                      ImageCase{6, 2, 1, {}}, ImageCase{7, 0, 4, {{2, "Ducking"}, {4, "A.Dr.SN"}}},
                      ImageCase{8, 0, 4, {{1, "Comp"}, {36, "Total Comp2"}}}, ImageCase{8, 1, 4, {}},
                      ImageCase{8, 2, 4, {}}, ImageCase{8, 3, 2, {}}, ImageCase{9, 0, 5, {{0, "Initial Data"}}},
                      ImageCase{10, 0, 2, {{1, "Reverb Hall"}, {46, "ORB-Z Hall"}, {54, "Reeltone"}}},
                      ImageCase{11, 0, 0, {{0, "Initial Data"}}}));

// Names are four characters each: index 0 gives "CH 1", 47 gives "CH48", and the series switches
// to ST, FX, MX and MT at 48, 63, 64 and 88.
TEST(DefaultNames, PatchDefaultsCarryTheChannelNames)
{
    ASSERT_EQ(NS_DefaultRecords::UnpackAll(), 0);
    struct
    {
        std::uint32_t index;
        const char *name;
    } cases[] = {{0, "CH 1"}, {47, "CH48"}, {48, "ST1L"}, {63, "FX4R"}, {64, "MX 1"}, {88, "MT 1"}, {99, "STBR"}};
    for (const auto &c : cases) {
        // Four name characters plus a terminator; zero-filled so the string ends even if fewer
        // bytes are written.
        char text[5] = {};
        ASSERT_EQ(mem_GetChannelName(c.index, text, true, true), 0);
        EXPECT_STREQ(text, c.name) << c.index;
    }
    // In gDefaultTable[2] the names lie back to back from offset 248, with no terminators between
    // them.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(gDefaultTable[2] + 248), 8), "CH 1CH 2");
}

// --- Initialize and PowerOnReset over the real map ------------------------------------------------------

using RealMap = LibraryFixture;

// Index 5 is the highest collection used here, hence the check for at least six. Table 20's
// checksum sits at 14868, which is 14872 - 4, the last four bytes of its 14872-byte image.
TEST_F(RealMap, CollectionFactoryImagesAreValid)
{
    CCollectionBase **cols = mixer()->GetCollections();
    ASSERT_NE(cols, nullptr);
    ASSERT_GE(mixer()->GetCollectionCount(), 6u);
    EXPECT_EQ(cols[4]->CheckSetDataValidity(gDefaultTable[21], 4120), 0) << "program change";
    EXPECT_EQ(cols[5]->CheckSetDataValidity(gDefaultTable[22], 5784), 0) << "control change";
    EXPECT_EQ(mem_CalcCheckSumLong(gDefaultTable[20], 14872), NS_Utilities::getItem32(gDefaultTable[20] + 14868));
    // Collections 2, 4 and 5 must each accept delivery of their factory data to all targets of
    // mask 0x1FFF.
    for (std::uint32_t i : {2u, 4u, 5u})
        EXPECT_EQ(cols[i]->DeliverFactoryData(0x1FFF), 0) << i;
}

TEST_F(RealMap, PowerOnResetRecallsSceneZeroAndDeliversTheFactoryData)
{
    // A scene parameter whose factory value is not zero, so that the recall is seen.
    CElement *eq = el(NS_LibMap::kInputEQ);
    const std::uint32_t p = NS_LibMap::P_kInputEQ::kEQ1F;
    const std::int32_t factory = eq->GetIndParamDefault(p);
    ASSERT_NE(factory, 0);
    // Channel 3 gets factory + 1 and program entry 5 gets pgmDefault + 1, both differing from the
    // defaults. The equalities after PowerOnReset therefore show that the reset restored them.
    eq->SetIndParamAndDirty(3, p, factory + 1, 0x1FFF, kPreviewCurrent);
    // Stores scene 4 so that the full reset has a stored scene to clear;
    // PartialResetKeepsTheStoredScenes checks the opposite case.
    storeScene(4, 4);
    CElement *pgm = el(NS_LibMap::kSetupPGMChangeTable);
    const std::int32_t pgmDefault = pgm->GetIndParamDefault(0);
    pgm->SetIndParamAndDirty(5, 0, pgmDefault + 1, 0x1FFF, kPreviewCurrent);

    mixer()->PowerOnReset(true);
    EXPECT_EQ(eq->GetIndParam(3, p, true, kPreviewCurrent), factory);
    EXPECT_EQ(pgm->GetIndParam(5, 0, true, kPreviewCurrent), pgmDefault);
    // The now and last scene statuses both point at scene 0 after the reset.
    EXPECT_EQ(status(0, Lib::kLibNow), 0);
    EXPECT_EQ(status(0, Lib::kLibLast), 0);
    char title[17];
    ASSERT_EQ(scenes().GetTitle(0xFFFF, title), 0);
    EXPECT_STREQ(title, "Initial Data    ");
    EXPECT_FALSE(scenes().HasValidData(4, false)) << "a full reset clears the stored scenes";
    EXPECT_TRUE(scenes().HasValidData(0, true));
    EXPECT_EQ(mixer()->GetMemorySize(1), 0u);
    // Every overflow counter is read as a 32-bit word at offset 4 * w of the engine's overflow
    // block, and each must be zero.
    for (std::uint32_t w = 0; w < NS_Engine::kOverflowCounterCount; ++w)
        EXPECT_EQ(NS_Utilities::getItem32(m_engine.overflow.data() + 4 * w), 0u) << "overflow counter " << w;
}

// With false, the reset leaves scene 4 valid and its stored fader still reads 4.
TEST_F(RealMap, PartialResetKeepsTheStoredScenes)
{
    storeScene(4, 4);
    mixer()->PowerOnReset(false);
    EXPECT_TRUE(scenes().HasValidData(4, true));
    EXPECT_EQ(storedFader(4), 4);
}

} // namespace
