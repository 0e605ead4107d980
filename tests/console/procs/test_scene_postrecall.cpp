// Tests of the scene post-recall and post-store: unity faders on scene 0, tracking-recall faders, offsets cleared,
// cue release after a recall, the LCR indicators, the edit-undo state of the last scene and the fader-table search.
#include "test_relatedfixture.h"

#include "console/engine/ccollectionbase.h"
#include "console/procs/sceneprocs.h"

namespace relatedtest {
namespace {

// postRecall runs the post-recall procedure on the whole mixer memory for one scene, with an
// optional undo flag. table returns element 0's fader dB table.
class PostRecall : public RelatedFixture
{
protected:
    void postRecall(std::uint16_t scene, bool undo = false)
    {
        // The third field carries the scene number, the same field the post-store test sets as
        // rec.number.
        LibParamRec rec{0, 0, scene, 0, nullptr};
        NS_Procs::ScenePostRecallProc(elements(), &rec, NS_Engine::kAllConsumers, undo, true);
    }
    const std::int16_t *table() { return elements()[0]->GetFadDBTable(); }
};

// Input 9 starts at 100 and group-pair enabling starts off. Scene 0 with preference 20 set must
// move all 64 input faders to 823 and turn group-pair enabling back on.
TEST_F(PostRecall, SceneZeroWithPreference20PutsEveryInputFaderAtUnity)
{
    put(kSetupPreference, 20, P_kSetupPreference::kPreference, 1);
    put(kInputFader, 9, 0, 100);
    el(0)->SetGroupPairEnable(false); // as the pre-recall leaves it
    postRecall(0);
    EXPECT_TRUE(el(0)->GetGroupPairEnable());
    for (std::uint32_t ch = 0; ch < 64; ++ch)
        ASSERT_EQ(get(kInputFader, ch, 0), 823) << ch;
    EXPECT_EQ(get(kBackupInputFader, 9, 0), 823); // the fader's own procedure ran
}

TEST_F(PostRecall, OtherScenesLeaveTheFaders)
{
    put(kSetupPreference, 20, P_kSetupPreference::kPreference, 1);
    put(kInputFader, 9, 0, 100);
    postRecall(3);
    EXPECT_EQ(get(kInputFader, 9, 0), 100);
}

// The search scan keeps the last position that meets each bound. The assert requires a position of
// exactly -10 dB, so an offset of 30 (+3 dB) should land on the highest position at or below -7
// dB. The backup tracking fader keeps the recalled position.
TEST_F(PostRecall, TrackingOffsetMovesTheRecalledFader)
{
    const std::int16_t *t = table();
    ASSERT_NE(t, nullptr);
    // The highest position at or below -10 dB, and the answer: the highest at or below -7 dB.
    int at10 = 0, at7 = 0;
    for (int p = 0; p < 1024; ++p) {
        if (t[p] <= -1000)
            at10 = p;
        if (t[p] <= -700)
            at7 = p;
    }
    ASSERT_EQ(t[at10], -1000);
    put(kSetupTrackingRecallMaster, 0, 0, 1);
    put(kSetupTrackingRecallIn, 3, P_kSetupTrackingRecallIn::kTrackingOn, 1);
    put(kSetupTrackingRecallIn, 3, P_kSetupTrackingRecallIn::kTrackingOffset, 30);
    put(kInputFader, 3, 0, at10);
    postRecall(2);
    EXPECT_EQ(get(kInputFader, 3, 0), at7);
    EXPECT_EQ(get(kBackupTrackingInputFader, 3, 0), at10);
}

// Tracking is left off here, and the offsets seeded on input 3 and DCA 1 are cleared by the
// recall.
TEST_F(PostRecall, TrackingAndLockOffClearEveryOffset)
{
    put(kSetupTrackingRecallIn, 3, P_kSetupTrackingRecallIn::kTrackingOffset, 30);
    put(kSetupTrackingRecallDCA, 1, P_kSetupTrackingRecallDCA::kTrackingOffset, -20);
    postRecall(2);
    EXPECT_EQ(get(kSetupTrackingRecallIn, 3, P_kSetupTrackingRecallIn::kTrackingOffset), 0);
    EXPECT_EQ(get(kSetupTrackingRecallDCA, 1, P_kSetupTrackingRecallDCA::kTrackingOffset), 0);
}

// Both inputs are cued and recalled at 500, but only input 3 has a fade. Input 2's cue is
// released, while input 3 stays cued.
TEST_F(PostRecall, RecalledFaderWithoutFadeReleasesTheCue)
{
    namespace F = P_kInputFadeTime;
    put(kSetupCue, 0, P_kSetupCue::kFaderCueRelease, 1);
    for (std::uint32_t ch : {2u, 3u}) {
        put(kSetupCueInput, ch, 0, 1);
        put(kInputFader, ch, 0, 500);
    }
    for (std::uint32_t p : {F::kFadeLevelOn, F::kFadeStartOffset, F::kFadeTime})
        put(kInputFadeTime, 3, p, 1);
    postRecall(2);
    EXPECT_EQ(get(kSetupCueInput, 2, 0), 0);
    EXPECT_EQ(get(kSetupCueInput, 3, 0), 1);
}

// Indicator 0 starts with a stale 1 and no input LCR is on, so it clears. Mix 5's LCR sets
// indicator 1.
TEST_F(PostRecall, LCRIndicatorsFollowTheRecalledSwitches)
{
    put(kMixLCR, 5, P_kMixLCR::kLCROn, 1);
    put(kBackupIndicator, 0, 0, 1);
    postRecall(2);
    EXPECT_EQ(get(kBackupIndicator, 0, 0), 0);
    EXPECT_EQ(get(kBackupIndicator, 1, 0), 1);
}

// A recall stores the recall-safe switches without their procedures: the counts are rebuilt from them.
TEST_F(PostRecall, SelectiveRecallCountsFollowTheRecalledSwitches)
{
    namespace N = P_kBackupNumSelectiveRecall;
    put(kSceneRecallSafeIn, 4, P_kSceneRecallSafeIn::kRecallSafeOn, 1);
    put(kSceneRecallSafeIn, 5, P_kSceneRecallSafeIn::kRecallSafeOn, 1);
    put(kSceneRecallSafeMix, 2, P_kSceneRecallSafeMix::kRecallSafeOn, 1);
    put(kBackupNumSelectiveRecall, 0, N::kActiveNumOutput, 7); // stale from before the recall
    postRecall(4);
    // Inputs 4 and 5 give 2 for the inputs, and mix 2 gives 1 for the outputs, replacing the stale
    // 7.
    EXPECT_EQ(get(kBackupNumSelectiveRecall, 0, N::kActiveNumInput), 2);
    EXPECT_EQ(get(kBackupNumSelectiveRecall, 0, N::kActiveNumOutput), 1);
}

// Channel 4's parameter 3 on the input EQ is marked for delivery before the recall and must read 0
// afterwards.
TEST_F(PostRecall, DeliverMasksAreClearAfterwards)
{
    el(kInputEQ)->SetIndDeliverMask(4, 3, true);
    postRecall(2);
    EXPECT_EQ(el(kInputEQ)->GetIndDeliverMask(4, 3), 0);
}

// Storing scene 12 keeps the edit-undo status of 1. Storing number 500, the one the test treats as
// the last scene, resets it to 0.
TEST_F(RelatedFixture, StoringTheLastSceneResetsTheEditUndoState)
{
    namespace L = P_kBackupLibrary;
    put(kBackupLibrary, 0, L::kLibEditUndoStatus, 1);
    LibParamRec rec{0, 0, 12, 0, nullptr};
    NS_Procs::ScenePostStoreProc(elements(), &rec, NS_Engine::kAllConsumers);
    EXPECT_EQ(get(kBackupLibrary, 0, L::kLibEditUndoStatus), 1);
    rec.number = 500;
    NS_Procs::ScenePostStoreProc(elements(), &rec, NS_Engine::kAllConsumers);
    EXPECT_EQ(get(kBackupLibrary, 0, L::kLibEditUndoStatus), 0);
}

// Entry i holds -10000 + 10*i, running from -10000 up to 230. An exact level returns its index.
// Levels between entries return the lower one, so -9995 gives 0 and 225 gives 1022. A level above
// the top, such as 231, returns 1023.
TEST(FaderTableSearch, ExactLevelOrTheHighestBelow)
{
    std::int16_t t[1024];
    for (int i = 0; i < 1024; ++i)
        t[i] = std::int16_t(-10000 + 10 * i);
    EXPECT_EQ(NS_Procs::SerachFromFaderTable(t, -10000), 0);
    EXPECT_EQ(NS_Procs::SerachFromFaderTable(t, -9995), 0);
    EXPECT_EQ(NS_Procs::SerachFromFaderTable(t, -9990), 1);
    EXPECT_EQ(NS_Procs::SerachFromFaderTable(t, 230), 1023);
    EXPECT_EQ(NS_Procs::SerachFromFaderTable(t, 231), 1023);
    EXPECT_EQ(NS_Procs::SerachFromFaderTable(t, 225), 1022);
}

} // namespace
} // namespace relatedtest
