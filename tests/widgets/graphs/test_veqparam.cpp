// Tests of the vintage-equaliser parameter mappings: index tables, range table and the four converters.
#include "widgets/graphs/veqparam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace {

// NaN input, which each converter must turn into memMin or 0 rather than an undefined integer.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// ---- Index and range tables ------------------------------------------------------------------------

struct MappingRow
{
    int memoryIndex;
    int effectIndex;
    // The converter kind of the effect row, with the effect range it maps onto.
    int kind;
    float effMin, effMax;
};

class MappingTableTest : public testing::TestWithParam<MappingRow> {};

TEST_P(MappingTableTest, MemoryIndexReachesItsEffectRow)
{
    const MappingRow &r = GetParam();
    // The mapping must hold in both directions, and the row reached must have the expected kind
    // and range.
    EXPECT_EQ(memAPI2Effect(r.memoryIndex), r.effectIndex);
    EXPECT_EQ(effect2MemAPI(r.effectIndex), r.memoryIndex);
    const VEQParamRow *row = veqParamRow(r.effectIndex);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->type, r.kind);
    EXPECT_FLOAT_EQ(row->effMin, r.effMin);
    EXPECT_FLOAT_EQ(row->effMax, r.effMax);
}

// Short aliases that keep the table rows readable.
constexpr int L = VEQParam::Linear, G = VEQParam::Logarithmic, I = VEQParam::Identity, F = VEQParam::FrequencyTable;

// The console's 26 parameters: bands 1 … 6 (type or Q, frequency, level, switch), input and output gain.
INSTANTIATE_TEST_SUITE_P(
    Rows, MappingTableTest,
    testing::Values(MappingRow{0, 3, I, 0, 1}, MappingRow{1, 6, F, 16, 20000}, MappingRow{2, 5, L, -18, 18},
                    MappingRow{3, 4, L, 0, 1}, MappingRow{4, 9, G, 0.5f, 16}, MappingRow{5, 10, F, 16, 20000},
                    MappingRow{6, 8, L, -18, 18}, MappingRow{7, 7, L, 0, 1}, MappingRow{8, 13, G, 0.5f, 16},
                    MappingRow{9, 14, F, 16, 20000}, MappingRow{10, 12, L, -18, 18}, MappingRow{11, 11, L, 0, 1},
                    MappingRow{12, 17, G, 0.5f, 16}, MappingRow{13, 18, F, 16, 20000},
                    MappingRow{14, 16, L, -18, 18}, MappingRow{15, 15, L, 0, 1}, MappingRow{16, 21, G, 0.5f, 16},
                    MappingRow{17, 22, F, 16, 20000}, MappingRow{18, 20, L, -18, 18}, MappingRow{19, 19, L, 0, 1},
                    MappingRow{20, 23, I, 0, 1}, MappingRow{21, 26, F, 16, 20000}, MappingRow{22, 25, L, -18, 18},
                    MappingRow{23, 24, L, 0, 1}, MappingRow{24, 2, L, -18, 18}, MappingRow{25, 27, L, -18, 18}),
    [](const auto &info) { return "Memory" + std::to_string(info.param.memoryIndex); });

// Effect rows that no memory index maps to; they still have a kind and a range.
struct UnreachedRow
{
    int effectIndex;
    int kind;
    float effMin, effMax;
};

class UnreachedRowTest : public testing::TestWithParam<UnreachedRow> {};

TEST_P(UnreachedRowTest, HasItsRangeButNoMemoryIndex)
{
    const UnreachedRow &r = GetParam();
    // No memory index maps back to these effect rows, but their rows still exist.
    EXPECT_EQ(effect2MemAPI(r.effectIndex), -1);
    const VEQParamRow *row = veqParamRow(r.effectIndex);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->type, r.kind);
    EXPECT_FLOAT_EQ(row->effMin, r.effMin);
    EXPECT_FLOAT_EQ(row->effMax, r.effMax);
}

INSTANTIATE_TEST_SUITE_P(Rows, UnreachedRowTest,
                         testing::Values(UnreachedRow{0, L, 0, 1}, UnreachedRow{1, L, 0, 1},
                                         UnreachedRow{28, L, 0, 1}, UnreachedRow{29, G, 16, 20000},
                                         UnreachedRow{30, L, 0, 20}, UnreachedRow{31, L, 0, 0.1f},
                                         UnreachedRow{32, L, -20, 20}, UnreachedRow{33, L, -20, 20},
                                         UnreachedRow{34, L, 0, 1}, UnreachedRow{35, L, 0, 1},
                                         UnreachedRow{36, G, 44100, 96000}),
                         [](const auto &info) { return "Effect" + std::to_string(info.param.effectIndex); });

TEST(MappingTables, IndicesOutsideTheTablesHaveNoEntry)
{
    // Memory indices run from 0 to 25. Effect 36 has a row but no memory index, and row lookup
    // returns null outside 0 … 36.
    EXPECT_EQ(memAPI2Effect(-1), -1);
    EXPECT_EQ(memAPI2Effect(26), -1);
    EXPECT_EQ(memAPI2Effect(std::numeric_limits<int>::max()), -1);
    EXPECT_EQ(effect2MemAPI(-1), -1);
    EXPECT_EQ(effect2MemAPI(36), -1);
    EXPECT_EQ(veqParamRow(-1), nullptr);
    EXPECT_EQ(veqParamRow(37), nullptr);
}

TEST(MappingTables, EveryMemoryIndexHasItsOwnEffectIndex)
{
    std::set<int> seen;
    // insert returns false for a duplicate, so two memory indices sharing an effect index would
    // fail here.
    for (int i = 0; i < kVEQMemoryCount; ++i)
        EXPECT_TRUE(seen.insert(memAPI2Effect(i)).second) << i;
}

// ---- Converters ------------------------------------------------------------------------------------

TEST(CreateParam, MakesTheClassOfItsKind)
{
    // Type codes 0 to 3 select the four converter classes; any other code gives null.
    EXPECT_NE(dynamic_cast<LinearVEQParam *>(VEQParam::createParam(0, 0, 1, 0, 1).get()), nullptr);
    EXPECT_NE(dynamic_cast<LogVEQParam *>(VEQParam::createParam(1, 0, 1, 1, 2).get()), nullptr);
    EXPECT_NE(dynamic_cast<NullVEQParam *>(VEQParam::createParam(2, 0, 1, 0, 1).get()), nullptr);
    EXPECT_NE(dynamic_cast<FreqTblVEQParam *>(VEQParam::createParam(3, 0, 136, 16, 20000).get()), nullptr);
    EXPECT_EQ(VEQParam::createParam(4, 0, 1, 0, 1), nullptr);
    EXPECT_EQ(VEQParam::createParam(-1, 0, 1, 0, 1), nullptr);
    // The ranges are stored exactly as passed.
    const auto p = VEQParam::createParam(0, -180, 180, -18, 18);
    EXPECT_EQ(p->memMin(), -180);
    EXPECT_EQ(p->memMax(), 180);
    EXPECT_EQ(p->effMin(), -18.0f);
    EXPECT_EQ(p->effMax(), 18.0f);
}

struct ConvertCase
{
    const char *name;
    int type, memMin, memMax;
    float effMin, effMax;
    int mem;       // toEffect(mem) …
    float effect;  // … is effect (within 1e-3 relative)
};

class ToEffectTest : public testing::TestWithParam<ConvertCase> {};

TEST_P(ToEffectTest, GivesPhysicalValue)
{
    const ConvertCase &c = GetParam();
    const auto p = VEQParam::createParam(c.type, c.memMin, c.memMax, c.effMin, c.effMax);
    const float e = p->toEffect(c.mem);
    EXPECT_FALSE(std::isnan(e));
    // The tolerance is relative for values above 1 and absolute 1e-3 below that.
    EXPECT_NEAR(e, c.effect, 1e-3 * std::max(1.0, std::fabs(double(c.effect))));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToEffectTest,
    testing::Values(ConvertCase{"LinearMiddle", L, -180, 180, -18, 18, 0, 0.0f},
                    ConvertCase{"LinearTop", L, -180, 180, -18, 18, 180, 18.0f},
                    ConvertCase{"LinearEmptyMemoryRange", L, 5, 5, -18, 18, 5, -18.0f},
                    ConvertCase{"LogBottom", G, 0, 100, 0.5f, 16, 0, 0.5f},
                    ConvertCase{"LogTop", G, 0, 100, 0.5f, 16, 100, 16.0f},
                    ConvertCase{"LogMiddle", G, 0, 100, 0.5f, 16, 50, 2.828427f},
                    ConvertCase{"LogEmptyMemoryRange", G, 7, 7, 0.5f, 16, 7, 0.5f},
                    ConvertCase{"LogZeroEffectMinimum", G, 0, 100, 0, 16, 50, 0.0f},
                    ConvertCase{"LogNegativeRange", G, 0, 100, -2, -1, 50, -2.0f},
                    ConvertCase{"Identity", I, 0, 1, 0, 1, 7, 7.0f},
                    ConvertCase{"FreqFirst", F, 0, 136, 16, 20000, 0, 15.848932f},
                    ConvertCase{"Freq100", F, 0, 136, 16, 20000, 32, 100.0f},
                    ConvertCase{"Freq1k", F, 0, 136, 16, 20000, 72, 1000.0f},
                    ConvertCase{"Freq10k", F, 0, 136, 16, 20000, 112, 10000.0f},
                    ConvertCase{"FreqLast", F, 0, 136, 16, 20000, 136, 39810.717f},
                    ConvertCase{"FreqBelowTable", F, 0, 136, 16, 20000, -5, 15.848932f},
                    ConvertCase{"FreqAboveTable", F, 0, 136, 16, 20000, 137, 39810.717f},
                    ConvertCase{"FreqFarAboveTable", F, 0, 136, 16, 20000, 1 << 30, 39810.717f}),
    [](const auto &info) { return std::string(info.param.name); });

struct ToMemCase
{
    const char *name;
    int type, memMin, memMax;
    float effMin, effMax;
    float effect;
    int mem;
};

class ToMemTest : public testing::TestWithParam<ToMemCase> {};

TEST_P(ToMemTest, GivesMemoryValue)
{
    const ToMemCase &c = GetParam();
    EXPECT_EQ(VEQParam::createParam(c.type, c.memMin, c.memMax, c.effMin, c.effMax)->toMem(c.effect), c.mem);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToMemTest,
    testing::Values(ToMemCase{"LinearTruncatesUp", L, -180, 180, -18, 18, 1.25f, 12},
                    ToMemCase{"LinearTruncatesTowardZero", L, -180, 180, -18, 18, -1.25f, -12},
                    ToMemCase{"LinearEmptyEffectRange", L, -180, 180, 3, 3, 3, -180},
                    ToMemCase{"LinearNaN", L, -180, 180, -18, 18, kNaN, -180},
                    ToMemCase{"LinearHuge", L, 0, 100, 0, 1, 1e30f, std::numeric_limits<int>::max()},
                    ToMemCase{"LinearHugeNegative", L, 0, 100, 0, 1, -1e30f, std::numeric_limits<int>::min()},
                    ToMemCase{"LogTop", G, 0, 100, 0.5f, 16, 16, 100},
                    ToMemCase{"LogBottom", G, 0, 100, 0.5f, 16, 0.5f, 0},
                    ToMemCase{"LogZero", G, 0, 100, 0.5f, 16, 0, 0},
                    ToMemCase{"LogNegative", G, 10, 100, 0.5f, 16, -3, 10},
                    ToMemCase{"LogNaN", G, 10, 100, 0.5f, 16, kNaN, 10},
                    ToMemCase{"LogZeroEffectMinimum", G, 10, 100, 0, 16, 4, 10},
                    ToMemCase{"LogEmptyEffectRange", G, 10, 100, 2, 2, 4, 10},
                    ToMemCase{"IdentityTruncates", I, 0, 1, 0, 1, 1.9f, 1},
                    ToMemCase{"IdentityNaN", I, 0, 1, 0, 1, kNaN, 0},
                    ToMemCase{"IdentityHuge", I, 0, 1, 0, 1, 1e20f, std::numeric_limits<int>::max()},
                    ToMemCase{"FreqOnEntry", F, 0, 136, 16, 20000, 100, 32},
                    ToMemCase{"FreqNextEntryUp", F, 0, 136, 16, 20000, 101, 33},
                    ToMemCase{"FreqBelowTable", F, 0, 136, 16, 20000, 10, 0},
                    ToMemCase{"FreqAboveTable", F, 0, 136, 16, 20000, 50000, 136},
                    ToMemCase{"FreqNaN", F, 0, 136, 16, 20000, kNaN, 0},
                    ToMemCase{"FreqNegative", F, 0, 136, 16, 20000, -1, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FreqTblVEQParam, EveryEntryConvertsBackToItsIndex)
{
    const auto p = VEQParam::createParam(VEQParam::FrequencyTable, 0, 136, 16, 20000);
    // Each entry must map back to its own index and match 10^((m + 48)/40).
    for (int m = 0; m < FreqTblVEQParam::kEntries; ++m) {
        EXPECT_EQ(p->toMem(p->toEffect(m)), m) << m;
        EXPECT_NEAR(FreqTblVEQParam::entry(m), std::pow(10.0, (m + 48) / 40.0), 1e-9) << m;
    }
    // Just above an entry goes to the next one.
    EXPECT_EQ(p->toMem(std::nextafter(p->toEffect(40), 1e9f)), 41);
}

struct RangeCase
{
    const char *name;
    int type, memMin, memMax;
    float effMin, effMax;
};

class RoundTripTest : public testing::TestWithParam<RangeCase> {};

// A drag that moves a pointer only sideways writes toMem(toEffect(m)) for the level it did not move:
// that must be m again, although single precision lands some values a hair below the whole number.
TEST_P(RoundTripTest, MemoryValueSurvivesEffectValue)
{
    const RangeCase &c = GetParam();
    // Every memory value from memMin to memMax must survive a round trip through the effect value.
    const auto p = VEQParam::createParam(c.type, c.memMin, c.memMax, c.effMin, c.effMax);
    for (int m = c.memMin; m <= c.memMax; ++m)
        EXPECT_EQ(p->toMem(p->toEffect(m)), m) << m;
}

// The ranges include a log range from 0 to 1000 over 16 … 20000 Hz and a 0 … 127 Q range, where
// rounding in single precision is tightest.
INSTANTIATE_TEST_SUITE_P(Ranges, RoundTripTest,
                         testing::Values(RangeCase{"LevelTenths", L, -180, 180, -18, 18},
                                         RangeCase{"LevelHalfDb", L, 0, 72, -18, 18},
                                         RangeCase{"Switch", L, 0, 1, 0, 1},
                                         RangeCase{"Q100", G, 0, 100, 0.5f, 16},
                                         RangeCase{"Q127", G, 0, 127, 0.5f, 16},
                                         RangeCase{"Frequency", G, 0, 1000, 16, 20000},
                                         RangeCase{"Type", I, 0, 1, 0, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(LogVEQParam, RunsMonotonicallyOverItsRange)
{
    const auto p = VEQParam::createParam(VEQParam::Logarithmic, 0, 100, 0.5f, 16);
    for (int m = 1; m <= 100; ++m)
        EXPECT_GT(p->toEffect(m), p->toEffect(m - 1)) << m;
}

} // namespace
