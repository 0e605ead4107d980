// Records from outside enter a library through one import: every way in gives a fault the same code and changes nothing.
#include "test_library_fixture.h"

#include <algorithm>

using namespace libtest;
using namespace NS_LibraryStore;

namespace {

// One fault of a record, made on a collected input-patch record (508 bytes, one variant).
struct Fault
{
    const char *name;
    std::int32_t expected;
    void (*spoil)(std::vector<std::uint8_t> &r);
    bool keepsSize; // the record keeps its length (the undo buffer takes only whole slots)
};

// One way a record from outside reaches the library.
struct Path
{
    const char *name;
    std::int32_t (*take)(CLibraryBase &lib, const std::vector<std::uint8_t> &r);
    bool wholeSlotsOnly;
};

void PrintTo(const Fault &f, std::ostream *os)
{
    *os << f.name;
}

void PrintTo(const Path &p, std::ostream *os)
{
    *os << p.name;
}

void renew(std::vector<std::uint8_t> &r)
{
    if (r.size() >= 4)
        NS_Utilities::setItem32(r.data() + (r.size() & ~std::size_t(3)) - 4,
                                mem_CalcCheckSumLong(r.data(), std::uint32_t(r.size())));
}

const Fault kFaults[] = {
    {"Tiny", kWrongSize, [](std::vector<std::uint8_t> &r) { r.resize(8); }, false},
    {"HeaderOnly", kWrongSize, [](std::vector<std::uint8_t> &r) { r.resize(24); renew(r); }, false},
    {"ShortByAWord", kWrongSize, [](std::vector<std::uint8_t> &r) { r.resize(504); renew(r); }, false},
    {"LongByAWord", kWrongSize, [](std::vector<std::uint8_t> &r) { r.resize(512); renew(r); }, false},
    {"Kind", kDifferentKind, [](std::vector<std::uint8_t> &r) { r[19] = 1; renew(r); }, true},
    {"Version", kWrongVersion, [](std::vector<std::uint8_t> &r) { r[17] = 1; renew(r); }, true},
    {"VersionBeforeChecksum", kWrongVersion, [](std::vector<std::uint8_t> &r) { r[17] = 7; r[300] ^= 1; }, true},
    {"Checksum", -2, [](std::vector<std::uint8_t> &r) { r[300] ^= 1; }, true},
};

const Path kPaths[] = {
    {"CheckRecord", [](CLibraryBase &l, const std::vector<std::uint8_t> &r) {
         return l.CheckRecord(r.data(), std::uint32_t(r.size()));
     }, false},
    {"ImportData", [](CLibraryBase &l, const std::vector<std::uint8_t> &r) {
         std::vector<std::uint8_t> target(l.GetDataSize());
         return l.ImportData(r.data(), std::uint32_t(r.size()), target.data(), std::uint32_t(target.size()));
     }, false},
    {"CheckSetDataValidity", [](CLibraryBase &l, const std::vector<std::uint8_t> &r) {
         return l.CheckSetDataValidity(r.data(), std::uint32_t(r.size()));
     }, false},
    {"SetData", [](CLibraryBase &l, const std::vector<std::uint8_t> &r) {
         return l.SetData(5, r.data(), std::uint32_t(r.size()), 0x1FFF, false);
     }, false},
    {"SetCurrentData", [](CLibraryBase &l, const std::vector<std::uint8_t> &r) {
         return l.SetCurrentData(0, 0, 0x1FFF, r.data(), std::uint32_t(r.size()), true);
     }, false},
    {"SetUndoData", [](CLibraryBase &l, const std::vector<std::uint8_t> &r) {
         return l.SetUndoData(kUndoRecall, r.data(), std::uint32_t(r.size()));
     }, true},
};

class OneImportPath : public LibraryFixture, public ::testing::WithParamInterface<std::tuple<Fault, Path>>
{
protected:
    std::vector<std::uint8_t> memory() const
    {
        std::vector<std::uint8_t> m(m_engine.scene);
        m.insert(m.end(), m_engine.library.begin(), m_engine.library.end());
        m.insert(m.end(), m_engine.work.begin(), m_engine.work.end());
        return m;
    }
};

TEST_P(OneImportPath, SameCodeAndNothingChanged)
{
    const auto &[fault, path] = GetParam();
    CLibraryBase &patches = lib(kLibInPatch);
    ASSERT_EQ(patches.GetDataSize(), 508u);
    ASSERT_EQ(patches.Store(0, 0, 3, 0x1FFF), 0);
    std::vector<std::uint8_t> r(patches.GetAddress(3), patches.GetAddress(3) + 508);
    ASSERT_EQ(patches.CheckRecord(r.data(), 508), 0);
    fault.spoil(r);
    const std::vector<std::uint8_t> sent = r;
    recordEvents();
    const std::vector<std::uint8_t> before = memory();

    EXPECT_EQ(path.take(patches, r), fault.expected);
    EXPECT_EQ(r, sent) << "the caller's record is only read";
    EXPECT_TRUE(memory() == before) << "a refused record changes nothing";
    EXPECT_FALSE(patches.HasValidData(5, false));
    EXPECT_TRUE(eventCodes().empty());
}

// Every fault on every path, except other lengths on the undo buffer, which takes whole slots only
// and refuses any other length as a caller's buffer size (-16) before it looks at the record.
std::vector<std::tuple<Fault, Path>> cases()
{
    std::vector<std::tuple<Fault, Path>> out;
    for (const Fault &f : kFaults)
        for (const Path &p : kPaths)
            if (f.keepsSize || !p.wholeSlotsOnly)
                out.emplace_back(f, p);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Faults, OneImportPath, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<std::tuple<Fault, Path>> &i) {
                             return std::string(std::get<0>(i.param).name) + "_" + std::get<1>(i.param).name;
                         });

// What the one import accepts every way in takes, and each stores or delivers the record it checked.
TEST_F(LibraryFixture, AcceptedRecordTakesEveryPath)
{
    CLibraryBase &patches = lib(kLibInPatch);
    ASSERT_EQ(patches.Store(0, 0, 3, 0x1FFF), 0);
    const std::vector<std::uint8_t> r(patches.GetAddress(3), patches.GetAddress(3) + 508);
    EXPECT_EQ(patches.CheckRecord(r.data(), 508), 0);
    EXPECT_EQ(patches.CheckSetDataValidity(r.data(), 508), 0);
    ASSERT_EQ(patches.SetData(5, r.data(), 508, 0x1FFF, false), 0);
    EXPECT_TRUE(std::equal(r.begin(), r.end(), patches.GetAddress(5)));
    EXPECT_EQ(patches.SetCurrentData(0, 0, 0x1FFF, r.data(), 508, true), 0);
    ASSERT_EQ(patches.SetUndoData(kUndoRecall, r.data(), 508), 0);
    std::vector<std::uint8_t> back(508);
    ASSERT_EQ(patches.GetUndoData(kUndoRecall, back.data(), 508), 0);
    EXPECT_EQ(back, r);
}

} // namespace
