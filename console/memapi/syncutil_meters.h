// NS_SyncUtil for meters and time code: the meter layout, request and stop messages, and received meter data.
#pragma once

#include "console/console_global.h"

#include <cstdint>

// Pure functions over bytes, like the rest of NS_SyncUtil: no I/O, no locks, no Qt. A reader is
// given the length of what it may read and never reads past it.
namespace NS_SyncUtil {

// Group byte of meter and time-code messages.
inline constexpr std::uint8_t kGroupMeter = 0x21;
inline constexpr std::uint8_t kGroupTimeCode = 0x2B;
// Meter kinds are element - kFirstMeterElement, for the elements of the console's meters.
inline constexpr int kFirstMeterElement = 357;
inline constexpr int kMeterKindCount = 15;
// The kind whose data are clip bits, not levels.
inline constexpr int kMeterKindClip = 14;
// One slot per (kind, point, channel), numbered from the kind's first slot.
inline constexpr int kMeterSlotCount = 1824;
inline constexpr int kMeterRequestLength = 12;
inline constexpr int kTimeCodeRequestLength = 8;
// Levels: two 7-bit bytes, high first. Gain-reduction meters rest at full reduction and move down.
inline constexpr int kMeterFullScale = 4095;
inline constexpr int kMeterGainReductionRest = 8191;

// One row per meter kind: channels per point, number of points, first slot, and the number of
// channels one request asks for.
struct MeterKindInfo
{
    int channels;
    int points;
    int firstSlot;
    int requestCount;
};

inline constexpr MeterKindInfo kMeterKinds[kMeterKindCount] = {
    {64, 16, 0, 24},   {24, 12, 1024, 24}, {8, 12, 1312, 8}, {4, 12, 1408, 4}, {2, 2, 1456, 2},
    {3, 3, 1460, 3},   {2, 2, 1469, 2},    {3, 2, 1473, 3},  {3, 2, 1479, 3},  {1, 2, 1485, 1},
    {1, 2, 1487, 1},   {12, 2, 1489, 12},  {31, 1, 1513, 31}, {8, 20, 1544, 8}, {24, 5, 1704, 1},
};

namespace detail {
constexpr bool meterSlotsContiguous()
{
    int next = 0;
    for (const MeterKindInfo &k : kMeterKinds) {
        if (k.firstSlot != next)
            return false;
        next += k.channels * k.points;
    }
    return next == kMeterSlotCount;
}
} // namespace detail
static_assert(detail::meterSlotsContiguous(), "meter slots must follow each other without gaps up to 1824");

// The slot of one channel of one meter point, or -1 when element, point or channel lies outside
// the meters.
KALO_CONSOLE_EXPORT int meterSlot(int element, int point, int channel);
// True for the meter points that show gain reduction.
KALO_CONSOLE_EXPORT bool meterIsGainReduction(int element, int point);
// The request group of a channel: bits 31-24 kind, 23-16 point, 15-8 first channel, 7-0 count.
// Input meters are asked for in groups of 24 channels; every other kind as one group. An element
// outside the meters gives first channel 0 and count 24.
KALO_CONSOLE_EXPORT std::uint32_t meterGroupIdentifier(int element, int point, int channel);
// The number of values the console sends for a group: the kind's request count, but for input
// meters 24 up to the point's channel limit (56 for points 7-15, 64 for 0-6) and 0 for a first
// channel that is no multiple of 24 or lies at or beyond the limit. 1 for clip data; 0 for an
// unknown kind.
KALO_CONSOLE_EXPORT int meterGroupValueCount(int kind, int point, int first);

// F0 43 3n 3E 0F 21 kind point first 00 count F7 for a group identifier; kMeterRequestLength bytes.
KALO_CONSOLE_EXPORT int buildMeterRequest(std::uint8_t *out, std::uint8_t device, std::uint32_t group);
// F0 43 3n 3E 0F 21 7F 00 00 00 00 F7; kMeterRequestLength bytes.
KALO_CONSOLE_EXPORT int buildMeterStop(std::uint8_t *out, std::uint8_t device);
// F0 43 3n 3E 0F 2B 00 F7 (start) or 7F (stop); kTimeCodeRequestLength bytes.
KALO_CONSOLE_EXPORT int buildTimeCodeRequest(std::uint8_t *out, std::uint8_t device, bool on);

// What a received meter message carries, checked.
struct MeterData
{
    int kind = -1;
    int point = -1;
    int first = 0;
    int slot = -1;      // slot of the first value
    int count = 0;      // values (kinds 0-13) or clip bits (kind 14) that belong to slots
    const std::uint8_t *values = nullptr; // kinds 0-13: count pairs (high, low)
    std::uint32_t clipBits = 0;           // kind 14: bit i is channel first + i
};
// Reads meter data from `msg` (the message without its F0: 43 1n 3E 0F 21 kind point first ...),
// `length` bytes. False, and nothing to use, for a message of another group, a kind above 14, a
// point or first channel outside the kind, a value count other than the group's, a byte that is not
// 7-bit, or an F7 that is missing or misplaced. Header bytes 0-3 are the caller's to check.
KALO_CONSOLE_EXPORT bool parseMeterData(const std::uint8_t *msg, int length, MeterData *out);

} // namespace NS_SyncUtil
