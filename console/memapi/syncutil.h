// NS_SyncUtil: framing and packing of the console's SysEx messages, as pure functions over bytes.
#pragma once

#include "console/console_global.h"

#include <cstdint>

// No I/O, no locks, no Qt: every reader is given the bytes it may read and never reads past them.
namespace NS_SyncUtil {

inline constexpr std::uint8_t kSysEx = 0xF0;
inline constexpr std::uint8_t kEndOfSysEx = 0xF7;
inline constexpr std::uint8_t kManufacturer = 0x43;
inline constexpr std::uint8_t kModelGroup = 0x3E;
inline constexpr std::uint8_t kModelNumber = 0x0F;
// High nibble of the header byte after the manufacturer.
inline constexpr std::uint8_t kKindBulkData = 0x00;
inline constexpr std::uint8_t kKindParamChange = 0x10;
inline constexpr std::uint8_t kKindBulkRequest = 0x20;
inline constexpr std::uint8_t kKindRequest = 0x30;
// Channel fields that stand for all channels: 127 of an element of at most 126 channels, and the
// three-byte 16510 of any element.
inline constexpr int kAllChannelsShort = 127;
inline constexpr int kAllChannelsLong = 16510;
// Largest number the three-byte form holds.
inline constexpr int kMaxNumber = 127 + 0x3FFF;
// The longest parameter change the editor sends: header 6, numbers 9, value 5, F7.
inline constexpr int kMaxParamChangeLength = 21;

// Writes F0 43 `kindByte` 3E; returns the position after them.
KALO_CONSOLE_EXPORT std::uint8_t *build_stdhdr(std::uint8_t *buffer, std::uint8_t kindByte);
// One number 1 .. kMaxNumber: one byte up to 127, else 00 and (number - 127) as two 7-bit bytes.
// Bytes written (0 for a number out of range).
KALO_CONSOLE_EXPORT int writeNumber(std::uint8_t *out, int number);
// Reads one number from at most `available` bytes: bytes consumed, or 0 when they are too few or
// one is not 7-bit.
KALO_CONSOLE_EXPORT int readNumber(const std::uint8_t *in, int available, int *number);
// Three numbers in a row (offset + 1, parameter + 1, channel + 1); bytes written or consumed, 0 on failure.
KALO_CONSOLE_EXPORT int write(std::uint8_t *out, int a, int b, int c);
KALO_CONSOLE_EXPORT int read(const std::uint8_t *in, int available, int *a, int *b, int *c);
// A 14-bit number as two 7-bit bytes, high first.
KALO_CONSOLE_EXPORT void write16(std::uint8_t *out, int value);
KALO_CONSOLE_EXPORT int read16(const std::uint8_t *in);
// A 32-bit two's-complement value as five 7-bit bytes (bits 28-31, 21-27, 14-20, 7-13, 0-6).
KALO_CONSOLE_EXPORT void writeValue(std::uint8_t *out, std::int32_t value);
KALO_CONSOLE_EXPORT std::int32_t readValue(const std::uint8_t *in);
// Two's complement of the sum of n bytes, low 7 bits; 0 for n < 1.
KALO_CONSOLE_EXPORT std::uint8_t calcChecksum(const std::uint8_t *data, int n);
// 8-bit data in groups of seven behind a leading byte that holds their top bits (bit 6 the group's
// first byte). Bytes written; 0 for a null pointer or n < 1. `target` holds n + (n + 6) / 7 bytes.
KALO_CONSOLE_EXPORT int convert8to7(const std::uint8_t *source, int n, std::uint8_t *target);
// The inverse; `target` may be null (in place). Bytes produced; 0 for n < 1.
KALO_CONSOLE_EXPORT int convert7to8(std::uint8_t *source, int n, std::uint8_t *target);

// The wire address of an element: its group byte and offset. False for elements of 379 and more
// (they are never sent) and for negative ones.
KALO_CONSOLE_EXPORT bool wireAddress(int element, std::uint8_t *group, int *offset);
// Base element of a received group byte; -1 for a byte that is no parameter group.
KALO_CONSOLE_EXPORT int groupBase(std::uint8_t group);

// A whole parameter change (F0 .. F7) of one channel into `out` (kMaxParamChangeLength bytes);
// its length, or 0 when the element has no wire address or a number does not fit.
KALO_CONSOLE_EXPORT int buildParamChange(std::uint8_t *out, std::uint8_t device, int element, int param, int channel,
                                         std::int32_t value);
// A parameter request (F0 43 3n 3E 0F group numbers F7); `channel` may be an all-channels code minus
// one. Its length, or 0 as above.
KALO_CONSOLE_EXPORT int buildParamRequest(std::uint8_t *out, std::uint8_t device, int element, int param,
                                          int channel);

// The address part of a received parameter change.
struct ParamChangeHeader
{
    int element = -1;
    int param = -1;
    int channelField = 0; // channel + 1, or an all-channels code
    int valuesAt = 0;     // offset of the first value byte from the group byte
};
// Reads the group byte and the three numbers of a parameter change whose group byte is at
// `q[0]`, with `length` bytes from there. False for a group byte that is no parameter group, too
// few bytes, a zero number, or an element at or beyond `elementCount`.
KALO_CONSOLE_EXPORT bool parseParamChangeHeader(const std::uint8_t *q, int length, int elementCount,
                                                ParamChangeHeader *out);

} // namespace NS_SyncUtil
