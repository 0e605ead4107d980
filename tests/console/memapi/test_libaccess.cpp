// Library data in and out of the console memory API and the library back ends, over the real engine.
#include "apifixture.h"

#include "console/engine/ccollectionbase.h"
#include "console/engine/clibrarybase.h"
#include "console/engine/cplugin.h"
#include "console/engine/librarymapnames_p.h"
#include "console/memapi/ilibaccessor.h"

#include <algorithm>
#include <climits>
#include <cstring>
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

} // namespace
