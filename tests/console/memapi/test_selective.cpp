// Selective recall: request sets, the batch timer, and what reaches the re-synchronise window.
#include "apifixture.h"

#include "console/engine/clibrarybase.h"
#include "console/memapi/namedcommands.h"
#include "console/memapi/vqtcontainer.h"
#include "memapi/ieditorextensions.h"

#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

#include <atomic>
#include <functional>
#include <utility>
#include <string>
#include <thread>
#include <vector>

using namespace apitest;
using RequestSet = QMap<int, QBitArray>;

namespace {

// What one run of the re-synchronise window found set on it.
struct WindowRun
{
    QVariant selective;
    QVariant upload;
};

// The re-synchronise window as the shell opens it: records each run with its opener.
class ResyncWindow : public QWidget, public IEditorExtensions
{
public:
    explicit ResyncWindow(std::function<void(ResyncWindow &)> onExecute) : onExecute(std::move(onExecute)) {}
    HRes EX_postInitialize(IMemAPI *) override { return S_OK; }
    HRes EX_module(IGenericEditorPluginInterface **) override { return E_NOTIMPL; }
    HRes ppd_save(QVariant *) override { return S_OK; }
    HRes ppd_load(const QVariant *) override { return S_OK; }
    HRes EX_execute() override
    {
        onExecute(*this);
        return S_OK;
    }

    std::function<void(ResyncWindow &)> onExecute;
};

// Client services whose editor opening makes a ResyncWindow (or refuses, with `refuse`). At each
// run the window's properties are recorded, and `atRun` is called.
class ResyncServices : public FakeServices
{
public:
    HRes CS_openEditor(const QUuid &editor, int index, QWidget **window, const QRect *place, bool flag) override
    {
        ++openCalls;
        opened.push_back({editor, index, place != nullptr, flag});
        if (refuse)
            return E_FAIL;
        auto *w = new ResyncWindow([this](ResyncWindow &run) {
            runs.push_back({run.property("recall_selective"), run.property("recall_upload")});
            if (atRun)
                atRun(runs.back());
        });
        windows.append(w);
        *window = w;
        return S_OK;
    }
    struct Opening
    {
        QUuid editor;
        int index;
        bool withPlace;
        bool flag;
    };
    std::vector<Opening> opened;
    std::vector<WindowRun> runs;
    QList<QPointer<ResyncWindow>> windows;
    bool refuse = false;
    std::function<void(const WindowRun &)> atRun;
};

class SelectiveRecall : public ApiFixture
{
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        ASSERT_EQ(api().MAPI_associate(&m_port, &m_prefs, 0, &m_resync), S_OK);
    }
    void TearDown() override
    {
        console().setConsoleCommands(&NS_NamedCommands::commandSet());
        ApiFixture::TearDown();
    }
    MirelIMemAPIQObject &side() { return *console().qobject(); }
    const QTimer &timer() { return console().selectiveRecallTimer(); }
    RequestSet *waiting(bool upload) { return console().selectiveBulkRequests(false, upload); }
    void push(int library, int entry, bool upload = false) { console().pushSelectiveRecall(library, entry, upload); }
    // The console answers: the link is enabled and the console online.
    void online()
    {
        const std::uint8_t alive[] = {0xF0, 0x43, 0x10, 0x3E, 0x0F, 0x7F, 0xF7};
        api().MAPI_readMIDI(alive, int(sizeof alive), false, false);
        ASSERT_EQ(api().MAPI_online() & 3u, 3u);
    }
    // Lets the marshalled timer restarts of earlier pushes run.
    static void settle() { QCoreApplication::processEvents(); }
    static std::vector<int> bits(const QBitArray &a)
    {
        std::vector<int> out;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (a.testBit(i))
                out.push_back(int(i));
        }
        return out;
    }
    // Records, at the window's run, the set found at the address it was handed, once that address
    // is exactly `expected` (a cut address is recorded as such and never read).
    void recordSetsAt(const RequestSet *const *expected)
    {
        m_resync.atRun = [this, expected](const WindowRun &run) {
            const quintptr address = run.selective.value<quintptr>();
            m_addresses.push_back(address);
            if (address == reinterpret_cast<quintptr>(*expected))
                m_received.push_back(*reinterpret_cast<const RequestSet *>(address));
        };
    }
    // Every window the batch opened is deleted later.
    bool windowsGone()
    {
        return waitFor([&] {
            // A deletion asked for outside an event loop waits for an explicit delivery.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            for (const auto &w : std::as_const(m_resync.windows)) {
                if (!w.isNull())
                    return false;
            }
            return true;
        });
    }

    ResyncServices m_resync;
    std::vector<quintptr> m_addresses;
    std::vector<RequestSet> m_received;
};

} // namespace

TEST_F(SelectiveRecall, PushesWithinThePeriodMakeOneBatchThroughTheWindow)
{
    // The console stays online for the test's length.
    const_cast<QTimer *>(side().watchdog())->stop();
    online();
    push(0, 3);
    push(0, 7);
    push(0, 3);
    const RequestSet *expected = waiting(false);
    ASSERT_NE(expected, nullptr);
    recordSetsAt(&expected);
    settle();
    EXPECT_TRUE(timer().isActive());
    EXPECT_TRUE(timer().isSingleShot());
    EXPECT_EQ(timer().interval(), MirelIMemAPIQObject::kSelectiveRecallDelayMs);

    ASSERT_TRUE(waitFor([&] { return m_resync.openCalls > 0; }, 10 * MirelIMemAPIQObject::kSelectiveRecallDelayMs));
    ASSERT_EQ(m_resync.opened.size(), 1u);
    EXPECT_EQ(m_resync.opened[0].editor, QUuid("{86188FFD-1AD8-4BC1-92B0-B39A689EBFC7}"));
    EXPECT_EQ(m_resync.opened[0].index, 5);
    EXPECT_FALSE(m_resync.opened[0].withPlace);
    EXPECT_FALSE(m_resync.opened[0].flag);
    ASSERT_EQ(m_resync.runs.size(), 1u);
    EXPECT_EQ(m_resync.runs[0].upload, QVariant(0));
    // The window was handed the set's whole address, and the set itself.
    ASSERT_EQ(m_addresses.size(), 1u);
    EXPECT_EQ(m_addresses[0], reinterpret_cast<quintptr>(expected));
    ASSERT_EQ(m_received.size(), 1u);
    EXPECT_EQ(m_received[0].keys(), QList<int>{0});
    EXPECT_EQ(bits(m_received[0].value(0)), (std::vector<int>{3, 7}));
    EXPECT_EQ(m_received[0].value(0).size(), 259);
    // The set went with the batch, and so does the window.
    EXPECT_EQ(waiting(false), nullptr);
    EXPECT_FALSE(timer().isActive());
    EXPECT_TRUE(windowsGone());
}

TEST_F(SelectiveRecall, EveryPushRestartsTheTimerOnTheGUIThread)
{
    push(3, 10);
    EXPECT_FALSE(timer().isActive()) << "started only through the posted call";
    settle();
    ASSERT_TRUE(timer().isActive());
    console().restartSelectiveRecallTimer(5 * MirelIMemAPIQObject::kSelectiveRecallDelayMs);
    push(3, 11);
    settle();
    EXPECT_EQ(timer().interval(), MirelIMemAPIQObject::kSelectiveRecallDelayMs) << "postponed to one period";

    // From another thread (the MIDI reader's named commands).
    const_cast<QTimer &>(timer()).stop();
    std::thread reader([this] { push(4, 20); });
    reader.join();
    EXPECT_FALSE(timer().isActive());
    EXPECT_TRUE(waitFor([&] { return timer().isActive(); }));
    ASSERT_NE(waiting(false), nullptr);
    EXPECT_EQ(bits(waiting(false)->value(4)), std::vector<int>{20});
}

TEST_F(SelectiveRecall, BitArraysGrowByTwoHundredFiftySixBeyondTheEntry)
{
    push(5, 3);
    ASSERT_NE(waiting(false), nullptr);
    EXPECT_EQ(waiting(false)->value(5).size(), 259);
    push(5, 600);
    EXPECT_EQ(waiting(false)->value(5).size(), 856);
    EXPECT_EQ(bits(waiting(false)->value(5)), (std::vector<int>{3, 600}));
    // An entry inside the array leaves its size.
    push(5, 855);
    EXPECT_EQ(waiting(false)->value(5).size(), 856);
    push(5, 856);
    EXPECT_EQ(waiting(false)->value(5).size(), 1112);
    // Each direction and library has its own bits.
    push(5, 4, true);
    push(-2, 513, true);
    EXPECT_EQ(bits(waiting(true)->value(5)), std::vector<int>{4});
    EXPECT_EQ(bits(waiting(true)->value(-2)), std::vector<int>{513});
    EXPECT_EQ(bits(waiting(false)->value(5)), (std::vector<int>{3, 600, 855, 856}));
}

TEST_F(SelectiveRecall, AnEntryOutsideTheNumbersMakesTheSetButNoBitAndNoBatch)
{
    for (const int entry : {-1, MirelIMemAPI::kMaxSelectiveEntry + 1}) {
        push(0, entry);
        settle();
        ASSERT_NE(waiting(false), nullptr) << entry;
        EXPECT_TRUE(waiting(false)->isEmpty()) << entry;
        EXPECT_FALSE(timer().isActive()) << entry;
    }
}

TEST_F(SelectiveRecall, TheReceiveSetGoesFirstAndTheSendSetOnePeriodLater)
{
    online();
    push(7, 30, true);
    push(0, 12);
    const RequestSet *expected = waiting(false);
    recordSetsAt(&expected);
    settle();
    const_cast<QTimer &>(timer()).stop();

    side().startSelectiveBulkReception();
    ASSERT_EQ(m_resync.runs.size(), 1u);
    EXPECT_EQ(m_resync.runs[0].upload, QVariant(0));
    ASSERT_EQ(m_received.size(), 1u);
    EXPECT_EQ(bits(m_received[0].value(0)), std::vector<int>{12});
    EXPECT_TRUE(timer().isActive()) << "the send set follows";
    EXPECT_EQ(timer().interval(), MirelIMemAPIQObject::kSelectiveRecallDelayMs);
    ASSERT_NE(waiting(true), nullptr);

    expected = waiting(true);
    const_cast<QTimer &>(timer()).stop();
    side().startSelectiveBulkReception();
    ASSERT_EQ(m_resync.runs.size(), 2u);
    EXPECT_EQ(m_resync.runs[1].upload, QVariant(1));
    ASSERT_EQ(m_received.size(), 2u);
    EXPECT_EQ(bits(m_received[1].value(7)), std::vector<int>{30});
    EXPECT_EQ(waiting(true), nullptr);
    EXPECT_FALSE(timer().isActive()) << "nothing waits any more";

    // A shot with nothing waiting opens nothing.
    side().startSelectiveBulkReception();
    EXPECT_EQ(m_resync.openCalls, 2);
    EXPECT_TRUE(windowsGone());
}

// While the console is offline a shot takes nothing: both sets wait for the link, and the link
// coming back starts the batch, receive set first.
TEST_F(SelectiveRecall, RequestsMadeOfflineWaitForTheLink)
{
    ASSERT_NE(api().MAPI_online() & 3u, 3u);
    push(0, 4);
    push(1, 512, true);
    settle();
    const_cast<QTimer &>(timer()).stop();

    side().startSelectiveBulkReception();
    EXPECT_EQ(m_resync.openCalls, 0);
    ASSERT_NE(waiting(false), nullptr);
    ASSERT_NE(waiting(true), nullptr);
    EXPECT_FALSE(timer().isActive()) << "nothing is retried while offline";

    online();
    EXPECT_TRUE(timer().isActive()) << "the link coming back starts the batch";
    const_cast<QTimer &>(timer()).stop();
    side().startSelectiveBulkReception();
    EXPECT_EQ(m_resync.openCalls, 1);
    EXPECT_EQ(waiting(false), nullptr);
    EXPECT_NE(waiting(true), nullptr) << "the send set follows one period later";
}

// A batch that cannot be transferred drops its requests; later pushes start a new set.
struct DropCase
{
    const char *label;
    bool services;
    bool windowOpens;
    int openCalls;
    friend void PrintTo(const DropCase &c, std::ostream *os) { *os << c.label; }
};

class SelectiveDrop : public SelectiveRecall, public ::testing::WithParamInterface<DropCase>
{
};

TEST_P(SelectiveDrop, TheBatchIsTakenAndDropped)
{
    const DropCase &c = GetParam();
    online();
    if (!c.services) {
        ASSERT_EQ(api().MAPI_associate(&m_port, &m_prefs, 0, nullptr), S_OK);
    }
    m_resync.refuse = !c.windowOpens;
    push(0, 4);
    push(1, 512, true);
    settle();
    const_cast<QTimer &>(timer()).stop();

    side().startSelectiveBulkReception();
    EXPECT_EQ(waiting(false), nullptr);
    EXPECT_NE(waiting(true), nullptr) << "the send set waits for the next shot";
    side().startSelectiveBulkReception();
    EXPECT_EQ(waiting(true), nullptr);
    EXPECT_EQ(m_resync.openCalls, c.openCalls);
    EXPECT_TRUE(m_resync.windows.isEmpty());

    push(0, 9);
    ASSERT_NE(waiting(false), nullptr);
    EXPECT_EQ(bits(waiting(false)->value(0)), std::vector<int>{9}) << "a new set";
}

INSTANTIATE_TEST_SUITE_P(Batches, SelectiveDrop,
                         ::testing::Values(DropCase{"NoClientServices", false, true, 0},
                                           DropCase{"WindowNotOpened", true, false, 2}),
                         [](const auto &info) { return std::string(info.param.label); });

// While a total recall runs, a shot takes nothing and the batch is tried again one period later;
// after it, the next shot deletes the finished task and transfers. The shot runs inside the
// recall's own event loop, where the task is still waited for whether or not its thread has ended.
TEST_F(SelectiveRecall, AShotWhileARecallRunsTransfersNothingAndRetries)
{
    online();
    push(0, 3);
    push(2, 1, true);
    settle();
    const_cast<QTimer &>(timer()).stop();

    HRes cancel = 0;
    bool shot = false;
    QTimer::singleShot(0, [&] {
        side().startSelectiveBulkReception();
        shot = true;
        EXPECT_EQ(m_resync.openCalls, 0);
        EXPECT_NE(waiting(false), nullptr);
        EXPECT_NE(waiting(true), nullptr);
        EXPECT_TRUE(timer().isActive());
        EXPECT_EQ(timer().interval(), MirelIMemAPIQObject::kSelectiveRecallDelayMs);
        std::atomic_ref<HRes>(cancel).store(1223);
    });
    api().MAPI_totalRecall(nullptr, false, 0, nullptr, &cancel);
    ASSERT_TRUE(shot);

    const_cast<QTimer &>(timer()).stop();
    side().startSelectiveBulkReception();
    EXPECT_EQ(m_resync.openCalls, 1);
    EXPECT_EQ(waiting(false), nullptr);
}

TEST_F(SelectiveRecall, AShotOffTheGUIThreadDoesNothing)
{
    online();
    push(0, 3);
    std::thread other([this] { side().startSelectiveBulkReception(); });
    other.join();
    EXPECT_NE(waiting(false), nullptr);
    EXPECT_EQ(m_resync.openCalls, 0);
}

// The installed commands request what the console and the library files change.
TEST_F(SelectiveRecall, ConsoleChangesAreReceivedAndFileStoresAreSent)
{
    // "LibUnStr" for gate entry 30: the console stored it on its own.
    std::vector<std::uint8_t> command{0xF0, 0x43, 0x10, 0x3E, 0x0F, 0x00};
    for (const char *text : {"LibUnStr", "GATE____"})
        command.insert(command.end(), text, text + 8);
    command.insert(command.end(), {0x00, 30, 0x00, 3, 0xF7});
    api().MAPI_readMIDI(command.data(), int(command.size()), false, false);
    ASSERT_NE(waiting(false), nullptr);
    EXPECT_EQ(bits(waiting(false)->value(7)), std::vector<int>{30});
    EXPECT_EQ(waiting(true), nullptr);

    // A scene stored from a file (the internal-file flag) is sent; the same store without it is not.
    CLibraryBase *scenes = console().library()[0];
    const unsigned int flags = api().MAPI_dirtyAllFlags() & ~api().MAPI_vqFlags();
    ASSERT_EQ(scenes->Store(0, 0, 1, flags), 0);
    std::vector<std::uint8_t> record(scenes->GetDataSize());
    ASSERT_EQ(scenes->GetData(1, record.data(), std::uint32_t(record.size())), 0);
    ASSERT_EQ(scenes->SetData(2, record.data(), std::uint32_t(record.size()), flags, true), 0);
    EXPECT_EQ(waiting(true), nullptr);
    ASSERT_EQ(scenes->SetData(3, record.data(), std::uint32_t(record.size()),
                              flags | setDataFromInternalFileSizeBitMask(), true),
              0);
    ASSERT_NE(waiting(true), nullptr);
    EXPECT_EQ(bits(waiting(true)->value(0)), std::vector<int>{3});
}
