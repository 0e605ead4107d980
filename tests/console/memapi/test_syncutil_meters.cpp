// Meter and time-code messages as bytes: slots, request groups, value counts, requests and received data.
#include "console/engine/librarymapnames_p.h"
#include "console/memapi/syncutil_meters.h"

#include <gtest/gtest.h>

#include <vector>

namespace Sync = NS_SyncUtil;
namespace Lib = NS_LibMap;
using Bytes = std::vector<std::uint8_t>;

namespace {

// One channel's meter address, the slot it must map to and, for a mapped channel, the group
// identifier a request for it uses. Slot -1 marks an address with no meter.
struct GroupCase
{
    int element;
    int point;
    int channel;
    std::uint32_t group;
    int slot;
};

class MeterGroups : public ::testing::TestWithParam<GroupCase>
{
};

TEST_P(MeterGroups, SlotAndGroupOfAChannel)
{
    const GroupCase &c = GetParam();
    EXPECT_EQ(Sync::meterSlot(c.element, c.point, c.channel), c.slot);
    // An unmapped channel has no group, so only its slot is checked.
    if (c.slot >= 0) {
        EXPECT_EQ(Sync::meterGroupIdentifier(c.element, c.point, c.channel), c.group);
    }
}

// Slots run on from kind to kind. Sixteen input points of 64 channels end at 1023, mix starts at
// 1024 with 24 channels per point, monitor point 2 channel 2 is 1460 + 8, and clip point 4 channel
// 23 is 1823. In each identifier the bytes from the top show the kind, the point and the first
// channel of the group holding the channel; channel 50 sits in the group starting at 0x30 = 48.
INSTANTIATE_TEST_SUITE_P(
    Channels, MeterGroups,
    ::testing::Values(GroupCase{Lib::kMeterInputRaw, 0, 0, 0x00000018u, 0},
                      GroupCase{Lib::kMeterInputRaw, 2, 50, 0x00023018u, 2 * 64 + 50},
                      GroupCase{Lib::kMeterInputRaw, 15, 63, 0x000F3018u, 1023},
                      GroupCase{Lib::kMeterMixRaw, 11, 23, 0x010B0018u, 1024 + 11 * 24 + 23},
                      GroupCase{Lib::kMeterMonitorRaw, 2, 2, 0x05020003u, 1460 + 8},
                      GroupCase{Lib::kMeterGEQSpeAnaRaw, 0, 30, 0x0C00001Fu, 1543},
                      GroupCase{Lib::kMeterSigmaClip, 4, 23, 0x0E040001u, 1823},
                      GroupCase{Lib::kMeterSigmaClip, 5, 0, 0, -1}, GroupCase{Lib::kMeterCueRaw, 0, 2, 0, -1},
                      GroupCase{Lib::kMeterInputRaw - 1, 0, 0, 0, -1},
                      GroupCase{Lib::kMeterSigmaClip + 1, 0, 0, 0, -1}));

TEST(MeterGroupsOutside, AnElementOutsideTheMetersCountsTwentyFour)
{
    // An element outside the meters still gets an identifier, and its low 16 bits hold 0x18, a
    // count of 24.
    EXPECT_EQ(Sync::meterGroupIdentifier(200, 3, 70) & 0xFFFFu, 0x0018u);
}

// Kind, point and first channel of a group as a meter message carries them, with the number of
// values the console sends for that group.
struct CountCase
{
    int kind;
    int point;
    int first;
    int count;
};

class MeterValueCounts : public ::testing::TestWithParam<CountCase>
{
};

TEST_P(MeterValueCounts, ValuesTheConsoleSendsForAGroup)
{
    const CountCase &c = GetParam();
    EXPECT_EQ(Sync::meterGroupValueCount(c.kind, c.point, c.first), c.count);
}

// A first channel that is not a group start (30) or lies past the point's channels (72 on point 7,
// or 64) gives 0, and so does a kind above clip or below 0. On input point 6 the group from 48
// holds 16 values, on point 7 only 8. Kind 12 sends 31 values and clip kind 14 a single one.
INSTANTIATE_TEST_SUITE_P(Groups, MeterValueCounts,
                         ::testing::Values(CountCase{0, 0, 0, 24}, CountCase{0, 6, 48, 16}, CountCase{0, 7, 48, 8},
                                           CountCase{0, 15, 24, 24}, CountCase{0, 2, 30, 0},
                                           CountCase{0, 7, 72, 0}, CountCase{0, 0, 64, 0}, CountCase{1, 4, 0, 24},
                                           CountCase{12, 0, 0, 31}, CountCase{14, 3, 0, 1}, CountCase{15, 0, 0, 0},
                                           CountCase{-1, 0, 0, 0}));

TEST(MeterMessages, RequestsStopAndTimeCode)
{
    std::uint8_t m[Sync::kMeterRequestLength];
    // After the 21 command byte the request carries the identifier 0x00023018 as the five bytes 00
    // 02 30 00 18.
    ASSERT_EQ(Sync::buildMeterRequest(m, 2, 0x00023018u), 12);
    EXPECT_EQ(Bytes(m, m + 12), (Bytes{0xF0, 0x43, 0x32, 0x3E, 0x0F, 0x21, 0x00, 0x02, 0x30, 0x00, 0x18, 0xF7}));
    // A stop puts 7F where a request has its kind byte and zeros after it. The device byte is 0x30
    // for device 0.
    ASSERT_EQ(Sync::buildMeterStop(m, 0), 12);
    EXPECT_EQ(Bytes(m, m + 12), (Bytes{0xF0, 0x43, 0x30, 0x3E, 0x0F, 0x21, 0x7F, 0x00, 0x00, 0x00, 0x00, 0xF7}));
    // Time code on sends 00 and off sends 7F, both in the same byte.
    ASSERT_EQ(Sync::buildTimeCodeRequest(m, 1, true), 8);
    EXPECT_EQ(Bytes(m, m + 8), (Bytes{0xF0, 0x43, 0x31, 0x3E, 0x0F, 0x2B, 0x00, 0xF7}));
    ASSERT_EQ(Sync::buildTimeCodeRequest(m, 1, false), 8);
    EXPECT_EQ(Bytes(m, m + 8), (Bytes{0xF0, 0x43, 0x31, 0x3E, 0x0F, 0x2B, 0x7F, 0xF7}));
}

// Meter data without F0: 43 10 3E 0F 21 kind point first pairs F7.
Bytes data(int kind, int point, int first, int pairs)
{
    // The message starts at 43 with no F0. Each pair is a value up to 0x1F followed by 0x7F, so
    // every byte stays within seven bits and the message is 8 + 2 × pairs + 1 bytes long.
    Bytes m{0x43, 0x10, 0x3E, 0x0F, 0x21, std::uint8_t(kind), std::uint8_t(point), std::uint8_t(first)};
    for (int i = 0; i < pairs; ++i) {
        m.push_back(std::uint8_t(i & 0x1F));
        m.push_back(0x7F);
    }
    m.push_back(0xF7);
    return m;
}

TEST(MeterData, AGroupIsReadWhole)
{
    const Bytes m = data(0, 2, 48, 16);
    Sync::MeterData d;
    ASSERT_TRUE(Sync::parseMeterData(m.data(), int(m.size()), &d));
    EXPECT_EQ(d.kind, 0);
    EXPECT_EQ(d.point, 2);
    EXPECT_EQ(d.slot, 2 * 64 + 48);
    EXPECT_EQ(d.count, 16);
    // values points into the message itself, just after the eight header bytes, so it is valid
    // only while m lives.
    EXPECT_EQ(d.values, m.data() + 8);
    // One byte short and the F7 is outside what may be read.
    EXPECT_FALSE(Sync::parseMeterData(m.data(), int(m.size()) - 1, &d));
}

TEST(MeterData, ClipBits)
{
    // Clip data has no pairs. The four bytes 04 00 00 01, seven bits each, give 4 << 21 | 1 =
    // 0x800001 for the 24 counted channels of point 2, whose slots start at 1704 + 48.
    const Bytes m{0x43, 0x10, 0x3E, 0x0F, 0x21, 0x0E, 0x02, 0x00, 0x04, 0x00, 0x00, 0x01, 0xF7};
    Sync::MeterData d;
    ASSERT_TRUE(Sync::parseMeterData(m.data(), int(m.size()), &d));
    EXPECT_EQ(d.slot, 1704 + 2 * 24);
    EXPECT_EQ(d.count, 24);
    EXPECT_EQ(d.clipBits, 0x800001u);
    Bytes longer = m;
    // One extra value byte is refused, because the value count must match exactly.
    longer.insert(longer.end() - 1, 0x00);
    EXPECT_FALSE(Sync::parseMeterData(longer.data(), int(longer.size()), &d));
}

// A message parseMeterData must refuse, named by what so the case name says why.
struct RefusedCase
{
    const char *what;
    Bytes message;
};

class RefusedMeterData : public ::testing::TestWithParam<RefusedCase>
{
};

TEST_P(RefusedMeterData, IsNotRead)
{
    const Bytes &m = GetParam().message;
    Sync::MeterData d;
    EXPECT_FALSE(Sync::parseMeterData(m.data(), int(m.size()), &d));
    // A refused parse leaves d.slot at -1.
    EXPECT_EQ(d.slot, -1);
}

// Takes the message by value so each case edits its own copy of one byte.
Bytes changed(Bytes m, std::size_t at, std::uint8_t value)
{
    m[at] = value;
    return m;
}

// NotMeterData swaps 21 for 2B, the time-code command byte. Kind 2 needs exactly 8 values, so 9
// and 7 are refused. EightBitValue sets the second byte of the first pair to 0x80.
// ClipFirstOutside sets the first-channel byte to 24. HeaderOnly lacks F7.
INSTANTIATE_TEST_SUITE_P(
    Messages, RefusedMeterData,
    ::testing::Values(RefusedCase{"NotMeterData", changed(data(1, 0, 0, 24), 4, 0x2B)},
                      RefusedCase{"KindAboveClip", data(15, 0, 0, 24)},
                      RefusedCase{"PointOutsideKind", data(4, 2, 0, 2)},
                      RefusedCase{"FirstOutsideKind", data(1, 0, 24, 24)},
                      RefusedCase{"FirstSpillsIntoTheNextPoint", data(1, 0, 1, 24)},
                      RefusedCase{"InputFirstNotAGroupStart", data(0, 0, 12, 24)},
                      RefusedCase{"InputBeyondTheLimit", data(0, 8, 48, 16)},
                      RefusedCase{"TooManyValues", data(2, 0, 0, 9)},
                      RefusedCase{"TooFewValues", data(2, 0, 0, 7)},
                      RefusedCase{"NoValues", data(3, 0, 0, 0)},
                      RefusedCase{"EightBitValue", changed(data(3, 0, 0, 4), 9, 0x80)},
                      RefusedCase{"ClipFirstOutside", changed(data(14, 0, 0, 2), 7, 24)},
                      RefusedCase{"ClipShort", data(14, 0, 0, 1)},
                      RefusedCase{"HeaderOnly", Bytes{0x43, 0x10, 0x3E, 0x0F, 0x21, 0x00, 0x00, 0x00}}),
    [](const ::testing::TestParamInfo<RefusedCase> &info) { return std::string(info.param.what); });

} // namespace
