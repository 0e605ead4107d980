// The table-driven equaliser responses: tables from the filter designs, band placement, groups and the graphic equaliser's updates.
#include "filterreference.h"
#include "widgets/graphs/eqresponse.h"
#include "widgets/graphs/filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using NS_EQResponse::Table;

// Wraps an int32 vector as the gain buffer that Calc_EQGain and Calc_GEQGain write into. The
// vector is filled with 7 as a sentinel, so a test can tell whether a call touched the buffer at
// all.
struct Buffer
{
    // The vector has at least one element, even when n is 0 or negative, so data() always points
    // to storage. lo and hi default to 0 and 254, which with 255 columns puts one position in each
    // column.
    explicit Buffer(int n, std::uint16_t lo = 0, std::uint16_t hi = 254) : values(std::size_t(std::max(n, 1)), 7)
    {
        out = T_EQ_GAIN_BUFFER{values.data(), n, lo, hi};
    }
    std::vector<std::int32_t> values;
    // Holds a pointer into values, so a Buffer must not be copied or moved while out is in use.
    T_EQ_GAIN_BUFFER out;
};

// Fills the band fields in the same order as the tests' other T_EQ_BAND braces. Table set and
// anchor are 0, the next field is 1, and the last is 0.
T_EQ_BAND band(std::uint8_t type, int gain, int freq, int q, std::uint8_t group = 0)
{
    return T_EQ_BAND{group, type, gain, std::uint16_t(freq), std::uint8_t(q), 0, 0, 1, 0};
}

// Rows are indexed by Q code * 24 + (gain in dB - 1), so 40 * 24 + 5 is the 6 dB row. row[1] is
// the first stored index, and index i sits at row[2 + i - row[1]]. Index 240 is the centre, values
// are in 1/512 dB, and 6 dB is 3072.
TEST(EqTables, RowsAreTheFilterResponses)
{
    // The 6 dB peaking row of Q code 40: its value k positions below the centre is the design's
    // magnitude 1/24 octave per position away.
    const std::int16_t *row = NS_EQResponse::row(Table::Peq, 40 * 24 + 5);
    ASSERT_NE(row, nullptr);
    const int start = row[1];
    EXPECT_EQ(row[2 + 240 - start], 6 * 512);
    FILTER f;
    // The reference design is centred at 1000 Hz at a 192 kHz rate. A row position k below the
    // centre therefore corresponds to 1000 * 2^(-k/24) Hz.
    f.setCoefPDFPQ(1000.0, 192000.0, 6.0, NS_EQResponse::qOfCode(40));
    for (int k : {6, 24, 48}) {
        const double db = f.power(1000.0 * std::pow(2.0, -k / 24.0), 192000.0);
        EXPECT_NEAR(row[2 + 240 - k - start] / 512.0, db, 0.01) << k;
    }
    // High-pass corners: set 0 Butterworth -3 dB, set 1 by Q.
    EXPECT_EQ(NS_EQResponse::row(Table::Hpf, 0)[2 + 240], -1541);
    EXPECT_EQ(NS_EQResponse::row(Table::Hpf, 89 + 34)[2 + 240], -1586);
    EXPECT_EQ(NS_EQResponse::row(Table::Hpf, 89 + 0)[2 + 240], -10240);
    EXPECT_EQ(NS_EQResponse::row(Table::Hpf, 89 + 88)[2 + 240], 12330);
    // Shelving rows store from index 0, so row[2] is the full gain. Row 3 is 0.5 * (3 + 1) = 2 dB,
    // which is 1024.
    EXPECT_EQ(NS_EQResponse::row(Table::LowShelving, 3)[2], 4 * 256);
    // The notch's centre depth is unbounded, so it sits at the int16 floor.
    EXPECT_EQ(NS_EQResponse::row(Table::Notch, 112)[2 + 240 - NS_EQResponse::row(Table::Notch, 112)[1]], -32768);
    // The peaking table has 89 * 24 rows, so this index is one past the last and gives null.
    EXPECT_EQ(NS_EQResponse::row(Table::Peq, 89 * 24), nullptr);
}

// --- the band shapes, evaluated independently --------------------------------------------------

using FilterReference::Complex;
using FilterReference::poly;

// The console's Q steps, as its Q texts show them: code 2k and 2k + 1 have the k-th.
double qOfCodeRef(int code)
{
    // There are 57 steps, so codes 0 to 113 are valid. For example, code 40 gives step 20, which
    // is Q 1.0, and code 112 gives step 56, which is Q 63.
    static const double kSteps[] = {0.10, 0.11, 0.12, 0.14, 0.16, 0.18, 0.20, 0.22, 0.25, 0.28, 0.32, 0.35,
                                    0.40, 0.45, 0.50, 0.56, 0.63, 0.70, 0.80, 0.90, 1.0,  1.1,  1.2,  1.4,
                                    1.6,  1.8,  2.0,  2.2,  2.5,  2.8,  3.2,  3.5,  4.0,  4.5,  5.0,  5.6,
                                    6.3,  7.0,  8.0,  9.0,  10.0, 11.0, 12.0, 14.0, 16.0, 18.0, 20.0, 22.0,
                                    25.0, 28.0, 32.0, 35.0, 40.0, 45.0, 50.0, 56.0, 63.0};
    return kSteps[code / 2];
}

// Evaluates the ratio of the numerator and denominator polynomials at s = jw and returns its
// magnitude in dB. w is normalised so that 1 is the centre or corner frequency.
double ratioDb(std::initializer_list<double> n, std::initializer_list<double> d, double w)
{
    const Complex s(0.0, w);
    return FilterReference::dB(poly(n, s) / poly(d, s));
}

// Converts decibels to an amplitude ratio, so 6 dB gives about 1.995.
double volts(double db) { return std::pow(10.0, db / 20.0); }

// w is the frequency over the centre or corner.
double peaking(double g, double q, double w) { return ratioDb({1, volts(g) / q, 1}, {1, 1 / q, 1}, w); }
// The numerator is zero at w = 1, so the notch's depth is unbounded there. That is why stored
// values clamp and placed notches are limited to -64 dB.
double notch(double q, double w) { return ratioDb({1, 0, 1}, {1, 1 / q, 1}, w); }
double highPass(double q, double w) { return ratioDb({1, 0, 0}, {1, 1 / q, 1}, w); }
// This is the same as highPass with Q = 1/sqrt(2), which gives -3.01 dB at the corner.
double butterworth(double w) { return ratioDb({1, 0, 0}, {1, std::sqrt(2.0), 1}, w); }
// A first-order shelf with gain g at w = 0 that falls towards 0 dB as w grows.
double lowShelf(double g, double w) { return ratioDb({volts(g), volts(g)}, {volts(g), 1}, w); }
// A second-order shelf. At w = 0 the ratio is 1 / (1/G) = G, so the full gain is again at DC.
double lowShelf2(double g, double w)
{
    return ratioDb({1, std::sqrt(2.0), 1}, {1, std::sqrt(2.0 / volts(g)), 1 / volts(g)}, w);
}

// A value of a row as stored: 1/512 dB, limited to the 16-bit range.
double stored(double db) { return std::clamp(db * 512.0, -32768.0, 32767.0); }

// 0.01 dB, and half a unit for the rounding.
constexpr double kTolerance = 0.01 * 512.0 + 0.5;

// For symmetric rows, only the half from row[1] up to the centre index 240 is stored. Other rows
// are stored from index 0 and hold row[1] values.
struct RowSetCase
{
    const char *what;
    Table table;
    int rows;
    bool symmetric;
    // Takes the row number and the normalised frequency and returns dB. The row number encodes the
    // gain and Q the same way the table does.
    std::function<double(int row, double w)> shape; // dB
};

class EqTableRows : public ::testing::TestWithParam<RowSetCase>
{
};

// Every value of every row is the shape's magnitude at its distance from the centre or corner:
// no row folds back, however far from the corner it runs.
TEST_P(EqTableRows, AreTheMagnitudesOfTheirShapes)
{
    const RowSetCase &c = GetParam();
    // Index i is at w = 2^((i - 240)/24), so index 216 is half the centre frequency. Failures are
    // capped at three per row to keep one bad row from flooding the output.
    for (int r = 0; r < c.rows; ++r) {
        const std::int16_t *row = NS_EQResponse::row(c.table, r);
        ASSERT_NE(row, nullptr) << r;
        const int first = c.symmetric ? row[1] : 0;
        const int last = c.symmetric ? 240 : row[1] - 1;
        ASSERT_LE(first, last) << r;
        int failures = 0;
        for (int i = first; i <= last && failures < 3; ++i) {
            if (c.symmetric && i == 240)
                continue; // the centre value is set exactly (tested below)
            const double expected = stored(c.shape(r, std::pow(2.0, (i - 240) / 24.0)));
            const int got = row[2 + i - first];
            if (std::abs(got - expected) > kTolerance) {
                ++failures;
                ADD_FAILURE() << c.what << " row " << r << " index " << i << ": " << got << " for " << expected;
            }
        }
        // Outside the row the shape adds nothing that would show.
        const int outside = c.symmetric ? first - 1 : row[1];
        // Indices run from 0 to 479, which is 20 octaves at 24 positions each. An index outside
        // that range has nothing to check.
        if (outside >= 0 && outside < 480) {
            EXPECT_LT(std::abs(stored(c.shape(r, std::pow(2.0, (outside - 240) / 24.0)))), 0.5 + 1e-9) << r;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    AllTables, EqTableRows,
    ::testing::Values(
        RowSetCase{"Peq", Table::Peq, 89 * 24, true,
                   [](int r, double w) { return peaking(r % 24 + 1, qOfCodeRef(r / 24), w); }},
        RowSetCase{"BpfParallel", Table::BpfParallel, 89, true,
                   [](int r, double w) { return peaking(1, qOfCodeRef(r), w); }},
        RowSetCase{"Notch", Table::Notch, 113, true, [](int r, double w) { return notch(qOfCodeRef(r), w); }},
        RowSetCase{"HpfFixed", Table::Hpf, 89, false, [](int, double w) { return butterworth(w); }},
        RowSetCase{"HpfOfQ", Table::Hpf, 178, false,
                   [](int r, double w) { return r < 89 ? butterworth(w) : highPass(qOfCodeRef(r - 89), w); }},
        RowSetCase{"LowShelving", Table::LowShelving, 36, false,
                   [](int r, double w) { return lowShelf(0.5 * (r + 1), w); }},
        RowSetCase{"LowShelving2", Table::LowShelving2, 36, false,
                   [](int r, double w) { return lowShelf2(0.5 * (r + 1), w); }}),
    [](const ::testing::TestParamInfo<RowSetCase> &info) { return std::string(info.param.what); });

// The stored values at the centre and at full gain must be exact, not just within the tolerance.
// Peaking rows hold (s + 1) * 512 at index 240. Shelving rows hold 0.5 * (s + 1) dB = (s + 1) *
// 256 at index 0.
TEST(EqTables, CentresAndFullGainsAreExact)
{
    for (int q = 0; q < 89; ++q)
        for (int s = 0; s < 24; ++s) {
            const std::int16_t *row = NS_EQResponse::row(Table::Peq, q * 24 + s);
            EXPECT_EQ(row[2 + 240 - row[1]], (s + 1) * 512) << q << " " << s;
        }
    for (int s = 0; s < 36; ++s) {
        EXPECT_EQ(NS_EQResponse::row(Table::LowShelving, s)[2], (s + 1) * 256) << s;
        EXPECT_EQ(NS_EQResponse::row(Table::LowShelving2, s)[2], (s + 1) * 256) << s;
    }
}

// --- bands placed by Calc_EQGain ----------------------------------------------------------------

struct PlacedCase
{
    const char *what;
    std::uint8_t type;
    int gain; // hundredths of a dB
    int freq; // position
    int q;
    // Selects the set 0 or set 1 rows: Butterworth or by-Q for the filter types, and LowShelving
    // or LowShelving2 for the shelves.
    std::uint8_t tableSet;
    std::function<double(double w)> shape; // dB at w = column frequency / band frequency
};

class EqPlacedBands : public ::testing::TestWithParam<PlacedCase>
{
};

// On a buffer of one position per column every column holds the band's magnitude at its own
// frequency, on both sides of the centre or corner.
TEST_P(EqPlacedBands, HoldTheShapeAtEveryColumn)
{
    const PlacedCase &c = GetParam();
    // With 255 columns and the default range 0 to 254, column p is position p. That gives w =
    // 2^((p - freq)/24).
    Buffer b(255);
    T_EQ_DATASET ds{};
    ds.count = 1;
    ds.bands[0] = T_EQ_BAND{0, c.type, c.gain, std::uint16_t(c.freq), std::uint8_t(c.q), c.tableSet, 0, 1, 0};
    ASSERT_EQ(Calc_EQGain(&b.out, &ds), 1);
    for (int p = 0; p < 255; ++p) {
        const double expected = stored(c.shape(std::pow(2.0, (p - c.freq) / 24.0)));
        EXPECT_NEAR(b.values[std::size_t(p)], expected, kTolerance) << c.what << " column " << p;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryType, EqPlacedBands,
    ::testing::Values(
        PlacedCase{"PeakBoost", 1, 900, 120, 30, 0, [](double w) { return peaking(9, qOfCodeRef(30), w); }},
        PlacedCase{"PeakCutNarrow", 1, -1500, 60, 80, 0, [](double w) { return -peaking(15, qOfCodeRef(80), w); }},
        PlacedCase{"PeakWideAtTheTop", 1, 2400, 230, 0, 0, [](double w) { return peaking(24, 0.1, w); }},
        PlacedCase{"HighPassFixed", 2, 0, 100, 40, 0, [](double w) { return butterworth(w); }},
        PlacedCase{"HighPassQ07", 2, 0, 40, 34, 1, [](double w) { return highPass(0.7, w); }},
        PlacedCase{"HighPassQ16", 2, 0, 220, 88, 1, [](double w) { return highPass(16.0, w); }},
        PlacedCase{"HighPassQ01", 2, 0, 150, 0, 1, [](double w) { return highPass(0.1, w); }},
        PlacedCase{"LowPassFixed", 3, 0, 180, 0, 0, [](double w) { return butterworth(1 / w); }},
        PlacedCase{"LowPassQ07", 3, 0, 40, 34, 1, [](double w) { return highPass(0.7, 1 / w); }},
        PlacedCase{"LowPassQ5", 3, 0, 200, 68, 1, [](double w) { return highPass(5.0, 1 / w); }},
        PlacedCase{"HighShelf", 4, 1200, 160, 0, 0, [](double w) { return lowShelf(12, 1 / w); }},
        PlacedCase{"HighShelfCut2", 4, -650, 90, 0, 1, [](double w) { return -lowShelf2(6.5, 1 / w); }},
        PlacedCase{"LowShelf", 5, 1800, 70, 0, 0, [](double w) { return lowShelf(18, w); }},
        PlacedCase{"LowShelf2", 5, 300, 200, 0, 1, [](double w) { return lowShelf2(3, w); }},
        PlacedCase{"Notch", 6, 0, 127, 50, 0, [](double w) { return std::max(notch(qOfCodeRef(50), w), -64.0); }},
        PlacedCase{"NotchNarrowest", 6, 0, 30, 112, 0,
                   [](double w) { return std::max(notch(qOfCodeRef(112), w), -64.0); }},
        PlacedCase{"ParallelPeak", 7, 600, 100, 40, 0, [](double w) { return 6 * peaking(1, qOfCodeRef(40), w); }}),
    [](const ::testing::TestParamInfo<PlacedCase> &info) { return std::string(info.param.what); });

// On a buffer of any width a filter's stop band falls steadily away from the corner: no column
// jumps back towards 0 dB.
TEST(EqGain, AFilterStopBandFallsSteadilyOnAnyWidth)
{
    // 571 columns is the widest buffer accepted; 572 is refused below.
    for (int columns : {190, 255, 571}) {
        for (std::uint8_t type : {std::uint8_t(2), std::uint8_t(3)}) {
            for (int freq : {40, 220}) {
                Buffer b(columns);
                T_EQ_DATASET ds{};
                ds.count = 1;
                ds.bands[0] = T_EQ_BAND{0, type, 0, std::uint16_t(freq), 34, 1, 0, 1, 0};
                ASSERT_EQ(Calc_EQGain(&b.out, &ds), 1);
                // The corner column is truncated from N * freq / 254. For example, 571 columns at
                // position 40 give 570 * 40 / 254 = 89.
                const int N = columns - 1;
                const int c = (N * freq) / 254;
                // Checking starts two columns past the corner, so the rounding of the corner
                // column itself is not judged. Each later column must be no higher than its
                // neighbour nearer the corner.
                const int step = type == 2 ? -1 : 1; // away from the corner, into the stop band
                for (int p = c + 2 * step; p >= 0 && p <= N; p += step)
                    ASSERT_LE(b.values[std::size_t(p)], b.values[std::size_t(p - step)])
                        << columns << " columns, type " << int(type) << " at " << freq << ", column " << p;
            }
        }
    }
}

TEST(EqGain, NoBandsGiveZeros)
{
    // With no bands, every column is still written. This overwrites the sentinel 7 with 0, and the
    // call reports success.
    Buffer b(100);
    T_EQ_DATASET ds{};
    EXPECT_EQ(Calc_EQGain(&b.out, &ds), 1);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(b.values[std::size_t(i)], 0);
}

TEST(EqGain, APeakOfOnePointFiveDecibelsIsTheTwoDecibelRowTimesThreeQuarters)
{
    Buffer b(255);
    T_EQ_DATASET ds{};
    ds.count = 1;
    // The gain of 1.5 dB is taken from the 2 dB row and scaled by 1.5 / 2 = 0.75 in float, then
    // rounded by adding 0.5 and truncating. At the centre this gives 1024 * 0.75 = 768.
    ds.bands[0] = band(1, 150, 127, 40);
    ASSERT_EQ(Calc_EQGain(&b.out, &ds), 1);
    const std::int16_t *row = NS_EQResponse::row(Table::Peq, 40 * 24 + 1);
    const int start = row[1];
    for (int k = 0; 240 - k >= start && k <= 127; ++k) {
        const int expected = std::int16_t(std::trunc(float(row[2 + 240 - k - start]) * 0.75f + 0.5f));
        // Position 127 is column 127, so the curve is checked on both sides at the same distance
        // k.
        EXPECT_EQ(b.values[std::size_t(127 - k)], expected) << k;
        EXPECT_EQ(b.values[std::size_t(127 + k)], expected) << k;
    }
    EXPECT_EQ(b.values[127], 768);
}

TEST(EqGain, ACutMirrorsTheBoost)
{
    Buffer up(255), down(255);
    T_EQ_DATASET ds{};
    ds.count = 1;
    ds.bands[0] = band(1, 600, 100, 30);
    Calc_EQGain(&up.out, &ds);
    // A cut of the same size must be the exact negation in every column, with no difference in
    // rounding.
    ds.bands[0].gain = -600;
    Calc_EQGain(&down.out, &ds);
    for (int i = 0; i < 255; ++i)
        EXPECT_EQ(up.values[std::size_t(i)], -down.values[std::size_t(i)]);
}

TEST(EqGain, MoreColumnsThanTheScratchAreRefusedAndDegenerateSizesAddNothing)
{
    Buffer big(572);
    T_EQ_DATASET ds{};
    ds.count = 1;
    ds.bands[0] = band(1, 600, 100, 30);
    // 572 columns exceed what the function can hold. It returns 0 and writes nothing.
    EXPECT_EQ(Calc_EQGain(&big.out, &ds), 0);
    EXPECT_EQ(big.values[0], 7) << "a refused buffer is not touched";
    Buffer one(1);
    // A single column, or a range where lo equals hi, succeeds but adds no curve.
    EXPECT_EQ(Calc_EQGain(&one.out, &ds), 1);
    EXPECT_EQ(one.values[0], 0);
    Buffer flat(10, 100, 100);
    EXPECT_EQ(Calc_EQGain(&flat.out, &ds), 1);
    EXPECT_EQ(flat.values[5], 0);
}

TEST(EqGain, OutOfRangeQCodesAndGainsUseTheLastRows)
{
    Buffer a(255), b(255);
    T_EQ_DATASET ds{};
    ds.count = 1;
    // Q code 200 and 30 dB are both past the table, so the band uses the Q 88 row and the 24 dB
    // row. That row is scaled by 30 / 24 = 1.25, and the check allows one unit for rounding.
    ds.bands[0] = band(1, 3000, 127, 200);
    Calc_EQGain(&a.out, &ds);
    ds.bands[0] = band(1, 2400, 127, 88);
    Calc_EQGain(&b.out, &ds);
    EXPECT_NE(a.values[127], 0);
    EXPECT_NEAR(a.values[127], b.values[127] * 3000 / 2400, 1);
}

TEST(EqGain, ABandTypeAboveSevenEndsTheCalculation)
{
    Buffer b(255);
    T_EQ_DATASET ds{};
    ds.count = 2;
    ds.bands[0] = band(1, 600, 100, 30, 0);
    // The bands are in different groups. The unknown type in the second band stops the calculation
    // and returns 0, and the first band's 6 dB stays in the buffer.
    ds.bands[1] = band(9, 600, 100, 30, 1);
    EXPECT_EQ(Calc_EQGain(&b.out, &ds), 0);
    EXPECT_EQ(b.values[100], 6 * 512) << "what was computed stays";
}

TEST(EqGain, ParallelGroups)
{
    Buffer b(255);
    T_EQ_DATASET ds{};
    ds.count = 2;
    ds.absolute = 1;
    // Both bands are in group 0. The parallel peak at 0 dB is 1 in linear terms and adds an excess
    // of 0. The anchor adds its whole 1, so the sum is 1, which is 0 dB.
    ds.bands[0] = band(7, 0, 100, 30, 0);
    ds.bands[1] = T_EQ_BAND{0, 0, 0, 0, 0, 0, 1, 1, 0}; // the anchor, contributing 0 dB
    ASSERT_EQ(Calc_EQGain(&b.out, &ds), 1);
    EXPECT_EQ(b.values[50], 0);
    ds.bands[1].anchor = 0;
    ASSERT_EQ(Calc_EQGain(&b.out, &ds), 1);
    // Without the anchor, the sum is 0. It goes to the floor of -65536, which is -128 dB.
    EXPECT_EQ(b.values[50], -65536);
}

// Parallel groups with members that contribute: each member's curve (as it shows alone) goes to
// linear through the table of 2^(v/600), the members' excess over 1 is added (an anchor adds its
// whole value), and the sum goes back to 1/512 dB.
double linearRef(std::int32_t x)
{
    // Multiplying by 0.1953125, which is 100/512, turns 1/512 dB into truncated hundredths of a
    // dB. Within ±18 dB the table's rule of doubling per 600 applies. Outside that range, 3072 = 6
    // * 512 gives the same rule without the truncation.
    const int v = int(std::trunc(float(x) * 0.1953125f));
    return v >= -1800 && v <= 1800 ? std::pow(2.0, v / 600.0) : std::pow(2.0, x / 3072.0);
}

struct ParallelCase
{
    const char *what;
    std::uint8_t absolute;
    std::vector<T_EQ_BAND> members; // all of group 0
};

class EqParallelGroups : public ::testing::TestWithParam<ParallelCase>
{
};

TEST_P(EqParallelGroups, AddTheirMembersLinearly)
{
    const ParallelCase &c = GetParam();
    std::vector<std::vector<std::int32_t>> alone;
    // Each member is computed alone first, so the expected sum is built from curves that
    // Calc_EQGain itself produced.
    for (T_EQ_BAND m : c.members) {
        Buffer one(255);
        T_EQ_DATASET ds{};
        ds.count = 1;
        ds.bands[0] = m;
        ASSERT_EQ(Calc_EQGain(&one.out, &ds), 1);
        alone.push_back(one.values);
    }
    Buffer b(255);
    T_EQ_DATASET ds{};
    ds.count = std::uint8_t(c.members.size());
    ds.absolute = c.absolute;
    std::copy(c.members.begin(), c.members.end(), ds.bands);
    ASSERT_EQ(Calc_EQGain(&b.out, &ds), 1);
    int silent = 0;
    for (int p = 0; p < 255; ++p) {
        double a = 0;
        for (std::size_t i = 0; i < c.members.size(); ++i)
            a += linearRef(alone[i][std::size_t(p)]) - (c.members[i].anchor ? 0.0 : 1.0);
        // With absolute set, a sum at or below zero is mirrored, so a negative sum shows as its
        // magnitude.
        if (c.absolute == 1 && a <= 0)
            a = -a;
        if (a > 1e-6) {
            EXPECT_NEAR(b.values[std::size_t(p)], 3072.0 * std::log2(a), 2.0) << c.what << " column " << p;
        } else if (a == 0.0 || a < 0) {
            EXPECT_EQ(b.values[std::size_t(p)], -65536) << c.what << " column " << p;
            ++silent;
        }
    }
    // Far from both boosts, each member's excess rounds to 0. At least one column must then reach
    // the floor.
    if (std::string(c.what) == "TwoBoostsNoAnchor") {
        EXPECT_GT(silent, 0) << "far from both bands the sum is 0: -128 dB";
    }
}

T_EQ_BAND member(std::uint8_t type, int gain, int freq, int q, std::uint8_t anchor = 0)
{
    // All members go into group 0 with table set 0, and the next field is set to 1.
    return T_EQ_BAND{0, type, gain, std::uint16_t(freq), std::uint8_t(q), 0, anchor, 1, 0};
}

INSTANTIATE_TEST_SUITE_P(
    Members, EqParallelGroups,
    ::testing::Values(
        ParallelCase{"BoostAndCutWithAnchor", 1,
                     {member(7, 600, 80, 40), member(7, -1200, 160, 40), member(0, 0, 0, 0, 1)}},
        ParallelCase{"TwoBoostsNoAnchor", 0, {member(7, 900, 100, 30), member(7, 300, 120, 50)}},
        ParallelCase{"CutsTakenAbsolute", 1, {member(7, -600, 127, 44), member(7, -300, 127, 20)}},
        ParallelCase{"ShelfAndPeakAnchoredOnThePeak", 1,
                     {member(5, 900, 60, 0), member(1, 450, 150, 60, 1), member(7, -200, 200, 40)}}),
    [](const ::testing::TestParamInfo<ParallelCase> &info) { return std::string(info.param.what); });

T_GEQ_DATASET geq31()
{
    T_GEQ_DATASET g;
    // memset clears every byte, including any padding, so later comparisons between states are not
    // affected by leftover bytes.
    std::memset(&g, 0, sizeof g);
    // The tests treat bandCode as the band count, which is 31 here. Both pass filters are
    // bypassed, so only the bands contribute.
    g.bandCode = 31;
    g.hpfBypass = 1;
    g.lpfBypass = 1;
    return g;
}

TEST(GeqGain, AnUnchangedStateReportsNothingAndLeavesTheBuffer)
{
    Buffer b(255);
    T_GEQ_DATASET now = geq31();
    now.bandGain[10] = 600;
    T_GEQ_DATASET previous{};
    // The forced first call draws the state. The unforced second call with the same state returns
    // 0 and leaves every column as it was.
    ASSERT_EQ(Calc_GEQGain(&b.out, &previous, &now, 1), 1);
    const std::vector<std::int32_t> before = b.values;
    EXPECT_EQ(Calc_GEQGain(&b.out, &previous, &now, 0), 0);
    EXPECT_EQ(b.values, before);
}

TEST(GeqGain, BypassingOneBandRemovesExactlyItsCurve)
{
    Buffer b(255), alone(255);
    T_GEQ_DATASET now = geq31();
    now.bandGain[10] = 600;
    now.bandGain[20] = -900;
    T_GEQ_DATASET previous{};
    Calc_GEQGain(&b.out, &previous, &now, 1);
    now.bandBypass[20] = 1;
    // The unforced update after bypassing band 20 must equal a fresh calculation with no previous
    // state, column for column.
    EXPECT_EQ(Calc_GEQGain(&b.out, &previous, &now, 0), 1);
    Calc_GEQGain(&alone.out, nullptr, &now, 0);
    EXPECT_EQ(b.values, alone.values);
}

TEST(GeqGain, AChangedBandCountStartsFromAClearedBuffer)
{
    Buffer b(255), fresh(255);
    T_GEQ_DATASET now = geq31();
    now.bandGain[3] = 1200;
    T_GEQ_DATASET previous{};
    Calc_GEQGain(&b.out, &previous, &now, 1);
    // Changing bandCode from 31 to 15 must clear the buffer before drawing. The result must then
    // match a forced fresh calculation.
    now.bandCode = 15;
    Calc_GEQGain(&b.out, &previous, &now, 0);
    Calc_GEQGain(&fresh.out, nullptr, &now, 1);
    EXPECT_EQ(b.values, fresh.values);
}

TEST(GeqGain, QFromGain)
{
    // These pin the Q code for a band count and a gain in hundredths. 100 and 1800 are compared
    // against just past them, at -101 and 1801.
    EXPECT_EQ(NS_EQResponse::qFromGain(31, 100), 66);
    EXPECT_EQ(NS_EQResponse::qFromGain(31, -101), 68);
    EXPECT_EQ(NS_EQResponse::qFromGain(15, 1800), 66);
    EXPECT_EQ(NS_EQResponse::qFromGain(7, 1801), 56);
}

} // namespace
