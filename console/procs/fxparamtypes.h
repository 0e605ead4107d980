// Effect parameter types, parameter sets, value texts and the effect parameter maximum table.
#pragma once

#include "console/console_global.h"

#include <cstdint>

namespace NS_Effect {

inline constexpr int kParamTypeCount = 299;
inline constexpr int kParamSetCount = 56;
inline constexpr int kTypeCount = 62;
inline constexpr int kMaxParams = 32;
// Parameter-set entries that are the low word of the two-word value at the offset before them.
inline constexpr std::uint16_t kLowWord = 0xFFFF;
inline constexpr std::uint16_t kSampleLowWord = 142; // "[SAMPLE]": a low word with a name of its own
// A parameter type whose maximum reaches this holds a two-word value (two 14-bit halves).
inline constexpr std::int32_t kTwoWordMax = 16384;

// How a value becomes text (bits 15-13 of the format word).
enum ParamKind : std::uint8_t {
    kKindNumber = 0, // "%6d", decimals; with the value-table bit: entry v of value table `table`
    kKindSigned = 1, // "%+6d", decimals; zero shows no sign
    kKindLabel = 2,  // 6-character label of list `table`, then the unit
    kKindFormat = 3, // formatter `table` writes all 8 characters
    kKindNote = 4,   // note label of list `table`
    kKindNone = 5,   // no text
    kKindFunc2 = 6,  // reverb time that follows the room size
};

// Result bits of value texts (bit 0: success).
inline constexpr std::int32_t kFxOk = 1;
inline constexpr std::int32_t kFxBadType = 2;
inline constexpr std::int32_t kFxBadPosition = 4;
inline constexpr std::int32_t kFxDelayNote = 0x21;
inline constexpr std::int32_t kFxModNote = 0x41;
inline constexpr std::int32_t kFxNoText = 0x81;

// One parameter type. name and unit are padded with spaces and NUL-terminated; the labels are
// constant texts (null: given by the sampling rate or the room size, see fx_GetPrmMaxMinStr).
struct FX_PRMCTL
{
    char name[9];
    char unit[3];
    std::int32_t max;
    std::int16_t offset;
    std::uint16_t format; // bits 15-13 kind, 12 value table, 11-8 width (6), 7-4 decimals
    std::uint16_t table;  // formatter, list or value table (1-66), 255 none
    const char *maxLabel;
    const char *minLabel;

    ParamKind kind() const { return ParamKind(format >> 13); }
    bool usesValueTable() const { return format & 0x1000; }
    int decimals() const { return (format >> 4) & 0xF; }
};

// The parameter-type table (kParamTypeCount entries) and the parameter-set table (kParamSetCount
// rows of kMaxParams types). Constant; any thread once the library is loaded.
KALO_CONSOLE_EXPORT const FX_PRMCTL *fx_prmCtl();
KALO_CONSOLE_EXPORT const std::uint16_t (*fx_prmTypeNum())[kMaxParams];

// The number of types a parameter set lists (the parameter count of the effect types that use it).
KALO_CONSOLE_EXPORT int fx_setListedCount(int set);

// The effect parameter maximum table: the largest value of kEffectParam(k+1) for effect type t
// (two-word values: the high word's share and 16383 for the low word). 0 for t above 61 or k above
// 31.
KALO_CONSOLE_EXPORT std::uint16_t fx_effectParamMax(int type, int k);

// The value of kEffectParam(k+1) in the factory preset of effect type t (the effect library's
// preset entries and the defaults of a unit's parameters): a quantity with a zero point (gains,
// feedback, pitch, levels shown signed) at that zero, any other number at the middle of its range,
// a choice at its first entry; two-word values split into their words; the hidden words of type 57
// agree with its record and reproduce levels. Within fx_effectParamMax; 0 for t above 61 or k above
// 31. Constant; any thread.
KALO_CONSOLE_EXPORT std::uint16_t fx_presetWord(int type, int k);

// Inserts the decimal point into a right-aligned integer of `width` characters (d decimals), in
// place; text needs width + 1 bytes and stays NUL-free beyond width. A number too wide for the field
// loses its leading characters.
KALO_CONSOLE_EXPORT void hrw_decimal(int width, int decimals, char *text);

// The value text of a parameter type: `value` is the raw value, clipped to 0..max here. text gets
// 8 characters and a NUL (bytes 0x10 0x11 and 0x80 + 2n, 0x81 + 2n are display-font symbols).
// fs: sampling-rate index 0-3 (kCurrentFs); effectType and roomSize serve the room-size reverb time.
// Result: kFxOk, kFxDelayNote, kFxModNote, kFxNoText, or kFxBadPosition for a type out of range.
KALO_CONSOLE_EXPORT std::int32_t fx_formatValue(int paramType, std::int32_t value, char *text, int fs,
                                               int effectType = 0, int roomSize = 0);
// The same for a parameter-type record.
KALO_CONSOLE_EXPORT std::int32_t fx_formatValueOf(const FX_PRMCTL &ctl, std::int32_t value, char *text, int fs,
                                                 int effectType = 0, int roomSize = 0);
// Formatter or label list `ctl.table` for v = value + offset; text as above. 1, or 4 for a table
// index that is no formatter (0, value tables, above 66).
KALO_CONSOLE_EXPORT std::int32_t fxPrmFunc(std::int32_t v, char *text, const FX_PRMCTL &ctl, int fs);
// The reverb time of the room-size reverbs (types 58-60; table 45 only, else 4).
KALO_CONSOLE_EXPORT std::int32_t fxPrmFunc2(std::int32_t v, char *text, const FX_PRMCTL &ctl, int effectType,
                                            int roomSize);
// The text of an extreme value that depends on the sampling rate (index = fs) or, for parameter type
// 206, on the room size (index 0-28) of effect type 58, 59 or 60. 1 with *label set, 1 with *label
// untouched where the extreme has no such text, 4 for any other parameter type (or effect type with
// 206, or an index out of range).
KALO_CONSOLE_EXPORT std::int32_t fx_GetPrmMaxMinStr(int paramType, int effectType, int index, const char **label,
                                                    bool isMax);

} // namespace NS_Effect
