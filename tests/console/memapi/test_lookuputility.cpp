// Tests of the symbolic name lookup, the reverse lookup, the reference count and getLibBaseInfo.
#include "console/memapi/lookuputility.h"

#include <gtest/gtest.h>

#include <QString>

using namespace NS_LookupUtility;

namespace {

// Sentinel result (offset -7, param 0xEE, block 0xEE, in element_s field order) that the failure
// cases compare against to prove that a missed lookup wrote nothing into its output.
constexpr element_s kUntouched{-7, 0xEE, 0xEE};

int elementOf(const element_s &e)
{
    // Turns a block-relative address into the flat element number: block 6 starts at 262, so
    // kConsoleInfo at block 6, offset 116 gives 262 + 116 = 378.
    return kBlockBase[e.block] + e.offset;
}

// Holds one reference on the lookup for the duration of a test.
class LookupTest : public ::testing::Test
{
protected:
    // Lookups only answer while a reference is held, so each test takes one and gives it back,
    // returning the count to zero for tests that expect no map.
    void SetUp() override { AddRef(); }
    void TearDown() override { Release(); }
};

// One name lookup. number and paramNumber are checked only when found is true.
struct LookupCase
{
    const char *element;
    const char *param;
    bool found;
    int number; // element number
    int paramNumber;
};

// gtest uses this to label each parameter. Null names print as "null" because streaming a null
// char pointer is undefined.
void PrintTo(const LookupCase &c, std::ostream *os)
{
    *os << (c.element ? c.element : "null") << "/" << (c.param ? c.param : "null");
}

class LookupByName : public LookupTest, public ::testing::WithParamInterface<LookupCase>
{
};

TEST_P(LookupByName, FindsOrLeavesTheResult)
{
    const LookupCase c = GetParam();
    element_s r = kUntouched;
    // lookup returns 1 on a hit and 0 on a miss. A miss must leave all three fields of r as they
    // were.
    EXPECT_EQ(lookup(r, c.element, c.param), c.found ? 1 : 0);
    if (c.found) {
        EXPECT_EQ(elementOf(r), c.number);
        EXPECT_EQ(r.param, c.paramNumber);
    } else {
        EXPECT_EQ(r.offset, kUntouched.offset);
        EXPECT_EQ(r.param, kUntouched.param);
        EXPECT_EQ(r.block, kUntouched.block);
    }
}

// Name matching is case sensitive ("keqflat" and "kinputEQ" miss), a null parameter name resolves
// to parameter 0, and a parameter name from another element ("kRKXScene2"/"kCodecType") misses.
INSTANTIATE_TEST_SUITE_P(Names, LookupByName, ::testing::Values(
    LookupCase{"kInputEQ", "kEQFlat", true, 47, 0},
    LookupCase{"kInputEQ", nullptr, true, 47, 0},
    LookupCase{"kInputEQ", "kEQ4G", true, 47, 22},
    LookupCase{"kInputEQ", "keqflat", false, 0, 0},
    LookupCase{"kinputEQ", "kEQFlat", false, 0, 0},
    LookupCase{"kNoSuchElement", "kEQFlat", false, 0, 0},
    LookupCase{"kNoSuchElement", nullptr, false, 0, 0},
    LookupCase{nullptr, nullptr, false, 0, 0},
    LookupCase{"kCodec", "kCodecActive", true, 377, 1},
    LookupCase{"kConsoleInfo", "kLoadingStatus", true, 378, 3},
    LookupCase{"kRKXScene2", "kCodecType", false, 0, 0},
    LookupCase{"kBackupCommIndicator", "kIndicatorBusy", true, 298, 6},
    LookupCase{"kSetupDIOCascadeLink", "kCascadeLinkMute8", true, 189, 27},
    LookupCase{"kRKXDisplayName", "kRKXComponentNowName12", true, 342, 27},
    LookupCase{"kNumModules", "kDCAModuleNum", true, 0, 11},
    LookupCase{"kSceneReserved", "kSceneReservedData", true, 120, 0},
    LookupCase{"kPatchInInput", "kPatchIn", true, 121, 0},
    LookupCase{"kXR412", "kXR412Phantom8", true, 139, 36},
    LookupCase{"kSetupPreference", nullptr, true, 140, 0},
    LookupCase{"kInputToMix", "kMix24Level", true, 53, 74},
    LookupCase{"kMixEQ", "kEQ8G", true, 66, 42},
    LookupCase{"kStereoEQ", "kEQ8G", true, 99, 42},
    LookupCase{"kSetupSurrMonitor", "kSpeakerOscSel", true, 212, 49},
    LookupCase{"kSetupCntrlChangeTable", "kCntrlChangeTableF_3", true, 232, 47},
    LookupCase{"kBackupKeySelect", "kKeySelectPreview", true, 270, 42},
    LookupCase{"kBackupLCD", nullptr, true, 262, 0}));

// The same hits seen as block and offset: kXR412Host is element 137, which is offset 0 of block 4.
TEST_F(LookupTest, BlocksOfLookupResults)
{
    element_s r{};
    ASSERT_EQ(lookup(r, "kInputEQ", "kEQ4G"), 1);
    EXPECT_EQ(r.block, 1);
    EXPECT_EQ(r.offset, 47);
    ASSERT_EQ(lookup(r, "kConsoleInfo", nullptr), 1);
    EXPECT_EQ(r.block, 6);
    EXPECT_EQ(r.offset, 116);
    ASSERT_EQ(lookup(r, "kXR412Host", nullptr), 1);
    EXPECT_EQ(r.block, 4);
    EXPECT_EQ(r.offset, 0);
}

// reverselookup takes a block, offset and parameter and writes both names, returning 1 on success.
TEST_F(LookupTest, ReverseLookupNamesTheAddress)
{
    QString element = "unchanged", param = "unchanged";
    element_s a{47, 22, 1};
    ASSERT_EQ(reverselookup(a, element, param), 1);
    EXPECT_EQ(element, "kInputEQ");
    EXPECT_EQ(param, "kEQ4G");

    element_s last{116, 3, 6};
    ASSERT_EQ(reverselookup(last, element, param), 1);
    EXPECT_EQ(element, "kConsoleInfo");
    EXPECT_EQ(param, "kLoadingStatus");

    // An element that shares its parameter names with another ("as 4") is still named by its address.
    element_s shared{5, 1, 1};
    ASSERT_EQ(reverselookup(shared, element, param), 1);
    EXPECT_EQ(element, "kSceneRecallSafeIn");
    EXPECT_EQ(param, "kRecallSafeMode");
}

// Each of the three ways to miss (parameter past the element's last, offset past the block's end,
// block 0) returns 0 and leaves the strings as they were.
TEST_F(LookupTest, ReverseLookupFailureLeavesTheNames)
{
    QString element = "e", param = "p";
    element_s beyond{47, 23, 1}; // kInputEQ has 23 parameters
    EXPECT_EQ(reverselookup(beyond, element, param), 0);
    element_s noElement{117, 0, 6}; // block 6 ends at offset 116
    EXPECT_EQ(reverselookup(noElement, element, param), 0);
    element_s noBlock{0, 0, 0};
    EXPECT_EQ(reverselookup(noBlock, element, param), 0);
    EXPECT_EQ(element, "e");
    EXPECT_EQ(param, "p");
}

// Every row of every element goes through lookup and back through reverselookup. The element's
// table index must equal its flat element number.
TEST_F(LookupTest, EveryNameRoundTrips)
{
    const ElementNameEntry *table = elementNameTable();
    for (int i = 0; i < elementNameTableSize(); ++i) {
        // Each element's rows end at the first row whose name is null.
        for (const valentry *row = table[i].rows; row->name; ++row) {
            element_s r{};
            ASSERT_EQ(lookup(r, table[i].name, row->name), 1) << table[i].name << " " << row->name;
            EXPECT_EQ(elementOf(r), i);
            QString element, param;
            ASSERT_EQ(reverselookup(r, element, param), 1);
            EXPECT_EQ(element, QString::fromLatin1(table[i].name));
            EXPECT_EQ(param, QString::fromLatin1(row->name)) << table[i].name << " " << int(row->param);
        }
    }
}

TEST(LookupLifetime, MapLivesWhileReferenced)
{
    element_s r{};
    // This test holds no fixture reference, so it relies on the count being zero when it starts.
    EXPECT_EQ(lookup(r, "kInputEQ", nullptr), 0) << "no map before the first AddRef";
    EXPECT_EQ(AddRef(), 1);
    EXPECT_EQ(AddRef(), 2);
    EXPECT_EQ(Release(), 1);
    EXPECT_EQ(lookup(r, "kInputEQ", nullptr), 1);
    EXPECT_EQ(Release(), 0);
    EXPECT_EQ(lookup(r, "kInputEQ", nullptr), 0);
    EXPECT_EQ(AddRef(), 1);
    EXPECT_EQ(lookup(r, "kInputEQ", nullptr), 1);
    EXPECT_EQ(Release(), 0);
    // Building or destroying twice is harmless.
    initializeLookup();
    initializeLookup();
    EXPECT_EQ(lookup(r, "kCodec", nullptr), 1);
    terminateLookup();
    terminateLookup();
    EXPECT_EQ(lookup(r, "kCodec", nullptr), 0);
}

// element and param are the inputs. block, offset and paramOut are checked only when result is
// nonzero.
struct BaseCase
{
    short element;
    short param;
    int result;
    int block;
    int offset;
    int paramOut;
};

class LibBaseInfo : public ::testing::TestWithParam<BaseCase>
{
};

TEST_P(LibBaseInfo, SplitsTheElementNumber)
{
    const BaseCase c = GetParam();
    element_s out = kUntouched;
    // On failure only offset and block are compared with the sentinel. param is not checked.
    EXPECT_EQ(getLibBaseInfo(c.element, c.param, out), c.result);
    if (c.result) {
        EXPECT_EQ(out.block, c.block);
        EXPECT_EQ(out.offset, c.offset);
        EXPECT_EQ(out.param, c.paramOut);
    } else {
        EXPECT_EQ(out.offset, kUntouched.offset);
        EXPECT_EQ(out.block, kUntouched.block);
    }
}

// The cases sit on block starts (0, 121, 128, 137, 140, 262) and on the last element, 378, of the
// last block. 379 and above fail. Parameter 0x1234 comes back as 0x34, so only its low byte is
// kept.
INSTANTIATE_TEST_SUITE_P(Elements, LibBaseInfo, ::testing::Values(
    BaseCase{0, 0, 1, 1, 0, 0}, BaseCase{120, 5, 1, 1, 120, 5}, BaseCase{121, 0, 1, 2, 0, 0},
    BaseCase{127, 0, 1, 2, 6, 0}, BaseCase{128, 0, 1, 3, 0, 0}, BaseCase{137, 0, 1, 4, 0, 0},
    BaseCase{139, 36, 1, 4, 2, 36}, BaseCase{140, 0, 1, 5, 0, 0}, BaseCase{261, 0, 1, 5, 121, 0},
    BaseCase{262, 0, 1, 6, 0, 0}, BaseCase{378, 3, 1, 6, 116, 3}, BaseCase{47, 0x1234, 1, 1, 47, 0x34},
    BaseCase{379, 0, 0, 0, 0, 0}, BaseCase{32767, 0, 0, 0, 0, 0}, BaseCase{-1, 0, 1, 0, -1, 0}));

TEST(BlockCodes, CodesAndBlocksAreInverse)
{
    // Starting at block 1, mapping each block to its code and then back through kBlockOfCode must
    // give the same block.
    for (int block = 1; block < kBlockCount; ++block)
        EXPECT_EQ(kBlockOfCode[kBlockCode[block]], block);
}

} // namespace
