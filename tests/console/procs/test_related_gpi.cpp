// Tests of the GPI, fader-start and user-key reconciliation, the recall-safe counts and the tracking-recall
// references.
#include "test_relatedfixture.h"

namespace relatedtest {
namespace {

namespace Gpi = P_kSetupGPIOutput;
namespace Fs = P_kSetupFaderStart;
namespace Ud = P_kSetupUserDefine;

// trigger writes item + 1 into the trigger channel of the given kind, then checks that the trigger
// reads 0 again afterwards. In these tests, kinds 0 and 1 name GPI outputs, kind 2 a fader start
// and kind 3 a user key.
class Exclude : public RelatedFixture
{
protected:
    // An editor stores the item first, then names it in the trigger.
    void trigger(std::uint32_t kind, std::int32_t item)
    {
        set(kBackupExcludeTrigger, kind, P_kBackupExcludeTrigger::kTriggerChannel, item + 1);
        EXPECT_EQ(get(kBackupExcludeTrigger, kind, P_kBackupExcludeTrigger::kTriggerChannel), 0);
    }
    // Both helpers take the parameter first and the channel second, the reverse of get.
    int gpi(std::uint32_t p, std::uint32_t ch) { return get(kSetupGPIOutput, ch, p); }
    int fs(std::uint32_t p, std::uint32_t ch) { return get(kSetupFaderStart, ch, p); }
};

// Output 3 in mode 3 on fader start 10 wins, and output 7, which pointed at the same fader start
// in mode 1, is cleared. Fader start parameters hold output index + 1, so output 3 appears as 4.
// Mode 3 fills both parameters of fader start 10, and the old reference on fader start 20 is
// removed.
TEST_F(Exclude, GpiOutputThreeInModeThreeTakesFaderStartTen)
{
    put(kSetupGPIOutput, 7, Gpi::kGPIFaderMode, 1);
    put(kSetupGPIOutput, 7, Gpi::kGPIFaderCh, 10);
    put(kSetupGPIOutput, 3, Gpi::kGPIFaderMode, 3);
    put(kSetupGPIOutput, 3, Gpi::kGPIFaderCh, 10);
    put(kSetupFaderStart, 20, Fs::kFaderStartType, 1);
    put(kSetupFaderStart, 20, Fs::kFaderStartParam1, 4); // output 3 was here before
    trigger(0, 3);
    EXPECT_EQ(gpi(Gpi::kGPIFaderMode, 7), 0);
    EXPECT_EQ(gpi(Gpi::kGPIFaderCh, 7), 0);
    EXPECT_EQ(gpi(Gpi::kGPIFaderMode, 3), 3);
    EXPECT_EQ(gpi(Gpi::kGPIFaderCh, 3), 10);
    EXPECT_EQ(fs(Fs::kFaderStartType, 10), 1);
    EXPECT_EQ(fs(Fs::kFaderStartParam1, 10), 4);
    EXPECT_EQ(fs(Fs::kFaderStartParam2, 10), 4);
    EXPECT_EQ(fs(Fs::kFaderStartType, 20), 0);
    EXPECT_EQ(fs(Fs::kFaderStartParam1, 20), 0);
}

// Fader start 5 names outputs by index + 1. Parameter 1 set to 2 puts output 1 in mode 1, and
// parameter 2 set to 9 puts output 8 in mode 2; both point at channel 5, and the fader start
// itself is unchanged.
TEST_F(Exclude, FaderStartNamesItsOutputs)
{
    put(kSetupFaderStart, 5, Fs::kFaderStartType, 1);
    put(kSetupFaderStart, 5, Fs::kFaderStartParam1, 2);
    put(kSetupFaderStart, 5, Fs::kFaderStartParam2, 9);
    trigger(2, 5);
    EXPECT_EQ(gpi(Gpi::kGPIFaderMode, 1), 1);
    EXPECT_EQ(gpi(Gpi::kGPIFaderCh, 1), 5);
    EXPECT_EQ(gpi(Gpi::kGPIFaderMode, 8), 2);
    EXPECT_EQ(fs(Fs::kFaderStartType, 5), 1);
    EXPECT_EQ(fs(Fs::kFaderStartParam2, 5), 9);
}

// Keys 12 and 30 both use function 27 with parameter 1 set to 5. Triggering key 30 clears the
// other key's function and writes key 30 + 1 = 31 into output 5, with mode 2 taken from parameter
// 2.
TEST_F(Exclude, UserKeyOnAnOutputTakesItFromOtherKeys)
{
    put(kSetupUserDefine, 12, Ud::kUdefFunc, 27);
    put(kSetupUserDefine, 12, Ud::kUdefParam1, 5);
    put(kSetupUserDefine, 30, Ud::kUdefFunc, 27);
    put(kSetupUserDefine, 30, Ud::kUdefParam1, 5);
    put(kSetupUserDefine, 30, Ud::kUdefParam2, 2);
    trigger(3, 30);
    EXPECT_EQ(get(kSetupUserDefine, 12, Ud::kUdefFunc), 0);
    EXPECT_EQ(get(kSetupUserDefine, 30, Ud::kUdefFunc), 27);
    EXPECT_EQ(gpi(Gpi::kGPIUdefKey, 5), 31);
    EXPECT_EQ(gpi(Gpi::kGPIUdefMode, 5), 2);
}

// Output 2 holds key reference 200, beyond the keys, so triggering it changes no key and leaves
// 200 in place.
TEST_F(Exclude, OutputKeyOutOfRangeChangesNoKey)
{
    put(kSetupGPIOutput, 2, Gpi::kGPIUdefKey, 200);
    trigger(1, 2);
    EXPECT_EQ(gpi(Gpi::kGPIUdefKey, 2), 200);
    trigger(3, 150); // no such key: nothing happens, the trigger still reads 0
}

// A named case of recall-safe mode normalisation: the stored value, the value asked for in the
// set, and the value expected afterwards.
struct ModeCase
{
    const char *name;
    std::uint32_t element;
    int stored, asked, expect;
};

class SafeMode : public RelatedFixture, public ::testing::WithParamInterface<ModeCase>
{
};

// Channel 5 gets the stored mode by put and the asked mode by set, and the get must show the
// normalised result.
TEST_P(SafeMode, IsNormalised)
{
    const ModeCase &c = GetParam();
    put(c.element, 5, P_kSceneRecallSafeIn::kRecallSafeMode, c.stored);
    set(c.element, 5, P_kSceneRecallSafeIn::kRecallSafeMode, c.asked);
    EXPECT_EQ(get(c.element, 5, P_kSceneRecallSafeIn::kRecallSafeMode), c.expect);
}

// On inputs, asking 0x5 when 0x1 is already stored drops 0x1 and keeps 0x4. When 0x1 is new, it
// wins and 0x4 goes. On outputs, 0x40 survives beside 0x1. The lambda makes each case name the
// test name.
INSTANTIATE_TEST_SUITE_P(Related, SafeMode,
                         ::testing::Values(ModeCase{"InputAllStoredDropsAll", kSceneRecallSafeIn, 0x1, 0x5, 0x4},
                                           ModeCase{"InputAllNewKeepsAll", kSceneRecallSafeIn, 0x2, 0x5, 0x1},
                                           ModeCase{"OutputKeeps40BesideAll", kSceneRecallSafeMix, 0x2, 0x45, 0x41},
                                           ModeCase{"OutputAllWith40Stays", kSceneRecallSafeMix, 0x2, 0x41, 0x41}),
                         [](const auto &info) { return std::string(info.param.name); });

// The map gives the recall-safe switches no pair-copy kind, so a pair never copies them and every
// switch counts once.
TEST_F(RelatedFixture, RecallSafeCountsFollowSwitchesAndModeBits)
{
    namespace R = P_kSceneRecallSafeIn;
    namespace N = P_kBackupNumSelectiveRecall;
    set(kSceneRecallSafeIn, 6, R::kRecallSafeOn, 1);
    // Channel 0 counts inputs with recall safe on: switching on 6 gives 1, on 20 gives 2, and
    // switching 6 off brings it back to 1.
    EXPECT_EQ(get(kBackupNumSelectiveRecall, 0, N::kActiveNumInput), 1);
    set(kSceneRecallSafeIn, 20, R::kRecallSafeOn, 1);
    EXPECT_EQ(get(kBackupNumSelectiveRecall, 0, N::kActiveNumInput), 2);
    set(kSceneRecallSafeIn, 6, R::kRecallSafeOn, 0);
    EXPECT_EQ(get(kBackupNumSelectiveRecall, 0, N::kActiveNumInput), 1);
    // Clearing channel 20's mode first makes the set the only source of the mode bits counted.
    put(kSceneRecallSafeIn, 20, R::kRecallSafeMode, 0);
    set(kSceneRecallSafeIn, 20, R::kRecallSafeMode, 0x80 | 0x4);
    // Each of the two mode bits written, 0x80 and 0x4, is counted in its own channel of the count
    // element, here 9 and 3.
    EXPECT_EQ(get(kBackupNumSelectiveRecall, 9, N::kActiveNumInput), 1);
    EXPECT_EQ(get(kBackupNumSelectiveRecall, 3, N::kActiveNumInput), 1);
}

TEST_F(RelatedFixture, RecallSafeMasterRecountsEveryChannel)
{
    namespace N = P_kBackupNumSelectiveRecall;
    // The expected counts come from the elements' channel numbers, so the test holds for any
    // channel count. The output total adds mix, matrix and stereo.
    const std::int32_t inputs = std::int32_t(el(kSceneRecallSafeIn)->GetNumChannels());
    const std::int32_t outputs = std::int32_t(el(kSceneRecallSafeMix)->GetNumChannels() +
                                              el(kSceneRecallSafeMatrix)->GetNumChannels() +
                                              el(kSceneRecallSafeStereo)->GetNumChannels());
    // The master mode starts from a known 0 before the set to 1 triggers the recount.
    put(kSceneRecallSafeMaster, 0, P_kSceneRecallSafeMaster::kRecallSafeMode, 0);
    set(kSceneRecallSafeMaster, 0, P_kSceneRecallSafeMaster::kRecallSafeMode, 1);
    EXPECT_EQ(get(kBackupNumSelectiveRecall, 0, N::kActiveNumInput), inputs);
    EXPECT_EQ(get(kBackupNumSelectiveRecall, 1, N::kActiveNumInput), inputs) << "mode 1 on every input";
    EXPECT_EQ(get(kBackupNumSelectiveRecall, 0, N::kActiveNumOutput), outputs);
    set(kSceneRecallSafeMaster, 0, P_kSceneRecallSafeMaster::kRecallSafeMode, 0);
    // Setting the master back to 0 recounts both inputs and outputs to zero.
    EXPECT_EQ(get(kBackupNumSelectiveRecall, 0, N::kActiveNumInput), 0);
    EXPECT_EQ(get(kBackupNumSelectiveRecall, 0, N::kActiveNumOutput), 0);
}

// Inputs 10 and 11 are paired. Tracking on input 10 also turns it on for 11, stores both fader
// values (600 and 650) as tracking references, and resets 11's offset from 40 to 0.
TEST_F(RelatedFixture, TrackingOnCopiesBothFadersOfAPair)
{
    namespace T = P_kSetupTrackingRecallIn;
    put(kInputPair, 10, P_kInputPair::kPair, 1);
    put(kInputFader, 10, P_kInputFader::kFader, 600);
    put(kInputFader, 11, P_kInputFader::kFader, 650);
    put(kSetupTrackingRecallIn, 11, T::kTrackingOffset, 40);
    set(kSetupTrackingRecallIn, 10, T::kTrackingOn, 1);
    EXPECT_EQ(get(kSetupTrackingRecallIn, 11, T::kTrackingOn), 1);
    EXPECT_EQ(get(kBackupTrackingInputFader, 10, 0), 600);
    EXPECT_EQ(get(kBackupTrackingInputFader, 11, 0), 650);
    EXPECT_EQ(get(kSetupTrackingRecallIn, 11, T::kTrackingOffset), 0);
}

// Setting the GPI input function resets its parameter, here from 3 to 0.
TEST_F(RelatedFixture, GpiInputFunctionResetsItsParameter)
{
    put(kSetupGPIInput, 2, P_kSetupGPIInput::kGPIParam, 3);
    set(kSetupGPIInput, 2, P_kSetupGPIInput::kGPIFunc, 1);
    EXPECT_EQ(get(kSetupGPIInput, 2, P_kSetupGPIInput::kGPIParam), 0);
}

} // namespace
} // namespace relatedtest
