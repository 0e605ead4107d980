// Splitting received bytes into complete, valid SysEx messages: a table of byte vectors.
#include "transport/tsysexsplitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<int>;

// Each value is appended as one char, so only its low 8 bits are kept, and 0xF0 goes in as the
// byte F0.
QByteArray bytes(const Bytes &values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// One table row. `dropped` counts the discarded messages and also covers a partial message still
// held when the reads run out. For example, unfinished_at_end expects 1 for its trailing F0 01 02.
// `maxLength` is shrunk to 6 or 4 in the length cases.
struct SplitCase
{
    std::string name;
    std::vector<Bytes> reads;      // fed one call each
    std::vector<Bytes> expected;   // messages yielded, in order
    quint64 dropped;               // after a final reset()
    qsizetype maxLength = TMIDIMessage::kMaxSysExLength;
};

// Lets gtest print a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const SplitCase &c, std::ostream *os) { *os << c.name; }

class SysExSplitterTest : public ::testing::TestWithParam<SplitCase>
{
protected:
    // Turns the current row's expected byte lists into QByteArrays, so they compare directly with
    // the lists that feed() returns.
    static QList<QByteArray> expected()
    {
        QList<QByteArray> out;
        for (const Bytes &m : GetParam().expected)
            out.append(bytes(m));
        return out;
    }
};

// Feeds the reads exactly as the table cuts them and concatenates every list that feed() returns.
// A message finished in a later read must therefore come out of that later call.
TEST_P(SysExSplitterTest, ReadsAsGiven)
{
    const SplitCase &c = GetParam();
    TSysExSplitter splitter(c.maxLength);
    QList<QByteArray> got;
    for (const Bytes &read : c.reads)
        got += splitter.feed(bytes(read));
    // The row's drop count already includes any message left open, so it is checked only after
    // reset().
    splitter.reset();
    EXPECT_EQ(got, expected());
    EXPECT_EQ(splitter.dropped(), c.dropped);
}

// The outcome must not depend on how the bytes were cut into reads.
TEST_P(SysExSplitterTest, ByteByByteAndInOneRead)
{
    const SplitCase &c = GetParam();
    QByteArray all;
    for (const Bytes &read : c.reads)
        all += bytes(read);

    TSysExSplitter splitter(c.maxLength);
    QList<QByteArray> got;
    // A one-byte QByteArray per call puts a read boundary between every two bytes, including
    // between F0 and F7 of the empty message.
    for (char b : all)
        got += splitter.feed(QByteArray(1, b));
    splitter.reset();
    EXPECT_EQ(got, expected());
    EXPECT_EQ(splitter.dropped(), c.dropped);

    // splitSysEx takes the whole stream in one call and reports drops through the pointer. It must
    // agree with the stateful splitter, including the count for an open trailing message.
    quint64 dropped = 0;
    EXPECT_EQ(splitSysEx(all, &dropped, c.maxLength), expected());
    EXPECT_EQ(dropped, c.dropped);
}

// A well-formed eight-byte message: F0, six data bytes all below 0x80, F7.
const Bytes kBulk = {0xF0, 0x43, 0x10, 0x3E, 0x0F, 0x01, 0x02, 0xF7};

// The drop counts encode the rules. A new F0 before F7 abandons the open message, once per
// abandoned start (glued_twice: 2). A run of stray bytes outside any message counts once (three in
// stray_data_before: 1). Any byte with its high bit set inside a message drops it, the real-time
// F8 too. The length bound counts F0 and F7: six bytes pass with bound 6, and seven are dropped.
// In too_long_across_reads, F0 01 02 03 F7 is five bytes against bound 4.
INSTANTIATE_TEST_SUITE_P(
    Table, SysExSplitterTest,
    ::testing::Values(
        SplitCase{"one_good_message", {kBulk}, {kBulk}, 0},
        SplitCase{"two_in_one_read", {{0xF0, 0x01, 0xF7, 0xF0, 0x02, 0x03, 0xF7}},
                  {{0xF0, 0x01, 0xF7}, {0xF0, 0x02, 0x03, 0xF7}}, 0},
        SplitCase{"empty_body_is_whole", {{0xF0, 0xF7}}, {{0xF0, 0xF7}}, 0},
        SplitCase{"glued_without_f7_keeps_second", {{0xF0, 0x01, 0x02, 0xF0, 0x03, 0x04, 0xF7}},
                  {{0xF0, 0x03, 0x04, 0xF7}}, 1},
        SplitCase{"glued_twice", {{0xF0, 0x01, 0xF0, 0x02, 0xF0, 0x03, 0xF7}},
                  {{0xF0, 0x03, 0xF7}}, 2},
        SplitCase{"stray_data_before", {{0x01, 0x02, 0x03, 0xF0, 0x05, 0xF7}},
                  {{0xF0, 0x05, 0xF7}}, 1},
        SplitCase{"stray_f7_between", {{0xF0, 0x05, 0xF7, 0xF7, 0xF0, 0x06, 0xF7}},
                  {{0xF0, 0x05, 0xF7}, {0xF0, 0x06, 0xF7}}, 1},
        SplitCase{"only_stray_bytes", {{0x10, 0x20, 0x30}}, {}, 1},
        SplitCase{"channel_status_outside", {{0x90, 0x40, 0x7F, 0xF0, 0x01, 0xF7}},
                  {{0xF0, 0x01, 0xF7}}, 1},
        SplitCase{"high_bit_inside", {{0xF0, 0x01, 0x90, 0x02, 0xF7, 0xF0, 0x03, 0xF7}},
                  {{0xF0, 0x03, 0xF7}}, 1},
        SplitCase{"real_time_byte_inside", {{0xF0, 0x01, 0xF8, 0x02, 0xF7}}, {}, 1},
        SplitCase{"high_bit_then_new_start", {{0xF0, 0x01, 0x85, 0x02, 0xF0, 0x07, 0xF7}},
                  {{0xF0, 0x07, 0xF7}}, 1},
        SplitCase{"exactly_max_length", {{0xF0, 0x01, 0x02, 0x03, 0x04, 0xF7}},
                  {{0xF0, 0x01, 0x02, 0x03, 0x04, 0xF7}}, 0, 6},
        SplitCase{"one_over_max_length_then_good",
                  {{0xF0, 0x01, 0x02, 0x03, 0x04, 0x05, 0xF7, 0xF0, 0x06, 0xF7}},
                  {{0xF0, 0x06, 0xF7}}, 1, 6},
        SplitCase{"too_long_across_reads", {{0xF0, 0x01}, {0x02, 0x03, 0xF7}, {0xF0, 0x04, 0xF7}},
                  {{0xF0, 0x04, 0xF7}}, 1, 4},
        SplitCase{"split_across_reads", {{0xF0, 0x01}, {0x02, 0x03}, {0x04, 0xF7}},
                  {{0xF0, 0x01, 0x02, 0x03, 0x04, 0xF7}}, 0},
        SplitCase{"glued_across_reads", {{0xF0, 0x01, 0x02}, {0xF0, 0x03, 0xF7}},
                  {{0xF0, 0x03, 0xF7}}, 1},
        SplitCase{"unfinished_at_end", {kBulk, {0xF0, 0x01, 0x02}}, {kBulk}, 1},
        SplitCase{"empty_reads", {{}, {0xF0}, {}, {0xF7}, {}}, {{0xF0, 0xF7}}, 0}),
    [](const ::testing::TestParamInfo<SplitCase> &info) { return info.param.name; });

// While a message is open the splitter is not idle and returns nothing. The closing F7 both yields
// the joined message and makes it idle again.
TEST(SysExSplitter, HoldsAPartialMessageUntilItsEnd)
{
    TSysExSplitter splitter;
    EXPECT_TRUE(splitter.idle());
    EXPECT_TRUE(splitter.feed(bytes({0xF0, 0x01})).isEmpty());
    EXPECT_FALSE(splitter.idle());
    EXPECT_EQ(splitter.feed(bytes({0x02, 0xF7})), QList<QByteArray>{bytes({0xF0, 0x01, 0x02, 0xF7})});
    EXPECT_TRUE(splitter.idle());
    EXPECT_EQ(splitter.dropped(), 0u);
}

// A message far beyond the bound neither grows the held buffer nor loses the next message.
TEST(SysExSplitter, AnOverlongStreamIsDroppedOnceAndTheNextMessageKept)
{
    // 200,000 bytes starting with F0, plus a closing F7, against a bound of 1024. The expected
    // count of 1 shows the overlong message is counted once rather than once per byte past the
    // bound. The good message right after it must still come through.
    TSysExSplitter splitter(1024);
    QByteArray huge(200000, char(0x11));
    huge[0] = char(0xF0);
    huge.append(char(0xF7));
    huge.append(bytes({0xF0, 0x22, 0xF7}));
    EXPECT_EQ(splitter.feed(huge), QList<QByteArray>{bytes({0xF0, 0x22, 0xF7})});
    EXPECT_EQ(splitter.dropped(), 1u);
}

} // namespace
