// Tests of the cue related procedures: groups replacing each other, the cue stack, pairs counted once, last-cue
// mode, key-in cues with the gate pair, indicators, solo safe and use-cue switches.
#include "test_relatedfixture.h"

namespace relatedtest {
namespace {

namespace Cue = P_kSetupCue;
// Index of the on switch, used on every cue element.
constexpr std::uint32_t kOn = 0;

// cue goes through set, so the related procedures run and move other cues, the stack and the
// indicators. The tests use put to lay out the state beforehand.
class CueTest : public RelatedFixture
{
protected:
    std::int32_t cue(std::uint32_t e, std::uint32_t ch, std::int32_t v) { return set(e, ch, kOn, v); }
    std::int32_t isOn(std::uint32_t e, std::uint32_t ch) { return get(e, ch, kOn); }
    // Channel 0 of kCueActive holds the group of the cue being heard: 1 for key-in, 2 for input
    // and 4 for mix in these tests.
    std::int32_t active() { return get(kSetupCue, 0, Cue::kCueActive); }
    // Stack slots 0 to 3 record the group that was pushed aside, and read 0 when free.
    std::int32_t slot(std::uint32_t s) { return get(kSetupCueStack, s, P_kSetupCueStack::kCueStack); }
};

// A cue of a higher group clears the input cue outright, with no stack copy and no slot used.
TEST_F(CueTest, HigherGroupClearsTheLowerWithoutStacking)
{
    cue(kSetupCueInput, 5, 1);
    EXPECT_EQ(active(), 2);
    cue(kSetupCueMix, 3, 1);
    EXPECT_EQ(isOn(kSetupCueInput, 5), 0);
    EXPECT_EQ(isOn(kSetupCueStackInput, 5), 0);
    EXPECT_EQ(isOn(kSetupCueMix, 3), 1);
    EXPECT_EQ(active(), 4);
    for (std::uint32_t s = 0; s < 4; ++s)
        EXPECT_EQ(slot(s), 0) << s;
}

// A lower-group cue pushes the mix cue onto its stack copy and records group 4 in slot 0.
// Releasing the input cue brings the mix cue back, frees the slot, and moves the lit indicator
// from channel 2 to channel 3.
TEST_F(CueTest, LowerGroupStacksTheHigherAndGivesItBack)
{
    cue(kSetupCueMix, 3, 1);
    cue(kSetupCueInput, 5, 1);
    EXPECT_EQ(isOn(kSetupCueMix, 3), 0);
    EXPECT_EQ(isOn(kSetupCueStackMix, 3), 1);
    EXPECT_EQ(slot(0), 4);
    EXPECT_EQ(active(), 2);
    EXPECT_EQ(get(kBackupIndicator, 2, P_kBackupIndicator::kIndicator), 1);

    cue(kSetupCueInput, 5, 0);
    EXPECT_EQ(isOn(kSetupCueMix, 3), 1);
    EXPECT_EQ(isOn(kSetupCueStackMix, 3), 0);
    EXPECT_EQ(slot(0), 0);
    EXPECT_EQ(active(), 4);
    EXPECT_EQ(get(kBackupIndicator, 2, P_kBackupIndicator::kIndicator), 0);
    EXPECT_EQ(get(kBackupIndicator, 3, P_kBackupIndicator::kIndicator), 1);
}

// The stacked mix cue returns only when no input cue is left, so input 9 still on keeps it stacked
// and the active group at 2.
TEST_F(CueTest, AnotherCueOfTheGroupStillOnRestoresNothing)
{
    cue(kSetupCueMix, 3, 1);
    cue(kSetupCueInput, 5, 1);
    cue(kSetupCueInput, 9, 1);
    cue(kSetupCueInput, 5, 0);
    EXPECT_EQ(isOn(kSetupCueMix, 3), 0);
    EXPECT_EQ(isOn(kSetupCueStackMix, 3), 1);
    EXPECT_EQ(active(), 2);
}

// Inputs 4 and 5 are paired, so cueing 4 also cues 5 and releasing 4 releases both. With no input
// left, the mix cue returns, which shows the pair counted as one cue.
TEST_F(CueTest, APairedInputCountsOnce)
{
    put(kInputPair, 4, P_kInputPair::kPair, 1);
    put(kInputPair, 5, P_kInputPair::kPair, 1);
    cue(kSetupCueMix, 3, 1);
    cue(kSetupCueInput, 4, 1);
    EXPECT_EQ(isOn(kSetupCueInput, 5), 1); // the pair follows
    cue(kSetupCueInput, 4, 0);
    EXPECT_EQ(isOn(kSetupCueInput, 5), 0);
    EXPECT_EQ(isOn(kSetupCueMix, 3), 1);
    EXPECT_EQ(active(), 4);
}

// In last-cue mode, a new cue clears the cues of other groups without stacking them, and mix 7,
// the partner of mix 6, comes on with it.
TEST_F(CueTest, LastCueModeKeepsOnlyTheNewCueAndItsPartner)
{
    put(kSetupCue, 0, Cue::kCueLast, 1);
    put(kMixPair, 6, P_kMixPair::kPair, 1);
    put(kMixPair, 7, P_kMixPair::kPair, 1);
    cue(kSetupCueInput, 5, 1);
    cue(kSetupCueDCA, 1, 1);
    cue(kSetupCueMix, 6, 1);
    EXPECT_EQ(isOn(kSetupCueInput, 5), 0);
    EXPECT_EQ(isOn(kSetupCueDCA, 1), 0);
    EXPECT_EQ(isOn(kSetupCueMix, 6), 1);
    EXPECT_EQ(isOn(kSetupCueMix, 7), 1);
    EXPECT_EQ(isOn(kSetupCueStackInput, 5), 0);
    for (std::uint32_t s = 0; s < 4; ++s)
        EXPECT_EQ(slot(s), 0) << s;
}

// Key-in 8 carries the gate pair flag, so its partner 9 stays on while key-in 20 and effect cue 1
// are cleared, and indicator 7 lights.
TEST_F(CueTest, KeyInCueWithTheGatePairKeepsThePartner)
{
    put(kInputGatePair, 8, P_kInputGatePair::kPair, 1);
    put(kSetupCueKeyIn, 9, kOn, 1);
    put(kSetupCueKeyIn, 20, kOn, 1);
    put(kSetupCueEffect, 1, kOn, 1);
    cue(kSetupCueKeyIn, 8, 1);
    EXPECT_EQ(isOn(kSetupCueKeyIn, 8), 1);
    EXPECT_EQ(isOn(kSetupCueKeyIn, 9), 1);
    EXPECT_EQ(isOn(kSetupCueKeyIn, 20), 0);
    EXPECT_EQ(isOn(kSetupCueEffect, 1), 0);
    EXPECT_EQ(get(kBackupIndicator, 7, P_kBackupIndicator::kIndicator), 1);
}

// When a mix cue clears the key-in cue (group 1), the input stack copy of channel 8 keeps the 1
// laid down beforehand. Clearing group 1 therefore neither writes nor erases a stack copy.
TEST_F(CueTest, ClearingGroupOneWritesNoStackCopy)
{
    put(kSetupCueStackInput, 8, kOn, 1);
    cue(kSetupCueKeyIn, 8, 1);
    EXPECT_EQ(active(), 1);
    cue(kSetupCueMix, 2, 1);
    EXPECT_EQ(isOn(kSetupCueKeyIn, 8), 0);
    EXPECT_EQ(isOn(kSetupCueStackInput, 8), 1);
    EXPECT_EQ(active(), 4);
}

// Turning solo on clears the cues, empties the stack slot, sets the active group to 0 and turns
// indicator 2 off.
TEST_F(CueTest, SoloOnClearsEveryCueAndTheStack)
{
    cue(kSetupCueMix, 3, 1);
    cue(kSetupCueInput, 5, 1);
    set(kSetupCue, 0, Cue::kSoloOn, 1);
    EXPECT_EQ(isOn(kSetupCueInput, 5), 0);
    EXPECT_EQ(slot(0), 0);
    EXPECT_EQ(active(), 0);
    EXPECT_EQ(get(kBackupIndicator, 2, P_kBackupIndicator::kIndicator), 0);
}

// DCA and mute use-cue switches exclude each other and the other switches. DCA sets the key select
// to 2 and clears InEQ; mute then sets it to 1 and clears DCA.
TEST_F(CueTest, UseCueSelectsTheMuteOrDCAGroupExclusively)
{
    namespace U = P_kBackupUseCue;
    put(kBackupUseCue, 0, U::kUseCueInEQ, 1);
    set(kBackupUseCue, 0, U::kUseCueDCA, 1);
    EXPECT_EQ(get(kBackupKeySelect, 0, P_kBackupKeySelect::kKeySelectMuteDCAGroup), 2);
    EXPECT_EQ(get(kBackupUseCue, 0, U::kUseCueInEQ), 0);
    set(kBackupUseCue, 0, U::kUseCueMute, 1);
    EXPECT_EQ(get(kBackupKeySelect, 0, P_kBackupKeySelect::kKeySelectMuteDCAGroup), 1);
    EXPECT_EQ(get(kBackupUseCue, 0, U::kUseCueDCA), 0);
}

// Only channel 2 has the pair flag, so solo safe on 2 also sets 3. No pair flag is set on 4 or 5,
// so solo safe on 5 leaves 4 at 0.
TEST_F(CueTest, SoloSafeFollowsThePairInCurrentMemory)
{
    put(kMixPair, 2, P_kMixPair::kPair, 1);
    set(kSetupSoloSafeMix, 2, P_kSetupSoloSafeMix::kSoloSafe, 1);
    EXPECT_EQ(get(kSetupSoloSafeMix, 3, P_kSetupSoloSafeMix::kSoloSafe), 1);
    set(kSetupSoloSafeMix, 5, P_kSetupSoloSafeMix::kSoloSafe, 1);
    EXPECT_EQ(get(kSetupSoloSafeMix, 4, P_kSetupSoloSafeMix::kSoloSafe), 0);
}

} // namespace
} // namespace relatedtest
