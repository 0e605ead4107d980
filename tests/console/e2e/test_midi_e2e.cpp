// The console memory API against a stand-in console in a second process, over JACK with its dummy driver.
#include "../memapi/apifixture.h"

#include "console/engine/librarymapnames_p.h"
#include "console/engine/clibrarybase.h"
#include "console/memapi/namedcommands.h"
#include "console/memapi/ttotalrecalltask.h"
#include "console/memapi/syncutil.h"
#include "memapi/memapitask.h"
#include "transport/tmidiinputport.h"
#include "transport/tmidioutputport.h"
#include "transport/tmidiportlist.h"

#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QProcess>
#include <QtCore/QTimer>

#include <atomic>

using namespace apitest;
namespace Lib = NS_LibMap;

namespace {

// The shell's port object as far as these tests need it: whole messages out through the transport,
// complete SysEx in to the memory API without its F0.
class TransportPort : public TMIDIProxyInOut
{
public:
    TransportPort() : m_out(TMIDIApi::Jack, QStringLiteral("kalo-e2e-out")), m_in(TMIDIApi::Jack, QStringLiteral("kalo-e2e-in")) {}
    int write(int length, const void *data) override
    {
        return SUCCEEDED(m_out.send(data, length)) ? 1 : 0;
    }
    int read(int length, const void *data, bool withoutStatus, bool ignore) override
    {
        return m_api ? int(m_api->MAPI_readMIDIFromPort(0, data, length, withoutStatus, ignore)) : 0;
    }
    HRes open(IMemAPI *api, const QString &prefix)
    {
        m_api = api;
        m_in.setHandler([this](const QByteArray &message) {
            if (message.size() > 1 && std::uint8_t(message[0]) == 0xF0)
                read(int(message.size()) - 1, message.constData() + 1, true, false);
        });
        TMIDIPortList list(TMIDIApi::Jack);
        QUuid to, from;
        for (const TMIDIPortEntry &e : list.ports(TMIDIDirection::Output))
            if (e.name.endsWith(prefix + QStringLiteral(" in")))
                to = e.identity;
        for (const TMIDIPortEntry &e : list.ports(TMIDIDirection::Input))
            if (e.name.endsWith(prefix + QStringLiteral(" out")))
                from = e.identity;
        if (to.isNull() || from.isNull())
            return E_FAIL;
        const HRes out = m_out.open(to);
        return FAILED(out) ? out : m_in.open(from);
    }
    TMIDIOutputPort m_out;
    TMIDIInputPort m_in;
    IMemAPI *m_api = nullptr;
};

class ConsoleOverJack : public ApiFixture
{
protected:
    void SetUp() override
    {
        if (!TMIDIPortList::jackServerRunning()) {
            // The test script sets KALO_REQUIRE_JACK: there a missing server is a failure.
            if (!qEnvironmentVariableIsEmpty("KALO_REQUIRE_JACK"))
                FAIL() << "no JACK server answers, and KALO_REQUIRE_JACK is set";
            GTEST_SKIP() << "no JACK server (scripts/test.sh starts one with the dummy driver)";
        }
        ApiFixture::SetUp();
        m_prefix = QStringLiteral("kalo-fake-%1").arg(QCoreApplication::applicationPid());
        m_console.setProgram(QStringLiteral(KALO_FAKE_CONSOLE));
        m_console.setArguments(QStringList{m_prefix} + consoleOptions());
        m_console.start();
        ASSERT_TRUE(m_console.waitForStarted(10000));
        ASSERT_TRUE(waitFor([&] { return lines().contains(QStringLiteral("ready")); }, 10000))
            << m_console.readAllStandardError().toStdString();
        ASSERT_EQ(m_port.open(m_api, m_prefix), S_OK);
        ASSERT_EQ(api().MAPI_associate(&m_port, &m_prefs, 0, &m_services), S_OK);
    }
    void TearDown() override
    {
        if (m_console.state() != QProcess::NotRunning) {
            m_console.write("quit\n");
            m_console.closeWriteChannel();
            if (!m_console.waitForFinished(5000))
                m_console.kill();
        }
        if (m_api)
            ApiFixture::TearDown();
    }
    // The complete lines the stand-in printed so far (a line still being written is left for later).
    QStringList lines()
    {
        m_output += QString::fromLatin1(m_console.readAllStandardOutput());
        QStringList complete = m_output.split(QLatin1Char('\n'));
        complete.removeLast(); // empty, or a line without its end yet
        complete.removeAll(QString());
        return complete;
    }
    QStringList received()
    {
        QStringList rx;
        for (const QString &l : lines())
            if (l.startsWith(QStringLiteral("rx ")))
                rx << l.mid(3);
        return rx;
    }
    void consoleSends(const QByteArray &message) { m_console.write("tx " + message.toHex() + "\n"); }
    // A scripted line for the stand-in; true once it acknowledged it.
    bool script(const QByteArray &line)
    {
        const qsizetype before = lines().count(QStringLiteral("loaded"));
        m_console.write(line + "\n");
        return waitFor([&] { return lines().count(QStringLiteral("loaded")) > before; }, 10000);
    }
    // What the editor sent so far: a marker written last arrives after everything before it.
    QList<QByteArray> receivedAll()
    {
        static const QByteArray marker = QByteArray::fromHex("f07d01020304f7");
        EXPECT_EQ(api().MAPI_writeMIDI(marker.constData(), int(marker.size())), S_OK);
        QList<QByteArray> out;
        EXPECT_TRUE(waitFor([&] {
            out.clear();
            for (const QString &rx : received())
                out << QByteArray::fromHex(rx.toLatin1());
            return out.count(marker) > m_markers;
        }, 10000));
        ++m_markers;
        out.removeAll(marker);
        return out;
    }
    // Further arguments of the stand-in.
    virtual QStringList consoleOptions() const { return {}; }

    TransportPort m_port;
    QProcess m_console;
    QString m_prefix;
    QString m_output;
    qsizetype m_markers = 0;
};

} // namespace

TEST_F(ConsoleOverJack, AModelChangeArrivesByteExact)
{
    ASSERT_EQ(api().MAPI_setIndParam(Lib::kInputFader, 0, 2, 700, 0x1FFF, IMemAPI::kPostSend), S_OK);
    ASSERT_TRUE(waitFor([&] { return !received().isEmpty(); }, 10000));
    EXPECT_EQ(received().first(), QStringLiteral("f043103e0f01270103000000053cf7"));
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

namespace {

// The stand-in answers what a total recall asks.
class RecallOverJack : public ConsoleOverJack
{
protected:
    QStringList consoleOptions() const override { return {QStringLiteral("answer")}; }
    // The editor's scene entry 0 (always present): a valid record to move around.
    QByteArray sceneRecord()
    {
        IMemAPI::TLibData info;
        EXPECT_EQ(api().MAPI_getLibInfo(0, 0, nullptr, &info, false, 0x10), S_OK);
        QByteArray record(int(info.dataSize), 0);
        EXPECT_EQ(api().MAPI_getLibData(false, 0, 0, 0, reinterpret_cast<unsigned char *>(record.data()),
                                        int(record.size()), nullptr),
                  S_OK);
        return record;
    }
    QByteArray editorEntry(int n, int size)
    {
        QByteArray bytes(size, 0);
        if (api().MAPI_getLibData(false, 0, short(n), 0, reinterpret_cast<unsigned char *>(bytes.data()), size,
                                  nullptr) != S_OK)
            return {};
        return bytes;
    }
    static QMap<int, QBitArray> sceneEntry(int n)
    {
        QMap<int, QBitArray> map;
        map.insert(0, QBitArray(n + 1));
        map[0].setBit(n);
        return map;
    }
};

} // namespace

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
    const QByteArray before = sceneRecord();
    ASSERT_GT(before.size(), 3556); // several blocks per entry
    // A second valid record that differs from the first: a fader moved, then stored.
    ASSERT_EQ(api().MAPI_setIndParam(Lib::kInputFader, 0, 0, 321, 0x1FFF, IMemAPI::kPostSend), S_OK);
    {
        QMutexLocker locker(&console().apiLock());
        ASSERT_EQ(console().mixer()->GetLibrary(0)->Store(0, 0, 1, 0x1FFF & ~0x20), 0);
    }
    const QByteArray after = editorEntry(1, int(before.size()));
    ASSERT_NE(after, before);
    ASSERT_EQ(after.size(), before.size());
    for (int n = 3; n <= 5; ++n) {
        ASSERT_EQ(api().MAPI_setLibData(0, short(n), 0, reinterpret_cast<const unsigned char *>(before.constData()),
                                        int(before.size()), true),
                  S_OK);
        ASSERT_TRUE(script("item M " + QByteArray::number(n) + " " + after.toHex()));
    }
    ASSERT_TRUE(script("pace 150"));

    HRes cancel = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (lines().contains(QStringLiteral("block M 4 0")))
            std::atomic_ref<HRes>(cancel).store(ERROR_CANCELLED);
    });
    watch.start(1);
    QMap<int, QBitArray> map;
    map.insert(0, QBitArray(6));
    for (int n = 3; n <= 5; ++n)
        map[0].setBit(n);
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
