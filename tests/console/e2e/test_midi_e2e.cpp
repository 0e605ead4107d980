// The console memory API against a stand-in console in a second process, over JACK with its dummy driver.
#include "common/testpaths.h"
#include "consoleoverjack.h"

#include "console/engine/librarymapnames_p.h"
#include "console/engine/clibrarybase.h"
#include "console/memapi/namedcommands.h"
#include "console/memapi/ttotalrecalltask.h"
#include "console/memapi/syncutil.h"
#include "effects/window/effect.h"
#include "widgets/controls/conoffbutton.h"
#include "console/memapi/tparmresponsehandler.h"
#include "memapi/memapitask.h"
#include "memapi/csimplenotifier.h"
#include "memapi/tmemproxy.h"
#include "transport/tmidiinputport.h"
#include "transport/tmidioutputport.h"
#include "transport/tmidiportlist.h"
#include "utilities/utilities.h"

#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QTimer>
#include <QtTest/QTest>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>

using namespace apitest;
using namespace e2etest;
namespace Lib = NS_LibMap;

// Starting the stand-in leaves the starting thread's locks seen by the thread sanitizer: a value
// handed from here to another thread under a std::mutex alone is reported as a race (and the
// program fails) when the start left the sanitizer blind to them. Without a port name the
// stand-in only prints its usage and ends.
TEST(StandIn, StartingItLeavesTheStartingThreadsLocksSeen)
{
    StandInProcess child;
    ASSERT_TRUE(child.start(kalotest::qpath("KALO_FAKE_CONSOLE"), {}));
    std::mutex lock;
    std::condition_variable changed;
    int handed = 0;
    int seen = 0;
    std::thread reader([&] {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return handed != 0; });
        seen = handed;
    });
    {
        std::lock_guard<std::mutex> guard(lock);
        handed = 42;
    }
    changed.notify_one();
    reader.join();
    EXPECT_EQ(seen, 42);
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitCode(), 2);
    EXPECT_TRUE(child.readAllStandardError().contains("usage"));
}

TEST_F(ConsoleOverJack, AModelChangeArrivesByteExact)
{
    ASSERT_EQ(api().MAPI_setIndParam(Lib::kInputFader, 0, 2, 700, 0x1FFF, IMemAPI::kPostSend), S_OK);
    ASSERT_TRUE(waitFor([&] { return !received().isEmpty(); }, 10000));
    EXPECT_EQ(received().first(), QStringLiteral("f043103e0f01270103000000053cf7"));
}

// The effect window's freeze buttons: the console receives the trigger message for the window's unit.
TEST_F(ConsoleOverJack, AFreezeTriggerArrivesByteExact)
{
    class Window : public NSEffectEditor::EFFECT
    {
    public:
        explicit Window(IMemAPI *api) : m_api(api) {}
        IMemAPI *memapi() const override { return m_api; }
    private:
        IMemAPI *m_api;
    };
    Window window(m_api);
    window.postInitialize(-1);
    api().MAPI_assignServer(&window, 0);
    window.connectSelectionProxy();
    window.selectionNotifier()->setValue(5);
    ASSERT_TRUE(waitFor([&] { return window.selectionNotifier()->getValue() == 5; }));
    const qsizetype before = receivedAll().size();
    QTest::mouseClick(window.playButton, Qt::LeftButton);
    const QList<QByteArray> all = receivedAll();
    QList<QByteArray> triggers;
    for (qsizetype i = before; i < all.size(); ++i)
        if (all[i].contains("ModFxTrg"))
            triggers << all[i];
    ASSERT_EQ(triggers.size(), 2);
    EXPECT_EQ(triggers[0].toHex(), QByteArray("f043103e0f004d6f644678547267") + QByteArray("FRZPLAY_").toHex() + "0501f7");
    EXPECT_EQ(triggers[1].toHex(), QByteArray("f043103e0f004d6f644678547267") + QByteArray("FRZPLAY_").toHex() + "0500f7");
}

TEST_F(ConsoleOverJack, AConsoleChangeIsAppliedWithoutEcho)
{
    consoleSends(QByteArray::fromHex("f043103e0f012701040000000400f7")); // input 4 fader to 512
    ASSERT_TRUE(waitFor([&] { return api().MAPI_getIndParam(Lib::kInputFader, 0, 3, false) == 512; }, 10000));
    // Whatever the worker sends next comes after an echo would have: a change of our own is the
    // first message the console sees.
    api().MAPI_memApiTaskObject()->scanOnce(api().MAPI_getNumElements());
    ASSERT_EQ(api().MAPI_setIndParam(Lib::kInputFader, 0, 5, 100, 0x1FFF, IMemAPI::kPostSend), S_OK);
    ASSERT_TRUE(waitFor([&] { return !received().isEmpty(); }, 10000));
    EXPECT_EQ(received().first(), QStringLiteral("f043103e0f012701060000000064f7"));
}

namespace {

// A value the console changes, and the library whose edit flag that change raises.
struct ConsoleEdit
{
    const char *name;
    int element, param, channel;
    int consoleValue, userValue;
    int library;
    friend void PrintTo(const ConsoleEdit &c, std::ostream *os) { *os << c.name; }
};

class ConsoleEditOverJack : public ConsoleOverJack, public ::testing::WithParamInterface<ConsoleEdit>
{
protected:
    int editFlag(int library)
    {
        return api().MAPI_getIndParam(Lib::kBackupLibrary, Lib::P_kBackupLibrary::kLibEditFlag, short(library), false);
    }
    // Every library unedited, as a console reports after a recall; nothing of it left to send.
    void unedited()
    {
        {
            QMutexLocker locker(&console().apiLock());
            CElement *flags = element(Lib::kBackupLibrary);
            // Clearing one flag would raise the head-amp library's own flag again.
            flags->SetEditFlagMask(true);
            for (std::uint32_t lib = 0; lib < flags->GetNumChannels(); ++lib)
                flags->SetIndParamAndDirty(lib, Lib::P_kBackupLibrary::kLibEditFlag, 0, 0x1FFF & ~0x20u,
                                           kPreviewAutomatic);
            flags->SetEditFlagMask(false);
        }
        sendPendingChanges();
    }
};

} // namespace

// A console change raises its library's edit flag for the editor's own windows, but neither the
// change nor the flag goes back to the console. A user's edit of the same value sends both.
TEST_P(ConsoleEditOverJack, AConsoleChangeSendsNothingOfWhatItCauses)
{
    const ConsoleEdit &c = GetParam();
    unedited();
    ASSERT_EQ(editFlag(c.library), 0);
    qsizetype before = receivedAll().size();
    std::uint8_t change[NS_SyncUtil::kMaxParamChangeLength] = {};
    const int length = NS_SyncUtil::buildParamChange(change, 0, c.element, c.param, c.channel, c.consoleValue);
    ASSERT_GT(length, 0);
    consoleSends(QByteArray(reinterpret_cast<const char *>(change), length));
    ASSERT_TRUE(waitFor([&] {
        return api().MAPI_getIndParam(short(c.element), short(c.param), short(c.channel), false) == c.consoleValue;
    }, 10000));
    EXPECT_EQ(editFlag(c.library), 1);
    sendPendingChanges();
    EXPECT_EQ(changesSentFrom(before), QList<Change>{});

    unedited();
    before = receivedAll().size();
    ASSERT_EQ(api().MAPI_setIndParam(short(c.element), short(c.param), short(c.channel), c.userValue, 0x1FFF,
                                     IMemAPI::kPostSend),
              S_OK);
    sendPendingChanges();
    const QList<Change> sent = changesSentFrom(before);
    EXPECT_TRUE(sent.contains(Change{c.element, c.param, c.channel, c.userValue}));
    EXPECT_TRUE(sent.contains(Change{Lib::kBackupLibrary, Lib::P_kBackupLibrary::kLibEditFlag, c.library, 1}));
}

INSTANTIATE_TEST_SUITE_P(
    Values, ConsoleEditOverJack,
    ::testing::Values(ConsoleEdit{"SceneFader", Lib::kInputFader, 0, 3, 512, 600, 0},
                      ConsoleEdit{"HeadAmpGang", Lib::kXR412, Lib::P_kXR412::kXR412GainGang12, 4, 1, 0, 11}),
    [](const ::testing::TestParamInfo<ConsoleEdit> &info) { return std::string(info.param.name); });

TEST_F(ConsoleOverJack, ABurstOfLargeMessagesArrivesWholeAndInOrder)
{
    constexpr int kMessages = 40;
    constexpr int kLength = 4000;
    for (int i = 0; i < kMessages; ++i) {
        QByteArray m(kLength, char(i));
        m[0] = char(0xF0);
        m[kLength - 1] = char(0xF7);
        ASSERT_EQ(api().MAPI_writeMIDI(m.constData(), kLength), S_OK);
    }
    ASSERT_TRUE(waitFor([&] { return received().size() == kMessages; }, 30000)) << received().size();
    const QStringList rx = received();
    for (int i = 0; i < kMessages; ++i) {
        const QByteArray m = QByteArray::fromHex(rx[i].toLatin1());
        ASSERT_EQ(m.size(), kLength) << i;
        EXPECT_EQ(std::uint8_t(m[1]), std::uint8_t(i)) << i;
    }
}

// A selective recall receives scene entry 3 from the console in bulk blocks and stores it.
TEST_F(RecallOverJack, ReceivesASceneEntry)
{
    const QByteArray record = sceneRecord();
    ASSERT_GT(record.size(), 3556);
    ASSERT_EQ(api().MAPI_setLibData(0, 3, 0, nullptr, 0, true), S_OK);
    ASSERT_FALSE(console().hasValidData(0, 3));
    m_console.write("item M 3 " + record.toHex() + "\n");
    ASSERT_TRUE(waitFor([&] { return lines().contains(QStringLiteral("loaded")); }, 10000));
    QMap<int, QBitArray> map = sceneEntry(3);
    EXPECT_EQ(api().MAPI_totalRecall(&map, false, 0, nullptr, nullptr), S_OK);
    ASSERT_NE(console().totalRecallTask(), nullptr);
    EXPECT_EQ(console().totalRecallTask()->error(), S_OK);
    EXPECT_TRUE(console().hasValidData(0, 3));
    EXPECT_EQ(editorEntry(3, int(record.size())), record);
}

// A scene retitled in a window, then received from the console: the received entry leaves the
// row nothing to undo, and an Undo neither puts the old title back nor sends anything.
TEST_F(RecallOverJack, AReceivedEntryLeavesItsRowNothingToUndo)
{
    api().MAPI_setOnline(3);
    const QByteArray initial = sceneRecord();
    const auto *bytes = reinterpret_cast<const unsigned char *>(initial.constData());
    QObject *row = nullptr;
    QObject *model = nullptr;
    ASSERT_EQ(api().MAPI_getLibInfo(0, 3, &row, nullptr, false, 0), S_OK);
    ASSERT_EQ(api().MAPI_getLibInfo(0, 4, &model, nullptr, false, 0), S_OK);
    // The console's scene 3: the same scene under another title (made in the editor's scene 4).
    ASSERT_EQ(api().MAPI_setLibData(0, 4, 0, bytes, int(initial.size()), true), S_OK);
    model->setProperty("lib_title", QStringLiteral("From Console"));
    const QByteArray fromConsole = editorEntry(4, int(initial.size()));
    ASSERT_NE(fromConsole, initial);
    ASSERT_TRUE(script("item M 3 " + fromConsole.toHex()));
    ASSERT_EQ(api().MAPI_setLibData(0, 3, 0, bytes, int(initial.size()), true), S_OK);
    row->setProperty("lib_title", QStringLiteral("Edited"));
    ASSERT_TRUE(row->property("lib_has_undo").toBool());

    QMap<int, QBitArray> map = sceneEntry(3);
    ASSERT_EQ(api().MAPI_totalRecall(&map, false, 0, nullptr, nullptr), S_OK);
    ASSERT_EQ(console().totalRecallTask()->error(), S_OK);
    ASSERT_EQ(editorEntry(3, int(initial.size())), fromConsole);
    const qsizetype sent = receivedAll().size();
    EXPECT_FALSE(row->property("lib_has_undo").toBool());
    row->setProperty("lib_undo", true);
    sendPendingChanges();
    EXPECT_EQ(editorEntry(3, int(initial.size())), fromConsole);
    const QList<QByteArray> after = receivedAll();
    EXPECT_EQ(after.size(), sent) << after.last().toHex().toStdString();
}

// A selective recall sends scene entry 5 in blocks of at most 3556 bytes; the console's
// acknowledgement of the last block ends it.
TEST_F(RecallOverJack, SendsASceneEntry)
{
    const QByteArray record = sceneRecord();
    ASSERT_EQ(api().MAPI_setLibData(0, 5, 0, reinterpret_cast<const unsigned char *>(record.constData()),
                                    int(record.size()), true),
              S_OK);
    QMap<int, QBitArray> map = sceneEntry(5);
    EXPECT_EQ(api().MAPI_totalRecall(&map, true, 0, nullptr, nullptr), S_OK);
    EXPECT_EQ(console().totalRecallTask()->error(), S_OK);
    int blocks = 0;
    for (const QString &rx : received()) {
        const QByteArray m = QByteArray::fromHex(rx.toLatin1());
        if (m.size() > 12 && m[2] == 0x00 && m[7] == 'M' && m[9] == 5)
            ++blocks;
    }
    EXPECT_EQ(blocks, (record.size() + 3555) / 3556);
}

namespace {

bool isNamed(const QByteArray &m, const char *name)
{
    return m.size() > 14 && std::uint8_t(m[1]) == 0x43 && m[3] == 0x3E && m.mid(6, 8) == name;
}

} // namespace

// A store waits for the console's acknowledgement and answers the console's result, which a
// time-out (1460) cannot produce. Stores follow each other under the API lock as the engine makes
// them: the acknowledgement of the first must not hold up the second's. A store made through an
// entry's information object, as a window makes it, sends the command for its entry and succeeds.
TEST_F(RecallOverJack, AStoreGetsTheConsolesAcknowledgement)
{
    ASSERT_TRUE(script("store-result 77"));
    ASSERT_TRUE(script("store-result 78"));
    {
        QMutexLocker locker(&console().apiLock()); // as the engine's store sends it
        const std::uint32_t first[4] = {0, 9, 0, 0};
        EXPECT_EQ(NS_NamedCommands::sendLibStoreRecallCommand(&console(), first, "LibStr__"), 77);
        const std::uint32_t second[4] = {0, 10, 0, 0};
        EXPECT_EQ(NS_NamedCommands::sendLibStoreRecallCommand(&console(), second, "LibStr__"), 78);
    }

    QObject *info = nullptr;
    ASSERT_EQ(api().MAPI_getLibInfo(0, 11, &info, nullptr, false, 0), S_OK);
    ASSERT_NE(info, nullptr);
    info->setProperty("lib_store", true);
    EXPECT_TRUE(info->property("lib_valid").toBool());
    QList<QByteArray> stores;
    for (const QByteArray &m : receivedAll())
        if (isNamed(m, "LibStr__"))
            stores << m;
    ASSERT_EQ(stores.size(), 3);
    EXPECT_EQ(stores[0].mid(14, 10), QByteArray("SCENE___\x00\x09", 10));
    EXPECT_EQ(stores[2].mid(14, 10), QByteArray("SCENE___\x00\x0b", 10));
}

// A store and a clear made under the API lock, as the engine makes them, get the console's results
// although the console first says it is alive, moves a fader and sends meter data: the reading
// thread hands what needs the model on and goes on to the reply. Each waits at most its reply
// time-out; a reply it missed would end it with 1460 instead of the result.
TEST_F(RecallOverJack, AStoreAndAClearGetTheirAnswersWhateverTheConsoleSaysFirst)
{
    const QByteArray alive = QByteArray::fromHex("f043103e0f7ff7");
    const QByteArray fader = QByteArray::fromHex("f043103e0f012701040000000400f7"); // input 4 to 512
    const QByteArray meters = QByteArray::fromHex("f043103e0f2100001800010002f7");
    ASSERT_TRUE(scriptAll({"store-result 77", "clear-result 78",
                           "before-reply " + alive.toHex() + "," + fader.toHex() + "," + meters.toHex()}));
    ASSERT_NE(api().MAPI_getIndParam(Lib::kInputFader, 0, 3, false), 512);
    {
        QMutexLocker locker(&console().apiLock());
        const std::uint32_t store[4] = {0, 9, 0, 0};
        EXPECT_EQ(NS_NamedCommands::sendLibStoreRecallCommand(&console(), store, "LibStr__"), 77);
        EXPECT_EQ(NS_NamedCommands::sendLibEditCommand(&console(), 2 /* clear */, 9, 9, 0, "SCENE___"), 78);
    }
    // What the console said first is applied once the lock is free.
    EXPECT_TRUE(waitFor([&] { return api().MAPI_getIndParam(Lib::kInputFader, 0, 3, false) == 512; }, 10000));
}

namespace {

class RefusedStoreOverJack : public RecallOverJack
{
protected:
    // Every status value of a library (numbers, edit flags, undo states).
    std::vector<int> status(int lib)
    {
        std::vector<int> out;
        for (short p = 0; p < short(api().MAPI_getNumParams(Lib::kBackupLibrary)); ++p)
            out.push_back(api().MAPI_getIndParam(Lib::kBackupLibrary, p, short(lib), false));
        return out;
    }
    struct Site
    {
        short element;
        short param;
        short channel;
    };
    std::vector<int> values(const std::vector<Site> &sites)
    {
        std::vector<int> out;
        for (const Site &s : sites)
            out.push_back(api().MAPI_getIndParam(s.element, s.param, s.channel, false));
        return out;
    }
    QObject *sceneEntry(int n)
    {
        QObject *info = nullptr;
        EXPECT_EQ(api().MAPI_getLibInfo(0, short(n), &info, nullptr, false, 0), S_OK);
        return info;
    }
    // Stores through an entry's information object as a window does; the parameter changes that
    // went out for it, what it left marked included.
    QList<Change> storeThrough(QObject *entry)
    {
        sendPendingChanges();
        const qsizetype from = receivedAll().size();
        entry->setProperty("lib_store", true);
        sendPendingChanges();
        return changesSentFrom(from);
    }
    // At the console after `changes`: no status value of library `lib` arrived, and each site holds
    // what it held before.
    static void expectConsoleKept(const QList<Change> &changes, int lib, const std::vector<Site> &sites,
                                  const std::vector<int> &before)
    {
        for (const auto &[element, param, channel, value] : changes)
            EXPECT_FALSE(element == Lib::kBackupLibrary && channel == lib) << "status " << param << " " << value;
        for (std::size_t i = 0; i < sites.size(); ++i) {
            int held = before[i];
            for (const auto &[element, param, channel, value] : changes)
                if (element == sites[i].element && param == sites[i].param && channel == sites[i].channel)
                    held = value;
            EXPECT_EQ(held, before[i]) << sites[i].element << "/" << sites[i].param << "/" << sites[i].channel;
        }
    }
};

} // namespace

// A scene store whose linked head-amp store the console refuses: the scene is stored (the console
// took it) and the refusal is the text, the head-amp library is as it was, and so is the scene's
// link to it, in the editor and at the console: no status of the head-amp library went out, and
// what the console last received of the link and of the head-amp library's title is what it held
// before.
TEST_F(RefusedStoreOverJack, ARefusedLinkedStoreLeavesTheLinkedLibraryAndTheLinkAsTheyWere)
{
    namespace Title = Lib::P_kBackupLibraryTitle;
    ASSERT_EQ(api().MAPI_setIndParam(Lib::kBackupLibrary, Lib::P_kBackupLibrary::kLibEditFlag, 11, 1,
                                     0x1FFF & ~0x20, IMemAPI::kPostNone),
              S_OK);
    {
        QMutexLocker locker(&console().apiLock());
        console().mixer()->GetLibrary(0)->SetCurrentTitle("Scene title", 0x1FFF & ~0x20);
    }
    ASSERT_TRUE(scriptAll({"store-result -11", "store-result 0"})); // the head amps', then the scene's
    QObject *scene = sceneEntry(20);
    ASSERT_NE(scene, nullptr);
    const std::vector<Site> sites{{Lib::kSceneHALink, Lib::P_kSceneHALink::kLinkOn, 0},
                                  {Lib::kSceneHALink, Lib::P_kSceneHALink::kLinkNo, 0},
                                  {Lib::kBackupLibraryTitle, Title::kTitle1, 11},
                                  {Lib::kBackupLibraryTitle, Title::kTitle2, 11},
                                  {Lib::kBackupLibraryTitle, Title::kTitle3, 11},
                                  {Lib::kBackupLibraryTitle, Title::kTitle4, 11}};
    const std::vector<int> headAmps = status(11);
    const std::vector<int> before = values(sites);

    const QList<Change> changes = storeThrough(scene);
    EXPECT_TRUE(scene->property("lib_valid").toBool());
    EXPECT_EQ(scene->property("lib_recallstoreerr").toString(), QStringLiteral("Protected error. (-11)"));
    EXPECT_EQ(status(11), headAmps);
    EXPECT_EQ(values(sites), before);
    expectConsoleKept(changes, 11, sites, before);
}

// A scene store the console refuses leaves the scene library as it was (current and last entry,
// edit flags, undo) and its links, in the editor and at the console: none of its status went out.
TEST_F(RefusedStoreOverJack, ARefusedSceneStoreLeavesTheSceneLibraryAsItWas)
{
    {
        QMutexLocker locker(&console().apiLock());
        ASSERT_EQ(console().mixer()->GetLibrary(0)->Store(0, 0, 12, 0x1FFF & ~0x20), 0);
        ASSERT_EQ(console().mixer()->GetLibrary(0)->Recall(0, 0, 12, 0x1FFF & ~0x20, false), 0);
    }
    ASSERT_TRUE(script("store-result -11"));
    QObject *scene = sceneEntry(13);
    ASSERT_NE(scene, nullptr);
    std::vector<Site> links;
    for (short element : {Lib::kSceneInPatchLink, Lib::kSceneOutPatchLink, Lib::kSceneHALink})
        for (short p : {Lib::P_kSceneInPatchLink::kLinkOn, Lib::P_kSceneInPatchLink::kLinkNo})
            links.push_back({element, p, 0});
    const std::vector<int> before = status(0);
    const std::vector<int> linksBefore = values(links);

    const QList<Change> changes = storeThrough(scene);
    EXPECT_FALSE(scene->property("lib_valid").toBool());
    EXPECT_EQ(scene->property("lib_recallstoreerr").toString(), QStringLiteral("Protected error. (-11)"));
    EXPECT_EQ(status(0), before);
    EXPECT_EQ(values(links), linksBefore);
    expectConsoleKept(changes, 0, links, linksBefore);
}

// A store onto a protected scene, with every library the scene links to edited since its last
// store: the scene library refuses it, and nothing of it reaches the console, neither a store of a
// linked library nor a link, a title or a status value; the libraries and the links stay as they were.
TEST_F(RefusedStoreOverJack, AStoreOntoAProtectedSceneSendsNothing)
{
    const unsigned int quiet = 0x1FFF & ~0x20;
    {
        QMutexLocker locker(&console().apiLock());
        CLibraryBase *scenes = console().mixer()->GetLibrary(0);
        ASSERT_EQ(scenes->Store(0, 0, 13, quiet), 0);
        ASSERT_EQ(scenes->SetProtect(13, true, quiet), 0);
    }
    const std::vector<int> linked{NS_LibraryStore::kLibInPatch, NS_LibraryStore::kLibOutPatch, NS_LibraryStore::kLibHA};
    for (int lib : linked)
        ASSERT_EQ(api().MAPI_setIndParam(Lib::kBackupLibrary, Lib::P_kBackupLibrary::kLibEditFlag, short(lib), 1, quiet,
                                         IMemAPI::kPostNone),
                  S_OK);
    std::vector<Site> links;
    for (short element : {Lib::kSceneInPatchLink, Lib::kSceneOutPatchLink, Lib::kSceneHALink})
        for (short p : {Lib::P_kSceneInPatchLink::kLinkOn, Lib::P_kSceneInPatchLink::kLinkNo})
            links.push_back({element, p, 0});
    std::map<int, std::vector<int>> before;
    for (int lib : {0, linked[0], linked[1], linked[2]})
        before[lib] = status(lib);
    const std::vector<int> linksBefore = values(links);
    QObject *scene = sceneEntry(13);
    ASSERT_NE(scene, nullptr);

    sendPendingChanges();
    const qsizetype from = receivedAll().size();
    scene->setProperty("lib_store", true);
    sendPendingChanges();
    const QList<QByteArray> all = receivedAll();
    EXPECT_EQ(all.size(), from) << "first: " << all.value(from).toHex().toStdString();
    EXPECT_EQ(scene->property("lib_recallstoreerr").toString(), QStringLiteral("Protected."));
    for (const auto &[lib, held] : before)
        EXPECT_EQ(status(lib), held) << "library " << lib;
    EXPECT_EQ(values(links), linksBefore);
}

namespace {

// How the console answers a clear: the script line for the stand-in and the text a window reads.
struct ClearAnswer
{
    const char *name;
    const char *script;
    const char *error;
    friend void PrintTo(const ClearAnswer &c, std::ostream *os) { *os << c.name; }
};

class RefusedClearOverJack : public RefusedStoreOverJack,
                             public ::testing::WithParamInterface<std::tuple<int, ClearAnswer>>
{
};

} // namespace

// A clear the console refuses or never answers, made through an entry's information object, leaves
// the library as it was in the editor (the entry, every status value) and at the console: what
// the console received after the clear holds no status value of the library.
TEST_P(RefusedClearOverJack, LeavesTheLibraryAsItWas)
{
    const auto &[lib, answer] = GetParam();
    const unsigned int quiet = 0x1FFF & ~0x20;
    {
        // Entries 11 to 13 stored; a store undo of 12, a recall undo and the undo of a clear of 13,
        // each where the library has it.
        QMutexLocker locker(&console().apiLock());
        CLibraryBase *l = console().mixer()->GetLibrary(std::uint32_t(lib));
        for (std::uint16_t n : {11, 12, 12, 13})
            ASSERT_EQ(l->Store(0, 0, n, quiet), 0) << n;
        ASSERT_EQ(l->Recall(0, 0, 11, quiet, false), 0);
        ASSERT_EQ(l->GetEditSupport() ? l->EditClear(13, true, quiet) : l->Clear(13, quiet), 0);
    }
    QObject *target = nullptr;
    ASSERT_EQ(api().MAPI_getLibInfo(lib, 12, &target, nullptr, false, 0), S_OK);
    ASSERT_NE(target, nullptr);
    const QByteArray data = target->property("lib_buffer").toByteArray();
    ASSERT_FALSE(data.isEmpty());
    const std::vector<int> before = status(lib);
    ASSERT_TRUE(script(answer.script));

    sendPendingChanges();
    const qsizetype from = receivedAll().size();
    target->setProperty("lib_clear", true);
    sendPendingChanges();
    const QList<Change> changes = changesSentFrom(from);
    EXPECT_EQ(target->property("lib_recallstoreerr").toString(), QString::fromLatin1(answer.error));
    EXPECT_EQ(target->property("lib_buffer").toByteArray(), data);
    EXPECT_FALSE(target->property("lib_has_undo").toBool());
    EXPECT_EQ(status(lib), before);
    expectConsoleKept(changes, lib, {}, {});
    const QList<QByteArray> all = receivedAll();
    EXPECT_TRUE(std::any_of(all.begin() + from, all.end(), [](const QByteArray &m) { return isNamed(m, "LibClr__"); }));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RefusedClearOverJack,
    ::testing::Combine(::testing::Values(int(NS_LibraryStore::kLibScene), int(NS_LibraryStore::kLibInPatch)),
                       ::testing::Values(ClearAnswer{"Refused", "clear-result -11", "Protected error. (-11)"},
                                         ClearAnswer{"Unanswered", "silent-after 0", "Timeout error. (1460)"})),
    [](const auto &info) {
        return std::string(std::get<0>(info.param) == NS_LibraryStore::kLibScene ? "Scene" : "InputPatch")
               + std::get<1>(info.param).name;
    });

namespace {

struct GateCase
{
    const char *name;
    int param;
    std::int32_t value;
    HRes error;
};

void PrintTo(const GateCase &c, std::ostream *os)
{
    *os << c.name;
}

class ConsoleBusyOverJack : public RecallOverJack, public ::testing::WithParamInterface<GateCase>
{
};

} // namespace

// A console that is loading or starting up says so in its console information; a full recall ends
// there with that code and asks for no library at all.
TEST_P(ConsoleBusyOverJack, AFullRecallStopsAtTheConsoleInformation)
{
    std::uint8_t request[NS_SyncUtil::kMaxParamChangeLength] = {};
    const int length = NS_SyncUtil::buildParamRequest(request, 0, Lib::kConsoleInfo, GetParam().param, 0);
    ASSERT_GT(length, 0);
    ASSERT_TRUE(script("value " + QByteArray(reinterpret_cast<const char *>(request), length).toHex() + " "
                       + QByteArray::number(GetParam().value)));
    exchangeOnce();

    EXPECT_EQ(api().MAPI_totalRecall(nullptr, false, 0, nullptr, nullptr), GetParam().error);
    ASSERT_NE(console().totalRecallTask(), nullptr);
    EXPECT_EQ(console().totalRecallTask()->error(), GetParam().error);
    EXPECT_EQ(api().MAPI_getIndParam(Lib::kConsoleInfo, GetParam().param, 0, false), GetParam().value);
    for (const QByteArray &m : receivedAll()) {
        EXPECT_NE(std::uint8_t(m[2]) & 0xF0, 0x20) << m.toHex().constData(); // no bulk request
        EXPECT_FALSE(isNamed(m, "LibExist")) << m.toHex().constData();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Gates, ConsoleBusyOverJack,
    ::testing::Values(GateCase{"Loading", Lib::P_kConsoleInfo::kLoadingStatus, 1, TTotalRecallTask::kConsoleLoading},
                      GateCase{"StartingUp", Lib::P_kConsoleInfo::kStartupSyncStatus, 1,
                               TTotalRecallTask::kConsoleSynchronising}),
    [](const ::testing::TestParamInfo<GateCase> &info) { return std::string(info.param.name); });

// A cancel that lands while the blocks of an entry are on their way stores nothing of that entry:
// each entry holds its old record or the whole new one. The stand-in paces its blocks and the
// cancel follows the first block of the middle entry.
TEST_F(RecallOverJack, ACancelDuringBulkBlocksLeavesNoPartialRecord)
{
    QByteArray before, after;
    QMap<int, QBitArray> map;
    slowSceneEntries(before, after, map);
    ASSERT_FALSE(HasFatalFailure());

    HRes cancel = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (lines().contains(QStringLiteral("block M 4 0")))
            std::atomic_ref<HRes>(cancel).store(ERROR_CANCELLED);
    });
    watch.start(1);
    api().MAPI_totalRecall(&map, false, 0, nullptr, &cancel);
    watch.stop();
    ASSERT_EQ(cancel, ERROR_CANCELLED) << "the recall ended before the cancel";
    EXPECT_EQ(console().totalRecallTask()->error(), ERROR_CANCELLED);

    EXPECT_EQ(editorEntry(3, int(before.size())), after); // complete before the cancel
    for (int n = 4; n <= 5; ++n) {
        const QByteArray now = editorEntry(n, int(before.size()));
        EXPECT_TRUE(now == before || now == after) << n;
    }
    // Blocks still arriving after the cancel change nothing either.
    ASSERT_TRUE(waitFor([&] { return lines().contains(QStringLiteral("block M 4 1")); }, 10000));
    receivedAll();
    for (int n = 4; n <= 5; ++n) {
        const QByteArray now = editorEntry(n, int(before.size()));
        EXPECT_TRUE(now == before || now == after) << n;
    }
}

// A console whose memory differs from the editor's (a fader, a mute safe, a solo safe, two stored
// scenes) is received whole, every prologue and epilogue value answered; the editor then holds
// the console's items byte for byte. Sent back whole to a console that forgot everything, the
// console holds the same items again, byte for byte, and gets the epilogue's values.
TEST_F(RecallOverJack, AReceiveAndASendOfTheWholeMemoryReproduceEachOther)
{
    exchangeOnce();
    ConsoleMemory memory;
    ASSERT_TRUE(memory.valid());
    MirelIMemAPI &model = memory.api();
    ASSERT_TRUE(memory.makeDistinct());
    const std::map<ConsoleMemory::Key, QByteArray> items = memory.items();
    ASSERT_TRUE(items.count({'M', 3}) && items.count({'M', 7}) && items.count({'M', 512}));
    ASSERT_NE(items.at({'M', 3}), items.at({'M', 7}));
    // The editor starts from another state: what the receive brings must be visible.
    ASSERT_NE(api().MAPI_getIndParam(Lib::kInputFader, 0, 0, false), 100);
    ASSERT_NE(api().MAPI_getIndParam(Lib::kMuteSafeMix, 0, 1, false), 1);
    ASSERT_FALSE(console().hasValidData(0, 3));

    QList<QByteArray> batch = memory.valueLines();
    for (const auto &[key, bytes] : items)
        batch << "item " + QByteArray(1, key.first) + " " + QByteArray::number(key.second) + " " + bytes.toHex();
    ASSERT_TRUE(scriptAll(batch));

    const qsizetype beforeReceive = receivedAll().size();
    EXPECT_EQ(api().MAPI_totalRecall(nullptr, false, 0, nullptr, nullptr), S_OK)
        << console().totalRecallTask()->get_msg().toStdString();
    // Of parameter changes the receive sends the codec word alone: nothing it stored, nor anything
    // that storing caused, goes back.
    sendPendingChanges();
    const QList<Change> changes = changesSentFrom(beforeReceive);
    ASSERT_EQ(changes.size(), 1) << "first extra change: " << std::get<0>(changes.value(1)) << "/"
                                 << std::get<1>(changes.value(1)) << "/" << std::get<2>(changes.value(1));
    EXPECT_EQ(std::get<0>(changes[0]), Lib::kCodec);
    EXPECT_EQ(std::get<1>(changes[0]), Lib::P_kCodec::kCodecActive);
    expectEditorHolds(items, model);
    EXPECT_EQ(api().MAPI_getIndParam(Lib::kInputFader, 0, 0, false), 100);

    // Back to a console that holds nothing.
    const qsizetype forgotten = lines().count(QStringLiteral("forgotten"));
    m_console.write("forget\n");
    ASSERT_TRUE(waitFor([&] { return lines().count(QStringLiteral("forgotten")) > forgotten; }, 10000));
    const qsizetype before = receivedAll().size();
    EXPECT_EQ(api().MAPI_totalRecall(nullptr, true, 0, nullptr, nullptr), S_OK)
        << console().totalRecallTask()->get_msg().toStdString();

    const std::map<ConsoleMemory::Key, QByteArray> held = expectConsoleHolds(items);
    // Beyond them only the plug-in cards' current data, which travel towards the console alone.
    for (const auto &[key, bytes] : held) {
        if (!items.count(key)) {
            EXPECT_EQ(key.first, 'N') << key.second;
            EXPECT_EQ((key.second - 501) % 512, 0) << key.second;
        }
    }
    // The epilogue's values, each channel as its own change.
    std::map<std::tuple<int, int, int>, int> sent;
    for (const auto &[element, param, channel, value] : changesSentFrom(before))
        sent[{element, param, channel}] = value;
    for (const ConsoleMemory::Request &r : ConsoleMemory::requests(console(), TTotalRecallTask::epilogueList())) {
        for (int c : r.channels) {
            const auto it = sent.find({r.element, r.param, c});
            ASSERT_NE(it, sent.end()) << r.element << "/" << r.param << "/" << c << " was not sent";
            EXPECT_EQ(it->second, model.MAPI_getIndParam(short(r.element), short(r.param), short(c), false))
                << r.element << "/" << r.param << "/" << c;
        }
    }
}

namespace {

// A meter control as the API sees it: every delivery's level and whether it came on the GUI thread.
class MeterWatcher : public QObject, public TMemProxyBasic
{
public:
    void process(const quint8 *data, int, quint32) override
    {
        levels.push_back(data[0] * 128 + data[1]);
        onGuiThread = onGuiThread && NS_Utilities::mainThreadRunning();
    }
    std::vector<int> levels;
    bool onGuiThread = true;
};

} // namespace

// A watched meter point makes the editor ask the console for its group; the console streams the
// group's levels from then on, and each update cycle hands the watcher the highest level that
// arrived since the one before: every level delivered is one the console sent, and they rise
// with the console's. A recall stops the stream and asks for it again afterwards.
TEST_F(RecallOverJack, MetersArriveAtTheirCycle)
{
    MeterWatcher watcher;
    ASSERT_EQ(api().MAPI_reqMeterData(true, &watcher, Lib::kMeterInputRaw, 0, 30), S_OK);
    // Channel 30 lies in the second group of 24 input channels.
    const QByteArray request = QByteArray::fromHex("f043303e0f2100001800" "18f7");
    // Levels above 0: a watch starts with the rest level, and a change of the link resets it.
    const auto streamedLevels = [&] {
        std::vector<int> out;
        for (int level : watcher.levels)
            if (level > 0)
                out.push_back(level);
        return out;
    };
    ASSERT_TRUE(waitFor([&] { return streamedLevels().size() >= 4; }, 10000)) << watcher.levels.size();
    const QList<QByteArray> rx = receivedAll();
    EXPECT_EQ(rx.count(request), 1);

    std::set<int> streamed;
    for (const QString &l : lines()) {
        const QStringList parts = l.split(QLatin1Char(' '));
        if (parts.size() == 5 && parts[0] == QStringLiteral("meter") && parts[1] == QStringLiteral("0")
            && parts[2] == QStringLiteral("0") && parts[3] == QStringLiteral("24"))
            streamed.insert(parts[4].toInt());
    }
    const std::vector<int> all = streamedLevels();
    const std::vector<int> levels(all.begin(), all.begin() + 4);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        EXPECT_TRUE(streamed.count(levels[i])) << levels[i] << " was never sent";
        if (i > 0) {
            EXPECT_GT(levels[i], levels[i - 1]);
        }
    }
    EXPECT_TRUE(watcher.onGuiThread);

    // A recall stops the stream first and asks for the group again when it ends.
    const QByteArray stop = QByteArray::fromHex("f043303e0f217f00000000f7");
    QMap<int, QBitArray> nothing;
    EXPECT_EQ(api().MAPI_totalRecall(&nothing, false, 0, nullptr, nullptr), S_OK);
    const QList<QByteArray> after = receivedAll();
    const qsizetype stopAt = after.indexOf(stop);
    ASSERT_GE(stopAt, rx.size());
    EXPECT_GT(after.lastIndexOf(request), stopAt);

    EXPECT_EQ(api().MAPI_reqMeterData(false, &watcher, Lib::kMeterInputRaw, 0, 30), S_OK);
}
