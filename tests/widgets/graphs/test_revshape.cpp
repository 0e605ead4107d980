// Tests of RevShape: parameter limits, the family switch, envelope lines and the filter and reverb-time curves.
#include "widgets/graphs/reverbutils.h"
#include "widgets/graphs/revshape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

// The reference responses use this rate; the tests can only pass if the shape designs its filters
// for the same rate.
constexpr double kFs = 44100.0;

// ---- Independent responses, written from the filters' analog and difference-equation forms ---------

// One-pole smoothers in dB: low-pass y = a·x + (1 − a)·y[n−1]; high-pass y = (1 − a/2)·(x − x[n−1] + y[n−1]).
double onePoleDb(double fc, double f, bool highPass)
{
    // a is the one-pole coefficient 1 − e^(−2π·fc/fs). For example, fc = 1000 Hz gives a ≈ 1 −
    // e^(−0.1425) ≈ 0.133.
    const double a = 1.0 - std::exp(-2.0 * std::numbers::pi * fc / kFs);
    // zi is z⁻¹ on the unit circle at frequency f.
    const std::complex<double> zi = std::polar(1.0, -2.0 * std::numbers::pi * f / kFs);
    // Both transfer functions follow from the difference equations above. The high-pass one has a
    // zero at DC, since 1 − zi = 0 at f = 0.
    const std::complex<double> h = highPass ? (1.0 - a / 2.0) * (1.0 - zi) / (1.0 - (1.0 - a / 2.0) * zi)
                                            : a / (1.0 - (1.0 - a) * zi);
    // |h|² in dB; norm gives the squared magnitude, hence the factor 10.
    return 10.0 * std::log10(std::norm(h));
}

// First-order shelves as analog sections in s, evaluated at the prewarped frequency (the bilinear
// transform maps f exactly onto s = j·tan(π·f/fs)). High shelf form B, low shelf form A.
double shelfGain(double f0, double gainDb, double f, bool high)
{
    // The corner frequency is prewarped with the same tangent as the evaluation frequency, so the
    // analog sections match the bilinear designs exactly.
    const double t = std::tan(std::numbers::pi * f0 / kFs);
    const std::complex<double> s(0.0, std::tan(std::numbers::pi * f / kFs));
    // v is the linear gain of |gainDb| and the sign picks the boost or cut form. Each form tends
    // to v or 1/v on its shelf side and to 1 on the other side; for example, the low boost is v at
    // s = 0 and 1 as s grows.
    const double v = std::pow(10.0, std::fabs(gainDb) / 20.0);
    std::complex<double> h;
    if (high)
        h = gainDb >= 0 ? v * (s + t) / (s + v * t) : (s / v + t) / (s + t);
    else
        h = gainDb >= 0 ? (s + v * t) / (s + t) : (s + t) / (s + v * t);
    return std::abs(h);
}

// Reverb-time gain of the two shelves at f for ratios in tenths.
double ratioGain(short highRatio, short lowRatio, double lowShelfHz, double f)
{
    // A ratio r in tenths becomes a shelf gain of 20·log10(r/10) dB. r = 10 gives 0 dB, r = 5
    // about −6.02 dB and r = 14 about +2.92 dB. The high shelf is fixed at 4000 Hz.
    return shelfGain(4000.0, 20.0 * std::log10(highRatio * 0.1), f, true)
        * shelfGain(lowShelfHz, 20.0 * std::log10(lowRatio * 0.1), f, false);
}

double curveHz(long i, long n)
{
    // Point i of n lies at 20·1000^(i/n) Hz on a log axis from 20 Hz towards 20 kHz. For example,
    // i = 60 of 120 gives about 632 Hz.
    return 20.0 * std::pow(1000.0, double(i) / double(n));
}

// A shape with the graph's typical values, hall family.
struct ShapeFixture : testing::Test
{
    void SetUp() override
    {
        // These are the kHall base values, so the hall line starts with an identity warp. Ratios
        // of 10 give 0 dB shelves.
        shape.SetReverbType(RevShape::Hall);
        shape.SetReverbTime_param(26);
        shape.SetInitialDelay_param(0);
        shape.SetRoomSize(30);
        shape.SetDecay(51);
        // HPF 0 and LPF 60 are the widest settings; the envelope tests treat them as 20 Hz and 20
        // kHz cutoffs.
        shape.SetHPF_param(0);
        shape.SetLPF_param(60);
        shape.SetLowFreq_param(14); // 100 Hz
        shape.SetHighRatio_param(10);
        shape.SetLowRatio_param(10);
        shape.SetMix(64);
    }
    RevShape shape;
};

// ---- Setters limit their values ------------------------------------------------------------------

struct LimitCase
{
    const char *name;
    // Pointers to member functions let a single test body drive each setter and its getter.
    void (RevShape::*set)(short);
    short (RevShape::*get)() const;
    short in;
    short stored;
};

class SetterLimitTest : public testing::TestWithParam<LimitCase> {};

TEST_P(SetterLimitTest, StoresTheLimitedValue)
{
    RevShape shape;
    const LimitCase &c = GetParam();
    (shape.*c.set)(c.in);
    EXPECT_EQ((shape.*c.get)(), c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetterLimitTest,
    testing::Values(
        LimitCase{"LpfBelow", &RevShape::SetLPF_param, &RevShape::lpf, 10, 34},
        LimitCase{"LpfAbove", &RevShape::SetLPF_param, &RevShape::lpf, 61, 60},
        LimitCase{"HpfBelow", &RevShape::SetHPF_param, &RevShape::hpf, -5, 0},
        LimitCase{"HpfAbove", &RevShape::SetHPF_param, &RevShape::hpf, 53, 52},
        LimitCase{"HighRatioZero", &RevShape::SetHighRatio_param, &RevShape::highRatio, 0, 1},
        LimitCase{"HighRatioAbove", &RevShape::SetHighRatio_param, &RevShape::highRatio, 11, 10},
        LimitCase{"LowRatioZero", &RevShape::SetLowRatio_param, &RevShape::lowRatio, 0, 1},
        LimitCase{"LowRatioAbove", &RevShape::SetLowRatio_param, &RevShape::lowRatio, 20, 14},
        LimitCase{"LowFreqZero", &RevShape::SetLowFreq_param, &RevShape::lowFreq, 0, 1},
        LimitCase{"LowFreqAbove", &RevShape::SetLowFreq_param, &RevShape::lowFreq, 60, 59},
        LimitCase{"MixZero", &RevShape::SetMix, &RevShape::mix, 0, 1},
        LimitCase{"MixAbove", &RevShape::SetMix, &RevShape::mix, 200, 127},
        LimitCase{"DiffusionBelow", &RevShape::SetDiffusion, &RevShape::diffusion, -1, 0},
        LimitCase{"DiffusionAbove", &RevShape::SetDiffusion, &RevShape::diffusion, 11, 10},
        LimitCase{"RoomSizeAbove", &RevShape::SetRoomSize, &RevShape::roomSize, 40, 31},
        LimitCase{"DecayAbove", &RevShape::SetDecay, &RevShape::decay, 64, 63},
        LimitCase{"RevTimeBelow", &RevShape::SetReverbTime_param, &RevShape::reverbTime, -1, 0},
        LimitCase{"RevTimeAbove", &RevShape::SetReverbTime_param, &RevShape::reverbTime, 70, 69},
        LimitCase{"InitDlyBelow", &RevShape::SetInitialDelay_param, &RevShape::initialDelay, -3, 0},
        LimitCase{"InitDlyAbove", &RevShape::SetInitialDelay_param, &RevShape::initialDelay, 2000, 1250},
        LimitCase{"TypeBelow", &RevShape::SetReverbType, &RevShape::reverbType, -1, 0},
        LimitCase{"TypeAbove", &RevShape::SetReverbType, &RevShape::reverbType, 3, 2}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RevShape, LimitedValuesGiveTheirPhysicalValues)
{
    // Limited settings convert as follows: LPF 34 → 1000 Hz, HPF 0 → 20 Hz, low-frequency index 1
    // → 22 Hz.
    RevShape shape;
    shape.SetLPF_param(10);
    EXPECT_FLOAT_EQ(shape.lpfHz(), 1000.0f);
    shape.SetHPF_param(-5);
    EXPECT_FLOAT_EQ(shape.hpfHz(), 20.0f);
    shape.SetLowFreq_param(0);
    EXPECT_FLOAT_EQ(shape.lowShelfHz(), 22.0f);
}

TEST(RevShape, InitialDelayConvertsTheStoredTenths)
{
    RevShape shape;
    // The initial delay is stored in tenths of a millisecond: 1000 means 100 ms and 5 means 0.5
    // ms. The line receives milliseconds.
    shape.SetInitialDelay_param(1000);
    EXPECT_FLOAT_EQ(shape.initialDelayMs(), 100.0f);
    EXPECT_FLOAT_EQ(shape.currentLine().initialDelay(), 100.0f);
    EXPECT_FLOAT_EQ(shape.currentLine().GetInitialDelayEditNob(), 100.0f);
    // The knob's inverse gives the stored value back.
    EXPECT_EQ(shape.currentLine().GetInitialDelayParam(shape.currentLine().GetInitialDelayEditNob()), 1000);
    shape.SetInitialDelay_param(5);
    EXPECT_FLOAT_EQ(shape.initialDelayMs(), 0.5f);
}

TEST(RevShape, NewShapeHasHallCurrentAndPreparedLines)
{
    // A new shape prepares all three lines and makes hall current. Its envelope grid is 800 ms
    // over 1024 points, and parameters it has not been given read 0.
    RevShape shape;
    EXPECT_EQ(&shape.currentLine(), &shape.line(RevShape::Hall));
    EXPECT_EQ(shape.line(RevShape::Hall).tableLength(), 1909);
    EXPECT_EQ(shape.line(RevShape::Room).tableLength(), 517);
    EXPECT_EQ(shape.line(RevShape::Plate).tableLength(), 2113);
    EXPECT_FLOAT_EQ(shape.line(RevShape::Room).baseReverbTime(), 500.0f);
    EXPECT_FLOAT_EQ(shape.line(RevShape::Plate).baseReverbTime(), 2800.0f);
    EXPECT_EQ(shape.envelopeSpan(), 800.0f);
    EXPECT_EQ(shape.envelopePointCount(), 1024);
    EXPECT_EQ(shape.reverbTime(), 0);
    EXPECT_EQ(shape.mix(), 0);
}

// ---- Family switch -------------------------------------------------------------------------------

TEST_F(ShapeFixture, FamilySwitchMovesTheSettingsToTheNewLine)
{
    // Settings are made on the hall line before the switch, so the test can check that they are
    // copied over to the room line.
    shape.SetReverbTime_param(40);
    shape.SetRoomSize(20);
    shape.SetDecay(30);
    shape.SetInitialDelay_param(250);
    shape.SetHighRatio_param(4);
    shape.SetLowRatio_param(12);
    const float hallDecayStart = shape.line(RevShape::Hall).decayStart();

    shape.SetReverbType(RevShape::Room);
    const RevLine &room = shape.line(RevShape::Room);
    EXPECT_EQ(&shape.currentLine(), &room);
    EXPECT_EQ(room.reverbTimeIndex(), 40);
    EXPECT_EQ(room.roomSize(), 20);
    EXPECT_EQ(room.decay(), 30);
    // The 250-tenth delay arrives as 25 ms.
    EXPECT_FLOAT_EQ(room.initialDelay(), 25.0f);
    EXPECT_EQ(room.highRatio(), 4);
    EXPECT_EQ(room.lowRatio(), 12);

    // The hall line keeps what it had.
    const RevLine &hall = shape.line(RevShape::Hall);
    EXPECT_EQ(hall.reverbTimeIndex(), 40);
    EXPECT_FLOAT_EQ(hall.decayStart(), hallDecayStart);
    // After the switch, setters reach only the room line; the hall line keeps index 40.
    shape.SetReverbTime_param(10);
    EXPECT_EQ(hall.reverbTimeIndex(), 40);
    EXPECT_EQ(room.reverbTimeIndex(), 10);
}

// ---- Ratios and the reverb-time curve ------------------------------------------------------------

TEST_F(ShapeFixture, FullRatiosLeaveEveryBandAndTheCurveFlat)
{
    // With a 30 ms delay and every ratio at 10, the three slopes are equal and 1. The curve is
    // flat at the hall's 2900 ms base reverb time plus the 30 ms delay.
    shape.SetInitialDelay_param(300);
    const RevLine &line = shape.currentLine();
    EXPECT_NEAR(line.bandSlope(0), line.bandSlope(1), 1e-5f);
    EXPECT_NEAR(line.bandSlope(2), line.bandSlope(1), 1e-5f);
    EXPECT_NEAR(line.bandSlope(1), 1.0f, 1e-5f); // base values of the hall
    std::vector<float> curve(90);
    shape.GetReverbTimeCurve(curve.data(), long(curve.size()));
    for (float v : curve)
        EXPECT_NEAR(v, 2900.0f + 30.0f, 0.05f);
}

struct RatioCase
{
    // Each case sets the high ratio, low ratio and low-shelf frequency index.
    short high, low, lowFreqIndex;
};

class ReverbTimeCurveTest : public testing::TestWithParam<RatioCase> {};

TEST_P(ReverbTimeCurveTest, FollowsTheTwoShelves)
{
    const RatioCase &c = GetParam();
    RevShape shape;
    // Plate at its base index 25 and room size 15, so the unshelved reverb time is its 2800 ms
    // base; the 120-tenth delay adds 12 ms.
    shape.SetReverbType(RevShape::Plate);
    shape.SetReverbTime_param(25);
    shape.SetRoomSize(15);
    shape.SetInitialDelay_param(120);
    shape.SetLowFreq_param(c.lowFreqIndex);
    shape.SetHighRatio_param(c.high);
    shape.SetLowRatio_param(c.low);
    const double lowHz = ReverbUtils::FrequencyTableEntry(c.lowFreqIndex);

    constexpr long n = 120;
    std::vector<float> curve(n);
    shape.GetReverbTimeCurve(curve.data(), n);
    // Every seventh point must equal 2800 ms scaled by both shelf gains at that frequency, plus 12
    // ms. With both ratios at 10 this would be a flat 2812.
    for (long i = 0; i < n; i += 7)
        EXPECT_NEAR(curve[std::size_t(i)], ratioGain(c.high, c.low, lowHz, curveHz(i, n)) * 2800.0 + 12.0, 0.05)
            << i;

    // The three envelope bands slow down or speed up by the same gains.
    const RevLine &line = shape.currentLine();
    // Slope × gain is the same for each band, evaluated at 100 Hz, 1 kHz and 10 kHz. So a band
    // whose reverb time doubles runs at half the slope.
    const double g100 = ratioGain(c.high, c.low, lowHz, 100), g1k = ratioGain(c.high, c.low, lowHz, 1000),
                 g10k = ratioGain(c.high, c.low, lowHz, 10000);
    EXPECT_NEAR(line.bandSlope(0) * g100, line.bandSlope(1) * g1k, 1e-4);
    EXPECT_NEAR(line.bandSlope(2) * g10k, line.bandSlope(1) * g1k, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReverbTimeCurveTest,
                         testing::Values(RatioCase{1, 14, 14}, RatioCase{5, 3, 30}, RatioCase{10, 1, 1},
                                         RatioCase{7, 12, 59}));

TEST(RevShape, LowShelfBeforeAnyLowRatioStaysFinite)
{
    // The stored low ratio is 0 until it is set: its shelf gain must not be 20·log10(0).
    RevShape shape;
    shape.SetHighRatio_param(10);
    shape.SetLowFreq_param(14);
    std::vector<float> curve(40);
    shape.GetReverbTimeCurve(curve.data(), long(curve.size()));
    // GetActualReverbTime is called with zeros for all three arguments and scaled from seconds to
    // ms. The expected curve uses low ratio 1, so a stored 0 is drawn as ratio 1 (a −20 dB shelf).
    // Index 14 is 100 Hz and no delay is added.
    const double t = ReverbUtils::GetActualReverbTime(0, 0, 0) * 1000.0; // every other parameter still 0
    for (long i = 0; i < 40; ++i)
        EXPECT_NEAR(curve[std::size_t(i)], ratioGain(10, 1, 100.0, curveHz(i, 40)) * t, 0.05) << i;
    for (int b = 0; b < 3; ++b)
        EXPECT_TRUE(std::isfinite(shape.currentLine().bandSlope(b))) << b;
}

// ---- Filter curve --------------------------------------------------------------------------------

TEST(RevShape, UndesignedFiltersGiveTheFloor)
{
    // Filters that were never set put every point at the −96 dB floor.
    RevShape shape;
    std::vector<float> curve(50);
    shape.GetFilterCurve(curve.data(), long(curve.size()));
    for (float v : curve)
        EXPECT_EQ(v, -96.0f);
}

struct CutCase
{
    short hpf, lpf;
};

class FilterCurveTest : public testing::TestWithParam<CutCase> {};

TEST_P(FilterCurveTest, IsTheSumOfTheTwoOnePoleResponses)
{
    RevShape shape;
    shape.SetHPF_param(GetParam().hpf);
    shape.SetLPF_param(GetParam().lpf);
    const double hp = shape.hpfHz(), lp = shape.lpfHz();
    constexpr long n = 100;
    std::vector<float> curve(n);
    shape.GetFilterCurve(curve.data(), n);
    for (long i = 0; i < n; ++i) {
        const double f = curveHz(i, n);
        // Each point is the sum of the two one-pole responses, cut off at −96 dB as the shape
        // does.
        const double expected = std::max(onePoleDb(hp, f, true) + onePoleDb(lp, f, false), -96.0);
        EXPECT_NEAR(curve[std::size_t(i)], expected, 1e-3) << f;
    }
}

// The cases include a high-pass index above the low-pass one, where the two responses together
// fall far and reach the floor.
INSTANTIATE_TEST_SUITE_P(Cases, FilterCurveTest,
                         testing::Values(CutCase{0, 60}, CutCase{20, 50}, CutCase{52, 34}, CutCase{34, 40}));

// ---- Envelope lines ------------------------------------------------------------------------------

TEST_F(ShapeFixture, PointsBeforeTheInitialDelayLieOnTheFloor)
{
    // 100 ms at 0.78125 ms per point covers exactly 128 points.
    shape.SetInitialDelay_param(1000); // 100 ms
    // c is the filter gain at 1 kHz, which is added to every band-1 point.
    const float c = float(onePoleDb(20, 1000, true) + onePoleDb(20000, 1000, false));
    std::vector<float> line(1024);
    shape.GetEnvelopeLine(1, line.data());
    for (int i = 0; i < 128; ++i) // t < 100 ms at 0.78125 ms per point
        EXPECT_NEAR(line[std::size_t(i)], -96.0f + c, 1e-3f) << i;
    // The first point after the delay must rise clearly above the floor.
    EXPECT_GT(line[128], -96.0f + c + 10.0f);
}

TEST_F(ShapeFixture, WithoutDelayTheLineStartsAtTimeZero)
{
    std::vector<float> line(1024);
    // The pointer-first form with 0; its expected values below use band 0 levels and the 100 Hz
    // filter gain.
    shape.GetEnvelopeLine(line.data(), 0);
    const RevLine &l = shape.currentLine();
    const float dt = 800.0f / 1024.0f;
    const float d = l.GetDecayEditNob();
    // phi is the decay knob time modulo the grid step, so one grid point lands exactly on the
    // knob. For example, d = 100.5 ms gives trunc(128.64) = 128 steps and phi = 0.5 ms.
    const float phi = d - dt * std::trunc(d / dt);
    const float c = float(onePoleDb(20, 100, true) + onePoleDb(20000, 100, false));
    for (int i : {0, 1, 200, 1023})
        EXPECT_NEAR(line[std::size_t(i)], std::max(l.GetEnvelope(0, float(i) * dt + phi), 0.0f) - 96.0f + c, 1e-3f)
            << i;
}

TEST_F(ShapeFixture, BandsOutsideAreLimitedAndTheSizedFormStopsAtItsCapacity)
{
    std::vector<float> band2(1024), band7(1024);
    // High ratio 3 makes band 2 differ from band 1, so that limiting band 7 to band 2 shows up in
    // the comparison.
    shape.SetHighRatio_param(3);
    shape.GetEnvelopeLine(2, band2.data());
    shape.GetEnvelopeLine(7, band7.data());
    EXPECT_EQ(band2, band7);

    std::vector<float> small(10, 123.0f);
    // The sized form writes only as many points as its capacity and returns that count. Points
    // past it keep their old values, and a null buffer writes nothing.
    EXPECT_EQ(shape.GetEnvelopeLine(1, small.data(), 8), 8);
    EXPECT_EQ(small[8], 123.0f);
    EXPECT_EQ(small[9], 123.0f);
    EXPECT_EQ(shape.GetEnvelopeLine(1, nullptr, 8), 0);
}

TEST_F(ShapeFixture, DecayKnobSitsOnTheGridAfterTheDelay)
{
    // The decay knob must fall on a grid point at least three steps after the delay's step. For a
    // 3 ms delay, trunc(3/0.78125) = 3, plus 3 gives 6 steps, a minimum of 4.6875 ms.
    const float dt = 800.0f / 1024.0f;
    for (short delay : {0, 30, 500, 1250}) {
        shape.SetInitialDelay_param(delay);
        for (short decay : {0, 20, 51, 63}) {
            shape.SetDecay(decay);
            const float knob = shape.GetDecayEditNob();
            const float steps = knob / dt;
            EXPECT_NEAR(steps, std::round(steps), 1e-3f) << delay << " " << decay;
            EXPECT_GE(knob, (std::trunc(shape.initialDelayMs() / dt) + 3.0f) * dt - 1e-3f);
            // The knob is also at most the line's own knob, unless the three-step minimum is
            // later.
            EXPECT_LE(knob, std::max(shape.currentLine().GetDecayEditNob(),
                                     (std::trunc(shape.initialDelayMs() / dt) + 3.0f) * dt) + 1e-3f);
        }
    }
}

TEST(RevShape, EnvelopeGridRefusesUnusableValues)
{
    RevShape shape;
    // A zero or NaN span and a zero point count are refused and the defaults kept. A 50000 ms span
    // over 280 points is accepted and must give no NaN points.
    shape.setEnvelopeSpan(0.0f);
    shape.setEnvelopeSpan(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(shape.envelopeSpan(), 800.0f);
    shape.setEnvelopePointCount(0);
    EXPECT_EQ(shape.envelopePointCount(), 1024);
    shape.setEnvelopeSpan(50000.0f);
    shape.setEnvelopePointCount(280);
    EXPECT_EQ(shape.envelopeSpan(), 50000.0f);
    EXPECT_EQ(shape.envelopePointCount(), 280);
    std::vector<float> line(280);
    shape.GetEnvelopeLine(0, line.data());
    for (float v : line)
        EXPECT_FALSE(std::isnan(v));
}

} // namespace
