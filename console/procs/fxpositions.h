// Where each effect parameter shows on the effect screen: display positions and parameter addresses.
#pragma once

#include "console/console_global.h"

#include <cstdint>

namespace NS_Effect {

// Main positions 0-31 show parameters; sub positions 64-91 the unit's other controls.
inline constexpr int kMainPositions = 32;
inline constexpr int kFirstSubPosition = 64;
inline constexpr int kLastSubPosition = 91;
inline constexpr std::uint8_t kNoPosition = 255;
inline constexpr std::uint8_t kNoOffset = 255;

// A parameter address: element and parameter (the channel is the unit unless a control says so).
struct FX_MEMAPI_ADR
{
    std::int32_t element;
    std::int32_t param;
};

// The position that shows an address: first position (255: none), second position (-1: none).
struct FX_ADR2POS
{
    std::uint8_t pos;
    std::int8_t second;
};

// Results of the conversions.
inline constexpr std::int32_t kCnvNone = 0;
inline constexpr std::int32_t kCnvFound = 1;
inline constexpr std::int32_t kCnvBadType = 2;
inline constexpr std::int32_t kCnvNoAddress = 256;

// The parameter offset shown at a main position; 255 for a position above 31, a type above 61 or
// an empty position.
KALO_CONSOLE_EXPORT std::uint8_t fx_DispToAdrOfs(std::uint8_t type, std::uint8_t pos);
// The category byte of a main position (255 when empty or out of range).
KALO_CONSOLE_EXPORT std::uint8_t fx_DispCategory(std::uint8_t type, std::uint8_t pos);
// The position that shows a parameter offset (0-31) of a type.
KALO_CONSOLE_EXPORT FX_ADR2POS fx_AdrToDispPos(std::uint8_t type, std::uint8_t offset);
// Position to address: kCnvFound with the address, kCnvNoAddress for a control without one, kCnvNone
// for no control (address 114/8 in both), kCnvBadType with the address untouched.
KALO_CONSOLE_EXPORT std::int32_t fx_cnvDispToAdrOfs(std::uint8_t type, int pos, FX_MEMAPI_ADR *adr);
// Address to position: kCnvFound, kCnvNone (position 255, second -1) or kCnvBadType.
KALO_CONSOLE_EXPORT std::int32_t fx_cnvAdrToDispPos(std::uint8_t type, const FX_MEMAPI_ADR *adr, FX_ADR2POS *pos);

} // namespace NS_Effect
