// The console memory API linked to a stand-in console in a second process over JACK: the port, the fixtures and the console's own memory that the end-to-end tests compare with.
#pragma once

#include "common/testpaths.h"
#include "../memapi/apifixture.h"
#include "standinprocess.h"

#include "console/engine/clibrarybase.h"
#include "console/engine/librarymapnames_p.h"
#include "console/memapi/syncutil.h"
#include "console/memapi/tparmresponsehandler.h"
#include "console/memapi/ttotalrecalltask.h"
#include "memapi/memapitask.h"
#include "transport/tmidiinputport.h"
#include "transport/tmidioutputport.h"
#include "transport/tmidiportlist.h"

#include <QtCore/QBitArray>
#include <QtCore/QMutexLocker>
#include <QtCore/QMap>

#include <functional>
#include <map>
#include <tuple>

namespace e2etest {

using namespace apitest;

// The shell's port object as far as these tests need it: whole messages out through the transport,
// complete SysEx in to the memory API without its F0.
class TransportPort : public TMIDIProxyInOut
{
public:
    TransportPort() : m_out(TMIDIApi::Jack, QStringLiteral("kalo-e2e-out")), m_in(TMIDIApi::Jack, QStringLiteral("kalo-e2e-in")) {}
    int write(int length, const void *data) override
    {
        if (onWrite)
            onWrite(static_cast<const std::uint8_t *>(data), length);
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
    // Sees every message before it goes out (a test's view of the cable), on the writing thread.
    std::function<void(const std::uint8_t *data, int length)> onWrite;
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
        ASSERT_TRUE(m_console.start(kalotest::qpath("KALO_FAKE_CONSOLE"), QStringList{m_prefix} + consoleOptions()))
            << m_console.readAllStandardError().toStdString();
        ASSERT_TRUE(waitFor([&] { return lines().contains(QStringLiteral("ready")); }, 10000))
            << m_console.readAllStandardError().toStdString();
        ASSERT_EQ(m_port.open(m_api, m_prefix), S_OK);
        ASSERT_EQ(api().MAPI_associate(&m_port, &m_prefs, 0, clientServices()), S_OK);
    }
    void TearDown() override
    {
        if (m_console.isRunning()) {
            m_console.write("quit\n");
            m_console.closeWriteChannel();
            if (!m_console.waitForFinished(5000))
                m_console.kill();
        }
        // The input port's thread delivers into the API: it stops before the API goes.
        m_port.m_in.close();
        if (m_api)
            ApiFixture::TearDown();
    }
    // The complete lines the stand-in printed so far (a line still being written is left for later).
    QStringList lines()
    {
        m_output += QString::fromLatin1(m_console.readAllStandardOutput());
        const qsizetype end = m_output.lastIndexOf(QLatin1Char('\n'));
        if (end >= 0) {
            m_lines += m_output.left(end).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            m_output.remove(0, end + 1);
        }
        return m_lines;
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
    // The parameter changes among what the editor sent from message `from` on, in order: element,
    // parameter, channel and value.
    using Change = std::tuple<int, int, int, int>;
    QList<Change> changesSentFrom(qsizetype from)
    {
        QList<Change> out;
        const QList<QByteArray> all = receivedAll();
        for (qsizetype i = from; i < all.size(); ++i) {
            const QByteArray &m = all[i];
            NS_SyncUtil::ParamChangeHeader h;
            const auto *q = reinterpret_cast<const std::uint8_t *>(m.constData()) + 5;
            if (m.size() > 6 && (std::uint8_t(m[2]) & 0xF0) == 0x10 && m[5] != 0x00
                && NS_SyncUtil::parseParamChangeHeader(q, int(m.size()) - 5, api().MAPI_getNumElements(), &h)
                && m.size() >= 5 + h.valuesAt + 6)
                out << Change{h.element, h.param, h.channelField - 1, NS_SyncUtil::readValue(q + h.valuesAt)};
        }
        return out;
    }
    // What the worker would send of the marks set so far goes out now.
    void sendPendingChanges() { api().MAPI_memApiTaskObject()->scanOnce(api().MAPI_getNumElements()); }
    // Script lines sent at once; true once the stand-in acknowledged every one.
    bool scriptAll(const QList<QByteArray> &batch)
    {
        const qsizetype before = lines().count(QStringLiteral("loaded"));
        for (const QByteArray &line : batch)
            m_console.write(line + "\n");
        return waitFor([&] { return lines().count(QStringLiteral("loaded")) >= before + batch.size(); }, 30000);
    }
    // Further arguments of the stand-in.
    virtual QStringList consoleOptions() const { return {}; }
    // The client services the API is associated with.
    virtual IClientServices *clientServices() { return &m_services; }

    TransportPort m_port;
    StandInProcess m_console;
    QString m_prefix;
    QString m_output; // a line without its end yet
    QStringList m_lines;
    qsizetype m_markers = 0;
};

// The stand-in answers what a total recall asks.
class RecallOverJack : public ConsoleOverJack
{
protected:
    QStringList consoleOptions() const override { return {QStringLiteral("answer")}; }
    // A link in use has carried a request and its answer before. The first exchange over new ports
    // can take far longer than the 300 ms a full recall gives each answer (on a loaded JACK graph,
    // under a sanitizer), so a test of a full recall carries one exchange first: a request of input
    // fader 1, whose value the editor then holds.
    void exchangeOnce()
    {
        std::uint8_t fader[NS_SyncUtil::kMaxParamChangeLength] = {};
        const int length = NS_SyncUtil::buildParamRequest(fader, 0, NS_LibMap::kInputFader, 0, 0);
        ASSERT_GT(length, 0);
        ASSERT_EQ((new TParmResponseHandler(api(), NS_LibMap::kInputFader, 0, 0))->wait(fader, length, 30000), S_OK);
    }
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
    // The items the stand-in holds now, by code letter and number.
    std::map<std::pair<char, int>, QByteArray> consoleItems()
    {
        const qsizetype from = lines().size();
        const qsizetype dumps = lines().count(QStringLiteral("dumped"));
        m_console.write("dump\n");
        std::map<std::pair<char, int>, QByteArray> items;
        if (!waitFor([&] { return lines().count(QStringLiteral("dumped")) > dumps; }, 10000))
            return items;
        const QStringList all = lines();
        for (qsizetype i = from; i < all.size(); ++i) {
            const QStringList parts = all[i].split(QLatin1Char(' '));
            if (parts.size() == 4 && parts[0] == QStringLiteral("have"))
                items[{parts[1].at(0).toLatin1(), parts[2].toInt()}] = QByteArray::fromHex(parts[3].toLatin1());
        }
        return items;
    }
    // The row of an item: the one whose current data hold the number, else the library's first.
    static const TCAT_ID_Plus_LibKind *rowOf(char letter, int number)
    {
        const TCAT_ID_Plus_LibKind *first = nullptr;
        for (const TCAT_ID_Plus_LibKind *row = TTotalRecallTask::LibMappings(); row->kind != TTotalRecallTask::kEndKind;
             ++row) {
            if (row->codeLetter != letter)
                continue;
            if (number >= row->currentBase && number < row->currentBase + row->currentCount)
                return row;
            if (!first)
                first = row;
        }
        return first;
    }
    static QMap<int, QBitArray> sceneEntry(int n)
    {
        QMap<int, QBitArray> map;
        map.insert(0, QBitArray(n + 1));
        map[0].setBit(n);
        return map;
    }
    // Scene entries 3 to 5 hold `before` in the editor and `after` at the stand-in, which sends its
    // blocks slowly; the selection set that names them.
    void slowSceneEntries(QByteArray &before, QByteArray &after, QMap<int, QBitArray> &map)
    {
        before = sceneRecord();
        ASSERT_GT(before.size(), 3556); // several blocks per entry
        ASSERT_EQ(api().MAPI_setIndParam(NS_LibMap::kInputFader, 0, 0, 321, 0x1FFF, IMemAPI::kPostSend), S_OK);
        {
            QMutexLocker locker(&console().apiLock());
            ASSERT_EQ(console().mixer()->GetLibrary(0)->Store(0, 0, 1, 0x1FFF & ~0x20), 0);
        }
        after = editorEntry(1, int(before.size()));
        ASSERT_NE(after, before);
        ASSERT_EQ(after.size(), before.size());
        for (int n = 3; n <= 5; ++n) {
            ASSERT_EQ(api().MAPI_setLibData(0, short(n), 0, reinterpret_cast<const unsigned char *>(before.constData()),
                                            int(before.size()), true),
                      S_OK);
            ASSERT_TRUE(script("item M " + QByteArray::number(n) + " " + after.toHex()));
        }
        ASSERT_TRUE(script("pace 150"));
        map.insert(0, QBitArray(6));
        for (int n = 3; n <= 5; ++n)
            map[0].setBit(n);
    }

    using Items = std::map<std::pair<char, int>, QByteArray>;
    // The editor holds every item of `items` byte for byte, and every prologue and epilogue value
    // of a recall as `model` holds it.
    void expectEditorHolds(const Items &items, MirelIMemAPI &model);
    // The stand-in holds every item of `items` byte for byte; what it holds.
    Items expectConsoleHolds(const Items &items);
};

// The console's memory, kept in a second memory API of its own (offline): the stand-in serves its
// items and its values; what the editor holds after a receive, and what the stand-in holds after
// a send, are compared with it.
class ConsoleMemory
{
public:
    ConsoleMemory()
    {
        MirelMemAPIFactory *factory = MemAPI_Factory();
        void *out = nullptr;
        if (factory && factory->QueryInterface(IID_IMemAPI, &out) == S_OK)
            m_api = static_cast<MirelIMemAPI *>(static_cast<IMemAPI *>(out));
        if (factory)
            factory->Release();
    }
    ~ConsoleMemory()
    {
        if (m_api)
            m_api->Release();
    }
    Q_DISABLE_COPY(ConsoleMemory)

    MirelIMemAPI &api() { return *m_api; }
    bool valid() const { return m_api != nullptr; }

    using Key = std::pair<char, int>;
    // The items a full receive asks for that the console holds: the current data of every row a
    // full recall takes (the plug-in card rows travel only towards the console), and the entries
    // above the read-only ones that hold data.
    std::map<Key, QByteArray> items()
    {
        std::map<Key, QByteArray> out;
        for (const TCAT_ID_Plus_LibKind *row = TTotalRecallTask::LibMappings(); row->kind != TTotalRecallTask::kEndKind;
             ++row) {
            IMemAPI::TLibData info;
            if (m_api->MAPI_getLibInfo(row->library, 0, nullptr, &info, false, std::uint8_t(row->kind)) != S_OK)
                continue;
            const std::uint32_t full = kTCAT_FullRecallEntries | kTCAT_FullRecallCurrent;
            if (row->currentCount > 0 && (row->flags & full) == full && row->library != kPluginLibrary) {
                for (int k = 0; k < row->currentCount; ++k) {
                    QByteArray bytes(int(info.dataSize), 0);
                    if (m_api->MAPI_getLibData(false, row->library, short(row->currentBase + k), 0,
                                               reinterpret_cast<unsigned char *>(bytes.data()), int(bytes.size()),
                                               nullptr)
                        == S_OK)
                        out[{row->codeLetter, row->currentBase + k}] = bytes;
                }
            }
            if (row->library < 0 || !(row->flags & kTCAT_FullRecallEntries))
                continue;
            for (int n = firstEntry(*row, info); n <= info.last; ++n) {
                if (m_api->hasValidData(row->library, std::uint16_t(n)))
                    out[{row->codeLetter, n}] = entry(*m_api, row->library, n);
            }
        }
        return out;
    }
    static int firstEntry(const TCAT_ID_Plus_LibKind &row, const IMemAPI::TLibData &info)
    {
        return info.first + info.readOnlyLast + (info.first == 0 && row.library != kPluginLibrary);
    }
    // An entry as the editor sends it: a plug-in card record, or its information object's buffer.
    static QByteArray entry(IMemAPI &api, int library, int n)
    {
        if (library == kPluginLibrary) {
            QByteArray record(kPluginRecordSize, 0);
            if (api.MAPI_getLibData(false, library, short(n), 0, reinterpret_cast<unsigned char *>(record.data()),
                                    kPluginRecordSize, nullptr)
                != S_OK)
                return {};
            return record;
        }
        QObject *object = nullptr;
        if (api.MAPI_getLibInfo(library, short(n), &object, nullptr, false, 0) != S_OK || !object)
            return {};
        return object->property("lib_buffer").toByteArray();
    }

    // One parameter request of a recall's list and the console's answer.
    struct Request
    {
        int element;
        int param;
        QList<int> channels;
        QByteArray request;
    };
    // The console answers a request for every channel with a value for each channel the element
    // has (the API shows fewer for some elements).
    static QList<Request> requests(MirelIMemAPI &api, const TTotalRecallTask::TPrePostParams *list)
    {
        QList<Request> out;
        for (; !(list->element & 0x8000); ++list) {
            const int channels = int(api.mixer()->GetElement(std::uint32_t(list->element))->GetNumChannels());
            const bool every = list->channel == TTotalRecallTask::kAll;
            const int shown = api.MAPI_getNumChannels(list->element);
            const int field = every ? (shown <= 126 ? NS_SyncUtil::kAllChannelsShort : NS_SyncUtil::kAllChannelsLong)
                                    : list->channel + 1;
            const int params = api.MAPI_getNumParams(list->element);
            const int first = list->param == TTotalRecallTask::kAll ? 0 : list->param;
            const int last = list->param == TTotalRecallTask::kAll ? params - 1 : list->param;
            for (int p = first; p <= last; ++p) {
                std::uint8_t bytes[NS_SyncUtil::kMaxParamChangeLength] = {};
                const int length = NS_SyncUtil::buildParamRequest(bytes, 0, list->element, p, field - 1);
                if (length == 0)
                    continue;
                Request r{list->element, p, {}, QByteArray(reinterpret_cast<const char *>(bytes), length)};
                for (int c = every ? 0 : list->channel; c <= (every ? channels - 1 : list->channel); ++c)
                    r.channels << c;
                out << r;
            }
        }
        return out;
    }
    // Script lines answering every request of the recall's lists with this memory's values.
    QList<QByteArray> valueLines()
    {
        QList<QByteArray> lines;
        for (const auto *list : {TTotalRecallTask::consoleInfoList(), TTotalRecallTask::prologueList(),
                                 TTotalRecallTask::epilogueList()}) {
            for (const Request &r : requests(*m_api, list)) {
                QByteArrayList values;
                for (int c : r.channels)
                    values << QByteArray::number(m_api->MAPI_getIndParam(short(r.element), short(r.param), short(c), false));
                lines << "value " + r.request.toHex() + " " + values.join(',');
            }
        }
        return lines;
    }

    // A memory that differs from a fresh editor's: input fader 1 at 100 (321 in scene 3), a mute
    // safe on mix 2, a solo safe on input 7, scenes 3 and 7 stored; values settled. False when a
    // step failed.
    bool makeDistinct()
    {
        const unsigned int marks = m_api->MAPI_dirtyAllFlags();
        if (m_api->MAPI_setIndParam(NS_LibMap::kInputFader, 0, 0, 321, marks, IMemAPI::kPostNone) != S_OK
            || m_api->MAPI_setIndParam(NS_LibMap::kMuteSafeMix, 0, 1, 1, marks, IMemAPI::kPostNone) != S_OK
            || m_api->MAPI_setIndParam(NS_LibMap::kSetupSoloSafeInput, 0, 6, 1, marks, IMemAPI::kPostNone) != S_OK)
            return false;
        {
            QMutexLocker locker(&m_api->apiLock());
            if (m_api->mixer()->GetLibrary(0)->Store(0, 0, 3, 0x1FFF & ~0x20) != 0
                || m_api->MAPI_setIndParam(NS_LibMap::kInputFader, 0, 0, 100, marks, IMemAPI::kPostNone) != S_OK
                || m_api->mixer()->GetLibrary(0)->Store(0, 0, 7, 0x1FFF & ~0x20) != 0)
                return false;
        }
        settleValues();
        return true;
    }

    // The console's values of the recall's lists as its own procedures keep them: each set once
    // through the API (a value out of its range is brought into it there).
    void settleValues()
    {
        const unsigned int marks = m_api->MAPI_dirtyAllFlags();
        for (const auto *list : {TTotalRecallTask::prologueList(), TTotalRecallTask::epilogueList()}) {
            for (const Request &r : requests(*m_api, list)) {
                for (int c : r.channels) {
                    const short e = short(r.element), p = short(r.param), ch = short(c);
                    m_api->MAPI_setIndParamAndDirty(e, p, ch, m_api->MAPI_getIndParam(e, p, ch, false), marks);
                }
            }
        }
    }

    static constexpr int kPluginLibrary = 1965;
    static constexpr int kPluginRecordSize = 1272;

private:
    MirelIMemAPI *m_api = nullptr;
};

inline void RecallOverJack::expectEditorHolds(const Items &items, MirelIMemAPI &model)
{
    for (const auto &[key, bytes] : items) {
        const TCAT_ID_Plus_LibKind *row = rowOf(key.first, key.second);
        ASSERT_NE(row, nullptr) << key.first;
        QByteArray held;
        if (key.second >= row->currentBase && key.second < row->currentBase + row->currentCount) {
            held = QByteArray(bytes.size(), 0);
            EXPECT_EQ(api().MAPI_getLibData(false, row->library, short(key.second), 0,
                                            reinterpret_cast<unsigned char *>(held.data()), int(held.size()), nullptr),
                      S_OK);
        } else {
            held = ConsoleMemory::entry(api(), row->library, key.second);
        }
        EXPECT_TRUE(held == bytes) << "editor's " << key.first << " " << key.second << " differs after the receive";
    }
    for (const auto *list : {TTotalRecallTask::prologueList(), TTotalRecallTask::epilogueList()}) {
        for (const ConsoleMemory::Request &r : ConsoleMemory::requests(console(), list)) {
            for (int c : r.channels)
                EXPECT_EQ(api().MAPI_getIndParam(short(r.element), short(r.param), short(c), false),
                          model.MAPI_getIndParam(short(r.element), short(r.param), short(c), false))
                    << r.element << "/" << r.param << "/" << c;
        }
    }
}

inline RecallOverJack::Items RecallOverJack::expectConsoleHolds(const Items &items)
{
    const Items held = consoleItems();
    for (const auto &[key, bytes] : items) {
        const auto it = held.find(key);
        EXPECT_NE(it, held.end()) << "the console lacks " << key.first << " " << key.second;
        if (it != held.end()) {
            EXPECT_TRUE(it->second == bytes) << "console's " << key.first << " " << key.second << " differs after the send";
        }
    }
    return held;
}

} // namespace e2etest
