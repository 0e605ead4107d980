// The effect types of the effect units and their static description.
#pragma once

#include "console/console_global.h"

#include <cstdint>

namespace NS_Effect {

// One effect type: name (16 characters padded with spaces, NUL), parameter set, parameter count,
// tempo row (255: none), input and output kinds, allocation kind.
struct FX_TYPE
{
    char name[17];
    std::uint8_t set;
    std::uint8_t params;
    std::uint8_t tempoRow;
    std::uint8_t inKind;
    std::uint8_t outKind;
    std::uint8_t alloc;
};

inline constexpr std::uint8_t kNoTempoRow = 255;

// The 62 effect types, by type number. Constant; any thread.
KALO_CONSOLE_EXPORT const FX_TYPE *fx_type();

// The effect-library entry that holds a type's factory preset (the default of its parameters); 0
// for a type that has none (43-48, 50, 51) or a type above 61. Constant; any thread.
KALO_CONSOLE_EXPORT std::uint16_t fx_presetEntry(int type);

} // namespace NS_Effect
