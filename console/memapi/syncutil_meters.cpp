// Meter and time-code messages of the console's SysEx protocol.
#include "console/memapi/syncutil_meters.h"

#include "console/memapi/syncutil.h"

namespace NS_SyncUtil {

namespace {

constexpr int kInputKind = 0;
// Input meters are requested 24 channels at a time.
constexpr int kInputGroupSize = 24;
constexpr int kMixKind = 1;
constexpr int kMatrixKind = 2;
constexpr int kStereoKind = 3;
constexpr int kEffectKind = 13;
// The clip bits of these 24 channels arrive in four 7-bit bytes.
constexpr int kClipChannels = 24;

bool validKind(int kind)
{
    return kind >= 0 && kind < kMeterKindCount;
}

// Input meters carry fewer channels on their later points.
int inputChannelLimit(int point)
{
    return point >= 7 ? 56 : 64;
}

std::uint8_t *meterHeader(std::uint8_t *out, std::uint8_t device, std::uint8_t group)
{
    // Meter and time-code requests share the request kind 3n, model number 0F and a group byte.
    std::uint8_t *p = build_stdhdr(out, std::uint8_t(kKindRequest | (device & 0x0F)));
    *p++ = kModelNumber;
    *p++ = group;
    return p;
}

} // namespace

int meterSlot(int element, int point, int channel)
{
    const int kind = element - kFirstMeterElement;
    if (!validKind(kind))
        return -1;
    const MeterKindInfo &info = kMeterKinds[kind];
    if (point < 0 || point >= info.points || channel < 0 || channel >= info.channels)
        return -1;
    // Example: element 358, point 2, channel 5 is kind 1, so the slot is 1024 + 24 × 2 + 5 = 1077.
    return info.firstSlot + info.channels * point + channel;
}

bool meterIsGainReduction(int element, int point)
{
    switch (element - kFirstMeterElement) {
    case kInputKind:
        return point == 10 || point == 14;
    case kMixKind:
    case kMatrixKind:
    case kStereoKind:
        return point == 10;
    case kEffectKind:
        return point >= 4 && point <= 11;
    default:
        return false;
    }
}

std::uint32_t meterGroupIdentifier(int element, int point, int channel)
{
    const int kind = element - kFirstMeterElement;
    // An element outside the meters gets first channel 0 and count 24.
    int first = 0;
    int count = kInputGroupSize;
    if (validKind(kind)) {
        count = kMeterKinds[kind].requestCount;
        if (kind == kInputKind && channel > 0)
            first = channel / kInputGroupSize * kInputGroupSize;
    }
    // Each field keeps only its low 8 bits; buildMeterRequest then sends 7 bits of each.
    return (std::uint32_t(kind & 0xFF) << 24) | (std::uint32_t(point & 0xFF) << 16)
           | (std::uint32_t(first & 0xFF) << 8) | std::uint32_t(count & 0xFF);
}

int meterGroupValueCount(int kind, int point, int first)
{
    if (!validKind(kind))
        return 0;
    if (kind == kMeterKindClip)
        return 1;
    if (kind != kInputKind)
        return kMeterKinds[kind].requestCount;
    if (first < 0 || first % kInputGroupSize != 0)
        return 0;
    const int limit = inputChannelLimit(point);
    if (first >= limit)
        return 0;
    // Example: point 8 (limit 56) with first 48 gives 8 values; with first 72 it gives 0.
    return limit - first < kInputGroupSize ? limit - first : kInputGroupSize;
}

int buildMeterRequest(std::uint8_t *out, std::uint8_t device, std::uint32_t group)
{
    std::uint8_t *p = meterHeader(out, device, kGroupMeter);
    *p++ = std::uint8_t((group >> 24) & 0x7F);
    *p++ = std::uint8_t((group >> 16) & 0x7F);
    *p++ = std::uint8_t((group >> 8) & 0x7F);
    *p++ = 0x00;
    *p++ = std::uint8_t(group & 0x7F);
    *p++ = kEndOfSysEx;
    return int(p - out);
}

int buildMeterStop(std::uint8_t *out, std::uint8_t device)
{
    std::uint8_t *p = meterHeader(out, device, kGroupMeter);
    *p++ = 0x7F;
    for (int i = 0; i < 4; ++i)
        *p++ = 0x00;
    *p++ = kEndOfSysEx;
    return int(p - out);
}

int buildTimeCodeRequest(std::uint8_t *out, std::uint8_t device, bool on)
{
    std::uint8_t *p = meterHeader(out, device, kGroupTimeCode);
    *p++ = on ? 0x00 : 0x7F;
    *p++ = kEndOfSysEx;
    return int(p - out);
}

bool parseMeterData(const std::uint8_t *msg, int length, MeterData *out)
{
    // 43 1n 3E 0F 21 kind point first: the first value byte is at 8.
    constexpr int kValuesAt = 8;
    // The message here has no F0, so the group byte is at 4. The length must reach past 8 so that
    // at least one value byte exists.
    if (!msg || !out || length <= kValuesAt || msg[4] != kGroupMeter)
        return false;
    const int kind = msg[5];
    const int point = msg[6];
    const int first = msg[7];
    // The kind is checked before it indexes kMeterKinds.
    if (!validKind(kind) || first > 0x7F)
        return false;
    const MeterKindInfo &info = kMeterKinds[kind];
    if (point >= info.points)
        return false;
    // Values must stay inside their point: a first channel beyond it would spill into the next.
    if (first >= info.channels)
        return false;
    int end = 0;
    int count = 0;
    if (kind == kMeterKindClip) {
        // Clip data are always four bytes with F7 at 12. Their count is the channels from `first`
        // up to 24; first 0 gives 24.
        end = kValuesAt + 4;
        count = kClipChannels - first;
    } else {
        count = meterGroupValueCount(kind, point, first);
        if (count < 1 || first + count > info.channels)
            return false;
        // Levels take two bytes each. Example: input point 8, first 48 gives 8 values with F7 at
        // 24.
        end = kValuesAt + 2 * count;
    }
    // An F7 position at or past the length fails here rather than being read.
    if (end >= length || msg[end] != kEndOfSysEx)
        return false;
    // Every value byte must be 7-bit, which lets the clip bits below be read without masks.
    for (int i = kValuesAt; i < end; ++i) {
        if (msg[i] > 0x7F)
            return false;
    }
    MeterData data;
    data.kind = kind;
    data.point = point;
    data.first = first;
    // Uses the same formula as meterSlot, with channel = first.
    data.slot = info.firstSlot + info.channels * point + first;
    data.count = count;
    if (kind == kMeterKindClip) {
        // 28 bits with msg[8] highest; bit i is channel first + i.
        data.clipBits = (std::uint32_t(msg[8]) << 21) | (std::uint32_t(msg[9]) << 14) | (std::uint32_t(msg[10]) << 7)
                        | std::uint32_t(msg[11]);
    } else {
        // Points into `msg`, so it can be used only while the caller's buffer lives.
        data.values = msg + kValuesAt;
    }
    *out = data;
    return true;
}

} // namespace NS_SyncUtil
