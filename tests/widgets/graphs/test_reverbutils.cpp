// Tests of the reverb display conversions: axis positions, parameter ↔ physical values, texts, AxisConv.
#include "widgets/graphs/axisconv.h"
#include "widgets/graphs/reverbutils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ReverbUtils;

namespace {

// NaN and infinity feed the edge cases below.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// ---- Axis positions -------------------------------------------------------------------------------

struct PosCase
{
    // Case name, value, value range, pixel range and expected pixel.
    const char *name;
    float v, lo, hi;
    int p0, p1;
    int expected;
};

class Float2PosTest : public testing::TestWithParam<PosCase> {};

TEST_P(Float2PosTest, RoundsHalfAwayFromZero)
{
    const PosCase &c = GetParam();
    EXPECT_EQ(Float2Pos(c.v, c.lo, c.hi, c.p0, c.p1), c.expected);
}

// Linear map from lo–hi onto p0–p1: 0.05 of 0–1 onto 0–10 is 0.5 px and rounds to 1, −0.05 to −1;
// 250 of 0–500 onto 319–39 gives 179; an empty value range or NaN gives p0, and 1e30 saturates at
// the int maximum.
INSTANTIATE_TEST_SUITE_P(
    Cases, Float2PosTest,
    testing::Values(PosCase{"Negative", -0.5f, 0, 1, 0, 10, -5}, PosCase{"BelowHalf", 0.04f, 0, 1, 0, 10, 0},
                    PosCase{"Half", 0.05f, 0, 1, 0, 10, 1}, PosCase{"NegativeHalf", -0.05f, 0, 1, 0, 10, -1},
                    PosCase{"Reversed", 250, 0, 500, 319, 39, 179},
                    PosCase{"EmptyRange", 3, 2, 2, 40, 90, 40},
                    PosCase{"NotANumber", kNaN, 0, 1, 3, 10, 3},
                    PosCase{"Huge", 1e30f, 0, 1, 0, 10, std::numeric_limits<int>::max()}),
    [](const auto &info) { return std::string(info.param.name); });

class Log2PosTest : public testing::TestWithParam<PosCase> {};

TEST_P(Log2PosTest, TruncatesTowardZero)
{
    const PosCase &c = GetParam();
    // The cases fit p0 + (p1 − p0) · log(v/lo) / log(hi/lo), truncated: 100 Hz is log10 5 ≈ 0.699
    // of 3 decades over 90 px, 20.97 px, so 39 + 20 = 59; zero, negative or NaN values, a zero low
    // end and an empty axis give p0.
    EXPECT_EQ(Log2Pos(c.v, c.lo, c.hi, c.p0, c.p1), c.expected);
}

// The reverb graph's frequency grid: Log2Pos(f, 20, 20000, 39, 129) puts its planes at 59, 89 and 119.
INSTANTIATE_TEST_SUITE_P(
    Cases, Log2PosTest,
    testing::Values(PosCase{"Start", 20, 20, 20000, 39, 129, 39}, PosCase{"Hz100", 100, 20, 20000, 39, 129, 59},
                    PosCase{"Hz1000", 1000, 20, 20000, 39, 129, 89},
                    PosCase{"Hz10000", 10000, 20, 20000, 39, 129, 119},
                    PosCase{"JustBelowGridPoint", 199.5f, 100, 1000, 0, 10, 2}, // point 3 is 199.53
                    PosCase{"JustAboveGridPoint", 199.6f, 100, 1000, 0, 10, 3},
                    PosCase{"OnGridPoint", 1000, 100, 1000, 0, 10, 10},
                    PosCase{"Zero", 0, 20, 20000, 39, 129, 39}, PosCase{"Negative", -5, 20, 20000, 39, 129, 39},
                    PosCase{"NotANumber", kNaN, 20, 20000, 39, 129, 39},
                    PosCase{"ZeroLowEnd", 100, 0, 20000, 39, 129, 39},
                    PosCase{"EmptyAxis", 100, 20, 20000, 39, 39, 39}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AxisPositions, LinearPositionToValueInvertsValueToPosition)
{
    for (int p = 39; p <= 319; ++p) {
        // Every pixel from 39 to 319 survives value and back.
        EXPECT_EQ(Float2Pos(Pos2Float(p, 0, 800, 39, 319), 0, 800, 39, 319), p) << p;
    }
    // The end pixel of a log axis gives its high end, 20 kHz.
    EXPECT_FLOAT_EQ(Pos2Log(129, 20, 20000, 39, 129), 20000.0f);
    // An empty pixel range gives the low end of the value range.
    EXPECT_FLOAT_EQ(Pos2Float(7, 1, 2, 7, 7), 1.0f);
}

// ---- Parameter value → physical value --------------------------------------------------------------

struct ValueCase
{
    // Case name, conversion under test, input and expected output.
    const char *name;
    float (*convert)(float);
    float in;
    float expected;
};

class ConversionTest : public testing::TestWithParam<ValueCase> {};

TEST_P(ConversionTest, GivesValue)
{
    const ValueCase &c = GetParam();
    EXPECT_FLOAT_EQ(c.convert(c.in), c.expected);
}

// Initial delay goes from tenths of a millisecond to milliseconds rounded to one decimal (12.5 →
// 1.25 → 1.3) and clamps to 0–125; back, it keeps whole milliseconds only (12.37 → 120, 0.05 → 0)
// and caps at 1250; frequencies clamp to their table ends, and NaN gives the lowest value.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConversionTest,
    testing::Values(
        ValueCase{"InitDlyTop", ConvHLIBtoDisp_InitDly, 1251, 125.0f},
        ValueCase{"InitDlyRounds", ConvHLIBtoDisp_InitDly, 12.5f, 1.3f},
        ValueCase{"InitDlyNegative", ConvHLIBtoDisp_InitDly, -40, 0.0f},
        ValueCase{"InitDlyHuge", ConvHLIBtoDisp_InitDly, 1e20f, 125.0f},
        ValueCase{"InitDlyNaN", ConvHLIBtoDisp_InitDly, kNaN, 0.0f},
        ValueCase{"HpfIndex40", ConvHLIBtoDisp_HPF, 40, 2000},
        ValueCase{"HpfBelow", ConvHLIBtoDisp_HPF, -3, 20}, ValueCase{"HpfAbove", ConvHLIBtoDisp_HPF, 60, 8000},
        ValueCase{"HpfHuge", ConvHLIBtoDisp_HPF, 1e30f, 8000}, ValueCase{"HpfNaN", ConvHLIBtoDisp_HPF, kNaN, 20},
        ValueCase{"LpfBelow", ConvHLIBtoDisp_LPF, 10, 1000}, ValueCase{"LpfAbove", ConvHLIBtoDisp_LPF, 61, 20000},
        ValueCase{"LpfMinusInf", ConvHLIBtoDisp_LPF, -kInf, 1000},
        ValueCase{"LowFreqBelow", ConvHLIBtoDisp_LowFreq, 0, 22},
        ValueCase{"LowFreqAbove", ConvHLIBtoDisp_LowFreq, 60, 18000},
        ValueCase{"InitDlyBack", ConvDisptoHLIB_InitDly, 12.37f, 120},
        ValueCase{"InitDlyBackSmall", ConvDisptoHLIB_InitDly, 0.05f, 0},
        ValueCase{"InitDlyBackHigh", ConvDisptoHLIB_InitDly, 300, 1250},
        ValueCase{"InitDlyBackNaN", ConvDisptoHLIB_InitDly, kNaN, 0},
        ValueCase{"LpfBackAbove", ConvDisptoHLIB_LPF, 25000, 60},
        ValueCase{"LpfBackInf", ConvDisptoHLIB_LPF, kInf, 60},
        ValueCase{"HpfBackAbove", ConvDisptoHLIB_HPF, 25000, 52},
        ValueCase{"HpfBackZero", ConvDisptoHLIB_HPF, 0, 0},
        ValueCase{"LowFreqBackLow", ConvDisptoHLIB_LowFreq, 5, 1},
        ValueCase{"LowFreqBackHigh", ConvDisptoHLIB_LowFreq, 25000, 59}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ConvDisptoHLIBExp, HighWinsWhenLimitsCross)
{
    // With low 100 above high 20, the result 200 follows the high limit.
    EXPECT_FLOAT_EQ(ConvDisptoHLIBExp(50, 100, 20, 0, 1250), 200);
    EXPECT_FLOAT_EQ(ConvDisptoHLIBExp(7.9f, 0, 100, 0, 1250), 70);
}

struct FreqCase
{
    float hz;
    int expected;
};

class NearestFrequencyTest : public testing::TestWithParam<FreqCase> {};

TEST_P(NearestFrequencyTest, IsGeometricallyNearest)
{
    // Nearest means nearest ratio: 1048/1100 ≈ 0.9527 is below 1000/1048 ≈ 0.9542, so 1048 Hz
    // gives 1000 Hz (34); values past the ends give the end indices, negative or NaN input index
    // 0.
    EXPECT_EQ(ConvDisptoHLIB_Freq(GetParam().hz), GetParam().expected);
}

// 1050 Hz: 1050/1100 = 0.9545 > 1000/1050 = 0.9524, so 1100 Hz (index 35) is nearer.
INSTANTIATE_TEST_SUITE_P(Cases, NearestFrequencyTest,
                         testing::Values(FreqCase{1050, 35}, FreqCase{1048, 34}, FreqCase{1000, 34},
                                         FreqCase{25000, 61}, FreqCase{20000, 60}, FreqCase{10, 0},
                                         FreqCase{-1, 0}, FreqCase{kNaN, 0}, FreqCase{21, 1}));

TEST(NearestFrequency, EveryEntryMapsToItsOwnIndex)
{
    // Each table frequency maps back to its own index.
    for (int i = 0; i < kFrequencyCount; ++i)
        EXPECT_EQ(ConvDisptoHLIB_Freq(FrequencyTableEntry(i)), i) << i;
    // Each filter index survives display and back over its whole range.
    for (int i = kHpfMin; i <= kHpfMax; ++i)
        EXPECT_FLOAT_EQ(ConvDisptoHLIB_HPF(ConvHLIBtoDisp_HPF(float(i))), float(i));
    for (int i = kLpfMin; i <= kLpfMax; ++i)
        EXPECT_FLOAT_EQ(ConvDisptoHLIB_LPF(ConvHLIBtoDisp_LPF(float(i))), float(i));
    for (int i = kLowFreqMin; i <= kLowFreqMax; ++i)
        EXPECT_FLOAT_EQ(ConvDisptoHLIB_LowFreq(ConvHLIBtoDisp_LowFreq(float(i))), float(i));
}

TEST(InitialDelay, WholeMillisecondsSurviveTheRoundTrip)
{
    // Steps of 10 tenths are whole milliseconds, the only values the back conversion keeps
    // exactly.
    for (int tenths = 0; tenths <= 1250; tenths += 10)
        EXPECT_FLOAT_EQ(ConvDisptoHLIB_InitDly(ConvHLIBtoDisp_InitDly(float(tenths))), float(tenths)) << tenths;
}

// ---- Reverb time -----------------------------------------------------------------------------------

struct ReverbTimeCase
{
    const char *name;
    // Family, room size, reverb-time index and expected seconds.
    short family, roomSize, index;
    float seconds;
};

class ActualReverbTimeTest : public testing::TestWithParam<ReverbTimeCase> {};

TEST_P(ActualReverbTimeTest, RoundsToTheMillisecond)
{
    const ReverbTimeCase &c = GetParam();
    EXPECT_FLOAT_EQ(GetActualReverbTime(c.family, c.roomSize, c.index), c.seconds);
}

// Hall at room 30 and Room at 19 are unscaled, Room at 20 and Plate at 14 move 3.5 % up and down,
// family 7 is unscaled, and indices clamp to 0–69 (−4 → 0.3 s, 32767 → 30 s).
INSTANTIATE_TEST_SUITE_P(
    Cases, ActualReverbTimeTest,
    testing::Values(ReverbTimeCase{"HallBase", 0, 30, 26, 2.9f},
                    // 0.5 s · 1.035 = 0.5175 s: the half millisecond rounds up.
                    ReverbTimeCase{"RoomOneAbove", 1, 20, 2, 0.518f},
                    ReverbTimeCase{"RoomBase", 1, 19, 2, 0.5f},
                    ReverbTimeCase{"PlateOneBelow", 2, 14, 25, 2.702f}, // 2.8 · 0.965
                    ReverbTimeCase{"OtherFamilyUnscaled", 7, 3, 26, 2.9f},
                    ReverbTimeCase{"IndexBelow", 0, 30, -4, 0.3f},
                    ReverbTimeCase{"IndexAbove", 0, 30, 70, 30.0f},
                    ReverbTimeCase{"IndexFarAbove", 0, 30, 32767, 30.0f},
                    ReverbTimeCase{"Last", 0, 30, 69, 30.0f}, ReverbTimeCase{"Index48", 0, 30, 48, 5.5f},
                    ReverbTimeCase{"Index58", 0, 30, 58, 11.0f}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ReverbTimeTable, HasItsSeventyEntries)
{
    for (int i = 0; i <= 47; ++i)
        EXPECT_NEAR(ReverbTimeTableEntry(i), 0.3 + 0.1 * i, 1e-6) << i;
    for (int i = 48; i <= 57; ++i)
        EXPECT_FLOAT_EQ(ReverbTimeTableEntry(i), 5.5f + 0.5f * float(i - 48)) << i;
    for (int i = 58; i <= 67; ++i)
        EXPECT_FLOAT_EQ(ReverbTimeTableEntry(i), float(i - 47)) << i;
    EXPECT_FLOAT_EQ(ReverbTimeTableEntry(68), 25.0f);
    EXPECT_FLOAT_EQ(ReverbTimeTableEntry(69), 30.0f);
}

// ---- Texts -----------------------------------------------------------------------------------------

struct TextCase
{
    // Case name, formatter, input and expected text.
    const char *name;
    QString (*format)(float);
    float in;
    const char *expected;
};

class TextTest : public testing::TestWithParam<TextCase> {};

TEST_P(TextTest, Formats)
{
    const TextCase &c = GetParam();
    EXPECT_EQ(c.format(c.in).toStdString(), c.expected);
}

// Reverb times under 1 s show "%3dms", 2.9 s two decimals and 25 s one; initial delay input is in
// tenths and clamps at 125.0ms; mix 64 → 50 and 96 → 75; type truncates (2.7 → Plate) and anything
// else shows Hall; all-pass 1500 → 0.500 and 250 → −0.750 fit (v − 1000) / 1000; Float2StrShort
// truncates and saturates at 32767.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextTest,
    testing::Values(
        TextCase{"RevTimeMs", Float2RevTimeStr, 0.3f, "300ms"},
        TextCase{"RevTimeShortMs", Float2RevTimeStr, 0.05f, " 50ms"},
        TextCase{"RevTimeSeconds", Float2RevTimeStr, 2.9f, "2.90 s"},
        TextCase{"RevTimeLong", Float2RevTimeStr, 25.0f, "25.0 s"},
        TextCase{"InitDlyBelowOne", Float2InitDlyStr, 5, "0.500ms"},
        TextCase{"InitDlyBelowTen", Float2InitDlyStr, 55, "5.50ms"},
        TextCase{"InitDlyLong", Float2InitDlyStr, 1000, "100.0ms"},
        TextCase{"InitDlyAbove", Float2InitDlyStr, 5000, "125.0ms"},
        TextCase{"HpfHz", Float2HPFStr, 0, "  20Hz"}, TextCase{"HpfKhz", Float2HPFStr, 40, "2.0kHz"},
        TextCase{"HpfClamped", Float2HPFStr, 99, "8.0kHz"},
        TextCase{"LpfTenKhz", Float2LPFStr, 54, " 10kHz"}, TextCase{"LpfTop", Float2LPFStr, 60, " 20kHz"},
        TextCase{"LpfBelow", Float2LPFStr, 0, "1.0kHz"},
        TextCase{"LowFreq", Float2LowFreqStr, 14, " 100Hz"},
        TextCase{"LowFreqBelow", Float2LowFreqStr, -9, "  22Hz"},
        TextCase{"MixMiddle", Float2MixStr, 64, " 50"}, TextCase{"MixLow", Float2MixStr, 1, "  0"},
        TextCase{"MixHigh", Float2MixStr, 127, "100"}, TextCase{"MixQuarter", Float2MixStr, 96, " 75"},
        TextCase{"TypeHall", Float2TypeStr, 0, "Hall"}, TextCase{"TypeRoom", Float2TypeStr, 1, "Room"},
        TextCase{"TypePlate", Float2TypeStr, 2.7f, "Plate"}, TextCase{"TypeOther", Float2TypeStr, 5, "Hall"},
        TextCase{"TypeNaN", Float2TypeStr, kNaN, "Hall"},
        TextCase{"Ratio", Float2RatioStr, 7, "0.7"}, TextCase{"RatioTen", Float2RatioStr, 10, "1.0"},
        TextCase{"Apf", Float2ApfStr, 1500, "0.500"}, TextCase{"ApfNegative", Float2ApfStr, 250, "-0.750"},
        TextCase{"ApfD", Float2ApfDStr, 1234.6f, "12.35ms"},
        TextCase{"Short", Float2StrShort, -7.9f, "-7"}, TextCase{"ShortHuge", Float2StrShort, 1e9f, "32767"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Texts, EveryReverbTimeShowsItsMilliseconds)
{
    // Covers every family 0–2, room 0–31 and index: each sub-second time must show its rounded
    // milliseconds in "%3dms".
    for (short family = 0; family <= 2; ++family)
        for (short room = 0; room <= 31; ++room)
            for (short i = 0; i < kReverbTimeCount; ++i) {
                const float s = GetActualReverbTime(family, room, i);
                // Times of 1 s and up use the seconds format, covered by the cases above.
                if (s >= 1.0f)
                    continue;
                const int ms = int(std::lround(double(s) * 1000.0));
                EXPECT_EQ(Float2RevTimeStr(s), QString::asprintf("%3dms", ms)) << family << " " << room << " " << i;
            }
}

// ---- AxisConv --------------------------------------------------------------------------------------

TEST(AxisConv, StartsAllZeroSoTheCrossTermsAreZero)
{
    // A default AxisConv has zero cross terms and zero spans.
    AxisConv conv;
    EXPECT_EQ(conv.cx, 0.0f);
    EXPECT_EQ(conv.cy, 0.0f);
    long x = 5, y = 7;
    conv.GetPoint(&x, &y); // zero spans: no travel, everything at the (zero) origin
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST(AxisConv, FloorMapShiftsRightByHeight)
{
    // The reverb-time curve on the floor: (x, 293 − i) moves to (x + i, 293 − i).
    AxisConv conv;
    conv.SetAxisX(39, 293, 319, 203, 39, 293, 129, 203, 280);
    for (long i = 0; i <= 90; i += 10) {
        float x = 100, y = float(293 - i);
        conv.GetPoint(&x, &y);
        // Float coordinates keep the fraction, so a small tolerance suffices.
        EXPECT_NEAR(x, 100.0f + float(i), 1e-3f) << i;
        EXPECT_NEAR(y, float(293 - i), 1e-3f) << i;
    }
}

TEST(AxisConv, WallMapLiftsByDepth)
{
    // The filter curve on the left wall: (39 + i, y) moves to (39 + i, y − i).
    AxisConv conv;
    conv.SetAxisY(39, 293, 129, 209, 39, 293, 129, 203, -84);
    for (long i = 0; i <= 90; i += 15) {
        long x = 39 + i, y = 250;
        conv.GetPoint(&x, &y);
        EXPECT_EQ(x, 39 + i) << i;
        // Long coordinates drop the fraction, so y may miss by up to one pixel.
        EXPECT_NEAR(double(y), double(250 - i), 1.0) << i;
    }
}

TEST(AxisConv, SettersKeepTheOtherCrossTerm)
{
    AxisConv conv;
    conv.cx = 3;
    conv.cy = 4;
    // SetAxisY sets cy from its eighth argument, 20, and leaves cx at 3.
    conv.SetAxisY(0, 0, 1, 1, 0, 0, 10, 20, 5);
    EXPECT_EQ(conv.cx, 3.0f);
    EXPECT_EQ(conv.cy, 20.0f);
    // SetAxisX sets cx from its seventh argument, 10, and leaves cy at 20.
    conv.SetAxisX(0, 0, 1, 1, 0, 0, 10, 20, 5);
    EXPECT_EQ(conv.cx, 10.0f);
    EXPECT_EQ(conv.cy, 20.0f);
}

TEST(AxisConv, FarPointsSaturate)
{
    AxisConv conv;
    // A huge span sends x past the long range, and the result saturates at the long maximum.
    conv.SetAxisY(0, 0, 1, 1, 0, 0, 1e30f, 0, 1);
    long x = 1000, y = 0;
    conv.GetPoint(&x, &y);
    EXPECT_EQ(x, std::numeric_limits<long>::max());
}

} // namespace
