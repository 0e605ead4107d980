// Library data in and out of the console memory API and the library back ends, over the real engine.
#include "apifixture.h"

#include "console/engine/ccollectionbase.h"
#include "console/engine/clibrarybase.h"
#include "console/engine/cplugin.h"
#include "console/engine/librarymapnames_p.h"
#include "console/memapi/ilibaccessor.h"
#include "console/memapi/libaccessfile.h"
#include "console/memapi/libaccessmapi.h"

#include <QtCore/QDateTime>
#include <QtCore/QMutexLocker>

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <vector>

using namespace apitest;
using Bytes = std::vector<unsigned char>;

namespace {

constexpr HRes kFail = E_FAIL;

class LibDataTest : public ApiFixture
{
protected:
    CLibraryBase *lib(int id) { return console().mixer()->GetLibrary(std::uint32_t(id)); }
    CCollectionBase *collection(int id) { return console().mixer()->GetCollections()[-id - 1]; }
    CPlugin *plugin() { return console().mixer()->plugin(); }

    // The entry's bytes through the API (empty when refused).
    Bytes read(int library, int number)
    {
        int size = 0;
        if (api().MAPI_getLibData(false, library, short(number), 0, nullptr, 0, &size) == kFail && size == 0)
            return {};
        Bytes b(std::size_t(size > 0 ? size : 4096));
        if (api().MAPI_getLibData(false, library, short(number), 0, b.data(), int(b.size()), nullptr) != S_OK)
            return {};
        return b;
    }
    // The first entry after the read-only presets, and one that holds data (a preset).
    std::uint16_t firstFree(int id) { return std::uint16_t(lib(id)->GetReadOnlyMax() + 1); }
    std::uint16_t preset(int id) { return std::uint16_t(lib(id)->GetReadOnlyMax()); }
    static void reseal(Bytes &record, std::uint32_t size) { CCollectionBase::WriteCheckSum(record.data(), size); }
};

// --- library ids -------------------------------------------------------------------------------------

class LibIdRange : public LibDataTest, public ::testing::WithParamInterface<int>
{
};

// An id outside 0-11, 1965 and -1 ... -19 is refused before any table is looked at (the collection
// and library arrays have room for 32 entries, so ids just outside would otherwise read them).
TEST_P(LibIdRange, UnknownIdIsRefusedEverywhere)
{
    const int id = GetParam();
    Bytes buffer(20000, 0xAB);
    int size = 77;
    EXPECT_EQ(api().MAPI_getLibData(false, id, 0, 0, buffer.data(), int(buffer.size()), &size), kFail);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(buffer[0], 0xAB);
    EXPECT_EQ(api().MAPI_setLibData(id, 0, 0, buffer.data(), int(buffer.size()), false), kFail);
    EXPECT_EQ(api().MAPI_setLibData(id, 0, 0, nullptr, 0, false), kFail);
    IMemAPI::TLibData data;
    data.dataSize = 5;
    QObject *object = reinterpret_cast<QObject *>(&data);
    EXPECT_EQ(api().MAPI_getLibInfo(id, 0, &object, &data, false, 0), kFail);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(data.dataSize, 0u);
}

INSTANTIATE_TEST_SUITE_P(Ids, LibIdRange, ::testing::Values(12, 13, 31, 32, 1964, 1966, 65535, -20, -21, -32, -33,
                                                            INT_MIN, INT_MAX));

class LibIdKnown : public LibDataTest, public ::testing::WithParamInterface<int>
{
};

// Every id of the range answers its facts.
TEST_P(LibIdKnown, KnownIdAnswersItsFacts)
{
    IMemAPI::TLibData data;
    EXPECT_EQ(api().MAPI_getLibInfo(GetParam(), 0, nullptr, &data, false, 0), S_OK);
    EXPECT_GT(data.dataSize, 0u);
}

INSTANTIATE_TEST_SUITE_P(Ids, LibIdKnown, ::testing::Values(0, 1, 5, 11, 1965, -1, -7, -19));

// --- library facts -----------------------------------------------------------------------------------

TEST_F(LibDataTest, LibraryFactsComeFromTheLibrary)
{
    for (int id = 0; id <= 11; ++id) {
        SCOPED_TRACE(id);
        IMemAPI::TLibData data;
        ASSERT_EQ(api().MAPI_getLibInfo(id, 0, nullptr, &data, false, 0), S_OK);
        EXPECT_EQ(data.first, lib(id)->GetLibNumMin());
        EXPECT_EQ(data.last, lib(id)->GetLibNumMax());
        EXPECT_EQ(data.readOnlyLast, lib(id)->GetReadOnlyMax());
        EXPECT_EQ(data.dataSize, lib(id)->GetDataSize());
    }
    // Neither facts nor an object asked for.
    EXPECT_EQ(api().MAPI_getLibInfo(3, 0, nullptr, nullptr, false, 0), kFail);
}

TEST_F(LibDataTest, CollectionFactsComeFromTheCollection)
{
    for (int id = -1; id >= -19; --id) {
        SCOPED_TRACE(id);
        IMemAPI::TLibData data;
        ASSERT_EQ(api().MAPI_getLibInfo(id, 0, nullptr, &data, false, 0), S_OK);
        EXPECT_EQ(data.first, 0);
        EXPECT_EQ(data.last, collection(id)->GetNumBanks());
        EXPECT_EQ(data.readOnlyLast, 0);
        EXPECT_EQ(data.dataSize, collection(id)->GetDataSize());
    }
}

struct PluginFacts
{
    unsigned char fileId;
    std::uint16_t first;
    std::uint16_t last;
};

class PluginFactsTest : public LibDataTest, public ::testing::WithParamInterface<PluginFacts>
{
};

// The file id of a plug-in card file names its card: 242-244 cards 1-3, anything else card 0.
TEST_P(PluginFactsTest, FileIdNamesTheCard)
{
    const PluginFacts c = GetParam();
    IMemAPI::TLibData data;
    ASSERT_EQ(api().MAPI_getLibInfo(1965, 0, nullptr, &data, false, c.fileId), S_OK);
    EXPECT_EQ(data.first, c.first);
    EXPECT_EQ(data.last, c.last);
    EXPECT_EQ(data.readOnlyLast, 1);
    EXPECT_EQ(data.dataSize, 1272u);
}

INSTANTIATE_TEST_SUITE_P(FileIds, PluginFactsTest,
                         ::testing::Values(PluginFacts{243, 1024, 1524}, PluginFacts{242, 512, 1012},
                                           PluginFacts{244, 1536, 2036}, PluginFacts{0, 0, 500},
                                           PluginFacts{241, 0, 500}, PluginFacts{245, 0, 500}));

// --- plug-in card store ------------------------------------------------------------------------------

TEST_F(LibDataTest, PluginEntryNamesCardAndScene)
{
    Bytes card(1272);
    for (std::size_t i = 0; i < card.size(); ++i)
        card[i] = std::uint8_t(i * 7 + 3);
    ASSERT_EQ(plugin()->SetData(6, 2, card.data(), true), 0); // scene 6 of card 2

    Bytes out(1272);
    int size = 0;
    ASSERT_EQ(api().MAPI_getLibData(false, 1965, 1030, 0, out.data(), int(out.size()), &size), S_OK);
    EXPECT_EQ(out, card);
    EXPECT_EQ(size, 1272);

    // Too small a buffer is refused and left alone.
    Bytes small(1000, 0xEE);
    EXPECT_EQ(api().MAPI_getLibData(false, 1965, 1030, 0, small.data(), int(small.size()), nullptr), kFail);
    EXPECT_EQ(small, Bytes(1000, 0xEE));
    // Scenes past 500 and cards past 3 do not exist.
    EXPECT_EQ(api().MAPI_getLibData(false, 1965, 501, 0, out.data(), int(out.size()), nullptr), kFail);
    EXPECT_EQ(api().MAPI_getLibData(false, 1965, 2048, 0, out.data(), int(out.size()), nullptr), kFail);
    EXPECT_EQ(api().MAPI_getLibData(false, 1965, -1, 0, out.data(), int(out.size()), nullptr), kFail);
}

TEST_F(LibDataTest, PluginEntryIsWrittenClearedAndSizeChecked)
{
    Bytes card(1272, 0x5A);
    EXPECT_EQ(api().MAPI_setLibData(1965, 512 + 9, 0, card.data(), int(card.size()), false), S_OK);
    Bytes out(1272);
    ASSERT_EQ(plugin()->GetData(9, 1, out.data()), 0);
    EXPECT_EQ(out, card);

    EXPECT_EQ(api().MAPI_setLibData(1965, 512 + 9, 0, card.data(), 1271, false), -6);
    EXPECT_EQ(api().MAPI_setLibData(1965, 512 + 9, 0, card.data(), 1000, false), -6);
    ASSERT_EQ(plugin()->GetData(9, 1, out.data()), 0);
    EXPECT_EQ(out, card);

    EXPECT_EQ(api().MAPI_setLibData(1965, 512 + 9, 0, nullptr, 0, false), S_OK);
    ASSERT_EQ(plugin()->GetData(9, 1, out.data()), 0);
    EXPECT_EQ(out, Bytes(1272, 0));
    EXPECT_EQ(api().MAPI_setLibData(1965, 4 * 512, 0, card.data(), 1272, false), -3);
}

// --- library entries ---------------------------------------------------------------------------------

TEST_F(LibDataTest, EmptyEntryClearedWithSizeZeroSucceeds)
{
    for (int id = 0; id <= 11; ++id) {
        SCOPED_TRACE(id);
        const std::uint16_t free = firstFree(id);
        ASSERT_FALSE(lib(id)->HasValidData(free, false));
        EXPECT_EQ(api().MAPI_setLibData(id, short(free), 0, nullptr, 0, false), S_OK);
        EXPECT_FALSE(lib(id)->HasValidData(free, false));
    }
}

TEST_F(LibDataTest, EntryRoundTripAndClear)
{
    for (int id = 0; id <= 11; ++id) {
        SCOPED_TRACE(id);
        const Bytes record = read(id, preset(id));
        ASSERT_FALSE(record.empty());
        const std::uint16_t free = firstFree(id);
        // A record from an entry is taken back whole by another entry.
        const std::uint32_t recordSize = lib(id)->GetDataSize(record[19]);
        ASSERT_EQ(api().MAPI_setLibData(id, short(free), 0, record.data(), int(recordSize), false), S_OK);
        EXPECT_TRUE(lib(id)->HasValidData(free, false));
        EXPECT_EQ(read(id, free), record);
        // Size 0 clears it again, protected or not (what the console sends is taken).
        ASSERT_EQ(lib(id)->SetProtect(free, true, 0), 0);
        EXPECT_EQ(api().MAPI_setLibData(id, short(free), 0, nullptr, 0, false), S_OK);
        EXPECT_FALSE(lib(id)->HasValidData(free, false));
    }
}

TEST_F(LibDataTest, EntryReadRefusesShortBufferAndMissingBuffer)
{
    const int id = 7;
    const std::uint32_t size = lib(id)->GetDataSize();
    Bytes small(size - 1, 0xCD);
    EXPECT_EQ(api().MAPI_getLibData(false, id, short(preset(id)), 0, small.data(), int(small.size()), nullptr), kFail);
    EXPECT_EQ(api().MAPI_getLibData(false, id, short(preset(id)), 0, small.data(), -1, nullptr), kFail);
    int dataSize = 0;
    EXPECT_EQ(api().MAPI_getLibData(false, id, short(preset(id)), 0, nullptr, 0, &dataSize), kFail);
    EXPECT_EQ(dataSize, int(size));
    EXPECT_EQ(api().MAPI_getLibData(false, id, -5, 0, small.data(), int(small.size()), nullptr), kFail);
}

// The offset of a value that, set to `value` and resealed, makes the record fail the range checks
// of the library (CheckSetDataValidity) while it still passes the import (ImportData); -1 if none.
template <typename Check>
int findOutOfRangeByte(Bytes record, std::uint32_t size, Check check)
{
    for (std::uint32_t at = 20; at + 4 < size; ++at) {
        Bytes r = record;
        r[at] = 0xFF;
        CCollectionBase::WriteCheckSum(r.data(), size);
        if (check(r) == -1)
            return int(at);
    }
    return -1;
}

// A record whose checksum is right but whose values lie outside their ranges is refused whole.
TEST_F(LibDataTest, EntryWithOutOfRangeValueIsRefusedAndEntryKept)
{
    const int id = 7; // gate library
    const Bytes record = read(id, preset(id));
    ASSERT_FALSE(record.empty());
    const std::uint32_t size = lib(id)->GetDataSize(record[19]);
    const int at = findOutOfRangeByte(record, size, [&](const Bytes &r) {
        return lib(id)->CheckSetDataValidity(r.data(), size);
    });
    ASSERT_GE(at, 0);
    Bytes bad = record;
    bad[std::size_t(at)] = 0xFF;
    reseal(bad, size);
    ASSERT_EQ(lib(id)->CheckRecord(bad.data(), size), 0); // the import alone would take it

    const std::uint16_t free = firstFree(id);
    EXPECT_EQ(api().MAPI_setLibData(id, short(free), 0, bad.data(), int(size), false), -1);
    EXPECT_FALSE(lib(id)->HasValidData(free, false));

    // An entry that holds data keeps it.
    ASSERT_EQ(api().MAPI_setLibData(id, short(free), 0, record.data(), int(size), false), S_OK);
    EXPECT_EQ(api().MAPI_setLibData(id, short(free), 0, bad.data(), int(size), false), -1);
    EXPECT_EQ(read(id, free), record);
}

// Entries are handed out in buffers of the library's largest record: a record in a larger buffer
// is taken by its own size; a buffer shorter than its record is refused.
TEST_F(LibDataTest, EntryInLargerBufferIsTakenAndShortOneRefused)
{
    const int id = 3;
    Bytes record = read(id, preset(id));
    ASSERT_FALSE(record.empty());
    const std::uint32_t size = lib(id)->GetDataSize(record[19]);
    const std::uint16_t free = firstFree(id);
    EXPECT_LT(api().MAPI_setLibData(id, short(free), 0, record.data(), int(size - 4), false), 0);
    EXPECT_EQ(api().MAPI_setLibData(id, short(free), 0, record.data(), 10, false), -6);
    EXPECT_EQ(api().MAPI_setLibData(id, short(free), 0, nullptr, int(size), false), -2);
    EXPECT_EQ(api().MAPI_setLibData(id, short(free), 0, record.data(), -1, false), kFail);
    EXPECT_FALSE(lib(id)->HasValidData(free, false));

    record.resize(size + 8, 0xEE);
    EXPECT_EQ(api().MAPI_setLibData(id, short(free), 0, record.data(), int(size + 8), false), S_OK);
    record.resize(size);
    Bytes stored = read(id, free);
    stored.resize(size);
    EXPECT_EQ(stored, record);
}

// --- current data -----------------------------------------------------------------------------------

struct CurrentCase
{
    int library;
    int number;
    std::uint16_t variant;
    std::uint16_t channel;
};

class CurrentDataTest : public LibDataTest, public ::testing::WithParamInterface<CurrentCase>
{
};

// Past a library's last entry, numbers address the current data of the mapping row that holds
// them; reading and writing meet the same channel.
TEST_P(CurrentDataTest, NumberAddressesRowVariantAndChannel)
{
    const CurrentCase c = GetParam();
    CLibraryBase *l = lib(c.library);
    Bytes expected(l->GetDataSize());
    ASSERT_EQ(l->GetCurrentData(c.variant, c.channel, expected.data(), std::uint32_t(expected.size()), false), 0);
    const Bytes got = read(c.library, c.number);
    EXPECT_EQ(got, expected);

    // Written back into the same place: accepted, and the channel reads the same.
    const std::uint32_t size = l->GetDataSize(expected[19]);
    EXPECT_EQ(api().MAPI_setLibData(c.library, short(c.number), 0, got.data(), int(size), false), S_OK);
    EXPECT_EQ(read(c.library, c.number), expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, CurrentDataTest,
                         ::testing::Values(CurrentCase{7, 512, 0, 0}, CurrentCase{7, 520, 0, 8},
                                           CurrentCase{8, 512 + 40, 0, 40}, CurrentCase{8, 768 + 3, 1, 3},
                                           CurrentCase{8, 1030, 2, 6}, CurrentCase{8, 1280 + 3, 3, 3},
                                           CurrentCase{4, 768, 0, 0}, CurrentCase{4, 1024 + 7, 1, 7},
                                           CurrentCase{6, 1280 + 1, 2, 1}, CurrentCase{0, 512, 0, 0}));

// A matrix record is smaller than the output libraries' largest record: what MAPI_getLibData
// hands out in a buffer of the data size goes back in with that size, as entry and as current data.
TEST_F(LibDataTest, SmallerVariantRoundTripsInDataSizedBuffer)
{
    for (const int id : {4, 6}) {
        SCOPED_TRACE(id);
        int dataSize = 0;
        const int number = 1024 + 2; // matrix 2: variant 1
        const Bytes current = read(id, number);
        ASSERT_EQ(api().MAPI_getLibData(false, id, short(number), 0, nullptr, 0, &dataSize), kFail);
        ASSERT_EQ(current.size(), std::size_t(dataSize));
        ASSERT_EQ(current[19], 1);
        ASSERT_LT(lib(id)->GetDataSize(1), std::uint32_t(dataSize));
        EXPECT_EQ(api().MAPI_setLibData(id, short(number), 0, current.data(), dataSize, false), S_OK);

        const std::uint16_t free = firstFree(id);
        EXPECT_EQ(api().MAPI_setLibData(id, short(free), 0, current.data(), dataSize, false), S_OK);
        EXPECT_EQ(read(id, free), current);
    }
}

TEST_F(LibDataTest, NumberOutsideEveryRowIsRefused)
{
    Bytes buffer(lib(8)->GetDataSize());
    EXPECT_EQ(api().MAPI_getLibData(false, 8, 1290, 0, buffer.data(), int(buffer.size()), nullptr), kFail);
    EXPECT_EQ(api().MAPI_setLibData(8, 1290, 0, buffer.data(), int(buffer.size()), false), -3);
    EXPECT_EQ(api().MAPI_getLibData(false, 7, 512 + 48, 0, buffer.data(), int(buffer.size()), nullptr), kFail);
}

// --- collections --------------------------------------------------------------------------------------

TEST_F(LibDataTest, CollectionRecordRoundTripAndChecks)
{
    const int id = -1; // setup memory
    int size = 0;
    ASSERT_EQ(api().MAPI_getLibData(false, id, 512, 0, nullptr, 0, &size), S_OK);
    EXPECT_EQ(size, int(collection(id)->GetDataSize()));
    Bytes record(std::size_t(size), 0);
    ASSERT_EQ(api().MAPI_getLibData(false, id, 512, 0, record.data(), size, nullptr), S_OK);
    EXPECT_EQ(api().MAPI_setLibData(id, 512, 0, record.data(), size, false), S_OK);

    const int at = findOutOfRangeByte(record, std::uint32_t(size), [&](const Bytes &r) {
        return collection(id)->CheckSetDataValidity(r.data(), std::uint32_t(size));
    });
    ASSERT_GE(at, 0);
    Bytes bad = record;
    bad[std::size_t(at)] = 0xFF;
    reseal(bad, std::uint32_t(size));
    EXPECT_EQ(api().MAPI_setLibData(id, 512, 0, bad.data(), size, false), -1);
    Bytes after(std::size_t(size), 0);
    ASSERT_EQ(api().MAPI_getLibData(false, id, 512, 0, after.data(), size, nullptr), S_OK);
    EXPECT_EQ(after, record);

    // Banks past the collection's own do not exist.
    const int banks = int(collection(-2)->GetNumBanks());
    EXPECT_EQ(api().MAPI_getLibData(false, -2, short(512 + std::max(banks, 1)), 0, record.data(), size, nullptr),
              kFail);
}

// --- ranges that depend on another value of the record -------------------------------------------------

namespace Lib = NS_LibMap;

// A setup record whose fader start 1 has the record's type and port, judged while the memory holds
// another type.
struct DependentRangeCase
{
    const char *name;
    int recordType;
    int recordPort;
    int memoryType;
    int result;
};

void PrintTo(const DependentRangeCase &c, std::ostream *os)
{
    *os << c.name;
}

class DependentRangeTest : public LibDataTest, public ::testing::WithParamInterface<DependentRangeCase>
{
};

TEST_P(DependentRangeTest, IsJudgedByTheRecordsOwnValuesAndLeavesMemoryAlone)
{
    namespace Fs = Lib::P_kSetupFaderStart;
    const DependentRangeCase c = GetParam();
    constexpr unsigned int kNoSend = 0x1FFF & ~0x20u;
    ASSERT_EQ(api().MAPI_setIndParam(Lib::kSetupFaderStart, Fs::kFaderStartType, 0, 1, kNoSend, IMemAPI::kPostNone), S_OK);
    ASSERT_EQ(api().MAPI_setIndParam(Lib::kSetupFaderStart, Fs::kFaderStartParam1, 0, c.recordPort, kNoSend,
                                     IMemAPI::kPostNone),
              S_OK);
    const int id = -1; // setup memory
    const std::uint32_t size = collection(id)->GetDataSize();
    Bytes record(size, 0);
    ASSERT_EQ(api().MAPI_getLibData(false, id, 512, 0, record.data(), int(size), nullptr), S_OK);
    const std::int32_t inserted = collection(id)->InsertIndParamToBuf(Lib::kSetupFaderStart, Fs::kFaderStartType, 0,
                                                                      c.recordType, record.data(), size);
    ASSERT_TRUE(inserted == 0 || inserted == -4) << inserted; // -4: the record holds that type already
    reseal(record, size);

    ASSERT_EQ(api().MAPI_setIndParam(Lib::kSetupFaderStart, Fs::kFaderStartType, 0, c.memoryType, kNoSend,
                                     IMemAPI::kPostNone),
              S_OK);
    Bytes before(size, 0);
    ASSERT_EQ(api().MAPI_getLibData(false, id, 512, 0, before.data(), int(size), nullptr), S_OK);
    EXPECT_EQ(collection(id)->CheckSetDataValidity(record.data(), size), c.result);
    Bytes after(size, 0);
    ASSERT_EQ(api().MAPI_getLibData(false, id, 512, 0, after.data(), int(size), nullptr), S_OK);
    EXPECT_EQ(after, before) << "the check changed the memory";

    EXPECT_EQ(api().MAPI_setLibData(id, 512, 0, record.data(), int(size), false), c.result == 0 ? S_OK : c.result);
    if (c.result == 0) {
        EXPECT_EQ(api().MAPI_getIndParam(Lib::kSetupFaderStart, Fs::kFaderStartType, 0, false), c.recordType);
        EXPECT_EQ(api().MAPI_getIndParam(Lib::kSetupFaderStart, Fs::kFaderStartParam1, 0, false), c.recordPort);
    }
}

INSTANTIATE_TEST_SUITE_P(
    FaderStart, DependentRangeTest,
    ::testing::Values(DependentRangeCase{"PortOfType1WhileMemoryHasType0", 1, 5, 0, 0},
                      DependentRangeCase{"HighestPortOfType1WhileMemoryHasType3", 1, 12, 3, 0},
                      DependentRangeCase{"PortBeyondType3WhileMemoryHasType1", 3, 5, 1, -1},
                      DependentRangeCase{"PortBeyondType0WhileMemoryHasType1", 0, 12, 1, -1}),
    [](const ::testing::TestParamInfo<DependentRangeCase> &info) { return std::string(info.param.name); });

// --- back ends ----------------------------------------------------------------------------------------

class BackEndTest : public LibDataTest
{
protected:
    // The back ends and the engine are called as an information object calls them: under the API
    // lock, which the worker thread takes to scan the dirty marks these calls set.
    void SetUp() override
    {
        LibDataTest::SetUp();
        if (m_api)
            m_apiLock.emplace(&console().apiLock());
    }
    void TearDown() override
    {
        m_apiLock.reset();
        LibDataTest::TearDown();
    }
    void setParam(int element, int param, int channel, int value)
    {
        ASSERT_EQ(api().MAPI_setIndParam(short(element), short(param), short(channel), value,
                                         api().MAPI_dirtyAllFlags() & ~api().MAPI_vqFlags(), IMemAPI::kPostNone),
                  S_OK);
        ASSERT_EQ(api().MAPI_getIndParam(short(element), short(param), short(channel), false), value);
    }
    int param(int element, int param, int channel)
    {
        return api().MAPI_getIndParam(short(element), short(param), short(channel), false);
    }
    // The console's selected channel (0-63 inputs, 64-87 mixes, 88-95 matrices, 96-99 stereo).
    void select(int selected)
    {
        setParam(Lib::kBackupKeySelect, Lib::P_kBackupKeySelect::kKeySelectSelCh, 0, selected);
    }
    Bytes current(int id, int variant, int channel)
    {
        Bytes b(lib(id)->GetDataSize());
        EXPECT_EQ(lib(id)->GetCurrentData(std::uint16_t(variant), std::uint16_t(channel), b.data(),
                                          std::uint32_t(b.size()), false),
                  0);
        return b;
    }
    // The items of a record (between header and checksum).
    static Bytes items(const Bytes &record, std::uint32_t size)
    {
        return Bytes(record.begin() + 20, record.begin() + std::ptrdiff_t(size) - 4);
    }
    // Fills entries first .. last of a library with the preset's record.
    void fill(int id, int first, int last)
    {
        const Bytes record = read(id, preset(id));
        const std::uint32_t size = lib(id)->GetDataSize(record[19]);
        for (int n = first; n <= last; ++n)
            ASSERT_EQ(api().MAPI_setLibData(id, short(n), 0, record.data(), int(size), false), S_OK);
    }
    static constexpr std::uint32_t kAll = ILibAccessor::kAllConsumers;

    std::optional<QMutexLocker<TApiMutex>> m_apiLock;
};

struct SelectCase
{
    int library;
    int selected;
    bool fits;
    int variant;
};

class StoreBySelectedChannel : public BackEndTest, public ::testing::WithParamInterface<SelectCase>
{
};

// A store takes the selected channel's kind: its variant, and the channel from the key-select
// parameter of that kind; a channel of another kind is refused with "Different Kinds of Data".
TEST_P(StoreBySelectedChannel, StoresVariantOfSelectedChannelOrRefuses)
{
    const SelectCase c = GetParam();
    select(c.selected);
    CLibAccessMapi access(&api(), c.library, lib(c.library));
    std::uint16_t variant = 99;
    std::uint16_t channel = 99;
    EXPECT_EQ(access.getStoreRecallParams(variant, channel), c.fits);

    const std::uint16_t free = firstFree(c.library);
    const HRes r = access.Store(free, kAll);
    if (!c.fits) {
        EXPECT_EQ(r, kFail);
        EXPECT_EQ(access.getRecallStoreError(), QStringLiteral("Different Kinds of Data"));
        EXPECT_FALSE(lib(c.library)->HasValidData(free, false));
        return;
    }
    ASSERT_EQ(r, S_OK) << access.getRecallStoreError().toStdString();
    EXPECT_TRUE(access.getRecallStoreError().isNull());
    EXPECT_EQ(variant, c.variant);
    // The channel comes from the key-select parameter of the selected channel's kind (the console
    // keeps it as the selected channel minus the kind's first channel).
    const auto [kindParam, first] = c.selected <= 63   ? std::pair{Lib::P_kBackupKeySelect::kKeySelectIn, 0}
                                    : c.selected <= 87 ? std::pair{Lib::P_kBackupKeySelect::kKeySelectMix, 64}
                                    : c.selected <= 95 ? std::pair{Lib::P_kBackupKeySelect::kKeySelectMatrix, 88}
                                                       : std::pair{Lib::P_kBackupKeySelect::kKeySelectStereo, 96};
    const int expectedChannel = param(Lib::kBackupKeySelect, kindParam, 0);
    EXPECT_EQ(expectedChannel, c.selected - first);
    EXPECT_EQ(channel, expectedChannel);
    const Bytes stored = read(c.library, free);
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored[19], c.variant);
    const std::uint32_t size = lib(c.library)->GetDataSize(std::uint16_t(c.variant));
    EXPECT_EQ(items(stored, size), items(current(c.library, variant, channel), size));
}

INSTANTIATE_TEST_SUITE_P(
    Selected, StoreBySelectedChannel,
    ::testing::Values(SelectCase{4, 90, true, 1}, SelectCase{4, 10, false, 0}, SelectCase{4, 70, true, 0},
                      SelectCase{4, 97, true, 2}, SelectCase{7, 60, false, 0},
                      SelectCase{7, 55, true, 0}, SelectCase{7, 56, false, 0}, SelectCase{8, 10, true, 0},
                      SelectCase{8, 70, true, 1}, SelectCase{8, 90, true, 2}, SelectCase{8, 99, true, 3},
                      SelectCase{3, 64, false, 0}, SelectCase{3, 63, true, 0}, SelectCase{6, 95, true, 1},
                      SelectCase{5, 80, false, 0}));

// The matrix store takes the selected matrix, not matrix 0, and a recall puts it back there.
TEST_F(BackEndTest, MatrixStoreAndRecallFollowTheSelectedMatrix)
{
    select(90);
    const int matrix = param(Lib::kBackupKeySelect, Lib::P_kBackupKeySelect::kKeySelectMatrix, 0);
    ASSERT_EQ(matrix, 2);
    setParam(Lib::kMatrixFader, Lib::P_kMatrixFader::kFader, matrix, 700);
    CLibAccessMapi access(&api(), 4, lib(4));
    const std::uint16_t free = firstFree(4);
    ASSERT_EQ(access.Store(free, kAll), S_OK);
    const std::uint32_t size = lib(4)->GetDataSize(1);
    EXPECT_NE(items(read(4, free), size), items(current(4, 1, 0), size));

    setParam(Lib::kMatrixFader, Lib::P_kMatrixFader::kFader, matrix, 0);
    ASSERT_EQ(access.Recall(free, kAll), S_OK);
    EXPECT_EQ(param(Lib::kMatrixFader, Lib::P_kMatrixFader::kFader, matrix), 700);
    EXPECT_NE(param(Lib::kMatrixFader, Lib::P_kMatrixFader::kFader, 0), 700);

    select(10);
    EXPECT_EQ(access.Recall(free, kAll), kFail);
    EXPECT_EQ(access.getRecallStoreError(), QStringLiteral("Different Kinds of Data"));
}

class AutoStoreTest : public BackEndTest
{
protected:
    void SetUp() override
    {
        BackEndTest::SetUp();
        // Scenes and patches that hold data, as after a session: the scene store keeps scene 5.
        fill(1, 1, 3);
    }
    void setTitle(const char *title)
    {
        for (int w = 0; w < 4; ++w) {
            const auto *c = reinterpret_cast<const unsigned char *>(title) + 4 * w;
            setParam(Lib::kBackupLibraryTitle, w, 0, int(std::uint32_t(c[0]) << 24 | std::uint32_t(c[1]) << 16 |
                                                        std::uint32_t(c[2]) << 8 | c[3]));
        }
    }
    std::string title(int id, int entry)
    {
        char out[17] = {};
        EXPECT_EQ(lib(id)->GetTitle(std::uint16_t(entry), out), 0);
        return out;
    }
};

// An unedited input patch library whose last entry holds data: nothing is stored, the scene links
// to that entry and keeps its link-on state.
TEST_F(AutoStoreTest, UneditedLibraryLinksToLastEntry)
{
    setParam(Lib::kBackupLibrary, Lib::P_kBackupLibrary::kLibLast, 1, 3);
    setParam(Lib::kBackupLibrary, Lib::P_kBackupLibrary::kLibEditFlag, 1, 0);
    for (const int linkOn : {0, 1}) {
        SCOPED_TRACE(linkOn);
        setParam(Lib::kSceneInPatchLink, Lib::P_kSceneInPatchLink::kLinkOn, 0, linkOn);
        CLibAccessMapi scenes(&api(), 0, lib(0));
        ASSERT_EQ(scenes.Store(5, kAll), S_OK) << scenes.getRecallStoreError().toStdString();
        EXPECT_FALSE(lib(1)->HasValidData(4, false));
        std::uint16_t link = 0;
        bool on = !linkOn;
        ASSERT_EQ(lib(0)->GetInPatch(5, &link, &on), 0);
        EXPECT_EQ(link, 4);
        EXPECT_EQ(on, linkOn != 0);
    }
}

// After editing, the first free entry (12) receives the patch, titled like the scene, and the
// scene links to it (13 = entry + 1) with the link on.
TEST_F(AutoStoreTest, EditedLibraryStoresIntoFirstFreeEntry)
{
    fill(1, 4, 11);
    ASSERT_EQ(lib(1)->GetLeastAvailableLibIndex(), 12);
    setParam(Lib::kBackupLibrary, Lib::P_kBackupLibrary::kLibLast, 1, 3);
    setParam(Lib::kBackupLibrary, Lib::P_kBackupLibrary::kLibEditFlag, 1, 1);
    setParam(Lib::kSceneInPatchLink, Lib::P_kSceneInPatchLink::kLinkOn, 0, 0);
    setTitle("Evening Show 05 ");

    CLibAccessMapi scenes(&api(), 0, lib(0));
    ASSERT_EQ(scenes.Store(5, kAll), S_OK) << scenes.getRecallStoreError().toStdString();
    ASSERT_TRUE(lib(1)->HasValidData(12, false));
    EXPECT_EQ(title(1, 12), "Evening Show 05 ");
    EXPECT_EQ(title(0, 5), "Evening Show 05 ");
    EXPECT_FALSE(lib(1)->HasValidData(13, false));
    std::uint16_t link = 0;
    bool on = false;
    ASSERT_EQ(lib(0)->GetInPatch(5, &link, &on), 0);
    EXPECT_EQ(link, 13);
    EXPECT_TRUE(on);
}

// A patch entry linked from a protected scene counts as protected while preference 14 is on.
TEST_F(BackEndTest, PatchLinkedFromProtectedSceneIsProtectedWithPreference14)
{
    fill(1, 1, 3);
    fill(0, 5, 6);
    ASSERT_EQ(lib(0)->SetInPatch(5, 3 + 1, true, 0), 0);
    ASSERT_EQ(lib(0)->SetInPatch(6, 2 + 1, true, 0), 0);
    ASSERT_EQ(lib(0)->SetProtect(5, true, 0), 0);
    CLibAccessMapi patches(&api(), 1, lib(1));
    CLibAccessFile filePatches(&api(), 1, lib(1));
    auto protectedNow = [&](ILibAccessor &a, int entry) {
        std::uint16_t p = 9;
        return a.GetProtect(std::uint16_t(entry), &p) == S_OK && p != 0;
    };

    setParam(Lib::kSetupPreference, Lib::P_kSetupPreference::kPreference, 14, 0);
    EXPECT_FALSE(protectedNow(patches, 3));
    setParam(Lib::kSetupPreference, Lib::P_kSetupPreference::kPreference, 14, 1);
    EXPECT_TRUE(protectedNow(patches, 3));
    EXPECT_FALSE(protectedNow(patches, 2)); // its scene is not protected
    EXPECT_FALSE(protectedNow(patches, 1)); // no scene links to it
    EXPECT_FALSE(lib(1)->GetProtect(3));    // the entry's own flag is untouched
    ASSERT_EQ(lib(0)->SetProtect(5, false, 0), 0);
    EXPECT_FALSE(protectedNow(patches, 3));
    // An entry protected itself stays protected, whatever the preference.
    setParam(Lib::kSetupPreference, Lib::P_kSetupPreference::kPreference, 14, 0);
    ASSERT_EQ(lib(1)->SetProtect(1, true, 0), 0);
    EXPECT_TRUE(protectedNow(patches, 1));

    // The file side knows no scenes.
    ASSERT_EQ(lib(0)->SetProtect(5, true, 0), 0);
    Bytes record = read(1, 3);
    ASSERT_EQ(filePatches.SetData(3, record.data(), std::uint32_t(record.size()), kAll, true), S_OK);
    EXPECT_FALSE(protectedNow(filePatches, 3));
}

struct ErrorText
{
    short code;
    const char *text;
};

class ErrorTextTest : public BackEndTest, public ::testing::WithParamInterface<ErrorText>
{
};

TEST_P(ErrorTextTest, CodeGivesItsText)
{
    CLibAccessFile access(&api(), 3, lib(3));
    EXPECT_EQ(access.checkForError(GetParam().code), GetParam().code);
    if (GetParam().text)
        EXPECT_EQ(access.getRecallStoreError(), QString::fromLatin1(GetParam().text));
    else
        EXPECT_TRUE(access.getRecallStoreError().isNull());
}

INSTANTIATE_TEST_SUITE_P(Codes, ErrorTextTest,
                         ::testing::Values(ErrorText{0, nullptr}, ErrorText{-3, "Not available."},
                                           ErrorText{-5, "Read only."}, ErrorText{-7, "Different kinds of data."},
                                           ErrorText{-11, "Protected."}, ErrorText{-12, "Effect is unavailable."},
                                           ErrorText{-15, "Insufficient memory capacity."},
                                           ErrorText{-18, "Read only  or  Protected."}, ErrorText{-1, "Unknown Error"},
                                           ErrorText{-6, "Unknown Error"}, ErrorText{5, "Unknown Error"}));

// The console side: data from a file are checked whole before the entry changes; clear, protect,
// title and the scene's time stamp.
TEST_F(BackEndTest, ConsoleSideDataAndFields)
{
    CLibAccessMapi gates(&api(), 7, lib(7));
    const Bytes record = read(7, preset(7));
    const std::uint32_t size = lib(7)->GetDataSize();
    const std::uint16_t free = firstFree(7);
    ASSERT_EQ(gates.SetData(free, record.data(), size, 0, true), S_OK);
    QByteArray copy;
    ASSERT_EQ(gates.GetData(free, copy), S_OK);
    EXPECT_EQ(Bytes(copy.begin(), copy.end()), record);

    const int at = findOutOfRangeByte(record, size, [&](const Bytes &r) {
        return lib(7)->CheckSetDataValidity(r.data(), size);
    });
    ASSERT_GE(at, 0);
    Bytes bad = record;
    bad[std::size_t(at)] = 0xFF;
    reseal(bad, size);
    EXPECT_EQ(gates.SetData(free, bad.data(), size, 0, true), kFail);
    EXPECT_EQ(read(7, free), record);

    ASSERT_EQ(gates.SetTitle(free, "Kick Drum Gate  ", 0), S_OK);
    char title[17] = {};
    ASSERT_EQ(gates.GetTitle(free, title), S_OK);
    EXPECT_STREQ(title, "Kick Drum Gate  ");
    ASSERT_EQ(gates.SetProtect(free, true, 0), S_OK);
    std::uint16_t protect = 0;
    ASSERT_EQ(gates.GetProtect(free, &protect), S_OK);
    EXPECT_EQ(protect, 1);
    EXPECT_EQ(gates.Clear(free), kFail);
    EXPECT_EQ(gates.getRecallStoreError(), QStringLiteral("Protected."));
    ASSERT_EQ(gates.SetProtect(free, false, 0), S_OK);
    EXPECT_EQ(gates.Clear(free), S_OK);
    bool valid = true;
    ASSERT_EQ(gates.HasValidData(free, valid), S_OK);
    EXPECT_FALSE(valid);
    bool readOnly = false;
    ASSERT_EQ(gates.IsReadOnly(preset(7), &readOnly), S_OK);
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(gates.RecallDCAParams(1, 0, 0), kFail);
    EXPECT_EQ(gates.getFileSide(), 0);

    CLibAccessMapi scenes(&api(), 0, lib(0));
    fill(0, 5, 5);
    const QDateTime when(QDate(2026, 12, 14), QTime(13, 45, 7));
    ASSERT_EQ(scenes.SetDateTime(5, &when, 0), S_OK);
    QDateTime back;
    ASSERT_EQ(scenes.GetDateTime(5, &back), S_OK);
    EXPECT_EQ(back, when);
    EXPECT_EQ(scenes.SetDateTime(0, &when, 0), kFail);
    EXPECT_EQ(scenes.GetDateTime(0, &back), kFail);
    EXPECT_EQ(gates.SetDateTime(free, &when, 0), kFail);
    const QDateTime tooEarly(QDate(1999, 12, 31), QTime(23, 59, 59));
    EXPECT_EQ(scenes.SetDateTime(5, &tooEarly, 0), kFail);
}

// The file side: an entry without data reads "[   No Data!   ]"; a store takes the selected
// channel's current data into the buffer, a recall puts them back.
TEST_F(BackEndTest, FileSideStoreRecallAndEmptyTitle)
{
    CLibAccessFile gates(&api(), 7, lib(7));
    EXPECT_EQ(gates.getFileSide(), 1);
    char title[17] = {};
    ASSERT_EQ(gates.GetTitle(0, title), S_OK);
    EXPECT_STREQ(title, "[   No Data!   ]");
    bool valid = true;
    ASSERT_EQ(gates.HasValidData(0, valid), S_OK);
    EXPECT_FALSE(valid);
    std::uint16_t protect = 0;
    EXPECT_EQ(gates.GetProtect(0, &protect), kFail);
    bool readOnly = true;
    EXPECT_EQ(gates.IsReadOnly(0, &readOnly), kFail);
    EXPECT_FALSE(readOnly);

    select(60);
    EXPECT_EQ(gates.Store(0, kAll), kFail);
    EXPECT_EQ(gates.getRecallStoreError(), QStringLiteral("Different Kinds of Data"));
    ASSERT_EQ(gates.HasValidData(0, valid), S_OK);
    EXPECT_FALSE(valid);

    select(9);
    ASSERT_EQ(gates.Store(0, kAll), S_OK);
    QByteArray held;
    ASSERT_EQ(gates.GetData(0, held), S_OK);
    const Bytes ch9 = current(7, 0, 9);
    EXPECT_EQ(Bytes(held.begin(), held.end()), ch9);

    // Undo data are the current data at the time; putting them back restores channel 9.
    ASSERT_EQ(gates.PrepareForundo(), S_OK);
    const Bytes other = current(7, 0, 20);
    ASSERT_EQ(api().MAPI_setLibData(7, 512 + 9, 0, other.data(), int(other.size()), false), S_OK);
    ASSERT_EQ(gates.StoreUndo(kAll), S_OK);
    EXPECT_EQ(current(7, 0, 9), ch9);

    // A recall into another input.
    select(20);
    ASSERT_EQ(gates.Recall(0, kAll), S_OK);
    EXPECT_EQ(items(current(7, 0, 20), lib(7)->GetDataSize()), items(ch9, lib(7)->GetDataSize()));

    EXPECT_EQ(gates.Clear(0), S_OK);
    EXPECT_EQ(gates.Recall(0, kAll), kFail);
    EXPECT_EQ(gates.GetData(0, held), kFail);
    EXPECT_TRUE(held.isEmpty());
}

// The file side holds one record of the library: a larger size and records that fail the
// library's checks are refused, and the held data stay as they were.
TEST_F(BackEndTest, FileSideRefusesOversizedAndInvalidData)
{
    CLibAccessFile gates(&api(), 7, lib(7));
    const Bytes record = read(7, preset(7));
    const std::uint32_t size = lib(7)->GetDataSize();
    ASSERT_EQ(gates.SetData(0, record.data(), size, 0, true), S_OK);

    Bytes larger = record;
    larger.resize(size + 64, 0);
    EXPECT_EQ(gates.SetData(0, larger.data(), size + 64, 0, true), kFail);
    Bytes tiny(24, 0);
    EXPECT_EQ(gates.SetData(0, tiny.data(), 24, 0, true), kFail);
    const int at = findOutOfRangeByte(record, size, [&](const Bytes &r) {
        return lib(7)->CheckSetDataValidity(r.data(), size);
    });
    ASSERT_GE(at, 0);
    Bytes bad = record;
    bad[std::size_t(at)] = 0xFF;
    reseal(bad, size);
    EXPECT_EQ(gates.SetData(0, bad.data(), size, 0, true), kFail);
    EXPECT_EQ(gates.SetData(0, nullptr, size, 0, true), kFail);
    EXPECT_EQ(gates.SetData(0, record.data(), 0, 0, true), kFail);

    QByteArray held;
    ASSERT_EQ(gates.GetData(0, held), S_OK);
    EXPECT_EQ(Bytes(held.begin(), held.end()), record);
}

// The file side's scene fields go through the library's buffer codecs on the held record.
TEST_F(BackEndTest, FileSideSceneFieldsRoundTrip)
{
    CLibAccessFile scene(&api(), 0, lib(0));
    ASSERT_EQ(scene.SetTitle(0, "Matinee         ", 0), S_OK); // allocates the entry
    char title[17] = {};
    ASSERT_EQ(scene.GetTitle(0, title), S_OK);
    EXPECT_STREQ(title, "Matinee         ");

    ASSERT_EQ(scene.SetInPatch(0, 13, true, 0), S_OK);
    ASSERT_EQ(scene.SetOutPatch(0, 4, false, 0), S_OK);
    ASSERT_EQ(scene.SetHALink(0, 2, true, 0), S_OK);
    std::uint16_t link = 0;
    bool on = false;
    ASSERT_EQ(scene.GetInPatch(0, &link, &on), S_OK);
    EXPECT_EQ(link, 13);
    EXPECT_TRUE(on);
    ASSERT_EQ(scene.GetOutPatch(0, &link, &on), S_OK);
    EXPECT_EQ(link, 4);
    EXPECT_FALSE(on);
    ASSERT_EQ(scene.GetHALink(0, &link, &on), S_OK);
    EXPECT_EQ(link, 2);

    const char comment[] = "Second act, all mics on stage   ";
    ASSERT_EQ(scene.SetComment(0, comment, 32, 0), S_OK);
    char back[33] = {};
    ASSERT_EQ(scene.GetComment(0, back), S_OK);
    EXPECT_EQ(std::string(back, 32), std::string(comment, 32));

    std::uint16_t words[20];
    for (int i = 0; i < 20; ++i)
        words[i] = std::uint16_t(0x90 + i);
    ASSERT_EQ(scene.SetMIDIMessage(0, words, true, 0), S_OK);
    std::uint16_t wordsBack[20] = {};
    bool transmit = false;
    ASSERT_EQ(scene.GetMIDIMessage(0, wordsBack, &transmit), S_OK);
    EXPECT_EQ(std::memcmp(words, wordsBack, sizeof(words)), 0);
    EXPECT_TRUE(transmit);

    ASSERT_EQ(scene.SetGPIOutControl(0, 3, 1, 0), S_OK);
    std::uint8_t gpi = 0;
    ASSERT_EQ(scene.GetGPIOutControl(0, 3, &gpi), S_OK);
    EXPECT_EQ(gpi, 1);
    ASSERT_EQ(scene.SetRemoteTransport(0, 1, 2, 0), S_OK);
    std::uint8_t remote = 0;
    std::uint8_t transport = 0;
    ASSERT_EQ(scene.GetRemoteTransport(0, &remote, &transport), S_OK);
    EXPECT_EQ(remote, 1);
    EXPECT_EQ(transport, 2);
    ASSERT_EQ(scene.SetRecallSafeMaster(0, true, 0), S_OK);
    bool safeOn = false;
    bool mode = false;
    ASSERT_EQ(scene.GetRecallSafeMaster(0, &safeOn, &mode), S_OK);
    EXPECT_TRUE(safeOn);

    const QDateTime when(QDate(2031, 2, 28), QTime(23, 0, 59));
    ASSERT_EQ(scene.SetDateTime(0, &when, 0), S_OK);
    QDateTime whenBack;
    ASSERT_EQ(scene.GetDateTime(0, &whenBack), S_OK);
    EXPECT_EQ(whenBack, when);
    ASSERT_EQ(scene.SetProtect(0, true, 0), S_OK);
    std::uint16_t protect = 0;
    ASSERT_EQ(scene.GetProtect(0, &protect), S_OK);
    EXPECT_EQ(protect, 1);

    // The fields live in a record the scene store takes.
    QByteArray held;
    ASSERT_EQ(scene.GetData(0, held), S_OK);
    EXPECT_EQ(lib(0)->CheckRecord(held.constData(), lib(0)->GetDataSize()), 0);

    // Other libraries have no store time: the write is ignored.
    CLibAccessFile gates(&api(), 7, lib(7));
    EXPECT_EQ(gates.SetDateTime(0, &when, 0), S_OK);
}

// Without a library or memory API every operation fails.
TEST_F(BackEndTest, MissingLibraryOrApiFails)
{
    CLibAccessMapi noLibrary(&api(), 3, nullptr);
    CLibAccessFile noApi(nullptr, 3, lib(3));
    char title[17] = {};
    EXPECT_EQ(noLibrary.Store(1, kAll), kFail);
    EXPECT_EQ(noLibrary.GetTitle(1, title), kFail);
    EXPECT_EQ(noApi.Store(1, kAll), kFail);
    EXPECT_EQ(noApi.SetTitle(1, "abcdefghijklmnop", 0), kFail);
    EXPECT_EQ(noApi.GetTitle(1, title), kFail);
}

} // namespace
