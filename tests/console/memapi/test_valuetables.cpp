// The value-text tables and the conversions between values, texts and typed-in numbers.
#include "console/memapi/valuetables.h"

#include <QtCore/QString>

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <set>
#include <thread>
#include <vector>

using namespace NS_ValueTables;

namespace {

QString textAt(int id, int selector, int index)
{
    const TTextVariant *t = StringTableForTableId(id, selector);
    if (!t || index < 0 || index > t->count)
        return QStringLiteral("<none>");
    return t->texts[index];
}

// Defined first so that it runs first: the tables are built by whichever thread asks first.
TEST(ValueTablesFirstUse, ConcurrentFirstReadersShareOneBuild)
{
    constexpr int kReaders = 8;
    // Each reader writes only its own slot, so the arrays need no lock, and they are compared only
    // after every thread has been joined.
    std::array<const TTextVariant *, kReaders> seen{};
    std::array<QString, kReaders> texts;
    std::vector<std::thread> readers;
    for (int i = 0; i < kReaders; ++i) {
        readers.emplace_back([&seen, &texts, i] {
            // Variant 1 of table 23 and then a float-backed conversion are asked for from all
            // threads at once, so both the text and the float tables are built during concurrent
            // first use.
            seen[std::size_t(i)] = StringTableForTableId(23, 1);
            texts[std::size_t(i)] = seen[std::size_t(i)]->texts[1];
            // 1010 Hz lies nearest entry 72 of table 10 (1.00kHz), so a missing or half-built
            // float table shows up here as another index.
            EXPECT_EQ(valueForNumber(10, 1010.0f, 0), 72);
        });
    }
    for (std::thread &t : readers)
        t.join();
    for (int i = 0; i < kReaders; ++i) {
        // The same pointer from every thread shows the tables were built once and shared, not
        // built again for each caller.
        EXPECT_EQ(seen[std::size_t(i)], seen[0]);
        // Entry 1 of the pairing variant of table 23 is channel 25, so a thread that got the plain
        // variant or an unfilled table would read "CH 2" or a null text.
        EXPECT_EQ(texts[std::size_t(i)], QStringLiteral("CH 25"));
    }
}

// ---- Texts by table, variant and entry

struct TextCase
{
    // id picks the table, selector its variant and index the entry; text is the expected Latin-1
    // text.
    int id;
    int selector;
    int index;
    const char *text;
};

// gtest calls this to name a failing parameter, so a failure reports table, variant and entry
// instead of raw bytes.
void PrintTo(const TextCase &c, std::ostream *os)
{
    *os << "table " << c.id << " variant " << c.selector << " entry " << c.index;
}

class TextEntries : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(TextEntries, HoldTheText)
{
    const TextCase c = GetParam();
    // fromLatin1 lets the expected texts be plain char literals, and they are compared character
    // for character, such as the tab that ends "033 REV+SYMPHO\t".
    EXPECT_EQ(textAt(c.id, c.selector, c.index), QString::fromLatin1(c.text));
}

// Pan table 2 centres on entry 63: entry i reads L(63-i) below it and R(i-63) above it, so 0 is
// L63 and 126 is R63. In table 30 the steps widen toward the bottom: 5 dB from entry 1 (-90) to 7
// (-60), then 3 dB to 17 (-30), 2 dB to 27 (-10) and 1 dB up to 47 (+10). Table 20 spells 00 to FF
// in hex for entries 0-255 and then named entries up to END at 259.
INSTANTIATE_TEST_SUITE_P(
    Tables, TextEntries,
    ::testing::Values(
        TextCase{1, 0, 0, "STEREO"}, TextCase{1, 0, 3, "6.1ch"},
        TextCase{2, 0, 0, "L63"}, TextCase{2, 0, 62, "L1"}, TextCase{2, 0, 63, "Center"}, TextCase{2, 0, 64, "R1"},
        TextCase{2, 0, 126, "R63"},
        // Level scale A: one decimal at -100 dB and below, two above.
        TextCase{3, 0, 0, "-InfdB"}, TextCase{3, 0, 1, "-138.0dB"}, TextCase{3, 0, 13, "-102.0dB"},
        TextCase{3, 0, 14, "-99.00dB"}, TextCase{3, 0, 15, "-96.00dB"}, TextCase{3, 0, 33, "-78.00dB"},
        TextCase{3, 0, 34, "-77.80dB"}, TextCase{3, 0, 223, "-40.00dB"}, TextCase{3, 0, 224, "-39.90dB"},
        TextCase{3, 0, 423, "-20.00dB"}, TextCase{3, 0, 424, "-19.95dB"}, TextCase{3, 0, 823, "0.00dB"},
        TextCase{3, 0, 1023, "10.00dB"},
        // Short times: the given ends of every variant and counted middles (1, 2, ... 33 samples, then
        // steps doubling every 16 entries).
        TextCase{4, 0, 0, "0.02ms"}, TextCase{4, 0, 215, "2.13 s"}, TextCase{4, 1, 0, "0.02ms"},
        TextCase{4, 1, 215, "1.96 s"}, TextCase{4, 2, 0, "0.01ms"}, TextCase{4, 2, 215, "1.07 s"},
        TextCase{4, 3, 0, "0.01ms"}, TextCase{4, 3, 215, "980ms"},
        TextCase{4, 0, 1, "0.05ms"}, TextCase{4, 0, 32, "0.75ms"}, TextCase{4, 0, 33, "0.79ms"},
        TextCase{4, 0, 100, "14.5ms"}, TextCase{4, 0, 150, "128ms"}, TextCase{4, 0, 214, "2.04 s"},
        TextCase{4, 2, 214, "1.02 s"}, TextCase{4, 3, 214, "939ms"}, TextCase{4, 1, 100, "13.4ms"},
        // Long times: units of 256 samples.
        TextCase{5, 0, 0, "6ms"}, TextCase{5, 0, 159, "46.1 s"}, TextCase{5, 1, 0, "5ms"},
        TextCase{5, 1, 159, "42.3 s"}, TextCase{5, 2, 0, "3ms"}, TextCase{5, 2, 159, "23.0 s"},
        TextCase{5, 3, 0, "3ms"}, TextCase{5, 3, 159, "21.2 s"},
        TextCase{5, 0, 1, "11.6ms"}, TextCase{5, 0, 32, "192ms"}, TextCase{5, 0, 100, "3.72 s"},
        TextCase{5, 0, 158, "44.6 s"}, TextCase{5, 3, 2, "8.00ms"}, TextCase{5, 3, 3, "10.7ms"},
        TextCase{6, 0, 0, "1:1"}, TextCase{6, 0, 15, "Inf:1"},
        TextCase{7, 0, 0, "-18.0dB"}, TextCase{7, 0, 175, "-0.5dB"}, TextCase{7, 0, 180, "0.0dB"},
        TextCase{8, 0, 0, "HARD"}, TextCase{8, 0, 5, "5"},
        TextCase{9, 0, 0, "10.0"}, TextCase{9, 0, 20, "1.0"}, TextCase{9, 0, 21, "0.90"}, TextCase{9, 0, 40, "0.10"},
        TextCase{9, 0, 41, ""}, TextCase{9, 0, 47, ""},
        TextCase{10, 0, 0, "16.0Hz"}, TextCase{10, 0, 7, "23.6Hz"}, TextCase{10, 0, 31, "95.0Hz"},
        TextCase{10, 0, 32, "100Hz"}, TextCase{10, 0, 45, "212Hz"}, TextCase{10, 0, 72, "1.00kHz"},
        TextCase{10, 0, 73, "1.06kHz"}, TextCase{10, 0, 111, "9.50kHz"}, TextCase{10, 0, 112, "10.0kHz"},
        TextCase{10, 0, 127, "23.6kHz"}, TextCase{10, 0, 128, ""},
        // Level scale B.
        TextCase{13, 0, 1, "-138.0dB"}, TextCase{13, 0, 2, "-136.0dB"}, TextCase{13, 0, 35, "-102.0dB"},
        TextCase{13, 0, 36, "-101.5dB"}, TextCase{13, 0, 39, "-100.0dB"}, TextCase{13, 0, 40, "-99.50dB"},
        TextCase{13, 0, 1023, "0.00dB"},
        TextCase{14, 0, 1, "S1-1"}, TextCase{14, 0, 64, "S4-16"}, TextCase{14, 0, 65, "FX1L"},
        TextCase{14, 0, 80, "FX8R"}, TextCase{14, 0, 81, "GEQIN1"}, TextCase{14, 0, 98, "2TR D3R"},
        // Table 15 lists ports: the pairing selector reads its only variant.
        TextCase{15, 0, 48, "AD48"}, TextCase{15, 0, 49, "AD1L"}, TextCase{15, 1, 2, "AD2"},
        TextCase{15, 0, 137, "GEQOUT1"}, TextCase{15, 0, 158, "2TR A2R"},
        TextCase{16, 0, 25, "INS CH1"}, TextCase{16, 0, 26, "INS CH2"}, TextCase{16, 1, 26, "INS CH25"},
        TextCase{16, 1, 72, "INS CH48"}, TextCase{16, 1, 73, "INS STIN1L"}, TextCase{16, 0, 119, "INS MON C"},
        TextCase{17, 0, 37, "DIR CH1"}, TextCase{17, 1, 38, "DIR CH25"}, TextCase{17, 1, 93, "INS CH1"},
        TextCase{17, 1, 94, "INS CH25"}, TextCase{17, 0, 188, "MONITOR L"}, TextCase{17, 0, 192, "TALKBACK"},
        TextCase{18, 1, 2, "INS CH25"}, TextCase{18, 0, 95, "INS MON C"},
        TextCase{20, 0, 0, "00"}, TextCase{20, 0, 171, "AB"}, TextCase{20, 0, 255, "FF"},
        TextCase{20, 0, 256, "SW"}, TextCase{20, 0, 259, "END"},
        TextCase{23, 0, 1, "CH 2"}, TextCase{23, 1, 0, "CH 1"}, TextCase{23, 1, 1, "CH 25"},
        TextCase{23, 1, 2, "CH 2"}, TextCase{23, 1, 47, "CH 48"}, TextCase{23, 1, 48, "STIN1L"},
        TextCase{23, 0, 56, "FXRTN1L"}, TextCase{23, 0, 99, "ST BR"},
        TextCase{24, 0, 65, "2TD1L"}, TextCase{24, 0, 70, "2TD3R"},
        TextCase{25, 0, 65, "FX1L"}, TextCase{25, 0, 86, "2TD3R"},
        TextCase{30, 0, 0, "-InfdB"}, TextCase{30, 0, 1, "-90dB"}, TextCase{30, 0, 7, "-60dB"},
        TextCase{30, 0, 8, "-57dB"}, TextCase{30, 0, 17, "-30dB"}, TextCase{30, 0, 18, "-28dB"},
        TextCase{30, 0, 27, "-10dB"}, TextCase{30, 0, 28, "-9dB"}, TextCase{30, 0, 37, "0dB"},
        TextCase{30, 0, 38, "+1dB"}, TextCase{30, 0, 47, "+10dB"},
        // Level scale C: two decimals throughout; halves round away from zero (0.625 -> 0.63).
        TextCase{31, 0, 0, "-InfdB"}, TextCase{31, 0, 1, "-InfdB"}, TextCase{31, 0, 2, "-96.00dB"},
        TextCase{31, 0, 3, "-90.00dB"}, TextCase{31, 0, 11, "-50.00dB"}, TextCase{31, 0, 12, "-49.17dB"},
        TextCase{31, 0, 44, "-29.72dB"}, TextCase{31, 0, 80, "-19.81dB"}, TextCase{31, 0, 106, "-14.86dB"},
        TextCase{31, 0, 180, "-4.82dB"}, TextCase{31, 0, 207, "0.00dB"}, TextCase{31, 0, 210, "0.63dB"},
        TextCase{31, 0, 216, "1.88dB"}, TextCase{31, 0, 251, "9.17dB"}, TextCase{31, 0, 255, "10.00dB"},
        TextCase{31, 0, 256, ""},
        TextCase{37, 0, 2, "CH2"}, TextCase{37, 1, 2, "CH25"}, TextCase{37, 0, 49, "STIN1L"},
        TextCase{37, 1, 65, "INS CH1"}, TextCase{37, 1, 66, "INS CH25"}, TextCase{37, 0, 159, "INS MON C"},
        TextCase{256, 0, 7, "07"}, TextCase{257, 0, 199, "199"}, TextCase{258, 0, 0, " - "},
        TextCase{258, 0, 2, "RS422"},
        TextCase{259, 0, 1, "STOP"}, TextCase{259, 0, 2, "PLAY(LOCATE 1)"}, TextCase{259, 0, 11, "PLAY(LOCATE10)"},
        TextCase{259, 0, 21, "PLAY(LOCATE20)"},
        TextCase{260, 0, 0, "001 REVERB HALL"}, TextCase{260, 0, 32, "033 REV+SYMPHO\t"},
        TextCase{260, 0, 53, "054 REELTONE"},
        TextCase{1000, 0, 0, "0.0dB"}, TextCase{1000, 0, 1, "+0.1dB"}, TextCase{1000, 0, 180, "+18.0dB"},
        TextCase{1001, 0, 0, "1dB"}, TextCase{1001, 0, 89, "90dB"}));

// ---- Sizes and variants

struct CountCase
{
    // count is the number of real entries, the same in every variant of the table.
    int id;
    int count;
};

class TableSizes : public ::testing::TestWithParam<CountCase>
{
};

TEST_P(TableSizes, EveryVariantHasTheCountAndEndsInANullText)
{
    const CountCase c = GetParam();
    // Runs from -1 up to and including kSelectorCount, so selectors just outside the valid range
    // on both ends are checked along with every valid one.
    for (int selector = -1; selector <= kSelectorCount; ++selector) {
        const TTextVariant *t = StringTableForTableId(c.id, selector);
        ASSERT_NE(t, nullptr) << "selector " << selector;
        EXPECT_EQ(t->count, c.count) << "selector " << selector;
        // The texts array holds count plus one slots. The last slot is a null QString that marks
        // the end, while every real entry is non-null, even an empty one.
        EXPECT_TRUE(t->texts[t->count].isNull());
        for (int i = 0; i < t->count; ++i)
            EXPECT_FALSE(t->texts[i].isNull()) << "entry " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tables, TableSizes,
    ::testing::Values(CountCase{1, 4}, CountCase{2, 127}, CountCase{3, 1024}, CountCase{4, 216}, CountCase{5, 160},
                      CountCase{6, 16}, CountCase{7, 181}, CountCase{8, 6}, CountCase{9, 48}, CountCase{10, 132},
                      CountCase{13, 1024}, CountCase{14, 99}, CountCase{15, 159}, CountCase{16, 120},
                      CountCase{17, 193}, CountCase{18, 96}, CountCase{20, 260}, CountCase{23, 100},
                      CountCase{24, 71}, CountCase{25, 87}, CountCase{30, 48}, CountCase{31, 258},
                      CountCase{37, 160}, CountCase{256, 100}, CountCase{257, 200}, CountCase{258, 3},
                      CountCase{259, 22}, CountCase{260, 54}, CountCase{1000, 181}, CountCase{1001, 90}));

TEST(ValueTables, IdsWithoutATableAnswerNull)
{
    // Ids 11, 12, 19, 21 and 32 fall in gaps between table ids, and 255, 261, 999 and 1002 lie
    // just outside the blocks 256-260 and 1000-1001.
    for (int id : {-1, 0, 11, 12, 19, 21, 32, 255, 261, 999, 1002, 4096, INT_MIN, INT_MAX})
        EXPECT_EQ(StringTableForTableId(id, 0), nullptr) << id;
    // Tables 1, 4, 13 and 31 have texts but no float table, so typed-in numbers for them are
    // truncated rather than matched against table entries.
    for (int id : {-1, 0, 1, 4, 13, 31, 4096})
        EXPECT_EQ(FloatTableForTableId(id, 0), nullptr) << id;
}

TEST(ValueTables, TablesWithoutVariantsServeEverySelectorFromVariantZero)
{
    // For these tables every selector, even a negative or far-out one, yields the very same
    // variant pointer as selector 0.
    for (int id : {1, 3, 15, 20, 260}) {
        const TTextVariant *zero = StringTableForTableId(id, 0);
        for (int selector : {1, 2, 3, 4, -1, 1000})
            EXPECT_EQ(StringTableForTableId(id, selector), zero) << id << " / " << selector;
    }
    // Selectors outside 0-3 read variant 0 of a sampling-frequency table too.
    EXPECT_EQ(StringTableForTableId(4, 7), StringTableForTableId(4, 0));
    EXPECT_EQ(StringTableForTableId(4, -1), StringTableForTableId(4, 0));
}

TEST(ValueTables, SamplingFrequencyVariantsHoldShorterTimesAtHigherRates)
{
    for (int id : {4, 5}) {
        std::set<const TTextVariant *> distinct;
        // Selectors 0 up to kSelectorCount-1 must give four distinct variants of each time table.
        for (int s = 0; s < kSelectorCount; ++s)
            distinct.insert(StringTableForTableId(id, s));
        EXPECT_EQ(distinct.size(), 4u) << id;
    }
    // Entry 100 of table 4 at 44.1, 48, 88.2 and 96 kHz.
    EXPECT_EQ(textAt(4, 0, 100), QStringLiteral("14.5ms"));
    EXPECT_EQ(textAt(4, 1, 100), QStringLiteral("13.4ms"));
    // Doubling the rate roughly halves each time after rounding: 14.5ms at 44.1 kHz becomes 7.27ms
    // at 88.2 kHz, and 13.4ms at 48 kHz becomes 6.68ms at 96 kHz.
    EXPECT_EQ(textAt(4, 2, 100), QStringLiteral("7.27ms"));
    EXPECT_EQ(textAt(4, 3, 100), QStringLiteral("6.68ms"));
}

TEST(ValueTables, PairingVariantReordersOnlyTheInputChannelBlocks)
{
    for (int id : {16, 17, 18, 23, 37}) {
        const TTextVariant *plain = StringTableForTableId(id, 0);
        const TTextVariant *paired = StringTableForTableId(id, 1);
        // The pairing variant must be its own table, not the plain one returned again.
        ASSERT_NE(plain, paired) << id;
        ASSERT_EQ(plain->count, paired->count);
        // Multisets compare the texts regardless of order, so together with the equal counts they
        // show that the pairing variant holds the same texts as the plain one, only reordered.
        std::multiset<QString> a, b;
        int moved = 0;
        for (int i = 0; i < plain->count; ++i) {
            a.insert(plain->texts[i]);
            b.insert(paired->texts[i]);
            if (plain->texts[i] != paired->texts[i]) {
                ++moved;
                // Every entry that moved must be a channel entry; ports, buses and other names
                // keep their places.
                EXPECT_TRUE(paired->texts[i].contains(QLatin1String("CH"))) << id << ": " << i;
            }
        }
        EXPECT_EQ(a, b) << id;
        // Of each block of 48 all but channels 1 and 48 move.
        const int blocks = id == 17 || id == 37 ? 2 : 1;
        EXPECT_EQ(moved, 46 * blocks) << id;
    }
}

// ---- Float tables

TEST(ValueTables, FloatTablesHoldTheNumbersOfTheirTexts)
{
    // Describes a table that has both texts and numbers: its float count, and the first and last
    // numbers.
    struct Expect
    {
        int id;
        int count;
        float first;
        float last;
    };
    // A float table can be shorter than its text table. Table 9 has 41 numbers against 48 texts,
    // and table 10 has 128 against 132; the extra entries are empty texts.
    for (const Expect &e : {Expect{3, 1024, -141.0f, 10.0f}, Expect{9, 41, 10.0f, 0.1f},
                            Expect{10, 128, 16.0f, 23600.0f}, Expect{30, 48, -95.0f, 10.0f}}) {
        const TFloatVariant *f = FloatTableForTableId(e.id, 0);
        ASSERT_NE(f, nullptr) << e.id;
        ASSERT_EQ(f->count, e.count) << e.id;
        EXPECT_FLOAT_EQ(f->values[0], e.first) << e.id;
        EXPECT_FLOAT_EQ(f->values[f->count - 1], e.last) << e.id;
        // Float tables ignore the selector: selector 3 returns the same pointer as selector 0.
        EXPECT_EQ(FloatTableForTableId(e.id, 3), f);
        const TTextVariant *t = StringTableForTableId(e.id, 0);
        // Starts at 1 because entry 0 of tables 3 and 30 reads "-InfdB", while its number is a
        // finite floor (-141 and -95) that no parse of the text would give.
        for (int i = 1; i < f->count; ++i) {
            QString text = t->texts[i];
            // Strips the units, so "+1dB" parses as 1 and "1.00kHz" becomes "1.00k", whose k
            // suffix then multiplies by 1000.
            text.remove(QLatin1String("dB")).remove(QLatin1String("Hz"));
            double number = 0;
            if (text.endsWith(QLatin1Char('k')))
                number = text.chopped(1).toDouble() * 1000.0;
            else
                number = text.toDouble();
            EXPECT_FLOAT_EQ(f->values[i], float(number)) << e.id << ": " << i;
        }
    }
    // Spot checks on the exact values the NumberToValue cases rely on: 1 kHz at entry 72 of table
    // 10 and 0 dB at entry 823 of table 3.
    EXPECT_FLOAT_EQ(FloatTableForTableId(10, 0)->values[72], 1000.0f);
    EXPECT_FLOAT_EQ(FloatTableForTableId(3, 0)->values[823], 0.0f);
}

// ---- Typed-in numbers

struct NumberCase
{
    // number is what is typed in; value is what valueForNumber should give with selector 0.
    int id;
    float number;
    int value;
};

void PrintTo(const NumberCase &c, std::ostream *os) { *os << "table " << c.id << " number " << c.number; }

class NumberToValue : public ::testing::TestWithParam<NumberCase>
{
};

TEST_P(NumberToValue, GivesTheValue)
{
    const NumberCase c = GetParam();
    EXPECT_EQ(valueForNumber(c.id, c.number, 0), c.value);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// In table 10, 1010 is 10 away from 1000 at entry 72 and gives 72, while 1030 gives 73 (1.06kHz).
// Numbers past the ends clamp: 5 Hz gives 0 and 1e9 gives 127. In table 3, -200 and -inf give 0,
// 20 and +inf give 1023, and 0.03 is nearer 0.05 at entry 824 than 0.00 at entry 823. Id -3 takes
// 10 minus the number, truncated, so -2.5 gives 12 and 12 gives -2.
INSTANTIATE_TEST_SUITE_P(
    Numbers, NumberToValue,
    ::testing::Values(
        NumberCase{10, 1010.0f, 72}, NumberCase{10, 1030.0f, 73}, NumberCase{10, 1000.0f, 72},
        NumberCase{10, 5.0f, 0}, NumberCase{10, 1e9f, 127}, NumberCase{10, 23000.0f, 127},
        NumberCase{9, 0.93f, 21}, NumberCase{9, 20.0f, 0}, NumberCase{9, 0.01f, 40}, NumberCase{9, 6.0f, 4}, NumberCase{9, 5.9f, 5},
        NumberCase{3, -200.0f, 0}, NumberCase{3, 20.0f, 1023}, NumberCase{3, -141.0f, 0},
        NumberCase{3, -139.0f, 1}, NumberCase{3, -139.5f, 1}, NumberCase{3, 0.0f, 823}, NumberCase{3, 0.01f, 823},
        NumberCase{3, 0.03f, 824}, NumberCase{3, kInf, 1023}, NumberCase{3, -kInf, 0},
        NumberCase{30, -92.5f, 1}, NumberCase{30, -100.0f, 0}, NumberCase{30, 0.4f, 37},
        // Direct formats: tenths, hundredths, 10 minus the number.
        NumberCase{-6, 1.25f, 125}, NumberCase{-4, -12.3f, -123}, NumberCase{-3, 12.0f, -2},
        NumberCase{-8, 3.5f, 35}, NumberCase{-7, -1.5f, -15}, NumberCase{-5, 0.7f, 7}, NumberCase{-4, 0.7f, 7},
        NumberCase{-6, 0.29f, 29}, NumberCase{-3, -2.5f, 12},
        // No float table: the number itself, truncated toward zero.
        NumberCase{-10, 7.9f, 7}, NumberCase{11, -7.9f, -7}, NumberCase{4, 3.0f, 3},
        // Not a number: an index of the float table (the entry nearest 0), INT_MIN where none answers.
        NumberCase{3, kNaN, 823}, NumberCase{9, kNaN, 40}, NumberCase{10, kNaN, 0}, NumberCase{30, kNaN, 37},
        NumberCase{3, -kNaN, 823},
        // Not a number and beyond the int range: no undefined conversion.
        NumberCase{11, kNaN, INT_MIN}, NumberCase{-4, kNaN, INT_MIN},
        NumberCase{-6, kNaN, INT_MIN}, NumberCase{11, 1e10f, INT_MAX}, NumberCase{11, -1e10f, INT_MIN},
        NumberCase{-4, 3e9f, INT_MAX}, NumberCase{-3, kInf, INT_MIN}, NumberCase{11, kInf, INT_MAX}));

TEST(ValueTables, FloatTableSelectorOutsideTheVariantsReadsTheOnlyVariant)
{
    // Selectors 3, -5 and 99 all land on the single variant of table 10, so 1010 still gives 72.
    EXPECT_EQ(valueForNumber(10, 1010.0f, 3), 72);
    EXPECT_EQ(valueForNumber(10, 1010.0f, -5), 72);
    EXPECT_EQ(valueForNumber(10, 1010.0f, 99), 72);
}

TEST(ValueTables, TruncationIsTowardZeroAndSaturates)
{
    // Truncation drops the fraction toward zero, 2.99 to 2 and -2.99 to -2, and clamps at the int
    // range. The double argument can hold half a unit past INT_MAX and INT_MIN, and those values
    // saturate.
    EXPECT_EQ(truncateToInt(2.99), 2);
    EXPECT_EQ(truncateToInt(-2.99), -2);
    EXPECT_EQ(truncateToInt(2147483647.5), INT_MAX);
    EXPECT_EQ(truncateToInt(-2147483648.5), INT_MIN);
    // NaN gives INT_MIN, the same answer the NaN cases of NumberToValue expect for ids without a
    // float table.
    EXPECT_EQ(truncateToInt(std::nan("")), INT_MIN);
}

// ---- Direct formats

struct DirectCase
{
    // id is a direct format id, value the stored int, and text the expected result.
    int id;
    int value;
    const char *text;
};

void PrintTo(const DirectCase &c, std::ostream *os) { *os << "id " << c.id << " value " << c.value; }

class DirectFormats : public ::testing::TestWithParam<DirectCase>
{
};

TEST_P(DirectFormats, FormatTheValue)
{
    const DirectCase c = GetParam();
    EXPECT_EQ(directFormatText(c.id, c.value), QString::fromLatin1(c.text));
}

// As these cases show: -10 prints the int as is, -8 shows tenths as whole dB (35 gives "+3dB"), -7
// shows tenths with one decimal, -6 shows hundredths as ms, -5 and -4 show tenths as dB with -5
// also signing positives, and -3 shows 10 minus the value (12 gives "-2dB", 10 gives "+0dB"). With
// INT_MIN, -3 gives 10 minus INT_MIN without wrapping, and -8 gives INT_MIN/10 truncated.
INSTANTIATE_TEST_SUITE_P(
    Ids, DirectFormats,
    ::testing::Values(DirectCase{-10, 5, "5"}, DirectCase{-10, -5, "-5"}, DirectCase{-9, -70, "-InfdB"},
                      DirectCase{-9, -12, "-12dB"}, DirectCase{-8, 0, "0dB"}, DirectCase{-8, 35, "+3dB"},
                      DirectCase{-8, -35, "-3dB"}, DirectCase{-7, 15, "+1.5"}, DirectCase{-7, -15, "-1.5"},
                      DirectCase{-7, 0, "0.0"}, DirectCase{-6, 125, "1.25ms"}, DirectCase{-6, 5, "0.05ms"},
                      DirectCase{-5, 15, "+1.5dB"}, DirectCase{-5, -120, "-12.0dB"}, DirectCase{-4, -123, "-12.3dB"},
                      DirectCase{-4, 123, "12.3dB"}, DirectCase{-3, 10, "+0dB"}, DirectCase{-3, 12, "-2dB"},
                      DirectCase{-3, INT_MIN, "+2147483658dB"}, DirectCase{-2, 25, "25ms"},
                      DirectCase{-1, -3, "-3dB"}, DirectCase{-8, INT_MIN, "-214748364dB"}));

TEST(ValueTables, OtherIdsHaveNoDirectFormat)
{
    // The direct ids covered above run from -10 to -1. For -11 and 0, directFormatText returns a
    // null QString, not an empty one.
    EXPECT_FALSE(isDirectFormatId(-11));
    EXPECT_FALSE(isDirectFormatId(0));
    EXPECT_TRUE(directFormatText(-11, 5).isNull());
    EXPECT_TRUE(directFormatText(0, 5).isNull());
}

TEST(ValueTables, InfinityBecomesTheDisplayFontsSign)
{
    // replaceInfinity writes this code point where a text spells Inf.
    const QChar sign(0x20AC);
    struct Case
    {
        const char *in;
        QString out;
    };
    for (const Case &c : {Case{"-InfdB", QStringLiteral("-") + sign + QStringLiteral("dB")},
                          Case{"Inf:1", sign + QStringLiteral(":1")},
                          Case{"INF inf", sign + QStringLiteral(" inf")}, Case{"none", QStringLiteral("none")},
                          Case{"In", QStringLiteral("In")}}) {
        QString text = QString::fromLatin1(c.in);
        // replaceInfinity edits the string in place. These cases show that "INF" is matched like
        // "Inf", the lowercase "inf" after it is left alone, and a bare "In" is untouched.
        replaceInfinity(text);
        EXPECT_EQ(text, c.out) << c.in;
    }
}

} // namespace
