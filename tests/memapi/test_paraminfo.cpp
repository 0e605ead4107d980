// Tests of the 10-byte parameter-info records of copy, paste and undo.
#include "common/testpaths.h"
#include "testhelpers.h"

#include "memapi/tparaminfo.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace {

struct RecordCase
{
    TParamInfo record;
    QByteArray bytes;
};

class ParamInfoBytes : public ::testing::TestWithParam<RecordCase>
{
};

TEST_P(ParamInfoBytes, WrittenChannelFirstAndReadBackTheSame)
{
    const RecordCase c = GetParam();
    QByteArray out;
    {
        QDataStream stream(&out, QIODevice::WriteOnly);
        // The writer streams the record from its constructor. The expected bytes put the 16-bit
        // channel first, then element and param, then the 32-bit value, all big-endian as
        // QDataStream writes by default: {47, 3, 1, -5} gives 0003 002F 0001 FFFFFFFB.
        TParamInfoWriter(c.record, &stream);
    }
    EXPECT_EQ(out.toHex(' '), c.bytes.toHex(' '));
    QDataStream in(c.bytes);
    const TParamInfoReader back(&in);
    EXPECT_EQ(back.element, c.record.element);
    EXPECT_EQ(back.channel, c.record.channel);
    EXPECT_EQ(back.param, c.record.param);
    EXPECT_EQ(back.value, c.record.value);
    EXPECT_EQ(in.status(), QDataStream::Ok);
    // A reader takes exactly one record, so a stream holding one record ends with no error and
    // nothing left over.
    EXPECT_TRUE(in.atEnd());
}

// The cases cover an all-zero record, a negative channel and element, and the 16-bit and 32-bit
// extremes, each of which must come back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Records, ParamInfoBytes,
    ::testing::Values(RecordCase{{47, 3, 1, -5}, QByteArray::fromHex("0003002F0001FFFFFFFB")},
                      RecordCase{{0, 0, 0, 0}, QByteArray::fromHex("00000000000000000000")},
                      RecordCase{{378, -1, 2047, 0x12345678}, QByteArray::fromHex("FFFF017A07FF12345678")},
                      RecordCase{{-2, 127, -32768, INT32_MIN}, QByteArray::fromHex("007FFFFE800080000000")}));

TEST(ParamInfo, WriterFromAProxyTakesItsAddressAndParamUnlessGiven)
{
    CountingProxy proxy(nullptr, 12, 5, 3);
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    // A param of -1 takes the proxy's own param. Value 100 streams as 00000064 after the proxy's
    // channel 3 and element 12.
    const TParamInfoWriter own(proxy, 100, &stream, -1);
    EXPECT_EQ(own.param, 5);
    const TParamInfoWriter given(proxy, 100, &stream, 7);
    EXPECT_EQ(given.param, 7);
    EXPECT_EQ(given.element, 12);
    EXPECT_EQ(given.channel, 3);
    EXPECT_EQ(out.toHex(' '), QByteArray::fromHex("0003000C000500000064" "0003000C000700000064").toHex(' '));
    // With no stream nothing is written, so the buffer still holds only the two records above.
    const TParamInfoWriter unwritten(proxy, 1, nullptr);
    EXPECT_EQ(out.size(), 2 * TParamInfo::kStreamSize);
}

TEST(ParamInfo, ReaderWithoutAStreamReadsNothing)
{
    // A reader given no stream leaves every field zero rather than reading anything.
    const TParamInfoReader reader(nullptr);
    EXPECT_EQ(reader.element, 0);
    EXPECT_EQ(reader.channel, 0);
    EXPECT_EQ(reader.param, 0);
    EXPECT_EQ(reader.value, 0);
}

TEST(ParamInfo, UndoBufferFixturesReadRecordByRecordAndATruncatedTailFails)
{
    QFile good(kalotest::qpath("KALO_TEST_DATA_DIR") + QStringLiteral("/paraminfo_two_records.bin"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    QDataStream in(&good);
    const TParamInfoReader first(&in);
    const TParamInfoReader second(&in);
    EXPECT_EQ(first.element, 47);
    EXPECT_EQ(first.value, -5);
    EXPECT_EQ(second.element, 2);
    EXPECT_EQ(second.param, 4);
    EXPECT_EQ(second.value, 0x12345678);
    EXPECT_EQ(in.status(), QDataStream::Ok);
    EXPECT_TRUE(in.atEnd());

    QFile cut(kalotest::qpath("KALO_TEST_DATA_DIR") + QStringLiteral("/paraminfo_truncated.bin"));
    ASSERT_TRUE(cut.open(QIODevice::ReadOnly));
    QDataStream tail(&cut);
    // The constructor reads the first record and the next read a second one, both whole, so the
    // file holds at least two records but fewer than three. The third read runs into the cut tail
    // and sets ReadPastEnd.
    TParamInfoReader r(&tail);
    r.read(tail);
    EXPECT_EQ(tail.status(), QDataStream::Ok);
    r.read(tail);
    EXPECT_EQ(tail.status(), QDataStream::ReadPastEnd);
}

} // namespace
