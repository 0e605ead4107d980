// Records from outside: import checks, refusals that change nothing, validation into a work copy, version-0 setup records.
#include "common/testpaths.h"
#include "test_collections_fixture.h"

#include "console/engine/clibrarybase.h"

#include <fstream>
#include <iterator>
#include <sstream>

using namespace coltest;
using NS_Utilities::getItem16;
using NS_Utilities::getItem32;
using NS_Utilities::setItem16;

namespace {

struct FixtureCase
{
    std::string file;
    std::uint32_t collection = 0;
    std::uint16_t number = 0;
    std::int32_t set = 0;
    std::int32_t valid = 0;
};

void PrintTo(const FixtureCase &c, std::ostream *os)
{
    *os << c.file;
}

std::vector<FixtureCase> loadCases()
{
    std::vector<FixtureCase> cases;
    std::ifstream in(kalotest::path("KALO_TEST_DATA_DIR") + "/collections/refusals.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream s(line);
        FixtureCase c;
        s >> c.file >> c.collection >> c.number >> c.set >> c.valid;
        cases.push_back(c);
    }
    return cases;
}

std::vector<std::uint8_t> readFile(const std::string &name)
{
    std::ifstream in(kalotest::path("KALO_TEST_DATA_DIR") + "/collections/" + name, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class RecordFixtures : public CollectionFixture, public ::testing::WithParamInterface<FixtureCase>
{
};

// Each fixture gets its result; the caller's bytes are never written, and a refused record
// changes nothing in the memory.
TEST_P(RecordFixtures, ResultAndNothingChangedOnRefusal)
{
    const FixtureCase c = GetParam();
    const std::vector<std::uint8_t> data = readFile(c.file);
    ASSERT_FALSE(data.empty()) << c.file;
    std::vector<std::uint8_t> copy = data;
    CCollectionBase &k = col(c.collection);
    const std::vector<std::uint8_t> before = snapshot();

    EXPECT_EQ(k.CheckSetDataValidity(copy.data(), std::uint32_t(copy.size())), c.valid);
    EXPECT_EQ(copy, data) << "validation writes into its own copy";
    EXPECT_EQ(snapshot(), before) << "validation delivers nothing";

    EXPECT_EQ(k.SetCurrentData(0, c.number, 0x1FFF, copy.data(), std::uint32_t(copy.size()), true), c.set);
    EXPECT_EQ(copy, data);
    if (c.set != 0) {
        EXPECT_EQ(snapshot(), before);
        EXPECT_TRUE(dirtyElements().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RecordFixtures, ::testing::ValuesIn(loadCases()));

TEST(RecordFixtureList, AllPresent)
{
    EXPECT_EQ(loadCases().size(), 15u);
}

using CollectionImport = CollectionFixture;

// A checksum off by one is refused before any conversion; a version with no item list before the
// checksum is computed.
TEST_F(CollectionImport, ChecksAndTheirOrder)
{
    CCollectionBase &eq = col(NS_CollectionDesc::kInEQ);
    std::vector<std::uint8_t> r = collect(NS_CollectionDesc::kInEQ, 5);
    std::vector<std::uint8_t> target(eq.GetWorkSize(), 0xAA);
    const std::vector<std::uint8_t> untouched = target;
    r[55] += 1;
    EXPECT_EQ(eq.ImportData(r.data(), 56, target.data(), std::uint32_t(target.size())), -2);
    setItem16(r.data() + 16, 7); // beyond the table, and the checksum is wrong as well
    EXPECT_EQ(eq.ImportData(r.data(), 56, target.data(), std::uint32_t(target.size())), -9);
    EXPECT_EQ(target, untouched);
    setItem16(r.data() + 16, 0);
    renew(r);
    EXPECT_EQ(eq.ImportData(r.data(), 56, target.data(), 40), -16) << "target too small";
    EXPECT_EQ(eq.ImportData(nullptr, 56, target.data(), 56), -2);
    EXPECT_EQ(eq.ImportData(r.data(), 56, target.data(), 56), 0);
    EXPECT_TRUE(std::equal(r.begin(), r.end(), target.begin()));
    EXPECT_FALSE(eq.WasConverted());
    EXPECT_EQ(eq.SetCurrentData(0, 5, 0x1FFF, nullptr, 56, true), -2);
}

// A version-0 setup record of 1414 bytes imports into a 1416-byte version-1 record: the external
// converter settings come back as 0, the checksum is renewed and the converted flag is set.
TEST_F(CollectionImport, SetupVersion0IsConverted)
{
    CElement *xr = el("kSetupXR412");
    CElement *rkx = el("kRKXSetup");
    const std::uint32_t port = par("kSetupXR412", "kXR412Port");
    const std::uint32_t rkxPort = par("kRKXSetup", "kRKXPort");
    const std::uint32_t rkxOut = par("kRKXSetup", "kRKXOutPort");
    const std::uint32_t pref = par("kSetupPreference", "kPreference");
    ASSERT_EQ(xr->SetIndParam(0, port, 3, 0, kPreviewCurrent), 0);
    ASSERT_EQ(el("kSetupPreference")->SetIndParam(38, pref, 1, 0, kPreviewCurrent), 0);
    const std::vector<std::uint8_t> v1 = collect(NS_CollectionDesc::kSetup, 0);

    // The same settings as a version-0 record: first 1404 bytes as version 1, then the checksum
    // item, the external converter items (overwritten by the checksum word at 1408) and the port.
    std::vector<std::uint8_t> v0(v1.begin(), v1.begin() + 1404);
    v0.resize(1414, 0);
    setItem16(v0.data() + 16, 0);
    v0[1412] = 9;
    renew(v0);
    ASSERT_EQ(getItem32(v0.data() + 1408), mem_CalcCheckSumLong(v0.data(), 1412));

    ASSERT_EQ(xr->SetIndParam(0, port, 5, 0, kPreviewCurrent), 0);
    ASSERT_EQ(el("kSetupPreference")->SetIndParam(38, pref, 0, 0, kPreviewCurrent), 0);
    ASSERT_EQ(rkx->SetIndParam(0, rkxPort, 7, 0, kPreviewCurrent), 0);
    ASSERT_EQ(rkx->SetIndParam(0, rkxOut, 6, 0, kPreviewCurrent), 0);
    clearDirty();

    CCollectionBase &setup = col(NS_CollectionDesc::kSetup);
    ASSERT_EQ(setup.CheckSetDataValidity(v0.data(), 1414), 0);
    EXPECT_TRUE(setup.WasConverted());
    const std::uint8_t *w = setup.GetWorkBuffer();
    EXPECT_EQ(getItem16(w + 16), 1) << "converted to the version-1 layout";
    EXPECT_EQ(w[1408], 0);
    EXPECT_TRUE(CCollectionBase::CheckSumValid(w, 1416));

    ASSERT_EQ(setup.SetCurrentData(0, 0, 0x1FFF, v0.data(), 1414, true), 0);
    EXPECT_TRUE(setup.WasConverted());
    EXPECT_EQ(xr->GetIndParam(0, port, true, kPreviewCurrent), 3);
    EXPECT_EQ(el("kSetupPreference")->GetIndParam(38, pref, true, kPreviewCurrent), 1);
    EXPECT_EQ(rkx->GetIndParam(0, rkxPort, true, kPreviewCurrent), 0);
    EXPECT_EQ(rkx->GetIndParam(0, rkxOut, true, kPreviewCurrent), 0);

    // A current-version record clears the flag again.
    ASSERT_EQ(setup.SetCurrentData(0, 0, 0x1FFF, v1.data(), 1416, true), 0);
    EXPECT_FALSE(setup.WasConverted());
    EXPECT_EQ(xr->GetIndParam(0, port, true, kPreviewCurrent), 3);
}

TEST(SetupConverter, RefusesSizesThatDoNotFit)
{
    std::vector<std::uint8_t> src(1414, 0x11), dst(1416, 0xEE);
    EXPECT_EQ(SetupElements0Converter(src.data(), 1414, dst.data(), 1416), 0);
    EXPECT_EQ(dst[1403], 0x11);
    EXPECT_EQ(dst[1404], 0x00);
    EXPECT_EQ(getItem16(dst.data() + 16), 1);
    EXPECT_TRUE(CCollectionBase::CheckSumValid(dst.data(), 1416));
    std::vector<std::uint8_t> big(4000, 0x11);
    dst.assign(1416, 0xEE);
    EXPECT_EQ(SetupElements0Converter(big.data(), 4000, dst.data(), 1416), -6) << "would write past the target";
    EXPECT_EQ(dst, std::vector<std::uint8_t>(1416, 0xEE));
    EXPECT_EQ(SetupElements0Converter(src.data(), 8, dst.data(), 1416), -6);
    EXPECT_EQ(SetupElements0Converter(nullptr, 1414, dst.data(), 1416), -2);
}

// Test lists: element 0's module count (which validation corrects), and a kind with an older
// version that has no converter.
constexpr CollectionItem kModuleItems[] = {
    {274, 1, 0, 3, 0, 0xD800}, {275, 1, 0, 0, 0, 0x9800}, {276, 1, 0, 0, 0, 0x9800},
    {277, 1, 0, 0, 0, 0xD800}, {0, 1, 0, 1, 0, 0xC800},   {284, 1, 0, 0, 0, 0x1800},
};
constexpr ItemList kModuleList{6, kModuleItems};
constexpr VersionEntry kModuleRow[] = {{&kModuleList, nullptr}};
constexpr std::uint32_t kModuleDesc[7] = {0, 38, 0, 0, 0, (1u << 16) | 30, 0};
// Versions 0 and 1 with the same list, no converter; records are collected in version 1.
constexpr VersionEntry kNoConverterRow[] = {{&kModuleList, nullptr}, {&kModuleList, nullptr}};
constexpr std::uint32_t kNoConverterDesc[7] = {1, (1u << 16) | 39, 0, 0, 0, (1u << 16) | 30, 0};

class TestLists : public CollectionFixture
{
protected:
    void prepare() override
    {
        m_testRowA = kModuleRow;
        m_testRowB = kNoConverterRow;
    }
};

TEST_F(TestLists, ValidationCorrectsTheWorkCopyOnly)
{
    CCollectionBase c;
    ASSERT_EQ(c.Initialize(mixer(), kModuleDesc, 30), 0);
    ASSERT_EQ(c.GetDataSize(), 28u);
    std::vector<std::uint8_t> r(28);
    ASSERT_EQ(c.GetCurrentData(0, 0, r.data(), 28, false), 0);
    setItem16(r.data() + 20, 70); // more input modules than the maximum of 64
    setItem16(r.data() + 22, 12);
    renew(r);
    const std::vector<std::uint8_t> sent = r;
    ASSERT_EQ(c.CheckSetDataValidity(r.data(), 28), 0);
    EXPECT_EQ(r, sent) << "the caller's record is not written";
    EXPECT_EQ(getItem16(c.GetWorkBuffer() + 20), 64);
    EXPECT_TRUE(CCollectionBase::CheckSumValid(c.GetWorkBuffer(), 28)) << "the copy's checksum is renewed";

    ASSERT_EQ(c.SetCurrentData(0, 0, 0x1FFF, r.data(), 28, true), 0);
    EXPECT_EQ(r, sent);
    EXPECT_EQ(m_engine.el(0)->GetIndParam(0, 0, true, kPreviewCurrent), 64) << "the corrected copy is delivered";
    EXPECT_EQ(m_engine.el(0)->GetIndParam(0, 1, true, kPreviewCurrent), 12);

    setItem16(r.data() + 22, 25); // bus modules: maximum 24, no correction
    renew(r);
    EXPECT_EQ(c.CheckSetDataValidity(r.data(), 28), -1);
}

TEST_F(TestLists, OlderVersionWithoutConverterIsRefused)
{
    CCollectionBase c;
    ASSERT_EQ(c.Initialize(mixer(), kNoConverterDesc, 30), 0);
    std::vector<std::uint8_t> r(28);
    ASSERT_EQ(c.GetCurrentData(0, 0, r.data(), 28, false), 0);
    EXPECT_EQ(getItem16(r.data() + 16), 1);
    setItem16(r.data() + 16, 0);
    renew(r);
    const std::vector<std::uint8_t> before = snapshot();
    EXPECT_EQ(c.SetCurrentData(0, 0, 0x1FFF, r.data(), 28, true), -9);
    EXPECT_EQ(c.CheckSetDataValidity(r.data(), 28), -9);
    setItem16(r.data() + 16, 2); // beyond the highest version
    renew(r);
    EXPECT_EQ(c.SetCurrentData(0, 0, 0x1FFF, r.data(), 28, true), -9);
    EXPECT_EQ(snapshot(), before);
}

// A library kind whose records have an older version with a converter: the converter marks what it
// converted by counting one more bus module.
std::int32_t markingConverter(const void *source, std::uint32_t sourceSize, void *target, std::uint32_t targetSize)
{
    if (sourceSize != 28 || targetSize < 28)
        return -6;
    auto *t = static_cast<std::uint8_t *>(target);
    std::memcpy(t, source, 28);
    setItem16(t + 16, 1);
    setItem16(t + 22, std::uint16_t(getItem16(t + 22) + 1));
    CCollectionBase::WriteCheckSum(t, 28);
    return 0;
}
constexpr VersionEntry kConverterRow[] = {{&kModuleList, &markingConverter}, {&kModuleList, nullptr}};
// Entries 0-3, no read-only entry, one variant; recall undo (0x10), channel divisor 1, channel 30.
constexpr std::uint32_t kConverterLibraryDesc[2 + 7] = {
    3, 1, 1, (1u << 16) | 38, 0, 0, 0, (0x10u << 24) | (1u << 16) | 30, 0};

class ConverterLists : public CollectionFixture
{
protected:
    void prepare() override { m_testRowA = kConverterRow; }
};

// A library record of an older version takes the converter on every way in, as a collection's does.
TEST_F(ConverterLists, LibraryRecordsOfAnOlderVersionAreConvertedOnEveryPath)
{
    CLibraryBase lib;
    ASSERT_EQ(lib.Initialize(mixer(), kConverterLibraryDesc, 30), 0);
    ASSERT_EQ(lib.GetDataSize(), 28u);
    std::vector<std::uint8_t> r(28);
    ASSERT_EQ(lib.GetCurrentData(0, 0, r.data(), 28, false), 0);
    ASSERT_EQ(getItem16(r.data() + 16), 1);
    setItem16(r.data() + 16, 0);
    setItem16(r.data() + 22, 12);
    renew(r);
    const std::vector<std::uint8_t> sent = r;

    EXPECT_EQ(lib.CheckRecord(r.data(), 28), 0);
    ASSERT_EQ(lib.SetData(1, r.data(), 28, 0x1FFF, false), 0);
    EXPECT_TRUE(lib.WasConverted());
    EXPECT_EQ(getItem16(lib.GetAddress(1) + 16), 1) << "stored in the current version";
    EXPECT_EQ(getItem16(lib.GetAddress(1) + 22), 13);
    EXPECT_TRUE(lib.HasValidData(1, true));

    ASSERT_EQ(lib.SetCurrentData(0, 0, 0x1FFF, r.data(), 28, true), 0);
    EXPECT_EQ(m_engine.el(0)->GetIndParam(0, 1, true, kPreviewCurrent), 13) << "the converted record is delivered";

    ASSERT_EQ(lib.SetUndoData(NS_LibraryStore::kUndoRecall, r.data(), 28), 0);
    std::vector<std::uint8_t> undo(28);
    ASSERT_EQ(lib.GetUndoData(NS_LibraryStore::kUndoRecall, undo.data(), 28), 0);
    EXPECT_EQ(getItem16(undo.data() + 16), 1);
    EXPECT_EQ(getItem16(undo.data() + 22), 13);
    EXPECT_EQ(r, sent) << "the caller's record is only read";
}

TEST_F(CollectionImport, OperationsBeforeInitialize)
{
    CCollectionBase c;
    std::vector<std::uint8_t> r(64);
    EXPECT_EQ(c.GetCurrentData(0, 0, r.data(), 64, false), -3);
    EXPECT_EQ(c.SetCurrentData(0, 0, 0x1FFF, r.data(), 56, true), -3);
    EXPECT_EQ(c.CheckSetDataValidity(r.data(), 56), -3);
    EXPECT_EQ(c.DeliverFactoryData(0), -3);
    EXPECT_EQ(c.CollectParams(0, 0, 0), -3);
    EXPECT_EQ(c.GetCurrentDataAddress(0), nullptr);
    EXPECT_EQ(c.Initialize(nullptr, gCollectionDesc + 1, 0), -3);
    // Sizes and banks checked by the initialised collections.
    EXPECT_EQ(col(NS_CollectionDesc::kInEQ).GetCurrentData(0, 0, r.data(), 55, false), -1);
    EXPECT_EQ(col(NS_CollectionDesc::kUserDefine).CollectParams(0, 4, 0), -1);
    EXPECT_EQ(col(NS_CollectionDesc::kUserDefine).CollectParams(0, 3, 0), 0);
    EXPECT_TRUE(CCollectionBase::CheckSumValid(col(NS_CollectionDesc::kUserDefine).GetWorkBuffer(), 176));
    // A record holds one bank: the every-bank number is refused.
    std::vector<std::uint8_t> remote(3736);
    EXPECT_EQ(col(NS_CollectionDesc::kMIDIRemote).GetCurrentData(0, NS_Collection::kWholeElements, remote.data(), 3736,
                                                                 false), -1);
    ASSERT_EQ(col(NS_CollectionDesc::kMIDIRemote).GetCurrentData(0, 1, remote.data(), 3736, false), 0);
    EXPECT_EQ(col(NS_CollectionDesc::kMIDIRemote).SetCurrentData(0, NS_Collection::kWholeElements, 0x1FFF,
                                                                 remote.data(), 3736, true), -1);
    EXPECT_EQ(col(NS_CollectionDesc::kMIDIRemote).DeliverParamsFromBuffer(0, NS_Collection::kWholeElements, 0x1FFF,
                                                                          remote.data(), true), -1);
}

// User-defined key settings are not range-checked; everything else is.
TEST_F(CollectionImport, UserDefineItemsAreNotChecked)
{
    std::vector<std::uint8_t> r = collect(NS_CollectionDesc::kUserDefine, 1);
    r[20] = 200; // kUdefFunc, maximum 28
    renew(r);
    EXPECT_EQ(col(NS_CollectionDesc::kUserDefine).CheckSetDataValidity(r.data(), 176), 0);
    std::vector<std::uint8_t> g = collect(NS_CollectionDesc::kGEQCol, 1);
    NS_Utilities::setItem16(g.data() + 22, 0x7FFF); // a gain far above its maximum
    renew(g);
    EXPECT_EQ(col(NS_CollectionDesc::kGEQCol).CheckSetDataValidity(g.data(), 88), -1);
}

} // namespace
