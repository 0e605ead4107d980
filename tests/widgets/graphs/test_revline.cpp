// Tests of RevLine: prototype tables, the time warp, warped levels and the knob conversions both ways.
#include "widgets/graphs/reverbutils.h"
#include "widgets/graphs/revline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Quiet NaN passed to the level reads and knob inverses, where each test expects table entry 0 or
// a limit rather than a value computed from NaN.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// One family's base settings plus the table length its prepared line must build; kHall, kRoom and
// kPlate are the three instances the parameterised suite runs over.
struct FamilyBase
{
    const char *name;
    // family selects the prototype records and the base reverb time; roomSize, revTimeIndex and
    // decay are passed to preparedLine as both the base and the current value.
    short family, roomSize, revTimeIndex, decay;
    // Expected tableLength() once the line is prepared, checked by TableHasOneEntryPerMillisecond.
    int tableLength;
};

// The families as the reverb shape prepares them: reference room size, base reverb-time index, base decay.
constexpr FamilyBase kHall{"Hall", 0, 30, 26, 51, 1909};
constexpr FamilyBase kRoom{"Room", 1, 19, 2, 26, 517};
constexpr FamilyBase kPlate{"Plate", 2, 15, 25, 0, 2113};

// A line prepared in the shape's order and set to its family's base values.
std::unique_ptr<RevLine> preparedLine(const FamilyBase &f)
{
    // The same values go in as base values and as current values, so every warp factor comes out
    // at 1; AtBaseValuesTheWarpIsTheIdentity depends on this.
    auto line = std::make_unique<RevLine>();
    const RevPrototype p = revPrototype(f.family);
    line->SetEnvelope(p.attack, p.release, p.count);
    line->SetSampleRate(44100.0f);
    line->SetAtkMaxAdress();
    line->SetReleaseRate();
    // The base reverb time and base decay are set before the current reverb time, room size and
    // decay that are compared with them.
    line->SetBaseRevTime(f.family, f.roomSize, f.revTimeIndex);
    line->SetBaseDecayInit(f.decay);
    line->SetReverbTime(f.revTimeIndex);
    line->SetRoomSize(f.roomSize);
    line->SetDecayTime(f.decay);
    return line;
}

// Builds a fresh prepared line for each test, so setter calls made in one test never carry over
// into another.
class RevLineFamily : public testing::TestWithParam<FamilyBase>
{
protected:
    void SetUp() override { line = preparedLine(GetParam()); }
    std::unique_ptr<RevLine> line;
};

TEST_P(RevLineFamily, TableHasOneEntryPerMillisecond)
{
    // The table length must match the family's expected count exactly.
    EXPECT_EQ(line->tableLength(), GetParam().tableLength);
    // Entry 0 continues the first step backwards.
    EXPECT_FLOAT_EQ(line->tableEntry(0), 2 * line->tableEntry(1) - line->tableEntry(2));
    // CalcEnvelope(0) computes entry 0 directly and must agree with the stored table, including
    // its backward extrapolation.
    EXPECT_FLOAT_EQ(line->CalcEnvelope(0), line->tableEntry(0));
}

TEST_P(RevLineFamily, AtBaseValuesTheWarpIsTheIdentity)
{
    // At base values the decay starts where the attack ends, and every slope is 1 and every offset
    // 0, so warped time equals real time.
    EXPECT_NEAR(line->decayStart(), line->attackTime(), 1e-3f);
    EXPECT_NEAR(line->preDecaySlope(), 1.0f, 1e-6f);
    for (int b = 0; b < 3; ++b) {
        EXPECT_NEAR(line->bandSlope(b), 1.0f, 1e-6f) << b;
        EXPECT_NEAR(line->bandOffset(b), 0.0f, 1e-3f) << b;
    }
    // Every 37th millisecond, band 1's level must equal the raw table entry, which shows the
    // identity holds for levels and not only for the factors.
    for (int t = 1; t < line->tableLength(); t += 37)
        EXPECT_FLOAT_EQ(line->GetEnvelope(1, float(t)), line->tableEntry(t)) << t;
}

TEST_P(RevLineFamily, BeyondTheTableTheLevelFallsAtTheLastRate)
{
    // n is one past the last index, so reading at time n already lies beyond the table.
    const int n = line->tableLength();
    const float last = line->tableEntry(n - 1);
    // Identity warp: position = time.
    EXPECT_FLOAT_EQ(line->GetEnvelope(2, float(n)), last);
    // 8.6859 is 20/ln 10 and turns the release rate into dB per ms. For example, a rate of −0.001
    // gives about −0.0087 dB/ms, so the level 100 ms later is about 0.87 dB below the last entry.
    const float rateDbPerMs = line->releaseRate() * 8.685889638f;
    // A negative rate is required; otherwise the extrapolated level would rise past the end of the
    // table.
    EXPECT_LT(rateDbPerMs, 0.0f);
    EXPECT_NEAR(line->GetEnvelope(2, float(n) + 100.0f), last + rateDbPerMs * 100.0f, 1e-3f);
    // Before the prototype's start: entry 0; not a number: entry 0 as well, never an index from NaN.
    EXPECT_FLOAT_EQ(line->GetEnvelope(0, -50.0f), line->tableEntry(0));
    EXPECT_FLOAT_EQ(line->GetEnvelope(0, kNaN), line->tableEntry(0));
}

TEST_P(RevLineFamily, ReverbTimeKnobMapsBackToItsIndex)
{
    // Checks all 32 room sizes, three initial delays and every reverb-time index. Converting index
    // → knob position → index must give back the same index each time, whatever the room and
    // delay.
    for (short room = 0; room <= 31; ++room) {
        line->SetRoomSize(room);
        for (float delay : {0.0f, 37.5f, 125.0f}) {
            line->SetInitialDelay(delay);
            for (short i = 0; i < ReverbUtils::kReverbTimeCount; ++i) {
                line->SetReverbTime(i);
                EXPECT_EQ(line->GetReverbTimeParam(line->GetReverbTimeEditNob()), i)
                    << "room " << room << " delay " << delay << " index " << i;
            }
        }
    }
}

TEST_P(RevLineFamily, RoomSizeKnobMapsBackToItsSize)
{
    // A 20 ms delay is used; every room size 0 … 31 must survive the knob and its inverse.
    line->SetInitialDelay(20.0f);
    for (short room = 0; room <= 31; ++room) {
        line->SetRoomSize(room);
        EXPECT_EQ(line->GetRoomSizeParam(line->GetIRoomSizeEditNob()), room) << room;
    }
}

TEST_P(RevLineFamily, DecayKnobMapsBackToItsDecay)
{
    line->SetInitialDelay(20.0f);
    // Covers the full decay range 0 … 63.
    for (short decay = 0; decay <= 63; ++decay) {
        line->SetDecayTime(decay);
        // The decay start is capped at 40 % of the reverb knob time less the 20 ms delay. A knob
        // at 520 ms gives a cap of 0.4·500 = 200 ms. The factor 0.9999 absorbs float error, and
        // decays that reach the cap are skipped because they cannot be inverted.
        if (line->decayStart() >= 0.4f * (line->GetReverbTimeEditNob() - 20.0f) * 0.9999f)
            continue; // limited: several decays share the 40 % position
        EXPECT_EQ(line->GetDecayParam(line->GetDecayEditNob()), decay) << decay;
    }
}

TEST_P(RevLineFamily, RatioKnobsMapBackToTheirRatios)
{
    // With a 10 ms delay, every reverb time is checked against low ratios 1 … 14 and high ratios 1
    // … 10. These match the upper limits in TimesAtOrBeforeTheInitialDelayGiveTheLimits.
    line->SetInitialDelay(10.0f);
    for (short i = 0; i < ReverbUtils::kReverbTimeCount; ++i) {
        line->SetReverbTime(i);
        for (short r = 1; r <= 14; ++r) {
            line->SetLowRatio(r);
            EXPECT_EQ(line->GetLowRatioParam(line->GetLowRatioNob()), r) << i << " " << r;
            // The high ratio only goes to 10; GetHighRatioParam(1e9f) returns 10.
            if (r <= 10) {
                line->SetHighRatio(r);
                EXPECT_EQ(line->GetHighRatioParam(line->GetHighRatioNob()), r) << i << " " << r;
            }
        }
    }
}

TEST_P(RevLineFamily, TimesAtOrBeforeTheInitialDelayGiveTheLimits)
{
    // With a 50 ms delay, times at the delay, before it, far before it and NaN all give the lowest
    // settings. Room, decay and reverb-time index return 0; the ratios return 1, because their
    // range starts at 1.
    line->SetInitialDelay(50.0f);
    for (float x : {50.0f, 10.0f, -1e9f, kNaN}) {
        EXPECT_EQ(line->GetRoomSizeParam(x), 0) << x;
        EXPECT_EQ(line->GetRoomSizeParam_Float(x), 0.0f) << x;
        EXPECT_EQ(line->GetDecayParam(x), 0) << x;
        EXPECT_EQ(line->GetHighRatioParam(x), 1) << x;
        EXPECT_EQ(line->GetLowRatioParam(x), 1) << x;
        EXPECT_EQ(line->GetHighRatioParam_Float(x), 1.0f) << x;
        EXPECT_EQ(line->GetReverbTimeParam(x), 0) << x;
    }
    // A time far beyond any entry gives the top of each range: 31, 63, 10, 14 and 69.
    EXPECT_EQ(line->GetRoomSizeParam(1e9f), 31);
    EXPECT_EQ(line->GetRoomSizeParam_Float(1e9f), 31.0f);
    EXPECT_EQ(line->GetDecayParam(1e9f), 63);
    EXPECT_EQ(line->GetHighRatioParam(1e9f), 10);
    EXPECT_EQ(line->GetLowRatioParam(1e9f), 14);
    EXPECT_EQ(line->GetLowRatioParam_Float(1e9f), 14.0f);
    EXPECT_EQ(line->GetReverbTimeParam(1e9f), 69);
}

// Names each instance after its family, so a failure reads as …/Hall, …/Room or …/Plate.
INSTANTIATE_TEST_SUITE_P(Families, RevLineFamily, testing::Values(kHall, kRoom, kPlate),
                         [](const auto &info) { return std::string(info.param.name); });

// Levels computed by hand from the prototype records (20·log10 of amplitude).
struct LevelCase
{
    const char *name;
    FamilyBase family;
    // ms is used both as the CalcEnvelope argument and as the table index.
    long ms;
    double db;
};

class PrototypeLevelTest : public testing::TestWithParam<LevelCase> {};

TEST_P(PrototypeLevelTest, MatchesTheRecords)
{
    // Both the direct computation and the stored entry must match the hand-computed level within
    // 1e-3 dB.
    const auto line = preparedLine(GetParam().family);
    EXPECT_NEAR(line->CalcEnvelope(GetParam().ms), GetParam().db, 1e-3);
    EXPECT_NEAR(line->tableEntry(int(GetParam().ms)), GetParam().db, 1e-3);
}

// Each expected level is 20·log10 of the amplitude written beside it, taken at one millisecond in
// one prototype segment.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrototypeLevelTest,
    testing::Values(LevelCase{"HallFourthSegment", kHall, 500, 79.902552}, // 10426·exp(−2.859895e-5·1851)
                    LevelCase{"RoomFirstSegment", kRoom, 100, 84.214442},  // 24015·exp(−2.44e-4·1602)
                    LevelCase{"PlateAttack", kPlate, 20, 83.106355}),     // 882·16.212469
    [](const auto &info) { return std::string(info.param.name); });

TEST(RevLine, ReverbTimeFromTimeRoundsToTheNearestEntry)
{
    // Rounding goes to the nearest entry. 2040 ms is 40 ms above 2.0 s and 60 ms below 2.1 s, so
    // it gives 17. At exactly 2050 ms the lower index wins.
    auto line = preparedLine(kHall);
    // 2040 ms is 0.04 s above entry 17 (2.0 s), 2060 ms nearer entry 18 (2.1 s).
    EXPECT_EQ(line->GetReverbTimeParam(2040.0f), 17);
    EXPECT_EQ(line->GetReverbTimeParam(2050.0f), 17); // tie: lower
    EXPECT_EQ(line->GetReverbTimeParam(2060.0f), 18);
    EXPECT_EQ(line->GetReverbTimeParam(2000.0f), 17);
    // Between the first two entries as well: 390 ms is nearer 0.4 s than 0.3 s.
    EXPECT_EQ(line->GetReverbTimeParam(390.0f), 1);
    EXPECT_EQ(line->GetReverbTimeParam(340.0f), 0);
    // At the top of the table, 29000 ms gives the last index 69 and 26000 ms gives 68.
    EXPECT_EQ(line->GetReverbTimeParam(29000.0f), 69);
    EXPECT_EQ(line->GetReverbTimeParam(26000.0f), 68);
}

TEST(RevLine, DecayFarAboveBaseStartsTheDecayAtFortyPercent)
{
    // Decay 63 is far above the room's base decay of 26. With no delay the start hits the cap: 0.4
    // × the room's 500 ms base reverb time = 200 ms.
    auto line = preparedLine(kRoom);
    line->SetDecayTime(63);
    EXPECT_FLOAT_EQ(line->decayStart(), 0.4f * 500.0f);
}

TEST(RevLine, RatioKnobsBelowTheDelayAndFarRight)
{
    auto line = preparedLine(kRoom);
    // A time (40 ms) before the 80 ms delay gives the minimum ratio; huge times give the maxima 10
    // and 14.
    line->SetInitialDelay(80.0f);
    EXPECT_EQ(line->GetHighRatioParam(40.0f), 1);
    EXPECT_EQ(line->GetHighRatioParam(1e6f), 10);
    EXPECT_EQ(line->GetLowRatioParam(1e6f), 14);
}

TEST(RevLine, BandRatiosStretchTheirBandsOnly)
{
    auto line = preparedLine(kHall);
    // Each slope is the reciprocal of its band's ratio. Ratio 2 gives slope 0.5, so band 0 moves
    // through the table at half speed; ratio 0.5 gives slope 2.
    line->SetBandRatios(2.0f, 1.0f, 0.5f);
    // CalcRatio is called explicitly after SetBandRatios before the slopes are read.
    line->CalcRatio();
    EXPECT_FLOAT_EQ(line->bandSlope(0), 0.5f);
    EXPECT_FLOAT_EQ(line->bandSlope(1), 1.0f);
    EXPECT_FLOAT_EQ(line->bandSlope(2), 2.0f);
    // Every band passes through the end of the attack at the decay start.
    for (int b = 0; b < 3; ++b)
        EXPECT_NEAR(line->bandSlope(b) * line->decayStart() + line->bandOffset(b), line->attackTime(), 1e-3f);
    // A slower band lies above a faster one later in the decay.
    EXPECT_GT(line->GetEnvelope(0, 1500.0f), line->GetEnvelope(2, 1500.0f));
}

TEST(RevLine, ZeroBandRatioStaysFinite)
{
    auto line = preparedLine(kHall);
    // Zero, NaN and negative ratios must still give a finite slope and offset, and a level at 1000
    // ms that is a number and below 0 dB.
    line->SetBandRatios(0.0f, kNaN, -1.0f);
    line->CalcRatio();
    for (short b = 0; b < 3; ++b) {
        EXPECT_TRUE(std::isfinite(line->bandSlope(b))) << b;
        EXPECT_TRUE(std::isfinite(line->bandOffset(b))) << b;
        const float level = line->GetEnvelope(b, 1000.0f);
        EXPECT_FALSE(std::isnan(level)) << b;
        EXPECT_LT(level, 0.0f) << b;
    }
}

TEST(RevLine, SettersKeepIndicesInTheirTables)
{
    auto line = preparedLine(kPlate);
    // Out-of-range values are limited to their tables: 300 → 69, −3 → 0, −32768 → room 0, 500 →
    // decay 63.
    line->SetReverbTime(300);
    EXPECT_EQ(line->reverbTimeIndex(), 69);
    line->SetReverbTime(-3);
    EXPECT_EQ(line->reverbTimeIndex(), 0);
    line->SetRoomSize(-32768);
    EXPECT_EQ(line->roomSize(), 0);
    // Even at room 0 the decay start stays positive and the pre-decay slope stays finite.
    EXPECT_GT(line->decayStart(), 0.0f);
    EXPECT_TRUE(std::isfinite(line->preDecaySlope()));
    line->SetDecayTime(500);
    EXPECT_EQ(line->decay(), 63);
}

TEST(RevLine, NewLineHasNoTable)
{
    // A default line has no table, reads level 0, uses 44100 Hz and has a pre-decay slope of 1.
    RevLine line;
    EXPECT_EQ(line.tableLength(), 0);
    EXPECT_EQ(line.GetEnvelope(1, 100.0f), 0.0f);
    EXPECT_EQ(line.sampleRate(), 44100.0f);
    EXPECT_EQ(line.preDecaySlope(), 1.0f);
    // With no base values set, CalcRatio must still leave the slope finite.
    line.CalcRatio(); // no base values: stays usable
    EXPECT_TRUE(std::isfinite(line.preDecaySlope()));
    // Null record pointers with a count of 5 still leave the table empty.
    line.SetEnvelope(nullptr, nullptr, 5);
    EXPECT_EQ(line.tableLength(), 0);
}

} // namespace
