// Tests of the vintage-equaliser model: band designs against their prototypes, the sample paths against the response, stage curves, meters, guards.
#include "widgets/graphs/cveq.h"

#include "filterreference.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace FilterReference;

namespace {

// The response graph's preset "Init" for effect indices 0 ... 36 (36 carries the rate and is ignored).
const float kInit[37] = {0,   0, 0, 2, 1, 0,    100, 1, 0, 1,     200,   1,     0,     1,    400,  1,    0, 1, 800,
                         1,   0, 1, 1600, 2, 1, 0, 3200, 0, 0, 307.4f, 10.53f, 0.029f, -1.32f, 1.84f, 0,    0, 44100};

// Indices for setParameter, matching the positions in kInit. Band 1 takes 3 to 6 (type, switch,
// level, frequency) and band 6 takes 23 to 26; the peaking bands fill 7 to 22 between them.
enum Index : long {
    kMode = 0, kReset = 1, kInGain = 2, kType1 = 3, kSwitch1 = 4, kLevel1 = 5, kFreq1 = 6,
    kType6 = 23, kSwitch6 = 24, kLevel6 = 25, kFreq6 = 26, kOutGain = 27, kRouting = 28,
    kLsvFreq = 29, kLsvGain = 30, kSqMix = 31, kDrive = 32, kStageOut = 33, kTapeSw = 34, kTrSw = 35,
};
// Switch, level, Q and frequency of peaking band 2 ... 5.
long peakIndex(int band, int field)
{
    // Each peaking band takes a group of four indices starting at 7. For example, band 3's
    // frequency is 7 + 4*1 + 3 = 14, which holds 400 in kInit.
    return 7 + 4 * (band - 2) + field;
}
// Offsets inside a peaking band's group of four, in the order switch, level, Q, frequency.
constexpr int kSwitch = 0, kLevel = 1, kQ = 2, kFreq = 3;

// Each test starts from a CVEQ loaded with kInit. There, bands 1 to 6 are switched on at 0 dB with
// frequencies 100, 200, 400, 800, 1600 and 3200.
class VeqFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // All 37 entries are sent, including index 36, so every test also passes that index
        // through setParameter.
        for (long i = 0; i < 37; ++i)
            eq.setParameter(i, kInit[i]);
    }
    void set(long index, float value) { eq.setParameter(index, value); }
    // Only the switch indices change, so each band keeps its level, Q and frequency and can be
    // switched back on with its design unchanged.
    void allOff()
    {
        set(kSwitch1, 0);
        set(kSwitch6, 0);
        for (int band = 2; band <= 5; ++band)
            set(peakIndex(band, kSwitch), 0);
    }
    // Samples the response of one band at 25 log-spaced points from 20 Hz to 20 kHz; band 0 is the
    // total. Tests compare these vectors exactly, so they must come out the same on every call.
    std::vector<double> responses(short band) const
    {
        std::vector<double> p;
        for (double f : sweep(20.0, 20000.0, 25))
            p.push_back(eq.filterPower(f, band));
        return p;
    }
    // Impulse response of one channel's path.
    std::vector<double> impulse(const std::function<double(double)> &path, std::size_t length = 1 << 15)
    {
        std::vector<double> h(length);
        for (std::size_t n = 0; n < length; ++n)
            h[n] = path(n == 0 ? 1.0 : 0.0);
        return h;
    }

    CVEQ eq;
};

// ---- fixed values ----

struct ValueCase
{
    // Shown as the test's name through the operator<< below and the name generator.
    const char *name;
    std::function<double()> value;
    // EXPECT_NEAR with a tolerance of 0.0 needs an exact match.
    double expected;
    double tolerance;
};

std::ostream &operator<<(std::ostream &os, const ValueCase &c)
{
    return os << c.name;
}

// Builds a fresh stage for each call, so the mix is the only setting that differs from a
// default-constructed CNLClassA.
double square(double x, double mix)
{
    CNLClassA stage;
    stage.setSqMix(mix);
    return stage.Square(x);
}

// Each value is computed lazily inside the test body rather than when the table is built.
const ValueCase kValueCases[] = {
    {"TrSatOne", [] { return CNLClassA().TrSat(1.0); }, 0.75, 0.0},
    {"TrSatAboveRange", [] { return CNLClassA().TrSat(4.0); }, 1.0, 0.0},
    {"TrSatNegative", [] { return CNLClassA().TrSat(-1.0); }, -0.75, 0.0},
    {"TrSatBelowRange", [] { return CNLClassA().TrSat(-4.0); }, -1.0, 0.0},
    {"SquareHalfWithMix", [] { return square(0.5, 0.1); }, 0.525, 1e-15},
    {"SquareNegativeHalfWithMix", [] { return square(-0.5, 0.1); }, -0.525, 1e-15},
    {"SquareAboveOneWithMix", [] { return square(2.0, 0.1); }, 2.3, 1e-15},
    {"SquareBelowMinusOneWithMix", [] { return square(-2.0, 0.1); }, -2.3, 1e-15},
    {"SquareWithoutMix", [] { return square(0.5, 0.0); }, 0.5, 0.0},
    {"SquareOfZero", [] { return square(0.0, 0.1); }, 0.0, 0.0},
    {"Peak2dbHalf", [] { return CVEQ::_peak2db(0.5); }, (10.5 - 2.0 + 0.001) / 11.0, 1e-6},
    {"Peak2dbFullScale", [] { return CVEQ::_peak2db(1.0); }, 1.0, 0.0},
    {"Peak2dbAboveFullScale", [] { return CVEQ::_peak2db(3.0); }, 1.0, 0.0},
    {"Peak2dbFloor", [] { return CVEQ::_peak2db(0.001); }, 0.0, 0.0},
    {"Peak2dbNegative", [] { return CVEQ::_peak2db(-0.5); }, 0.0, 0.0},
    {"Peak2dbNotANumber", [] { return CVEQ::_peak2db(NAN); }, 0.0, 0.0},
    {"Peak2dbLowestStep", [] { return CVEQ::_peak2db(0.002); }, 0.0, 0.0}, // 54 dB down: clamped to 0
    {"QOfBand1", [] { return CVEQ().GetEqQValue(1); }, -1.0, 0.0},
    {"QOfBand6", [] { return CVEQ().GetEqQValue(6); }, -1.0, 0.0},
    {"QOfBand3", [] { return CVEQ().GetEqQValue(3); }, 1.0, 0.0},
    {"SwitchOfTheTotal", [] { return double(CVEQ().GetEqSwValue(0)); }, -1.0, 0.0},
    {"FrequencyOfBand6", [] { return CVEQ().GetEqFreqValue(6); }, 3200.0, 0.0},
    {"FrequencyOfBand7", [] { return CVEQ().GetEqFreqValue(7); }, -1.0, 0.0},
    {"LevelOfBand0", [] { return CVEQ().GetEqLevValue(0); }, -1.0, 0.0},
};

class VeqValue : public ::testing::TestWithParam<ValueCase>
{
};

TEST_P(VeqValue, IsExpected)
{
    EXPECT_NEAR(GetParam().value(), GetParam().expected, GetParam().tolerance);
}

INSTANTIATE_TEST_SUITE_P(Values, VeqValue, ::testing::ValuesIn(kValueCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- responses ----

TEST_F(VeqFixture, AllBandsOffIsFlat)
{
    // With every switch off, even a 12 dB level on band 3 must leave the total at exactly 0.0 dB
    // at each sweep point.
    allOff();
    set(peakIndex(3, kLevel), 12);
    for (double p : responses(0))
        EXPECT_EQ(p, 0.0);
}

// Both bands share 2500 Hz and Q 1.5. The cut must be the exact inverse of the boost for the total
// to stay within 1e-9 dB of flat at every frequency.
TEST_F(VeqFixture, EqualBoostAndCutDivideOut)
{
    allOff();
    set(peakIndex(2, kSwitch), 1);
    set(peakIndex(3, kSwitch), 1);
    for (int band : {2, 3}) {
        set(peakIndex(band, kFreq), 2500);
        set(peakIndex(band, kQ), 1.5);
    }
    set(peakIndex(2, kLevel), 6);
    set(peakIndex(3, kLevel), -6);
    // At its own frequency, a peaking band's response equals its level.
    EXPECT_NEAR(eq.filterPower(2500, 2), 6.0, 1e-9);
    EXPECT_NEAR(eq.filterPower(2500, 3), -6.0, 1e-9);
    for (double p : responses(0))
        EXPECT_NEAR(p, 0.0, 1e-9);
}

TEST_F(VeqFixture, ResponseStopsAtTheLimitBelowHalfTheRate)
{
    // 23040 is 0.48 × 48000. Asking for 30 kHz, above half the rate, must give the same value as
    // at that limit.
    eq.setSampleRate(48000);
    set(kReset, 0); // redesign at the new rate
    set(peakIndex(5, kLevel), 9);
    set(peakIndex(5, kFreq), 18000);
    for (short band : {0, 1, 5, 6})
        EXPECT_EQ(eq.filterPower(30000, band), eq.filterPower(23040, band)) << band;
}

struct ShelfCase
{
    const char *name;
    int band;
    // Type code as passed to kType1 or kType6. Codes 0 to 3 and 7 appear in kShelfCases.
    short type;
    double freq, level;
    // The analog prototype's |H|^2 in dB at f, with the band's prewarped frequency t.
    std::function<double(double f, double t, double fs)> referenceDb;
};

std::ostream &operator<<(std::ostream &os, const ShelfCase &c)
{
    return os << c.name;
}

class VeqOuterBand : public VeqFixture, public ::testing::WithParamInterface<ShelfCase>
{
};

// Sets the case's type, level and frequency on band 1 or band 6, then compares 31 points up to
// 0.47·fs. The tolerance is 1e-6 dB, or 1e-6 relative once the expected magnitude exceeds 1 dB.
TEST_P(VeqOuterBand, MatchesItsPrototype)
{
    const ShelfCase &c = GetParam();
    const bool first = c.band == 1;
    set(first ? kType1 : kType6, c.type);
    set(first ? kLevel1 : kLevel6, static_cast<float>(c.level));
    set(first ? kFreq1 : kFreq6, static_cast<float>(c.freq));
    const double fs = eq.sampleRate();
    for (double f : sweep(20.0, 0.47 * fs, 31)) {
        // The band's frequency is prewarped with axis(), so the prototype is evaluated on the same
        // tan axis as the digital filter.
        const double expected = c.referenceDb(f, axis(c.freq, fs), fs);
        EXPECT_NEAR(eq.filterPower(f, static_cast<short>(c.band)), expected, 1e-6 * std::max(1.0, std::fabs(expected)))
            << f;
    }
}

// Converts decibels to an amplitude ratio; for example, 6 dB gives about 1.995.
double v6(double g)
{
    return std::pow(10.0, g / 20.0);
}

const ShelfCase kShelfCases[] = {
    {"Band1HighPass", 1, 0, 120, 0,
     [](double f, double t, double) { return dB(1.0 / (1.0 + std::pow(t / axis(f, 44100), 4))); }},
    {"Band1OnePoleHighPass", 1, 1, 80, 0,
     [](double f, double, double fs) {
         // One-pole coefficient taken from the 80 Hz corner; at 44100 Hz this is about 0.0113.
         const double a = 1.0 - std::exp(-2.0 * kPi * 80.0 / fs);
         // z^-1 on the unit circle at f.
         const Complex zi = std::polar(1.0, -2.0 * kPi * f / fs);
         // The high-pass's gain of 1 - a/2 and its pole at 1 - a/2 give a zero at DC and a gain
         // near 1 toward half the rate.
         return dB((1.0 - a / 2) * (1.0 - zi) / (1.0 - (1.0 - a / 2) * zi));
     }},
    // The shelf's design frequency lies at atan(10 tan(pi freq/fs)): its prewarped value is 10 t.
    {"Band1ShelfBoost", 1, 2, 200, 6,
     [](double f, double t, double) {
         const double v = v6(6), t1 = 10.0 * t;
         return dB(v * poly({1, t1}, jw(f, 44100)) / poly({v, t1}, jw(f, 44100)));
     }},
    {"Band1ShelfCut", 1, 2, 200, -8,
     [](double f, double t, double) {
         const double v = v6(-8), t1 = 10.0 * t;
         return dB(poly({1, v * t1}, jw(f, 44100)) / poly({1, t1}, jw(f, 44100)));
     }},
    {"Band1SecondOrderShelf", 1, 3, 150, 10,
     [](double f, double t, double) {
         // The second-order shelf's design frequency is prewarped by sqrt(10) here, whereas the
         // first-order shelf uses 10.
         const double v = v6(10), t1 = std::sqrt(10.0) * t;
         return dB(poly({1, std::sqrt(2.0) * t1, t1 * t1}, jw(f, 44100))
                   / poly({1, std::sqrt(2.0 / v) * t1, t1 * t1 / v}, jw(f, 44100)));
     }},
    {"Band6LowPass", 6, 0, 8000, 0,
     [](double f, double t, double) { return dB(1.0 / (1.0 + std::pow(axis(f, 44100) / t, 4))); }},
    {"Band6OnePoleLowPass", 6, 1, 5000, 0,
     [](double f, double, double fs) {
         const double a = 1.0 - std::exp(-2.0 * kPi * 5000.0 / fs);
         const Complex zi = std::polar(1.0, -2.0 * kPi * f / fs);
         // The low-pass's numerator a gives unity gain at DC, where zi = 1.
         return dB(a / (1.0 - (1.0 - a) * zi));
     }},
    {"Band6ShelfBoost", 6, 2, 6000, 5,
     [](double f, double t, double) {
         // The high shelf's design frequency is a tenth of the band's prewarped frequency.
         const double v = v6(5), t6 = 0.1 * t;
         return dB(v * poly({1, t6}, jw(f, 44100)) / poly({1, v * t6}, jw(f, 44100)));
     }},
    {"Band6SecondOrderShelfCut", 6, 7, 6000, -7,
     [](double f, double t, double) {
         // A cut of -7 dB is checked as the negative of a 7 dB boost, so the cut must mirror the
         // boost exactly.
         const double v = v6(7), t6 = t / std::sqrt(10.0);
         return -dB(v * poly({1, std::sqrt(2.0) * t6, t6 * t6}, jw(f, 44100))
                    / poly({1, std::sqrt(2.0 * v) * t6, v * t6 * t6}, jw(f, 44100)));
     }},
};

INSTANTIATE_TEST_SUITE_P(Types, VeqOuterBand, ::testing::ValuesIn(kShelfCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The Band1HighPass reference falls as (f/t)^4 well below its corner. One octave near 25 Hz, far
// under 400 Hz, therefore gives 40·log10(2) ≈ 12.04 dB.
TEST_F(VeqFixture, HighPassFallsTwelveDecibelsPerOctave)
{
    set(kType1, 0);
    set(kFreq1, 400);
    EXPECT_NEAR(eq.filterPower(25, 1) - eq.filterPower(12.5, 1), 12.04, 0.01);
}

// ---- sample paths against the response ----

class VeqPath : public VeqFixture
{
protected:
    // Switches on every band with a non-zero level, including a second-order shelf on band 1 and a
    // low-pass on band 6, so each kind of filter is part of the total response.
    void mixedSettings()
    {
        set(kType1, 3);
        set(kLevel1, 4);
        set(kFreq1, 150);
        set(kType6, 0);
        set(kFreq6, 12000);
        const float levels[4] = {6, -9, 3, -4};
        const float freqs[4] = {300, 900, 2500, 7000};
        for (int band = 2; band <= 5; ++band) {
            set(peakIndex(band, kLevel), levels[band - 2]);
            set(peakIndex(band, kFreq), freqs[band - 2]);
            set(peakIndex(band, kQ), 1.2f);
        }
    }
    // Compares the impulse's spectrum in dB with the total filterPower plus gainDb at 15 log
    // points from 40 Hz to 18 kHz. This ties the sample path and the response curve to the same
    // design.
    void expectImpulseMatches(const std::vector<double> &h, double gainDb)
    {
        for (double f : sweep(40.0, 18000.0, 15))
            EXPECT_NEAR(dB(dft(h, f, eq.sampleRate())), eq.filterPower(f, 0) + gainDb, 1e-6) << f;
    }
};

TEST_F(VeqPath, AnalogPathIsTheTotalResponse)
{
    mixedSettings();
    set(peakIndex(4, kSwitch), 0); // a switched-off band is skipped by both
    // Each channel gets its own impulse() run, so the left chain's state does not carry into the
    // right check.
    expectImpulseMatches(impulse([&](double x) { return eq.filterMainAnalog(x, eq.leftChain()); }), 0.0);
    // The right channel's filters carry the same design.
    expectImpulseMatches(impulse([&](double x) { return eq.filterMainAnalog(x, eq.rightChain()); }), 0.0);
}

// With saturation, curves and emphasis switched off the class-A stage passes its input, so the path is linear.
TEST_F(VeqPath, LinearClassAPathIsTheTotalResponse)
{
    // These settings switch off everything that makes the class-A stage non-linear, so an impulse
    // can measure it.
    mixedSettings();
    set(kLsvGain, 0);
    set(kSqMix, 0);
    set(kTapeSw, 1);
    set(kTrSw, 1);
    set(kDrive, 0);
    set(kStageOut, 0);
    set(kRouting, 1);
    // Routing 1 is checked on the left pair; the right pair is checked below with routing 0, so
    // both routings must come out linear.
    expectImpulseMatches(impulse([&](double x) { return eq.filterMainClassA(x, eq.leftChain(), eq.leftStage()); }), 0.0);
    set(kRouting, 0); // parallel: only the boosts pass the stage
    expectImpulseMatches(impulse([&](double x) { return eq.filterMainClassA(x, eq.rightChain(), eq.rightStage()); }),
                         0.0);
}

// The input gain of -6 dB and output gain of +2 dB give a net -4 dB, which must sit on top of the
// total response.
TEST_F(VeqPath, BlockProcessingAppliesTheGains)
{
    mixedSettings();
    set(kMode, 1);
    set(kInGain, -6);
    set(kOutGain, 2);
    const long frames = 1 << 14;
    std::vector<float> inL(frames, 0.0f), inR(frames, 0.0f), outL(frames), outR(frames);
    inL[0] = 1.0f;
    // A negative impulse on the right flips the sign but not the magnitude, so both channels
    // expect the same curve.
    inR[0] = -1.0f;
    float *in[2] = {inL.data(), inR.data()};
    float *out[2] = {outL.data(), outR.data()};
    eq.DoProcess(in, out, frames);
    std::vector<double> left(outL.begin(), outL.end()), right(outR.begin(), outR.end());
    for (double f : sweep(40.0, 18000.0, 9)) {
        // The tolerance is 1e-3 rather than 1e-6 because the block path runs in float.
        EXPECT_NEAR(dB(dft(left, f, eq.sampleRate())), eq.filterPower(f, 0) - 4.0, 1e-3) << f;
        EXPECT_NEAR(dB(dft(right, f, eq.sampleRate())), eq.filterPower(f, 0) - 4.0, 1e-3) << f;
    }
    // The meters saw the block: a positive and a negative impulse of the same size peak alike
    // (up to the denormal guard's noise).
    EXPECT_GT(eq.leftMeter().peakValue(), 0.0);
    EXPECT_NEAR(eq.leftMeter().peakValue(), eq.rightMeter().peakValue(), 1e-9);
}

// ---- parameters ----

TEST_F(VeqFixture, ResetToZeroLevelsKeepsFrequenciesAndQ)
{
    set(peakIndex(3, kFreq), 5000);
    set(peakIndex(3, kQ), 3);
    set(peakIndex(3, kLevel), 9);
    set(kLevel6, -4);
    set(kType1, 0);
    set(kReset, 2.0f);
    // A reset value of 2.0 clears only the levels; frequency 5000 and Q 3 on band 3 survive.
    EXPECT_EQ(eq.GetEqFreqValue(3), 5000.0);
    EXPECT_EQ(eq.GetEqQValue(3), 3.0);
    for (short band = 1; band <= 6; ++band)
        EXPECT_EQ(eq.GetEqLevValue(band), 0.0) << band;
    // At 0 dB, band 3 is flat even at its own frequency.
    EXPECT_NEAR(eq.filterPower(5000, 3), 0.0, 1e-12);
    // Band 1 switched on: its type went back to the shelf, which at 0 dB is flat.
    EXPECT_NEAR(eq.filterPower(30, 1), 0.0, 1e-9);
}

TEST_F(VeqFixture, ResetRestoresTheConstructionValues)
{
    set(peakIndex(3, kFreq), 5000);
    set(peakIndex(4, kQ), 3);
    set(peakIndex(5, kSwitch), 0);
    set(kFreq6, 9000);
    set(kType6, 0);
    set(kReset, 0.0f);
    // A default-constructed CVEQ sets the expected values, so kInit's choices are not what is
    // checked here.
    const CVEQ fresh;
    for (short band = 1; band <= 6; ++band) {
        EXPECT_EQ(eq.GetEqFreqValue(band), fresh.GetEqFreqValue(band)) << band;
        EXPECT_EQ(eq.GetEqQValue(band), fresh.GetEqQValue(band)) << band;
        EXPECT_EQ(eq.GetEqLevValue(band), fresh.GetEqLevValue(band)) << band;
        // Band 5's switch, turned off above, must also come back on.
        EXPECT_EQ(eq.GetEqSwValue(band), 1) << band;
    }
    EXPECT_NEAR(eq.filterPower(8000, 6), 0.0, 1e-9); // back to the flat high shelf
}

// The level is set with the band switched on; switching it off must drop the total to flat while
// the band's own curve stays the same.
TEST_F(VeqFixture, SwitchChangesOnlyTheTotal)
{
    set(peakIndex(2, kLevel), 6);
    const double alone = eq.filterPower(200, 2);
    EXPECT_NEAR(eq.filterPower(200, 0), 6.0, 1e-9);
    set(peakIndex(2, kSwitch), 0);
    EXPECT_NEAR(eq.filterPower(200, 0), 0.0, 1e-9);
    EXPECT_EQ(eq.filterPower(200, 2), alone);
    EXPECT_EQ(eq.GetEqSwValue(2), 0);
}

// ---- guards ----

TEST_F(VeqFixture, IndicesOutsideTheTableChangeNothing)
{
    set(peakIndex(3, kLevel), 5);
    // These indices lie outside 0…35. They include 36, which kInit fills, and LONG_MIN, which
    // checks that negative extremes are rejected too.
    const auto before = responses(0);
    for (long index : {-1L, 36L, 37L, 1000L, LONG_MIN}) {
        eq.setParameter(index, -12.0f);
        eq.setParameter(index, 0.0f);
    }
    EXPECT_EQ(responses(0), before);
    // Band numbers outside 0…6 give 0.0 from filterPower.
    EXPECT_EQ(eq.filterPower(1000, 7), 0.0);
    EXPECT_EQ(eq.filterPower(1000, -1), 0.0);
}

TEST_F(VeqFixture, ValuesThatAreNotNumbersChangeNothing)
{
    set(peakIndex(2, kLevel), -5);
    set(kLevel6, 3);
    std::vector<std::vector<double>> before;
    for (short band = 0; band <= 6; ++band)
        before.push_back(responses(band));
    // Every settable index receives NaN and both infinities. All seven curves, the level and the
    // switch must stay the same.
    for (long index = 0; index <= 35; ++index) {
        eq.setParameter(index, NAN);
        eq.setParameter(index, INFINITY);
        eq.setParameter(index, -INFINITY);
    }
    for (short band = 0; band <= 6; ++band)
        EXPECT_EQ(responses(band), before[band]) << band;
    EXPECT_EQ(eq.GetEqLevValue(2), -5.0);
    EXPECT_EQ(eq.GetEqSwValue(3), 1);
}

TEST_F(VeqFixture, UnusableSampleRateIsIgnored)
{
    // The rate must stay at 44100 after zero, negative and NaN. A redesign through kReset must
    // then give bit-identical responses.
    const auto before = responses(0);
    eq.setSampleRate(0.0);
    eq.setSampleRate(-48000.0);
    eq.setSampleRate(NAN);
    EXPECT_EQ(eq.sampleRate(), 44100.0);
    set(kReset, 0);
    EXPECT_EQ(responses(0), before);
}

// Frequencies of 30, 40 and 50 kHz lie above half of 44100. The curves must stay finite and the
// analog path must decay.
TEST_F(VeqFixture, BandsAtOrAboveHalfTheRateStayUsable)
{
    set(kType1, 2);
    set(kLevel1, 6);
    set(kFreq1, 30000);
    set(kLevel6, 6);
    set(kFreq6, 50000);
    set(peakIndex(4, kLevel), 6);
    set(peakIndex(4, kFreq), 40000);
    for (double p : responses(0))
        EXPECT_TRUE(std::isfinite(p));
    eq.setParameter(kMode, 1);
    double y = 0.0;
    // After 200000 samples the impulse response must have fallen below 1e-6, showing that every
    // band stayed stable.
    for (int n = 0; n < 200000; ++n)
        y = eq.filterMainAnalog(n == 0 ? 1.0 : 0.0, eq.leftChain());
    EXPECT_LT(std::fabs(y), 1e-6); // stable
}

// ---- meters ----

TEST(VuMeter, PeakFollowsTheMagnitude)
{
    MyVuMater meter;
    // A block of 4 closes after the fourth value; its peak is the largest magnitude, 0.5, taken
    // from a negative sample.
    meter.setSampleframes(4);
    for (double x : {-0.5, -0.25, -0.5, -0.125})
        meter.setValue(x);
    EXPECT_EQ(meter.peakValue(), 0.5);

    // The two-argument form is used with lengths 3, 2 and 0. The result is 0.75, the largest
    // magnitude given, though it arrived first and was negative.
    MyVuMater opened;
    opened.setValue(-0.75, 3);
    opened.setValue(0.25, 2);
    opened.setValue(-0.1, 0);
    EXPECT_EQ(opened.peakValue(), 0.75);
}

TEST(VuMeter, PeakDecaysByEightPercentPerBlock)
{
    MyVuMater meter;
    meter.setSampleframes(1);
    meter.setValue(1.0);
    EXPECT_EQ(meter.peakValue(), 1.0);
    // A second block of one sample at 0.0 leaves the previous peak times 0.92, so 1.0 becomes
    // 0.92.
    meter.setSampleframes(1);
    meter.setValue(0.0);
    EXPECT_DOUBLE_EQ(meter.peakValue(), 0.92);
}

TEST(VuMeter, MeanIsTheBlockAverageOfTheSmoothedLevel)
{
    // A constant signal after the smoothers settled: the smoothed level is its magnitude.
    MyVuMater meter(48000.0);
    // Alternating ±1 has a magnitude of 1 at every sample. Once settled, each smoothed value is 1
    // and the mean over 100 samples is 1 within 1e-12.
    meter.setVuDelay(); // smoothers settled at 1.0 (a full-scale square)
    meter.setSampleframes(100);
    for (int n = 0; n < 100; ++n)
        meter.setValue(n % 2 ? 1.0 : -1.0);
    EXPECT_NEAR(meter.meanLevel(), 1.0, 1e-12);
}

TEST(VuMeter, EmptyBlockLeavesTheResults)
{
    MyVuMater meter;
    meter.setValue(0.5, 2);
    meter.setValue(0.5, 0);
    // The first block must have produced results, so the later checks compare against something
    // non-zero.
    const double mean = meter.meanLevel(), peak = meter.peakValue();
    ASSERT_GT(mean, 0.0);
    meter.setValue(0.9, 0); // opened and closed without a length
    EXPECT_EQ(meter.meanLevel(), mean);
    EXPECT_EQ(meter.peakValue(), peak);

    // A counted block of no samples never ends.
    meter.setSampleframes(0);
    meter.setValue(0.9);
    EXPECT_EQ(meter.meanLevel(), mean);
    EXPECT_EQ(meter.peakValue(), peak);
}

TEST(VuMeter, EmptyProcessingBlockLeavesTheMeters)
{
    CVEQ eq;
    // The in and out arrays point at the same buffers, so the first call processes in place.
    float l[4] = {0.5f, -0.7f, 0.1f, 0.0f}, r[4] = {0, 0, 0, 0};
    float *in[2] = {l, r}, *out[2] = {l, r};
    eq.DoProcess(in, out, 4);
    const double peak = eq.leftMeter().peakValue();
    // A block of zero frames and a block without input must leave the left meter's peak as the
    // four-sample block set it.
    eq.DoProcess(in, out, 0);
    eq.DoProcess(nullptr, out, 4);
    EXPECT_EQ(eq.leftMeter().peakValue(), peak);
}

} // namespace
