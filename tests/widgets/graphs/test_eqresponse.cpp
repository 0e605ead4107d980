// The table-driven equaliser responses: tables from the filter designs, band placement, groups and the graphic equaliser's updates.
#include "widgets/graphs/eqresponse.h"
#include "widgets/graphs/filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using NS_EQResponse::Table;

struct Buffer
{
    explicit Buffer(int n, std::uint16_t lo = 0, std::uint16_t hi = 254) : values(std::size_t(std::max(n, 1)), 7)
    {
        out = T_EQ_GAIN_BUFFER{values.data(), n, lo, hi};
    }
    std::vector<std::int32_t> values;
    T_EQ_GAIN_BUFFER out;
};

T_EQ_BAND band(std::uint8_t type, int gain, int freq, int q, std::uint8_t group = 0)
{
    return T_EQ_BAND{group, type, gain, std::uint16_t(freq), std::uint8_t(q), 0, 0, 1, 0};
}

TEST(EqTables, RowsAreTheFilterResponses)
{
    // The 6 dB peaking row of Q code 40: its value k positions below the centre is the design's
    // magnitude 1/24 octave per position away.
    const std::int16_t *row = NS_EQResponse::row(Table::Peq, 40 * 24 + 5);
    ASSERT_NE(row, nullptr);
    const int start = row[1];
    EXPECT_EQ(row[2 + 240 - start], 6 * 512);
    FILTER f;
    f.setCoefPDFPQ(1000.0, 192000.0, 6.0, NS_EQResponse::qOfCode(40));
    for (int k : {6, 24, 48}) {
        const double db = f.power(1000.0 * std::pow(2.0, -k / 24.0), 192000.0);
        EXPECT_NEAR(row[2 + 240 - k - start] / 512.0, db, 0.01) << k;
    }
    // High-pass corners: set 0 Butterworth -3 dB, set 1 by Q.
    EXPECT_NEAR(NS_EQResponse::row(Table::Hpf, 0)[2 + 240], -1541, 2);
    EXPECT_NEAR(NS_EQResponse::row(Table::Hpf, 89 + 34)[2 + 240], -1586, 60);
    EXPECT_NEAR(NS_EQResponse::row(Table::Hpf, 89 + 0)[2 + 240], -10240, 60);
    EXPECT_NEAR(NS_EQResponse::row(Table::Hpf, 89 + 88)[2 + 240], 12330, 60);
    EXPECT_EQ(NS_EQResponse::row(Table::LowShelving, 3)[2], 4 * 256);
    EXPECT_EQ(NS_EQResponse::row(Table::Notch, 112)[2 + 240 - NS_EQResponse::row(Table::Notch, 112)[1]], -32768);
    EXPECT_EQ(NS_EQResponse::row(Table::Peq, 89 * 24), nullptr);
}

TEST(EqGain, NoBandsGiveZeros)
{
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
    ds.bands[0] = band(1, 150, 127, 40);
    ASSERT_EQ(Calc_EQGain(&b.out, &ds), 1);
    const std::int16_t *row = NS_EQResponse::row(Table::Peq, 40 * 24 + 1);
    const int start = row[1];
    for (int k = 0; 240 - k >= start && k <= 127; ++k) {
        const int expected = std::int16_t(std::trunc(float(row[2 + 240 - k - start]) * 0.75f + 0.5f));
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
    EXPECT_EQ(Calc_EQGain(&big.out, &ds), 0);
    EXPECT_EQ(big.values[0], 7) << "a refused buffer is not touched";
    Buffer one(1);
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
    ds.bands[0] = band(7, 0, 100, 30, 0);
    ds.bands[1] = T_EQ_BAND{0, 0, 0, 0, 0, 0, 1, 1, 0}; // the anchor, contributing 0 dB
    ASSERT_EQ(Calc_EQGain(&b.out, &ds), 1);
    EXPECT_EQ(b.values[50], 0);
    ds.bands[1].anchor = 0;
    ASSERT_EQ(Calc_EQGain(&b.out, &ds), 1);
    EXPECT_EQ(b.values[50], -65536);
}

T_GEQ_DATASET geq31()
{
    T_GEQ_DATASET g;
    std::memset(&g, 0, sizeof g);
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
    now.bandCode = 15;
    Calc_GEQGain(&b.out, &previous, &now, 0);
    Calc_GEQGain(&fresh.out, nullptr, &now, 1);
    EXPECT_EQ(b.values, fresh.values);
}

TEST(GeqGain, QFromGain)
{
    EXPECT_EQ(NS_EQResponse::qFromGain(31, 100), 66);
    EXPECT_EQ(NS_EQResponse::qFromGain(31, -101), 68);
    EXPECT_EQ(NS_EQResponse::qFromGain(15, 1800), 66);
    EXPECT_EQ(NS_EQResponse::qFromGain(7, 1801), 56);
}

} // namespace
