// The effect type table, expanded from fxtypes.def.
#include "console/procs/fxtypes.h"

#include "console/procs/fxparamtypes.h"

namespace NS_Effect {

namespace {

// Each FX_TYPE line of fxtypes.def becomes one initialiser in the order listed. The type number is
// dropped, so an entry's index is its type number only because typesInOrder checks that order.
constexpr FX_TYPE kTypes[] = {
#define FX_TYPE(type, name, set, params, tempoRow, inKind, outKind, alloc) \
    {name, set, params, tempoRow, inKind, outKind, alloc},
#include "console/procs/fxtypes.def"
};
static_assert(sizeof(kTypes) / sizeof(kTypes[0]) == kTypeCount, "fxtypes.def must list 62 effect types");

// Each expansion compares its type number with a running counter, so a gap, repeat or swap in the
// .def fails the static_assert below at compile time.
constexpr bool typesInOrder()
{
    int i = 0;
#define FX_TYPE(type, ...) \
    if (type != i++)       \
        return false;
#include "console/procs/fxtypes.def"
    return true;
}
static_assert(typesInOrder(), "fxtypes.def must list the effect types in order");

// Names are padded with spaces to 16 characters.
struct PaddedTypes
{
    FX_TYPE t[kTypeCount];
    PaddedTypes()
    {
        for (int i = 0; i < kTypeCount; ++i) {
            t[i] = kTypes[i];
            bool end = false;
            // From the first NUL on, each byte up to 15 becomes a space. A 6-character name keeps
            // bytes 0-5 and gets spaces in 6-15; a 16-character name is left as it is. Byte 16 is
            // then set to NUL.
            for (int c = 0; c < 16; ++c) {
                if (t[i].name[c] == 0)
                    end = true;
                if (end)
                    t[i].name[c] = ' ';
            }
            t[i].name[16] = 0;
        }
    }
};

// Effect-library entry of each type's factory preset (0: none held).
constexpr std::uint16_t kPresetEntry[kTypeCount] = {
    1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
    22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42,
    43, 0,  0,  0,  0,  0,  0,  44, 0,  0,  49, 50, 51, 52, 53, 54, 46, 47, 48, 45};

} // namespace

// Out-of-range types answer 0, the same as a type without a preset; for example, type 49 gives
// entry 44 and type 58 gives entry 46.
std::uint16_t fx_presetEntry(int type)
{
    return type >= 0 && type < kTypeCount ? kPresetEntry[type] : 0;
}

const FX_TYPE *fx_type()
{
    // The padded copy is built on the first call and kept from then on; C++11 makes this local
    // static initialisation thread-safe.
    static const PaddedTypes padded;
    return padded.t;
}

} // namespace NS_Effect
