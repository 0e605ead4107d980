// Named console commands through the console memory API: sent byte-exact, applied without echo, dropped when malformed.
#include "apifixture.h"

#include "console/engine/clibrarybase.h"
#include "console/engine/librarymapnames_p.h"
#include "console/memapi/namedcommands.h"
#include "console/memapi/syncutil.h"
#include "memapi/memapitask.h"

#include <QtCore/QDateTime>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QMdiArea>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace apitest;
namespace Lib = NS_LibMap;
namespace Cmd = NS_NamedCommands;
namespace Store = NS_LibraryStore;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr unsigned int kSendMark = 0x20;
constexpr unsigned int kAll = 0x1FFF;

// Builds a command as the console sends it (F0 .. F7).
class Message
{
public:
    Message(const char *name, const char *type)
    {
        m_bytes = {0xF0, 0x43, 0x10, 0x3E, 0x0F, 0x00};
        text(name, 8);
        text(type, 8);
    }
    Message &number(int v)
    {
        m_bytes.push_back(std::uint8_t((v >> 7) & 0x7F));
        m_bytes.push_back(std::uint8_t(v & 0x7F));
        return *this;
    }
    Message &text(const char *t, int width)
    {
        const std::size_t n = std::strlen(t);
        for (int i = 0; i < width; ++i)
            m_bytes.push_back(std::uint8_t(std::size_t(i) < n ? t[i] : ' '));
        return *this;
    }
    Message &byte(int v)
    {
        m_bytes.push_back(std::uint8_t(v));
        return *this;
    }
    Bytes bytes() const
    {
        Bytes b = m_bytes;
        b.push_back(0xF7);
        return b;
    }

private:
    Bytes m_bytes;
};

// The bytes the port is handed for a command (without its F0).
Bytes expected(const char *name, const char *type, const Bytes &body)
{
    Bytes b{0x43, 0x10, 0x3E, 0x0F, 0x00};
    b.insert(b.end(), name, name + 8);
    b.insert(b.end(), type, type + 8);
    b.insert(b.end(), body.begin(), body.end());
    b.push_back(0xF7);
    return b;
}

Bytes toBytes(const QByteArray &a)
{
    return Bytes(a.begin(), a.end());
}

// A port that answers a store or clear the way the console does, with a chosen result.
class ReplyingPort : public FakePort
{
public:
    int write(int length, const void *data) override
    {
        const int r = FakePort::write(length, data);
        const auto *m = static_cast<const std::uint8_t *>(data);
        if (!replies || length < 25)
            return r;
        const bool store = std::memcmp(m + 6, "LibStr__", 8) == 0;
        const bool clear = std::memcmp(m + 6, "LibClr__", 8) == 0;
        if (!store && !clear)
            return r;
        // Reply name, the same type and entry, (for a clear two numbers,) the result, F7.
        Bytes reply{0x43, 0x10, 0x3E, 0x0F, 0x00};
        const char *name = store ? "RLibStr_" : "RLibClr_";
        reply.insert(reply.end(), name, name + 8);
        reply.insert(reply.end(), m + 14, m + 24);
        if (clear)
            reply.insert(reply.end(), {0, 0, 0, 0});
        std::uint8_t value[5];
        NS_SyncUtil::writeValue(value, result);
        value[0] &= 0x0F;
        reply.insert(reply.end(), value, value + 5);
        reply.push_back(0xF7);
        ++repliesSent;
        read(int(reply.size()), reply.data(), true, false);
        return r;
    }
    bool replies = true;
    int result = 0;
    int repliesSent = 0;
};

class NamedCommands : public ApiFixture
{
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        m_replying.api = m_api;
        ASSERT_EQ(api().MAPI_associate(&m_replying, &m_prefs, 0, &m_services), S_OK);
    }
    CLibraryBase *library(int id) { return console().mixer()->GetLibrary(std::uint32_t(id)); }
    // Runs a library operation as the editor does: under the API lock.
    template <typename F>
    auto locked(F f)
    {
        QMutexLocker locker(&console().apiLock());
        return f();
    }
    // Through the shell's port object, as the console's message arrives; returns once it is applied
    // (a message that met the API lock taken by the worker is applied by the input thread, whose
    // notifications reach this thread as posted events).
    void receive(const Bytes &m)
    {
        m_replying.read(int(m.size()) - 1, m.data() + 1, true, false);
        console().finishInput();
    }
    // Straight to the command handler: 1 when acted on.
    int handle(const Bytes &m) { return Cmd::process_otherdata(&console(), m.data() + 5, int(m.size()) - 5); }
    QList<QByteArray> &written() { return m_replying.written; }
    // True when no parameter of any element carries the send mark.
    bool nothingToSend()
    {
        for (int e = 0; e < api().MAPI_getNumElements(); ++e) {
            if (api().MAPI_getElementDirty(short(e), kSendMark) == S_OK)
                return false;
        }
        return true;
    }
    std::string title(int lib, int entry)
    {
        char t[17] = {};
        library(lib)->GetTitle(std::uint16_t(entry), t);
        return t;
    }
    // A stored scene entry to work on; nothing sent for it.
    void storeScene(int entry)
    {
        ASSERT_EQ(locked([&] { return library(0)->Store(0, 0, std::uint16_t(entry), kAll & ~kSendMark); }), 0);
    }

    ReplyingPort m_replying;
};

} // namespace

// --- sent by the editor ---------------------------------------------------------------------------------

TEST_F(NamedCommands, AStoreOfTheEngineIsSentAndWaitsForTheConsolesAcknowledgement)
{
    ASSERT_EQ(locked([&] { return library(0)->Store(0, 0, 5, kAll); }), 0);
    ASSERT_EQ(written().size(), 1);
    // Scene entry 5, channel code 512 whatever the channel.
    EXPECT_EQ(toBytes(written()[0]), expected("LibStr__", "SCENE___", {0x00, 0x05, 0x04, 0x00}));
    EXPECT_EQ(m_replying.repliesSent, 1);

    // The sender answers the console's result, or 1460 when no reply matches.
    const std::uint32_t words[4] = {0, 5, 0, 0};
    m_replying.result = 5;
    EXPECT_EQ(Cmd::sendLibStoreRecallCommand(&console(), words, "LibStr__"), 5);
    // A clear waits for "RLibClr_" and answers its result too.
    m_replying.result = 7;
    EXPECT_EQ(Cmd::sendLibEditCommand(&console(), 2, 12, 0, 0, "SCENE___"), 7);
    EXPECT_EQ(toBytes(written().last()), expected("LibClr__", "SCENE___", {0x00, 0x0C, 0, 0, 0, 0}));
    EXPECT_EQ(m_replying.repliesSent, 3);
}

// The sender waits while it holds the API lock; the reply arriving on the input thread is offered
// to it before that thread takes the lock.
TEST_F(NamedCommands, AStoreWaitingOnAnotherThreadUnderTheLockGetsItsReply)
{
    CrossThreadPort port;
    port.api = m_api;
    ASSERT_EQ(api().MAPI_associate(&port, &m_prefs, 0, &m_services), S_OK);
    HRes result = 0;
    std::thread sender([&] {
        QMutexLocker locker(&console().apiLock());
        const std::uint32_t words[4] = {0, 12, 0, 0};
        result = Cmd::sendLibStoreRecallCommand(&console(), words, "LibStr__");
    });
    const bool sent = port.waitForFirst(4000);
    if (sent) {
        Bytes reply{0x43, 0x10, 0x3E, 0x0F, 0x00, 'R', 'L', 'i', 'b', 'S', 't', 'r', '_'};
        reply.insert(reply.end(), port.first.begin() + 14, port.first.begin() + 24);
        reply.insert(reply.end(), {0, 0, 0, 0, 3, 0xF7});
        port.read(int(reply.size()), reply.data(), true, false);
    }
    sender.join();
    ASSERT_TRUE(sent);
    EXPECT_EQ(result, 3);
    EXPECT_EQ(port.count, 1);
}

namespace {

struct ConsoleAnswer
{
    const char *name;
    int result;         // the console's result in its acknowledgement
    const char *error;  // "lib_recallstoreerr" afterwards
    bool answers = true; // false: the console never answers
    friend void PrintTo(const ConsoleAnswer &c, std::ostream *os) { *os << c.name; }
};

// What a window reads of an entry through its information object.
struct EntryView
{
    bool valid;
    QByteArray data;
    QString title;
    QDateTime time;
    bool operator==(const EntryView &) const = default;
    friend void PrintTo(const EntryView &v, std::ostream *os)
    {
        *os << (v.valid ? "stored " : "empty ") << v.title.toStdString() << " "
            << v.time.toString(Qt::ISODate).toStdString() << " (" << v.data.size() << " bytes)";
    }
};

// What a library shows besides its entries: every status value of its channel (current and last
// number, edit flags, undo numbers and states) and its store, recall, clear and edit undo buffers.
struct LibraryState
{
    std::vector<int> status;
    QByteArray storeUndo;
    QByteArray recallUndo;
    QByteArray clearUndo;
    QByteArray editUndo;
    bool operator==(const LibraryState &) const = default;
    friend void PrintTo(const LibraryState &s, std::ostream *os)
    {
        for (int v : s.status)
            *os << v << " ";
        *os << "(undo buffers " << qHash(s.storeUndo) << " " << qHash(s.recallUndo) << " " << qHash(s.clearUndo)
            << " " << qHash(s.editUndo) << ")";
    }
};

// Entries and libraries as the library windows reach them: through the entries' information
// objects, the console answering through the port.
class LibraryWindows : public NamedCommands
{
protected:
    QObject *entry(int n) { return entry(0, n); }
    QObject *entry(int lib, int n)
    {
        QObject *info = nullptr;
        EXPECT_EQ(api().MAPI_getLibInfo(lib, short(n), &info, nullptr, false, 0), S_OK);
        return info;
    }
    static EntryView view(QObject *info)
    {
        return {info->property("lib_valid").toBool(), info->property("lib_buffer").toByteArray(),
                info->property("lib_title").toString(), info->property("lib_data_time").toDateTime()};
    }
    // A stored scene entry with its own title and date, unlike the current data a store would take.
    void storeScene(int n, const char *title)
    {
        NamedCommands::storeScene(n);
        ASSERT_EQ(locked([&] { return library(0)->SetTitle(std::uint16_t(n), title, kAll & ~kSendMark); }), 0);
        const DateTimeRecord date{20, 2, 3, 4, 5, 6};
        ASSERT_EQ(locked([&] { return library(0)->SetDateTime(std::uint16_t(n), date, kAll & ~kSendMark); }), 0);
    }
    bool sent(const char *command)
    {
        for (const QByteArray &m : written())
            if (m.mid(5, 8) == command)
                return true;
        return false;
    }
    LibraryState state(int lib)
    {
        LibraryState s;
        for (short p = 0; p < short(api().MAPI_getNumParams(Lib::kBackupLibrary)); ++p)
            s.status.push_back(api().MAPI_getIndParam(Lib::kBackupLibrary, p, short(lib), false));
        const auto undo = [&](std::uint32_t kind) {
            QByteArray bytes(qsizetype(library(lib)->GetDataSize()), '\0');
            if (locked([&] { return library(lib)->GetUndoData(kind, bytes.data(), std::uint32_t(bytes.size())); }) != 0)
                bytes.clear();
            return bytes;
        };
        s.storeUndo = undo(Store::kUndoStore);
        s.recallUndo = undo(Store::kUndoRecall);
        s.clearUndo = undo(Store::kUndoClear);
        s.editUndo = undo(Store::kUndoEdit);
        return s;
    }
    std::vector<int> values(short element, short channel, std::initializer_list<short> params)
    {
        std::vector<int> out;
        for (short p : params)
            out.push_back(api().MAPI_getIndParam(element, p, channel, false));
        return out;
    }
    // The scene's links to the patch and head-amp libraries: number and switch of each.
    std::vector<int> links()
    {
        std::vector<int> out;
        for (short element : {Lib::kSceneInPatchLink, Lib::kSceneOutPatchLink, Lib::kSceneHALink})
            for (int v : values(element, 0, {Lib::P_kSceneInPatchLink::kLinkOn, Lib::P_kSceneInPatchLink::kLinkNo}))
                out.push_back(v);
        return out;
    }
    // Writes an action `property` ("lib_store", "lib_clear") of an entry's information object as a
    // window does, the console answering as `answer` says; what the editor had marked to send goes
    // out first, so written() holds only what the action sent.
    void actAsTheConsoleAnswers(QObject *entry, const char *property, const ConsoleAnswer &answer)
    {
        api().MAPI_memApiTaskObject()->scanOnce(api().MAPI_getNumElements());
        EXPECT_TRUE(nothingToSend());
        m_replying.result = answer.result;
        m_replying.replies = answer.answers;
        m_replying.repliesSent = 0;
        written().clear();
        entry->setProperty(property, true);
    }
    // No value of the library's status went out to the console.
    bool noStatusSent()
    {
        for (const QByteArray &m : written()) {
            NS_SyncUtil::ParamChangeHeader h;
            const auto *q = reinterpret_cast<const std::uint8_t *>(m.constData()) + 4;
            if (m.size() > 5 && m[4] != 0x00
                && NS_SyncUtil::parseParamChangeHeader(q, int(m.size()) - 4, api().MAPI_getNumElements(), &h)
                && h.element == Lib::kBackupLibrary)
                return false;
        }
        return true;
    }
};

class ConsoleAnswers : public LibraryWindows, public ::testing::WithParamInterface<ConsoleAnswer>
{
};

} // namespace

// A store made through an entry's information object, as a window makes it: only the console's
// acceptance marks the entry stored (its data, title and time stamp); a refusal or no answer puts
// the entry back as it was, sends no time stamp and says why. A clear refused by the console
// leaves the entry stored.
TEST_P(ConsoleAnswers, DecideWhatTheEntryShows)
{
    const ConsoleAnswer &c = GetParam();
    const bool taken = c.answers && c.result == 0;
    storeScene(11, "Kept title");
    QObject *stored = entry(11);
    ASSERT_NE(stored, nullptr);
    const EntryView storedBefore = view(stored);
    ASSERT_TRUE(storedBefore.valid);
    m_replying.result = c.result;
    m_replying.replies = c.answers;
    written().clear();
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    stored->setProperty("lib_store", true);
    EXPECT_EQ(m_replying.repliesSent, c.answers ? 1 : 0);
    // The text of the last operation: read before anything else is asked of the entry.
    EXPECT_EQ(stored->property("lib_recallstoreerr").toString(), QString::fromLatin1(c.error));
    const QDateTime stamp = stored->property("lib_data_time").toDateTime();
    EXPECT_EQ(stamp.isValid() && stamp >= before, taken) << stamp.toString().toStdString();
    EXPECT_EQ(sent("LibTime_"), taken);
    if (taken) {
        EXPECT_NE(view(stored), storedBefore);
    } else {
        EXPECT_EQ(view(stored), storedBefore);
        EXPECT_FALSE(stored->property("lib_has_undo").toBool()) << "a record that would undo nothing";
    }

    storeScene(12, "Cleared title");
    QObject *cleared = entry(12);
    ASSERT_NE(cleared, nullptr);
    const EntryView clearedBefore = view(cleared);
    cleared->setProperty("lib_clear", true);
    EXPECT_EQ(m_replying.repliesSent, c.answers ? 2 : 0);
    EXPECT_EQ(cleared->property("lib_recallstoreerr").toString(), QString::fromLatin1(c.error));
    EXPECT_EQ(cleared->property("lib_valid").toBool(), !taken);
    if (!taken) {
        EXPECT_EQ(view(cleared), clearedBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Results, ConsoleAnswers,
    ::testing::Values(ConsoleAnswer{"Taken", 0, ""}, ConsoleAnswer{"Protected", -11, "Protected error. (-11)"},
                      ConsoleAnswer{"Unknown", 3, "unknown error (3)"},
                      ConsoleAnswer{"NoAnswer", 0, "Timeout error. (1460)", false}),
    [](const auto &info) { return std::string(info.param.name); });

// A refused store into an empty entry leaves it empty; a refused store of a scene puts back the
// linked head-amp entry the scene's auto store made, and the scene's own refusal is the text.
TEST_F(ConsoleAnswers, ARefusedStoreOfAnEmptySceneLeavesItAndItsLinkedEntryEmpty)
{
    QObject *scene = entry(20);
    ASSERT_NE(scene, nullptr);
    ASSERT_FALSE(scene->property("lib_valid").toBool());
    // The head-amp library was edited since its last store: the scene's store stores it first.
    ASSERT_EQ(api().MAPI_setIndParam(Lib::kBackupLibrary, Lib::P_kBackupLibrary::kLibEditFlag, 11, 1,
                                     kAll & ~kSendMark, IMemAPI::kPostNone),
              S_OK);
    QObject *headAmp = nullptr;
    const std::uint16_t free = locked([&] { return std::uint16_t(library(11)->GetLeastAvailableLibIndex()); });
    ASSERT_EQ(api().MAPI_getLibInfo(11, short(free), &headAmp, nullptr, false, 0), S_OK);
    ASSERT_NE(headAmp, nullptr);
    ASSERT_FALSE(headAmp->property("lib_valid").toBool());
    m_replying.result = -11;
    written().clear();
    scene->setProperty("lib_store", true);
    EXPECT_GE(m_replying.repliesSent, 2) << "the linked stores and the scene's";
    EXPECT_EQ(scene->property("lib_recallstoreerr").toString(), QStringLiteral("Protected error. (-11)"));
    EXPECT_FALSE(scene->property("lib_valid").toBool());
    EXPECT_TRUE(scene->property("lib_buffer").toByteArray().isEmpty());
    EXPECT_FALSE(headAmp->property("lib_valid").toBool());
    EXPECT_FALSE(sent("LibTime_"));
}

namespace {

class RefusedStores : public ConsoleAnswers
{
protected:
    void storeAsTheConsoleAnswers(QObject *entry) { actAsTheConsoleAnswers(entry, "lib_store", GetParam()); }
};

} // namespace

// A store the console refuses or leaves unanswered leaves the whole library as it was: its current
// and last entry, its edit flags, its recall undo and its store undo, the scene's links, as well as
// the entry; none of its status goes out, nor the entry's time stamp.
TEST_P(RefusedStores, LeaveTheLibraryAsItWas)
{
    const ConsoleAnswer &c = GetParam();
    storeScene(13, "Thirteen");
    storeScene(11, "Eleven");
    NamedCommands::storeScene(12);
    NamedCommands::storeScene(12); // a store undo of entry 12
    ASSERT_EQ(locked([&] { return library(0)->Recall(0, 0, 11, kAll & ~kSendMark, false); }), 0); // a recall undo
    ASSERT_EQ(api().MAPI_setIndParam(Lib::kInputFader, 0, 3, 500, kAll & ~kSendMark, IMemAPI::kPostNone), S_OK);
    QObject *target = entry(13);
    ASSERT_NE(target, nullptr);
    const LibraryState before = state(0);
    const std::vector<int> linksBefore = links();
    ASSERT_FALSE(before.storeUndo.isEmpty());
    ASSERT_FALSE(before.recallUndo.isEmpty());
    const EntryView targetBefore = view(target);

    storeAsTheConsoleAnswers(target);
    EXPECT_EQ(target->property("lib_recallstoreerr").toString(), QString::fromLatin1(c.error));
    EXPECT_EQ(state(0), before);
    EXPECT_EQ(links(), linksBefore);
    EXPECT_EQ(view(target), targetBefore);
    EXPECT_TRUE(nothingToSend());
    EXPECT_TRUE(sent("LibStr__"));
    EXPECT_TRUE(noStatusSent());
    EXPECT_FALSE(sent("LibTime_"));
}

// A refused store of a library a scene links to (the head amps, edited since their last store)
// leaves that library as it was and the scene's link to it: number and switch neither change nor
// go out; the library's current title, which the store sent first, is the one it had.
TEST_P(RefusedStores, LeaveALinkedLibraryAndTheScenesLinkAsTheyWere)
{
    namespace Link = Lib::P_kSceneHALink;
    namespace Title = Lib::P_kBackupLibraryTitle;
    ASSERT_EQ(api().MAPI_setIndParam(Lib::kBackupLibrary, Lib::P_kBackupLibrary::kLibEditFlag, 11, 1,
                                     kAll & ~kSendMark, IMemAPI::kPostNone),
              S_OK);
    locked([&] {
        library(0)->SetCurrentTitle("Scene title", kAll & ~kSendMark);
        return 0;
    });
    const LibraryState headAmpBefore = state(11);
    const std::vector<int> linkBefore = values(Lib::kSceneHALink, 0, {Link::kLinkOn, Link::kLinkNo});
    const std::vector<int> titleBefore =
        values(Lib::kBackupLibraryTitle, 11, {Title::kTitle1, Title::kTitle2, Title::kTitle3, Title::kTitle4});
    ASSERT_NE(titleBefore, values(Lib::kBackupLibraryTitle, 0, {Title::kTitle1, Title::kTitle2, Title::kTitle3,
                                                                Title::kTitle4}));
    QObject *scene = entry(20);
    ASSERT_NE(scene, nullptr);

    storeAsTheConsoleAnswers(scene);
    EXPECT_EQ(state(11), headAmpBefore);
    EXPECT_EQ(values(Lib::kSceneHALink, 0, {Link::kLinkOn, Link::kLinkNo}), linkBefore);
    EXPECT_EQ(values(Lib::kBackupLibraryTitle, 11, {Title::kTitle1, Title::kTitle2, Title::kTitle3, Title::kTitle4}),
              titleBefore);
    EXPECT_TRUE(nothingToSend());
}

INSTANTIATE_TEST_SUITE_P(
    Results, RefusedStores,
    ::testing::Values(ConsoleAnswer{"Protected", -11, "Protected error. (-11)"},
                      ConsoleAnswer{"NoAnswer", 0, "Timeout error. (1460)", false}),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

// A scene store the scene library refuses by itself, with one library the scene links to edited
// since its last store (so a store that went ahead would store that library first).
struct LibraryRefusal
{
    const char *name;
    int scene;    // the entry stored onto
    bool protect; // the entry is protected
    int linked;   // the edited linked library
    const char *error;
    friend void PrintTo(const LibraryRefusal &c, std::ostream *os) { *os << c.name; }
};

class StoresTheSceneLibraryRefuses : public LibraryWindows, public ::testing::WithParamInterface<LibraryRefusal>
{
};

} // namespace

// A store onto a protected or read-only scene changes nothing: the edited linked library is not
// stored (its entries, numbers, edit flag, undo and current title stay), nor are the scene's links
// or the scene library changed, and nothing at all goes to the console.
TEST_P(StoresTheSceneLibraryRefuses, ChangeNothingAndSendNothing)
{
    namespace Title = Lib::P_kBackupLibraryTitle;
    const LibraryRefusal &c = GetParam();
    const unsigned int quiet = kAll & ~kSendMark;
    storeScene(13, "Protected");
    if (c.protect) {
        ASSERT_EQ(locked([&] { return library(0)->SetProtect(std::uint16_t(c.scene), true, quiet); }), 0);
    }
    ASSERT_EQ(api().MAPI_setIndParam(Lib::kBackupLibrary, Lib::P_kBackupLibrary::kLibEditFlag, short(c.linked), 1,
                                     quiet, IMemAPI::kPostNone),
              S_OK);
    locked([&] {
        library(0)->SetCurrentTitle("Scene title", quiet);
        return 0;
    });
    const auto titles = [&] {
        return values(Lib::kBackupLibraryTitle, short(c.linked),
                      {Title::kTitle1, Title::kTitle2, Title::kTitle3, Title::kTitle4});
    };
    const std::vector<int> titleBefore = titles();
    // The entry a store that went ahead would give the linked library.
    QObject *linkedEntry = entry(c.linked, locked([&] { return library(c.linked)->GetLeastAvailableLibIndex(); }));
    QObject *scene = entry(c.scene);
    ASSERT_NE(linkedEntry, nullptr);
    ASSERT_NE(scene, nullptr);
    const EntryView linkedEntryBefore = view(linkedEntry);
    const EntryView sceneBefore = view(scene);
    const LibraryState linkedBefore = state(c.linked);
    const LibraryState scenesBefore = state(0);
    const std::vector<int> linksBefore = links();

    actAsTheConsoleAnswers(scene, "lib_store", ConsoleAnswer{"Taken", 0, ""});
    EXPECT_EQ(scene->property("lib_recallstoreerr").toString(), QString::fromLatin1(c.error));
    EXPECT_EQ(view(linkedEntry), linkedEntryBefore);
    EXPECT_EQ(state(c.linked), linkedBefore);
    EXPECT_EQ(titles(), titleBefore);
    EXPECT_EQ(links(), linksBefore);
    EXPECT_EQ(state(0), scenesBefore);
    EXPECT_EQ(view(scene), sceneBefore);
    EXPECT_FALSE(scene->property("lib_has_undo").toBool());
    EXPECT_EQ(m_replying.repliesSent, 0);
    EXPECT_TRUE(written().isEmpty()) << written().size() << " messages, the first "
                                     << written().value(0).toHex().toStdString();
    EXPECT_TRUE(nothingToSend());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoresTheSceneLibraryRefuses,
    ::testing::Values(LibraryRefusal{"ProtectedWithInputPatchEdited", 13, true, Store::kLibInPatch, "Protected."},
                      LibraryRefusal{"ProtectedWithOutputPatchEdited", 13, true, Store::kLibOutPatch, "Protected."},
                      LibraryRefusal{"ProtectedWithHeadAmpEdited", 13, true, Store::kLibHA, "Protected."},
                      LibraryRefusal{"ReadOnlyWithHeadAmpEdited", 0, false, Store::kLibHA, "Read only."}),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

// A library (scene memory, input patch) and how the console answers a clear in it.
class RefusedClears : public LibraryWindows, public ::testing::WithParamInterface<std::tuple<int, ConsoleAnswer>>
{
};

} // namespace

// A clear the console refuses or leaves unanswered, made through an entry's information object,
// leaves the library as it was: the entry, every status value, the store, recall, clear and edit
// undo; none of its status goes out, and the entry's row has nothing to undo.
TEST_P(RefusedClears, LeaveTheLibraryAsItWas)
{
    const auto &[lib, c] = GetParam();
    const unsigned int quiet = kAll & ~kSendMark;
    CLibraryBase *l = library(lib);
    // Entries 11 to 13 stored; a store undo of 12, a recall undo and the undo of an earlier clear
    // of 13 (an edit undo where the library clears by editing), each where the library has it.
    for (std::uint16_t n : {11, 12, 12, 13})
        ASSERT_EQ(locked([&] { return l->Store(0, 0, n, quiet); }), 0) << n;
    ASSERT_EQ(locked([&] { return l->Recall(0, 0, 11, quiet, false); }), 0);
    ASSERT_EQ(locked([&] { return l->GetEditSupport() ? l->EditClear(13, true, quiet) : l->Clear(13, quiet); }), 0);
    QObject *target = entry(lib, 12);
    ASSERT_NE(target, nullptr);
    const LibraryState before = state(lib);
    const std::uint32_t undo = l->GetUndoSupport();
    ASSERT_EQ(before.storeUndo.isEmpty(), !(undo & Store::kUndoStore));
    ASSERT_EQ(before.recallUndo.isEmpty(), !(undo & Store::kUndoRecall));
    ASSERT_EQ(before.clearUndo.isEmpty(), !(undo & Store::kUndoClear));
    ASSERT_EQ(before.editUndo.isEmpty(), !(undo & Store::kUndoEdit));
    const EntryView targetBefore = view(target);
    ASSERT_TRUE(targetBefore.valid);

    actAsTheConsoleAnswers(target, "lib_clear", c);
    EXPECT_EQ(m_replying.repliesSent, c.answers ? 1 : 0);
    EXPECT_EQ(target->property("lib_recallstoreerr").toString(), QString::fromLatin1(c.error));
    EXPECT_EQ(state(lib), before);
    EXPECT_EQ(view(target), targetBefore);
    EXPECT_FALSE(target->property("lib_has_undo").toBool());
    EXPECT_TRUE(sent("LibClr__"));
    EXPECT_TRUE(noStatusSent());
    EXPECT_TRUE(nothingToSend());
}

INSTANTIATE_TEST_SUITE_P(
    Results, RefusedClears,
    ::testing::Combine(::testing::Values(int(Store::kLibScene), int(Store::kLibInPatch)),
                       ::testing::Values(ConsoleAnswer{"Protected", -11, "Protected error. (-11)"},
                                         ConsoleAnswer{"NoAnswer", 0, "Timeout error. (1460)", false})),
    [](const auto &info) {
        return std::string(std::get<0>(info.param) == Store::kLibScene ? "Scene" : "InputPatch")
               + std::get<1>(info.param).name;
    });

TEST_F(NamedCommands, RecallTitleAndProtectOfTheEngineAreSentByteExact)
{
    storeScene(5);
    ASSERT_TRUE(written().isEmpty());
    ASSERT_EQ(locked([&] { return library(0)->Recall(0, 0, 5, kAll, false); }), 0);
    ASSERT_EQ(locked([&] { return library(0)->SetTitle(5, "Verse", kAll); }), 0);
    ASSERT_EQ(locked([&] { return library(0)->SetProtect(5, true, kAll); }), 0);
    ASSERT_EQ(written().size(), 3);
    EXPECT_EQ(toBytes(written()[0]), expected("LibRcl__", "SCENE___", {0x00, 0x05, 0x04, 0x00}));
    EXPECT_EQ(toBytes(written()[1]),
              expected("LibTitl_", "SCENE___", {0x00, 0x05, 'V', 'e', 'r', 's', 'e', ' ', ' ', ' ', ' ', ' ', ' ',
                                                ' ', ' ', ' ', ' ', ' '}));
    EXPECT_EQ(toBytes(written()[2]), expected("LibPrtc_", "SCENE___", {0x00, 0x05, 0x01}));
}

TEST_F(NamedCommands, AChangeWithoutTheSendMarkSendsNothing)
{
    storeScene(6);
    locked([&] { return library(0)->SetTitle(6, "Quiet", kAll & ~kSendMark); });
    EXPECT_TRUE(written().isEmpty());
}

struct CallbackCase
{
    const char *label;
    CallbackParams params;
    Bytes expected;
    friend void PrintTo(const CallbackCase &c, std::ostream *os) { *os << c.label; }
};

class CallbackCommands : public NamedCommands, public ::testing::WithParamInterface<CallbackCase>
{
};

TEST_P(CallbackCommands, AreSentByteExact)
{
    CallbackParams p = GetParam().params;
    p.mixer = console().mixer();
    p.word7 = kSendMark;
    MirelIMemAPI::kalo_callback(p);
    ASSERT_EQ(written().size(), 1);
    EXPECT_EQ(toBytes(written()[0]), GetParam().expected);
}

CallbackParams event(std::uint32_t code, std::int32_t w2, std::uint32_t w3, std::uint32_t w4, std::uint32_t w5)
{
    CallbackParams p;
    p.event = code;
    p.word2 = w2;
    p.element = w3;
    p.param = w4;
    p.channel = w5;
    return p;
}

INSTANTIATE_TEST_SUITE_P(
    Engine, CallbackCommands,
    ::testing::Values(
        // Output channel library, variant 1 (matrix), channel 3: channel code 515.
        CallbackCase{"MatrixRecall", event(1, 4, 7, 1, 3), expected("LibRcl__", "OUTCHNNL", {0x00, 0x07, 0x04, 0x03})},
        CallbackCase{"InputChannelRecall", event(1, 3, 200, 0, 10),
                     expected("LibRcl__", "INCHNNL_", {0x01, 0x48, 0x00, 0x0A})},
        CallbackCase{"PairMade", event(26, Lib::kInputPair, 3, 4, 0),
                     expected("ChlPirCp", "PAIRONCP", {0x00, 0x03, 0x00, 0x04})},
        CallbackCase{"StereoPairMade", event(26, Lib::kMixPair, 2, 3, 1),
                     expected("ChlPirCp", "PAIRONRS", {0x02, 0x02, 0x02, 0x03})},
        CallbackCase{"PairBroken", event(36, Lib::kMatrixPair, 0, 1, 0),
                     expected("ChlPirCp", "PAIROFF_", {0x04, 0x00, 0x04, 0x01})},
        CallbackCase{"EditCopy", event(9, 0, 12, 0, 0),
                     expected("LibCpy__", "SCENE___", {0x00, 0x0C, 0x00, 0x00, 0x00, 0x00})},
        CallbackCase{"StoreUndo", event(4, 0, 12, 1, 1), expected("LibStrUd", "SCENE___", {0x00, 0x00, 0x00, 0x00})},
        CallbackCase{"InPatchLink", event(15, 0, 9, 1, 33),
                     expected("LibLink_", "SCENE___", {0x00, 0x09, 'I', 'N', 'P', 'A', 'T', 'C', 'H', '_', 0x00,
                                                       0x21, 0x01})},
        CallbackCase{"TimeStamp", event(20, 0, 9, (26u << 16) | (2u << 8) | 13u, (23u << 16) | (59u << 8) | 1u),
                     expected("LibTime_", "SCENE___", {0x00, 0x09, 0x0F, 0x6A, 0x02, 0x0D, 0x17, 0x3B, 0x01})},
        CallbackCase{"GPI", event(21, 0, 9, 3, 1), expected("LibGpi__", "SCENE___", {0x00, 0x09, 0x03, 0x01})},
        CallbackCase{"RecallSafe", event(23, 0, 9, 1, 0), expected("LibSlct_", "SCENE___", {0x00, 0x09, 0x01})}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(NamedCommands, TextsArePaddedCutAndSevenBit)
{
    storeScene(5);
    ASSERT_EQ(Cmd::sendLibCommentCommand(&console(), 0, 5, "\xC1" "bc"), S_OK);
    ASSERT_EQ(written().size(), 1);
    Bytes body{0x00, 0x05, 0x41, 'b', 'c'};
    body.resize(2 + 32, ' ');
    EXPECT_EQ(toBytes(written()[0]), expected("LibCmnt_", "SCENE___", body));

    // A title is read from the library, 16 characters at most.
    locked([&] { return library(0)->SetTitle(5, "Twenty characters!!!", kAll & ~kSendMark); });
    const std::uint32_t words[2] = {0, 5};
    ASSERT_EQ(Cmd::sendTitleCommand(&console(), words), S_OK);
    EXPECT_EQ(written().last().mid(23, 17), QByteArray("Twenty character\xF7"));
}

TEST_F(NamedCommands, ArgumentsOutOfRangeSendNothing)
{
    const std::uint32_t store[4] = {0, 16384, 0, 0};
    const std::uint32_t unknown[4] = {12, 1, 0, 0};
    const std::uint32_t title[2] = {0, 16384};
    const std::uint32_t protect[3] = {0, 16384, 1};
    const std::uint16_t midi[2] = {1, 2};
    const HRes results[] = {
        Cmd::sendLibStoreRecallCommand(&console(), store, "LibRcl__"),
        Cmd::sendLibStoreRecallCommand(&console(), unknown, "LibRcl__"),
        Cmd::sendLibStoreRecallCommand(nullptr, unknown, "LibRcl__"),
        Cmd::sendLibEditCommand(&console(), 0, 16384, 0, 0, "SCENE___"),
        Cmd::sendLibEditCommand(&console(), 7, 1, 0, 0, "SCENE___"),
        Cmd::sendLibEditCommand(&console(), 0, 1, 0, 0, "NOSUCH__"),
        Cmd::sendTitleCommand(&console(), title),
        Cmd::sendProtectCommand(&console(), protect),
        Cmd::sendLibLinkCommand(&console(), 0, 16384, 1, 1, true),
        Cmd::sendLibLinkCommand(&console(), 0, 1, 1, 16384, true),
        Cmd::sendLibCommentCommand(&console(), 0, 16384, "x"),
        Cmd::sendLibMIDILinkCommand(&console(), 0, 16384, midi, 2, true),
        Cmd::sendLibTimeStampCommand(&console(), 0, 16384, 2026, 0, 0, 0, 0, 0),
        Cmd::sendLibTimeStampCommand(&console(), 0, 1, 2026, 0, 0, 200, 0, 0),
        Cmd::sendLibGPICommand(&console(), 0, 16384, 1, 1),
        Cmd::sendLibGPICommand(&console(), 0, 1, 128, 1),
        Cmd::sendLibRmtTransportCommand(&console(), 0, 16384, 1, 1),
        Cmd::sendLibSelRecallCommand(&console(), 0, 16384, true),
        Cmd::sendLibSelRecallCommand(&console(), -1, 1, true),
        Cmd::sendLibUndoCommand(&console(), 0, 3),
        Cmd::sendPairCommand(&console(), 16384, 1, "PAIROFF_"),
    };
    for (std::size_t i = 0; i < std::size(results); ++i)
        EXPECT_EQ(results[i], E_FAIL) << "sender " << i;
    EXPECT_TRUE(written().isEmpty());
}

// --- received from the console ---------------------------------------------------------------------------

TEST_F(NamedCommands, ReceivedEntryAttributesAreAppliedWithoutEcho)
{
    storeScene(5);
    QSignalSpy attributes(console().qobject(), &MirelIMemAPIQObject::libAttrChanged);
    receive(Message("LibTitl_", "SCENE___").number(5).text("From desk", 16).bytes());
    receive(Message("LibCmnt_", "SCENE___").number(5).text("Long comment from the console", 32).bytes());
    receive(Message("LibTime_", "SCENE___").number(5).number(2026).byte(11).byte(13).byte(9).byte(30).byte(15).bytes());
    receive(Message("LibGpi__", "SCENE___").number(5).byte(2).byte(1).bytes());
    Message midi("LibMidi_", "SCENE___");
    midi.number(5).byte(1);
    for (int i = 0; i < 20; ++i)
        midi.number(0x90 + i);
    receive(midi.bytes());
    receive(Message("LibPrtc_", "SCENE___").number(5).byte(1).bytes());

    EXPECT_EQ(title(0, 5), "From desk       ");
    char comment[33] = {};
    locked([&] { return library(0)->GetComment(5, comment); });
    EXPECT_STREQ(comment, "Long comment from the console   ");
    DateTimeRecord dt{};
    locked([&] { return library(0)->GetDateTime(5, &dt); });
    EXPECT_EQ(Bytes(dt.b, dt.b + 6), (Bytes{26, 11, 13, 9, 30, 15}));
    std::uint16_t words[20] = {};
    bool on = false;
    locked([&] { return library(0)->GetMIDIMessage(5, words, &on); });
    EXPECT_TRUE(on);
    EXPECT_EQ(words[0], 0x90);
    EXPECT_EQ(words[19], 0x90 + 19);
    EXPECT_TRUE(library(0)->GetProtect(5));

    EXPECT_TRUE(written().isEmpty());
    EXPECT_TRUE(nothingToSend());
    ASSERT_TRUE(waitFor([&] { return attributes.size() >= 6; })) << attributes.size();
    ASSERT_EQ(attributes.size(), 6);
    EXPECT_EQ(attributes[0], (QList<QVariant>{0, 5, 0}));
}

TEST_F(NamedCommands, AReceivedStoreUsesTheChannelCodeAndIsNotEchoed)
{
    // Output channel library, code 515: variant 1, channel 3.
    QSignalSpy attributes(console().qobject(), &MirelIMemAPIQObject::libAttrChanged);
    receive(Message("LibStr__", "OUTCHNNL").number(7).number(515).bytes());
    EXPECT_TRUE(library(Store::kLibOutChannel)->HasValidData(7, false));
    std::uint16_t variant = 0;
    library(Store::kLibOutChannel)->GetVariant(7, &variant);
    EXPECT_EQ(variant, 1);
    EXPECT_TRUE(written().isEmpty());
    EXPECT_TRUE(nothingToSend());
    ASSERT_TRUE(waitFor([&] { return attributes.size() >= 1; }));
    ASSERT_EQ(attributes.size(), 1);
    EXPECT_EQ(attributes[0], (QList<QVariant>{Store::kLibOutChannel, 7, 515}));
}

TEST_F(NamedCommands, SceneEditsActOnTheirNumberAndOnlyOnTheScene)
{
    storeScene(5);
    locked([&] { return library(0)->SetTitle(5, "Copied", kAll & ~kSendMark); });
    EXPECT_EQ(handle(Message("LibCpy__", "INCHNNL_").number(5).number(0).number(0).bytes()), 0);
    EXPECT_EQ(handle(Message("LibCpy__", "SCENE___").number(5).number(0).number(0).bytes()), 1);
    // Paste acts on its third number.
    EXPECT_EQ(handle(Message("LibPst__", "SCENE___").number(0).number(0).number(9).bytes()), 1);
    EXPECT_EQ(title(0, 9), "Copied          ");
    EXPECT_EQ(handle(Message("LibMov__", "SCENE___").number(5).number(0).number(9).bytes()), 1);
    EXPECT_TRUE(written().isEmpty());
    EXPECT_TRUE(nothingToSend());
}

namespace {
struct Request
{
    int library, item;
    bool upload;
};
std::vector<Request> g_requests;
} // namespace

TEST_F(NamedCommands, EntriesTheConsoleChangedAreRequestedThroughSelectiveRecall)
{
    TConsoleCommandSet withRequests = Cmd::commandSet();
    withRequests.pushSelectiveRecall = [](MirelIMemAPI *, int library, int item, bool upload) {
        g_requests.push_back({library, item, upload});
    };
    console().setConsoleCommands(&withRequests);
    g_requests.clear();
    receive(Message("LibUnRcl", "INCHNNL_").number(4).number(10).bytes());
    receive(Message("LibUnRcl", "OUTCHNNL").number(4).number(1025).bytes());
    receive(Message("LibUnRcl", "INPATCH_").number(4).number(512).bytes());
    receive(Message("LibUnStr", "GATE____").number(30).number(3).bytes());
    receive(Message("ColUnStr", "SETUP___").number(2).bytes());
    receive(Message("LibStr__", "PLUGIN__").number(40).number(0).bytes());
    console().setConsoleCommands(&Cmd::commandSet());
    ASSERT_EQ(g_requests.size(), 6u);
    const std::pair<int, int> want[] = {{3, 522}, {4, 1281}, {1, 512}, {7, 30}, {-1, 514}, {1965, 40}};
    for (std::size_t i = 0; i < g_requests.size(); ++i) {
        EXPECT_EQ(g_requests[i].library, want[i].first) << i;
        EXPECT_EQ(g_requests[i].item, want[i].second) << i;
        EXPECT_FALSE(g_requests[i].upload) << i;
    }
    EXPECT_TRUE(written().isEmpty());
}

TEST_F(NamedCommands, WindowControlFollowsPreferenceTen)
{
    QMdiArea area;
    api().MAPI_setWorkspace(&area);
    const QUuid editor{0x11111111, 0x2222, 0x3333, 0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55};
    ASSERT_EQ(api().MAPI_registerWindowControl("PATCHWIN", editor, 0), S_OK);
    // The window name and number follow the command name in place of a type.
    Message m("WindCtrl", "PATCHWIN");
    const Bytes command = m.number(2).bytes();

    m_prefs.properties.insert(10, false);
    receive(command);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_services.openCalls, 0);

    m_prefs.properties.insert(10, true);
    receive(command);
    EXPECT_TRUE(waitFor([&] { return m_services.openCalls == 1; }));
    api().MAPI_setWorkspace(nullptr);
}

// A received command that is short, malformed or not for this editor changes nothing.
struct DroppedCase
{
    const char *label;
    Bytes message;
    friend void PrintTo(const DroppedCase &c, std::ostream *os) { *os << c.label; }
};

class DroppedCommands : public NamedCommands, public ::testing::WithParamInterface<DroppedCase>
{
};

Bytes withByte(Bytes m, std::size_t at, std::uint8_t value)
{
    m[at] = value;
    return m;
}

Bytes withExtraByte(Bytes m)
{
    m.insert(m.end() - 1, 0x20);
    return m;
}

Bytes withoutLast(Bytes m, std::size_t n)
{
    m.resize(m.size() - n);
    return m;
}

Bytes titleCommand(int entry)
{
    return Message("LibTitl_", "SCENE___").number(entry).text("Changed", 16).bytes();
}

TEST_P(DroppedCommands, ChangeNothing)
{
    storeScene(5);
    locked([&] { return library(0)->SetTitle(5, "Kept", kAll & ~kSendMark); });
    QSignalSpy attributes(console().qobject(), &MirelIMemAPIQObject::libAttrChanged);
    const Bytes &m = GetParam().message;
    EXPECT_EQ(handle(m), 0);
    receive(m);
    EXPECT_EQ(title(0, 5), "Kept            ");
    EXPECT_FALSE(library(0)->HasValidData(6, false));
    EXPECT_FALSE(library(Store::kLibOutChannel)->HasValidData(7, false));
    EXPECT_EQ(attributes.size(), 0);
    EXPECT_TRUE(written().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Received, DroppedCommands,
    ::testing::Values(
        DroppedCase{"NoClosingF7", withoutLast(titleCommand(5), 1)},
        DroppedCase{"TitleCutShort", withByte(withoutLast(titleCommand(5), 2), 36, 0xF7)},
        DroppedCase{"ExtraByteBeforeF7", withExtraByte(titleCommand(5))},
        DroppedCase{"EntryNotSevenBit", withByte(titleCommand(5), 22, 0x80)},
        DroppedCase{"TitleNotSevenBit", withByte(titleCommand(5), 25, 0xC1)},
        DroppedCase{"UnknownName", Message("LibTitlX", "SCENE___").number(5).text("Changed", 16).bytes()},
        DroppedCase{"AReplyName", Message("RLibStr_", "SCENE___").number(6).bytes()},
        DroppedCase{"UnknownType", Message("LibTitl_", "NOSUCH__").number(5).text("Changed", 16).bytes()},
        DroppedCase{"EntryBeyondTheLibrary", Message("LibStr__", "SCENE___").number(501).number(512).bytes()},
        DroppedCase{"VariantOutOfRange", Message("LibStr__", "OUTCHNNL").number(7).number(2000).bytes()},
        DroppedCase{"StoreWithoutCode", Message("LibStr__", "SCENE___").number(6).bytes()},
        DroppedCase{"MemoryAreaHasNoLibrary", Message("LibStr__", "SETUP___").number(6).number(512).bytes()},
        DroppedCase{"YearOutOfRange", Message("LibTime_", "SCENE___").number(5).number(1999).byte(1).byte(1).byte(1)
                                          .byte(1).byte(1).bytes()},
        DroppedCase{"MidiMessageShort", Message("LibMidi_", "SCENE___").number(5).byte(1).number(1).bytes()},
        DroppedCase{"HeaderOnly", Message("LibTitl_", "SCENE___").bytes()},
        DroppedCase{"NameCutShort", Bytes{0xF0, 0x43, 0x10, 0x3E, 0x0F, 0x00, 'L', 'i', 'b', 0xF7}}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(NamedCommands, EveryTruncationOfACommandIsDropped)
{
    storeScene(5);
    locked([&] { return library(0)->SetTitle(5, "Kept", kAll & ~kSendMark); });
    const Bytes full = titleCommand(5);
    for (std::size_t n = 6; n < full.size(); ++n) {
        // Exactly n bytes, as a message that ended early; a copy so that nothing past it can be read.
        Bytes cut(full.begin(), full.begin() + std::ptrdiff_t(n));
        EXPECT_EQ(Cmd::process_otherdata(&console(), cut.data() + 5, int(cut.size()) - 5), 0) << n;
    }
    EXPECT_EQ(title(0, 5), "Kept            ");
    EXPECT_EQ(handle(full), 1);
    EXPECT_EQ(title(0, 5), "Changed         ");
}

TEST(NamedCommandCodes, ChannelCodesBothWays)
{
    EXPECT_EQ(Cmd::consoleChannelCode(4, 1, 3), 515);
    EXPECT_EQ(Cmd::consoleChannelCode(0, 0, 7), 512);
    EXPECT_EQ(Cmd::consoleChannelCode(8, 3, 2), 1026);
    EXPECT_EQ(Cmd::consoleChannelCode(8, 4, 2), 2); // no row: the channel itself
    int variant = -1;
    int channel = -1;
    Cmd::decodeConsoleChannelCode(4, 515, &variant, &channel);
    EXPECT_EQ(variant, 1);
    EXPECT_EQ(channel, 3);
    Cmd::decodeConsoleChannelCode(0, 512, &variant, &channel);
    EXPECT_EQ(variant, 0);
    EXPECT_EQ(channel, 0);
    Cmd::decodeConsoleChannelCode(9, 40, &variant, &channel);
    EXPECT_EQ(variant, 40);
    EXPECT_EQ(channel, 0);
}
