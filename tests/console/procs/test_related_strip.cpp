// Tests of the channel-strip related procedures: pair switches, comp and EQ pairing and links, EQ flat, LCR
// indicator, on switches, DCA counts and sends to paired matrices.
#include "test_relatedfixture.h"

namespace relatedtest {
namespace {

namespace Comp = P_kInputComp;
namespace EQ = P_kInputEQ;

// Mixes 5 and 6 (indexes 4 and 5) start paired, with balance and comp pairing seeded on both
// members, so unpairing from index 5 must reach its partner at index 4. Their input pan column is
// kMix0506Pan. Input 9's kMix0708Pan belongs to a pair that is not touched, so it shows that only
// the unpaired pair's column is cleared.
TEST_F(RelatedFixture, UnpairingMixFiveClearsItsPansBalancesAndCompPairs)
{
    for (std::uint32_t ch : {4u, 5u}) {
        put(kMixPair, ch, P_kMixPair::kPair, 1);
        put(kMixBalance, ch, P_kMixBalance::kBalance, 20);
        put(kMixCompPair, ch, P_kMixCompPair::kPair, 1);
    }
    // All 64 inputs are seeded, the same range the assertion loop checks, so a clear that stopped
    // partway would be caught.
    for (std::uint32_t i = 0; i < 64; ++i)
        put(kInputToMixPan, i, P_kInputToMixPan::kMix0506Pan, 10);
    put(kInputToMixPan, 9, P_kInputToMixPan::kMix0708Pan, 10);

    set(kMixPair, 5, P_kMixPair::kPair, 0);
    // ASSERT_EQ stops at the first input that was not cleared instead of reporting all 64, and
    // streaming i names that input.
    for (std::uint32_t i = 0; i < 64; ++i)
        ASSERT_EQ(get(kInputToMixPan, i, P_kInputToMixPan::kMix0506Pan), 0) << i;
    EXPECT_EQ(get(kInputToMixPan, 9, P_kInputToMixPan::kMix0708Pan), 10);
    for (std::uint32_t ch : {4u, 5u}) {
        EXPECT_EQ(get(kMixPair, ch, P_kMixPair::kPair), 0) << ch;
        EXPECT_EQ(get(kMixBalance, ch, P_kMixBalance::kBalance), 0) << ch;
        EXPECT_EQ(get(kMixCompPair, ch, P_kMixCompPair::kPair), 0) << ch;
    }
}

// Inputs 10 and 11 form a pair. Clearing the pair from input 10 alone is expected to drop the gate
// and comp pairing on both members, not only on the channel that was set.
TEST_F(RelatedFixture, UnpairingAnInputClearsGateAndCompPairsOfBoth)
{
    for (std::uint32_t ch : {10u, 11u}) {
        put(kInputPair, ch, P_kInputPair::kPair, 1);
        put(kInputGatePair, ch, P_kInputGatePair::kPair, 1);
        put(kInputCompPair, ch, P_kInputCompPair::kPair, 1);
    }
    set(kInputPair, 10, P_kInputPair::kPair, 0);
    for (std::uint32_t ch : {10u, 11u}) {
        EXPECT_EQ(get(kInputPair, ch, P_kInputPair::kPair), 0);
        EXPECT_EQ(get(kInputGatePair, ch, P_kInputGatePair::kPair), 0);
        EXPECT_EQ(get(kInputCompPair, ch, P_kInputCompPair::kPair), 0);
    }
}

// Making a comp pair copies through the partner's full set path: input 11's comp procedure then
// carries each copied value to the members of the link group it has just joined.
TEST_F(RelatedFixture, CompPairCopiesLinkAndSettingsThroughThePartnersProcedures)
{
    // Bit n-1 enables comp linking for group n, so 1 << 2 enables group 3.
    put(kSceneInputLink, 0, P_kSceneInputLink::kLinkEnableComp, 1 << 2); // group 3
    // Inputs 10 and 2 share group 3. Input 11 is not yet in any group; it joins through the
    // pairing.
    put(kInputCompLink, 10, P_kInputCompLink::kLink, 3);
    put(kInputCompLink, 2, P_kInputCompLink::kLink, 3);
    // Input 10's values differ from input 2's gain of 5, so the final values show which channel
    // each copy came from.
    put(kInputComp, 10, Comp::kCompGain, 120);
    put(kInputComp, 10, Comp::kCompThreshold, -300);
    put(kInputComp, 2, Comp::kCompGain, 5);
    // Input 11 joining group 3 first takes the settings of the group's first member (input 2); the
    // settings copied from input 10 then run input 11's comp procedure, which carries them to input 2.

    set(kInputCompPair, 10, P_kInputCompPair::kPair, 1);
    EXPECT_EQ(get(kInputCompPair, 11, P_kInputCompPair::kPair), 1);
    EXPECT_EQ(get(kInputCompLink, 11, P_kInputCompLink::kLink), 3);
    EXPECT_EQ(get(kInputComp, 11, Comp::kCompGain), 120);
    EXPECT_EQ(get(kInputComp, 11, Comp::kCompThreshold), -300);
    // Input 2 ends at 120 rather than keeping its own 5. This shows the value copied into input 11
    // carried on through the group.
    EXPECT_EQ(get(kInputComp, 2, Comp::kCompGain), 120);
    EXPECT_EQ(get(kInputComp, 2, Comp::kCompThreshold), -300);
}

// Mix 2 is the only member of group 3, so it has nobody to copy from and its own gain of 50 must
// survive the join.
TEST_F(RelatedFixture, JoiningAnEmptyLinkGroupCopiesNothing)
{
    put(kMixComp, 2, Comp::kCompGain, 50);
    set(kMixCompLink, 2, P_kMixCompLink::kLink, 3);
    EXPECT_EQ(get(kMixCompLink, 2, P_kMixCompLink::kLink), 3);
    EXPECT_EQ(get(kMixComp, 2, Comp::kCompGain), 50);
}

// Matrix 5 and stereo 0 are both already in group 4 with different gains. Mix 2 ending at 77 shows
// that the matrix, not the stereo bus, was taken as the source.
TEST_F(RelatedFixture, JoiningAGroupWhoseFirstMemberIsAMatrixCopiesFromThatMatrix)
{
    put(kMatrixCompLink, 5, P_kMatrixCompLink::kLink, 4);
    put(kMatrixComp, 5, Comp::kCompGain, 77);
    put(kStereoCompLink, 0, P_kStereoCompLink::kLink, 4);
    put(kStereoComp, 0, Comp::kCompGain, 11);
    set(kMixCompLink, 2, P_kMixCompLink::kLink, 4);
    EXPECT_EQ(get(kMixComp, 2, Comp::kCompGain), 77);
}

// Enables EQ link group 2, which holds paired inputs 4 and 5 plus input 10. Input 20 gets the same
// EQ but stays out of the group as a control. Every channel starts with all four band gains at 60
// and both HPF switches on, so a flat is visible on each value.
class EQFlat : public RelatedFixture
{
protected:
    void SetUp() override
    {
        RelatedFixture::SetUp();
        put(kSceneInputLink, 0, P_kSceneInputLink::kLinkEnableEQ, 1 << 1); // group 2
        put(kInputPair, 4, P_kInputPair::kPair, 1);
        put(kInputPair, 5, P_kInputPair::kPair, 1);
        for (std::uint32_t ch : {4u, 5u, 10u})
            put(kInputEQLink, ch, P_kInputEQLink::kLink, 2);
        for (std::uint32_t ch : {4u, 5u, 10u, 20u}) {
            put(kInputHPF, ch, P_kInputHPF::kEQHPFOn, 1);
            for (std::uint32_t p : {EQ::kEQ1G, EQ::kEQ2G, EQ::kEQ3G, EQ::kEQ4G})
                put(kInputEQ, ch, p, 60);
            put(kInputEQ, ch, EQ::kEQ1HPFOn, 1);
        }
    }
};

// kEQFlat acts as a trigger: set reports kUnchanged and the switch reads back 0. The group's band
// gains and both HPF switches are zeroed, input 20 is left alone, and the engine must not be left
// in the recalling state.
TEST_F(EQFlat, ZeroesTheLinkedGroupAndIsNeverStored)
{
    EXPECT_EQ(set(kInputEQ, 4, EQ::kEQFlat, 1), NS_Engine::kUnchanged);
    EXPECT_EQ(get(kInputEQ, 4, EQ::kEQFlat), 0);
    for (std::uint32_t ch : {4u, 5u, 10u}) {
        for (std::uint32_t p : {EQ::kEQ1G, EQ::kEQ2G, EQ::kEQ3G, EQ::kEQ4G, EQ::kEQ1HPFOn})
            EXPECT_EQ(get(kInputEQ, ch, p), 0) << ch << "/" << p;
        EXPECT_EQ(get(kInputHPF, ch, P_kInputHPF::kEQHPFOn), 0) << ch;
    }
    EXPECT_EQ(get(kInputEQ, 20, EQ::kEQ1G), 60);
    EXPECT_EQ(get(kInputHPF, 20, P_kInputHPF::kEQHPFOn), 1);
    EXPECT_FALSE(el(0)->GetRecalling());
}

// Mix EQ has its own parameter map. Bands 1, 4, 5 and 8 and the band-8 LPF switch are sampled, so
// a flat limited to four bands or to the input map would fail.
TEST_F(EQFlat, MixEQClearsEveryGain)
{
    namespace M = P_kMixEQ;
    for (std::uint32_t p : {M::kEQ1G, M::kEQ4G, M::kEQ5G, M::kEQ8G})
        put(kMixEQ, 6, p, -40);
    put(kMixEQ, 6, M::kEQ8LPFOn, 1);
    EXPECT_EQ(set(kMixEQ, 6, M::kEQFlat, 1), NS_Engine::kUnchanged);
    for (std::uint32_t p : {M::kEQ1G, M::kEQ4G, M::kEQ5G, M::kEQ8G, M::kEQ8LPFOn})
        EXPECT_EQ(get(kMixEQ, 6, p), 0) << p;
}

// A linked channel whose paired partner is in no link group: the partner follows as a pair, and
// the channels of no group are left alone.
TEST_F(EQFlat, PairedPartnerOutsideAnyGroupFollowsAloneWithoutTheUnlinkedChannels)
{
    // Input 5 leaves group 2 but stays paired with input 4.
    put(kInputEQLink, 5, P_kInputEQLink::kLink, 0);
    set(kInputEQ, 4, EQ::kEQ1G, -30);
    EXPECT_EQ(get(kInputEQ, 4, EQ::kEQ1G), -30);
    // Input 5 follows only because it is paired with input 4.
    EXPECT_EQ(get(kInputEQ, 5, EQ::kEQ1G), -30);
    // Input 10 follows through group 2.
    EXPECT_EQ(get(kInputEQ, 10, EQ::kEQ1G), -30);
    EXPECT_EQ(get(kInputEQ, 20, EQ::kEQ1G), 60);
}

// Indicator 0 tracks the input LCR switches and indicator 1 tracks the mix switches. With inputs 3
// and 8 on, turning off 3 keeps indicator 0 set, and it clears only after 8 goes off. A mix LCR
// then sets indicator 1 without touching indicator 0.
TEST_F(RelatedFixture, LCRIndicatorClearsOnlyWithTheLastChannel)
{
    namespace L = P_kInputLCR;
    set(kInputLCR, 3, L::kLCROn, 1);
    set(kInputLCR, 8, L::kLCROn, 1);
    EXPECT_EQ(get(kBackupIndicator, 0, P_kBackupIndicator::kIndicator), 1);
    set(kInputLCR, 3, L::kLCROn, 0);
    EXPECT_EQ(get(kBackupIndicator, 0, P_kBackupIndicator::kIndicator), 1);
    set(kInputLCR, 8, L::kLCROn, 0);
    EXPECT_EQ(get(kBackupIndicator, 0, P_kBackupIndicator::kIndicator), 0);
    set(kMixLCR, 2, P_kMixLCR::kLCROn, 1);
    EXPECT_EQ(get(kBackupIndicator, 1, P_kBackupIndicator::kIndicator), 1);
    EXPECT_EQ(get(kBackupIndicator, 0, P_kBackupIndicator::kIndicator), 0);
}

// Inputs 0 and 1 are paired and both are on. Turning off input 0 must switch off input 1 and zero
// both backup active-on entries. Turning input 1 back on restores both entries, so either member
// drives the pair.
TEST_F(RelatedFixture, ChannelOffOnAPairSilencesBoth)
{
    put(kInputPair, 0, P_kInputPair::kPair, 1);
    put(kInputPair, 1, P_kInputPair::kPair, 1);
    for (std::uint32_t ch : {0u, 1u}) {
        put(kInputOn, ch, P_kInputOn::kChannelOn, 1);
        put(kBackupActiveInputOn, ch, P_kBackupActiveInputOn::kChannelOn, 1);
    }
    set(kInputOn, 0, P_kInputOn::kChannelOn, 0);
    EXPECT_EQ(get(kInputOn, 1, P_kInputOn::kChannelOn), 0);
    EXPECT_EQ(el(kBackupActiveInputOn)->GetIndCurrentParam(0, 0, true), 0);
    EXPECT_EQ(el(kBackupActiveInputOn)->GetIndCurrentParam(1, 0, true), 0);
    set(kInputOn, 1, P_kInputOn::kChannelOn, 1);
    EXPECT_EQ(el(kBackupActiveInputOn)->GetIndCurrentParam(0, 0, true), 1);
    EXPECT_EQ(el(kBackupActiveInputOn)->GetIndCurrentParam(1, 0, true), 1);
}

// Five inputs, matrices 1 and 6 and stereo 2 are assigned to DCA 7, which is count index 6. Matrix
// 1 also carries bit 0, so counting must test bit 6 rather than compare the whole word. The input
// count for index 6 is seeded at a stale 9.
class DCACount : public RelatedFixture
{
protected:
    void SetUp() override
    {
        RelatedFixture::SetUp();
        for (std::uint32_t ch : {0u, 3u, 9u, 40u, 63u})
            put(kInputDCA, ch, 0, kDCA7);
        put(kMatrixDCA, 1, 0, kDCA7 | 1);
        put(kMatrixDCA, 6, 0, kDCA7);
        put(kStereoDCA, 2, 0, kDCA7);
        put(kDCAAssignNum, 6, P_kDCAAssignNum::kDCAAssignIn, 9);
    }
    static constexpr std::int32_t kDCA7 = 1 << 6; // the output DCA exception takes bits 0x40 and 0x80 only
};

// Setting mix 3 recounts only the outputs: mix 3, matrices 1 and 6 and stereo 2 give 4. The input
// count keeps its stale 9. Matrix 1's bit 0 gives DCA 1 an output count of 1.
TEST_F(DCACount, UnpairedMixCountsFour)
{
    set(kMixDCA, 3, 0, kDCA7);
    EXPECT_EQ(get(kDCAAssignNum, 6, P_kDCAAssignNum::kDCAAssignOut), 4);
    EXPECT_EQ(get(kDCAAssignNum, 6, P_kDCAAssignNum::kDCAAssignIn), 9);
    EXPECT_EQ(get(kDCAAssignNum, 0, P_kDCAAssignNum::kDCAAssignOut), 1);
}

// With mix 3 paired, the assignment is copied to partner mix 2, which raises the output count to
// 5.
TEST_F(DCACount, PairedMixCountsFive)
{
    put(kMixPair, 3, P_kMixPair::kPair, 1);
    set(kMixDCA, 3, 0, kDCA7);
    EXPECT_EQ(get(kMixDCA, 2, 0), kDCA7);
    EXPECT_EQ(get(kDCAAssignNum, 6, P_kDCAAssignNum::kDCAAssignOut), 5);
}

// An input change recounts the inputs from scratch: the five seeded inputs plus input 12 give 6,
// replacing the stale 9. Removing input 12 then gives 5.
TEST_F(DCACount, InputsCountInputsOnly)
{
    set(kInputDCA, 12, 0, kDCA7);
    EXPECT_EQ(get(kDCAAssignNum, 6, P_kDCAAssignNum::kDCAAssignIn), 6);
    set(kInputDCA, 12, 0, 0);
    EXPECT_EQ(get(kDCAAssignNum, 6, P_kDCAAssignNum::kDCAAssignIn), 5);
}

// Matrices 3 and 4 (indexes 2 and 3) are paired. Mix 6's send to matrix 3 is mirrored to matrix 4
// on the same mix. It reaches mix 7 only once mixes 6 and 7 are paired, and then on both matrices.
// Matrix 1 is unpaired, so its send never spreads to matrix 2.
TEST_F(RelatedFixture, SendToAPairedMatrixReachesBothMatricesAndThePairedSource)
{
    namespace T = P_kMixToMatrixLevel;
    put(kMatrixPair, 2, P_kMatrixPair::kPair, 1);
    set(kMixToMatrixLevel, 6, T::kToMatrix3Level, 500);
    EXPECT_EQ(get(kMixToMatrixLevel, 6, T::kToMatrix4Level), 500);
    EXPECT_EQ(get(kMixToMatrixLevel, 7, T::kToMatrix3Level), 0);
    put(kMixPair, 6, P_kMixPair::kPair, 1);
    set(kMixToMatrixLevel, 6, T::kToMatrix3Level, 600);
    EXPECT_EQ(get(kMixToMatrixLevel, 7, T::kToMatrix3Level), 600);
    EXPECT_EQ(get(kMixToMatrixLevel, 7, T::kToMatrix4Level), 600);
    set(kMixToMatrixLevel, 6, T::kToMatrix1Level, 300); // matrix 0 unpaired
    EXPECT_EQ(get(kMixToMatrixLevel, 6, T::kToMatrix2Level), 0);
}

namespace ToMix = P_kInputToMix;
// Each mix takes a block of three send parameters, so mix m's switch is its mix-1 base plus 3*m.
// For example, on(4) is kMix1On + 12.
constexpr std::uint32_t on(std::uint32_t m) { return ToMix::kMix1On + 3 * m; }
constexpr std::uint32_t pos(std::uint32_t m) { return ToMix::kMix1Pos + 3 * m; }
constexpr std::uint32_t level(std::uint32_t m) { return ToMix::kMix1Level + 3 * m; }

// Input 6 is paired with input 7, and mix 13 with mix 12. The mix-minus trigger is not stored.
// Both mixes go post to stereo, the paired inputs' sends to them turn on at level 0, and every
// other input sends at 823. Mix 14 is not touched.
TEST_F(RelatedFixture, MixMinusSilencesThePairedInputOnThePairedMix)
{
    namespace MM = P_kBackupMixMinus;
    put(kInputPair, 7, P_kInputPair::kPair, 1);
    put(kMixPair, 12, P_kMixPair::kPair, 1);
    put(kBackupMixMinus, 0, MM::kInputChannel, 7);
    put(kBackupMixMinus, 0, MM::kMixChannel, 12);
    EXPECT_EQ(set(kBackupMixMinus, 0, MM::kDoMixMinus, 1), NS_Engine::kUnchanged);
    EXPECT_EQ(get(kBackupMixMinus, 0, MM::kDoMixMinus), 0);
    for (std::uint32_t mix : {12u, 13u}) {
        EXPECT_EQ(get(kMixPostToStereo, mix, P_kMixPostToStereo::kPostToStereo), 1) << mix;
        for (std::uint32_t c : {6u, 7u}) {
            EXPECT_EQ(get(kInputToMix, c, level(mix)), 0) << c << "/" << mix; // variable mixes
            EXPECT_EQ(get(kInputToMix, c, on(mix)), 1) << c << "/" << mix;
        }
        // The sampled inputs cover both ends of the range and the neighbours of the pair.
        for (std::uint32_t c : {0u, 5u, 8u, 63u}) {
            EXPECT_EQ(get(kInputToMix, c, level(mix)), 823) << c << "/" << mix;
            EXPECT_EQ(get(kInputToMix, c, on(mix)), 1) << c << "/" << mix;
        }
    }
    EXPECT_EQ(get(kInputToMix, 0, level(14)), 0);
    EXPECT_FALSE(el(0)->GetRecalling());
}

// Mix channel 200 lies outside the mixes. The trigger is still refused without storing, and no
// send is changed.
TEST_F(RelatedFixture, MixMinusWithAChannelOutOfRangeSetsNothingUp)
{
    namespace MM = P_kBackupMixMinus;
    put(kBackupMixMinus, 0, MM::kMixChannel, 200);
    EXPECT_EQ(set(kBackupMixMinus, 0, MM::kDoMixMinus, 1), NS_Engine::kUnchanged);
    EXPECT_EQ(get(kBackupMixMinus, 0, MM::kDoMixMinus), 0);
    EXPECT_EQ(get(kInputToMix, 0, level(0)), 0);
}

// Mix 4 is given a non-zero position and mix 5 a level of 100, so both resets show. Fixing mix 4
// fixes partner mix 5, and input 3's sends to both become 823, off, at position 0. Making mix 5
// variable again frees mix 4, turns the sends on at 0, and resets the 05/06 pans.
TEST_F(RelatedFixture, FixedMixSendsAtUnityOffAndVariableOnesOnAtZero)
{
    put(kInputToMix, 3, pos(4), 1);
    put(kInputToMix, 3, level(5), 100);
    set(kMixType, 4, P_kMixType::kMixTypeFix, 1);
    EXPECT_EQ(get(kMixType, 5, P_kMixType::kMixTypeFix), 1);
    for (std::uint32_t mix : {4u, 5u}) {
        EXPECT_EQ(get(kInputToMix, 3, level(mix)), 823) << mix;
        EXPECT_EQ(get(kInputToMix, 3, on(mix)), 0) << mix;
        EXPECT_EQ(get(kInputToMix, 3, pos(mix)), 0) << mix;
    }
    put(kInputPair, 10, P_kInputPair::kPair, 1);
    put(kInputPair, 11, P_kInputPair::kPair, 1);
    put(kInputPan, 20, P_kInputPan::kChannelPan, 30);
    put(kInputToMix, 20, ToMix::kFollowPan, 1);
    set(kMixType, 5, P_kMixType::kMixTypeFix, 0);
    EXPECT_EQ(get(kMixType, 4, P_kMixType::kMixTypeFix), 0);
    EXPECT_EQ(get(kInputToMix, 3, level(4)), 0);
    EXPECT_EQ(get(kInputToMix, 3, on(4)), 1);
    // For a paired input the pan comes from pair order rather than from its own pan: input 10 goes
    // to -63 and input 11 to 63.
    EXPECT_EQ(get(kInputToMixPan, 10, P_kInputToMixPan::kMix0506Pan), -63); // paired: hard left and right
    EXPECT_EQ(get(kInputToMixPan, 11, P_kInputToMixPan::kMix0506Pan), 63);
    EXPECT_EQ(get(kInputToMixPan, 20, P_kInputToMixPan::kMix0506Pan), 30); // follows its channel pan
}

// Pan mode 3 set on input 6 is copied to partner 7 and to its backup. Leaving that mode from input
// 7 brings input 6 out too, puts the pair hard left and right, and writes -63 and 63 into every
// to-mix pan parameter from 0 to 11.
TEST_F(RelatedFixture, LeavingTiedPanModePutsThePairHardLeftAndRight)
{
    namespace Pan = P_kInputPan;
    set(kInputPan, 6, Pan::kPanMode, 3);
    EXPECT_EQ(get(kInputPan, 7, Pan::kPanMode), 3);
    EXPECT_EQ(get(kBackupInputPan, 7, P_kBackupInputPan::kPanMode), 3);
    set(kInputPan, 7, Pan::kPanMode, 0);
    EXPECT_EQ(get(kInputPan, 6, Pan::kPanMode), 0);
    EXPECT_EQ(get(kInputPan, 6, Pan::kChannelPan), -63);
    EXPECT_EQ(get(kInputPan, 7, Pan::kChannelPan), 63);
    EXPECT_EQ(get(kBackupInputPan, 6, P_kBackupInputPan::kChannelPan), -63);
    for (std::uint32_t q = 0; q < 12; ++q) {
        EXPECT_EQ(get(kInputToMixPan, 6, q), -63) << q;
        EXPECT_EQ(get(kInputToMixPan, 7, q), 63) << q;
    }
}

// Input 12 follows its channel pan, so a pan of 40 reaches the variable pair's column. The fixed
// pair's column stays at 0. Input 13 does not follow, so it stays at 0 too.
TEST_F(RelatedFixture, ToMixPansFollowTheChannelPanWhereTheInputFollows)
{
    namespace Pan = P_kInputPan;
    put(kInputToMix, 12, ToMix::kFollowPan, 1);
    put(kMixType, 2, P_kMixType::kMixTypeFix, 1); // pair 1 fixed: kFixedMixPan decides, and it is off
    set(kInputPan, 12, Pan::kChannelPan, 40);
    EXPECT_EQ(get(kInputToMixPan, 12, P_kInputToMixPan::kMix0102Pan), 40);
    EXPECT_EQ(get(kInputToMixPan, 12, P_kInputToMixPan::kMix0304Pan), 0);
    EXPECT_EQ(get(kInputToMixPan, 13, P_kInputToMixPan::kMix0102Pan), 0);
}

} // namespace
} // namespace relatedtest
