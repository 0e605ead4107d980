// The library lists' drag data: its format, byte form, row table and the reading of cut-off or odd data.
#include "widgets/controls/clistwidgedrag.h"

#include <gtest/gtest.h>

#include <QtCore/QMimeData>

namespace {

// Builds a byte array with one byte per value, so each test can spell out length fields and bodies
// byte by byte. Values above 127, such as 0xFF, pass through char and land as that same byte.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray data;
    for (int v : values)
        data.append(char(v));
    return data;
}

// One decoding case: the input bytes, whether decode should report them as whole records, and the
// records it should append.
struct DecodeCase
{
    const char *name;
    QByteArray data;
    bool whole;
    QList<QByteArray> records;
};

// Lets gtest name a failing case by its label instead of dumping its bytes.
void PrintTo(const DecodeCase &c, std::ostream *os)
{
    *os << c.name;
}

class ListDragDecode : public ::testing::TestWithParam<DecodeCase>
{
};

// The list already holds "kept" before decode runs, so this checks two things: decoded records are
// appended behind existing entries, and nothing is cleared on success or failure. The return value
// says whether every byte formed whole records.
TEST_P(ListDragDecode, ReadsWholeRecordsOnly)
{
    const DecodeCase &c = GetParam();
    QList<QByteArray> records{QByteArray("kept")};
    EXPECT_EQ(CListWidgeDrag::decode(c.data, records), c.whole);
    QList<QByteArray> expected{QByteArray("kept")};
    expected.append(c.records);
    EXPECT_EQ(records, expected) << "records are appended behind what the list held";
}

// Each record is a 4-byte big-endian length followed by that many bytes. In LengthFieldCutOff, "x"
// is read first and only 3 bytes remain, too few for a length, so the result is false with "x"
// kept. In LengthIsBigEndian, the bytes 0,0,1,0 read as 256, matching the 256 'z' bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListDragDecode,
    ::testing::Values(
        DecodeCase{"Empty", {}, true, {}},
        DecodeCase{"OneRecord", bytes({0, 0, 0, 2, 'a', 'b'}), true, {"ab"}},
        DecodeCase{"TwoRecords", bytes({0, 0, 0, 1, 0xFF, 0, 0, 0, 3, 1, 2, 3}), true,
                   {bytes({0xFF}), bytes({1, 2, 3})}},
        DecodeCase{"ZeroLengthKeepsItsPlace", bytes({0, 0, 0, 1, 'x', 0, 0, 0, 0, 0, 0, 0, 1, 'y'}),
                   true, {"x", QByteArray(), "y"}},
        DecodeCase{"LengthFieldCutOff", bytes({0, 0, 0, 1, 'x', 0, 0, 0}), false, {"x"}},
        DecodeCase{"BodyCutOff", bytes({0, 0, 0, 1, 'x', 0, 0, 0, 5, 'a', 'b'}), false, {"x"}},
        DecodeCase{"FirstRecordCutOff", bytes({0, 0, 0, 9, 'a'}), false, {}},
        // A length near 2^32 must not wrap the position round to the start of the data.
        DecodeCase{"HugeLength", bytes({0, 0, 0, 1, 'x', 0xFF, 0xFF, 0xFF, 0xFC, 'a'}), false, {"x"}},
        DecodeCase{"LengthIsBigEndian", bytes({0, 0, 1, 0}) + QByteArray(256, 'z'), true,
                   {QByteArray(256, 'z')}}),
    [](const ::testing::TestParamInfo<DecodeCase> &info) { return std::string(info.param.name); });

// The lengths 2, 0 and 1 give 6 + 4 + 5 = 15 bytes. Decoding them returns the same three records,
// including the empty one in the middle.
TEST(ListDrag, EncodeWritesEveryRecordWithItsLength)
{
    const QList<QByteArray> records{bytes({1, 2}), QByteArray(), bytes({0xFF})};
    const QByteArray data = CListWidgeDrag::encode(records);
    EXPECT_EQ(data, bytes({0, 0, 0, 2, 1, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0xFF}));
    QList<QByteArray> back;
    EXPECT_TRUE(CListWidgeDrag::decode(data, back));
    EXPECT_EQ(back, records);
}

TEST(ListDrag, OffersOneFormatNamedByContentType)
{
    // The format name is "kalo_type:" followed by the decimal content type.
    EXPECT_EQ(CListWidgeDrag::formatFor(3), QStringLiteral("kalo_type:3"));
    EXPECT_EQ(CListWidgeDrag::formatFor(12), QStringLiteral("kalo_type:12"));

    // The first record is a row table and the second is arbitrary, which shows the drag carries
    // records unchanged whatever they hold.
    const QList<QByteArray> records{CListWidgeDrag::encodeRowTable(QUuid::createUuid(), {4}),
                                    QByteArray("slot")};
    CListWidgeDrag drag(3, records);
    EXPECT_EQ(drag.contentType(), 3);
    EXPECT_EQ(drag.formats(), QStringList{QStringLiteral("kalo_type:3")});
    EXPECT_EQ(drag.data(QStringLiteral("kalo_type:3")), CListWidgeDrag::encode(records));
    EXPECT_EQ(drag.records(), records);

    QList<QByteArray> got;
    // The drag offers only the format for type 3, so asking for type 4 finds no data, returns
    // false and appends nothing.
    EXPECT_FALSE(CListWidgeDrag::decodeData(&drag, got, 4)) << "another content type's data";
    EXPECT_TRUE(got.isEmpty());
    EXPECT_TRUE(CListWidgeDrag::decodeData(&drag, got, 3));
    EXPECT_EQ(got, records);
}

// One case for decodeData: the data stored under type 5's format, whether it is accepted, and how
// many records come out.
struct SourceCase
{
    const char *name;
    QByteArray data;
    bool accepted;
    int records;
};

void PrintTo(const SourceCase &c, std::ostream *os)
{
    *os << c.name;
}

class ListDragDecodeData : public ::testing::TestWithParam<SourceCase>
{
};

// Unlike decode, decodeData refuses data that yields no whole record. A cut-off tail after at
// least one whole record is dropped and the rest accepted.
TEST_P(ListDragDecodeData, RefusesDataWithoutWholeRecords)
{
    const SourceCase &c = GetParam();
    QMimeData source;
    source.setData(CListWidgeDrag::formatFor(5), c.data);
    QList<QByteArray> records;
    EXPECT_EQ(CListWidgeDrag::decodeData(&source, records, 5), c.accepted);
    EXPECT_EQ(records.size(), c.records);
}

// Empty data is whole for decode but is refused here, because no record results. In
// CutOffTailDropped, the record {7} is read, then a length of 2 has only one byte behind it, so
// one record survives. Two zero lengths give two empty records.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListDragDecodeData,
    ::testing::Values(SourceCase{"Empty", {}, false, 0},
                      SourceCase{"OnlyCutOffRecord", bytes({0, 0, 0, 4, 1}), false, 0},
                      SourceCase{"ShortLengthField", bytes({0, 0}), false, 0},
                      SourceCase{"CutOffTailDropped", bytes({0, 0, 0, 1, 7, 0, 0, 0, 2, 1}), true, 1},
                      SourceCase{"ZeroLengthRecords", bytes({0, 0, 0, 0, 0, 0, 0, 0}), true, 2}),
    [](const ::testing::TestParamInfo<SourceCase> &info) { return std::string(info.param.name); });

TEST(ListDrag, DecodeDataWithoutSource)
{
    QList<QByteArray> records;
    // A null source is refused.
    EXPECT_FALSE(CListWidgeDrag::decodeData(nullptr, records, 0));
}

// The table is the list's 16-byte RFC 4122 identity followed by one 4-byte big-endian word per
// slot. Five slots give 16 + 20 = 36 bytes. The third slot, -1, sits at offset 16 + 2*4 = 24 and
// appears as four 0xFF bytes in two's complement.
TEST(ListDragRowTable, RoundTripKeepsIdentityAndSlotsInOrder)
{
    const QUuid list = QUuid::createUuid();
    const QList<int> slotNumbers{7, 3, -1, 10000, 0x7FFFFFFF};
    const QByteArray table = CListWidgeDrag::encodeRowTable(list, slotNumbers);
    ASSERT_EQ(table.size(), 16 + 4 * slotNumbers.size());
    EXPECT_EQ(table.left(16), list.toRfc4122());
    EXPECT_EQ(table.mid(16, 4), bytes({0, 0, 0, 7}));
    EXPECT_EQ(table.mid(24, 4), bytes({0xFF, 0xFF, 0xFF, 0xFF}));

    QUuid readList;
    QList<int> readSlots;
    ASSERT_TRUE(CListWidgeDrag::decodeRowTable(table, readList, readSlots));
    EXPECT_EQ(readList, list);
    EXPECT_EQ(readSlots, slotNumbers);
}

class ListDragBadRowTable : public ::testing::TestWithParam<qsizetype>
{
};

// A two-slot table is 24 bytes long; each listed length cuts it inside the identity or inside a
// slot word. Both outputs start out filled, so the test proves a refusal resets the identity to
// null and clears the slots.
TEST_P(ListDragBadRowTable, IsRefusedWithNothingRead)
{
    const QByteArray table = CListWidgeDrag::encodeRowTable(QUuid::createUuid(), {1, 2}).left(GetParam());
    QUuid list = QUuid::createUuid();
    QList<int> slotNumbers{9};
    EXPECT_FALSE(CListWidgeDrag::decodeRowTable(table, list, slotNumbers));
    EXPECT_TRUE(list.isNull());
    EXPECT_TRUE(slotNumbers.isEmpty());
}

// Shorter than the identity, or a slot word cut off.
INSTANTIATE_TEST_SUITE_P(Lengths, ListDragBadRowTable, ::testing::Values(0, 1, 15, 17, 19, 23));

// A table of exactly 16 bytes is valid. It gives the identity and an empty slot list, and the slot
// value held before the call is cleared.
TEST(ListDragRowTable, IdentityAloneHasNoSlots)
{
    const QUuid list = QUuid::createUuid();
    QUuid readList;
    QList<int> slotNumbers{1};
    EXPECT_TRUE(CListWidgeDrag::decodeRowTable(CListWidgeDrag::encodeRowTable(list, {}), readList, slotNumbers));
    EXPECT_EQ(readList, list);
    EXPECT_TRUE(slotNumbers.isEmpty());
}

} // namespace
