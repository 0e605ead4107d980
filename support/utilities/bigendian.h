// Big-endian item accessors: the only way items of the console's memory image are read and written.
#pragma once

#include <QtCore/QtEndian>
#include <cstdint>

namespace NS_Utilities {

// `p` must point at least 2 (4) readable bytes; no alignment is required.
inline std::uint16_t getItem16(const void *p) { return qFromBigEndian<std::uint16_t>(p); }
inline std::uint32_t getItem32(const void *p) { return qFromBigEndian<std::uint32_t>(p); }
inline void setItem16(void *p, std::uint16_t v) { qToBigEndian<std::uint16_t>(v, p); }
inline void setItem32(void *p, std::uint32_t v) { qToBigEndian<std::uint32_t>(v, p); }

} // namespace NS_Utilities
