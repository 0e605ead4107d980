// Value kinds of element parameters and the big-endian reading and writing of one value of a kind.
#pragma once

#include "utilities/bigendian.h"

#include <cstdint>

namespace NS_ParamKind {

// ParamDesc::kind: bit 7 marks a signed kind, the low bits the width in bytes (0 for bits).
inline constexpr std::uint32_t kKindBit = 0x00;
inline constexpr std::uint32_t kKindU8 = 0x01;
inline constexpr std::uint32_t kKindS8 = 0x81;
inline constexpr std::uint32_t kKindU16 = 0x02;
inline constexpr std::uint32_t kKindS16 = 0x82;
inline constexpr std::uint32_t kKindU32 = 0x04;
inline constexpr std::uint32_t kKindS32 = 0x84;

// Width in bytes of a value kind; 0 for bits and for kinds that are not values.
inline std::uint32_t widthOf(std::uint32_t kind)
{
    switch (kind) {
    case kKindU8: case kKindS8: return 1;
    case kKindU16: case kKindS16: return 2;
    case kKindU32: case kKindS32: return 4;
    default: return 0;
    }
}

// The value of `kind` at `p`, sign-extended for the signed kinds; 0 for bits and unknown kinds.
inline std::int32_t readValue(const std::uint8_t *p, std::uint32_t kind)
{
    switch (kind) {
    case kKindU8: return *p;
    case kKindS8: return std::int8_t(*p);
    case kKindU16: return NS_Utilities::getItem16(p);
    case kKindS16: return std::int16_t(NS_Utilities::getItem16(p));
    case kKindU32: case kKindS32: return std::int32_t(NS_Utilities::getItem32(p));
    default: return 0;
    }
}

// Writes the low widthOf(kind) bytes of `v` at `p`; nothing for bits and unknown kinds.
inline void writeValue(std::uint8_t *p, std::uint32_t kind, std::int32_t v)
{
    switch (widthOf(kind)) {
    case 1: *p = std::uint8_t(v); break;
    case 2: NS_Utilities::setItem16(p, std::uint16_t(v)); break;
    case 4: NS_Utilities::setItem32(p, std::uint32_t(v)); break;
    default: break;
    }
}

} // namespace NS_ParamKind
