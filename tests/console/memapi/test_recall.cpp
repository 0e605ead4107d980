// Total recall against a console that answers at once: status checks, compression, cancel, progress and the library phase.
#include "recalldoubles.h"

#include "../../utilities/fakeclock.h"

#include "console/engine/clibrarybase.h"
#include "console/engine/librarymapnames_p.h"
#include "console/memapi/replymatchers.h"
#include "console/memapi/ttotalrecalltask.h"
#include "utilities/utilities.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <thread>

using namespace recalltest;
namespace Lib = NS_LibMap;

namespace {

class RecallFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_api = new LibraryApi;
        m_port = std::make_unique<ConsolePort>(m_api);
        m_services.component = &m_component;
        ASSERT_EQ(m_api->MAPI_associate(m_port.get(), &m_prefs, 0, &m_services), S_OK);
    }
    void TearDown() override
    {
        delete m_task;
        m_api->MAPI_associate(nullptr, nullptr, 0, nullptr);
        m_api->Release();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    HRes recall(bool send = false, QMap<int, QBitArray> *map = nullptr, HRes *cancel = nullptr)
    {
        return m_api->MAPI_totalRecall(map, send, 0, &m_progress, cancel);
    }
    void permitCompression(RunLengthCodec *codec)
    {
        m_prefs.properties.insert(14, 1);
        m_prefs.properties.insert(15, 1);
        m_services.codec = codec;
    }
    // A task made as the recall makes it, not started: its steps are run by the test's thread.
    TTotalRecallTask &task(bool send = false, QMap<int, QBitArray> *map = nullptr)
    {
        m_task = new TTotalRecallTask(map, m_api, send, 0, &m_progress, 0, &m_component);
        return *m_task;
    }
    void setCodecActive(bool on)
    {
        m_api->MAPI_setIndParam(Lib::kCodec, Lib::P_kCodec::kCodecActive, 0, on ? 1 : 0, m_api->MAPI_dirtyAllFlags(),
                                IMemAPI::kPostNone);
    }
    static const TCAT_ID_Plus_LibKind &sceneRow() { return *TTotalRecallTask::findLibInfo("SCENE___"); }
    // Numbers of the bulk requests written for a code letter, in order.
    std::vector<int> bulkRequests(char letter) const
    {
        std::vector<int> out;
        for (const Bytes &b : m_port->writtenOfKind(0x20)) {
            if (b.size() >= 9 && b[5] == std::uint8_t(letter))
                out.push_back(Sync::read16(&b[6]));
        }
        return out;
    }
    // Whether any parameter request of the prologue (beyond the console information) was written.
    bool prologueRequested() const
    {
        for (const Bytes &b : m_port->writtenOfKind(0x30)) {
            Sync::ParamChangeHeader h;
            if (b.size() > 6 && b[5] != 0 && Sync::parseParamChangeHeader(b.data() + 5, int(b.size()) - 5, 379, &h)
                && h.element != Lib::kCodec && h.element != Lib::kConsoleInfo)
                return true;
        }
        return false;
    }

    LibraryApi *m_api = nullptr;
    std::unique_ptr<ConsolePort> m_port;
    FakePrefs m_prefs;
    // The codec and the component outlive the API, which keeps the last task until it goes.
    RunLengthCodec m_codec;
    CodecServices m_services;
    Component m_component;
    ProgressRecorder m_progress;
    TTotalRecallTask *m_task = nullptr;
};

// --- the console's state -----------------------------------------------------------------------------

struct StatusCase
{
    const char *label;
    bool selective;
    int startupSync;
    int loading;
    HRes error;
    friend void PrintTo(const StatusCase &c, std::ostream *os) { *os << c.label; }
};

class RecallStatus : public RecallFixture, public ::testing::WithParamInterface<StatusCase>
{
};

} // namespace

// A console that is starting up or loading ends a full recall after its status is read; a
// selective recall does not look at it.
TEST_P(RecallStatus, ConsoleStateDecides)
{
    const StatusCase &c = GetParam();
    m_port->values[{Lib::kConsoleInfo, Lib::P_kConsoleInfo::kStartupSyncStatus, 0}] = c.startupSync;
    m_port->values[{Lib::kConsoleInfo, Lib::P_kConsoleInfo::kLoadingStatus, 0}] = c.loading;
    QMap<int, QBitArray> none;
    // A recall that the console's state ends is not reported as a success.
    EXPECT_EQ(recall(false, c.selective ? &none : nullptr), c.error);
    ASSERT_NE(m_api->totalRecallTask(), nullptr);
    EXPECT_EQ(m_api->totalRecallTask()->error(), c.error);
    if (c.error != 0) {
        EXPECT_EQ(m_progress.aborts, QList<HRes>{c.error});
        EXPECT_FALSE(prologueRequested());
        ASSERT_FALSE(m_progress.calls.isEmpty());
        EXPECT_TRUE(m_progress.calls.last().text.startsWith(QStringLiteral("Failure [")));
    } else {
        EXPECT_TRUE(m_progress.aborts.isEmpty());
        EXPECT_EQ(prologueRequested(), !c.selective);
        ASSERT_FALSE(m_progress.calls.isEmpty());
        EXPECT_TRUE(m_progress.calls.last().text.startsWith(QStringLiteral("Operation succeded [")));
        EXPECT_EQ(m_progress.calls.last().done, m_progress.calls.last().total);
    }
}

INSTANTIATE_TEST_SUITE_P(States, RecallStatus,
                         ::testing::Values(StatusCase{"Ready", false, 0, 0, 0},
                                           StatusCase{"Loading", false, 0, 0x000001, -665},
                                           StatusCase{"LoadingHighBitsOnly", false, 0, 0x800000, 0},
                                           StatusCase{"Synchronising", false, 0x001, 0x000001, -666},
                                           StatusCase{"SyncHighBitsOnly", false, 0x1000, 0, 0},
                                           StatusCase{"SyncHighestCountedBit", false, 0x800, 0, -666},
                                           StatusCase{"LoadingButSelective", true, 0, 0x000001, 0}),
                         [](const auto &info) { return std::string(info.param.label); });

namespace {

struct UnreadCase
{
    const char *label;
    int element; // the request the console leaves unanswered
    int param;
    int loading; // the console's loading status
    HRes error;
    friend void PrintTo(const UnreadCase &c, std::ostream *os) { *os << c.label; }
};

class RecallUnread : public RecallFixture, public ::testing::WithParamInterface<UnreadCase>
{
};

} // namespace

// An answer of the console information that does not come: the rest is still asked for. A late
// codec answer costs only the compression; a status that was not read cannot say the console is
// idle, and a full recall ends there with the failed wait.
TEST_P(RecallUnread, AStatusThatWasNotReadStopsAFullRecall)
{
    const UnreadCase &c = GetParam();
    m_port->values[{Lib::kConsoleInfo, Lib::P_kConsoleInfo::kLoadingStatus, 0}] = c.loading;
    std::uint8_t request[Sync::kMaxParamChangeLength] = {};
    const int length = Sync::buildParamRequest(request, 0, c.element, c.param, 0);
    ASSERT_GT(length, 0);
    const Bytes unanswered(request, request + length);
    m_port->beforeAnswer = [unanswered](const Bytes &m) { return m != unanswered; };
    EXPECT_EQ(recall(), c.error);
    ASSERT_NE(m_api->totalRecallTask(), nullptr);
    EXPECT_EQ(m_api->totalRecallTask()->error(), c.error);
    EXPECT_EQ(prologueRequested(), c.error == 0);
}

INSTANTIATE_TEST_SUITE_P(
    Late, RecallUnread,
    ::testing::Values(UnreadCase{"CodecTypeOfALoadingConsole", Lib::kCodec, Lib::P_kCodec::kCodecType, 1,
                                 TTotalRecallTask::kConsoleLoading},
                      UnreadCase{"CodecTypeOfAnIdleConsole", Lib::kCodec, Lib::P_kCodec::kCodecType, 0, S_OK},
                      UnreadCase{"StartupStatus", Lib::kConsoleInfo, Lib::P_kConsoleInfo::kStartupSyncStatus, 0,
                                 ERROR_TIMEOUT},
                      UnreadCase{"LoadingStatus", Lib::kConsoleInfo, Lib::P_kConsoleInfo::kLoadingStatus, 0,
                                 ERROR_TIMEOUT}),
    [](const auto &info) { return std::string(info.param.label); });

// --- compression -------------------------------------------------------------------------------------

namespace {

struct CodecCase
{
    const char *label;
    bool permitted;
    bool service;
    std::int32_t serviceType;
    int consoleType;
    std::vector<int> sent; // kCodecActive values sent to the console, in order
    friend void PrintTo(const CodecCase &c, std::ostream *os) { *os << c.label; }
};

class RecallCodec : public RecallFixture, public ::testing::WithParamInterface<CodecCase>
{
};

} // namespace

// Compression is negotiated only with a service of the console's type; otherwise the console is
// told to send uncompressed before the transfer. A negotiated compression is switched off at the end.
TEST_P(RecallCodec, NegotiatesOrSwitchesOff)
{
    const CodecCase &c = GetParam();
    RunLengthCodec &codec = m_codec;
    codec.type_ = c.serviceType;
    if (c.permitted)
        permitCompression(c.service ? &codec : nullptr);
    else if (c.service)
        m_services.codec = &codec;
    m_port->values[{Lib::kCodec, Lib::P_kCodec::kCodecType, 0}] = c.consoleType;
    EXPECT_EQ(recall(), S_OK);
    EXPECT_EQ(m_port->sentValues(Lib::kCodec, Lib::P_kCodec::kCodecActive), c.sent);
    EXPECT_EQ(m_api->totalRecallTask()->error(), S_OK);
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, RecallCodec,
    ::testing::Values(CodecCase{"PermittedWithoutService", true, false, 0, RunLengthCodec::kType, {0}},
                      CodecCase{"ServiceNotPermitted", false, true, RunLengthCodec::kType, RunLengthCodec::kType, {0}},
                      CodecCase{"OtherType", true, true, RunLengthCodec::kType, 0x4C5A4835, {0, 0}},
                      CodecCase{"BothNone", true, true, ICompressionService::kTypeNone, ICompressionService::kTypeNone,
                                {0, 0}},
                      CodecCase{"SameType", true, true, RunLengthCodec::kType, RunLengthCodec::kType, {1, 0}}),
    [](const auto &info) { return std::string(info.param.label); });

// --- cancel ------------------------------------------------------------------------------------------

// The caller's cancel value ends a running recall with that code and no final report. The task
// ends through its own code: the compression it negotiated is still switched off on the console.
TEST_F(RecallFixture, CancelValueEndsTheRecall)
{
    RunLengthCodec &codec = m_codec;
    permitCompression(&codec);
    m_port->values[{Lib::kCodec, Lib::P_kCodec::kCodecType, 0}] = RunLengthCodec::kType;
    HRes cancel = 0;
    // The console stops answering at the prologue and the caller cancels.
    m_port->beforeAnswer = [&](const Bytes &m) {
        Sync::ParamChangeHeader h;
        if ((m[2] & 0xF0) == 0x30 && m[5] != 0 && Sync::parseParamChangeHeader(m.data() + 5, int(m.size()) - 5, 379, &h)
            && h.element == Lib::kXR412Host) {
            std::atomic_ref<HRes>(cancel).store(ERROR_CANCELLED);
            return false;
        }
        return true;
    };
    const HRes result = recall(false, nullptr, &cancel);
    EXPECT_EQ(result, ERROR_CANCELLED);
    EXPECT_TRUE(NS_Utilities::aborted(result));
    TTotalRecallTask *t = m_api->totalRecallTask();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isFinished());
    EXPECT_TRUE(t->isTerminated());
    EXPECT_EQ(t->error(), ERROR_CANCELLED);
    EXPECT_TRUE(m_progress.aborts.isEmpty());
    for (const auto &call : m_progress.calls) {
        EXPECT_FALSE(call.text.startsWith(QStringLiteral("Failure")));
        EXPECT_FALSE(call.text.startsWith(QStringLiteral("Operation")));
    }
    EXPECT_EQ(m_port->sentValues(Lib::kCodec, Lib::P_kCodec::kCodecActive), (std::vector<int>{1, 0}));
}

// MAPI_cancelRecall from the handler's progress report ends the wait under way at once.
TEST_F(RecallFixture, CancelFromProgressEndsTheWait)
{
    m_port->beforeAnswer = [&](const Bytes &m) { return !((m[2] & 0xF0) == 0x30 && m[5] != 0); };
    m_progress.onProgress = [&] { m_api->MAPI_cancelRecall(); };
    // The caller learns of the cancel through the standard cancel code.
    EXPECT_EQ(recall(), ERROR_CANCELLED);
    EXPECT_EQ(m_api->totalRecallTask()->error(), E_ABORT);
    EXPECT_TRUE(m_progress.aborts.isEmpty());
}

// A cancel ends the recall's own waits: a store waiting on another thread still gets its reply.
TEST_F(RecallFixture, CancelLeavesAnotherThreadsWaitAlone)
{
    constexpr HRes kPending = 1;
    std::atomic<HRes> stored{kPending};
    std::thread store([&] {
        const Bytes command{0xF0, 0x43, 0x10, 0x3E, 0x0F, 0x00, 'L', 'i', 'b', 'S', 't', 'r', '_', '_', 0xF7};
        auto *waiter = new TLibStoreRecallResponseHandler(*m_api, "SCENE___", 5);
        stored = waiter->wait(command.data(), int(command.size()), 10000);
    });
    const QDeadlineTimer deadline(5000);
    while (m_port->namedCommands().empty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_FALSE(m_port->namedCommands().empty());

    m_port->beforeAnswer = [&](const Bytes &m) { return !((m[2] & 0xF0) == 0x30 && m[5] != 0); };
    m_progress.onProgress = [&] { m_api->MAPI_cancelRecall(); };
    EXPECT_EQ(recall(), ERROR_CANCELLED);
    EXPECT_EQ(stored.load(), kPending);

    Bytes body = number14(5);
    const Bytes result = resultBytes(0);
    body.insert(body.end(), result.begin(), result.end());
    const Bytes reply = namedReply(0, "RLibStr_", "SCENE___", body);
    m_api->MAPI_readMIDI(reply.data(), int(reply.size()), false, false);
    store.join();
    EXPECT_EQ(stored.load(), S_OK);
}

// A finished task is deleted when the next recall starts. Its destructor releases the client,
// which may call into the memory API and take the API lock: the recall lock is free by then.
TEST_F(RecallFixture, ClientIsReleasedWithoutTheRecallLock)
{
    ASSERT_EQ(recall(), S_OK);
    std::atomic<int> releases{0};
    std::atomic<int> underRecallLock{0};
    m_component.onRelease = [&] {
        ++releases;
        // Another thread can take the lock exactly when this one does not hold it.
        const bool free = std::async(std::launch::async, [&] {
                              if (!m_api->recallLock().tryLock())
                                  return false;
                              m_api->recallLock().unlock();
                              return true;
                          }).get();
        if (!free)
            ++underRecallLock;
    };
    ASSERT_EQ(recall(), S_OK);
    m_component.onRelease = nullptr;
    EXPECT_GE(releases.load(), 1);
    EXPECT_EQ(underRecallLock.load(), 0);
}

// --- progress ----------------------------------------------------------------------------------------

// Bumps between two turns of the GUI thread are reported once, with the latest position and text.
TEST_F(RecallFixture, BumpsCoalesceIntoOneReport)
{
    TTotalRecallTask &t = task();
    std::thread worker([&] {
        for (int i = 1; i <= 40; ++i) {
            const QString text = QStringLiteral("step %1").arg(i);
            t.bumpProgress(1, &text, true);
        }
    });
    worker.join();
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(m_progress.calls.size(), 1);
    EXPECT_EQ(m_progress.calls[0].done, 40);
    EXPECT_EQ(m_progress.calls[0].text, QStringLiteral("step 40"));
    EXPECT_EQ(m_progress.lastClient, &m_component);
}

// The handler is called without the task's lock: it may call into the API while another thread
// holds the API lock and reports progress.
TEST_F(RecallFixture, HandlerRunsWithoutTheTaskLock)
{
    TTotalRecallTask &t = task();
    std::mutex m;
    std::condition_variable readDone;
    bool read = false;
    bool otherThreadGotIn = false;
    std::thread reader;
    m_progress.onProgress = [&] {
        reader = std::thread([&] {
            t.get_msg();
            std::lock_guard<std::mutex> g(m);
            read = true;
            readDone.notify_all();
        });
        std::unique_lock<std::mutex> g(m);
        otherThreadGotIn = readDone.wait_for(g, std::chrono::seconds(5), [&] { return read; });
    };
    const QString text = QStringLiteral("one");
    t.bumpProgress(1, &text, true);
    QCoreApplication::sendPostedEvents();
    if (reader.joinable())
        reader.join();
    ASSERT_EQ(m_progress.calls.size(), 1);
    EXPECT_TRUE(otherThreadGotIn);
}

// A progress update of a terminated task, or after an error, reports nothing more.
TEST_F(RecallFixture, TerminatedTaskReportsNothing)
{
    TTotalRecallTask &t = task();
    const QString text = QStringLiteral("before");
    t.bumpProgress(1, &text, true);
    t.terminate(ERROR_CANCELLED);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(m_progress.calls.isEmpty());
    t.bumpProgress(1, &text, true);
    EXPECT_EQ(t.stepsDone(), 1);
}

// --- a second recall ---------------------------------------------------------------------------------

// A recall requested while one runs (here from the events the first one serves) is refused with
// ERROR_BUSY at once: no second thread starts, and every message comes from the first task's thread.
TEST_F(RecallFixture, SecondRecallWhileOneRunsIsRefused)
{
    std::vector<QThread *> writers;
    m_port->beforeAnswer = [&](const Bytes &) {
        writers.push_back(QThread::currentThread()); // under the port's lock
        return true;
    };
    bool nestedDone = false;
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(recall(), ERROR_BUSY);
        nestedDone = true;
    });
    EXPECT_EQ(recall(), S_OK);
    ASSERT_TRUE(nestedDone);
    ASSERT_FALSE(writers.empty());
    std::vector<QThread *> order;
    for (QThread *w : writers) {
        if (order.empty() || order.back() != w)
            order.push_back(w);
    }
    EXPECT_EQ(order.size(), 1u) << "a second recall thread wrote";
    EXPECT_EQ(recall(), S_OK); // once the first has ended, the next one runs
}

// --- the library phase -------------------------------------------------------------------------------

// A 14476-byte scene entry goes as 5 blocks of at most 3556 bytes; only the last waits for the
// console's acknowledgement.
TEST_F(RecallFixture, SceneEntryGoesAsFiveBlocks)
{
    TTotalRecallTask &t = task(true);
    QByteArray entry(14476, 0);
    for (int i = 0; i < entry.size(); ++i)
        entry[i] = char(i % 251);
    std::vector<unsigned char> buffer(TTotalRecallTask::kMessageBufferSize);
    EXPECT_EQ(t.send_lib(buffer.data(), 7, sceneRow(), entry.constData(), unsigned(entry.size())), S_OK);
    const std::vector<Bytes> blocks = m_port->writtenOfKind(0x00);
    ASSERT_EQ(blocks.size(), 5u);
    QByteArray joined;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const Bytes &m = blocks[b];
        EXPECT_EQ(m[7], 'M');
        EXPECT_EQ(Sync::read16(&m[8]), 7);
        EXPECT_EQ(m[10], 4);
        EXPECT_EQ(m[11], b);
        const int count = Sync::read16(&m[4]);
        ASSERT_EQ(m.size(), std::size_t(count + 8));
        EXPECT_EQ(m[6 + count], Sync::calcChecksum(&m[6], count));
        Bytes packed(m.begin() + 12, m.begin() + 6 + count);
        const int n = Sync::convert7to8(packed.data(), int(packed.size()), nullptr);
        EXPECT_EQ(n, b < 4 ? 3556 : 252);
        joined.append(reinterpret_cast<const char *>(packed.data()), n);
    }
    EXPECT_EQ(joined, entry);
    EXPECT_EQ(t.get_msg(), QStringLiteral("Sending Scene... [7:5:5]"));
}

// The bytes of a one-block item of three bytes, scene entry 12, as a console reads them: count 10,
// then the checksum 0x12 = -(0F + 4D + 00 0C + 00 00 + 00 01 02 03) & 7F, counted by hand.
const Bytes kSceneTwelveBlock{0xF0, 0x43, 0x00, 0x3E, 0x00, 0x0A, 0x0F, 0x4D, 0x00,
                              0x0C, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x12, 0xF7};

TEST_F(RecallFixture, SentBlockCarriesTheConsolesChecksum)
{
    TTotalRecallTask &t = task(true);
    const std::uint8_t item[] = {0x01, 0x02, 0x03};
    std::vector<unsigned char> buffer(TTotalRecallTask::kMessageBufferSize);
    EXPECT_EQ(t.send_lib(buffer.data(), 12, sceneRow(), item, 3), S_OK);
    EXPECT_EQ(m_port->writtenOfKind(0x00), std::vector<Bytes>{kSceneTwelveBlock});
}

// An item that keeps arriving damaged is asked for ten times, with a drain after each refusal that
// ends when its wait runs out on the clock.
TEST_F(RecallFixture, DamagedItemIsRequestedTenTimes)
{
    FakeClock clock;
    m_port->damagedBlocks = true;
    m_port->items[{'M', 12}] = QByteArray(40, 'x');
    TTotalRecallTask &t = task();
    t.set_msg(QStringLiteral("%1 %2... [%3:%4:%5]").arg(QStringLiteral("Receiving"), QStringLiteral("Scene")));
    EXPECT_EQ(t.request_lib(12, sceneRow()), 23);
    EXPECT_EQ(bulkRequests('M'), std::vector<int>(10, 12));
    EXPECT_TRUE(m_api->stores.isEmpty());
    EXPECT_EQ(t.get_msg(), QStringLiteral("Receiving Scene... [%3:%4:%5] [retry #9]"));
}

namespace {

struct SizeCase
{
    const char *label;
    unsigned int size;
    HRes result;
    std::size_t blocks; // bulk blocks written
    friend void PrintTo(const SizeCase &c, std::ostream *os) { *os << c.label; }
};

class SendLibSize : public RecallFixture, public ::testing::WithParamInterface<SizeCase>
{
};

} // namespace

// The block count is a 7-bit field: an item of up to 127 full blocks goes, a larger one is refused
// with nothing sent, so that the recall does not count it as sent.
TEST_P(SendLibSize, LargestItemGoesLargerIsRefused)
{
    const SizeCase &c = GetParam();
    TTotalRecallTask &t = task(true);
    QByteArray entry(int(c.size), '\x5a');
    std::vector<unsigned char> buffer(TTotalRecallTask::kMessageBufferSize);
    EXPECT_EQ(t.send_lib(buffer.data(), 2, sceneRow(), entry.constData(), c.size), c.result);
    const std::vector<Bytes> blocks = m_port->writtenOfKind(0x00);
    ASSERT_EQ(blocks.size(), c.blocks);
    if (!blocks.empty()) {
        EXPECT_EQ(blocks.back()[10], c.blocks - 1);
    }
}

constexpr unsigned int kLargest = TTotalRecallTask::kMaxBlocks * TTotalRecallTask::kBlockDataSize;

INSTANTIATE_TEST_SUITE_P(Sizes, SendLibSize,
                         ::testing::Values(SizeCase{"Largest", kLargest, S_OK, 127},
                                           SizeCase{"OneByteMore", kLargest + 1, E_FAIL, 0},
                                           SizeCase{"TwiceTheLargest", 2 * kLargest, E_FAIL, 0}),
                         [](const auto &info) { return std::string(info.param.label); });

// A refused acknowledgement resends the whole item from block 1, with the retry in the text.
TEST_F(RecallFixture, RefusedItemIsResentWithRetryText)
{
    TTotalRecallTask &t = task(true);
    m_port->ackResults = {5, 0};
    const QByteArray entry(4000, 'x');
    std::vector<unsigned char> buffer(TTotalRecallTask::kMessageBufferSize);
    EXPECT_EQ(t.send_lib(buffer.data(), 3, sceneRow(), entry.constData(), unsigned(entry.size())), S_OK);
    const std::vector<Bytes> blocks = m_port->writtenOfKind(0x00);
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[2][11], 0); // the second attempt starts again at block 1
    EXPECT_EQ(t.get_msg(), QStringLiteral("Sending Scene... [3:2:2] [retry #1]"));
}

// With compression active, a chunk that the codec shortens goes compressed behind flag 1 and
// arrives back whole through the bulk receiver's decompression.
TEST_F(RecallFixture, CompressedItemRoundTrip)
{
    RunLengthCodec &codec = m_codec;
    permitCompression(&codec);
    TTotalRecallTask &t = task(true);
    setCodecActive(true);
    QByteArray entry(5000, 'a');
    entry.append(QByteArray(30, 'b'));
    std::vector<unsigned char> buffer(TTotalRecallTask::kMessageBufferSize);
    EXPECT_EQ(t.send_lib(buffer.data(), 9, sceneRow(), entry.constData(), unsigned(entry.size())), S_OK);
    const std::vector<Bytes> blocks = m_port->writtenOfKind(0x00);
    ASSERT_EQ(blocks.size(), 2u);
    // Block 2 holds 1474 bytes: compressed. Feed both to a receiver of the same API.
    auto *h = new TBulkRcvResponseHandler(*m_api, QStringLiteral("%1 %2 %3"), 'M', 9, 0, &t);
    for (const Bytes &b : blocks) {
        const int count = Sync::read16(&b[4]);
        Bytes packed(b.begin() + 12, b.begin() + 6 + count);
        Sync::convert7to8(packed.data(), int(packed.size()), nullptr);
        EXPECT_EQ(packed[0], 1);
        h->match(b.data() + 2, int(b.size()) - 2);
    }
    EXPECT_EQ(h->wait(nullptr, 0, 0), S_OK);
    EXPECT_EQ(m_api->entries.value({0, 9}), entry);
}

namespace {

// Scene entries 1..last of the editor as the test sets them: holding data or cleared in the engine.
void setEditorScenes(LibraryApi *api, int last, const std::set<int> &withData)
{
    QMutexLocker locker(&api->apiLock());
    CLibraryBase *scenes = api->mixer()->GetLibrary(0);
    for (int n = 1; n <= last; ++n) {
        if (withData.count(n)) {
            // Stored without the send mark: no store command goes to the console.
            scenes->Store(0, 0, std::uint16_t(n), api->MAPI_dirtyAllFlags() & ~api->MAPI_vqFlags());
            ASSERT_TRUE(api->hasValidData(0, std::uint16_t(n))) << n;
            api->entries.insert({0, n}, QByteArray(64, char(n)));
        } else {
            scenes->Clear(std::uint16_t(n), api->MAPI_dirtyAllFlags() & ~api->MAPI_vqFlags());
            api->entries.remove({0, n});
        }
    }
}

} // namespace

// The console's answer found 1, end 5, next 9, then found 0: entries 0-4 and 10 up are empty on
// the console and cleared in the editor; 5-9 are requested.
TEST_F(RecallFixture, EmptyEntryQueryDecidesWhatIsRequested)
{
    m_api->lastEntry.insert(0, 12);
    m_port->usage["SCENE___"] = {{1, 5, 9}, {0, 0, 0}};
    m_port->items[{'M', 6}] = QByteArray(100, 'z');
    TTotalRecallTask &t = task(false);
    HRes soft = 0;
    HRes error = 0;
    t.send_receive_libs(soft, false, error, false);
    EXPECT_EQ(error, S_OK);
    EXPECT_EQ(bulkRequests('M'), (std::vector<int>{512, 5, 6, 7, 8, 9}));
    for (int n : {1, 2, 3, 4, 10, 11, 12})
        EXPECT_TRUE(m_api->stores.contains({0, n})) << n;
    EXPECT_EQ(m_api->entries.value({0, 6}), QByteArray(100, 'z'));
}

// Sending: an entry empty in the editor whose console entry holds data is cleared on the console
// ("LibClr__", acknowledged with "RLibClr_"); one already empty there is left alone; one with data
// is sent.
TEST_F(RecallFixture, EmptyEditorEntryIsClearedOnTheConsole)
{
    m_api->lastEntry.insert(0, 4);
    setEditorScenes(m_api, 4, {3});
    m_port->usage["SCENE___"] = {{1, 2, 4}, {0, 0, 0}}; // entries 0-1 empty; 2-4 hold data
    TTotalRecallTask &t = task(true);
    HRes soft = 0;
    HRes error = 0;
    t.send_receive_libs(soft, true, error, false);
    EXPECT_EQ(error, S_OK);
    std::vector<int> cleared;
    for (const Bytes &b : m_port->writtenOfKind(0x10)) {
        if (b.size() > 24 && std::string(reinterpret_cast<const char *>(&b[6]), 8) == "LibClr__"
            && std::string(reinterpret_cast<const char *>(&b[14]), 8) == "SCENE___")
            cleared.push_back(Sync::read16(&b[22]));
    }
    EXPECT_EQ(cleared, (std::vector<int>{2, 4}));
    std::vector<int> sent;
    for (const Bytes &b : m_port->writtenOfKind(0x00)) {
        if (b[7] == 'M' && Sync::read16(&b[8]) < 512)
            sent.push_back(Sync::read16(&b[8]));
    }
    EXPECT_EQ(sent, (std::vector<int>{3}));
}

// A selective recall transfers only the map's entries; the others are skipped with a step each.
TEST_F(RecallFixture, SelectiveRecallTakesOnlyMappedEntries)
{
    m_api->lastEntry.insert(0, 6);
    QMap<int, QBitArray> map;
    map.insert(0, QBitArray(8));
    map[0].setBit(4);
    TTotalRecallTask &t = task(false, &map);
    HRes soft = 0;
    HRes error = 0;
    const int jobs = t.send_receive_libs(soft, false, error, true);
    t.send_receive_libs(soft, false, error, false);
    EXPECT_EQ(error, S_OK);
    EXPECT_EQ(bulkRequests('M'), (std::vector<int>{4}));
    EXPECT_TRUE(m_port->namedCommands().empty()); // no usage query in a selective reception
    EXPECT_EQ(t.stepsDone(), jobs);
}
