// Framing and packing of the console's SysEx messages.
#include "console/memapi/syncutil.h"

#include "console/memapi/lookuputility.h"

namespace NS_SyncUtil {

std::uint8_t *build_stdhdr(std::uint8_t *buffer, std::uint8_t kindByte)
{
    // The buffer needs room for these four bytes; the callers here then write the model number and
    // group byte at the returned position.
    buffer[0] = kSysEx;
    buffer[1] = kManufacturer;
    buffer[2] = kindByte;
    buffer[3] = kModelGroup;
    return buffer + 4;
}

int writeNumber(std::uint8_t *out, int number)
{
    // Numbers start at 1 so that a leading 00 can only mean the three-byte form; 0 and anything
    // above 16510 (127 + 0x3FFF) write nothing.
    if (number < 1 || number > kMaxNumber)
        return 0;
    // Examples: 127 gives 7F; 128 gives 00 00 01; 16510 gives 00 7F 7F.
    if (number <= 127) {
        out[0] = std::uint8_t(number);
        return 1;
    }
    out[0] = 0;
    write16(out + 1, number - 127);
    return 3;
}

int readNumber(const std::uint8_t *in, int available, int *number)
{
    // A zero first byte is the escape to the three-byte form, not the number 0.
    if (available < 1 || in[0] > 0x7F)
        return 0;
    if (in[0] != 0) {
        *number = in[0];
        return 1;
    }
    // Example: 00 02 05 reads as (2 << 7 | 5) + 127 = 388.
    if (available < 3 || in[1] > 0x7F || in[2] > 0x7F)
        return 0;
    *number = read16(in + 1) + 127;
    return 3;
}

int write(std::uint8_t *out, int a, int b, int c)
{
    // Each number is written only if the one before it fit, so any failure makes the whole result
    // 0. Bytes already written stay in `out`.
    int n = writeNumber(out, a);
    const int nb = n ? writeNumber(out + n, b) : 0;
    n = nb ? n + nb : 0;
    const int nc = n ? writeNumber(out + n, c) : 0;
    return nc ? n + nc : 0;
}

int read(const std::uint8_t *in, int available, int *a, int *b, int *c)
{
    int used = 0;
    // The numbers are read in order, each from the bytes the earlier ones left. When none are
    // left, readNumber returns 0 and so does read.
    for (int *number : {a, b, c}) {
        const int n = readNumber(in + used, available - used, number);
        if (n == 0)
            return 0;
        used += n;
    }
    return used;
}

void write16(std::uint8_t *out, int value)
{
    // Bits above 13 are dropped. Example: 300 gives 02 2C.
    out[0] = std::uint8_t((value >> 7) & 0x7F);
    out[1] = std::uint8_t(value & 0x7F);
}

int read16(const std::uint8_t *in)
{
    // Each byte is masked, so a high bit is ignored rather than rejected. readNumber checks for it
    // before calling this.
    return (int(in[0] & 0x7F) << 7) | int(in[1] & 0x7F);
}

void writeValue(std::uint8_t *out, std::int32_t value)
{
    // The shifts work on the unsigned value. The top byte holds only the last 4 bits (4 + 4 × 7 =
    // 32). Example: -1 gives 0F 7F 7F 7F 7F.
    const auto v = std::uint32_t(value);
    out[0] = std::uint8_t((v >> 28) & 0x0F);
    out[1] = std::uint8_t((v >> 21) & 0x7F);
    out[2] = std::uint8_t((v >> 14) & 0x7F);
    out[3] = std::uint8_t((v >> 7) & 0x7F);
    out[4] = std::uint8_t(v & 0x7F);
}

std::int32_t readValue(const std::uint8_t *in)
{
    const std::uint32_t v = (std::uint32_t(in[0] & 0x0F) << 28) | (std::uint32_t(in[1] & 0x7F) << 21)
                            | (std::uint32_t(in[2] & 0x7F) << 14) | (std::uint32_t(in[3] & 0x7F) << 7)
                            | std::uint32_t(in[4] & 0x7F);
    // The bits are reassembled as unsigned and turned back to signed, so 0F 7F 7F 7F 7F reads as
    // -1.
    return std::int32_t(v);
}

std::uint8_t calcChecksum(const std::uint8_t *data, int n)
{
    std::uint32_t sum = 0;
    for (int i = 0; i < n; ++i)
        sum += data[i];
    // Example: bytes 0F 01 sum to 16, so the checksum is (0 - 16) & 7F = 70. The data plus the
    // checksum then sum to 0 in their low 7 bits.
    return std::uint8_t((0u - sum) & 0x7F);
}

int convert8to7(const std::uint8_t *source, int n, std::uint8_t *target)
{
    if (!source || !target || n < 1)
        return 0;
    int written = 0;
    // Each group of up to seven source bytes becomes one lead byte followed by the bytes' low 7
    // bits. Example: n = 8 writes 8 + 2 = 10 bytes.
    for (int start = 0; start < n; start += 7) {
        const int count = n - start < 7 ? n - start : 7;
        std::uint8_t &lead = target[written++];
        lead = 0;
        for (int i = 0; i < count; ++i) {
            const std::uint8_t byte = source[start + i];
            if (byte & 0x80)
                lead |= std::uint8_t(0x40 >> i);
            target[written++] = byte & 0x7F;
        }
    }
    return written;
}

int convert7to8(std::uint8_t *source, int n, std::uint8_t *target)
{
    if (!source || n < 1)
        return 0;
    if (!target)
        target = source;
    int produced = 0;
    // Each 8-byte step is one lead byte and up to seven data bytes. A trailing lead byte with no
    // data produces nothing. Example: n = 10 produces 7 + 1 = 8 bytes. Writing in place works
    // because each output position comes before the input byte it is made from.
    for (int start = 0; start < n; start += 8) {
        const std::uint8_t lead = source[start];
        const int count = n - start - 1 < 7 ? n - start - 1 : 7;
        for (int i = 0; i < count; ++i) {
            const std::uint8_t high = (lead & (0x40 >> i)) ? 0x80 : 0x00;
            target[produced++] = std::uint8_t((source[start + 1 + i] & 0x7F) | high);
        }
    }
    return produced;
}

bool wireAddress(int element, std::uint8_t *group, int *offset)
{
    // Negative elements are rejected before the value is narrowed to 16 bits for the lookup.
    if (element < 0)
        return false;
    NS_LookupUtility::element_s block{};
    if (!getLibBaseInfo(std::int16_t(element), 0, block))
        return false;
    *group = NS_LookupUtility::kBlockCode[block.block];
    *offset = block.offset;
    return true;
}

int groupBase(std::uint8_t group)
{
    // Element = group base + offset. Example: group 06 with offset 3 is element 124. Groups 01 and
    // 05 both start at 0.
    switch (group) {
    case 0x01:
    case 0x05:
        return 0;
    case 0x06:
        return 121;
    case 0x07:
        return 128;
    case 0x08:
        return 137;
    case 0x03:
        return 140;
    case 0x04:
        return 262;
    default:
        return -1;
    }
}

namespace {
int buildAddressed(std::uint8_t *out, std::uint8_t kindByte, int element, int param, int channel)
{
    std::uint8_t group = 0;
    int offset = 0;
    if (!wireAddress(element, &group, &offset))
        return 0;
    // The header is F0 43 kind 3E, then 0F and the group byte: 6 bytes before the numbers.
    std::uint8_t *p = build_stdhdr(out, kindByte);
    *p++ = kModelNumber;
    *p++ = group;
    // Each field is sent plus one because numbers start at 1. With three one-byte numbers the
    // result is 6 + 3 = 9.
    const int n = write(p, offset + 1, param + 1, channel + 1);
    return n ? int(p - out) + n : 0;
}
} // namespace

int buildParamChange(std::uint8_t *out, std::uint8_t device, int element, int param, int channel, std::int32_t value)
{
    // The device's low nibble goes into the kind byte. The value's five bytes and F7 follow the
    // numbers, so the longest message is 15 + 6 = 21 bytes.
    const int n = buildAddressed(out, std::uint8_t(kKindParamChange | (device & 0x0F)), element, param, channel);
    if (n == 0)
        return 0;
    writeValue(out + n, value);
    out[n + 5] = kEndOfSysEx;
    return n + 6;
}

int buildParamRequest(std::uint8_t *out, std::uint8_t device, int element, int param, int channel)
{
    const int n = buildAddressed(out, std::uint8_t(kKindRequest | (device & 0x0F)), element, param, channel);
    if (n == 0)
        return 0;
    // A request carries no value, so F7 follows the numbers directly.
    out[n] = kEndOfSysEx;
    return n + 1;
}

bool parseParamChangeHeader(const std::uint8_t *q, int length, int elementCount, ParamChangeHeader *out)
{
    if (!q || length < 1)
        return false;
    const std::uint8_t g = q[0];
    // Group bytes 01 and 03-08 pass; 02 and every other byte fail here.
    if (g != 0x01 && (g < 0x03 || g > 0x08))
        return false;
    const int base = groupBase(g);
    int e = 0, p = 0, c = 0;
    // The numbers start after the group byte, so `length - 1` bytes are available for them.
    const int used = read(q + 1, length - 1, &e, &p, &c);
    if (used == 0 || base < 0)
        return false;
    // The offset is sent plus one. Example: group 04 (base 262) with e = 5 gives element 266,
    // taken only when elementCount > 266.
    const int offset = e - 1;
    if (offset >= elementCount || offset + base >= elementCount)
        return false;
    out->element = offset + base;
    out->param = p - 1;
    // The channel number is kept as received, so an all-channels code survives unchanged.
    out->channelField = c;
    // Counts the group byte plus the number bytes. Example: three one-byte numbers give 4.
    out->valuesAt = 1 + used;
    return true;
}

} // namespace NS_SyncUtil
