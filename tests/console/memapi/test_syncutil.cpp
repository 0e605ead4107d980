// SysEx framing and packing as pure functions: numbers, values, messages, 7-bit conversion, pacing.
#include "console/memapi/syncutil.h"
#include "console/memapi/tsendpacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace Sync = NS_SyncUtil;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Builds into a buffer of the largest message length, then shrinks it to the length
// buildParamChange returns. A refused address returns 0 and so yields an empty vector, which the
// cases compare against {}.
Bytes change(std::uint8_t device, int element, int param, int channel, std::int32_t value)
{
    Bytes out(Sync::kMaxParamChangeLength);
    out.resize(std::size_t(Sync::buildParamChange(out.data(), device, element, param, channel, value)));
    return out;
}

// One expected message for device 0: address, channel and value go in, and expected is the whole
// frame from F0 to F7, compared byte for byte.
struct ChangeCase
{
    int element, param, channel;
    std::int32_t value;
    Bytes expected;
};

class ParamChangeBytes : public ::testing::TestWithParam<ChangeCase>
{
};

} // namespace

TEST_P(ParamChangeBytes, AreExact)
{
    const ChangeCase &c = GetParam();
    EXPECT_EQ(change(0, c.element, c.param, c.channel, c.value), c.expected);
}

// Across these cases the channel field grows from one byte to three. Channel 0 is written as 01,
// while channels 200 and 300 each take three bytes, which moves the value and F7 two bytes later.
// Each shown offset, param and channel byte is one above the index passed in: element 5 gives
// offset 06 and param 2 gives 03. Value -1 comes out as 0F 7F 7F 7F 7F, so the first of the five
// value bytes carries only four bits.
INSTANTIATE_TEST_SUITE_P(
    Messages, ParamChangeBytes,
    ::testing::Values(
        ChangeCase{5, 0, 0, 1, {0xF0, 0x43, 0x10, 0x3E, 0x0F, 0x01, 0x06, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0xF7}},
        ChangeCase{5, 0, 200, 1,
                   {0xF0, 0x43, 0x10, 0x3E, 0x0F, 0x01, 0x06, 0x01, 0x00, 0x00, 0x4A, 0x00, 0x00, 0x00, 0x00, 0x01, 0xF7}},
        ChangeCase{5, 0, 300, 1,
                   {0xF0, 0x43, 0x10, 0x3E, 0x0F, 0x01, 0x06, 0x01, 0x00, 0x01, 0x2E, 0x00, 0x00, 0x00, 0x00, 0x01, 0xF7}},
        ChangeCase{5, 0, 0, -1, {0xF0, 0x43, 0x10, 0x3E, 0x0F, 0x01, 0x06, 0x01, 0x01, 0x0F, 0x7F, 0x7F, 0x7F, 0x7F, 0xF7}},
        // Block bases: 121 is offset 0 of group 6, 262 offset 0 of group 4, 378 the last element.
        ChangeCase{121, 0, 0, 0, {0xF0, 0x43, 0x10, 0x3E, 0x0F, 0x06, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF7}},
        ChangeCase{262, 2, 0, 0, {0xF0, 0x43, 0x10, 0x3E, 0x0F, 0x04, 0x01, 0x03, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF7}},
        ChangeCase{378, 0, 0, 0x12345678,
                   {0xF0, 0x43, 0x10, 0x3E, 0x0F, 0x04, 0x75, 0x01, 0x01, 0x01, 0x11, 0x51, 0x2C, 0x78, 0xF7}},
        // No wire address: nothing is built.
        ChangeCase{379, 0, 0, 1, {}}, ChangeCase{-1, 0, 0, 1, {}}));

TEST(SyncUtil, DeviceNumberAndRequest)
{
    // The third byte carries the device number in its low nibble: 0x15 for device 5 in a change,
    // 0x32 for device 2 in the request below.
    EXPECT_EQ(change(5, 5, 0, 0, 1)[2], 0x15);
    Bytes request(Sync::kMaxParamChangeLength);
    // A request ends after the channel field with no value bytes. Element 140 shows as 03 01, and
    // kAllChannelsLong - 1 takes the three-byte form ending 7F 7F.
    request.resize(std::size_t(Sync::buildParamRequest(request.data(), 2, 140, 1, Sync::kAllChannelsLong - 1)));
    EXPECT_EQ(request, (Bytes{0xF0, 0x43, 0x32, 0x3E, 0x0F, 0x03, 0x01, 0x02, 0x00, 0x7F, 0x7F, 0xF7}));
}

TEST(SyncUtil, NumbersAndValuesRoundTripAndReadersStayInsideTheirBytes)
{
    // The numbers sit around 127 and include the largest writable one. Each must read back as the
    // same number from the same count of bytes.
    for (int number : {1, 126, 127, 128, 201, 301, Sync::kAllChannelsLong, Sync::kMaxNumber}) {
        std::uint8_t buffer[3];
        const int n = Sync::writeNumber(buffer, number);
        ASSERT_GT(n, 0) << number;
        int back = 0;
        EXPECT_EQ(Sync::readNumber(buffer, n, &back), n);
        EXPECT_EQ(back, number);
        // Only a three-byte number is cut for the short read, since a one-byte number has nothing
        // to cut.
        if (n == 3) {
            EXPECT_EQ(Sync::readNumber(buffer, 2, &back), 0) << "a cut three-byte number is refused";
        }
    }
    std::uint8_t unused[3];
    // 0 and kMaxNumber + 1 lie outside the writable range, and writeNumber reports that as length
    // 0.
    EXPECT_EQ(Sync::writeNumber(unused, 0), 0);
    EXPECT_EQ(Sync::writeNumber(unused, Sync::kMaxNumber + 1), 0);
    const std::uint8_t highBit[] = {0x81};
    int number = 0;
    // A lone byte with its top bit set is not read as a number.
    EXPECT_EQ(Sync::readNumber(highBit, 1, &number), 0);
    // Every value, including both ends of the 32-bit range, packs into five bytes of seven bits
    // each and reads back unchanged.
    for (std::int32_t value : {0, 1, -1, 823, -32768, 0x7FFFFFFF, std::int32_t(0x80000000)}) {
        std::uint8_t bytes[5];
        Sync::writeValue(bytes, value);
        for (std::uint8_t b : bytes)
            EXPECT_LE(b, 0x7F);
        EXPECT_EQ(Sync::readValue(bytes), value);
    }
}

TEST(SyncUtil, ChecksumAnd7BitConversion)
{
    const std::uint8_t data[] = {0x01, 0x02, 0x7F};
    // 0x7E is the low seven bits of minus the sum 0x82 (1 + 2 + 0x7F). An empty range gives 0.
    EXPECT_EQ(Sync::calcChecksum(data, 3), 0x7E);
    EXPECT_EQ(Sync::calcChecksum(data, 0), 0);
    // The sizes cover one byte, a full group of seven, a group plus one and several groups. Each
    // started group of seven gets one lead byte, so 8 bytes pack into 8 + 2 = 10.
    for (int n : {1, 6, 7, 8, 14, 15, 100}) {
        Bytes source(static_cast<std::size_t>(n));
        // Odd indices flip the top bit, so bytes with and without it mix and the lead bytes have
        // bits to carry.
        for (int i = 0; i < n; ++i)
            source[std::size_t(i)] = std::uint8_t(i * 37 + 0x80 * (i % 2));
        Bytes packed(std::size_t(n + (n + 6) / 7));
        ASSERT_EQ(Sync::convert8to7(source.data(), n, packed.data()), int(packed.size())) << n;
        for (std::uint8_t b : packed)
            EXPECT_LE(b, 0x7F);
        Bytes unpacked(source.size());
        EXPECT_EQ(Sync::convert7to8(packed.data(), int(packed.size()), unpacked.data()), n);
        EXPECT_EQ(unpacked, source);
    }
    // The first byte of a group lends its top bit to bit 6 of the lead byte.
    const std::uint8_t one[] = {0x80, 0x01};
    std::uint8_t out[3];
    ASSERT_EQ(Sync::convert8to7(one, 2, out), 3);
    EXPECT_EQ(out[0], 0x40);
    // A null source packs nothing and returns 0.
    EXPECT_EQ(Sync::convert8to7(nullptr, 2, out), 0);
}

TEST(SyncUtil, ParamChangeHeadersAreCheckedAgainstTheirLength)
{
    // The header starts at the group byte: group 01, offset 06, param 01, then the three-byte
    // channel 00 00 4A. valuesAt 6 is the index of the first value byte, and channelField 201 is
    // channel 200 from the change cases plus one.
    const Bytes good{0x01, 0x06, 0x01, 0x00, 0x00, 0x4A, 0, 0, 0, 0, 1, 0xF7};
    Sync::ParamChangeHeader h;
    ASSERT_TRUE(Sync::parseParamChangeHeader(good.data(), int(good.size()), 379, &h));
    EXPECT_EQ(h.element, 5);
    EXPECT_EQ(h.param, 0);
    EXPECT_EQ(h.channelField, 201);
    EXPECT_EQ(h.valuesAt, 6);
    // Any length below 6 cuts into the header and must be refused.
    for (int cut = 0; cut < 6; ++cut)
        EXPECT_FALSE(Sync::parseParamChangeHeader(good.data(), cut, 379, &h)) << cut;
    const Bytes badGroup{0x02, 0x01, 0x01, 0x01};
    EXPECT_FALSE(Sync::parseParamChangeHeader(badGroup.data(), 4, 379, &h));
    const Bytes beyond{0x04, 0x76, 0x01, 0x01}; // offset 117 of group 4 is element 379
    EXPECT_FALSE(Sync::parseParamChangeHeader(beyond.data(), 4, 379, &h));
    // Group 5 with offset byte 06 names element 5, the same element as group 1 in the good header.
    const Bytes group5{0x05, 0x06, 0x01, 0x01};
    ASSERT_TRUE(Sync::parseParamChangeHeader(group5.data(), 4, 379, &h));
    EXPECT_EQ(h.element, 5);
}

TEST(SendPacer, PausesOnThe49thQuickSendSinceTheLastPause)
{
    TSendPacer pacer;
    std::int64_t now = 0;
    std::vector<int> paused;
    // Sends are one unit apart. The first has no earlier send, sends 2 to 50 make 49 quick sends,
    // and the 50th returns a pause. Counting restarts there, and send 99, 49 quick sends later,
    // pauses again.
    for (int i = 1; i <= 100; ++i) {
        if (pacer.beforeSend(now))
            paused.push_back(i);
        now += 1;
    }
    EXPECT_EQ(paused, (std::vector<int>{50, 99}));
}

TEST(SendPacer, ASlowSendDoesNotResetTheCount)
{
    TSendPacer pacer;
    std::int64_t now = 0;
    EXPECT_EQ(pacer.beforeSend(now), 0);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(pacer.beforeSend(++now), 0);
    // A gap of 40 makes this send slow. It returns no pause and is not counted, yet the 30 quick
    // sends before it still count. Eighteen more make 48, so the next one, the 49th, returns
    // kPauseMs.
    now += 40;
    EXPECT_EQ(pacer.beforeSend(now), 0);
    for (int i = 1; i <= 18; ++i)
        EXPECT_EQ(pacer.beforeSend(++now), 0) << i;
    EXPECT_EQ(pacer.beforeSend(++now), TSendPacer::kPauseMs);
}
