// Tests of the effect units (allocation, type services, channel maps) and of the display positions.
#include "test_fxfixture.h"

#include "console/procs/fxpositions.h"
#include "console/procs/fxtypes.h"

#include <cstring>
#include <string>

using namespace NS_Effect;

namespace fxtest {
namespace {

TEST(FxTypeServices, InputOutputTexts)
{
    char buf[9];
    // Writes the eight-character input and output text and returns 1; type 62, past the type
    // table, returns 2.
    EXPECT_EQ(fx_getIOType(0, buf), 1);
    EXPECT_STREQ(buf, "1IN/2OUT");
    EXPECT_EQ(fx_getIOType(44, buf), 1);
    EXPECT_STREQ(buf, "8IN/8OUT");
    EXPECT_EQ(fx_getIOType(62, buf), 2);
}

TEST(FxTypeServices, NamesAndIndexes)
{
    // Type names are 16 characters padded with blanks, so the buffer holds 17.
    char name[17];
    EXPECT_EQ(fx_getTypeName(7, name), 1);
    EXPECT_STREQ(name, "MONO DELAY      ");
    EXPECT_EQ(fx_getTypeName(62, name), 2);
    int index = 0;
    int set = 0;
    EXPECT_EQ(fx_typeName2Index("MONO DELAY      ", &index, &set), 1);
    EXPECT_EQ(index, 7);
    EXPECT_EQ(set, 3);
    // A name shorter than 16 characters matches nothing unless padded.
    const char shortName[17] = "MONO DELAY";
    EXPECT_EQ(fx_typeName2Index(shortName, &index, &set), 2);
    EXPECT_EQ(index, -1);
    // A null index pointer fails with 2 even for a good name.
    EXPECT_EQ(fx_typeName2Index("MONO DELAY      ", nullptr, &set), 2);
    index = 58;
    // With a null name, *index is taken as input and only the set is looked up: type 58 uses set
    // 54.
    EXPECT_EQ(fx_typeName2Index(nullptr, &index, &set), 1);
    EXPECT_EQ(set, 54);
    index = 62;
    EXPECT_EQ(fx_typeName2Index(nullptr, &index, &set), 2);
}

TEST(FxTypeServices, Checks)
{
    // The limits these checks accept: the first argument 8 and the second 43 each give -12, 42
    // passes. Type 50 is the first counted usable under 3, 52 is the first not counted huge, and
    // 62 is counted huge.
    EXPECT_EQ(fx_chkRclValidity(0, 42, 0, 0, nullptr), 0);
    EXPECT_EQ(fx_chkRclValidity(0, 43, 0, 0, nullptr), -12);
    EXPECT_EQ(fx_chkRclValidity(8, 0, 0, 0, nullptr), -12);
    EXPECT_EQ(fx_chkUsableFxType(3, 49, nullptr), 0);
    EXPECT_EQ(fx_chkUsableFxType(3, 50, nullptr), 1);
    EXPECT_EQ(fx_chkHugeFxType(0, 51, nullptr), 1);
    EXPECT_EQ(fx_chkHugeFxType(0, 52, nullptr), 0);
    EXPECT_EQ(fx_chkHugeFxType(0, 62, nullptr), 1);
}

TEST(FxAllocation, CasesByTheKindsOfUnitsZeroAndOne)
{
    // The result depends on the types on units 0 and 1 together; with 62 on unit 0 it drops back
    // to 0, as when neither is large.
    EXPECT_EQ(fx_getAllocType(0, 0), 0);
    EXPECT_EQ(fx_getAllocType(0, 43), 2);
    EXPECT_EQ(fx_getAllocType(43, 0), 6);
    EXPECT_EQ(fx_getAllocType(43, 50), 8);
    EXPECT_EQ(fx_getAllocType(62, 43), 0);
}

class FxUnitTest : public EffectFixture
{
};

TEST_F(FxUnitTest, TwoLargeTypesLeaveTwoUnits)
{
    // Large types on both unit 0 and unit 1 take the remaining six units: utility is 1 only on
    // units 0 and 1.
    setType(0, 43); // REVERB 5.1
    setType(1, 50); // COMP 5.1
    fx_setAllocAndUtility(elements());
    const int expected[8] = {1, 1, 0, 0, 0, 0, 0, 0};
    for (int unit = 0; unit < 8; ++unit)
        EXPECT_EQ(utility(unit), expected[unit]) << unit;
    // fx_getTypeName2 writes twelve characters and a terminator; a unit with utility 0 shows "Not
    // Work !! " in place of its type name.
    char buf[13];
    EXPECT_EQ(fx_getTypeName2(elements(), 2, buf), 1);
    EXPECT_STREQ(buf, "Not Work !! ");
    EXPECT_EQ(fx_getTypeName2(elements(), 0, buf), 1);
    EXPECT_STREQ(buf, "REVERB 5.1  ");
}

TEST_F(FxUnitTest, ALargeTypeBeyondUnitOneChangesNothing)
{
    // Only units 0 and 1 take part in allocation, so a large type on unit 2 leaves all eight units
    // usable.
    setType(2, 43);
    fx_setAllocAndUtility(elements());
    for (int unit = 0; unit < 8; ++unit)
        EXPECT_EQ(utility(unit), 1) << unit;
}

TEST_F(FxUnitTest, ChannelMaps)
{
    FX_CHN chn;
    // Unused map slots hold 255; the two outputs map to channels 8 and 9.
    EXPECT_EQ(fx_getFxChInfo(elements(), 0, &chn), 1); // REVERB HALL: one input (one to one), two outputs
    const std::uint8_t in[8] = {0, 255, 255, 255, 255, 255, 255, 255};
    const std::uint8_t out[8] = {8, 9, 255, 255, 255, 255, 255, 255};
    EXPECT_EQ(std::memcmp(chn.inMap, in, 8), 0);
    EXPECT_EQ(std::memcmp(chn.outMap, out, 8), 0);
    setType(3, 45); // six channels: no map
    // Six-channel types get no map and return 2.
    EXPECT_EQ(fx_getFxChInfo(elements(), 3, &chn), 2);
}

TEST_F(FxUnitTest, TempoBaseOnlyForTempoTypes)
{
    // Words written on a type without a tempo row are not copied into the tempo base.
    setWord(0, 0, 77); // REVERB HALL: no tempo row
    fx_InitTempoPrmBase(elements(), 0);
    EXPECT_EQ(base()->GetIndParamCore(0, Base::kEffectTempoBasePrm1, kPreviewCurrent), 0);
    setType(1, 7);
    setWord(1, 0, 1);
    // Words 1 and 3616 are the two halves of the delay 20000 (1 × 16384 + 3616), the pair the
    // tempo tests expect after setting 20000.
    setWord(1, 1, 3616);
    setBpm(1, 90);
    fx_InitTempoPrmBase(elements(), 1);
    EXPECT_EQ(base()->GetIndParamCore(1, Base::kEffectTempoBasePrm1, kPreviewCurrent), 1);
    EXPECT_EQ(base()->GetIndParamCore(1, Base::kEffectTempoBasePrm2, kPreviewCurrent), 3616);
    EXPECT_EQ(base()->GetIndParamCore(1, Base::kEffectTempoBaseBPM, kPreviewCurrent), 90);
}

TEST_F(FxUnitTest, RecallHookRefreshesTheRecalledUnit)
{
    // After a recall REELTONE word 12 becomes word 1 plus word 5 (300 + 200 = 500), and word 11
    // takes word 1.
    setType(5, 57); // REELTONE: the make-up sum is rebuilt after a recall
    setWord(5, 1, 300);
    setWord(5, 5, 200);
    // Large types on units 0 and 1 let the test see allocation rerun: unit 2's utility falls to 0.
    setType(0, 43);
    setType(1, 43);
    CallbackParams p;
    p.event = 1;
    p.mixer = m_mixer.get();
    p.word2 = 10;
    p.channel = 5;
    fx_ScnRecallCallBack(p);
    EXPECT_EQ(word(5, 12), 500);
    EXPECT_EQ(word(5, 11), 300);
    EXPECT_EQ(utility(2), 0); // utility of every unit is recomputed
    // Only event 1 triggers the refresh: with unit 0 reset to type 0, a rerun would make unit 2
    // usable again, yet it stays 0.
    p.event = 2;              // other notices count for nothing
    setType(0, 0);
    fx_ScnRecallCallBack(p);
    EXPECT_EQ(utility(2), 0);
}

TEST_F(FxUnitTest, EffectLibraryRecallRunsTheHook)
{
    setType(5, 57);
    setWord(5, 1, 300);
    setWord(5, 5, 200);
    CLibraryBase *effects = m_mixer->GetLibraries()[10];
    ASSERT_EQ(effects->Store(0, 5, 60, 0x1FFF), 0);
    // Clearing word 12 between store and recall shows that the 500 afterwards is rebuilt, not
    // merely restored.
    setWord(5, 12, 0);
    ASSERT_EQ(effects->Recall(0, 5, 60, 0x1FFF, false), 0);
    EXPECT_EQ(word(5, 12), 500); // the make-up sum rebuilt by the hook fx_comnInit entered
}

TEST_F(FxUnitTest, AddressesResolveToTheirPositions)
{
    setType(0, 41); // FREEZE: parameter 16 (start) at position 5, 17 (its sample count) at 13
    int pos = -1;
    // The address offset from kEffectParam1 is what is resolved; the FREEZE sample count at offset
    // 6 shows at position 13.
    EXPECT_TRUE(fx_positionOfAddress(elements(), 0, NS_LibMap::kEffect, Fx::kEffectParam1 + 5, &pos));
    EXPECT_EQ(pos, 5);
    EXPECT_TRUE(fx_positionOfAddress(elements(), 0, NS_LibMap::kEffect, Fx::kEffectParam1 + 6, &pos));
    EXPECT_EQ(pos, 13);
    setType(1, 7); // MONO DELAY: both delay words at position 0
    EXPECT_TRUE(fx_positionOfAddress(elements(), 1, NS_LibMap::kEffect, Fx::kEffectParam2, &pos));
    EXPECT_EQ(pos, 0);
    EXPECT_TRUE(fx_positionOfAddress(elements(), 1, NS_LibMap::kEffect, Fx::kEffectBPM, &pos));
    EXPECT_EQ(pos, 66);
    // REVERB HALL shows no BPM: read straight from the element.
    EXPECT_FALSE(fx_positionOfAddress(elements(), 2, NS_LibMap::kEffect, Fx::kEffectBPM, &pos));
    EXPECT_FALSE(fx_positionOfAddress(elements(), 8, NS_LibMap::kEffect, Fx::kEffectMix, &pos));
}

TEST_F(FxUnitTest, EffectParameterMaximumFollowsTheType)
{
    setType(4, 45);
    // The per-unit maximum comes from the unit's current type and follows the fx_effectParamMax
    // rows: 8 for type 45, and 1 then 16383 for the two delay words of type 7.
    EXPECT_EQ(fx()->GetIndParamMax(Fx::kEffectParam1, 4), 8);
    setType(4, 7);
    EXPECT_EQ(fx()->GetIndParamMax(Fx::kEffectParam1, 4), 1);
    EXPECT_EQ(fx()->GetIndParamMax(Fx::kEffectParam2, 4), 16383);
}

// ---- Display positions

TEST(FxPositions, TwoWordDelayShowsAtItsFirstPosition)
{
    const FX_ADR2POS p = fx_AdrToDispPos(7, 1); // MONO DELAY, low half of the delay
    EXPECT_EQ(p.pos, 0);
    EXPECT_EQ(p.second, -1);
    EXPECT_EQ(fx_DispToAdrOfs(7, 0), 0);
    // Display position 1 maps to offset 2 because offsets 0 and 1 both belong to the delay at
    // position 0; position 3 is empty (255).
    EXPECT_EQ(fx_DispToAdrOfs(7, 1), 2); // FB.GAIN follows at once
    EXPECT_EQ(fx_DispToAdrOfs(7, 3), 255);
}

TEST(FxPositions, FreezeSampleTimesHaveSecondPositions)
{
    // The two-word sample value at offset 6 answers at two positions, and converting from the
    // second (13) leads back to the same address.
    const FX_ADR2POS p = fx_AdrToDispPos(41, 6);
    EXPECT_EQ(p.pos, 5);
    EXPECT_EQ(p.second, 13);
    FX_MEMAPI_ADR adr{NS_LibMap::kEffect, Fx::kEffectParam1 + 6};
    FX_ADR2POS q{};
    EXPECT_EQ(fx_cnvAdrToDispPos(41, &adr, &q), kCnvFound);
    EXPECT_EQ(q.pos, 5);
    EXPECT_EQ(q.second, 13);
    EXPECT_EQ(fx_cnvDispToAdrOfs(41, 13, &adr), kCnvFound);
    EXPECT_EQ(adr.param, std::int32_t(Fx::kEffectParam1 + 6));
}

struct AdrCase
{
    int type;
    int element;
    int param;
    std::int32_t result;
    int pos;
};

class FxAdrToPos : public ::testing::TestWithParam<AdrCase>
{
};

TEST_P(FxAdrToPos, MapsBack)
{
    const AdrCase c = GetParam();
    FX_MEMAPI_ADR adr{c.element, c.param};
    FX_ADR2POS p{};
    EXPECT_EQ(fx_cnvAdrToDispPos(std::uint8_t(c.type), &adr, &p), c.result);
    EXPECT_EQ(p.pos, c.pos);
    // Each call starts from a zeroed record: a bad type leaves it at 0, while every other result
    // writes pos and sets second to -1.
    EXPECT_EQ(p.second, c.result == kCnvBadType ? 0 : -1); // a bad type leaves the record untouched
}

INSTANTIATE_TEST_SUITE_P(
    SubPositions, FxAdrToPos,
    ::testing::Values(AdrCase{0, NS_LibMap::kEffect, Fx::kEffectBPM, kCnvNone, 255},  // no tempo row
                      AdrCase{7, NS_LibMap::kEffect, Fx::kEffectBPM, kCnvFound, 66},
                      AdrCase{0, NS_LibMap::kEffect, Fx::kEffectMix, kCnvFound, 64},
                      AdrCase{61, NS_LibMap::kEffect, Fx::kEffectBypass, kCnvFound, 65},
                      AdrCase{7, NS_LibMap::kBackupEffect, Base::kEffectMidiClkFlag, kCnvFound, 67},
                      AdrCase{45, NS_LibMap::kBackupEffect, Base::kEffectPanTrig, kCnvFound, 79},
                      AdrCase{44, NS_LibMap::kBackupEffect, Base::kEffectPanTrig, kCnvNone, 255},
                      AdrCase{43, NS_LibMap::kBackupKeySelect, NS_LibMap::P_kBackupKeySelect::kKeySelectEffLink,
                              kCnvFound, 72},
                      AdrCase{49, NS_LibMap::kEffect, Fx::kEffectParam30, kCnvFound, 81},
                      AdrCase{49, NS_LibMap::kEffect, Fx::kEffectParam32, kCnvFound, 83},
                      AdrCase{62, NS_LibMap::kEffect, Fx::kEffectMix, kCnvBadType, 0}));

TEST(FxPositions, ControlsWithoutAddress)
{
    FX_MEMAPI_ADR adr{0, 0};
    // Tap tempo has a position but no stored word: the call returns kCnvNoAddress and points the
    // address at kEffectReserved. Type 0, with no tempo row, gives kCnvNone.
    EXPECT_EQ(fx_cnvDispToAdrOfs(7, 68, &adr), kCnvNoAddress); // tap tempo
    EXPECT_EQ(adr.element, NS_LibMap::kEffect);
    EXPECT_EQ(adr.param, std::int32_t(Fx::kEffectReserved));
    EXPECT_EQ(fx_cnvDispToAdrOfs(0, 68, &adr), kCnvNone);
    EXPECT_EQ(fx_cnvDispToAdrOfs(7, 3, &adr), kCnvNone); // empty main position
    EXPECT_EQ(adr.param, std::int32_t(Fx::kEffectReserved));
    EXPECT_EQ(fx_cnvDispToAdrOfs(7, 40, &adr), kCnvNone);
    adr = {1, 2};
    // A bad type leaves the address record as it was, so element stays 1.
    EXPECT_EQ(fx_cnvDispToAdrOfs(62, 0, &adr), kCnvBadType);
    EXPECT_EQ(adr.element, 1);
}

} // namespace
} // namespace fxtest
