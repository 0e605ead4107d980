// Tests of the LH5 packer and unpacker: round trips, known streams, and damaged or hostile tables.
#include "console/engine/clh5comp.h"
#include "console/engine/clh5decomp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

constexpr unsigned char kGuard = 0xA5;
constexpr std::size_t kGuardSize = 64;

Bytes pack(const Bytes &in)
{
    Bytes out(CLH5Comp::Lh5CompBound(in.size()));
    CLH5Comp comp;
    const std::int32_t n = comp.Lh5Comp(in.data(), std::int32_t(in.size()), out.data(), out.size());
    EXPECT_GE(n, CLH5Base::kHeaderSize);
    out.resize(n < 0 ? 0 : std::size_t(n));
    return out;
}

// Unpacks into a buffer of exactly `capacity` bytes followed by guard bytes, and checks that
// no byte beyond the stated length was touched.
struct Unpacked
{
    std::int32_t result = 0;
    bool overrun = false;
    Bytes data;
};

Unpacked unpack(CLH5Decomp &decomp, const Bytes &packed, std::size_t capacity)
{
    // An exact-size copy, so that a read past the table's end is caught by the sanitizers.
    const std::unique_ptr<unsigned char[]> src(new unsigned char[packed.empty() ? 1 : packed.size()]);
    std::copy(packed.begin(), packed.end(), src.get());
    Bytes out(capacity + kGuardSize, kGuard);
    Unpacked u;
    u.result = decomp.Lh5Decomp(src.get(), packed.size(), out.data(), capacity);
    u.overrun = decomp.InputOverrun();
    const std::size_t written = u.result > 0 ? std::size_t(u.result) : 0;
    const std::int32_t stated = CLH5Base::UnpackedLength(packed.data(), packed.size());
    const std::size_t limit = stated > 0 && std::size_t(stated) <= capacity ? std::size_t(stated) : 0;
    for (std::size_t i = std::max(written, limit); i < out.size(); ++i) {
        if (out[i] != kGuard) {
            ADD_FAILURE() << "byte " << i << " beyond the stated length was written";
            break;
        }
    }
    u.data.assign(out.begin(), out.begin() + std::ptrdiff_t(written));
    return u;
}

Unpacked unpack(const Bytes &packed, std::size_t capacity)
{
    CLH5Decomp decomp;
    return unpack(decomp, packed, capacity);
}

// Test data generators.
Bytes randomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto &c : b)
        c = static_cast<unsigned char>(rng());
    return b;
}

Bytes spaces(std::size_t n) { return Bytes(n, 0x20); }

// Record-like data: words from a small vocabulary, zero padding and counters, so that
// matches of every length and distance occur.
Bytes recordLike(std::size_t n, unsigned seed)
{
    static const char *words[] = {"Input ", "Mix ", "Matrix ", "Stereo ", "DCA ", "Effect ", "\0\0\0\0",
                                  "    ", "\x7f\xff", "Scene 001 ", "Library", "\x01\x02\x03\x04"};
    std::mt19937 rng(seed);
    Bytes b;
    b.reserve(n);
    while (b.size() < n) {
        const unsigned r = rng() % 16;
        if (r < 12) {
            const std::string w(words[r], r == 6 ? 4 : std::char_traits<char>::length(words[r]));
            b.insert(b.end(), w.begin(), w.end());
        } else {
            b.push_back(static_cast<unsigned char>(rng()));
        }
    }
    b.resize(n);
    return b;
}

Bytes spacesAroundRandom(std::size_t n, unsigned seed)
{
    Bytes b = spaces(n);
    const Bytes r = randomBytes(n / 3, seed);
    std::copy(r.begin(), r.end(), b.begin() + std::ptrdiff_t(n / 3));
    return b;
}

// MSB-first bit writer for hand-made streams.
class BitWriter
{
public:
    explicit BitWriter(std::uint32_t unpackedLength)
    {
        for (int s = 24; s >= 0; s -= 8)
            m_bytes.push_back(static_cast<unsigned char>(unpackedLength >> s));
    }
    BitWriter &bits(int n, std::uint32_t v)
    {
        for (int i = n - 1; i >= 0; --i) {
            m_acc = static_cast<unsigned char>((m_acc << 1) | ((v >> i) & 1));
            if (++m_count == 8) {
                m_bytes.push_back(m_acc);
                m_acc = 0;
                m_count = 0;
            }
        }
        return *this;
    }
    Bytes bytes() const
    {
        Bytes b = m_bytes;
        if (m_count)
            b.push_back(static_cast<unsigned char>(m_acc << (8 - m_count)));
        return b;
    }

private:
    Bytes m_bytes;
    unsigned char m_acc = 0;
    int m_count = 0;
};

// A block whose three tables each hold a single code (no code bits at all):
// character/length code c, position code p.
BitWriter &singleCodeBlock(BitWriter &w, int count, int c, int p)
{
    return w.bits(16, std::uint32_t(count)).bits(5, 0).bits(5, 0).bits(9, 0).bits(9, std::uint32_t(c))
        .bits(4, 0).bits(4, std::uint32_t(p));
}

// ---------------------------------------------------------------------------------------
// Round trips

enum class Fill { Random, Spaces, RecordLike, SpacesAroundRandom, Zeros };

struct RoundTripCase
{
    const char *name;
    Fill fill;
    std::size_t length;
};

void PrintTo(const RoundTripCase &c, std::ostream *os) { *os << c.name; }

Bytes makeInput(const RoundTripCase &c)
{
    switch (c.fill) {
    case Fill::Random: return randomBytes(c.length, unsigned(c.length) + 1);
    case Fill::Spaces: return spaces(c.length);
    case Fill::RecordLike: return recordLike(c.length, unsigned(c.length) + 7);
    case Fill::SpacesAroundRandom: return spacesAroundRandom(c.length, 3);
    case Fill::Zeros: return Bytes(c.length, 0);
    }
    return {};
}

class Lh5RoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

TEST_P(Lh5RoundTrip, UnpacksToTheInputAndWritesNothingBeyond)
{
    const Bytes in = makeInput(GetParam());
    const Bytes packed = pack(in);
    ASSERT_GE(packed.size(), 4u);
    EXPECT_LE(packed.size(), CLH5Comp::Lh5CompBound(in.size()));
    EXPECT_EQ(CLH5Base::UnpackedLength(packed.data(), packed.size()), std::int32_t(in.size()));

    const Unpacked u = unpack(packed, in.size());
    EXPECT_EQ(u.result, std::int32_t(in.size()));
    EXPECT_FALSE(u.overrun);
    EXPECT_TRUE(u.data == in);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, Lh5RoundTrip,
    ::testing::Values(RoundTripCase{"Empty", Fill::Random, 0}, RoundTripCase{"OneByte", Fill::Random, 1},
                      RoundTripCase{"TwoBytes", Fill::Random, 2}, RoundTripCase{"Random100", Fill::Random, 100},
                      RoundTripCase{"Random1023", Fill::Random, 1023},
                      RoundTripCase{"Random1024", Fill::Random, 1024},
                      RoundTripCase{"Random1025", Fill::Random, 1025},
                      RoundTripCase{"Random65536", Fill::Random, 65536},
                      RoundTripCase{"Random200001", Fill::Random, 200001},
                      RoundTripCase{"Spaces1", Fill::Spaces, 1}, RoundTripCase{"Spaces255", Fill::Spaces, 255},
                      RoundTripCase{"Spaces256", Fill::Spaces, 256},
                      RoundTripCase{"Spaces3072", Fill::Spaces, 3072},
                      RoundTripCase{"Spaces100000", Fill::Spaces, 100000},
                      RoundTripCase{"Zeros5000", Fill::Zeros, 5000},
                      RoundTripCase{"SpacesAroundRandom3000", Fill::SpacesAroundRandom, 3000},
                      RoundTripCase{"RecordLike508", Fill::RecordLike, 508},
                      RoundTripCase{"RecordLike2048", Fill::RecordLike, 2048},
                      RoundTripCase{"RecordLike14476", Fill::RecordLike, 14476},
                      RoundTripCase{"RecordLike16384", Fill::RecordLike, 16384},
                      RoundTripCase{"RecordLike300000", Fill::RecordLike, 300000}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Lh5Comp, EmptyInputWritesOnlyTheHeaderAndReturnsItsSize)
{
    unsigned char out[8];
    std::fill(std::begin(out), std::end(out), kGuard);
    CLH5Comp comp;
    EXPECT_EQ(comp.Lh5Comp(nullptr, 0, out, sizeof out), 4);
    EXPECT_EQ(Bytes(out, out + 5), (Bytes{0, 0, 0, 0, kGuard}));
    const Unpacked u = unpack(Bytes{0, 0, 0, 0}, 0);
    EXPECT_EQ(u.result, 0);
    EXPECT_FALSE(u.overrun);
}

// A run of spaces is one match against the dictionary's initial fill: a single block of one
// code with single-code tables.
TEST(Lh5Comp, RunOfSpacesIsOneMatchAgainstTheInitialDictionary)
{
    BitWriter expected(255);
    singleCodeBlock(expected, 1, 256 + 255 - 3, 0);
    EXPECT_EQ(pack(spaces(255)), expected.bytes());

    const Bytes longRun = pack(spaces(100000));
    EXPECT_LT(longRun.size(), 200u);
}

TEST(Lh5Comp, RecordLikeDataShrinks)
{
    const Bytes in = recordLike(14476, 1);
    EXPECT_LT(pack(in).size(), in.size() / 2);
}

struct CompErrorCase
{
    const char *name;
    bool nullIn;
    bool nullOut;
    std::int32_t length;
    std::size_t outSize;
    std::int32_t expected;
};

void PrintTo(const CompErrorCase &c, std::ostream *os) { *os << c.name; }

class Lh5CompErrors : public ::testing::TestWithParam<CompErrorCase>
{
};

TEST_P(Lh5CompErrors, RefusesWithItsCode)
{
    const CompErrorCase &c = GetParam();
    const Bytes in = randomBytes(1000, 5);
    Bytes out(CLH5Comp::Lh5CompBound(in.size()));
    CLH5Comp comp;
    EXPECT_EQ(comp.Lh5Comp(c.nullIn ? nullptr : in.data(), c.length, c.nullOut ? nullptr : out.data(), c.outSize),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Lh5CompErrors,
    ::testing::Values(CompErrorCase{"NullInput", true, false, 10, 100, CLH5Base::kErrNullPointer},
                      CompErrorCase{"NullOutput", false, true, 10, 100, CLH5Base::kErrNullPointer},
                      CompErrorCase{"NegativeLength", false, false, -1, 100, CLH5Base::kErrWrongSize},
                      CompErrorCase{"NoRoomForHeader", false, false, 0, 3, CLH5Base::kErrBufferTooSmall},
                      CompErrorCase{"NoRoomForRandomData", false, false, 1000, 500, CLH5Base::kErrBufferTooSmall}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Known streams

TEST(Lh5Decomp, MatchAtTheStartCopiesTheInitialDictionary)
{
    BitWriter w(5);
    singleCodeBlock(w, 1, 256 + 5 - 3, 0);
    const Unpacked u = unpack(w.bytes(), 5);
    EXPECT_EQ(u.result, 5);
    EXPECT_EQ(u.data, spaces(5));
}

// The largest output a table can yield: one block whose single code, of length 0, is a match of
// 255 bytes repeated 65,535 times. The bound of a table's size admits exactly that much for as
// long as a block header of 40 bits fits in it; a table with less than that after its length
// field yields nothing.
TEST(Lh5Decomp, ALargestBlockYieldsExactlyTheBoundOfItsSize)
{
    constexpr std::uint32_t kLargest = 0xFFFFu * 255u;
    BitWriter w(kLargest);
    singleCodeBlock(w, 0xFFFF, 256 + 255 - 3, 0);
    const Bytes table = w.bytes();
    ASSERT_EQ(table.size(), 11u);
    EXPECT_EQ(CLH5Base::MaxUnpackedLength(table.size()), kLargest);
    EXPECT_EQ(CLH5Base::MaxUnpackedLength(9), kLargest);
    EXPECT_EQ(CLH5Base::MaxUnpackedLength(8), 0u);
    EXPECT_EQ(CLH5Base::MaxUnpackedLength(4), 0u);
    const Unpacked u = unpack(table, kLargest);
    EXPECT_EQ(u.result, std::int32_t(kLargest));
    EXPECT_FALSE(u.overrun);
    EXPECT_EQ(u.data, spaces(kLargest));
}

// What the packer writes is always within the bound of its own size: its blocks' headers can be
// shorter than the forms of a single code (a 5-byte input packs into 10 bytes, 48 bits of blocks).
TEST(Lh5Comp, PackedTablesAreWithinTheBoundOfTheirSize)
{
    for (const Bytes &input : {Bytes{0x00, 0x00, 0x00, 0x01, 0x01}, Bytes{0x41}, Bytes{0x41, 0x42},
                               randomBytes(100, 3), recordLike(5000, 4), spaces(70000)}) {
        std::vector<unsigned char> packed(CLH5Comp::Lh5CompBound(input.size()));
        CLH5Comp comp;
        const std::int32_t size = comp.Lh5Comp(input.data(), std::int32_t(input.size()), packed.data(), packed.size());
        ASSERT_GT(size, 0);
        EXPECT_GE(CLH5Base::MaxUnpackedLength(std::size_t(size)), input.size()) << "input of " << input.size();
    }
}

TEST(Lh5Decomp, LastMatchStopsAtTheStatedLength)
{
    // One match of 255 bytes in a table of 7 bytes.
    BitWriter w(7);
    singleCodeBlock(w, 1, 256 + 255 - 3, 0);
    const Unpacked u = unpack(w.bytes(), 7);
    EXPECT_EQ(u.result, 7);
    EXPECT_EQ(u.data, spaces(7));
}

TEST(Lh5Decomp, BlocksFollowOneAnother)
{
    // Block 1: two literals 'A'; block 2: a match of 3 at distance 1 (position code 1, no
    // extra bits) repeating "AA" -> "AAA"; block 3: one literal 'B'.
    BitWriter w(6);
    singleCodeBlock(w, 2, 'A', 0);
    singleCodeBlock(w, 1, 256 + 3 - 3, 1);
    singleCodeBlock(w, 1, 'B', 0);
    const Unpacked u = unpack(w.bytes(), 6);
    EXPECT_EQ(u.result, 6);
    EXPECT_EQ(u.data, (Bytes{'A', 'A', 'A', 'A', 'A', 'B'}));
}

TEST(Lh5Decomp, PositionCodeExtraBitsGiveTheDistance)
{
    // 4 literals "abcd" then a match of 3 at distance 2 (position code 2 plus one bit 0):
    // copies from position 4 - 2 - 1 = 1 -> "bcd".
    BitWriter v(7);
    singleCodeBlock(v, 1, 'a', 0);
    singleCodeBlock(v, 1, 'b', 0);
    singleCodeBlock(v, 1, 'c', 0);
    singleCodeBlock(v, 1, 'd', 0);
    singleCodeBlock(v, 1, 256, 2).bits(1, 0);
    const Unpacked u = unpack(v.bytes(), 7);
    EXPECT_EQ(u.result, 7);
    EXPECT_EQ(std::string(u.data.begin(), u.data.end()), "abcdbcd");
}

TEST(Lh5Decomp, KnownTableWithCodedTables)
{
    // Literals and matches with Huffman-coded character, length and position tables.
    const Bytes packed{0x00, 0x00, 0x00, 0x18, 0x00, 0x0c, 0x3a, 0x6e, 0x4a, 0x0d, 0xc1, 0x97, 0x16, 0x55,
                       0x40, 0xe0, 0x41, 0xe7, 0xf4, 0x50, 0x02, 0x6f, 0x36, 0x1d, 0x43, 0xc9, 0x4e, 0x80};
    const Unpacked u = unpack(packed, 24);
    EXPECT_EQ(u.result, 24);
    EXPECT_FALSE(u.overrun);
    EXPECT_EQ(std::string(u.data.begin(), u.data.end()), "abcabcabcabd hello hello");
}

TEST(Lh5Decomp, OneObjectUnpacksTablesOneAfterAnother)
{
    const Bytes a = recordLike(5060, 2);
    const Bytes b = randomBytes(88, 9);
    const Bytes pa = pack(a);
    const Bytes pb = pack(b);
    CLH5Decomp decomp;
    EXPECT_EQ(unpack(decomp, pa, a.size()).data, a);
    EXPECT_EQ(unpack(decomp, pb, b.size()).data, b);
    EXPECT_EQ(unpack(decomp, pa, a.size()).data, a);
}

// ---------------------------------------------------------------------------------------
// Damaged and hostile tables

struct BadCase
{
    const char *name;
    Bytes packed;
    std::size_t capacity;
    std::int32_t expected;
};

void PrintTo(const BadCase &c, std::ostream *os) { *os << c.name; }

Bytes header(std::uint32_t length) { return BitWriter(length).bytes(); }

std::vector<BadCase> badCases()
{
    std::vector<BadCase> cases;
    cases.push_back({"NoHeader", Bytes{}, 16, CLH5Base::kErrWrongSize});
    cases.push_back({"ShortHeader", Bytes{0, 0, 1}, 16, CLH5Base::kErrWrongSize});
    cases.push_back({"LengthBeyondInt32", header(0x80000000u), 16, CLH5Base::kErrWrongSize});
    {
        BitWriter w(100);
        singleCodeBlock(w, 1, 'A', 0);
        cases.push_back({"LengthBeyondBuffer", w.bytes(), 99, CLH5Base::kErrBufferTooSmall});
    }
    cases.push_back({"NoBitStream", header(10), 10, CLH5Base::kErrBadData});
    {
        BitWriter w(10);
        singleCodeBlock(w, 0, 'A', 0);
        cases.push_back({"BlockOfNoCodes", w.bytes(), 10, CLH5Base::kErrBadData});
    }
    {
        BitWriter w(10);
        w.bits(16, 1).bits(5, 0).bits(5, 19);
        cases.push_back({"SingleLengthCodeOutOfRange", w.bytes(), 10, CLH5Base::kErrBadData});
    }
    {
        BitWriter w(10);
        w.bits(16, 1).bits(5, 20);
        cases.push_back({"TooManyLengthCodes", w.bytes(), 10, CLH5Base::kErrBadData});
    }
    {
        BitWriter w(10);
        w.bits(16, 1).bits(5, 0).bits(5, 0).bits(9, 0).bits(9, 509);
        cases.push_back({"SingleCharacterCodeOutOfRange", w.bytes(), 10, CLH5Base::kErrBadData});
    }
    {
        BitWriter w(10);
        w.bits(16, 1).bits(5, 0).bits(5, 0).bits(9, 0).bits(9, 'A').bits(4, 0).bits(4, 11);
        cases.push_back({"SinglePositionCodeOutOfRange", w.bytes(), 10, CLH5Base::kErrBadData});
    }
    {
        BitWriter w(10);
        w.bits(16, 1).bits(5, 0).bits(5, 0).bits(9, 0).bits(9, 'A').bits(4, 12);
        cases.push_back({"TooManyPositionCodes", w.bytes(), 10, CLH5Base::kErrBadData});
    }
    {
        // Three code lengths of 1: more codes than a prefix code can hold.
        BitWriter w(10);
        w.bits(16, 1).bits(5, 3).bits(3, 1).bits(3, 1).bits(3, 1).bits(2, 0);
        cases.push_back({"OversubscribedLengths", w.bytes(), 10, CLH5Base::kErrBadData});
    }
    {
        // Three code lengths of 2: one code pattern would lead nowhere.
        BitWriter w(10);
        w.bits(16, 1).bits(5, 3).bits(3, 2).bits(3, 2).bits(3, 2).bits(2, 0);
        cases.push_back({"IncompleteLengths", w.bytes(), 10, CLH5Base::kErrBadData});
    }
    {
        // A code length of 17 (seven ones beyond the escape).
        BitWriter w(10);
        w.bits(16, 1).bits(5, 1).bits(3, 7).bits(10, 0x3FF).bits(1, 0);
        cases.push_back({"CodeLengthAbove16", w.bytes(), 10, CLH5Base::kErrBadData});
    }
    {
        // A run of zero lengths past the end of the character-code table.
        BitWriter v(10);
        v.bits(16, 1).bits(5, 0).bits(5, 2)     // code-length code 2 only: runs of 20 + 9 bits
            .bits(9, 509).bits(9, 511);         // a run of 531 zeros in a table of 509
        cases.push_back({"ZeroRunPastTheTable", v.bytes(), 10, CLH5Base::kErrBadData});
    }
    return cases;
}

class Lh5DecompBadInput : public ::testing::TestWithParam<BadCase>
{
};

TEST_P(Lh5DecompBadInput, RefusesWithItsCode)
{
    const BadCase &c = GetParam();
    const Unpacked u = unpack(c.packed, c.capacity);
    EXPECT_EQ(u.result, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Lh5DecompBadInput, ::testing::ValuesIn(badCases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Lh5DecompBadInput, NullPointers)
{
    CLH5Decomp decomp;
    unsigned char out[4];
    EXPECT_EQ(decomp.Lh5Decomp(nullptr, 10, out, sizeof out), CLH5Base::kErrNullPointer);
    const Bytes p = pack(Bytes{1, 2, 3});
    EXPECT_EQ(decomp.Lh5Decomp(p.data(), p.size(), nullptr, 3), CLH5Base::kErrNullPointer);
}

// Truncated tables: every cut either decodes to the stated length with the overrun reported
// (missing bits read as zero) or is refused; nothing is read or written out of bounds.
class Lh5DecompTruncated : public ::testing::TestWithParam<int>
{
};

TEST_P(Lh5DecompTruncated, IsRefusedOrReportedAsOverrun)
{
    const Bytes in = recordLike(14476, 4);
    const Bytes full = pack(in);
    const int percent = GetParam();
    const std::size_t keep = percent < 0 ? full.size() + std::size_t(percent) : full.size() * std::size_t(percent) / 100;
    const Bytes cut(full.begin(), full.begin() + std::ptrdiff_t(keep));
    const Unpacked u = unpack(cut, in.size());
    if (u.result >= 0) {
        EXPECT_EQ(u.result, std::int32_t(in.size()));
        EXPECT_TRUE(u.overrun);
    } else {
        EXPECT_TRUE(u.result == CLH5Base::kErrBadData || u.result == CLH5Base::kErrWrongSize) << u.result;
    }
}

// Cut points: a percentage of the table, or (negative) that many bytes off its end.
INSTANTIATE_TEST_SUITE_P(CutPoints, Lh5DecompTruncated, ::testing::Values(0, 1, 5, 10, 25, 50, 75, 90, 99, -2, -1));

TEST(Lh5DecompGarbage, RandomTablesNeverOverrunTheirBuffers)
{
    std::mt19937 rng(20261214);
    int refused = 0;
    for (int round = 0; round < 2000; ++round) {
        Bytes packed = randomBytes(4 + rng() % 700, unsigned(rng()));
        const std::uint32_t length = rng() % 20000;
        packed[0] = 0;
        packed[1] = static_cast<unsigned char>(length >> 16);
        packed[2] = static_cast<unsigned char>(length >> 8);
        packed[3] = static_cast<unsigned char>(length);
        const Unpacked u = unpack(packed, length);
        ASSERT_TRUE(u.result == std::int32_t(length) || u.result == CLH5Base::kErrBadData) << u.result;
        refused += u.result < 0;
    }
    EXPECT_GT(refused, 0);
}

TEST(Lh5DecompGarbage, DamagedTablesNeverOverrunTheirBuffers)
{
    const Bytes in = recordLike(40000, 6);
    const Bytes good = pack(in);
    std::mt19937 rng(77);
    CLH5Decomp decomp;
    for (int round = 0; round < 500; ++round) {
        Bytes bad = good;
        for (int flips = 1 + int(rng() % 4); flips > 0; --flips)
            bad[4 + rng() % (bad.size() - 4)] ^= static_cast<unsigned char>(1u << (rng() % 8));
        const Unpacked u = unpack(decomp, bad, in.size());
        ASSERT_TRUE(u.result == std::int32_t(in.size()) || u.result == CLH5Base::kErrBadData) << u.result;
    }
    // The object is still sound after all that.
    EXPECT_EQ(unpack(decomp, good, in.size()).data, in);
}

} // namespace
