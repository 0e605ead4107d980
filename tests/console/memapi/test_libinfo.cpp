// Library entry information objects: their properties, their undo list and the API's cache of them.
#include "apifixture.h"

#include "console/engine/clibrarybase.h"
#include "console/engine/librarymapnames_p.h"
#include "console/memapi/cmirellibinfo.h"
#include "console/memapi/ilibaccessor.h"
#include "console/memapi/libaccessfile.h"
#include "console/memapi/libaccessmapi.h"

#include <QtCore/QMap>
#include <QtCore/QMutexLocker>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <atomic>
#include <climits>
#include <thread>
#include <cstring>

using namespace apitest;

namespace {

QString padded(const QString &text, int length = 16)
{
    return text.leftJustified(length, QLatin1Char(' '), true);
}

// A back end over entries held here: an entry is a record whose first 16 bytes are its title
// (empty record: no data). Store copies `current` into the entry; RecallUndo counts. Every call
// is written to `calls`.
class FakeAccessor : public ILibAccessor
{
public:
    // The base is built from null pointers and zero. Every method the tests reach is overridden
    // below, so the fake's behaviour comes only from the fields that follow.
    FakeAccessor() : ILibAccessor(nullptr, 0, nullptr) {}

    // Keyed by entry number. An absent or empty value means the entry holds no data; GetData,
    // HasValidData, SetTitle and GetTitle all read it that way.
    QMap<int, QByteArray> entries;
    // What Store copies into the entry. A test sets it before writing lib_store, then compares the
    // entry's buffer with it.
    QByteArray current;
    // When false, RecallUndo returns E_FAIL. The undo tests use this to see a failed undo record
    // dropped.
    bool recallUndoSucceeds = true;
    bool recallSucceeds = true;
    // Only the methods that change an entry, recall it or prepare for undo log themselves; reads
    // and the E_FAIL stubs do not. So an empty list proves that a write reached no back end.
    QStringList calls;

    // Builds a record. For example, record("OLD") is "OLD" padded with 13 spaces to 16 bytes,
    // followed by "payload", 23 bytes in all; a title longer than 16 is cut.
    static QByteArray record(const char *title, const QByteArray &payload = QByteArray("payload"))
    {
        QByteArray r = QByteArray(title).leftJustified(16, ' ', true);
        return r + payload;
    }

    // Ignores the flags and copies `current` as it stands. If `current` were empty, the entry
    // would read as holding no data afterwards.
    HRes Store(unsigned short n, unsigned int) override
    {
        calls << QStringLiteral("Store %1").arg(n);
        entries[n] = current;
        return S_OK;
    }
    // Leaves the entries untouched; only the result depends on recallSucceeds.
    HRes Recall(unsigned short n, unsigned int) override
    {
        calls << QStringLiteral("Recall %1").arg(n);
        return recallSucceeds ? S_OK : E_FAIL;
    }
    // Removing the key, not storing an empty value, is what makes a later GetData or HasValidData
    // report no data.
    HRes Clear(unsigned short n) override
    {
        calls << QStringLiteral("Clear %1").arg(n);
        entries.remove(n);
        return S_OK;
    }
    // Not logged, so a call to it does not show in `calls`.
    HRes StoreUndo(unsigned int) override { return E_FAIL; }
    HRes RecallUndo(unsigned int, bool) override
    {
        calls << QStringLiteral("RecallUndo");
        return recallUndoSucceeds ? S_OK : E_FAIL;
    }
    HRes ClearUndo(unsigned int) override { return E_FAIL; }
    // Logged so a test can check that it comes before the Recall it prepares for.
    HRes PrepareForundo() override
    {
        calls << QStringLiteral("PrepareForundo");
        return S_OK;
    }
    using ILibAccessor::GetData;
    // Returns a fresh new[] copy of the whole record and keeps no pointer to it. An empty entry
    // gives E_FAIL and leaves `data` and `size` untouched.
    HRes GetData(unsigned short n, unsigned char **data, int &size) override
    {
        const QByteArray r = entries.value(n);
        if (r.isEmpty())
            return E_FAIL;
        *data = new unsigned char[std::size_t(r.size())];
        std::memcpy(*data, r.constData(), std::size_t(r.size()));
        size = int(r.size());
        return S_OK;
    }
    HRes SetData(std::uint16_t n, const void *data, std::uint32_t size, std::uint32_t, bool) override
    {
        // The call is logged before the check, so even a rejected write appears in `calls`.
        calls << QStringLiteral("SetData %1").arg(n);
        if (!data || size == 0)
            return E_FAIL;
        entries[n] = QByteArray(static_cast<const char *>(data), int(size));
        return S_OK;
    }
    // Always succeeds; only `valid` tells whether the entry has data.
    HRes HasValidData(unsigned short n, bool &valid) override
    {
        valid = !entries.value(n).isEmpty();
        return S_OK;
    }
    // Refusing an empty entry is what leaves no undo record when a title is written to an entry
    // without data.
    HRes SetTitle(std::uint16_t n, const char *title, std::uint32_t) override
    {
        calls << QStringLiteral("SetTitle %1").arg(n);
        if (entries.value(n).isEmpty())
            return E_FAIL;
        // Copies exactly 16 bytes over the record's title, so the caller must hand over at least
        // 16 bytes. Records built by record() are always at least that long.
        std::memcpy(entries[n].data(), title, 16);
        return S_OK;
    }
    // Copies 16 bytes with no terminator; the caller's buffer must hold 16 bytes, plus one more if
    // it is to be read as a C string.
    HRes GetTitle(unsigned short n, char *title) override
    {
        const QByteArray r = entries.value(n);
        if (r.isEmpty())
            return E_FAIL;
        std::memcpy(title, r.constData(), 16);
        return S_OK;
    }
    HRes SetProtect(unsigned short, bool, unsigned int) override { return E_FAIL; }
    HRes GetProtect(unsigned short, unsigned short *) override { return E_FAIL; }
    HRes IsReadOnly(unsigned short, bool *) override { return E_FAIL; }
    // The link setters log entry, link and flag; the flag prints as 1 or 0, as the expectations
    // below read it.
    HRes SetInPatch(unsigned short n, unsigned short link, bool on, unsigned int) override
    {
        calls << QStringLiteral("SetInPatch %1 %2 %3").arg(n).arg(link).arg(on);
        return S_OK;
    }
    HRes GetInPatch(unsigned short, unsigned short *, bool *) override { return E_FAIL; }
    HRes SetOutPatch(unsigned short n, unsigned short link, bool on, unsigned int) override
    {
        calls << QStringLiteral("SetOutPatch %1 %2 %3").arg(n).arg(link).arg(on);
        return S_OK;
    }
    HRes GetOutPatch(unsigned short, unsigned short *, bool *) override { return E_FAIL; }
    HRes SetHALink(unsigned short n, unsigned short link, bool on, unsigned int) override
    {
        calls << QStringLiteral("SetHALink %1 %2 %3").arg(n).arg(link).arg(on);
        return S_OK;
    }
    HRes GetHALink(unsigned short, unsigned short *, bool *) override { return E_FAIL; }
    HRes SetComment(std::uint16_t, const char *, std::uint8_t, std::uint32_t) override { return E_FAIL; }
    HRes GetComment(unsigned short, char *) override { return E_FAIL; }
    HRes SetMIDIMessage(std::uint16_t, const std::uint16_t *, bool, std::uint32_t) override { return E_FAIL; }
    HRes GetMIDIMessage(unsigned short, unsigned short *, bool *) override { return E_FAIL; }
    // Logged so tests can check that a scene write stamps the entry's time.
    HRes SetDateTime(std::uint16_t n, const QDateTime *, std::uint32_t) override
    {
        calls << QStringLiteral("SetDateTime %1").arg(n);
        return S_OK;
    }
    HRes GetDateTime(unsigned short, QDateTime *) override { return E_FAIL; }
    HRes SetGPIOutControl(unsigned short n, unsigned char port, unsigned char value, unsigned int) override
    {
        calls << QStringLiteral("SetGPIOutControl %1 %2 %3").arg(n).arg(port).arg(value);
        return S_OK;
    }
    HRes GetGPIOutControl(unsigned short, unsigned char, unsigned char *) override { return E_FAIL; }
    HRes SetRemoteTransport(unsigned short n, unsigned char remote, unsigned char transport, unsigned int) override
    {
        calls << QStringLiteral("SetRemoteTransport %1 %2 %3").arg(n).arg(remote).arg(transport);
        return S_OK;
    }
    HRes GetRemoteTransport(unsigned short, unsigned char *, unsigned char *) override { return E_FAIL; }
    HRes SetRecallSafeMaster(unsigned short, bool, unsigned int) override { return E_FAIL; }
    HRes GetRecallSafeMaster(unsigned short, bool *, bool *) override { return E_FAIL; }
    HRes RecallDCAParams(unsigned short, unsigned short, unsigned int) override { return E_FAIL; }
    HRes RecallMuteMasterParam(unsigned short, unsigned short, unsigned int) override { return E_FAIL; }
    // Zero: this fake serves the console's side, not a file's.
    int getFileSide() const override { return 0; }
    HRes GetSize(unsigned short, unsigned int *) override { return E_FAIL; }
};

// A scene information object over a FakeAccessor, with a lock of its own.
class LibInfoUndo : public ::testing::Test
{
protected:
    // Each test gets a fresh fake serving entry 5, with the fixture's own lock.
    void SetUp() override
    {
        m_fake = new FakeAccessor;
        m_info = std::make_unique<CMirelLibInfo>(nullptr, m_fake, 5, &m_lock);
    }
    // Tests read and write through QObject properties only, so the property names must match those
    // the object declares.
    QObject &info() { return *m_info; }
    // The same lib_undo write alternates between undo and redo, as the tests below show.
    // ASSERT_TRUE stops the test if the property cannot be written.
    void undo() { ASSERT_TRUE(info().setProperty("lib_undo", true)); }

    // Declared before m_info, so m_info is destroyed first and the lock outlives the object that
    // points at it.
    TApiMutex m_lock;
    FakeAccessor *m_fake = nullptr; // owned by the object
    std::unique_ptr<CMirelLibInfo> m_info;
};

// Three lib_undo writes toggle the title: undo to OLD, redo to ABC, then undo to OLD again.
TEST_F(LibInfoUndo, TitleChangeIsUndoneAndRedone)
{
    m_fake->entries[5] = FakeAccessor::record("OLD");
    EXPECT_FALSE(info().property("lib_has_undo").toBool());
    ASSERT_TRUE(info().setProperty("lib_title", QStringLiteral("ABC")));
    EXPECT_EQ(info().property("lib_title").toString(), padded("ABC"));
    EXPECT_TRUE(info().property("lib_has_undo").toBool());

    undo();
    EXPECT_EQ(info().property("lib_title").toString(), padded("OLD"));
    undo();
    EXPECT_EQ(info().property("lib_title").toString(), padded("ABC"));
    undo();
    EXPECT_EQ(info().property("lib_title").toString(), padded("OLD"));
}

// A 19-character title keeps its first 16. In "Café\tB" the é and the tab each become '?', and the
// result is padded to 16.
TEST_F(LibInfoUndo, TitleIsCutToSixteenPrintableCharacters)
{
    m_fake->entries[5] = FakeAccessor::record("OLD");
    info().setProperty("lib_title", QStringLiteral("0123456789abcdefXYZ"));
    EXPECT_EQ(info().property("lib_title").toString(), QStringLiteral("0123456789abcdef"));
    info().setProperty("lib_title", QString::fromUtf8("Caf\u00e9\tB"));
    EXPECT_EQ(info().property("lib_title").toString(), padded("Caf??B"));
}

// The fake's SetTitle fails on an empty entry, so no undo record is kept. GetTitle fails too, so
// the title reads as a null string.
TEST_F(LibInfoUndo, TitleOfAnEntryWithoutDataLeavesNoUndo)
{
    info().setProperty("lib_title", QStringLiteral("ABC"));
    EXPECT_FALSE(info().property("lib_has_undo").toBool());
    EXPECT_TRUE(info().property("lib_title").toString().isNull());
}

// Undoing a store into an empty entry clears it rather than writing data back, and redo stores
// `current` again. The store also stamps the entry through SetDateTime.
TEST_F(LibInfoUndo, StoreIntoAnEmptyEntryIsUndoneByClearingAndRedone)
{
    m_fake->current = FakeAccessor::record("STORED", "new data");
    ASSERT_FALSE(info().property("lib_valid").toBool());
    info().setProperty("lib_store", true);
    ASSERT_TRUE(info().property("lib_valid").toBool());
    EXPECT_TRUE(m_fake->calls.contains(QStringLiteral("SetDateTime 5")));

    undo();
    EXPECT_FALSE(info().property("lib_valid").toBool());
    EXPECT_TRUE(info().property("lib_buffer").toByteArray().isEmpty());
    undo();
    EXPECT_EQ(info().property("lib_buffer").toByteArray(), m_fake->current);
    undo();
    EXPECT_FALSE(info().property("lib_valid").toBool());
}

// Undo brings back the old bytes exactly, even though the new record is longer.
TEST_F(LibInfoUndo, StoreOverDataIsUndoneToTheOldDataAndRedone)
{
    const QByteArray old = FakeAccessor::record("OLD", "old data");
    m_fake->entries[5] = old;
    m_fake->current = FakeAccessor::record("NEW", "new data, longer");
    info().setProperty("lib_store", false); // any written value acts
    EXPECT_EQ(info().property("lib_buffer").toByteArray(), m_fake->current);
    undo();
    EXPECT_EQ(info().property("lib_buffer").toByteArray(), old);
    undo();
    EXPECT_EQ(info().property("lib_buffer").toByteArray(), m_fake->current);
}

// Each lib_undo runs the whole list. Newest first, THIRD goes back to SECOND and then to FIRST;
// the next run redoes oldest first, SECOND then THIRD.
TEST_F(LibInfoUndo, SeveralChangesAreUndoneNewestFirstAndRedoneOldestFirst)
{
    m_fake->entries[5] = FakeAccessor::record("FIRST", "one");
    info().setProperty("lib_buffer", FakeAccessor::record("SECOND", "two"));
    info().setProperty("lib_buffer", FakeAccessor::record("THIRD", "three"));
    undo();
    EXPECT_EQ(info().property("lib_title").toString(), padded("FIRST"));
    undo();
    EXPECT_EQ(info().property("lib_title").toString(), padded("THIRD"));
}

// lib_index_buffer moves the object to entry 6 after the store. Undo still clears entry 5, where
// the record was made, and leaves entry 6 intact.
TEST_F(LibInfoUndo, UndoOfAStoreClearsTheRecordsOwnEntryAfterTheObjectMoved)
{
    m_fake->current = FakeAccessor::record("STORED");
    info().setProperty("lib_store", true);
    const QByteArray other = FakeAccessor::record("OTHER");
    m_fake->entries[6] = other;
    info().setProperty("lib_index_buffer", 6);
    undo();
    EXPECT_FALSE(m_fake->entries.contains(5));
    EXPECT_EQ(m_fake->entries.value(6), other);
}

// The written value is irrelevant; even false clears the list. Without the clear, the next
// lib_undo would have redone ONE.
TEST_F(LibInfoUndo, ClearingTheUndoListStartsAgainNewestFirst)
{
    m_fake->entries[5] = FakeAccessor::record("OLD");
    info().setProperty("lib_title", QStringLiteral("ONE"));
    undo(); // now the next run would redo
    info().setProperty("lib_clear_undo", false);
    EXPECT_FALSE(info().property("lib_has_undo").toBool());
    info().setProperty("lib_title", QStringLiteral("TWO"));
    undo();
    EXPECT_EQ(info().property("lib_title").toString(), padded("OLD"));
}

// A recall asks the back end to prepare for undo before recalling. Each lib_undo then becomes one
// RecallUndo call. After RecallUndo fails once, its record is gone and a further lib_undo makes no
// call.
TEST_F(LibInfoUndo, SceneRecallIsUndoneThroughTheBackEndUntilItFails)
{
    m_fake->entries[5] = FakeAccessor::record("SCENE");
    info().setProperty("lib_recall_lib", true);
    EXPECT_EQ(m_fake->calls, (QStringList{"PrepareForundo", "Recall 5"}));
    m_fake->calls.clear();
    undo();
    undo();
    EXPECT_EQ(m_fake->calls, (QStringList{"RecallUndo", "RecallUndo"}));
    m_fake->recallUndoSucceeds = false;
    undo();
    m_fake->calls.clear();
    undo(); // the failed record no longer acts
    EXPECT_TRUE(m_fake->calls.isEmpty());
}

// A recall that fails keeps no record, so lib_undo does not call RecallUndo.
TEST_F(LibInfoUndo, AFailedRecallLeavesNothingToUndo)
{
    m_fake->entries[5] = FakeAccessor::record("SCENE");
    m_fake->recallSucceeds = false;
    info().setProperty("lib_recall_lib", true);
    EXPECT_FALSE(info().property("lib_has_undo").toBool());
    m_fake->calls.clear();
    undo(); // would undo whatever the library recalled before
    EXPECT_FALSE(m_fake->calls.contains(QStringLiteral("RecallUndo")));
}

// Scene writes with values that do not fit the entry's fields: nothing reaches the back end.
struct BadWrite
{
    // Name of the property written.
    const char *property;
    // Value written; each lies outside the range its field can hold.
    int value;
};

// Lets googletest print each case as "property = value" in its output.
void PrintTo(const BadWrite &c, std::ostream *os)
{
    *os << c.property << " = " << c.value;
}

class LibInfoBadWrite : public LibInfoUndo, public ::testing::WithParamInterface<BadWrite>
{
};

// The joined call list is printed if anything reached the back end. No undo record may be left
// either.
TEST_P(LibInfoBadWrite, IsIgnored)
{
    m_fake->entries[5] = FakeAccessor::record("SCENE");
    info().setProperty(GetParam().property, GetParam().value);
    EXPECT_TRUE(m_fake->calls.isEmpty()) << m_fake->calls.join(QStringLiteral(", ")).toStdString();
    EXPECT_FALSE(info().property("lib_has_undo").toBool());
}

// Link numbers are stored plus one in an unsigned 16-bit field (see the next test), so only -1 to
// 65534 fit: -2 would become -1 and 65535 would become 65536. GPI values 256 and -1, remote 300
// and transport -7 each fall outside 0 to 255.
INSTANTIATE_TEST_SUITE_P(Values, LibInfoBadWrite,
                         ::testing::Values(BadWrite{"lib_in_patch_num", -2}, BadWrite{"lib_in_patch_num", 65535},
                                           BadWrite{"lib_out_patch_num", INT_MIN},
                                           BadWrite{"lib_ha_patch_num", INT_MAX}, BadWrite{"lib_gpi_0", 256},
                                           BadWrite{"lib_gpi_11", -1}, BadWrite{"lib_remote", 300},
                                           BadWrite{"lib_transport", -7}));

// Each link is stored as number + 1 with the link on: 4 gives 5, -1 gives 0, 65534 gives 65535.
// Each write is followed by a time stamp.
TEST_F(LibInfoUndo, LinkWritesStoreTheNumberPlusOneWithTheLinkOnAndStampTheEntry)
{
    m_fake->entries[5] = FakeAccessor::record("SCENE");
    info().setProperty("lib_in_patch_num", 4);
    info().setProperty("lib_out_patch_num", -1);
    info().setProperty("lib_ha_patch_num", 65534);
    EXPECT_EQ(m_fake->calls, (QStringList{"SetInPatch 5 5 1", "SetDateTime 5", "SetOutPatch 5 0 1", "SetDateTime 5",
                                          "SetHALink 5 65535 1", "SetDateTime 5"}));
}

// An object without a back end: every property reads as empty, writes change nothing.
struct NeutralRead
{
    // Property read.
    const char *property;
    // Value it must read as when there is no back end.
    QVariant value;
};

void PrintTo(const NeutralRead &c, std::ostream *os)
{
    *os << c.property;
}

class LibInfoWithoutBackEnd : public ::testing::TestWithParam<NeutralRead>
{
};

// ASSERT on isValid first, because a property name the object does not declare reads as an invalid
// QVariant, not as the neutral value.
TEST_P(LibInfoWithoutBackEnd, ReadsAsEmpty)
{
    TApiMutex lock;
    CMirelLibInfo info(nullptr, nullptr, 3, &lock);
    const QVariant value = info.property(GetParam().property);
    ASSERT_TRUE(value.isValid()) << GetParam().property;
    EXPECT_EQ(value, GetParam().value) << GetParam().property;
}

// lib_index_buffer reads the entry number given to the constructor, here 3. lib_in_patch_num reads
// -2, not the -1 that a stored link of 0 reads as.
INSTANTIATE_TEST_SUITE_P(
    Properties, LibInfoWithoutBackEnd,
    ::testing::Values(NeutralRead{"lib_title", QString()}, NeutralRead{"lib_protect", false},
                      NeutralRead{"lib_read_only", false}, NeutralRead{"lib_index_buffer", 3},
                      NeutralRead{"lib_buffer", QByteArray()}, NeutralRead{"lib_valid", false},
                      NeutralRead{"lib_has_undo", false}, NeutralRead{"lib_data_time", QDateTime()},
                      NeutralRead{"lib_recallorsafe", false}, NeutralRead{"lib_recallsafeonoff", false},
                      NeutralRead{"lib_recallstoreerr", QString()}, NeutralRead{"lib_in_patch_num", -2},
                      NeutralRead{"lib_in_patch_string", QString()}, NeutralRead{"lib_comment", QString()},
                      NeutralRead{"lib_midi_msg", QByteArray()}, NeutralRead{"lib_tx_on", false},
                      NeutralRead{"lib_gpi_7", 0}, NeutralRead{"lib_remote", 0},
                      NeutralRead{"lib_transport_string", QString()}));

TEST(LibInfoWithoutBackEndWrites, AreIgnored)
{
    // Built without a lock as well as without a back end.
    CMirelLibInfo info(nullptr, nullptr, 3, nullptr);
    const char *writes[] = {"lib_title", "lib_protect", "lib_buffer", "lib_clear", "lib_undo", "lib_clear_undo",
                            "lib_recall_lib", "lib_store", "lib_data_time", "lib_recallsafeonoff",
                            "lib_in_patch_num", "lib_comment", "lib_midi_msg", "lib_tx_on", "lib_gpi_3",
                            "lib_remote", "lib_transport", "lib_index_buffer"};
    // Every name gets the value 1, including lib_index_buffer, yet the entry number stays 3.
    // Without a back end, even the move is ignored.
    for (const char *name : writes)
        info.setProperty(name, QVariant(1));
    EXPECT_EQ(info.property("lib_index_buffer").toInt(), 3);
    EXPECT_FALSE(info.property("lib_has_undo").toBool());
}

// --- the API's cache ---------------------------------------------------------------------------------

class LibInfoCache : public ApiFixture
{
protected:
    QObject *object(int library, int number, bool fileSide, HRes *status = nullptr)
    {
        // The pointer starts non-null, so a call that returns without writing `out` cannot pass as
        // "no object".
        QObject *out = reinterpret_cast<QObject *>(quintptr(1)); // must be cleared
        // The entry number is narrowed to short, so values outside -32768 to 32767 wrap before the
        // API sees them.
        const HRes result = api().MAPI_getLibInfo(library, short(number), &out, nullptr, fileSide, 0);
        if (status)
            *status = result;
        return out;
    }
};

// The cache is keyed by library, entry and side. Repeated requests return the same pointer;
// changing any one of the three gives another object.
TEST_F(LibInfoCache, OneObjectPerLibraryEntryAndSide)
{
    QObject *console = object(3, 7, false);
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(object(3, 7, false), console);
    QObject *file = object(3, 7, true);
    ASSERT_NE(file, nullptr);
    EXPECT_NE(file, console);
    EXPECT_EQ(object(3, 7, true), file);
    EXPECT_NE(object(3, 8, false), console);
    EXPECT_NE(object(4, 7, false), console);
}

// Library 0 entries are CMirelLibInfo, which has the scene properties. Other libraries give only
// the base class.
TEST_F(LibInfoCache, SceneEntriesHaveTheSceneProperties)
{
    QObject *scene = object(0, 1, false);
    QObject *entry = object(1, 1, false);
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(qobject_cast<CMirelLibInfo *>(scene), nullptr);
    EXPECT_EQ(qobject_cast<CMirelLibInfo *>(entry), nullptr);
    EXPECT_NE(qobject_cast<CMirelLibInfoBase *>(entry), nullptr);
}

// Walks libraries 0 to 11, every entry from GetLibNumMin to GetLibNumMax. Each request must
// succeed and no two entries of a library may share an object.
TEST_F(LibInfoCache, EveryLibraryEntryFromFirstToLastHasItsOwnObject)
{
    for (int library = 0; library <= 11; ++library) {
        const CLibraryBase *lib = console().mixer()->GetLibrary(std::uint32_t(library));
        ASSERT_NE(lib, nullptr) << library;
        QSet<QObject *> seen;
        for (int n = lib->GetLibNumMin(); n <= lib->GetLibNumMax(); ++n) {
            QObject *o = object(library, n, false);
            ASSERT_NE(o, nullptr) << library << " " << n;
            EXPECT_FALSE(seen.contains(o));
            seen.insert(o);
        }
    }
}

// Ids and entry numbers without an information object: no object, no crash.
struct NoObject
{
    // Library id requested.
    int library;
    // Entry number requested; passed on as a short.
    int number;
};

void PrintTo(const NoObject &c, std::ostream *os)
{
    *os << "library " << c.library << " entry " << c.number;
}

class LibInfoCacheRefuses : public LibInfoCache, public ::testing::WithParamInterface<NoObject>
{
};

// Both the console side and the file side must refuse.
TEST_P(LibInfoCacheRefuses, GivesNoObject)
{
    EXPECT_EQ(object(GetParam().library, GetParam().number, false), nullptr);
    EXPECT_EQ(object(GetParam().library, GetParam().number, true), nullptr);
}

// Ids from 12 upwards and negative ids lie outside libraries 0 to 11. The last four cases use
// valid libraries with entry numbers outside their ranges.
INSTANTIATE_TEST_SUITE_P(Ids, LibInfoCacheRefuses,
                         ::testing::Values(NoObject{12, 1}, NoObject{13, 1}, NoObject{1965, 0}, NoObject{1965, 1030},
                                           NoObject{-1, 0}, NoObject{-19, 1}, NoObject{-20, 1},
                                           NoObject{100000, 1}, NoObject{INT_MIN, 1}, NoObject{INT_MAX, 1},
                                           NoObject{3, -1}, NoObject{0, -32768}, NoObject{3, 0x4000},
                                           NoObject{4, 32767}));

TEST_F(LibInfoCache, AnEntryBeyondTheLibraryIsNotTakenForAnotherLibrarysEntry)
{
    const CLibraryBase *lib = console().mixer()->GetLibrary(3);
    ASSERT_NE(lib, nullptr);
    QObject *next = object(4, 0, false);
    // number x 4 of entry 0x4000 reaches into the library bits of the key.
    EXPECT_NE(object(3, 0x4000, false), next);
    // One past the library's last entry gives no object rather than some other entry's.
    EXPECT_EQ(object(3, lib->GetLibNumMax() + 1, false), nullptr);
}

// QPointer turns null when its object is deleted, so this shows that reset2defaults(true) deletes
// every cached object on both sides and in both kinds of library. The next requests create a new
// object, which is cached again.
TEST_F(LibInfoCache, ResetDeletesEveryObjectAndLaterRequestsGetNewOnes)
{
    QPointer<QObject> console1 = object(3, 7, false);
    QPointer<QObject> file1 = object(3, 7, true);
    QPointer<QObject> scene1 = object(0, 2, false);
    ASSERT_TRUE(console1 && file1 && scene1);
    console().reset2defaults(true);
    EXPECT_TRUE(console1.isNull());
    EXPECT_TRUE(file1.isNull());
    EXPECT_TRUE(scene1.isNull());
    QObject *again = object(3, 7, false);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(object(3, 7, false), again);
}

// After reset2defaults(false), requests give no object. They give one again once
// reset2defaults(true) has run.
TEST_F(LibInfoCache, NoModelNoObject)
{
    QPointer<QObject> before = object(3, 7, false);
    console().reset2defaults(false);
    EXPECT_TRUE(before.isNull());
    EXPECT_EQ(object(3, 7, false), nullptr);
    console().reset2defaults(true);
    EXPECT_NE(object(3, 7, false), nullptr);
}

// --- over the real back ends ---------------------------------------------------------------------

// Entries of the live model reached through the API's objects, as windows reach them.
class LibInfoEntries : public LibInfoCache
{
protected:
    // The live library, read straight from the mixer rather than through the API.
    CLibraryBase *lib(int id) { return console().mixer()->GetLibrary(std::uint32_t(id)); }
    // The entry after the last read-only one.
    int firstFree(int id) { return lib(id)->GetReadOnlyMax() + 1; }
    // Gives entry `number` the data of the library's last preset (through the API's raw copy).
    void fill(int id, int number)
    {
        // Reads the library's last read-only entry into a buffer of GetDataSize() bytes. It then
        // writes only GetDataSize(record[19]) bytes to the target, the size that depends on byte
        // 19 of the record read.
        const int preset = lib(id)->GetReadOnlyMax();
        std::vector<unsigned char> record(lib(id)->GetDataSize());
        ASSERT_EQ(api().MAPI_getLibData(false, id, short(preset), 0, record.data(), int(record.size()), nullptr), S_OK);
        const std::uint32_t size = lib(id)->GetDataSize(record[19]);
        ASSERT_EQ(api().MAPI_setLibData(id, short(number), 0, record.data(), int(size), false), S_OK);
        ASSERT_TRUE(lib(id)->HasValidData(std::uint16_t(number), false));
    }
    // Entries `n` and `n` + 1 of library `id` hold data; entry n's record (empty when it cannot be read).
    std::vector<unsigned char> twoFilledEntries(int id, int n)
    {
        // Filling n + 1 as well gives the tests a neighbour entry with data, whose object's undo
        // list must stay untouched.
        fill(id, n);
        fill(id, n + 1);
        std::vector<unsigned char> record(lib(id)->GetDataSize());
        if (api().MAPI_getLibData(false, id, short(n), 0, record.data(), int(record.size()), nullptr) != S_OK)
            return {};
        // Cut to the record's own size, so the bytes compare equal with what lib_buffer reads.
        record.resize(lib(id)->GetDataSize(record[19]));
        return record;
    }
    QString engineTitle(int id, int number)
    {
        // Seventeen zeroed bytes, so the 16-byte title is terminated. A nonzero return from the
        // engine gives a null string, and fromLatin1 keeps the padding spaces.
        char title[17] = {};
        if (lib(id)->GetTitle(std::uint16_t(number), title) != 0)
            return QString();
        return QString::fromLatin1(title, 16);
    }
    QObject &entry(int id, int number, bool fileSide = false)
    {
        // A missing object fails the test through EXPECT_NE. Returning m_none lets the test go on
        // without dereferencing null.
        QObject *o = object(id, number, fileSide);
        EXPECT_NE(o, nullptr);
        return o ? *o : m_none;
    }
    static void undo(QObject &o) { ASSERT_TRUE(o.setProperty("lib_undo", true)); }

    QObject m_none;
};

// The console side works through CLibAccessMapi for library 3. The file side works through
// CLibAccessFile, which reports file side 1.
TEST_F(LibInfoEntries, EachSideHasItsOwnBackEnd)
{
    auto *console = qobject_cast<CMirelLibInfoBase *>(object(3, 7, false));
    auto *file = qobject_cast<CMirelLibInfoBase *>(object(3, 7, true));
    ASSERT_TRUE(console && file);
    EXPECT_NE(dynamic_cast<CLibAccessMapi *>(console->accessor()), nullptr);
    EXPECT_NE(dynamic_cast<CLibAccessFile *>(file->accessor()), nullptr);
    EXPECT_EQ(console->accessor()->libraryId(), 3);
    EXPECT_EQ(file->accessor()->getFileSide(), 1);
}

// The engine's own title is compared too, so the test shows the write, its undo and its redo all
// reaching the live library, not only the object.
TEST_F(LibInfoEntries, TitleIsPaddedToSixteenAndItsChangeUndoneAndRedone)
{
    const int n = firstFree(3);
    fill(3, n);
    QObject &info = entry(3, n);
    const QString before = info.property("lib_title").toString();
    ASSERT_EQ(before.size(), 16);
    ASSERT_TRUE(info.setProperty("lib_title", QStringLiteral("ABC")));
    EXPECT_EQ(engineTitle(3, n), QStringLiteral("ABC             "));
    EXPECT_EQ(info.property("lib_title").toString(), QStringLiteral("ABC             "));
    undo(info);
    EXPECT_EQ(info.property("lib_title").toString(), before);
    EXPECT_EQ(engineTitle(3, n), before);
    undo(info);
    EXPECT_EQ(engineTitle(3, n), QStringLiteral("ABC             "));
}

// A file-side entry with no data reads a placeholder title, and writing a title there keeps no
// undo record.
TEST_F(LibInfoEntries, FileSideEntryWithoutDataReadsThePlaceholderTitle)
{
    QObject &file = entry(3, 7, true);
    EXPECT_FALSE(file.property("lib_valid").toBool());
    EXPECT_EQ(file.property("lib_title").toString(), QStringLiteral("[   No Data!   ]"));
    // The placeholder is no title to go back to.
    file.setProperty("lib_title", QStringLiteral("ABC"));
    EXPECT_FALSE(file.property("lib_has_undo").toBool());
}

TEST_F(LibInfoEntries, FileSideTitleChangeIsUndoneInTheHeldEntryOnly)
{
    const int n = firstFree(3);
    fill(3, n);
    QObject &file = entry(3, n, true);
    // Copies the console entry's data into the file-side entry, the only way the file side gets
    // data here.
    ASSERT_TRUE(file.setProperty("lib_buffer", entry(3, n).property("lib_buffer")));
    ASSERT_TRUE(file.property("lib_valid").toBool());
    file.setProperty("lib_clear_undo", true); // only the title change below is undone
    const QString before = file.property("lib_title").toString();
    // Only the file-side entry changes; the engine's title for entry n must stay as before, both
    // now and after the undo.
    file.setProperty("lib_title", QStringLiteral("FILE"));
    EXPECT_EQ(file.property("lib_title").toString(), QStringLiteral("FILE            "));
    EXPECT_EQ(engineTitle(3, n), before);
    undo(file);
    EXPECT_EQ(file.property("lib_title").toString(), before);
}

// Gives scene `scene` an input patch link to entry 4 of library 1, which has been given data and a
// title. The engine must hold link 5 with the link on, and the object must read 4 and the linked
// title.
TEST_F(LibInfoEntries, InputPatchLinkOfASceneShowsTheLinkedTitle)
{
    const int scene = firstFree(0);
    fill(0, scene);
    fill(1, 4);
    QObject &patch = entry(1, 4);
    patch.setProperty("lib_title", QStringLiteral("PATCH FOUR"));
    QObject &info = entry(0, scene);
    ASSERT_TRUE(info.setProperty("lib_in_patch_num", 4));

    std::uint16_t link = 0;
    bool on = false;
    {
        // The library is read under the API lock, held only for this call.
        QMutexLocker locker(&console().apiLock()); // as the back ends call the engine
        ASSERT_EQ(lib(0)->GetInPatch(std::uint16_t(scene), &link, &on), 0);
    }
    EXPECT_EQ(link, 5);
    EXPECT_TRUE(on);
    EXPECT_EQ(info.property("lib_in_patch_num").toInt(), 4);
    EXPECT_EQ(info.property("lib_in_patch_string").toString(), QStringLiteral("PATCH FOUR      "));
    EXPECT_TRUE(info.property("lib_has_undo").toBool());

    // Writing -1 stores link 0. The number then reads -1 and the title string is null.
    info.setProperty("lib_in_patch_num", -1);
    EXPECT_EQ(info.property("lib_in_patch_num").toInt(), -1);
    EXPECT_TRUE(info.property("lib_in_patch_string").toString().isNull());
}

TEST_F(LibInfoEntries, ALinkToAnEntryBeyondThePatchLibraryShowsNoTitle)
{
    const int scene = firstFree(0);
    fill(0, scene);
    const std::uint16_t last = lib(1)->GetLibNumMax();
    // The engine takes link last + 1 (entry `last`); a stored link beyond it is read back as it is.
    // The engine is called as the back ends call it: under the API lock, which the worker takes to
    // scan the marks the call sets.
    {
        QMutexLocker locker(&console().apiLock());
        ASSERT_EQ(lib(0)->SetInPatch(std::uint16_t(scene), std::uint16_t(last + 1), true, 0), 0);
    }
    QObject &info = entry(0, scene);
    // The raw link last + 1 reads back as entry `last`.
    EXPECT_EQ(info.property("lib_in_patch_num").toInt(), last);
    // The write does not change the stored link: it still reads `last` afterwards.
    info.setProperty("lib_in_patch_num", last + 1);
    EXPECT_EQ(info.property("lib_in_patch_num").toInt(), last);
}

// Undo of a store into an empty scene clears it in the engine too; redo brings back the same
// bytes. If the store fails, lib_recallstoreerr is printed.
TEST_F(LibInfoEntries, StoreIntoAnEmptySceneIsUndoneAndRedone)
{
    const int n = firstFree(0);
    QObject &info = entry(0, n);
    ASSERT_FALSE(info.property("lib_valid").toBool());
    info.setProperty("lib_store", true);
    ASSERT_TRUE(info.property("lib_valid").toBool()) << info.property("lib_recallstoreerr").toString().toStdString();
    const QByteArray stored = info.property("lib_buffer").toByteArray();
    ASSERT_FALSE(stored.isEmpty());
    // A store also stamps the entry with a valid time.
    EXPECT_TRUE(info.property("lib_data_time").toDateTime().isValid());

    undo(info);
    EXPECT_FALSE(info.property("lib_valid").toBool());
    EXPECT_FALSE(lib(0)->HasValidData(std::uint16_t(n), false));
    undo(info);
    EXPECT_TRUE(info.property("lib_valid").toBool());
    EXPECT_EQ(info.property("lib_buffer").toByteArray(), stored);
}

// The same store, undo and redo as for a scene, in a library other than 0.
TEST_F(LibInfoEntries, StoreIntoAnEmptyLibraryEntryIsUndoneAndRedone)
{
    const int n = firstFree(3);
    QObject &info = entry(3, n);
    info.setProperty("lib_store", true);
    ASSERT_TRUE(info.property("lib_valid").toBool()) << info.property("lib_recallstoreerr").toString().toStdString();
    const QByteArray stored = info.property("lib_buffer").toByteArray();
    undo(info);
    EXPECT_FALSE(lib(3)->HasValidData(std::uint16_t(n), false));
    undo(info);
    EXPECT_EQ(info.property("lib_buffer").toByteArray(), stored);
}

// While the remote is 0, both texts stay empty, even after a transport of 2 has been written. Once
// the remote is 1, the object's texts must match the display strings the API gives for the remote
// and transport tables.
TEST_F(LibInfoEntries, TransportTextsFollowTheRemoteAssignment)
{
    const int n = firstFree(0);
    fill(0, n);
    QObject &info = entry(0, n);
    ASSERT_EQ(info.property("lib_remote").toInt(), 0);
    EXPECT_TRUE(info.property("lib_transport_string").toString().isEmpty());
    EXPECT_TRUE(info.property("lib_remote_string").toString().isEmpty());

    info.setProperty("lib_transport", 2);
    EXPECT_EQ(info.property("lib_transport").toInt(), 2);
    EXPECT_TRUE(info.property("lib_transport_string").toString().isEmpty());

    info.setProperty("lib_remote", 1);
    EXPECT_EQ(info.property("lib_remote").toInt(), 1);
    // Existing comment notwithstanding, the point is that writing the remote does not reset the
    // transport written earlier.
    EXPECT_EQ(info.property("lib_transport").toInt(), 2); // kept from the cache
    QString remote, transport;
    api().MAPI_getDisplayStringForValue(0, CMirelLibInfo::kRemoteTable, &remote, nullptr, 1, 0, 0, 0);
    api().MAPI_getDisplayStringForValue(0, CMirelLibInfo::kTransportTable, &transport, nullptr, 2, 0, 0, 0);
    EXPECT_EQ(info.property("lib_remote_string").toString(), remote);
    EXPECT_EQ(info.property("lib_transport_string").toString(), transport);
    EXPECT_FALSE(transport.isEmpty());
}

TEST_F(LibInfoEntries, MidiMessageAndTransmitFlagAreWrittenTogether)
{
    const int n = firstFree(0);
    fill(0, n);
    QObject &info = entry(0, n);
    const QByteArray before = info.property("lib_midi_msg").toByteArray();
    // The message field is 40 bytes, which the engine holds as 20 16-bit words.
    ASSERT_EQ(before.size(), 40);
    info.setProperty("lib_tx_on", true);
    const QByteArray message = QByteArray::fromHex("00f0 0043 0010 00f7");
    // The 8-byte message is read back padded with 32 zero bytes. lib_tx_on, written just before,
    // stays on.
    info.setProperty("lib_midi_msg", message);
    EXPECT_TRUE(info.property("lib_tx_on").toBool());
    EXPECT_EQ(info.property("lib_midi_msg").toByteArray(), message + QByteArray(32, '\0'));
    std::uint16_t words[20] = {};
    bool on = false;
    {
        QMutexLocker locker(&console().apiLock()); // as the back ends call the engine
        ASSERT_EQ(lib(0)->GetMIDIMessage(std::uint16_t(n), words, &on), 0);
    }
    // The test expects each byte pair to form one word, high byte first: 00 f0 gives 0xF0 and 00
    // f7 gives 0xF7.
    EXPECT_EQ(words[0], 0xF0);
    EXPECT_EQ(words[3], 0xF7);
    EXPECT_TRUE(on);
}

TEST_F(LibInfoEntries, SceneFieldWritesStampTheEntry)
{
    const int n = firstFree(0);
    fill(0, n);
    QObject &info = entry(0, n);
    // A written time is kept exactly.
    ASSERT_TRUE(info.setProperty("lib_data_time", QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6))));
    EXPECT_EQ(info.property("lib_data_time").toDateTime(), QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
    // A later field write restamps the entry with the current time, so the year read afterwards is
    // past 2001.
    info.setProperty("lib_gpi_3", 2);
    EXPECT_EQ(info.property("lib_gpi_3").toInt(), 2);
    EXPECT_GT(info.property("lib_data_time").toDateTime().date().year(), 2001);
    info.setProperty("lib_comment", QStringLiteral("a comment"));
    // Comments read back padded with spaces to 32 characters.
    EXPECT_EQ(info.property("lib_comment").toString(), QStringLiteral("a comment").leftJustified(32));
}

// Every change a window makes to an entry of the console's memory is a change of the session; a
// change to an entry of a library file is not.
TEST_F(LibInfoEntries, EveryChangeOfAnEntryMarksTheSessionModified)
{
    const int n = firstFree(0);
    fill(0, n);
    // Marks the session as unmodified before each write, so every write is checked on its own.
    auto clean = [&] {
        QString name = QStringLiteral("session");
        console().qobject()->DSL_updateDocumentStatus(name);
    };
    auto modified = [&] { return console().qobject()->DSL_documentDirty(); };
    const std::pair<const char *, QVariant> writes[] = {
        {"lib_title", QStringLiteral("Renamed")},   {"lib_protect", true},
        {"lib_protect", false},                      {"lib_comment", QStringLiteral("A comment")},
        {"lib_gpi_2", 2},                            {"lib_in_patch_num", 1},
        {"lib_remote", 1},                           {"lib_midi_msg", QByteArray(40, 1)},
        {"lib_recallsafeonoff", true},               {"lib_clear", true},
    };
    // Each write to the console entry must leave the session marked modified.
    for (const auto &[name, value] : writes) {
        clean();
        entry(0, n).setProperty(name, value);
        EXPECT_TRUE(modified()) << name;
    }
    // A store and a title change on the file side must leave the session unmodified.
    QObject &file = entry(0, n, true);
    file.setProperty("lib_store", true);
    clean();
    file.setProperty("lib_title", QStringLiteral("In a file"));
    EXPECT_EQ(file.property("lib_title").toString(), padded(QStringLiteral("In a file")));
    EXPECT_FALSE(modified());
}

// The library keeps the undo of its last recall only: after recalls from two entries, the first
// entry has nothing left to undo (its record would undo the second recall), and the second's Undo
// goes back to what the first recall had set.
TEST_F(LibInfoEntries, AnUndoOnTheFirstOfTwoRecalledScenesDoesNotUndoTheSecond)
{
    const int a = firstFree(0), b = a + 1;
    // Reads parameter kInputFader at indices 0 and 0 in the live model.
    auto fader = [&] { return api().MAPI_getIndParam(NS_LibMap::kInputFader, 0, 0, false); };
    auto setFader = [&](int value) {
        ASSERT_EQ(api().MAPI_setIndParam(NS_LibMap::kInputFader, 0, 0, value, api().MAPI_dirtyAllFlags(),
                                         IMemAPI::kPostNone),
                  S_OK);
    };
    // Entry a stores a fader value of 100 and entry b stores 200. The fader is then moved to 50,
    // and both undo lists are cleared so the stores are not undone later.
    setFader(100);
    entry(0, a).setProperty("lib_store", true);
    setFader(200);
    entry(0, b).setProperty("lib_store", true);
    setFader(50);
    for (int n : {a, b})
        entry(0, n).setProperty("lib_clear_undo", true);

    // Recalls a and then b. Each recall must set the fader to the value its entry stored.
    entry(0, a).setProperty("lib_recall_lib", true);
    ASSERT_EQ(fader(), 100);
    entry(0, b).setProperty("lib_recall_lib", true);
    ASSERT_EQ(fader(), 200);
    EXPECT_FALSE(entry(0, a).property("lib_has_undo").toBool());
    // A lib_undo on a, which has nothing left to undo, must leave the fader at 200.
    undo(entry(0, a));
    EXPECT_EQ(fader(), 200);
    ASSERT_TRUE(entry(0, b).property("lib_has_undo").toBool());
    // The undo of b's recall brings back the 100 that a's recall had set.
    undo(entry(0, b));
    EXPECT_EQ(fader(), 100);
}

// What arrives from outside replaces an entry: the undo records of that entry go, on every object
// that holds one, and those of other entries stay. Current data arriving ends a recall's undo.
TEST_F(LibInfoEntries, DataWrittenFromOutsideDropsTheUndoThatWouldPutTheOldBack)
{
    const int n = firstFree(3);
    const std::vector<unsigned char> record = twoFilledEntries(3, n);
    ASSERT_FALSE(record.empty());
    const int size = int(record.size());
    QObject &info = entry(3, n);
    QObject &other = entry(3, n + 1);
    info.setProperty("lib_title", QStringLiteral("Edited"));
    other.setProperty("lib_title", QStringLiteral("Other"));
    ASSERT_TRUE(info.property("lib_has_undo").toBool());

    // An outside write of entry n with the last flag true drops the title change's undo on `info`.
    // The later lib_undo must leave the buffer equal to the written record. The neighbour's record
    // stays.
    ASSERT_EQ(api().MAPI_setLibData(3, short(n), 0, record.data(), size, true), S_OK);
    EXPECT_FALSE(info.property("lib_has_undo").toBool());
    undo(info);
    EXPECT_EQ(info.property("lib_buffer").toByteArray(),
              QByteArray(reinterpret_cast<const char *>(record.data()), size));
    EXPECT_TRUE(other.property("lib_has_undo").toBool());

    const int scene = firstFree(0);
    QObject &recalled = entry(0, scene);
    // Stores, clears the store's undo, then recalls. The only record left is the recall's.
    recalled.setProperty("lib_store", true);
    recalled.setProperty("lib_clear_undo", true);
    recalled.setProperty("lib_recall_lib", true);
    ASSERT_TRUE(recalled.property("lib_has_undo").toBool());
    int currentSize = 0;
    // Library -1 is queried twice: first with no buffer, for the size only, then for the data.
    // Writing that same data back through library -1 must end the recall's undo.
    ASSERT_EQ(api().MAPI_getLibData(false, -1, 0, 0, nullptr, 0, &currentSize), S_OK);
    std::vector<unsigned char> current(std::size_t(currentSize), 0);
    ASSERT_EQ(api().MAPI_getLibData(false, -1, 0, 0, current.data(), currentSize, nullptr), S_OK);
    ASSERT_EQ(api().MAPI_setLibData(-1, 0, 0, current.data(), currentSize, true), S_OK);
    EXPECT_FALSE(recalled.property("lib_has_undo").toBool());
}

TEST_F(LibInfoEntries, ObjectsWorkWhileAnotherThreadWritesTheSameLibrary)
{
    const int n = firstFree(3);
    const std::vector<unsigned char> record = twoFilledEntries(3, n);
    ASSERT_FALSE(record.empty());
    const int size = int(record.size());
    QObject &info = entry(3, n);

    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    // Another thread keeps writing entry n and reading the neighbour's title through its own
    // cached object. The main thread meanwhile keeps writing and reading entry n's object.
    std::thread other([&] {
        while (!stop.load()) {
            api().MAPI_setLibData(3, short(n), 0, record.data(), size, false);
            QObject *neighbour = nullptr;
            if (api().MAPI_getLibInfo(3, short(n + 1), &neighbour, nullptr, false, 0) == S_OK && neighbour)
                neighbour->property("lib_title");
            rounds.fetch_add(1);
        }
    });
    // At least 200 rounds, then more until the other thread has done 20 rounds, capped at 100000.
    // So if the other thread has done 5 rounds after 200, the loop goes on.
    for (int i = 0; i < 200 || (rounds.load() < 20 && i < 100000); ++i) {
        info.setProperty("lib_title", QStringLiteral("T%1").arg(i));
        // The entry must never read as empty while the other thread rewrites it.
        EXPECT_FALSE(info.property("lib_buffer").toByteArray().isEmpty());
        info.property("lib_title");
    }
    stop.store(true);
    other.join();
    EXPECT_TRUE(info.property("lib_valid").toBool());
    // After the threads stop, the entry still holds data and the title is still 16 characters.
    EXPECT_EQ(info.property("lib_title").toString().size(), 16);
}

} // namespace
