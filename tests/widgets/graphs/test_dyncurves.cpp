// The dynamics and gate transfer curves: level functions, known pixels of a 91 × 91 widget, refreshes through the memory API.
#include "graphfixture.h"

#include "widgets/graphs/ccompcurve.h"

#include <QtTest/QTest>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace graphtest;

namespace {

const QColor kCurve(139, 183, 212);

bool curveAt(const QImage &image, int x, int y) { return image.pixelColor(x, y) == kCurve; }

// --- level functions ------------------------------------------------------------------------------

TEST(DynamicsLevels, KneeOffsetsOfSettingFive)
{
    // The cases sit on the edges of setting 5's offset table, as `ref::off` states it: 6 dB at a
    // distance of 0, 2 dB out to 14 dB, and nothing from 15 dB. A slope of 1.0 (ratio 1:1) gives 0
    // at any distance, so the last case holds even at distance 0.
    EXPECT_EQ(NS_DynCurve::kneeOffset(5, 0, 0.5), 6);
    EXPECT_EQ(NS_DynCurve::kneeOffset(5, 14, 0.5), 2);
    EXPECT_EQ(NS_DynCurve::kneeOffset(5, -15, 0.5), 0);
    EXPECT_EQ(NS_DynCurve::kneeOffset(5, 0, 1.0), 0) << "ratio 1:1 has no knee";
}

TEST(DynamicsLevels, InfiniteRatioHoldsTheCompressorAndDropsTheExpander)
{
    // A slope of 0.0 holds the compressor at its threshold. The expander takes 0.01 in place of
    // 0.0, so one dB below a -20 dB threshold traces as -20 + (-1) / 0.01 = -120.
    EXPECT_EQ(compressorOutputLevel(0, 0.0, -20, 0), -20);
    EXPECT_EQ(expanderOutputLevel(-21, 0.0, -20, 0), -120);
}

TEST(DynamicsLevels, RatioOutsideItsRangeUsesTheNearestSlope)
{
    // The ratio setting is clamped to the table's 0 ... 15 before indexing. 99 reads slot 15
    // (0.0), -3 reads slot 0 (1.0), and 5 reads slot 5 (0.5).
    EXPECT_EQ(NS_DynCurve::slopeOf(99), 0.0);
    EXPECT_EQ(NS_DynCurve::slopeOf(-3), 1.0);
    EXPECT_EQ(NS_DynCurve::slopeOf(5), 0.5);
}

// The fields of a compressor element's ranges: threshold -54 ... 0 dB, gain 0 ... 18 dB, ratio 0 ... 15.
CCompCurve::Fields fields(int threshold, int ratio, int type = 0, int gain = 0, int knee = 0)
{
    // Levels are in tenths of a dB, so -540 is -54 dB and 180 is 18 dB. The knee's maximum is 89
    // for the compander types (2 and 3) and 5 otherwise, matching the knee lists swept further
    // down.
    CCompCurve::Fields f;
    f.threshold = std::int16_t(threshold);
    f.thresholdMin = -540;
    f.thresholdMax = 0;
    f.gain = std::int16_t(gain);
    f.gainMin = 0;
    f.gainMax = 180;
    f.knee = std::int16_t(knee);
    f.kneeMax = std::int16_t(type >= 2 ? 89 : 5);
    f.ratio = std::int16_t(ratio);
    f.ratioMax = 15;
    f.type = std::int16_t(type);
    return f;
}

// --- the output level of every type, knee and ratio, against the level functions as stated ---------

namespace ref {

// Output slope above the threshold for each ratio setting, from 1.0 (1:1) at slot 0 down to 0.0 at
// slot 15. The compressor multiplies the distance by it; the expander divides by it.
constexpr double kSlopes[16] = {1.0, 0.869565217, 0.769230769, 0.666666666666666, 0.588235294, 0.5, 0.4,
                                0.333333333333333, 0.285714285, 0.25, 0.2, 0.166666666666666, 0.125, 0.1, 0.05, 0.0};

// Knee offset in dB for knee setting k at distance d = input - threshold. It is symmetric in d
// except for the peaks at exactly 0. Example: k 4, d -3 gives |d| 3, which is past 2 but within
// 10, so the offset is 2.
int off(int k, int d, double s)
{
    if (s == 1.0)
        return 0;
    const int a = std::abs(d);
    switch (k) {
    case 1: return a <= 2 ? 2 : 0;
    case 2: return a <= 4 ? 2 : 0;
    case 3: return d == 0 ? 4 : a <= 6 ? 2 : 0;
    case 4: return a <= 2 ? 4 : a <= 10 ? 2 : 0;
    case 5: return d == 0 ? 6 : a <= 4 ? 4 : a <= 14 ? 2 : 0;
    default: return 0;
    }
}

int compressor(int in, double s, int thr, int k)
{
    // Below the threshold the input passes unchanged; otherwise the distance is scaled by the
    // slope and truncated. Example: input -10, threshold -20, slope 0.5 gives -20 + 5 = -15. The
    // knee offset, weighted by (1 - s), is subtracted afterwards.
    const double y = in < thr ? in : std::trunc(thr + s * (in - thr));
    return int(std::trunc(y - off(k, in - thr, s) * (1 - s)));
}

int expander(int in, double s, int thr, int k)
{
    // Slope 0.0 would divide by zero below the threshold, so 0.01 stands in, making each dB below
    // the threshold a 100 dB drop.
    if (s == 0.0)
        s = 0.01;
    const double y = in >= thr ? in : std::trunc(thr + (in - thr) / s);
    return int(std::trunc(y - off(k, in - thr, s) * (1 - s)));
}

int compander(int in, double s, int thr, double b, int w, int g)
{
    // The compressor part uses a fixed 2 dB knee within 4 dB of the threshold. It subtracts g and
    // is capped at 0 dB. Below thr - w, each further dB falls by 1/b - 1 more: for b 0.2 that is 4
    // dB per dB.
    const int o = s == 1.0 ? 0 : std::abs(in - thr) <= 4 ? 2 : 0;
    const double y = in < thr ? in : std::trunc(thr + s * (in - thr));
    const int r = std::min(int(std::trunc(y - o * (1 - s))) - g, 0);
    if (in >= thr - w)
        return r;
    return int(std::trunc(r - (thr - w - in) * (1 / b - 1)));
}

int out(const CCompCurve::Fields &f, int L)
{
    // The clamp acts in tenths, then the division truncates toward zero, so -455 gives -45 dB and
    // -35 gives -3 dB.
    const int thr = std::clamp<int>(f.threshold, f.thresholdMin, f.thresholdMax) / 10;
    const double s = kSlopes[f.ratio];
    switch (f.type) {
    // Gain is added in whole dB, and the sum is narrowed to int16 rather than clamped, unlike the
    // other types.
    case 0: return std::int16_t(compressor(L, s, thr, f.knee) + f.gain / 10);
    case 1: return std::clamp(expander(L, s, thr, f.knee) + f.gain / 10, -128, 127);
    case 2:
    case 3: {
        // The compander's gain g is the compressor's output at 0 dB input with knee 2, floored at
        // -18, plus the unused gain range, capped at 6. Example: threshold -20, slope 0.5, gain 0
        // gives -10 + 18 = 8, capped to 6.
        const int g = std::min(std::max(compressor(0, s, thr, 2), -18) + (f.gainMax - f.gain) / 10, 6);
        // Type 2 uses a lower slope of 0.2 and type 3 uses 2/3. The knee setting plus one is the
        // width w below the threshold where that lower slope starts.
        return std::clamp(compander(L, s, thr, f.type == 2 ? 0.2 : 0.666666666666666, f.knee + 1, g), -128, 127);
    }
    default: return 0;
    }
}

} // namespace ref

struct LevelCase
{
    // Test name and type swept; the knee list differs because the compander types take knees up to
    // 89.
    const char *what;
    int type;
    std::vector<int> knees;
};

class DynamicsOutput : public ::testing::TestWithParam<LevelCase>
{
};

// Every input level from -72 to +18 dB, over thresholds, gains and every ratio.
TEST_P(DynamicsOutput, IsTheLevelFunctionOfItsType)
{
    // One widget is reused: setFields replaces its state for each of knee × 16 ratios × 5
    // thresholds × 3 gains, over all 91 input levels. The thresholds cover both range ends (-540,
    // 0) and two truncating ones (-455, -35). ASSERT stops at the first mismatch.
    const LevelCase &c = GetParam();
    CCompCurve curve;
    for (int knee : c.knees)
        for (int ratio = 0; ratio < 16; ++ratio)
            for (int threshold : {-540, -455, -200, -35, 0})
                for (int gain : {0, 60, 180}) {
                    const CCompCurve::Fields f = fields(threshold, ratio, c.type, gain, knee);
                    curve.setFields(f);
                    for (int L = -72; L <= 18; ++L)
                        ASSERT_EQ(curve.outputLevel(L), ref::out(f, L))
                            << c.what << ": knee " << knee << ", ratio " << ratio << ", threshold " << threshold
                            << ", gain " << gain << ", input " << L;
                }
}

// The last argument names each instance after `what`, so every name must be unique and usable as
// an identifier.
INSTANTIATE_TEST_SUITE_P(
    Types, DynamicsOutput,
    ::testing::Values(LevelCase{"Compressor", 0, {0, 1, 2, 3, 4, 5}}, LevelCase{"Expander", 1, {0, 1, 2, 3, 4, 5}},
                      LevelCase{"CompanderHard", 2, {0, 1, 9, 30, 89}},
                      LevelCase{"CompanderSoft", 3, {0, 1, 9, 30, 89}}),
    [](const ::testing::TestParamInfo<LevelCase> &info) { return std::string(info.param.what); });

TEST(DynamicsLevels, KneeOffsetsOfSettingsOneToFour)
{
    struct Case
    {
        int k, d, offset;
    };
    // Each pair sits on either side of a range edge, for example setting 4 gives 2 dB at distance
    // 10 and 0 at 11.
    for (const Case &c : {Case{1, 2, 2}, Case{1, -3, 0}, Case{2, 4, 2}, Case{2, 5, 0}, Case{3, 0, 4}, Case{3, -6, 2},
                          Case{3, 7, 0}, Case{4, 2, 4}, Case{4, -3, 2}, Case{4, 10, 2}, Case{4, 11, 0}})
        EXPECT_EQ(NS_DynCurve::kneeOffset(c.k, c.d, 0.5), c.offset) << c.k << " " << c.d;
}

// --- the dynamics curve in a 91 × 91 widget: column = input + 72, row = 18 - output ---------------

class CompPixels : public ::testing::Test
{
protected:
    // At 91 × 91, column = input + 72 covers -72 ... +18 dB, and row = 18 - output.
    CompPixels() { curve.setFixedSize(91, 91); }
    QImage draw(const CCompCurve::Fields &f)
    {
        // setFields comes first so updateErasePixmap renders the new fields. The erase pixmap is
        // converted to an image for exact pixel reads.
        curve.setFields(f);
        curve.updateErasePixmap(nullptr);
        return curve.erasePixmap().toImage();
    }
    CCompCurve curve;
};

TEST_F(CompPixels, OneToOneIsTheDiagonal)
{
    // Ratio 0 is slope 1, so column x (input x - 72) has output x - 72 at row 90 - x. Row 10 of
    // column 45 lies far above that diagonal.
    const QImage image = draw(fields(-200, 0));
    for (int x : {0, 30, 72, 90})
        EXPECT_TRUE(curveAt(image, x, 90 - x)) << x;
    EXPECT_FALSE(curveAt(image, 45, 10));
}

TEST_F(CompPixels, ThresholdMinus455IsMinus45Decibels)
{
    // Threshold -455 truncates to -45 dB, and ratio 15 (slope 0) holds everything above it at row
    // 18 + 45 = 63. Column 28 is already -44 dB in; column 20 (-52 dB) is below the threshold, so
    // it is on the diagonal at row 70.
    const QImage image = draw(fields(-455, 15));
    EXPECT_TRUE(curveAt(image, 20, 70)) << "below the threshold: the diagonal";
    for (int x : {28, 60, 90})
        EXPECT_TRUE(curveAt(image, x, 63)) << x; // -45 dB
    EXPECT_FALSE(curveAt(image, 60, 64));
    EXPECT_FALSE(curveAt(image, 60, 62));
}

TEST_F(CompPixels, ThresholdOutsideItsRangeIsClamped)
{
    // -900 clamps to -540, that is -54 dB. Column 60 (-12 dB in) is held at row 18 + 54 = 72.
    const QImage image = draw(fields(-900, 15));
    EXPECT_TRUE(curveAt(image, 60, 72)) << "-54 dB, the range's minimum";
}

TEST_F(CompPixels, RatioOutsideItsRangeDrawsAsTheLastRatio)
{
    // Ratio 99 clamps to slot 15, so the two renders must match pixel for pixel.
    EXPECT_EQ(draw(fields(-455, 99)), draw(fields(-455, 15)));
}

TEST_F(CompPixels, UnknownTypeIsAFlatLineAtZero)
{
    // Type 4 is not a known type, so every input gives 0 dB, which is row 18.
    const QImage image = draw(fields(-200, 5, 4));
    for (int x : {0, 45, 90})
        EXPECT_TRUE(curveAt(image, x, 18)) << x;
}

TEST_F(CompPixels, GainShiftsTheDiagonal)
{
    // Gain 60 tenths is 6 dB: column 30 is -42 dB in, -36 dB out, row 54.
    const QImage image = draw(fields(0, 0, 0, 60));
    EXPECT_TRUE(curveAt(image, 30, 54)) << "-42 dB in gives -36 dB out";
}

TEST(CompCurve, AWidgetOneColumnWideDrawsNoCurve)
{
    // With a single column the test expects no curve colour anywhere in it.
    CCompCurve curve;
    curve.setFixedSize(1, 50);
    curve.updateErasePixmap(nullptr);
    const QImage image = curve.erasePixmap().toImage();
    for (int y = 0; y < 50; ++y)
        EXPECT_FALSE(curveAt(image, 0, y));
}

// --- the gate curve -------------------------------------------------------------------------------

TEST(GateCurve, TheGateStepsUpAtTheThreshold)
{
    CGateCurve curve;
    curve.setFixedSize(91, 91);
    // The fourth value is what the gate takes off: -70 here lowers -41 and -40 dB by 70 dB. From
    // -39 dB the input passes unchanged, so the step lies between the threshold and the next dB.
    curve.setLevels(-400, -720, 0, -70, -70, 0, 0);
    EXPECT_EQ(curve.outputLevel(-41), -111);
    EXPECT_EQ(curve.outputLevel(-40), -110);
    EXPECT_EQ(curve.outputLevel(-39), -39);
    curve.updateErasePixmap(nullptr);
    const QImage image = curve.erasePixmap().toImage();
    // Column 32 (-40 dB) rises from the bottom row (clamped -72 dB) to row 58; -39 dB is row 57.
    EXPECT_TRUE(curveAt(image, 32, 90));
    EXPECT_TRUE(curveAt(image, 32, 70));
    EXPECT_TRUE(curveAt(image, 32, 58));
    EXPECT_TRUE(curveAt(image, 33, 57));
    // Column 31 is -41 dB in, giving -111 dB; that is below the -72 dB bottom row, as is its left
    // neighbour.
    EXPECT_FALSE(curveAt(image, 31, 90)) << "both ends below the range: nothing";
    // Column 60 (-12 dB) is above the threshold, so it is on the diagonal at row 90 - 60 = 30.
    EXPECT_TRUE(curveAt(image, 60, 30));
}

TEST(GateCurve, DuckingLowersAboveTheThreshold)
{
    CGateCurve curve;
    // With the last value 1, inputs above the -30 dB threshold lose the fourth value's 20 dB (-29
    // to -49) while -31 passes. With the fourth value 0 and the last value 0, -60 dB below the
    // threshold comes out unchanged.
    curve.setLevels(-300, -720, 0, -20, -70, 0, 1);
    EXPECT_EQ(curve.outputLevel(-31), -31);
    EXPECT_EQ(curve.outputLevel(-29), -49);
    curve.setLevels(-300, -720, 0, 0, -70, 0, 0);
    EXPECT_EQ(curve.outputLevel(-60), -60);
}

// --- bound to the console memory API --------------------------------------------------------------

class BoundCurves : public GraphFixture
{
protected:
    template <class T>
    void bind(T &w, int e, int p, int c)
    {
        // Order used by every bound test: API, address, connected flag, then connectMemAPI, which
        // registers the curve with the memory.
        w.setMemAPI(m_api);
        w.setMemAPIaddress(short(e), short(p), short(c));
        w.setConnected(true);
        w.connectMemAPI();
    }
};

TEST_F(BoundCurves, ACompressorChangeRedrawsOnceAndAnUnchangedRefreshNot)
{
    CCompCurve curve;
    curve.setFixedSize(91, 91);
    bind(curve, Lib::kInputComp, Lib::P_kInputComp::kCompThreshold, 4);
    // The first refresh sets the baseline. A second refresh with unchanged fields, and process
    // codes 1 to 4, must not render again.
    curve.process(nullptr, TMemProxyBasic::kRefresh, 0);
    const int before = curve.renderCount();
    curve.process(nullptr, TMemProxyBasic::kRefresh, 0);
    EXPECT_EQ(curve.renderCount(), before);
    for (int k = 1; k <= 4; ++k)
        curve.process(nullptr, k, 0);
    EXPECT_EQ(curve.renderCount(), before);

    // The write reaches the curve asynchronously, so the test polls the curve's threshold for up
    // to 5000 ms before counting exactly one new render.
    ASSERT_EQ(set(Lib::kInputComp, Lib::P_kInputComp::kCompThreshold, 4, -450), S_OK);
    ASSERT_EQ(value(Lib::kInputComp, Lib::P_kInputComp::kCompThreshold, 4), -450);
    ASSERT_TRUE(waitFor([&] { return curve.fields().threshold == -450; }, 5000)) << curve.fields().threshold;
    EXPECT_EQ(curve.renderCount(), before + 1);
    // Disconnecting before the stack curve is destroyed.
    curve.disconnectMemAPI();
}

TEST_F(BoundCurves, AGateRefreshAlwaysRedraws)
{
    CGateCurve curve;
    curve.setFixedSize(91, 91);
    bind(curve, Lib::kInputGate, Lib::P_kInputGate::kGateThreshold, 2);
    curve.process(nullptr, TMemProxyBasic::kRefresh, 0);
    const int before = curve.renderCount();
    curve.process(nullptr, TMemProxyBasic::kRefresh, 0);
    // Unlike the compressor curve, the gate renders on every refresh even when nothing changed.
    EXPECT_EQ(curve.renderCount(), before + 1);
    // A range change reaches the gate through the memory and gives one more render.
    ASSERT_EQ(set(Lib::kInputGate, Lib::P_kInputGate::kGateRange, 2, -20), S_OK);
    ASSERT_TRUE(waitFor([&] { return curve.renderCount() == before + 2; }));
    curve.disconnectMemAPI();
}

} // namespace
