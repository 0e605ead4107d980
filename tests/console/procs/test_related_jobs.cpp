// Tests of the related procedures' shared jobs through the faders and strip elements that use them: pair copies,
// gangs, balance, links, fader backups, fader cue release and tracking offsets.
#include "test_relatedfixture.h"

#include "console/procs/relatedprocs.h"

namespace relatedtest {
namespace {

// ---- Pair copy

int g_inputPairCalls = 0;
// Forwards every call to the real input-pair procedure and counts it, so a test can tell how many
// times the pair procedure ran for one edit.
std::int32_t countingInputPairProc(CElement **e, ElemParamRec *r, std::uint32_t m)
{
    ++g_inputPairCalls;
    return NS_Procs::InputPairProc(e, r, m);
}

// Swaps the counting wrapper into the related-procedure table for the to-stereo element. It then
// stores the to-stereo switch as 1 on channels 6 and 7 with put, which runs no procedure, so each
// test starts with both channels on and the counter at zero.
class PairCopy : public RelatedFixture
{
protected:
    void SetUp() override
    {
        RelatedFixture::SetUp();
        const std::uint32_t index = el(kInputToStereo)->GetRelatedProcIndex();
        // Checks that the slot still holds the real procedure before replacing it, so the wrapper
        // forwards to the function the element would have run.
        ASSERT_EQ(m_related[index], &NS_Procs::InputPairProc);
        m_related[index] = &countingInputPairProc;
        // The counter is a global that outlives each test, so it is reset after the swap.
        g_inputPairCalls = 0;
        // The pair tests rely on this parameter having a nonzero pair-copy kind; the assertion
        // stops the suite early if it has none.
        ASSERT_NE(el(kInputToStereo)->GetIndPairCopyParamKind(P_kInputToStereo::kToStereoOn), 0u);
        put(kInputToStereo, 6, P_kInputToStereo::kToStereoOn, 1);
        put(kInputToStereo, 7, P_kInputToStereo::kToStereoOn, 1);
    }
};

TEST_F(PairCopy, PairedInputCopiesToThePartnerWithoutItsProcedure)
{
    put(kInputPair, 6, P_kInputPair::kPair, 1);
    put(kInputPair, 7, P_kInputPair::kPair, 1);
    // A set that changes the value returns 0. Here channel 6 goes from 1 to 0 and its paired
    // partner 7 follows.
    EXPECT_EQ(set(kInputToStereo, 6, P_kInputToStereo::kToStereoOn, 0), 0);
    EXPECT_EQ(get(kInputToStereo, 6, P_kInputToStereo::kToStereoOn), 0);
    EXPECT_EQ(get(kInputToStereo, 7, P_kInputToStereo::kToStereoOn), 0);
    EXPECT_EQ(g_inputPairCalls, 1); // channel 6 only: the write to 7 ran no procedure
}

TEST_F(PairCopy, UnpairedInputLeavesThePartner)
{
    EXPECT_EQ(set(kInputToStereo, 6, P_kInputToStereo::kToStereoOn, 0), 0);
    EXPECT_EQ(get(kInputToStereo, 7, P_kInputToStereo::kToStereoOn), 1);
}

TEST_F(PairCopy, NoRelatedProcedureWhileGroupAndPairIsOff)
{
    put(kInputPair, 6, P_kInputPair::kPair, 1);
    // With the group-and-pair switch on element 0 off, the pair procedure is not called even
    // though channel 6 is paired, and channel 7 keeps its 1.
    el(0)->SetGroupPairEnable(false);
    EXPECT_EQ(set(kInputToStereo, 6, P_kInputToStereo::kToStereoOn, 0), 0);
    EXPECT_EQ(get(kInputToStereo, 7, P_kInputToStereo::kToStereoOn), 1);
    EXPECT_EQ(g_inputPairCalls, 0);
}

TEST_F(PairCopy, SameValueRunsNoProcedure)
{
    // Writing the value already stored returns kUnchanged, and the pair procedure is never
    // reached.
    EXPECT_EQ(set(kInputToStereo, 6, P_kInputToStereo::kToStereoOn, 1), NS_Engine::kUnchanged);
    EXPECT_EQ(g_inputPairCalls, 0);
}

// ---- Gangs (the pans of inputs 4 and 5, ganged by the pan mode; the attenuator's gang is a switch)

struct GangCase
{
    const char *name;
    // 0 is off, 1 moves the partner the same way, 2 moves it the opposite way, and 3 gives it the
    // requested value.
    int mode;
    int channel, partner; // stored before the move
    // The value asked for on channel 4; the stored result can differ when the partner cannot
    // follow.
    int requested;
    int expectChannel, expectPartner;
};

class Gang : public RelatedFixture, public ::testing::WithParamInterface<GangCase>
{
};

TEST_P(Gang, MovesBothChannelsByTheMode)
{
    const GangCase &c = GetParam();
    namespace Pan = P_kInputPan;
    // The clipped cases below assume the partner's pan runs from -63 to 63.
    ASSERT_EQ(el(kInputPan)->GetIndParamMin(Pan::kChannelPan, 5), -63);
    ASSERT_EQ(el(kInputPan)->GetIndParamMax(Pan::kChannelPan, 5), 63);
    // The pan mode is stored on channel 4 only, and the edit is made on channel 4.
    put(kInputPan, 4, Pan::kPanMode, c.mode);
    put(kInputPan, 4, Pan::kChannelPan, c.channel);
    put(kInputPan, 5, Pan::kChannelPan, c.partner);
    set(kInputPan, 4, Pan::kChannelPan, c.requested);
    EXPECT_EQ(get(kInputPan, 4, Pan::kChannelPan), c.expectChannel);
    EXPECT_EQ(get(kInputPan, 5, Pan::kChannelPan), c.expectPartner);
    // The backup pan of the edited channel takes the value that was finally stored, not the
    // requested one.
    EXPECT_EQ(get(kBackupInputPan, 4, P_kBackupInputPan::kChannelPan), c.expectChannel);
}

// Traces of the cases. SameDirection: a move of +20 takes the partner from -10 to 10.
// SameDirectionClippedByThePartner: the partner at 50 can rise only 13 to reach 63, so the +30
// move is cut to +13. Reverse: the partner goes from -10 to -30. ReverseAgainstThePartnersRange:
// the partner at -63 cannot fall, so the +10 move cancels and channel 4 stays at 0. Absolute: the
// partner simply takes 25.
INSTANTIATE_TEST_SUITE_P(
    Related, Gang,
    ::testing::Values(GangCase{"Off", 0, 0, -10, 20, 20, -10},
                      GangCase{"SameDirection", 1, 0, -10, 20, 20, 10},
                      GangCase{"SameDirectionClippedByThePartner", 1, 0, 50, 30, 13, 63},
                      GangCase{"Reverse", 2, 0, -10, 20, 20, -30},
                      GangCase{"ReverseAgainstThePartnersRangeCancels", 2, 0, -63, 10, 0, -63},
                      GangCase{"Absolute", 3, 0, -40, 25, 25, 25}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RelatedFixture, AttenuatorGangMovesThePartnerTheSameWay)
{
    namespace A = P_kInputAttenuator;
    set(kInputAttenuator, 8, A::kAttGang, 1);
    // The attenuator gang is a switch of its own, and setting it on channel 8 also stores it on
    // channel 9.
    EXPECT_EQ(get(kInputAttenuator, 9, A::kAttGang), 1);
    put(kInputAttenuator, 9, A::kAtt, 200);
    set(kInputAttenuator, 8, A::kAtt, 100); // the partner can only give 40
    // The +100 move is cut to +40 because the partner at 200 stops at 240, the top of its range as
    // these expectations show.
    EXPECT_EQ(get(kInputAttenuator, 8, A::kAtt), 40);
    EXPECT_EQ(get(kInputAttenuator, 9, A::kAtt), 240);
}

// ---- Balance

TEST_F(RelatedFixture, BalanceMovesThePartnerTheOtherWayWithinItsRange)
{
    put(kMixPair, 4, P_kMixPair::kPair, 1); // a balance away from the centre needs a pair
    put(kMixPair, 5, P_kMixPair::kPair, 1);
    put(kMixBalance, 4, P_kMixBalance::kBalance, 0);
    put(kMixBalance, 5, P_kMixBalance::kBalance, 60);
    set(kMixBalance, 4, P_kMixBalance::kBalance, -10); // the partner can only give 3
    // Balance moves the partner the other way. -10 would push the partner from 60 to 70, past 63,
    // so the move is cut to 3: -3 here and 63 on the partner.
    EXPECT_EQ(get(kMixBalance, 4, P_kMixBalance::kBalance), -3);
    EXPECT_EQ(get(kMixBalance, 5, P_kMixBalance::kBalance), 63);
    set(kMixBalance, 4, P_kMixBalance::kBalance, 20);
    // From -3 to 20 is a move of +23, so the partner falls from 63 to 40. The whole move fits in
    // its range.
    EXPECT_EQ(get(kMixBalance, 4, P_kMixBalance::kBalance), 20);
    EXPECT_EQ(get(kMixBalance, 5, P_kMixBalance::kBalance), 40);
}

// A move the partner cannot fully give back is cut, whichever way it goes.
struct BalanceCut
{
    // The partner's starting balance, the value asked for on channel 4, and the two values
    // expected afterwards.
    std::int32_t partner, request, kept, partnerAfter;
};

class BalanceCuts : public RelatedFixture, public ::testing::WithParamInterface<BalanceCut>
{
};

TEST_P(BalanceCuts, MoveIsCutToThePartnersRange)
{
    const BalanceCut c = GetParam();
    put(kMixPair, 4, P_kMixPair::kPair, 1);
    put(kMixPair, 5, P_kMixPair::kPair, 1);
    put(kMixBalance, 4, P_kMixBalance::kBalance, 0);
    put(kMixBalance, 5, P_kMixBalance::kBalance, c.partner);
    set(kMixBalance, 4, P_kMixBalance::kBalance, c.request);
    EXPECT_EQ(get(kMixBalance, 4, P_kMixBalance::kBalance), c.kept);
    EXPECT_EQ(get(kMixBalance, 5, P_kMixBalance::kBalance), c.partnerAfter);
}

// Cases: partner 60 and request -10 are cut to -3 and 63. The mirror case, partner -60 and request
// 10, gives 3 and -63. A partner already at -63 cancels a +5 move. A partner at -50 has 13 to
// give, so a +10 move is kept whole and the partner reaches -60.
INSTANTIATE_TEST_SUITE_P(Balance, BalanceCuts,
                         ::testing::Values(BalanceCut{60, -10, -3, 63}, BalanceCut{-60, 10, 3, -63},
                                           BalanceCut{-63, 5, 0, -63}, BalanceCut{-50, 10, 10, -60}));

// ---- Faders: backup, partner, cue release

TEST_F(RelatedFixture, FaderWritesItsBackupAndThePairedPartner)
{
    // Only channel 2's pair flag is stored, yet channel 3 and its backup both take the fader
    // value.
    put(kInputPair, 2, P_kInputPair::kPair, 1);
    set(kInputFader, 2, P_kInputFader::kFader, 600);
    EXPECT_EQ(get(kBackupInputFader, 2, P_kBackupInputFader::kFader), 600);
    EXPECT_EQ(get(kInputFader, 3, P_kInputFader::kFader), 600);
    EXPECT_EQ(get(kBackupInputFader, 3, P_kBackupInputFader::kFader), 600);
    set(kDCAFader, 2, P_kDCAFader::kFader, 500); // DCAs have no pairs
    EXPECT_EQ(get(kBackupDCAFader, 2, P_kBackupDCAFader::kFader), 500);
    // DCA 3 keeps its starting 0, because a DCA fader move goes to its backup only.
    EXPECT_EQ(get(kDCAFader, 3, P_kDCAFader::kFader), 0);
}

// Turns fader cue release on and stores the cue of input 3 as on, so a fader move on input 3 can
// show whether it cancels the cue.
class FaderCueRelease : public RelatedFixture
{
protected:
    void SetUp() override
    {
        RelatedFixture::SetUp();
        put(kSetupCue, 0, P_kSetupCue::kFaderCueRelease, 1);
        put(kSetupCueInput, 3, P_kSetupCueInput::kCueOn, 1);
    }
};

TEST_F(FaderCueRelease, RaisingACuedFaderCancelsTheCue)
{
    set(kInputFader, 3, P_kInputFader::kFader, 100);
    EXPECT_EQ(get(kSetupCueInput, 3, P_kSetupCueInput::kCueOn), 0);
}

TEST_F(FaderCueRelease, NotWhileReleaseIsOff)
{
    put(kSetupCue, 0, P_kSetupCue::kFaderCueRelease, 0);
    set(kInputFader, 3, P_kInputFader::kFader, 100);
    EXPECT_EQ(get(kSetupCueInput, 3, P_kSetupCueInput::kCueOn), 1);
}

TEST_F(FaderCueRelease, NotInPreview)
{
    // Writes the preview key straight into the current layer with no procedure. This puts the
    // elements into preview state, as the next assertion checks.
    el(kBackupKeySelect)->SetIndParamCore(0, P_kBackupKeySelect::kKeySelectPreview, 1, kPreviewCurrent);
    ASSERT_TRUE(el(kInputFader)->IsPreviewState());
    set(kInputFader, 3, P_kInputFader::kFader, 100);
    EXPECT_EQ(get(kSetupCueInput, 3, P_kSetupCueInput::kCueOn), 1);
}

// ---- Tracking offsets

class Tracking : public RelatedFixture
{
protected:
    void SetUp() override
    {
        RelatedFixture::SetUp();
        // The table holds a level for each of the 1024 fader positions, in hundredths of a dB. The
        // helper below scans it.
        m_table = elements()[0]->GetFadDBTable();
        ASSERT_NE(m_table, nullptr);
        // Tracking is switched on for channel 0, the channel these tests move.
        put(kSetupTrackingRecallIn, 0, P_kSetupTrackingRecallIn::kTrackingOn, 1);
    }
    // The highest position whose level is at or below `level` (hundredths of a dB).
    int positionAtOrBelow(int level)
    {
        // Stays 0 when no position matches. Because the scan keeps overwriting `pos`, the last
        // matching position wins.
        int pos = 0;
        for (int p = 0; p < 1024; ++p)
            if (m_table[p] <= level)
                pos = p;
        return pos;
    }
    // Reads the tracking offset stored for channel `ch`.
    int offset(std::uint32_t ch) { return get(kSetupTrackingRecallIn, ch, P_kSetupTrackingRecallIn::kTrackingOffset); }
    const std::int16_t *m_table = nullptr;
};

TEST_F(Tracking, OffsetIsCappedAtPlus150)
{
    // The reference is near -20 dB and the raised position about 20 dB above it. That would be an
    // offset of 200 tenths, so the stored 150 shows the cap.
    const int reference = positionAtOrBelow(-2000);
    put(kBackupTrackingInputFader, 0, P_kBackupTrackingInputFader::kFader, reference);
    const int raised = positionAtOrBelow(m_table[reference] + 2000);
    // The test is only meaningful if the table really gives at least 15 dB between the two
    // positions.
    ASSERT_GE(m_table[raised] - m_table[reference], 1500);
    set(kInputFader, 0, P_kInputFader::kFader, raised);
    EXPECT_EQ(offset(0), 150);
}

TEST_F(Tracking, OffsetIsInTenthsTruncatedTowardZero)
{
    const int reference = positionAtOrBelow(-1000);
    put(kBackupTrackingInputFader, 0, P_kBackupTrackingInputFader::kFader, reference);
    // A position a few steps lower whose difference is not a whole tenth of a dB.
    int lower = reference - 1;
    // Steps down from the reference until the level difference is not a multiple of 10, stopping
    // at position 1. This makes sure truncation is exercised.
    while (lower > 1 && (m_table[reference] - m_table[lower]) % 10 == 0)
        --lower;
    const int diff = m_table[lower] - m_table[reference];
    ASSERT_LT(diff, 0);
    ASSERT_NE(diff % 10, 0);
    set(kInputFader, 0, P_kInputFader::kFader, lower);
    // The offset is the difference divided by 10, truncated toward zero. For example, a difference
    // of -37 hundredths gives -3, not -4.
    EXPECT_EQ(offset(0), -((-diff) / 10));
}

TEST_F(Tracking, BottomStopGivesMinus150AgainstAnyReference)
{
    // The reference, 700, is above the starting position of 500, and moving to the bottom stop
    // still gives -150.
    put(kInputFader, 0, P_kInputFader::kFader, 500);
    put(kBackupTrackingInputFader, 0, P_kBackupTrackingInputFader::kFader, 700);
    set(kInputFader, 0, P_kInputFader::kFader, 0);
    EXPECT_EQ(offset(0), -150);
}

TEST_F(Tracking, PairedPartnerTakesTheSameOffset)
{
    // Only channel 0 is marked paired. Moving it to the top stop gives the capped 150, and channel
    // 1 gets the same offset.
    put(kInputPair, 0, P_kInputPair::kPair, 1);
    put(kBackupTrackingInputFader, 0, P_kBackupTrackingInputFader::kFader, positionAtOrBelow(-2000));
    set(kInputFader, 0, P_kInputFader::kFader, 1023);
    EXPECT_EQ(offset(0), 150);
    EXPECT_EQ(offset(1), 150);
}

TEST_F(Tracking, NothingWhileLockedOrOff)
{
    put(kBackupTrackingInputFader, 0, P_kBackupTrackingInputFader::kFader, positionAtOrBelow(-2000));
    // The master offset lock blocks any offset. The second half then unlocks it and shows that a
    // channel with tracking off gets none either.
    put(kSetupTrackingRecallMaster, 0, P_kSetupTrackingRecallMaster::kTrackingOffsetLock, 1);
    set(kInputFader, 0, P_kInputFader::kFader, 1023);
    EXPECT_EQ(offset(0), 0);
    put(kSetupTrackingRecallMaster, 0, P_kSetupTrackingRecallMaster::kTrackingOffsetLock, 0);
    put(kSetupTrackingRecallIn, 2, P_kSetupTrackingRecallIn::kTrackingOn, 0);
    set(kInputFader, 2, P_kInputFader::kFader, 1023);
    EXPECT_EQ(offset(2), 0);
}

} // namespace
} // namespace relatedtest
