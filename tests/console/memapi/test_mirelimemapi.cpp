// The console memory API object: factory and identity, the fresh model, reset and the engine callback.
#include "apifixture.h"

#include "console/engine/clibrarybase.h"
#include "console/engine/librarymapnames_p.h"
#include "console/memapi/ttotalrecalltask.h"
#include "console/memapi/syncutil.h"
#include "console/procs/cfxdisplay.h"

#include <QtCore/QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace apitest;
namespace Lib = NS_LibMap;

// Each MemAPI_Factory call hands out the one shared factory and adds a use. Two calls give a count
// of 2, and the AddRef makes it 3. Releases then count down, and current() keeps pointing at the
// factory until the release that reaches 0 clears it. The next call after that builds a new
// factory.
TEST(MemAPIFactory, OneFactoryPerProcessUntilItsLastRelease)
{
    MirelMemAPIFactory *first = MemAPI_Factory();
    MirelMemAPIFactory *second = MemAPI_Factory();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->AddRef(), 3u);
    EXPECT_EQ(first->Release(), 2u);
    EXPECT_EQ(first->Release(), 1u);
    EXPECT_EQ(MirelMemAPIFactory::current(), first);
    EXPECT_EQ(first->Release(), 0u);
    EXPECT_EQ(MirelMemAPIFactory::current(), nullptr);
    MirelMemAPIFactory *fresh = MemAPI_Factory();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(MirelMemAPIFactory::current(), fresh);
    // Balances the call above, since every MemAPI_Factory call adds a use.
    fresh->Release();
}

// The factory answers only IID_IMemAPI. Any other id gives E_NOINTERFACE and writes null into the
// out pointer. A null out pointer is refused with the same code even for the right id.
TEST(MemAPIFactory, AnswersOnlyTheMemoryAPIIdentifier)
{
    MirelMemAPIFactory *factory = MemAPI_Factory();
    // Starting from 1 rather than null shows that the failed query overwrites the pointer instead
    // of leaving it alone.
    void *out = reinterpret_cast<void *>(1);
    EXPECT_EQ(factory->QueryInterface(IID_IUnknown, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(factory->QueryInterface(IID_IMemAPI, nullptr), E_NOINTERFACE);
    // Each answer is a new object with one use.
    void *a = nullptr;
    void *b = nullptr;
    ASSERT_EQ(factory->QueryInterface(IID_IMemAPI, &a), S_OK);
    ASSERT_EQ(factory->QueryInterface(IID_IMemAPI, &b), S_OK);
    EXPECT_NE(a, b);
    // A new object starts with exactly one use, so a single Release takes it to 0.
    EXPECT_EQ(static_cast<IMemAPI *>(a)->Release(), 0u);
    EXPECT_EQ(static_cast<IMemAPI *>(b)->Release(), 0u);
    // Gives back the use that MemAPI_Factory added above.
    factory->Release();
}

using MemAPIObject = ApiFixture;

// Starting from the fixture's one use, each successful query hands back m_api itself and adds a
// use. Two queries make 3, the AddRef makes 4, and the three releases return the count to the
// fixture's 1.
TEST_F(MemAPIObject, QueryInterfaceCountsUses)
{
    void *out = nullptr;
    ASSERT_EQ(api().QueryInterface(IID_IUnknown, &out), S_OK);
    EXPECT_EQ(out, m_api);
    ASSERT_EQ(api().QueryInterface(IID_IMemAPI, &out), S_OK);
    EXPECT_EQ(out, m_api);
    EXPECT_EQ(api().AddRef(), 4u);
    EXPECT_EQ(api().Release(), 3u);
    EXPECT_EQ(api().Release(), 2u);
    EXPECT_EQ(api().Release(), 1u);
    // Any id the API does not know serves here; the values only need to match neither interface.
    const H_GUID other{0x12345678, 0x1234, 0x1234, 1, 2, 3, 4, 5, 6, 7, 8};
    // Seeding out with a live pointer shows that the refusal clears it.
    out = m_api;
    EXPECT_EQ(api().QueryInterface(other, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    // err starts at E_FAIL so that seeing S_OK proves MAPI_xtndInterface wrote it.
    HRes err = E_FAIL;
    EXPECT_EQ(api().MAPI_xtndInterface(&err), static_cast<IMemAPIxtnd *>(&console()));
    EXPECT_EQ(err, S_OK);
}

// A freshly built model has all four parts, 379 elements, and no element reporting flag 0x2 or
// 0x20 as set. The watchdog timer is running, and the meter table keyed 1121 holds 60 entries.
TEST_F(MemAPIObject, AFreshModelHasNoPendingMarksAndIsOfflineUntilTheConsoleAnswers)
{
    ASSERT_NE(console().mixer(), nullptr);
    ASSERT_NE(console().elements(), nullptr);
    ASSERT_NE(console().library(), nullptr);
    ASSERT_NE(console().effects(), nullptr);
    const std::uint32_t count = console().mixer()->GetElementCount();
    EXPECT_EQ(count, 379u);
    for (std::uint32_t e = 0; e < count; ++e) {
        EXPECT_NE(element(int(e))->GetElementDirty(0x2), 1) << "element " << e;
        EXPECT_NE(element(int(e))->GetElementDirty(0x20), 1) << "element " << e;
    }
    EXPECT_EQ(api().MAPI_online(), 1u);
    EXPECT_NE(console().qobject()->watchdog(), nullptr);
    EXPECT_TRUE(console().qobject()->watchdog()->isActive());
    EXPECT_EQ(console().meterTables().size(), 13);
    EXPECT_EQ(console().meterTables().value(1121).count, 60);
}

// Preference property 0 supplies the device number that reset2defaults(true) takes. The same reset
// also throws away the 700 written to the input fader before it.
TEST_F(MemAPIObject, ResetRebuildsTheModelAndTakesTheDeviceNumberFromThePreferences)
{
    m_prefs.properties.insert(0, 5);
    associate();
    element(Lib::kInputFader)->SetIndParamCore(0, 0, 700, kPreviewCurrent);
    console().reset2defaults(true);
    EXPECT_EQ(console().deviceNumber(), 5);
    EXPECT_NE(element(Lib::kInputFader)->GetIndParamCore(0, 0, kPreviewCurrent), 700);
    // A number that does not fit the message header's nibble is 0, as association maps it.
    m_prefs.properties.insert(0, 12);
    console().reset2defaults(true);
    EXPECT_EQ(console().deviceNumber(), 0);
    // reset2defaults(false) leaves mixer, elements and effects null, and a later
    // reset2defaults(true) builds them again.
    console().reset2defaults(false);
    EXPECT_EQ(console().mixer(), nullptr);
    EXPECT_EQ(console().elements(), nullptr);
    EXPECT_EQ(console().effects(), nullptr);
    console().reset2defaults(true);
    EXPECT_NE(console().mixer(), nullptr);
}

// A change that arrives while another thread holds the API lock is kept; once the lock is free,
// finishInput returns only after the input thread has applied it.
TEST_F(MemAPIObject, FinishInputReturnsOnceTheKeptInputIsApplied)
{
    // The change is built with the console's own device number, so it is addressed to this
    // console. A positive length shows that the builder accepted the arguments.
    console().MAPI_setOnline(1);
    std::uint8_t change[NS_SyncUtil::kMaxParamChangeLength];
    const int length = NS_SyncUtil::buildParamChange(change, std::uint8_t(console().deviceNumber()), Lib::kInputFader, 0, 3, 512);
    ASSERT_GT(length, 0);
    std::mutex lock;
    std::condition_variable changed;
    bool held = false;
    bool release = false;
    // The holder takes the API lock first and only then raises held. The main thread's
    // MAPI_readMIDI therefore always meets a held lock.
    std::thread holder([&] {
        console().MAPI_lock(true);
        {
            std::unique_lock<std::mutex> guard(lock);
            held = true;
            changed.notify_all();
            // The holder keeps the API lock until the main thread sets release.
            changed.wait(guard, [&] { return release; });
        }
        console().MAPI_lock(false);
    });
    {
        // Waiting for held guarantees the lock is taken before the input arrives; without this
        // wait the change could be applied at once and the check below would not test keeping.
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return held; });
    }
    console().MAPI_readMIDI(change, length, false, false);
    // While the lock is held, the change is kept rather than applied, so the fader does not read
    // 512 yet.
    EXPECT_NE(element(Lib::kInputFader)->GetIndParamCore(3, 0, kPreviewCurrent), 512);
    {
        // release is written under the mutex so the holder's wait predicate cannot miss it.
        std::lock_guard<std::mutex> guard(lock);
        release = true;
    }
    changed.notify_all();
    // Joining first frees the API lock, so finishInput's wait covers only the input thread
    // applying the kept change.
    holder.join();
    console().finishInput();
    EXPECT_EQ(element(Lib::kInputFader)->GetIndParamCore(3, 0, kPreviewCurrent), 512);
}

// Writes from another thread meet resets of the model: each lands in a model or is refused, and
// the address check never reads a model that a reset replaces (the thread sanitizer's build reports
// a check made without the lock).
TEST_F(MemAPIObject, WritesFromAnotherThreadMeetResets)
{
    std::atomic<bool> stop{false};
    std::atomic<int> writes{0};
    // The writer keeps writing until stop is set. The values cycle through v % 1000, and each
    // answer may only be S_OK (landed in a model) or E_FAIL (refused).
    std::thread writer([&] {
        for (int v = 1; !stop.load(); ++v) {
            const HRes r = api().MAPI_setIndParam(Lib::kDCAFader, 0, 1, v % 1000, api().MAPI_dirtyAllFlags(),
                                                  IMemAPI::kPostNone);
            EXPECT_TRUE(r == S_OK || r == E_FAIL) << r;
            ++writes;
        }
    });
    // Between resets the main thread waits for more than ten further writes, so every teardown and
    // rebuild meets writes under way. The sequence ends with create true so a model exists
    // afterwards.
    for (bool create : {false, true, false, true}) {
        const int before = writes.load();
        EXPECT_TRUE(waitFor([&] { return writes.load() > before + 10; }));
        console().reset2defaults(create);
    }
    stop = true;
    writer.join();
    EXPECT_NE(console().mixer(), nullptr);
}

namespace {

// A console API that reports its destruction, and a named-command handler that holds the MIDI
// input inside MAPI_readMIDI until it is let go.
struct LastRelease
{
    // Shared by the input thread, the opener thread and the WatchedApi destructor. Every flag is
    // written under lock and announced through changed.
    static inline std::mutex lock;
    static inline std::condition_variable changed;
    static inline bool inside = false;
    static inline bool letGo = false;
    static inline bool gone = false;
    static inline bool goneWhileInside = false;

    // Unlocks before notifying, so a woken waiter can take the mutex straight away.
    static void set(bool &flag)
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            flag = true;
        }
        changed.notify_all();
    }
    // Marks that the input has entered the handler, then holds it until letGo, for at most 10
    // seconds. goneWhileInside records whether the API was already destroyed while the call was
    // still running.
    static void holdInput(MirelIMemAPI *, const std::uint8_t *, int)
    {
        set(inside);
        std::unique_lock<std::mutex> guard(lock);
        changed.wait_for(guard, std::chrono::seconds(10), [] { return letGo; });
        goneWhileInside = gone;
    }
};

// Its destructor is protected, so the object can only end through Release, and it reports that end
// by setting gone.
class WatchedApi : public MirelIMemAPI
{
public:
    WatchedApi() : MirelIMemAPI(nullptr, IID_IUnknown, false) {}

protected:
    ~WatchedApi() override { LastRelease::set(LastRelease::gone); }
};

} // namespace

// A call of the MIDI input under way when the last use is given back is waited for: the API is
// whole until the call has returned.
TEST(MemAPILastRelease, WaitsForTheMIDIInputUnderWay)
{
    auto *api = new WatchedApi;
    // A copy of the API's command set in which only processOtherData is replaced. The input then
    // lands in holdInput.
    TConsoleCommandSet commands = *api->consoleCommands();
    commands.processOtherData = &LastRelease::holdInput;
    api->setConsoleCommands(&commands);
    const std::uint8_t named[] = {0xF0, 0x43, 0x10, 0x3E, 0x0F, 0x00, 'N', 'o', 'C', 'o', 'm', 'm', 'a', 'n', 0xF7};
    // The input thread enters MAPI_readMIDI, and the main thread waits up to 5 seconds for it to
    // reach holdInput.
    std::thread input([&] { api->MAPI_readMIDI(named, int(sizeof named), false, false); });
    {
        std::unique_lock<std::mutex> guard(LastRelease::lock);
        ASSERT_TRUE(LastRelease::changed.wait_for(guard, std::chrono::seconds(5), [] { return LastRelease::inside; }));
    }
    // Lets the input go once the API is gone, or after a while when the release waits for it.
    std::thread opener([] {
        {
            std::unique_lock<std::mutex> guard(LastRelease::lock);
            // If Release destroyed the API without waiting, gone would arrive within 500 ms.
            // Otherwise the wait times out, and letGo frees the input so that the waiting Release
            // can finish.
            LastRelease::changed.wait_for(guard, std::chrono::milliseconds(500), [] { return LastRelease::gone; });
        }
        LastRelease::set(LastRelease::letGo);
    });
    // Release blocks here until the held input call returns. It reaches 0 only after that, which
    // leaves goneWhileInside false.
    EXPECT_EQ(api->Release(), 0u);
    opener.join();
    input.join();
    EXPECT_TRUE(LastRelease::gone);
    EXPECT_FALSE(LastRelease::goneWhileInside);
}

// Records what the engine callback asks the console link to send.
struct CommandLog
{
    // Each console-link call becomes one line of text, so a test can compare what was sent with an
    // expected QStringList.
    static inline QStringList calls;
    // Logs the name followed by the first two of the six words.
    static HRes storeRecall(MirelIMemAPI *, const std::uint32_t words[6], const char *name)
    {
        calls << QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(name)).arg(words[0]).arg(words[1]);
        return S_OK;
    }
    static HRes edit(MirelIMemAPI *, int kind, int entry, int, int, const char *typeName)
    {
        calls << QStringLiteral("edit %1 %2 %3").arg(kind).arg(entry).arg(QString::fromLatin1(typeName));
        return S_OK;
    }
    static void pair(MirelIMemAPI *, int first, int second, const char *name)
    {
        calls << QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(name)).arg(first).arg(second);
    }
    static void midi(MirelIMemAPI *, int library, int entry, const std::uint16_t *, int count, bool on)
    {
        calls << QStringLiteral("midi %1 %2 %3 %4").arg(library).arg(entry).arg(count).arg(on);
    }
    static void timeStamp(MirelIMemAPI *, int, int, int y, int mo, int d, int h, int mi, int s)
    {
        calls << QStringLiteral("time %1-%2-%3 %4:%5:%6").arg(y).arg(mo).arg(d).arg(h).arg(mi).arg(s);
    }
    // Only these five senders are filled in, and each one points into this log.
    static TConsoleCommandSet set()
    {
        TConsoleCommandSet s;
        s.sendLibStoreRecallCommand = &storeRecall;
        s.sendLibEditCommand = &edit;
        s.sendPairCommand = &pair;
        s.sendLibMIDILinkCommand = &midi;
        s.sendLibTimeStampCommand = &timeStamp;
        return s;
    }
};

class EngineCallback : public ApiFixture
{
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        CommandLog::calls.clear();
        // SetUp clears the log left by earlier tests and installs m_set. TearDown removes it
        // before the base teardown, so the console no longer points at this member once the
        // fixture is gone.
        console().setConsoleCommands(&m_set);
    }
    void TearDown() override
    {
        console().setConsoleCommands(nullptr);
        ApiFixture::TearDown();
    }
    // Builds one engine event and passes it to the static callback. The console's current mixer
    // fills p.mixer, which is the field the callback needs to find the API.
    void post(std::uint32_t event, std::int32_t w2, std::uint32_t w3, std::uint32_t w4, std::uint32_t w5,
              std::uint32_t w7)
    {
        CallbackParams p;
        p.event = event;
        p.mixer = console().mixer();
        p.word2 = w2;
        p.element = w3;
        p.param = w4;
        p.channel = w5;
        p.word7 = w7;
        MirelIMemAPI::kalo_callback(p);
    }
    bool modified() { return console().qobject()->DSL_documentDirty(); }

    TConsoleCommandSet m_set = CommandLog::set();
};

TEST_F(EngineCallback, AStoreWithoutTheSendMarkUpdatesTheLastEntryButSendsNothing)
{
    // The backup library's parameter dirty flags are cleared first, so the marks checked below
    // come from this post alone.
    CElement *lib = element(Lib::kBackupLibrary);
    lib->ResetAllParamDirty(0x1FFF);
    // With w7 = 0x2 (no send mark), the store is logged nowhere but still marks kLibLast with 0x2
    // and not 0x20, and it makes the document modified.
    post(0, 3, 7, 0, 0, 0x2);
    EXPECT_TRUE(CommandLog::calls.isEmpty());
    EXPECT_TRUE(modified());
    EXPECT_EQ(lib->GetIndParamDirty(0, Lib::P_kBackupLibrary::kLibLast, 0x2, false), 1);
    EXPECT_EQ(lib->GetIndParamDirty(0, Lib::P_kBackupLibrary::kLibLast, 0x20, false), 0);
    // The same store with the send mark 0x20 sends LibStr__ together with w2 and w3.
    post(0, 3, 7, 0, 0, 0x20);
    EXPECT_EQ(CommandLog::calls, QStringList{QStringLiteral("LibStr__ 3 7")});
}

TEST_F(EngineCallback, EventsThatSendOnlyWithTheSendMark)
{
    struct Case
    {
        std::uint32_t event;
        std::int32_t w2;
        std::uint32_t w3, w4, w5, w7;
        QString expected; // empty: nothing sent
        bool modifies;
    };
    // Each row gives an event, its words, the line expected in the log, and whether the document
    // ends up modified. The pair rows show the entries shifted by strip group: mix 4 and 5 become
    // 260 and 261 (plus 256), and matrix 2 and 3 become 514 and 515 (plus 512). In the time row,
    // w4 packs year, month and day into bytes 2, 1 and 0, and w5 packs hours, minutes and seconds;
    // the year byte is sent with 2000 added.
    const Case cases[] = {
        {1, 5, 9, 0, 0, 0x20, QStringLiteral("LibRcl__ 5 9"), true},
        {1, 5, 9, 0, 0, 0x02, QString(), true},
        // A clear changes the library; a copy does not.
        {3, 8, 4, 0, 0, 0x20, QStringLiteral("edit 2 4 COMP____"), true},
        {11, 0, 4, 0, 0, 0x20, QStringLiteral("edit 2 4 SCENE___"), true},
        {9, 10, 2, 0, 0, 0x20, QStringLiteral("edit 0 2 EFFECT__"), false},
        {9, 10, 2, 0, 0, 0x01, QString(), false},
        // A library id without a row sends nothing.
        {3, 99, 2, 0, 0, 0x20, QString(), true},
        // Cut, paste, insert and their undo move entries: nothing is sent, the session changed.
        {8, 0, 4, 0, 0, 0x20, QString(), true},
        {10, 0, 4, 0, 0, 0x20, QString(), true},
        {12, 0, 4, 0, 0, 0x20, QString(), true},
        {13, 0, 4, 0, 0, 0x20, QString(), true},
        {26, Lib::kInputPair, 4, 5, 1, 0x20, QStringLiteral("PAIRONRS 4 5"), false},
        {26, Lib::kMixPair, 4, 5, 0, 0x20, QStringLiteral("PAIRONCP 260 261"), false},
        {36, Lib::kMatrixPair, 2, 3, 0, 0x20, QStringLiteral("PAIROFF_ 514 515"), false},
        // Pairing of any other element sends nothing.
        {26, Lib::kInputFader, 4, 5, 0, 0x20, QString(), false},
        {20, 0, 1, (26u << 16) | (11u << 8) | 30u, (23u << 16) | (59u << 8) | 58u, 0x20,
         QStringLiteral("time 2026-11-30 23:59:58"), true},
        {42, 0, 0, 0, 0, 0x20, QString(), false},
    };
    for (const Case &c : cases) {
        CommandLog::calls.clear();
        // Sets the document status before each row, so modified() afterwards reflects only that
        // row's event.
        console().qobject()->DSL_updateDocumentStatus(*std::make_unique<QString>(QStringLiteral("x")));
        post(c.event, c.w2, c.w3, c.w4, c.w5, c.w7);
        EXPECT_EQ(CommandLog::calls, c.expected.isEmpty() ? QStringList() : QStringList{c.expected})
            << "event " << c.event;
        EXPECT_EQ(modified(), c.modifies) << "event " << c.event;
    }
}

TEST_F(EngineCallback, AMIDIMessageShorterThanTheAttributeIsReadIntoAFullBuffer)
{
    // Two bytes announced; the scene attribute always yields its 20 words.
    post(19, 0, 0xFFFF, 2, 0, 0x20);
    // However few bytes the event announces, exactly one MIDI-link send results, carrying library
    // 0 and entry 65535.
    ASSERT_EQ(CommandLog::calls.size(), 1);
    EXPECT_TRUE(CommandLog::calls[0].startsWith(QStringLiteral("midi 0 65535 1 "))) << CommandLog::calls[0].toStdString();
}

TEST_F(EngineCallback, NothingHappensWithoutTheAPIBackReference)
{
    // With a null mixer, the callback cannot reach the API. It sends nothing and leaves the
    // document unmodified.
    CallbackParams p;
    p.event = 0;
    p.mixer = nullptr;
    p.word7 = 0x20;
    MirelIMemAPI::kalo_callback(p);
    EXPECT_TRUE(CommandLog::calls.isEmpty());
    EXPECT_FALSE(modified());
}

TEST(LibraryMappingTable, LooksUpRowsByIdTypeNameAndCurrentData)
{
    // The mapping table ends in a sentinel row at index kRowCount, with kind kEndKind and library
    // 0x7FFF.
    const TCAT_ID_Plus_LibKind *rows = TTotalRecallTask::LibMappings();
    EXPECT_EQ(rows[TTotalRecallTask::kRowCount].kind, TTotalRecallTask::kEndKind);
    EXPECT_EQ(rows[TTotalRecallTask::kRowCount].library, 0x7FFF);
    const TCAT_ID_Plus_LibKind *scene = TTotalRecallTask::findLibInfo("SCENE___");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->library, 0);
    EXPECT_EQ(scene->codeLetter, 'M');
    // A null type name and an unknown type name both give null.
    EXPECT_EQ(TTotalRecallTask::findLibInfo(static_cast<const char *>(nullptr)), nullptr);
    EXPECT_EQ(TTotalRecallTask::findLibInfo("NOSUCH__"), nullptr);
    // By id: the first row; memory areas (negative ids) are not found this way.
    EXPECT_EQ(TTotalRecallTask::findLibInfo(std::uint16_t(1965))->kind, 0xF1);
    EXPECT_EQ(TTotalRecallTask::findLibInfo(std::uint16_t(6))->codeLetter, 'q');
    EXPECT_EQ(TTotalRecallTask::findLibInfo(std::uint16_t(0xFFFF)), nullptr);
    // A lookup by current data matches both arguments: (8, 1030) finds the COMP____ row with
    // variant 2, while (8, 1290) finds nothing.
    const TCAT_ID_Plus_LibKind *comp = TTotalRecallTask::findLibInfoForCurrentData(8, 1030);
    ASSERT_NE(comp, nullptr);
    EXPECT_EQ(comp->variant, 2u);
    EXPECT_STREQ(comp->typeName, "COMP____");
    EXPECT_EQ(TTotalRecallTask::findLibInfoForCurrentData(8, 1290), nullptr);
    // The negative library -4 is passed as its uint16 form.
    ASSERT_NE(TTotalRecallTask::findLibInfoForCurrentData(std::uint16_t(-4), 517), nullptr);
    EXPECT_EQ(TTotalRecallTask::findLibInfoForCurrentData(std::uint16_t(-4), 517)->codeLetter, 'U');
}

TEST_F(MemAPIObject, AResetWhileTheWorkerScansStopsIt)
{
    // The reset holds the API lock while it waits for the worker; the worker's scan must get by
    // without that lock (it asks the model's shape on every pass).
    for (int round = 0; round < 20; ++round) {
        // After every reset a task object exists again to take the next write.
        ASSERT_NE(api().MAPI_memApiTaskObject(), nullptr);
        // Writes with all flags 0x1FFF and kPostSend, so the worker has something to scan when the
        // reset arrives.
        api().MAPI_setIndParam(NS_LibMap::kInputFader, 0, 1, 100 + round, 0x1FFF, IMemAPI::kPostSend);
        console().reset2defaults(true);
    }
    // After twenty rounds the rebuilt model still has its 379 elements.
    EXPECT_EQ(api().MAPI_getNumElements(), 379);
}
