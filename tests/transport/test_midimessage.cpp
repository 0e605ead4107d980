// Checks on outgoing messages and the cutting of long SysEx into events.
#include "transport/tmidimessage.h"
#include "transport/tsysexsplitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each row gives a case name, the message bytes as ints so values above 0x7F need no char casts,
// and the result validate must return for them.
struct ValidateCase
{
    std::string name;
    std::vector<int> message;
    HRes expected;
};

// gtest calls this to print a parameter, so a failing row shows its name instead of a dump of the
// struct's bytes.
void PrintTo(const ValidateCase &c, std::ostream *os) { *os << c.name; }

class MIDIMessageValidate : public ::testing::TestWithParam<ValidateCase>
{
};

TEST_P(MIDIMessageValidate, Answers)
{
    QByteArray message;
    // char(v) keeps the low byte, so 0xF0 or 0x90 is stored as a byte with its high bit set, as it
    // would arrive on the wire.
    for (int v : GetParam().message)
        message.append(char(v));
    EXPECT_EQ(TMIDIMessage::validate(message), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MIDIMessageValidate,
    ::testing::Values(
        ValidateCase{"sysex", {0xF0, 0x43, 0x10, 0xF7}, S_OK},
        ValidateCase{"sysex_empty_body", {0xF0, 0xF7}, S_OK},
        ValidateCase{"sysex_without_f7", {0xF0, 0x43, 0x10}, E_INVALIDARG},
        ValidateCase{"sysex_high_bit_inside", {0xF0, 0x43, 0x90, 0xF7}, E_INVALIDARG},
        ValidateCase{"sysex_second_f0", {0xF0, 0x01, 0xF0, 0xF7}, E_INVALIDARG},
        ValidateCase{"lone_f0", {0xF0}, E_INVALIDARG},
        ValidateCase{"note_on", {0x90, 0x40, 0x7F}, S_OK},
        ValidateCase{"note_on_short", {0x90, 0x40}, E_INVALIDARG},
        ValidateCase{"note_on_data_high", {0x90, 0x40, 0x80}, E_INVALIDARG},
        ValidateCase{"program_change", {0xC3, 0x05}, S_OK},
        ValidateCase{"program_change_long", {0xC3, 0x05, 0x06}, E_INVALIDARG},
        ValidateCase{"pitch_bend", {0xE0, 0x00, 0x40}, S_OK},
        ValidateCase{"song_position", {0xF2, 0x01, 0x02}, S_OK},
        ValidateCase{"timing_clock", {0xF8}, S_OK},
        ValidateCase{"timing_clock_with_data", {0xF8, 0x00}, E_INVALIDARG},
        ValidateCase{"undefined_f4", {0xF4}, E_INVALIDARG},
        ValidateCase{"lone_f7", {0xF7}, E_INVALIDARG},
        ValidateCase{"data_byte_first", {0x40, 0x7F}, E_INVALIDARG},
        ValidateCase{"empty", {}, E_INVALIDARG}),
    [](const ::testing::TestParamInfo<ValidateCase> &info) { return info.param.name; });

// Builds a well-formed SysEx of exactly length bytes: F0, a body counting up through i % 0x80 so
// no body byte has the high bit set, then F7. With length 2 the loop runs zero times and only F0
// F7 remain.
QByteArray sysEx(qsizetype length)
{
    QByteArray m(length, char(0));
    for (qsizetype i = 1; i + 1 < length; ++i)
        m[i] = char(i % 0x80);
    m[0] = char(0xF0);
    m[length - 1] = char(0xF7);
    return m;
}

TEST(MIDIMessage, LengthBoundOfSysEx)
{
    // kMaxSysExLength itself passes and one byte more fails, so the bound is inclusive.
    EXPECT_EQ(TMIDIMessage::validate(sysEx(TMIDIMessage::kMaxSysExLength)), S_OK);
    EXPECT_EQ(TMIDIMessage::validate(sysEx(TMIDIMessage::kMaxSysExLength + 1)), E_INVALIDARG);
    // A null pointer is refused even when a nonzero length is given.
    EXPECT_EQ(TMIDIMessage::validate(nullptr, 3), E_INVALIDARG);
}

// Events never exceed the bound, and a receiver joining them gets the message back whole.
TEST(MIDIMessage, LongSysExGoesAsContinuationEvents)
{
    const QByteArray message = sysEx(20000);
    // 20000 bytes under a 6144-byte bound need ceil(20000 / 6144) = 4 events, for example three of
    // 6144 and one of 1568.
    const QList<QByteArray> events = TMIDIMessage::toEvents(message, 6144);
    ASSERT_EQ(events.size(), 4);
    QByteArray joined;
    for (const QByteArray &e : events) {
        EXPECT_LE(e.size(), 6144);
        joined += e;
    }
    EXPECT_EQ(joined, message);
    EXPECT_EQ(quint8(events.first().front()), 0xF0);
    EXPECT_EQ(quint8(events.last().back()), 0xF7);
    // Splitting the joined stream yields the one original message, so no event slipped an extra F0
    // or F7 into the middle.
    EXPECT_EQ(splitSysEx(joined), QList<QByteArray>{message});

    // A message exactly as long as the bound stays a single event.
    EXPECT_EQ(TMIDIMessage::toEvents(sysEx(6144), 6144).size(), 1);
    const QByteArray note("\x90\x40\x7F", 3);
    // Only SysEx is cut: a three-byte note message passes through whole even under a bound of 2.
    EXPECT_EQ(TMIDIMessage::toEvents(note, 2), QList<QByteArray>{note});
}

} // namespace
