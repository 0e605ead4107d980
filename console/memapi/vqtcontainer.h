// Record container: the byte layout shared by its writer and reader, and the table of container kinds.
#pragma once

#include "console/console_global.h"

#include <cstdint>

// Layout (every multi-byte field big-endian; offsets in index entries count from the start of the
// whole buffer):
//   record header  type(1) pad(1) reserved(2) length(4)
//   container      header {1, 0, 0, 8 or 40}, format(2) kind(1) flags(1) count(2) id(2) [name(32)],
//                  header {2, 0, 0, 8 x count}, count index entries {id(2) reserved(2) offset(4)},
//                  then the records back to back in index order
//   data record    header {3, pad, 0, stored length (even)}, data [, one zero byte when pad is 1]
// A container of a nesting kind holds unnamed containers of plain kinds, one level deep; a
// container of a plain kind holds data records.
namespace NS_VqtContainer {

inline constexpr std::uint8_t kTypeContainer = 1;
inline constexpr std::uint8_t kTypeIndex = 2;
inline constexpr std::uint8_t kTypeData = 3;

inline constexpr std::uint32_t kRecordHeaderSize = 8;
inline constexpr std::uint32_t kIndexEntrySize = 8;
inline constexpr std::uint32_t kNameSize = 32;
// Length field of a container's record header, without and with a name.
inline constexpr std::uint32_t kHeaderLength = 8;
inline constexpr std::uint32_t kNamedHeaderLength = kHeaderLength + kNameSize;

inline constexpr std::uint16_t kFormat = 0x0100;
inline constexpr std::uint16_t kFormatNamedNesting = 0x0110;
// Highest format word a reader accepts.
inline constexpr std::uint16_t kMaxFormat = 0x0110;

inline constexpr std::uint8_t kFlagHoldsContainers = 0x80;
inline constexpr std::uint8_t kFlagNamed = 0x40;

// Largest count of index entries in one container (a 16-bit field).
inline constexpr std::uint32_t kMaxCount = 0xFFFF;

// True when `kind` is one of the 30 container kinds.
KALO_CONSOLE_EXPORT bool kindKnown(std::uint8_t kind);
// True when `kind` is a kind whose containers hold containers (0x00, 0x02, 0x03).
KALO_CONSOLE_EXPORT bool kindNests(std::uint8_t kind);

} // namespace NS_VqtContainer

// Flag bit added to the flags with which library data read from a file is stored; the engine
// callback passes an entry stored with it on to the console.
constexpr unsigned int setDataFromInternalFileSizeBitMask() { return 0x2000; }
