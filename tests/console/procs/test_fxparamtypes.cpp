// Tests of the effect parameter types: value texts, extreme texts, the set table and the maximum table.
#include "console/procs/fxparamtypes.h"
#include "console/procs/fxtypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace NS_Effect;

namespace {

// Builds a readable form of exactly eight bytes, keeping printable ASCII and writing every other
// byte as <XX> in hex. A failure then shows glyph codes and zero bytes, so an expected text of
// eight NULs compares as eight <00> entries rather than as an empty string.
std::string shown(const char *text)
{
    std::string s;
    for (int i = 0; i < 8; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F)
            s += char(c);
        else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02X>", c);
            s += hex;
        }
    }
    return s;
}

// One fx_formatValue call with its expected text and result code. Text is read as eight bytes,
// embedded zeros included.
struct TextCase
{
    int paramType;
    std::int32_t raw;
    const char *text; // 8 characters
    std::int32_t result;
    // Sampling-rate index handed to fx_formatValue; the cases label 0 as 44.1 kHz and 3 as 96 kHz,
    // and the rest leave it at 1.
    int fs = 1;
    // Only the type-206 cases set these two: effectType picks the reverb family and roomSize
    // scales the time, so raw 69 shows 10.30 s for 58 at size 0 and 40.89 s for 59 at size 28.
    int effectType = 0;
    int roomSize = 0;
};

// Lets gtest name a failing case by type and raw value instead of dumping the struct's bytes.
void PrintTo(const TextCase &c, std::ostream *os)
{
    *os << "type " << c.paramType << " raw " << c.raw;
}

class FxValueText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(FxValueText, ShowsTheConsoleText)
{
    const TextCase c = GetParam();
    char text[9];
    // Prefilling with 0x55 exposes any byte the formatter leaves unwritten; the check on text[8]
    // proves it also writes the terminator.
    std::memset(text, 0x55, sizeof text);
    EXPECT_EQ(fx_formatValue(c.paramType, c.raw, text, c.fs, c.effectType, c.roomSize), c.result);
    EXPECT_EQ(shown(text), shown(c.text));
    EXPECT_EQ(text[8], 0);
}

// FB.GAIN carries offset -99 (see the row table below), so raw 99 is 0% and raw 0 is -99%. DELAY
// clips raw 40000 to its maximum 27300 and shows it with one decimal as 2730.0ms. The kFxNoText
// and kFxBadPosition cases expect all eight bytes cleared to zero.
INSTANTIATE_TEST_SUITE_P(
    Examples, FxValueText,
    ::testing::Values(TextCase{19, 99, "     0% ", kFxOk},          // FB.GAIN: the sign of zero blanked
                      TextCase{19, 198, "   +99% ", kFxOk},         // FB.GAIN
                      TextCase{19, 0, "   -99% ", kFxOk},           // FB.GAIN
                      TextCase{24, 27300, "2730.0ms", kFxOk},       // DELAY
                      TextCase{24, 40000, "2730.0ms", kFxOk},       // above the maximum: the maximum
                      TextCase{24, -5, "   0.0ms", kFxOk},          // below 0: 0
                      TextCase{39, 1, "    ON  ", kFxOk},           // SYNC
                      TextCase{39, 0, "   OFF  ", kFxOk},           // SYNC
                      TextCase{8, 0, "  Thru  ", kFxOk},            // HPF
                      TextCase{8, 1, " 21.2 Hz", kFxOk},            // HPF
                      TextCase{8, 104, " 8.00kHz", kFxOk},          // HPF at its maximum
                      TextCase{10, 0, "   OFF  ", kFxOk},           // GATE LVL
                      TextCase{10, 61, "     0dB", kFxOk},          // GATE LVL
                      TextCase{37, 9, "  \x92\x93    ", kFxDelayNote}, // NOTE 9: the quarter note
                      TextCase{37, 0, " ----   ", kFxDelayNote},    // NOTE: none
                      TextCase{38, 0, "  \x84\x85    ", kFxModNote}, // modulation NOTE: raw 0 is note 2
                      TextCase{0, 83, "  99.0s ", kFxOk},           // REV TIME: value table 0
                      TextCase{0, 0, "   0.3s ", kFxOk},
                      TextCase{48, 799, " 40.00Hz", kFxOk},         // FREQ.
                      TextCase{48, 0, "  0.05Hz", kFxOk},
                      TextCase{169, 240, "   0.0dB", kFxOk},        // CMP.THRE
                      TextCase{169, 0, " -24.0dB", kFxOk},
                      TextCase{142, 262000, "262000  ", kFxOk},     // [SAMPLE]
                      TextCase{276, 120, "    \x10\x11  ", kFxOk},  // RATIO: infinity
                      TextCase{276, 0, "  1.00  ", kFxOk},
                      TextCase{9, 101, "  Thru  ", kFxOk},          // LPF at its maximum
                      TextCase{12, 0, " 0.02ms ", kFxOk, 0},        // HOLD at 44.1 kHz
                      TextCase{12, 215, "  2.13s ", kFxOk, 0},
                      TextCase{12, 215, "  981ms ", kFxOk, 3},      // HOLD at 96 kHz
                      TextCase{13, 159, "  46.0s ", kFxOk, 0},      // DECAY at 44.1 kHz
                      TextCase{13, 0, "    6ms ", kFxOk, 0},
                      TextCase{139, 262000, "5941.0ms", kFxOk, 0},  // START at 44.1 kHz
                      TextCase{188, 61, "   OFF  ", kFxOk},         // CEILING
                      TextCase{188, 0, "  -6.0dB", kFxOk},
                      TextCase{90, 63, "CENTER  ", kFxOk},          // PAN 1
                      TextCase{90, 0, "   L63  ", kFxOk},
                      TextCase{144, 2, "   C#1  ", kFxOk},          // MIDI TRG
                      TextCase{172, 15, "  \x10\x11:1  ", kFxOk},   // CMP.RAT: infinity
                      TextCase{249, 1, "  0.53  ", kFxOk},          // MID1 Q
                      TextCase{211, 0, "  Thru  ", kFxOk},          // HPF of the room-size reverbs
                      TextCase{212, 60, "  Thru  ", kFxOk},         // LPF of the room-size reverbs
                      TextCase{212, 34, " 1.00kHz", kFxOk},
                      TextCase{271, 1, "\0\0\0\0\0\0\0\0", kFxNoText},
                      TextCase{206, 69, " 10.30s ", kFxOk, 1, 58, 0},   // hall, room size 0
                      TextCase{206, 69, " 40.89s ", kFxOk, 1, 59, 28},  // room, room size 28
                      TextCase{299, 0, "\0\0\0\0\0\0\0\0", kFxBadPosition}));

// hrw_decimal works in place on a right-aligned field of the given width and takes over leading
// blanks. It pads with zeros ("5" with 2 decimals becomes "0.05"), moves a minus sign ahead of
// them, leaves the text alone for 0 decimals, and turns " 27300" into "2730.0" by spending the one
// spare blank on the point.
TEST(FxDecimal, InsertsThePoint)
{
    char a[] = "     5";
    hrw_decimal(6, 2, a);
    EXPECT_STREQ(a, "  0.05");
    char b[] = "    -5";
    hrw_decimal(6, 1, b);
    EXPECT_STREQ(b, "  -0.5");
    char c[] = "   +99";
    hrw_decimal(6, 0, c);
    EXPECT_STREQ(c, "   +99");
    char d[] = " 27300";
    hrw_decimal(6, 1, d);
    EXPECT_STREQ(d, "2730.0");
}

// Every value of every type that is not a two-word value gives 8 printable characters, and every
// label comes from its list: a list too short for the type's range would show a blank label.
TEST(FxValueText, EveryValueOfEveryTypeHasText)
{
    const FX_PRMCTL *ctl = fx_prmCtl();
    for (int t = 0; t < kParamTypeCount; ++t) {
        // Kind-none types and two-word values are skipped: their raw values are not covered by
        // this loop.
        if (ctl[t].kind() == kKindNone || ctl[t].max >= kTwoWordMax)
            continue;
        for (std::int32_t raw = 0; raw <= ctl[t].max; ++raw) {
            char text[9];
            // Effect type 58 with room size 5 gives type 206 a reverb and room size to work from;
            // the other types ignore both.
            const std::int32_t r = fx_formatValue(t, raw, text, 1, 58, 5);
            // Success is read from the low bit alone, as the fixture's shown() does, so any result
            // with that bit set passes.
            ASSERT_EQ(r & 1, 1) << t << " " << raw;
            // A length of exactly 8 means no zero byte inside the text and none past it.
            ASSERT_EQ(std::strlen(text), 8u) << t << " " << raw;
            if (ctl[t].kind() == kKindLabel || ctl[t].kind() == kKindNote) {
                // For label and note kinds the first six characters must not all be blank; a raw
                // value past the end of a list would leave them blank.
                ASSERT_NE(std::string(text, 6), "      ") << t << " " << raw;
            }
        }
    }
}

TEST(FxParamTypes, GivenRowsStandAsGiven)
{
    // One expected row of the parameter-type table. A null maxText or minText skips that check.
    struct Row
    {
        int type;
        const char *name;
        const char *unit;
        std::int32_t max;
        std::int16_t offset;
        ParamKind kind;
        bool table;
        int decimals;
        // Every row whose table flag is false holds 255 here, and every row with a table names its
        // index.
        int index;
        const char *maxText;
        const char *minText;
    };
    const Row rows[] = {
        {0, "REV TIME", "s ", 83, 0, kKindNumber, true, 1, 0, "99.0", "0.3"},
        {8, "HPF     ", "Hz", 104, 0, kKindFormat, true, 0, 3, "8.00k", "Thru"},
        {10, "GATE LVL", "dB", 61, 0, kKindFormat, true, 0, 1, "0", "OFF"},
        {19, "FB.GAIN ", "% ", 198, -99, kKindSigned, false, 0, 255, "+99", "-99"},
        {24, "DELAY   ", "ms", 27300, 0, kKindNumber, false, 1, 255, "2730m", "0.0m"},
        {37, "NOTE    ", "  ", 14, 0, kKindNote, true, 0, 64, "\x9C\x9D", "----"},
        {38, "NOTE    ", "  ", 12, 2, kKindNote, true, 0, 66, "\x9C\x9D", "\x84\x85"},
        {39, "SYNC    ", "  ", 1, 0, kKindLabel, true, 0, 7, "ON", "OFF"},
        {48, "FREQ.   ", "Hz", 799, 1, kKindFormat, true, 2, 8, "40.00", "0.05"},
        {139, "START   ", "ms", 262000, 0, kKindFormat, true, 1, 28, nullptr, "0.0m"},
        {142, "[SAMPLE]", "  ", 262000, 0, kKindNumber, false, 0, 255, "262k", "0"},
        {169, "CMP.THRE", "dB", 240, -240, kKindSigned, false, 1, 255, "0.0", "-24.0"},
        {206, "REV TIME", "s ", 69, 0, kKindFunc2, true, 2, 45, nullptr, nullptr},
        {276, "RATIO   ", "  ", 120, 0, kKindFormat, true, 2, 62, "\x10\x11", "1.00"},
    };
    const FX_PRMCTL *ctl = fx_prmCtl();
    for (const Row &r : rows) {
        SCOPED_TRACE(r.type);
        const FX_PRMCTL &c = ctl[r.type];
        EXPECT_STREQ(c.name, r.name);
        EXPECT_STREQ(c.unit, r.unit);
        EXPECT_EQ(c.max, r.max);
        EXPECT_EQ(c.offset, r.offset);
        EXPECT_EQ(c.kind(), r.kind);
        EXPECT_EQ(c.usesValueTable(), r.table);
        EXPECT_EQ(c.decimals(), r.decimals);
        // Each listed row holds 6 in bits 8 to 11 of format.
        EXPECT_EQ((c.format >> 8) & 0xF, 6);
        EXPECT_EQ(c.table, r.index);
        // START (139) and 206 give no fixed extreme text: their extremes vary with rate or room
        // size and come from fx_GetPrmMaxMinStr, tested below.
        if (r.maxText) {
            EXPECT_STREQ(c.maxLabel, r.maxText);
        }
        if (r.minText) {
            EXPECT_STREQ(c.minLabel, r.minText);
        }
    }
}

// The extreme texts of the types that have no list of their own come from their value texts.
TEST(FxParamTypes, DerivedExtremeTexts)
{
    const FX_PRMCTL *ctl = fx_prmCtl();
    EXPECT_STREQ(ctl[20].maxLabel, "+99");  // FB.G L, as FB.GAIN
    EXPECT_STREQ(ctl[29].maxLabel, "2730m"); // FB.DLY, as DELAY
    EXPECT_STREQ(ctl[29].minLabel, "0.0m");
    EXPECT_STREQ(ctl[40].minLabel, "----"); // NOTE L
    EXPECT_STREQ(ctl[9].maxLabel, "Thru");  // LPF
    // The loop skips the same types whose extremes vary by rate or room size (Func2 kind and
    // format kind on table 28, which START uses) as well as kind-none types. Every other type
    // needs both labels, with a maximum of 1 to 6 characters; the minimum only has to be present.
    for (int t = 0; t < kParamTypeCount; ++t) {
        if (ctl[t].kind() == kKindFunc2 || (ctl[t].kind() == kKindFormat && ctl[t].table == 28)
            || ctl[t].kind() == kKindNone)
            continue;
        ASSERT_NE(ctl[t].maxLabel, nullptr) << t;
        ASSERT_NE(ctl[t].minLabel, nullptr) << t;
        EXPECT_GT(std::strlen(ctl[t].maxLabel), 0u) << t;
        EXPECT_LE(std::strlen(ctl[t].maxLabel), 6u) << t;
    }
}

// One fx_GetPrmMaxMinStr call. Index is the sampling-rate index for the rate-dependent types and
// the room size (0 to 28) for type 206.
struct ExtremeCase
{
    int paramType;
    int effectType;
    int index;
    bool isMax;
    const char *label; // nullptr: left untouched
    std::int32_t result;
};

class FxExtremeText : public ::testing::TestWithParam<ExtremeCase>
{
};

TEST_P(FxExtremeText, ByRateOrRoomSize)
{
    const ExtremeCase c = GetParam();
    // A sentinel text shows whether the call wrote the pointer at all.
    const char *label = "untouched";
    EXPECT_EQ(fx_GetPrmMaxMinStr(c.paramType, c.effectType, c.index, &label, c.isMax), c.result);
    EXPECT_STREQ(label, c.label ? c.label : "untouched");
}

// The 206 texts match the value texts at raw 69: effect 58 at room size 0 gives "10.30", the same
// as " 10.30s " above. Effect 57 and DELAY (24), which have no such list, return 4 and leave the
// pointer alone. Type 141 returns 1 yet writes nothing for its minimum.
INSTANTIATE_TEST_SUITE_P(
    Lists, FxExtremeText,
    ::testing::Values(ExtremeCase{12, 0, 0, true, "2.13", 1}, ExtremeCase{12, 0, 3, true, "981m", 1},
                      ExtremeCase{12, 0, 2, false, "0.01m", 1}, ExtremeCase{175, 0, 1, true, "42.3", 1},
                      ExtremeCase{296, 0, 0, false, "6m", 1}, ExtremeCase{140, 0, 3, true, "2729m", 1},
                      ExtremeCase{141, 0, 0, false, nullptr, 1}, ExtremeCase{254, 0, 2, true, "40.0k", 1},
                      ExtremeCase{266, 0, 3, false, "1.0k", 1}, ExtremeCase{206, 58, 0, true, "10.30", 1},
                      ExtremeCase{206, 58, 28, true, "27.94", 1}, ExtremeCase{206, 59, 0, true, "15.25", 1},
                      ExtremeCase{206, 59, 28, true, "40.89", 1}, ExtremeCase{206, 60, 0, true, "17.58", 1},
                      ExtremeCase{206, 60, 28, true, "46.92", 1}, ExtremeCase{206, 58, 0, false, "0.10", 1},
                      ExtremeCase{206, 58, 28, false, "0.28", 1}, ExtremeCase{206, 59, 0, false, "0.15", 1},
                      ExtremeCase{206, 59, 28, false, "0.41", 1}, ExtremeCase{206, 60, 0, false, "0.18", 1},
                      ExtremeCase{206, 60, 28, false, "0.47", 1}, ExtremeCase{206, 57, 0, true, nullptr, 4},
                      ExtremeCase{24, 0, 0, true, nullptr, 4}));

// The texts by sampling rate are the value texts of the extremes at that rate.
TEST(FxExtremeText, RateListsMatchTheValueTexts)
{
    const FX_PRMCTL *ctl = fx_prmCtl();
    // Keeps the first six characters of the value text and trims blanks from both ends. At 96 kHz
    // HOLD's maximum shows "  981ms ", so this yields "981m", the list's text.
    auto trimmed = [](int type, std::int32_t raw, int fs) {
        char text[9];
        // With the four-argument call, effect type and room size are not passed; none of the types
        // checked here uses them.
        fx_formatValue(type, raw, text, fs);
        std::string s(text, 6);
        s.erase(0, s.find_first_not_of(' '));
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    };
    for (int fs = 0; fs < 4; ++fs) {
        const char *label = nullptr;
        fx_GetPrmMaxMinStr(12, 0, fs, &label, true);
        EXPECT_EQ(trimmed(12, ctl[12].max, fs), label) << fs;
        fx_GetPrmMaxMinStr(12, 0, fs, &label, false);
        EXPECT_EQ(trimmed(12, 0, fs), label) << fs;
        fx_GetPrmMaxMinStr(13, 0, fs, &label, true);
        EXPECT_EQ(trimmed(13, ctl[13].max, fs), label) << fs;
        fx_GetPrmMaxMinStr(13, 0, fs, &label, false);
        EXPECT_EQ(trimmed(13, 0, fs), label) << fs;
        // START's list holds only the integer part plus "m": "5941.0ms" at index 0 becomes
        // "5941m".
        fx_GetPrmMaxMinStr(139, 0, fs, &label, true);
        std::string start = trimmed(139, ctl[139].max, fs);
        EXPECT_EQ(start.substr(0, start.find('.')) + "m", label) << fs;
    }
}

TEST(FxParamSets, EverySetListsTheParametersOfItsTypes)
{
    const FX_TYPE *types = fx_type();
    // The number of entries a set lists must equal the parameter count of each type that uses it.
    for (int t = 0; t < kTypeCount; ++t)
        EXPECT_EQ(fx_setListedCount(types[t].set), types[t].params) << "type " << t;
    // The low word of a two-word value follows a type whose maximum needs two words.
    const auto sets = fx_prmTypeNum();
    const FX_PRMCTL *ctl = fx_prmCtl();
    // Walks adjacent pairs: a low-word entry must follow a type whose maximum needs two words, and
    // any entry not right after a low word must follow a one-word type. So every two-word high
    // word is directly followed by its low word.
    for (int s = 0; s < kParamSetCount; ++s)
        for (int k = 1; k < fx_setListedCount(s); ++k) {
            if (sets[s][k] == kLowWord || sets[s][k] == kSampleLowWord) {
                EXPECT_GE(ctl[sets[s][k - 1]].max, kTwoWordMax) << "set " << s << " offset " << k;
            } else if (sets[s][k - 1] != kLowWord && sets[s][k - 1] != kSampleLowWord) {
                EXPECT_LT(ctl[sets[s][k - 1]].max, kTwoWordMax) << "set " << s << " offset " << k;
            }
        }
}

// One row of fx_effectParamMax. The listed entries cover the first offsets; every offset up to
// kMaxParams beyond them must equal rest.
struct MaxRow
{
    int type;
    std::vector<int> first; // the listed entries; the rest is `rest`
    int rest;
};

class FxParamMax : public ::testing::TestWithParam<MaxRow>
{
};

TEST_P(FxParamMax, RowOfTheTable)
{
    const MaxRow r = GetParam();
    for (int k = 0; k < kMaxParams; ++k) {
        const int expected = k < int(r.first.size()) ? r.first[std::size_t(k)] : r.rest;
        EXPECT_EQ(fx_effectParamMax(r.type, k), expected) << "k " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Examples, FxParamMax,
    ::testing::Values(MaxRow{0, {5000, 83, 9, 23, 10, 100, 104, 101, 1000, 100, 61, 120, 215, 159}, 0},
                      MaxRow{3, {5000, 83, 9, 23, 10, 100, 104, 101, 1000, 100, 61, 120, 215, 159}, 0},
                      MaxRow{45, {8, 60, 1000, 100, 799, 1, 360, 104, 101}, 0},
                      MaxRow{52, {200, 4, 200, 200, 200, 1, 1, 200, 4, 200, 200, 200, 1, 1}, 0},
                      MaxRow{61, {1080, 1080, 1080, 540, 540, 540, 14, 120, 159, 5, 1, 103, 103, 1, 61}, 1000},
                      // two-word values: the high word's share, then 14 bits
                      MaxRow{7, {1, 16383, 198, 9, 104, 101, 1, 14}, 0},
                      MaxRow{41, {1, 2000, 60, 1000, 2, 15, 16383, 15, 16383, 15, 16383, 10, 24, 100, 62}, 0}));

TEST(FxParamMax, OutOfRangeIsZero)
{
    // Type 62 lies past the type table, offset 32 past the parameter offsets, and -1 below both;
    // each gives 0 rather than a failure code.
    EXPECT_EQ(fx_effectParamMax(62, 0), 0);
    EXPECT_EQ(fx_effectParamMax(0, 32), 0);
    EXPECT_EQ(fx_effectParamMax(-1, 0), 0);
}

} // namespace
