// Tests of scene recall protection: recall-safe tests, deliver masks by group and by pair, the scene and channel
// deliver filters and the head-amp filter.
#include "test_relatedfixture.h"

#include "console/engine/ccollectionbase.h"
#include "console/procs/sceneprocs.h"

namespace relatedtest {
namespace {

namespace Safe = P_kSetupRecallSafeIn;
namespace Master = P_kSceneRecallSafeMaster;

class RecallSafe : public RelatedFixture
{
protected:
    // First sets every deliver mask. It then adjusts them from a record whose buffer is the
    // current scene image, so any scene recall safe settings read from that buffer are the current
    // ones.
    void build()
    {
        NS_Procs::SetDeliverMaskAll(elements());
        // A buffer that is the current scene image: the scene values are the current ones.
        LibParamRec rec{0, 0, 0xFFFF, 0, el(0)->GetSceneBaseAddress()};
        NS_Procs::AdjustDeliverMask(elements(), NS_Engine::kAllConsumers, &rec);
    }
    // True when parameter p of channel ch of element e would be recalled through the scene filter,
    // once build has set the masks.
    bool delivered(std::uint32_t e, std::uint32_t ch, std::uint32_t p = 0)
    {
        return NS_Procs::SceneDeliverFilter(elements(), e, p, ch, 0);
    }
};

TEST_F(RecallSafe, NothingIsMaskedWithoutAnyRecallSafe)
{
    // With no recall safe set, the masks still pass every element and channel sampled.
    build();
    for (std::uint32_t e : {kInputFader, kInputEQ, kMixFader, kEffect, kGEQ, kDCAFader})
        for (std::uint32_t ch : {0u, 1u, 3u})
            EXPECT_TRUE(delivered(e, ch)) << e << "/" << ch;
}

TEST_F(RecallSafe, SetupSafeInputFiveModeEQKeepsItsEQAndRecallsItsFader)
{
    put(kSetupRecallSafeIn, 5, Safe::kRecallSafeOn, 1);
    put(kSetupRecallSafeIn, 5, Safe::kRecallSafeMode, 0x04);
    // Both checks are made before build, straight from the setup recall safe settings: mode 0x04
    // on input 5 gives 0 from CheckRecallSafe and from the EQ element filter.
    EXPECT_EQ(NS_Procs::CheckRecallSafe(elements(), 5, kSetupRecallSafeIn, kSceneRecallSafeIn, true, 4), 0);
    EXPECT_EQ(NS_Procs::SceneDeliverFilterForElement(elements(), kInputEQ, 5, 0), 0);
    build();
    // After build the EQ parameter's individual mask is set. HPF and EQ link are held along with
    // the EQ, while fader, comp and input 4's EQ are still recalled.
    EXPECT_NE(el(kInputEQ)->GetIndDeliverMask(5, 10), 0);
    for (std::uint32_t p : {0u, 10u, 22u})
        EXPECT_FALSE(delivered(kInputEQ, 5, p)) << p;
    EXPECT_FALSE(delivered(kInputHPF, 5));
    EXPECT_FALSE(delivered(kInputEQLink, 5));
    EXPECT_TRUE(delivered(kInputFader, 5));
    EXPECT_TRUE(delivered(kInputComp, 5));
    EXPECT_TRUE(delivered(kInputEQ, 4));
}

TEST_F(RecallSafe, SceneListNamingWhatIsRecalledKeepsAnUnlistedInput)
{
    put(kSceneRecallSafeMaster, 0, Master::kRecallSafeOn, 1);
    // Master mode 1 with only input 6 listed means the list names what is recalled. Unlisted input
    // 5 is kept whole, both fader and EQ.
    put(kSceneRecallSafeMaster, 0, Master::kRecallSafeMode, 1);
    put(kSceneRecallSafeIn, 6, P_kSceneRecallSafeIn::kRecallSafeOn, 1);
    put(kSceneRecallSafeIn, 6, P_kSceneRecallSafeIn::kRecallSafeMode, 1);
    build();
    EXPECT_FALSE(delivered(kInputFader, 5));
    EXPECT_FALSE(delivered(kInputEQ, 5));
    EXPECT_TRUE(delivered(kInputFader, 6));
}

TEST_F(RecallSafe, PairedInputsKeepTheEQTogether)
{
    // Input 4 is paired with 5. Protecting input 4's EQ also keeps input 5's EQ, but input 5's
    // fader is still recalled.
    put(kInputPair, 4, P_kInputPair::kPair, 1);
    put(kSetupRecallSafeIn, 4, Safe::kRecallSafeOn, 1);
    put(kSetupRecallSafeIn, 4, Safe::kRecallSafeMode, 0x04);
    build();
    EXPECT_FALSE(delivered(kInputEQ, 4, 10));
    EXPECT_FALSE(delivered(kInputEQ, 5, 10));
    EXPECT_TRUE(delivered(kInputFader, 5));
}

TEST_F(RecallSafe, ProtectedAndFreeHalvesBreakTheGateAndCompPairs)
{
    put(kInputPair, 4, P_kInputPair::kPair, 1);
    for (std::uint32_t ch : {4u, 5u}) {
        put(kInputGatePair, ch, 0, 1);
        put(kInputCompPair, ch, 0, 1);
    }
    put(kSetupRecallSafeIn, 4, Safe::kRecallSafeOn, 1);
    // Mode 0x01 on input 4 alone leaves one half protected and one free. Build sets the gate and
    // comp pair switches of both halves to 0 and keeps them from being recalled.
    put(kSetupRecallSafeIn, 4, Safe::kRecallSafeMode, 0x01);
    build();
    for (std::uint32_t ch : {4u, 5u}) {
        EXPECT_EQ(get(kInputGatePair, ch, 0), 0) << ch;
        EXPECT_EQ(get(kInputCompPair, ch, 0), 0) << ch;
        EXPECT_FALSE(delivered(kInputGatePair, ch));
    }
}

TEST_F(RecallSafe, MixBitZeroLeavesTheSendsButBit40ProtectsThem)
{
    namespace M = P_kSetupRecallSafeMix;
    put(kSetupRecallSafeMix, 3, M::kRecallSafeOn, 1);
    put(kSetupRecallSafeMix, 3, M::kRecallSafeMode, 0x01);
    build();
    EXPECT_FALSE(delivered(kMixFader, 3));
    EXPECT_TRUE(delivered(kInputToMix, 10, P_kInputToMix::kMix1Level + 9));
    // Clearing every mask makes mix 3's fader deliverable again before mode 0x40 is tried. Mode
    // 0x40 protects the send and pan but recalls the fader.
    NS_Procs::ClearDeliverMaskAll(elements());
    EXPECT_TRUE(delivered(kMixFader, 3));
    put(kSetupRecallSafeMix, 3, M::kRecallSafeMode, 0x40);
    build();
    EXPECT_FALSE(delivered(kInputToMix, 10, P_kInputToMix::kMix1Level + 9));
    EXPECT_FALSE(delivered(kInputToMixPan, 10, 1));
    EXPECT_TRUE(delivered(kMixFader, 3));
}

// The mix types of a surround mode's buses are always recalled, whole pairs from the first bus: 5.1 with
// the bus group at mixes 9-16 recalls mixes 9-14, 6.1 at mixes 1-8 all eight.
struct SurroundTypes
{
    // mode and group are written to the surround mode and bus group. first and count are the
    // 0-based mix range whose types are expected to be recalled.
    std::int32_t mode, group;
    std::uint32_t first, count;
};

class SurroundBusTypes : public RecallSafe, public ::testing::WithParamInterface<SurroundTypes>
{
};

TEST_P(SurroundBusTypes, AreAlwaysRecalled)
{
    const SurroundTypes c = GetParam();
    put(kSceneSurroundMode, 0, 0, c.mode);
    put(kSetupSurrBusGroup, 0, 0, c.group);
    // All 24 mixes are made safe with mode 0x01, so a delivered mix type can only come from the
    // surround rule.
    for (std::uint32_t m = 0; m < 24; ++m) {
        put(kSetupRecallSafeMix, m, P_kSetupRecallSafeMix::kRecallSafeOn, 1);
        put(kSetupRecallSafeMix, m, P_kSetupRecallSafeMix::kRecallSafeMode, 0x01);
    }
    build();
    for (std::uint32_t m = c.first; m < c.first + c.count; ++m)
        EXPECT_TRUE(delivered(kMixType, m)) << m;
    EXPECT_FALSE(delivered(kMixType, c.first + c.count));
    // Guards the check below, where first - 1 on an unsigned 0 would wrap.
    if (c.first > 0) {
        EXPECT_FALSE(delivered(kMixType, c.first - 1));
    }
}

// {2, 1, 8, 6} expects mixes 8-13 (0-based), and {3, 0, 0, 8} expects 0-7, matching the cases
// described above.
INSTANTIATE_TEST_SUITE_P(RecallSafe, SurroundBusTypes,
                         ::testing::Values(SurroundTypes{2, 1, 8, 6}, SurroundTypes{3, 0, 0, 8}));

TEST_F(RelatedFixture, ChannelLibrariesNeverRecallThePairSwitch)
{
    EXPECT_FALSE(NS_Procs::InChannelDeliverFilter(elements(), kInputPair, 0, 3, 0));
    EXPECT_TRUE(NS_Procs::InChannelDeliverFilter(elements(), kInputEQ, 0, 3, 0));
    EXPECT_FALSE(NS_Procs::MixChannelDeliverFilter(elements(), kMixPair, 0, 3, 0));
    EXPECT_FALSE(NS_Procs::MatrixChannelDeliverFilter(elements(), kMatrixPair, 0, 3, 0));
    EXPECT_FALSE(NS_Procs::StereoChannelDeliverFilter(elements(), kStereoPair, 0, 1, 0));
    // Slot 2 of the deliver filter table is the input channel filter tested above.
    EXPECT_EQ(NS_Procs::gDeliverFilterTable[2], &NS_Procs::InChannelDeliverFilter);
}

TEST_F(RelatedFixture, HeadAmpFilterFollowsTheSafeInputs)
{
    namespace X = P_kXR412;
    // The head-amp safe index is 8 × unit + input. Here 2 × 8 + 3 = 19 protects Gain4 on unit 2,
    // while Gain3 stays deliverable. The gang of 3 and 4 is held only once index 18 is safe too,
    // and unit 3's Gain4 is untouched.
    put(kSetupRecallSafeHA, 2 * 8 + 3, 0, 1);
    EXPECT_FALSE(NS_Procs::HADeliverFilter(elements(), kXR412, X::kXR412Gain4, 2, 0));
    EXPECT_TRUE(NS_Procs::HADeliverFilter(elements(), kXR412, X::kXR412Gain3, 2, 0));
    EXPECT_TRUE(NS_Procs::HADeliverFilter(elements(), kXR412, X::kXR412GainGang34, 2, 0)); // only one of the pair
    put(kSetupRecallSafeHA, 2 * 8 + 2, 0, 1);
    EXPECT_FALSE(NS_Procs::HADeliverFilter(elements(), kXR412, X::kXR412GainGang34, 2, 0));
    EXPECT_TRUE(NS_Procs::HADeliverFilter(elements(), kXR412, X::kXR412Gain4, 3, 0));
}

TEST_F(RelatedFixture, BufferOutsideARecallLeavesGroupAndPair)
{
    // A record with a null buffer stands for a call outside a recall. ScenePreRecallProc must then
    // leave the group/pair enable on.
    LibParamRec rec{0, 0, 0xFFFF, 0, nullptr};
    NS_Procs::ScenePreRecallProc(elements(), &rec, NS_Engine::kAllConsumers, false, false);
    EXPECT_TRUE(el(0)->GetGroupPairEnable());
}

} // namespace
} // namespace relatedtest
