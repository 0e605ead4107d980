// The parameter-type and parameter-set tables, expanded from fxparamtypes.def, and the effect
// parameter maximum table derived from them.
#include "console/procs/fxparamtypes.h"

#include "console/procs/fxtypes.h"

#include <array>
#include <cstring>
#include <string>

namespace NS_Effect {

namespace {

// One row of the .def as written.
struct RawType
{
    int type;
    const char *name;
    const char *unit;
    std::int32_t max;
    std::int16_t offset;
    ParamKind kind;
    bool valueTable;
    int decimals;
    int table;
    const char *maxText;
    const char *minText;
};

constexpr ParamKind NUM = kKindNumber;
constexpr ParamKind SGN = kKindSigned;
constexpr ParamKind LBL = kKindLabel;
constexpr ParamKind FMT = kKindFormat;
constexpr ParamKind NOTE = kKindNote;
constexpr ParamKind NONE = kKindNone;
constexpr ParamKind FUNC2 = kKindFunc2;
constexpr bool T = true;

constexpr RawType kRawTypes[] = {
#define FX_PARAM_TYPE(type, name, unit, max, offset, kind, valueTable, decimals, table, maxText, minText) \
    {type, name, unit, max, offset, kind, valueTable, decimals, table, maxText, minText},
#include "console/procs/fxparamtypes.def"
};
static_assert(sizeof(kRawTypes) / sizeof(kRawTypes[0]) == kParamTypeCount, "fxparamtypes.def must list 299 types");

constexpr std::uint16_t LO = kLowWord;

// The sets as listed, padded with LO to 32 entries, and the number of entries each lists.
struct SetRow
{
    std::array<std::uint16_t, kMaxParams> types;
    int listed;
};

template<typename... T>
constexpr SetRow makeSet(T... listed)
{
    SetRow row{{}, int(sizeof...(T))};
    for (auto &t : row.types)
        t = LO;
    const std::uint16_t values[] = {std::uint16_t(listed)...};
    for (int i = 0; i < row.listed; ++i)
        row.types[i] = values[i];
    return row;
}

#define FX_EXPAND_SET(...) makeSet(__VA_ARGS__)
constexpr SetRow kSets[] = {
#define FX_PARAM_SET(set, types) FX_EXPAND_SET types,
#include "console/procs/fxparamtypes.def"
};
#undef FX_EXPAND_SET
static_assert(sizeof(kSets) / sizeof(kSets[0]) == kParamSetCount, "fxparamtypes.def must list 56 sets");

constexpr bool rowsInOrder()
{
    for (int i = 0; i < kParamTypeCount; ++i)
        if (kRawTypes[i].type != i)
            return false;
    int i = 0;
#define FX_PARAM_SET(set, types) \
    if (set != i++)              \
        return false;
#include "console/procs/fxparamtypes.def"
    return true;
}
static_assert(rowsInOrder(), "fxparamtypes.def must list types and sets in order");

constexpr bool setsNameKnownTypes()
{
    for (const SetRow &row : kSets)
        for (std::uint16_t t : row.types)
            if (t != LO && t >= kParamTypeCount)
                return false;
    return true;
}
static_assert(setsNameKnownTypes(), "a parameter set names a type beyond 298");

std::uint16_t formatWord(const RawType &r)
{
    return std::uint16_t((unsigned(r.kind) << 13) | (r.valueTable ? 0x1000u : 0u) | (6u << 8)
                         | (unsigned(r.decimals) << 4));
}

void copyPadded(char *dst, const char *src, int width)
{
    const int n = int(std::strlen(src));
    for (int i = 0; i < width; ++i)
        dst[i] = i < n ? src[i] : ' ';
    dst[width] = 0;
}

// The text of an extreme: the value text without its unit ("ms" leaves an "m"), trimmed; more than
// five characters drop the decimals.
void deriveLabel(std::int32_t raw, const FX_PRMCTL &ctl, char *out)
{
    char text[9];
    fx_formatValueOf(ctl, raw, text, 1);
    int end = 8;
    const bool unitShown = text[6] == ctl.unit[0] && text[7] == ctl.unit[1];
    if (unitShown)
        end = 6;
    int begin = 0;
    while (begin < end && text[begin] == ' ')
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == 0))
        --end;
    std::string s(text + begin, text + end);
    if (unitShown && std::strcmp(ctl.unit, "ms") == 0 && !s.empty())
        s += 'm';
    if (s.size() > 5) {
        const auto point = s.find('.');
        if (point != std::string::npos) {
            std::string::size_type digits = point + 1;
            while (digits < s.size() && s[digits] >= '0' && s[digits] <= '9')
                ++digits;
            s.erase(point, digits - point);
        }
    }
    std::strncpy(out, s.c_str(), 8);
    out[8] = 0;
}

struct TypeTable
{
    FX_PRMCTL ctl[kParamTypeCount];
    char derivedMax[kParamTypeCount][9];
    char derivedMin[kParamTypeCount][9];
};

const TypeTable &typeTable()
{
    static const TypeTable *table = [] {
        static TypeTable t;
        for (int i = 0; i < kParamTypeCount; ++i) {
            const RawType &r = kRawTypes[i];
            FX_PRMCTL &c = t.ctl[i];
            copyPadded(c.name, r.name, 8);
            std::memcpy(c.unit, r.unit, 2);
            c.unit[2] = 0;
            c.max = r.max;
            c.offset = r.offset;
            c.format = formatWord(r);
            c.table = std::uint16_t(r.table);
            c.maxLabel = r.maxText;
            c.minLabel = r.minText;
        }
        // Derived texts need the finished table (the formatter reads it).
        for (int i = 0; i < kParamTypeCount; ++i) {
            const RawType &r = kRawTypes[i];
            FX_PRMCTL &c = t.ctl[i];
            const bool byExtreme = r.kind == kKindFunc2 || (r.kind == kKindFormat && r.table == 28);
            if (!r.maxText && !byExtreme) {
                deriveLabel(c.max, c, t.derivedMax[i]);
                c.maxLabel = t.derivedMax[i];
            }
            if (!r.minText && !byExtreme) {
                deriveLabel(0, c, t.derivedMin[i]);
                c.minLabel = t.derivedMin[i];
            }
        }
        return &t;
    }();
    return *table;
}

// The maximum of one word of a set: a low word holds 14 bits, a high word the two-word maximum's share.
std::uint16_t maxOfSlot(const std::array<std::uint16_t, kMaxParams> &types, int k)
{
    const std::uint16_t t = types[k];
    if (t == LO || t == kSampleLowWord)
        return 0x3FFF;
    const std::int32_t max = kRawTypes[t].max;
    return std::uint16_t(max >= kTwoWordMax ? max / kTwoWordMax : max);
}

// Words beyond a type's parameter count that its own rules write: the hidden copy of the record level
// and the level sum of the tape type (57), the band-solo words (offsets 29-31) of the multi-band types.
std::uint16_t hiddenWordMax(int type, int k)
{
    if (type == 57 && k == 11)
        return std::uint16_t(kRawTypes[236].max);
    if (type == 57 && k == 12)
        return std::uint16_t(kRawTypes[236].max + kRawTypes[240].max);
    if ((type == 49 || type == 50 || type == 51) && k >= 29)
        return 1;
    if (type == 61 && k >= 15)
        return 1000; // the multi-band compressor continues with 1000 to the last word
    return 0;
}

struct MaxTable
{
    std::uint16_t m[kTypeCount][kMaxParams];
    MaxTable()
    {
        const FX_TYPE *types = fx_type();
        for (int t = 0; t < kTypeCount; ++t) {
            const SetRow &row = kSets[types[t].set];
            for (int k = 0; k < kMaxParams; ++k)
                m[t][k] = k < types[t].params ? maxOfSlot(row.types, k) : hiddenWordMax(t, k);
        }
    }
};

bool isLowWord(std::uint16_t t)
{
    return t == LO || t == kSampleLowWord;
}

// The preset value of a parameter type as a whole (both words of a two-word value).
std::int32_t presetValue(const RawType &r)
{
    if (r.offset < 0 && -r.offset <= r.max)
        return -r.offset;
    switch (r.kind) {
    case kKindNumber:
    case kKindSigned:
    case kKindFormat:
    case kKindFunc2: return r.max / 2;
    default: return 0;
    }
}

} // namespace

std::uint16_t fx_presetWord(int type, int k)
{
    constexpr int kTapeType = 57, kRecordLevel = 1, kReproduceLevel = 5;
    if (type < 0 || type >= kTypeCount || k < 0 || k >= kMaxParams)
        return 0;
    const FX_TYPE &t = fx_type()[type];
    if (k >= t.params) {
        if (type == kTapeType && k == 11) // the record level at the last update
            return fx_presetWord(type, kRecordLevel);
        if (type == kTapeType && k == 12) // the level sum of the make-up rule
            return std::uint16_t(fx_presetWord(type, kRecordLevel) + fx_presetWord(type, kReproduceLevel));
        return 0;
    }
    const SetRow &row = kSets[t.set];
    if (isLowWord(row.types[k]))
        return k > 0 ? std::uint16_t(presetValue(kRawTypes[row.types[k - 1]]) & 0x3FFF) : 0;
    const RawType &r = kRawTypes[row.types[k]];
    const std::int32_t v = presetValue(r);
    return std::uint16_t(r.max >= kTwoWordMax ? (v / kTwoWordMax) & 0x3FFF : v);
}

const FX_PRMCTL *fx_prmCtl()
{
    return typeTable().ctl;
}

const std::uint16_t (*fx_prmTypeNum())[kMaxParams]
{
    static const auto rows = [] {
        static std::uint16_t r[kParamSetCount][kMaxParams];
        for (int s = 0; s < kParamSetCount; ++s)
            for (int k = 0; k < kMaxParams; ++k)
                r[s][k] = kSets[s].types[k];
        return r;
    }();
    return rows;
}

int fx_setListedCount(int set)
{
    return set >= 0 && set < kParamSetCount ? kSets[set].listed : 0;
}

std::uint16_t fx_effectParamMax(int type, int k)
{
    static const MaxTable table;
    if (type < 0 || type >= kTypeCount || k < 0 || k >= kMaxParams)
        return 0;
    return table.m[type][k];
}

} // namespace NS_Effect
