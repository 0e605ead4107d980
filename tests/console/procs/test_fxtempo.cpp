// Tests of effect tempo synchronisation: note and BPM arithmetic, limits, and BPM changes of a unit.
#include "test_fxfixture.h"

#include "console/procs/fxtempo.h"

using namespace NS_Effect;

namespace fxtest {
namespace {

TEST(FxTempoArithmetic, NotesAndDelays)
{
    EXPECT_EQ(dlyToNote(5000, 120), 9); // one beat: the quarter note
    EXPECT_EQ(noteToDelay(9, 120), 5000u);
    EXPECT_EQ(dlyToNote(0, 120), 0);
    EXPECT_EQ(modToNote(0, 120), 12);
    EXPECT_EQ(bpmToDelay(240, 120, 5000), 2500u);
    EXPECT_EQ(bpmToDelay(60, 120, 5000), 10000u);
    EXPECT_EQ(dlyMaxToBpm(27300, 120, 20000), 87);
    EXPECT_EQ(bpmToDelay(87, 120, 20000), 27586u);
    EXPECT_EQ(noteToMod(7, 120), 39u); // modulation note 7 is 48 ticks: a rate of 40, word 39
    EXPECT_EQ(modToNote(39, 120), 7);
}

// A delay scaled to a new tempo rounds to the nearest word, halves up.
struct TempoDelay
{
    int newBpm, baseBpm;
    std::uint32_t delay, scaled;
};

class FxTempoDelayRounding : public ::testing::TestWithParam<TempoDelay>
{
};

TEST_P(FxTempoDelayRounding, RoundsToTheNearestHalfUp)
{
    const TempoDelay c = GetParam();
    EXPECT_EQ(bpmToDelay(c.newBpm, c.baseBpm, c.delay), c.scaled);
}

INSTANTIATE_TEST_SUITE_P(FxTempoArithmetic, FxTempoDelayRounding,
                         ::testing::Values(TempoDelay{110, 120, 1000, 1091}, // 1090.9
                                           TempoDelay{90, 120, 1000, 1333},  // 1333.3
                                           TempoDelay{80, 120, 1, 2},        // 1.5
                                           TempoDelay{160, 120, 2, 2}));     // 1.5

TEST(FxTempoArithmetic, OutOfRangeInputsNeverDivideByZero)
{
    EXPECT_EQ(noteToDelay(20, 120), noteToDelay(14, 120)); // note indices are kept in range
    EXPECT_EQ(noteToDelay(-3, 120), 0u);
    EXPECT_EQ(noteToMod(13, 120), noteToMod(12, 120));
    EXPECT_EQ(bpmToMod(240, 0, 99), bpmToMod(240, 25, 99)); // a BPM of 0 counts as 25
    EXPECT_EQ(bpmToDelay(0, 120, 5000), bpmToDelay(25, 120, 5000));
    EXPECT_EQ(dlyToNote(5000, 1000), dlyToNote(5000, 300));
    const std::uint32_t delays[3] = {5, 90, 7};
    EXPECT_EQ(compareDly(delays, 3), 90u);
    EXPECT_EQ(compareDly(delays, 0), 0u);
}

class FxTempoTest : public EffectFixture
{
protected:
    // MONO DELAY on unit 0 at 120 BPM with the delay at 20000 (position 0), SYNC (position 10) as given.
    void monoDelay(bool sync)
    {
        setType(0, 7);
        setBpm(0, 120);
        disp().InitTempoPrmBase(0);
        if (sync) {
            ASSERT_EQ(disp().SetParam(0, 10, 1, 0x1FFF), 1);
        }
        ASSERT_EQ(disp().SetParam(0, 0, 20000, 0x1FFF), 1);
    }
};

TEST_F(FxTempoTest, NoteFollowsTheDelayWhileSynchronised)
{
    monoDelay(true);
    EXPECT_EQ(word(0, 7), dlyToNote(20000, 120));
    EXPECT_EQ(base()->GetIndParamCore(0, Base::kEffectTempoBasePrm1, kPreviewCurrent), 1);
    EXPECT_EQ(base()->GetIndParamCore(0, Base::kEffectTempoBasePrm2, kPreviewCurrent), 3616);
    EXPECT_EQ(base()->GetIndParamCore(0, Base::kEffectTempoBaseBPM, kPreviewCurrent), 120);
    // Choosing the quarter note sets the delay of one beat.
    EXPECT_EQ(disp().SetParam(0, 11, 9, 0x1FFF), 1);
    EXPECT_EQ(shown(0, 0), 5000);
}

TEST_F(FxTempoTest, BpmIsLimitedSoThatTheDelayFits)
{
    monoDelay(true);
    EXPECT_EQ(disp().SetParam(0, 66, 60, 0x1FFF), 1);
    EXPECT_EQ(bpm(0), 87);
    EXPECT_EQ(shown(0, 0), 27300); // 27586 clipped to the maximum
}

TEST_F(FxTempoTest, WithoutSyncOnlyTheBpmChanges)
{
    monoDelay(false);
    EXPECT_EQ(disp().SetParam(0, 66, 60, 0x1FFF), 1);
    EXPECT_EQ(bpm(0), 87);
    EXPECT_EQ(shown(0, 0), 20000);
}

TEST_F(FxTempoTest, BpmRequestsAreTakenIntoRange)
{
    setType(0, 7);
    setBpm(0, 120);
    disp().InitTempoPrmBase(0);
    EXPECT_EQ(disp().SetParam(0, 66, 10, 0x1FFF), 1);
    EXPECT_EQ(bpm(0), 25);
    EXPECT_EQ(disp().SetParam(0, 66, 500, 0x1FFF), 1);
    EXPECT_EQ(bpm(0), 300);
}

TEST_F(FxTempoTest, ANoteTooLongForTheDelayTakesTheLongestThatFits)
{
    setType(0, 8); // STEREO DELAY: one-word delays of at most 13500, notes at offsets 8 and 9
    setBpm(0, 30);
    disp().InitTempoPrmBase(0);
    FX_PRM buf;
    disp().SetPrmBuf(0, &buf);
    EXPECT_EQ(checkTempoRange(1, buf, 14, 30), dlyToNote(13500, 30));
    EXPECT_EQ(checkTempoRange(1, buf, 1, 30), 1);
}

// A tempo base whose BPM was never set (0) counts as set at the unit's current BPM.
TEST_F(FxTempoTest, TempoBaseOfZeroTakesTheCurrentBpm)
{
    setType(0, 12); // CHORUS: modulation rate at offset 0, SYNC at position 16
    setBpm(0, 120);
    setWord(0, 0, 99);
    setWord(0, 12, 1);
    disp().InitTempoPrmBase(0);
    base()->SetIndParamCore(0, Base::kEffectTempoBaseBPM, 0, kPreviewCurrent);
    EXPECT_EQ(disp().SetParam(0, 66, 240, 0x1FFF), 1);
    EXPECT_EQ(bpm(0), 240);
    EXPECT_EQ(word(0, 0), std::int32_t(bpmToMod(240, 120, 99))); // twice the rate
}

TEST_F(FxTempoTest, TypesWithoutTempoRowRefuseBpm)
{
    FX_PRM buf;
    disp().SetPrmBuf(0, &buf); // REVERB HALL
    EXPECT_EQ(disp().UpdateTempoData(0, 120, &buf), 2);
    EXPECT_EQ(disp().SetParam(0, 66, 120, 0x1FFF), 4); // the BPM control does not exist for it
}

} // namespace
} // namespace fxtest
