// Record container: exact bytes of the writer, records read back in index order, and damaged buffers refused.
#include "console/memapi/cvqtdatadecoder.h"
#include "console/memapi/cvqtdataencoder.h"

#include <gtest/gtest.h>

#include "support/utilities/bigendian.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;
using Error = CVqtDataDecoder::Error;

namespace {

// One record as the writer takes it and the reader gives it back. The defaulted equality lets
// EXPECT_EQ compare whole record vectors element by element, so order matters as much as content.
struct Record
{
    // Passed to SetData as is; decode narrows the reader's unsigned short kind back to this byte
    // before comparing.
    std::uint8_t kind;
    // Signed, so ids such as -2 round trip; in the byte tables -2 appears as 0xFF 0xFE.
    short id;
    Bytes data;

    bool operator==(const Record &other) const = default;
};

// Lets gtest print a mismatched record as kind, id and data size instead of dumping every byte of
// its vector.
std::ostream &operator<<(std::ostream &os, const Record &r)
{
    return os << "{kind " << int(r.kind) << ", id " << r.id << ", " << r.data.size() << " bytes}";
}

// Joins the parts in the order given into one buffer; an empty list gives an empty vector. The
// expected buffers are built this way from named pieces and eight-byte rows.
Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The 32 bytes of a name field.
Bytes nameField(const std::string &name)
{
    // Zero-filled first, so a shorter name is padded with zeros; a name of 32 characters or more
    // is cut at 32 and gets no terminating zero, as the 36-character case expects.
    Bytes out(32, 0);
    std::memcpy(out.data(), name.data(), std::min<std::size_t>(name.size(), 32));
    return out;
}

// The raw characters only, with no terminating zero, so "AB" gives exactly two bytes.
Bytes text(const std::string &s)
{
    return Bytes(s.begin(), s.end());
}

// A top container to write: named when `name` is given, else unnamed with `containerId`.
struct Layout
{
    // Its presence picks the named Start overload; an unset optional picks the one taking
    // containerId.
    std::optional<std::string> name;
    // Read only when `name` is unset; a named container is written with id bytes of zero in every
    // case shown.
    unsigned short containerId;
    std::uint8_t kind;
    std::vector<Record> records;
};

// Writes the layout with a fresh encoder: Start, then one SetData per record, then End. EXPECT
// rather than ASSERT keeps going after a refused record, so the byte comparison still shows what
// was written. A null result from End gives an empty vector.
Bytes encode(const Layout &layout)
{
    CVqtDataEncoder encoder;
    // The name is handed over with its length, so it needs no terminator and a name longer than 32
    // characters is passed whole for the writer to cut.
    const bool started = layout.name ? encoder.Start(layout.name->data(), layout.name->size(), layout.kind)
                                     : encoder.Start(layout.containerId, layout.kind);
    EXPECT_TRUE(started);
    for (const Record &r : layout.records)
        EXPECT_EQ(encoder.SetData(r.kind, r.id, r.data.data(), r.data.size()), r.data.size());
    unsigned long size = 0;
    // End returns the encoder's own buffer and its size; the bytes are copied out before the
    // encoder goes out of scope.
    const unsigned char *bytes = encoder.End(&size);
    return bytes ? Bytes(bytes, bytes + size) : Bytes{};
}

// Reads every record; the buffer is copied to exactly its size so that AddressSanitizer sees any
// read past it.
std::vector<Record> decode(const Bytes &buffer, Error *error = nullptr)
{
    const Bytes exact(buffer);
    std::vector<Record> records;
    CVqtDataDecoder decoder;
    // The name output is null and the offset 0. A refused start skips the loop, so the caller gets
    // no records and the start's error.
    if (decoder.Start(nullptr, exact.data(), exact.size(), 0)) {
        unsigned short kind = 0;
        short id = 0;
        unsigned long length = 0;
        // Each call yields the next record's data in index order, with its kind, id and unpadded
        // length; null ends the loop, either at the end or at the first damaged record.
        while (const void *data = decoder.GetData(&kind, &id, &length)) {
            const auto *p = static_cast<const std::uint8_t *>(data);
            // length excludes any pad byte, so a 3-byte record comes back as 3 bytes although 4
            // are stored.
            records.push_back({std::uint8_t(kind), id, Bytes(p, p + length)});
        }
        // Once it has answered null the reader stays at its end.
        EXPECT_EQ(decoder.GetData(&kind, &id, &length), nullptr);
    }
    // Reported whether Start or a later GetData stopped the read; after a clean read to the end it
    // is None.
    if (error)
        *error = decoder.error();
    return records;
}

// Eight leading bytes of every container header. The two differ only in their last byte, which the
// damage cases call the header length: 0x28 (40) when named, 0x08 (8) when unnamed. The difference
// of 32 is the name field that follows a named header's second eight bytes.
const Bytes kHeaderNamed = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x28};
const Bytes kHeaderUnnamed = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08};

// --- Exact bytes --------------------------------------------------------------------------------

struct BytesCase
{
    // Label for the case, printed by PrintTo instead of the bytes.
    const char *what;
    Layout layout;
    // The whole buffer the writer must produce and the reader must accept.
    Bytes expected;
};

// gtest prints a parameter through this overload, so a failing case is named by its label rather
// than by its byte dump.
void PrintTo(const BytesCase &c, std::ostream *os)
{
    *os << c.what;
}

// Empty fixture that only binds BytesCase as the parameter type.
class ContainerBytes : public ::testing::TestWithParam<BytesCase>
{
};

} // namespace

// The same expected bytes are checked three ways: the writer must produce them exactly, the reader
// must return the layout's records in index order, and the static Check must pass them.
TEST_P(ContainerBytes, WrittenExactlyAndReadBackInIndexOrder)
{
    const BytesCase &c = GetParam();
    EXPECT_EQ(encode(c.layout), c.expected);
    // Starts at NotStarted so that a None can only have come from decode.
    Error error = Error::NotStarted;
    EXPECT_EQ(decode(c.expected, &error), c.layout.records);
    EXPECT_EQ(error, Error::None);
    // Check validates a whole buffer without keeping a reader; its third argument is the offset, 0
    // as in Start.
    EXPECT_EQ(CVqtDataDecoder::Check(c.expected.data(), c.expected.size(), 0), Error::None);
}

// Sizes trace from the rows. In the 44-byte case: an 8-byte header, 8 more header bytes, an 8-byte
// index header, one 8-byte entry pointing at 0x20 (32), an 8-byte record header with pad flag 1
// and stored length 4, then 3 data bytes and one zero pad. In the 32-character name case the name
// fills its field with no zero. In the last case each run of one kind, including the second run of
// 0x41, gets its own nested container at 80, 140 and 180.
INSTANTIATE_TEST_SUITE_P(
    Examples, ContainerBytes,
    ::testing::Values(
        BytesCase{"named kind 0x10 without records: 56 bytes",
                  {"Scene Library", 0, 0x10, {}},
                  cat({kHeaderNamed,
                       {0x01, 0x00, 0x10, 0x40, 0x00, 0x00, 0x00, 0x00},
                       nameField("Scene Library"),
                       {0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}})},
        BytesCase{"unnamed kind 0x31, id 7, one record of 3 bytes: 44 bytes, padded",
                  {std::nullopt, 7, 0x31, {{0x31, 5, {0xA1, 0xB2, 0xC3}}}},
                  {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, //
                   0x01, 0x00, 0x31, 0x00, 0x00, 0x01, 0x00, 0x07, //
                   0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, //
                   0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, //
                   0x03, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, //
                   0xA1, 0xB2, 0xC3, 0x00}},
        BytesCase{"record of length 0 and the current-data id -2",
                  {std::nullopt, 0, 0x20, {{0x20, -2, {}}}},
                  {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, //
                   0x01, 0x00, 0x20, 0x00, 0x00, 0x01, 0x00, 0x00, //
                   0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, //
                   0xFF, 0xFE, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, //
                   0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        BytesCase{"a name of 32 characters or more keeps its first 32, without a terminating zero",
                  {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 0, 0x50, {{0x50, 0, {0x11, 0x22}}}},
                  cat({kHeaderNamed,
                       {0x01, 0x00, 0x50, 0x40, 0x00, 0x01, 0x00, 0x00},
                       text("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"),
                       {0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08},
                       {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40},
                       {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x11, 0x22}})},
        BytesCase{"unnamed nesting kind: flags 0x80, format 0x0100, the nested container takes the id",
                  {std::nullopt, 0x1234, 0x02, {{0x60, 1, {0x7F}}}},
                  {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, //
                   0x01, 0x00, 0x02, 0x80, 0x00, 0x01, 0x12, 0x34, //
                   0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, //
                   0x00, 0x60, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, // nested container at 32
                   0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, //
                   0x01, 0x00, 0x60, 0x00, 0x00, 0x01, 0x12, 0x34, //
                   0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, //
                   0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, // its record at 64
                   0x03, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x7F, 0x00}},
        // Kinds 0x41, 0x41, 0x42, 0x41 make three nested containers; the second run of 0x41 opens
        // a container of its own.
        BytesCase{"named kind 0x00 with runs 0x41 0x41 0x42 0x41: three nested containers",
                  {"KALO [OSX, 2.1.3.69]",
                   0,
                   0x00,
                   {{0x41, 1, text("AB")}, {0x41, 2, text("C")}, {0x42, -2, {}}, {0x41, 3, text("WXYZ")}}},
                  cat({kHeaderNamed,
                       {0x01, 0x10, 0x00, 0xC0, 0x00, 0x03, 0x00, 0x00},
                       nameField("KALO [OSX, 2.1.3.69]"),
                       {0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x18},
                       {0x00, 0x41, 0x00, 0x00, 0x00, 0x00, 0x00, 0x50}, // 80
                       {0x00, 0x42, 0x00, 0x00, 0x00, 0x00, 0x00, 0x8C}, // 140
                       {0x00, 0x41, 0x00, 0x00, 0x00, 0x00, 0x00, 0xB4}, // 180
                       // 80: kind 0x41, two records
                       kHeaderUnnamed,
                       {0x01, 0x00, 0x41, 0x00, 0x00, 0x02, 0x00, 0x00},
                       {0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10},
                       {0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x78},
                       {0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x82},
                       {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 'A', 'B'},
                       {0x03, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 'C', 0x00},
                       // 140: kind 0x42, one empty record
                       kHeaderUnnamed,
                       {0x01, 0x00, 0x42, 0x00, 0x00, 0x01, 0x00, 0x00},
                       {0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08},
                       {0xFF, 0xFE, 0x00, 0x00, 0x00, 0x00, 0x00, 0xAC},
                       {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
                       // 180: kind 0x41 again
                       kHeaderUnnamed,
                       {0x01, 0x00, 0x41, 0x00, 0x00, 0x01, 0x00, 0x00},
                       {0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08},
                       {0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0xD4},
                       {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 'W', 'X', 'Y', 'Z'}})}));

// --- Writer -------------------------------------------------------------------------------------

TEST(ContainerWriter, StartsOnlyOnTheThirtyKindsOfTheTable)
{
    // Kinds whose containers hold other containers.
    const std::vector<int> nesting = {0x00, 0x02, 0x03};
    // The plain kinds listed by hand. The loop below adds 0x31 to 0x3D, 13 more, so the table has
    // 3 + 14 + 13 = 30 kinds, the count checked at the end.
    std::vector<int> plain = {0x10, 0x20, 0x41, 0x42, 0x43, 0x44, 0x50, 0x60, 0x70, 0xF0, 0xF1, 0xF2, 0xF3, 0xF4};
    for (int k = 0x31; k <= 0x3D; ++k)
        plain.push_back(k);
    int started = 0;
    // Every byte value is tried, so a kind wrongly added to or dropped from the table fails under
    // its own SCOPED_TRACE value.
    for (int kind = 0; kind < 256; ++kind) {
        SCOPED_TRACE(kind);
        const bool nests = std::find(nesting.begin(), nesting.end(), kind) != nesting.end();
        const bool known = nests || std::find(plain.begin(), plain.end(), kind) != plain.end();
        // The two table predicates must agree with the lists above case by case, not just in
        // total.
        EXPECT_EQ(NS_VqtContainer::kindKnown(std::uint8_t(kind)), known);
        EXPECT_EQ(NS_VqtContainer::kindNests(std::uint8_t(kind)), nests);
        CVqtDataEncoder encoder;
        // ASSERT, because a start that unexpectedly succeeded or failed would make the byte checks
        // below meaningless.
        ASSERT_EQ(encoder.Start(9, std::uint8_t(kind)), known);
        // Preset to a nonzero value so the check below proves End writes 0 when no container was
        // started.
        unsigned long size = 99;
        const unsigned char *bytes = encoder.End(&size);
        if (!known) {
            EXPECT_EQ(bytes, nullptr);
            EXPECT_EQ(size, 0u);
            continue;
        }
        ++started;
        // An unnamed empty container is 24 bytes: two 8-byte header rows and an 8-byte index
        // header with no entries.
        ASSERT_EQ(size, 24u);
        // Byte 11 carries the flags; 0x80 is set for exactly the three nesting kinds, which the
        // damage case "plain kind holding containers" refuses elsewhere.
        EXPECT_EQ(bytes[11], nests ? 0x80 : 0x00);
    }
    EXPECT_EQ(started, 30);
}

// Each refusal must return 0 and add nothing, which the unchanged sizes show.
TEST(ContainerWriter, RefusesNestingAndForeignKindsAndAddsNothing)
{
    CVqtDataEncoder encoder;
    // A plain named container of kind 0x10: it must refuse nesting kinds, any kind other than its
    // own, and null data.
    ASSERT_TRUE(encoder.Start("Lib", 3, 0x10));
    const Bytes data = {1, 2, 3, 4};
    EXPECT_EQ(encoder.SetData(0x02, 1, data.data(), data.size()), 0u);
    EXPECT_EQ(encoder.SetData(0x00, 1, data.data(), data.size()), 0u);
    EXPECT_EQ(encoder.SetData(0x20, 1, data.data(), data.size()), 0u);
    // Null data with a nonzero length is refused rather than read.
    EXPECT_EQ(encoder.SetData(0x10, 1, nullptr, 4), 0u);
    unsigned long size = 0;
    encoder.End(&size);
    // Still 56 bytes, the empty named size, so none of the four refused records left a trace.
    EXPECT_EQ(size, 56u);

    // Starting again on the same encoder begins a new container. A nesting container refuses
    // another nesting kind (0x03) but takes a plain one (0x41).
    ASSERT_TRUE(encoder.Start("Session", 7, 0x00));
    EXPECT_EQ(encoder.SetData(0x03, 1, data.data(), data.size()), 0u);
    EXPECT_EQ(encoder.SetData(0x41, 1, data.data(), data.size()), 4u);
    encoder.End(&size);
    // 56 named header, 8 top index entry, 24 nested container header and index header, 8 nested
    // entry, 8 record header, 4 data bytes: 108.
    EXPECT_EQ(size, 56u + 8 + 24 + 8 + 8 + 4);
}

TEST(ContainerWriter, WithoutAStartedContainerRefusesRecordsAndEnd)
{
    CVqtDataEncoder encoder;
    const Bytes data = {1, 2};
    EXPECT_EQ(encoder.SetData(0x10, 1, data.data(), data.size()), 0u);
    // Preset to 5 so the check proves End writes 0 when it refuses.
    unsigned long size = 5;
    EXPECT_EQ(encoder.End(&size), nullptr);
    EXPECT_EQ(size, 0u);
    // A refused start forgets the previous container too.
    ASSERT_TRUE(encoder.Start(1, 0x10));
    // 0x11 is not among the thirty kinds, so this start fails and, as the following checks show,
    // leaves the encoder with no container at all.
    EXPECT_FALSE(encoder.Start(1, 0x11));
    EXPECT_EQ(encoder.SetData(0x10, 1, data.data(), data.size()), 0u);
    EXPECT_EQ(encoder.End(&size), nullptr);
}

// Records added before a second Start do not survive it.
TEST(ContainerWriter, ANewStartBeginsAnEmptyContainer)
{
    CVqtDataEncoder encoder;
    ASSERT_TRUE(encoder.Start(1, 0x10));
    const Bytes data = {1, 2, 3};
    EXPECT_EQ(encoder.SetData(0x10, 4, data.data(), data.size()), 3u);
    ASSERT_TRUE(encoder.Start(1, 0x10));
    unsigned long size = 0;
    encoder.End(&size);
    // 24 bytes, the empty unnamed size, so the 3-byte record was discarded.
    EXPECT_EQ(size, 24u);
}

// A plain index holds 65535 entries; a run of one kind in a nesting container goes on in a
// further nested container of the same kind.
TEST(ContainerWriter, FullIndex)
{
    // One data byte per record: each costs an 8-byte index entry, an 8-byte record header and 2
    // data bytes after padding, 18 bytes in all.
    const std::uint8_t byte = 0x5A;
    CVqtDataEncoder plain;
    ASSERT_TRUE(plain.Start(0, 0x10));
    // 0xFFFF records fill a plain index; ASSERT stops at the first refusal instead of logging
    // thousands.
    for (int i = 0; i < 0xFFFF; ++i)
        ASSERT_EQ(plain.SetData(0x10, short(i), &byte, 1), 1u);
    // The 65536th record is refused with 0, since a plain container cannot grow a second index.
    EXPECT_EQ(plain.SetData(0x10, 1, &byte, 1), 0u);
    unsigned long size = 0;
    const unsigned char *bytes = plain.End(&size);
    // 24 + 65535 × 18 = 24 + 1,179,630 = 1,179,654 bytes.
    ASSERT_EQ(size, 24u + 0xFFFFu * (8 + 8 + 2));
    EXPECT_EQ(CVqtDataDecoder::Check(bytes, size, 0), Error::None);

    // One record more than a plain index holds, all of kind 0x41 in a nesting container; the run
    // must go on in a second nested container, so count() reports 2.
    CVqtDataEncoder nesting;
    ASSERT_TRUE(nesting.Start(0, 0x00));
    // short(i) wraps past 32767 to -32768, and the read-back below casts its counter the same way,
    // so ids still match in order.
    for (int i = 0; i < 0x10000; ++i)
        ASSERT_EQ(nesting.SetData(0x41, short(i), &byte, 1), 1u);
    bytes = nesting.End(&size);
    CVqtDataDecoder decoder;
    ASSERT_TRUE(decoder.Start(nullptr, bytes, size, 0));
    EXPECT_EQ(decoder.count(), 2);
    unsigned short kind = 0;
    short id = 0;
    unsigned long length = 0;
    int read = 0;
    while (decoder.GetData(&kind, &id, &length)) {
        // Ids come back in the order written, across the break between the two nested containers.
        ASSERT_EQ(id, short(read));
        ++read;
    }
    // All 65536 records are read, none lost at the break.
    EXPECT_EQ(read, 0x10000);
    EXPECT_EQ(decoder.error(), Error::None);
}

// --- Round trips --------------------------------------------------------------------------------

namespace {

// One randomly generated round trip: a top kind, the kinds records may take, how many records, and
// a seed.
struct RoundTripCase
{
    const char *what;
    std::uint8_t topKind;
    std::vector<std::uint8_t> recordKinds; // drawn from for each record
    // Number of records generated.
    int records;
    // Seeds the mt19937, so each case generates the same records on every run.
    unsigned seed;
};

void PrintTo(const RoundTripCase &c, std::ostream *os)
{
    *os << c.what;
}

class ContainerRoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

} // namespace

TEST_P(ContainerRoundTrip, SameRecordsInIndexOrder)
{
    const RoundTripCase &c = GetParam();
    // Every value below is drawn from this generator in a fixed order, which keeps a failing case
    // reproducible.
    std::mt19937 random(c.seed);
    // The top container is always named; only its kind varies between cases.
    Layout layout{"Round trip", 0, c.topKind, {}};
    for (int i = 0; i < c.records; ++i) {
        // The kind is picked from the case's list; the id is uniform over -32768 to 32767 (0 to
        // 65535 shifted down by 32768).
        Record r{c.recordKinds[random() % c.recordKinds.size()], short(int(random() % 65536) - 32768), {}};
        // Lengths 0 to 39, so empty, odd and even records all occur.
        r.data.resize(random() % 40);
        for (std::uint8_t &b : r.data)
            b = std::uint8_t(random());
        layout.records.push_back(r);
    }
    // encode also checks each SetData took the whole record.
    const Bytes bytes = encode(layout);
    Error error = Error::NotStarted;
    EXPECT_EQ(decode(bytes, &error), layout.records);
    EXPECT_EQ(error, Error::None);

    // Every stored length is even, and the pad flag marks odd data followed by one zero byte.
    CVqtDataDecoder decoder;
    // Read a second time, to look at the raw header in front of each record's data.
    ASSERT_TRUE(decoder.Start(nullptr, bytes.data(), bytes.size(), 0));
    unsigned short kind = 0;
    short id = 0;
    unsigned long length = 0;
    while (const void *data = decoder.GetData(&kind, &id, &length)) {
        // Offset of the data within the buffer; its 8-byte record header sits just before it.
        const auto at = std::size_t(static_cast<const std::uint8_t *>(data) - bytes.data());
        const std::uint8_t *header = bytes.data() + at - 8;
        // The stored length is the 32-bit value at bytes 4 to 7 of the record header.
        const std::uint32_t stored = NS_Utilities::getItem32(header + 4);
        EXPECT_EQ(stored % 2, 0u);
        EXPECT_EQ(header[1], length % 2);
        // For example, length 3 is stored as 4 and length 4 as 4, so the stored length is the data
        // length rounded up to even.
        EXPECT_EQ(stored, length + length % 2);
        if (length % 2) {
            // The one pad byte after odd data is zero.
            EXPECT_EQ(bytes[at + length], 0);
        }
    }
}

// One plain top kind and each of the three nesting kinds. They cover a single run, runs
// alternating between two kinds, and runs over five kinds, including plain kinds 0x10 and 0x50,
// inside a nesting container.
INSTANTIATE_TEST_SUITE_P(
    Records, ContainerRoundTrip,
    ::testing::Values(RoundTripCase{"plain library of 200 entries", 0x31, {0x31}, 200, 1},
                      RoundTripCase{"session of runs of two kinds", 0x00, {0x41, 0x42}, 300, 2},
                      RoundTripCase{"session of runs of many kinds", 0x03, {0x10, 0x37, 0xF1, 0xF4, 0x50}, 300, 3},
                      RoundTripCase{"session of one run", 0x02, {0x20}, 50, 4}));

// --- Reader -------------------------------------------------------------------------------------

TEST(ContainerReader, RecordsPointIntoTheCallersBuffer)
{
    // The 44-byte example of the table above.
    const Bytes bytes = encode({std::nullopt, 7, 0x31, {{0x31, 5, {0xA1, 0xB2, 0xC3}}}});
    CVqtDataDecoder decoder;
    // This overload takes a number instead of a name buffer, and identifier() hands it back.
    ASSERT_TRUE(decoder.Start(std::uint16_t(42), bytes.data(), bytes.size(), 0));
    EXPECT_EQ(decoder.identifier(), 42);
    EXPECT_EQ(decoder.kind(), 0x31);
    EXPECT_EQ(decoder.containerId(), 7);
    unsigned short kind = 0;
    short id = 0;
    unsigned long length = 0;
    // Offset 40, the record at 32 plus its 8-byte header: the data pointer points into the
    // caller's bytes rather than a copy.
    EXPECT_EQ(decoder.GetData(&kind, &id, &length), bytes.data() + 40);
    EXPECT_EQ(kind, 0x31);
    EXPECT_EQ(id, 5);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(decoder.GetData(&kind, &id, &length), nullptr);
    EXPECT_EQ(decoder.error(), Error::None);
}

TEST(ContainerReader, NameOutputOnSuccessOnly)
{
    // Exactly 32 characters, the full width of the name field.
    const std::string name32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    const Bytes named = encode({name32, 0, 0x10, {}});
    char name[33];
    // Filled with '#', so the checks below show exactly which bytes Start wrote.
    std::memset(name, '#', sizeof name);
    CVqtDataDecoder decoder;
    ASSERT_TRUE(decoder.Start(name, named.data(), named.size(), 0));
    EXPECT_EQ(std::string(name, 32), name32);
    // The 33rd byte is untouched: Start writes 32 name bytes and no terminating zero.
    EXPECT_EQ(name[32], '#');
    // Null outputs are accepted; an empty container yields no record.
    EXPECT_EQ(decoder.GetData(nullptr, nullptr, nullptr), nullptr);

    const Bytes unnamed = encode({std::nullopt, 1, 0x10, {}});
    ASSERT_TRUE(decoder.Start(name, unnamed.data(), unnamed.size(), 0));
    // An unnamed container still writes the 32 bytes of the output, all zero.
    EXPECT_EQ(std::string(name, 32), std::string(32, '\0'));

    std::memset(name, '#', sizeof name);
    Bytes damaged = named;
    damaged[9] = 0x11; // format 0x0111
    // Refused at Start because byte 9 now gives an unknown format.
    EXPECT_FALSE(decoder.Start(name, damaged.data(), damaged.size(), 0));
    EXPECT_EQ(decoder.error(), Error::Format);
    // A refused start writes nothing to the name output.
    EXPECT_EQ(std::string(name, 33), std::string(33, '#'));
}

TEST(ContainerReader, EmptyNestingContainerReadsNothing)
{
    // A named nesting container with no records is the same 56 bytes as an empty named plain one:
    // it holds no nested container at all.
    const Bytes bytes = encode({"Empty session", 0, 0x00, {}});
    ASSERT_EQ(bytes.size(), 56u);
    Error error = Error::NotStarted;
    EXPECT_TRUE(decode(bytes, &error).empty());
    EXPECT_EQ(error, Error::None);
}

TEST(ContainerReader, NotStartedAndNullBuffer)
{
    CVqtDataDecoder decoder;
    EXPECT_EQ(decoder.error(), Error::NotStarted);
    EXPECT_EQ(decoder.GetData(nullptr, nullptr, nullptr), nullptr);
    // A null buffer with a nonzero size is refused as out of bounds rather than read.
    EXPECT_FALSE(decoder.Start(nullptr, nullptr, 100, 0));
    EXPECT_EQ(decoder.error(), Error::OutOfBounds);
    const Bytes bytes = encode({std::nullopt, 7, 0x31, {{0x31, 5, {0xA1}}}});
    // An offset equal to the size leaves no room for a header.
    EXPECT_FALSE(decoder.Start(nullptr, bytes.data(), bytes.size(), unsigned(bytes.size())));
    EXPECT_EQ(decoder.error(), Error::OutOfBounds);
    // The largest offset must also fail as out of bounds, not wrap around to a small position.
    EXPECT_FALSE(decoder.Start(nullptr, bytes.data(), bytes.size(), 0xFFFFFFFFu));
    EXPECT_EQ(decoder.error(), Error::OutOfBounds);
}

// --- Damaged buffers ----------------------------------------------------------------------------

namespace {

// Two records in a plain container, 3 bytes and 2 bytes, so the first is padded and the second is
// not.
const Layout kPlain = {std::nullopt, 7, 0x31, {{0x31, 5, {0xA1, 0xB2, 0xC3}}, {0x31, 6, {0xD4, 0xE5}}}};
// 24 header + 16 index; records at 40 (8 + 4) and 52 (8 + 2); 62 bytes.
const Layout kNested = {"Session",
                        0,
                        0x00,
                        {{0x41, 1, {0x01, 0x02}}, {0x42, 2, {0x03}}, {0x41, 3, {}}, {0x41, 4, {0x04, 0x05, 0x06}}}};
// 56 header + 24 index; nested containers at 80 (kind 0x41, its record at 112), 122 (0x42, its
// record at 154) and 164 (0x41, records at 204 and 212); 224 bytes.

void set32(Bytes &b, std::size_t at, std::uint32_t v)
{
    // Writes four bytes in the order getItem32 reads them, for patching offsets and lengths in
    // place.
    NS_Utilities::setItem32(b.data() + at, v);
}

// One way of damaging an encoded base layout. startFails tells whether Start itself refuses the
// buffer, or whether it starts and the error turns up only while the records are read.
struct DamageCase
{
    const char *what;
    // Points at kPlain or kNested; the buffer is encoded afresh for each case.
    const Layout *base;
    std::function<void(Bytes &)> damage;
    Error expected;
    bool startFails;
};

void PrintTo(const DamageCase &c, std::ostream *os)
{
    *os << c.what;
}

class DamagedContainer : public ::testing::TestWithParam<DamageCase>
{
};

} // namespace

// Pins the offsets the damage cases patch. The nested layout's top index entries at 60, 68 and 76
// hold 80, 122 and 164, and the third nested container's entries at 192 and 200 hold 204 and 212.
TEST(DamagedContainer, BaseLayoutsAreSound)
{
    EXPECT_EQ(encode(kPlain).size(), 62u);
    const Bytes nested = encode(kNested);
    ASSERT_EQ(nested.size(), 224u);
    EXPECT_EQ(NS_Utilities::getItem32(nested.data() + 60), 80u);
    EXPECT_EQ(NS_Utilities::getItem32(nested.data() + 68), 122u);
    EXPECT_EQ(NS_Utilities::getItem32(nested.data() + 76), 164u);
    EXPECT_EQ(NS_Utilities::getItem32(nested.data() + 192), 204u);
    EXPECT_EQ(NS_Utilities::getItem32(nested.data() + 200), 212u);
    EXPECT_EQ(decode(nested), kNested.records);
}

// Each damage is checked three ways, and all must agree: the result of Start, the static Check,
// and the error left after reading every record.
TEST_P(DamagedContainer, IsRefusedWithItsError)
{
    const DamageCase &c = GetParam();
    Bytes bytes = encode(*c.base);
    c.damage(bytes);
    // A copy of exactly the damaged size, so a read past its end is caught by AddressSanitizer, as
    // in decode.
    const Bytes exact(bytes);
    CVqtDataDecoder decoder;
    EXPECT_EQ(decoder.Start(nullptr, exact.data(), exact.size(), 0), !c.startFails);
    EXPECT_EQ(CVqtDataDecoder::Check(exact.data(), exact.size(), 0), c.expected);
    Error error = Error::None;
    decode(exact, &error);
    EXPECT_EQ(error, c.expected);
}

// Byte positions follow the layout comments above. In kPlain, 28 and 36 are the offset words of
// the two index entries, 40 and 52 the record headers, and 56 the second record's stored length.
// In kNested, 80, 122 and 164 are the nested containers, and 205 is the pad flag of the empty
// record at 204. Start refuses header, index and nested-header damage; damage inside records shows
// only while reading.
INSTANTIATE_TEST_SUITE_P(
    Refusals, DamagedContainer,
    ::testing::Values(
        DamageCase{"first byte 3", &kPlain, [](Bytes &b) { b[0] = 3; }, Error::RecordType, true},
        DamageCase{"format 0x0111", &kPlain, [](Bytes &b) { b[9] = 0x11; }, Error::Format, true},
        DamageCase{"header length 16", &kPlain, [](Bytes &b) { b[7] = 16; }, Error::HeaderLength, true},
        DamageCase{"header length 40 without the name flag", &kPlain, [](Bytes &b) { b[7] = 40; }, Error::Flags,
                   true},
        DamageCase{"name flag on an unnamed header", &kPlain, [](Bytes &b) { b[11] = 0x40; }, Error::Flags, true},
        DamageCase{"unknown flag bit", &kPlain, [](Bytes &b) { b[11] = 0x01; }, Error::Flags, true},
        DamageCase{"named header without the name flag", &kNested, [](Bytes &b) { b[11] = 0x80; }, Error::Flags,
                   true},
        DamageCase{"nesting kind in a plain container", &kPlain, [](Bytes &b) { b[10] = 0x00; }, Error::KindClass,
                   true},
        DamageCase{"plain kind holding containers", &kPlain, [](Bytes &b) { b[11] = 0x80; }, Error::KindClass, true},
        DamageCase{"nesting container of a plain kind", &kNested, [](Bytes &b) { b[10] = 0x10; }, Error::KindClass,
                   true},
        DamageCase{"index record of type 3", &kPlain, [](Bytes &b) { b[16] = 3; }, Error::RecordType, true},
        DamageCase{"index length not 8 x count", &kPlain, [](Bytes &b) { b[23] = 8; }, Error::IndexLength, true},
        DamageCase{"count and index far beyond the end", &kPlain,
                   [](Bytes &b) {
                       // Bytes 12 and 13 hold the entry count, set here to 0xFFFF.
                       b[12] = b[13] = 0xFF;
                       // The index length is set to match the count × 8, so the IndexLength check
                       // passes and only the bound against the buffer end fails.
                       set32(b, 20, 0xFFFF * 8);
                   },
                   Error::OutOfBounds, true},
        DamageCase{"count beyond the entries: the records are read as entries", &kPlain,
                   [](Bytes &b) {
                       // A count of 3 with an index length of 24 keeps length = 8 × count. The
                       // third entry then lies at 40, over the first record's header, so Start
                       // accepts it and the read finds it misplaced.
                       b[13] = 3;
                       // 24 = 3 × 8, the new index length.
                       set32(b, 20, 24);
                   },
                   Error::Misplaced, false},
        DamageCase{"data record of type 2", &kPlain, [](Bytes &b) { b[40] = 2; }, Error::RecordType, false},
        DamageCase{"second record of type 1", &kPlain, [](Bytes &b) { b[52] = 1; }, Error::RecordType, false},
        DamageCase{"record length beyond the end", &kPlain, [](Bytes &b) { set32(b, 56, 4); }, Error::OutOfBounds,
                   false},
        DamageCase{"record length near 4 GiB", &kPlain, [](Bytes &b) { set32(b, 56, 0xFFFFFFFE); },
                   Error::OutOfBounds, false},
        DamageCase{"odd stored length", &kPlain,
                   [](Bytes &b) {
                       // Clears the pad flag, so the flag alone cannot be blamed.
                       b[41] = 0;
                       // An odd stored length is refused even with the flag clear, since stored
                       // lengths must be even.
                       set32(b, 44, 3);
                   },
                   Error::RecordLength, false},
        DamageCase{"pad flag 2", &kPlain, [](Bytes &b) { b[41] = 2; }, Error::RecordLength, false},
        DamageCase{"pad flag on an empty record", &kNested, [](Bytes &b) { b[205] = 1; }, Error::RecordLength,
                   false},
        DamageCase{"index entry beyond the end", &kPlain, [](Bytes &b) { set32(b, 28, 0x1000); },
                   Error::OutOfBounds, false},
        DamageCase{"index entry at 0xFFFFFFFF", &kPlain, [](Bytes &b) { set32(b, 36, 0xFFFFFFFF); },
                   Error::OutOfBounds, false},
        DamageCase{"index entry 8 bytes before the end, reaching past it", &kPlain, [](Bytes &b) { set32(b, 36, 58); },
                   Error::OutOfBounds, false},
        DamageCase{"index entry pointing back at the container header", &kPlain, [](Bytes &b) { set32(b, 28, 0); },
                   Error::Misplaced, false},
        DamageCase{"index entry pointing into the index", &kPlain, [](Bytes &b) { set32(b, 28, 24); },
                   Error::Misplaced, false},
        DamageCase{"odd index offset", &kPlain, [](Bytes &b) { set32(b, 28, 41); }, Error::Misplaced, false},
        DamageCase{"second record overlapping the first", &kPlain, [](Bytes &b) { set32(b, 36, 44); },
                   Error::Misplaced, false},
        DamageCase{"records swapped in the index", &kPlain,
                   [](Bytes &b) {
                       // Swapping the two offsets keeps both records intact, but entries must
                       // point at increasing positions, so this is Misplaced.
                       set32(b, 28, 52);
                       // Second entry now points at the first record.
                       set32(b, 36, 40);
                   },
                   Error::Misplaced, false},
        DamageCase{"nested entry of a nesting kind", &kNested, [](Bytes &b) { b[57] = 0x02; }, Error::NestedKind,
                   true},
        DamageCase{"later nested entry of a nesting kind", &kNested, [](Bytes &b) { b[65] = 0x03; },
                   Error::NestedKind, false},
        DamageCase{"nested container holding containers: two levels", &kNested,
                   [](Bytes &b) {
                       // Kind 0x02 with flag 0x80 makes the nested container at 80 itself a
                       // nesting container, a second level, which is refused as TooDeep.
                       b[80 + 10] = 0x02;
                       // Flag 0x80 at byte 11 of the nested container's header.
                       b[80 + 11] = 0x80;
                   },
                   Error::TooDeep, true},
        DamageCase{"nested container of a plain kind flagged as holding containers", &kNested,
                   [](Bytes &b) { b[80 + 11] = 0x80; }, Error::TooDeep, true},
        DamageCase{"nested entry pointing back at the top container", &kNested, [](Bytes &b) { set32(b, 60, 0); },
                   Error::Misplaced, true},
        DamageCase{"later nested entry pointing back at the first", &kNested, [](Bytes &b) { set32(b, 68, 80); },
                   Error::Misplaced, false},
        DamageCase{"named nested container", &kNested,
                   [](Bytes &b) {
                       // A header length of 40 together with the name flag 0x40 is a consistent
                       // named header. A nested container may not be named, so this is refused as
                       // a flags error.
                       b[80 + 7] = 40;
                       // Name flag at byte 11 of the nested header.
                       b[80 + 11] = 0x40;
                   },
                   Error::Flags, true},
        DamageCase{"nested container of a nesting kind without the flag", &kNested, [](Bytes &b) { b[122 + 10] = 0x03; },
                   Error::KindClass, false},
        DamageCase{"record of a nested container misplaced", &kNested, [](Bytes &b) { set32(b, 192, 206); },
                   Error::Misplaced, false},
        DamageCase{"record of the last nested container beyond the end", &kNested,
                   [](Bytes &b) { set32(b, 216, 6); }, Error::OutOfBounds, false}));

namespace {

// Parameterised by a pointer to one of the layouts below, so each layout is truncated at every
// length.
class TruncatedContainer : public ::testing::TestWithParam<const Layout *>
{
};

} // namespace

// Every proper prefix of a sound container is refused as reaching past the end, and nothing is
// read past the prefix.
TEST_P(TruncatedContainer, AtEveryLengthIsRefused)
{
    // The whole buffer is encoded once, then cut at every length.
    const Bytes whole = encode(*GetParam());
    // The untruncated buffer must pass first, so any refusal below comes from the cut alone.
    ASSERT_EQ(CVqtDataDecoder::Check(whole.data(), whole.size(), 0), Error::None);
    // n runs from 0, the empty prefix, to one byte short of the whole.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        SCOPED_TRACE(n);
        // Each prefix is its own exact-size vector, so a read beyond it is a read past its
        // allocation.
        const Bytes prefix(whole.begin(), whole.begin() + std::ptrdiff_t(n));
        EXPECT_EQ(CVqtDataDecoder::Check(prefix.data(), prefix.size(), 0), Error::OutOfBounds);
    }
}

namespace {
// The 56-byte named empty container of the first byte table case.
const Layout kNamedEmpty = {"Scene Library", 0, 0x10, {}};
// The 44-byte example of the byte table.
const Layout kExample44 = {std::nullopt, 7, 0x31, {{0x31, 5, {0xA1, 0xB2, 0xC3}}}};
} // namespace

// Four layouts: named, unnamed with a padded record, plain with two records, and nested with three
// nested containers.
INSTANTIATE_TEST_SUITE_P(Layouts, TruncatedContainer, ::testing::Values(&kNamedEmpty, &kExample44, &kPlain, &kNested));
