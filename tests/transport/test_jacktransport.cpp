// Ports over a JACK server with the dummy driver: loopback, bursts, renumbering, the watcher.
#include "jackfixture.h"

#include "transport/tmidiinputport.h"
#include "transport/tmidioutputport.h"
#include "transport/tmidiportwatcher.h"
#include "transport/tmidireaderrefconinterface.h"
#include "transport/tmiditransport.h"

#include <RtMidi.h>
#include <jack/jack.h>

#include <QtCore/QScopeGuard>
#include <QtTest/QSignalSpy>

#include <memory>
#include <vector>

namespace {

// An input port of ours with a virtual port, and an output port connected to it by identity.
class JackLoopback : public JackTest
{
protected:
    void SetUp() override
    {
        JackTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        receiverClient = clientName("rx");
        input = std::make_unique<TMIDIInputPort>(TMIDIApi::Jack, receiverClient);
        input->setHandler(received.handler());
        ASSERT_EQ(input->openVirtual(QStringLiteral("sink")), S_OK) << qPrintable(input->lastError());
        sink = waitForPort(TMIDIDirection::Output, receiverClient, QStringLiteral("sink"));
        ASSERT_FALSE(sink.identity.isNull());
        output = std::make_unique<TMIDIOutputPort>(TMIDIApi::Jack, clientName("tx"));
        ASSERT_EQ(output->open(sink.identity), S_OK) << qPrintable(output->lastError());
    }

    QString receiverClient;
    Collector received;
    std::unique_ptr<TMIDIInputPort> input;
    std::unique_ptr<TMIDIOutputPort> output;
    TMIDIPortEntry sink;
};

TEST_F(JackLoopback, SysExArrivesByteExact)
{
    const QByteArray message = QByteArray::fromHex("f043103e0f0102037ff7");
    ASSERT_EQ(output->send(message), S_OK);
    EXPECT_EQ(output->flush(5000), S_OK);
    ASSERT_TRUE(received.waitFor(1));
    EXPECT_EQ(received.messages(), QList<QByteArray>{message});
    EXPECT_EQ(input->droppedMessages(), 0u);
}

// Unpaced, RtMidi's JACK output loses most of such a burst (its 16 KB ring is refilled while its
// process callback empties it, and the port buffer overflows).
TEST_F(JackLoopback, BurstOfLargeSysExArrivesWholeAndInOrder)
{
    constexpr int count = 40;
    QList<QByteArray> sent;
    for (int i = 0; i < count; ++i) {
        sent.append(numberedSysEx(i, 4000));
        ASSERT_EQ(output->send(sent.last()), S_OK);
    }
    EXPECT_EQ(output->flush(30000), S_OK);
    ASSERT_TRUE(received.waitFor(count)) << received.messages().size() << " of " << count;
    EXPECT_EQ(received.messages(), sent);
    EXPECT_EQ(input->droppedMessages(), 0u);
    EXPECT_GT(output->bytesPerPeriod(), 0);
    EXPECT_GT(output->periodMicroseconds(), 0);
}

TEST_F(JackLoopback, SysExLongerThanOneEventArrivesWhole)
{
    const QByteArray big = numberedSysEx(7, 20000);
    const QByteArray after = numberedSysEx(8, 10);
    ASSERT_EQ(output->send(big), S_OK);
    ASSERT_EQ(output->send(after), S_OK);
    ASSERT_TRUE(received.waitFor(2));
    EXPECT_EQ(received.messages(), (QList<QByteArray>{big, after}));
}

TEST_F(JackLoopback, InvalidMessagesAreRefusedAtTheSendingEnd)
{
    EXPECT_EQ(output->send(QByteArray::fromHex("f00102")), E_INVALIDARG);
    EXPECT_EQ(output->send(QByteArray::fromHex("f00182f7")), E_INVALIDARG);
    EXPECT_EQ(output->send(QByteArray()), E_INVALIDARG);
    EXPECT_EQ(output->send(nullptr, 3), E_INVALIDARG);
    const QByteArray marker = QByteArray::fromHex("f07ef7");
    ASSERT_EQ(output->send(marker), S_OK);
    ASSERT_TRUE(received.waitFor(1));
    EXPECT_EQ(received.messages(), QList<QByteArray>{marker});
}

TEST_F(JackLoopback, ChannelMessagesPassOnlyWhenAskedFor)
{
    const QByteArray note = QByteArray::fromHex("90407f");
    const QByteArray first = QByteArray::fromHex("f001f7");
    const QByteArray second = QByteArray::fromHex("f002f7");
    EXPECT_FALSE(input->receiveChannelMessages());
    ASSERT_EQ(output->send(note), S_OK);
    ASSERT_EQ(output->send(first), S_OK);
    ASSERT_TRUE(received.waitFor(1));
    ASSERT_EQ(output->flush(5000), S_OK);

    input->setReceiveChannelMessages(true);
    ASSERT_EQ(output->send(note), S_OK);
    ASSERT_EQ(output->send(second), S_OK);
    ASSERT_TRUE(received.waitFor(3));
    EXPECT_EQ(received.messages(), (QList<QByteArray>{first, note, second}));
    EXPECT_EQ(input->droppedMessages(), 0u);
}

class RecordingReader : public TMIDIReaderRefConInterface
{
public:
    struct Call
    {
        QByteArray data;
        bool withoutStatus;
        bool ignore;
    };
    int read(int length, const void *data, bool withoutStatus, bool ignore) override
    {
        calls.append({QByteArray(static_cast<const char *>(data), length), withoutStatus, ignore});
        collector.add(calls.last().data);
        return length;
    }
    QList<Call> calls; // written on the delivery thread, read after collector.waitFor
    Collector collector;
};

TEST_F(JackLoopback, ReaderGetsSysExWithoutItsLeadingByte)
{
    RecordingReader reader;
    input->setReader(&reader);
    input->setReceiveChannelMessages(true);
    ASSERT_EQ(output->send(QByteArray::fromHex("f0431020f7")), S_OK);
    ASSERT_EQ(output->send(QByteArray::fromHex("c305")), S_OK);
    ASSERT_TRUE(reader.collector.waitFor(2));
    input->setReader(nullptr); // after this the reader is not called any more
    ASSERT_EQ(reader.calls.size(), 2);
    EXPECT_EQ(reader.calls[0].data, QByteArray::fromHex("431020f7"));
    EXPECT_TRUE(reader.calls[0].withoutStatus);
    EXPECT_FALSE(reader.calls[0].ignore);
    EXPECT_EQ(reader.calls[1].data, QByteArray::fromHex("c305"));
    EXPECT_FALSE(reader.calls[1].withoutStatus);
}

// A sender that leaves out an F7: RtMidi's JACK input holds the bytes and glues them to the next
// message. Only the complete message may come through.
TEST_F(JackLoopback, MessageWithoutItsEndIsDroppedAndTheNextKept)
{
    // Connected by name: another test program may add or remove ports at any moment.
    const QString rawClient = clientName("raw");
    // RtMidi's JACK output frees its ring before it closes its client, while the client's process
    // callback may still read the ring: the sender is never destroyed. Its port is closed at the
    // end (the callback then touches nothing) and the object kept, reachable, for the process.
    static auto *const kept = new std::vector<std::unique_ptr<RtMidiOut>>;
    kept->push_back(std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, rawClient.toStdString()));
    RtMidiOut &raw = *kept->back();
    const auto closeRaw = qScopeGuard([&raw] { raw.closePort(); });
    raw.openVirtualPort("raw");
    jack_client_t *patch = jack_client_open("kalo-test-patch", JackNoStartServer, nullptr);
    ASSERT_NE(patch, nullptr);
    const TMIDIPortEntry rawPort = waitForPort(TMIDIDirection::Input, rawClient, QStringLiteral("raw"));
    const int connected = jack_connect(patch, rawPort.name.toUtf8().constData(), sink.name.toUtf8().constData());
    jack_client_close(patch);
    ASSERT_EQ(connected, 0);
    // The raw port sends at once: probe until the server runs the new connection.
    const QByteArray probe = QByteArray::fromHex("f07df7");
    const QDeadlineTimer deadline(10000);
    do {
        raw.sendMessage(reinterpret_cast<const unsigned char *>(probe.constData()), 3);
    } while (!received.waitFor(1, 50) && !deadline.hasExpired());
    ASSERT_TRUE(received.waitFor(1, 0));
    const qsizetype probes = received.messages().size();

    const unsigned char broken[] = {0xF0, 0x01, 0x02};
    const unsigned char good[] = {0xF0, 0x03, 0x04, 0xF7};
    const unsigned char stray[] = {0x05, 0x06};
    const unsigned char last[] = {0xF0, 0x07, 0xF7};
    raw.sendMessage(broken, sizeof broken);
    raw.sendMessage(good, sizeof good);
    raw.sendMessage(stray, sizeof stray);
    raw.sendMessage(last, sizeof last);
    ASSERT_TRUE(received.waitFor(probes + 2));
    QList<QByteArray> got = received.messages();
    got.removeAll(probe); // a late probe may still come
    EXPECT_EQ(got, (QList<QByteArray>{QByteArray::fromHex("f00304f7"), QByteArray::fromHex("f007f7")}));
    EXPECT_EQ(input->droppedMessages(), 2u);
}

// Without a port object the record is filled from the transport's own listing of the running
// JACK server: our sink is among the outputs, with its identity and name.
TEST_F(JackLoopback, MIDIPortsWithoutAccessorListsTheServersPorts)
{
    ASSERT_EQ(TMIDIPortList::defaultApi(), TMIDIApi::Jack);
    tagMPPORTDATA record{0, nullptr, 0, nullptr};
    ASSERT_EQ(TMIDITransport::MIDIPorts(nullptr, true, &record), S_OK);
    EXPECT_EQ(record.inputs, nullptr);
    bool found = false;
    for (int i = 0; i < record.outputCount; ++i) {
        if (QString::fromUtf16(record.outputs[i].name) != sink.name)
            continue;
        found = true;
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(record.outputs[i].id), 16),
                  sink.identity.toRfc4122());
    }
    EXPECT_TRUE(found);
    TMIDITransport::freePorts(&record, true);
}

// A client that comes back after others took its place is found again under its identity.
TEST_F(JackTest, RestartedClientIsFoundByIdentityUnderItsNewIndex)
{
    const QString client = clientName("back");
    auto first = std::make_unique<TMIDIInputPort>(TMIDIApi::Jack, client);
    ASSERT_EQ(first->openVirtual(QStringLiteral("port")), S_OK);
    const TMIDIPortEntry before = waitForPort(TMIDIDirection::Output, client, QStringLiteral("port"));
    ASSERT_FALSE(before.identity.isNull());
    first.reset();

    // Another client's ports take the place of the old ones in the list.
    TMIDIInputPort filler(TMIDIApi::Jack, clientName("fill"));
    Collector fillerGot;
    filler.setHandler(fillerGot.handler());
    ASSERT_EQ(filler.openVirtual(QStringLiteral("port")), S_OK);
    TMIDIInputPort fillerTwo(TMIDIApi::Jack, clientName("fill"));
    ASSERT_EQ(fillerTwo.openVirtual(QStringLiteral("port")), S_OK);

    TMIDIInputPort again(TMIDIApi::Jack, client);
    Collector againGot;
    again.setHandler(againGot.handler());
    ASSERT_EQ(again.openVirtual(QStringLiteral("port")), S_OK);
    const TMIDIPortEntry after = waitForPort(TMIDIDirection::Output, client, QStringLiteral("port"));
    EXPECT_EQ(after.identity, before.identity);
    EXPECT_EQ(after.name, before.name);
    // The index is usually another one now, but other programs on the same server may add and
    // remove ports meanwhile: only the identity is promised.

    TMIDIOutputPort out(TMIDIApi::Jack, clientName("tx"));
    ASSERT_EQ(out.open(before.identity), S_OK);
    const QByteArray message = QByteArray::fromHex("f0112233f7");
    ASSERT_EQ(out.send(message), S_OK);
    ASSERT_TRUE(againGot.waitFor(1));
    EXPECT_EQ(againGot.messages(), QList<QByteArray>{message});
    EXPECT_TRUE(fillerGot.messages().isEmpty());
}

// JACK answers a client name in use with another one ("name-01"): both ports are listed under
// the names JACK reports, with different identities, and each can be reached by its own.
TEST_F(JackTest, SecondClientOfTheSameNameIsRenamedAndReachable)
{
    const QString client = clientName("twin");
    TMIDIInputPort one(TMIDIApi::Jack, client);
    TMIDIInputPort two(TMIDIApi::Jack, client);
    Collector oneGot, twoGot;
    one.setHandler(oneGot.handler());
    two.setHandler(twoGot.handler());
    ASSERT_EQ(one.openVirtual(QStringLiteral("port")), S_OK);
    const TMIDIPortEntry first = waitForPort(TMIDIDirection::Output, client, QStringLiteral("port"));
    ASSERT_EQ(two.openVirtual(QStringLiteral("port")), S_OK);
    const TMIDIPortEntry second =
        waitForPort(TMIDIDirection::Output, client, QStringLiteral("port"), {first.identity});
    ASSERT_FALSE(second.identity.isNull());
    EXPECT_EQ(first.name, client + QStringLiteral(":port"));
    EXPECT_NE(second.name, first.name);

    TMIDIOutputPort out(TMIDIApi::Jack, clientName("tx"));
    ASSERT_EQ(out.open(second.identity), S_OK);
    ASSERT_EQ(out.send(QByteArray::fromHex("f022f7")), S_OK);
    ASSERT_TRUE(twoGot.waitFor(1));
    EXPECT_TRUE(oneGot.messages().isEmpty());
}

TEST_F(JackTest, OpeningAnUnlistedIdentityIsRefused)
{
    const QUuid nowhere = TMIDIPortList::identity(TMIDIApi::Jack, TMIDIDirection::Output,
                                                  clientName("none") + QStringLiteral(":port"));
    TMIDIOutputPort out(TMIDIApi::Jack, clientName("tx"));
    EXPECT_EQ(out.open(nowhere), E_INVALIDARG);
    EXPECT_FALSE(out.isOpen());
    TMIDIInputPort in(TMIDIApi::Jack, clientName("rx"));
    EXPECT_EQ(in.open(nowhere), E_INVALIDARG);
    EXPECT_EQ(out.open(QUuid()), E_INVALIDARG);
}

// Our input port opened on a source port by identity (the other way round from the loopback).
TEST_F(JackTest, InputOpensASourceByIdentity)
{
    const QString sourceClient = clientName("src");
    TMIDIOutputPort source(TMIDIApi::Jack, sourceClient);
    ASSERT_EQ(source.openVirtual(QStringLiteral("out")), S_OK);
    const TMIDIPortEntry entry = waitForPort(TMIDIDirection::Input, sourceClient, QStringLiteral("out"));
    ASSERT_FALSE(entry.identity.isNull());
    TMIDIInputPort in(TMIDIApi::Jack, clientName("rx"));
    Collector got;
    in.setHandler(got.handler());
    ASSERT_EQ(in.open(entry.identity), S_OK);
    EXPECT_EQ(in.identity(), entry.identity);
    const QByteArray message = QByteArray::fromHex("f0334455f7");
    ASSERT_EQ(source.send(message), S_OK);
    ASSERT_TRUE(got.waitFor(1));
    EXPECT_EQ(got.messages(), QList<QByteArray>{message});
}

bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 5000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(5);
    }
    return true;
}

bool named(const QList<QVariant> &signal, const QString &client)
{
    return signal.at(0).value<TMIDIPortEntry>().name.startsWith(client);
}

// The server tells the watcher of a port that comes and goes: nobody asks it to read the lists.
TEST_F(JackTest, WatcherIsToldOfAPortThatComesAndGoes)
{
    TMIDIPortWatcher watcher(TMIDIApi::Jack);
    EXPECT_TRUE(watcher.isAvailable());
    QSignalSpy added(&watcher, &TMIDIPortWatcher::portAdded);
    QSignalSpy removed(&watcher, &TMIDIPortWatcher::portRemoved);
    QSignalSpy changed(&watcher, &TMIDIPortWatcher::portsChanged);
    const QString client = clientName("seen");
    auto port = std::make_unique<TMIDIInputPort>(TMIDIApi::Jack, client);
    ASSERT_EQ(port->openVirtual(QStringLiteral("port")), S_OK);

    auto addedOurs = [&] {
        for (const QList<QVariant> &s : added)
            if (named(s, client))
                return s.at(0).value<TMIDIPortEntry>();
        return TMIDIPortEntry{};
    };
    ASSERT_TRUE(waitUntil([&] { return !addedOurs().identity.isNull(); }));
    const TMIDIPortEntry entry = addedOurs();
    EXPECT_EQ(entry.direction, TMIDIDirection::Output);
    EXPECT_EQ(entry.identity,
              TMIDIPortList::identity(TMIDIApi::Jack, TMIDIDirection::Output, entry.name));
    EXPECT_EQ(watcher.find(entry.identity, TMIDIDirection::Output).name, entry.name);
    // The index is the port's place in RtMidi's list, which opening a port by index relies on.
    EXPECT_EQ(TMIDIPortList(TMIDIApi::Jack).find(entry.identity, TMIDIDirection::Output).index, entry.index);
    EXPECT_GE(changed.count(), 1);

    port.reset();
    ASSERT_TRUE(waitUntil([&] {
        for (const QList<QVariant> &s : removed)
            if (s.at(0).value<TMIDIPortEntry>().identity == entry.identity)
                return true;
        return false;
    }));
    EXPECT_EQ(watcher.find(entry.identity, TMIDIDirection::Output).index, -1);
}

// A second watcher of the process starts with the lists the first one has, and is told too; an
// output port of ours is listed as a port that sends.
TEST_F(JackTest, EveryWatcherIsTold)
{
    TMIDIPortWatcher first(TMIDIApi::Jack);
    TMIDIPortWatcher second(TMIDIApi::Jack);
    EXPECT_EQ(first.ports(TMIDIDirection::Input), second.ports(TMIDIDirection::Input));
    QSignalSpy added(&second, &TMIDIPortWatcher::portAdded);
    const QString client = clientName("told");
    TMIDIOutputPort port(TMIDIApi::Jack, client);
    ASSERT_EQ(port.openVirtual(QStringLiteral("port")), S_OK);
    EXPECT_TRUE(waitUntil([&] {
        for (const QList<QVariant> &s : added)
            if (named(s, client))
                return s.at(0).value<TMIDIPortEntry>().direction == TMIDIDirection::Input;
        return false;
    }));
    EXPECT_TRUE(waitUntil([&] { return first.ports(TMIDIDirection::Input) == second.ports(TMIDIDirection::Input); }));
}

// A reading asked for while nothing changed emits nothing: once a port opened after the request
// is reported, the only change reported is that port (when no other program changed the server).
TEST_F(JackTest, WatcherIsQuietWhenNothingChanged)
{
    TMIDIPortWatcher watcher(TMIDIApi::Jack);
    QSignalSpy added(&watcher, &TMIDIPortWatcher::portAdded);
    QSignalSpy removed(&watcher, &TMIDIPortWatcher::portRemoved);
    QSignalSpy changed(&watcher, &TMIDIPortWatcher::portsChanged);
    watcher.refresh();
    const QString client = clientName("quiet");
    TMIDIOutputPort port(TMIDIApi::Jack, client);
    ASSERT_EQ(port.openVirtual(QStringLiteral("port")), S_OK);
    ASSERT_TRUE(waitUntil([&] {
        for (const QList<QVariant> &s : added)
            if (named(s, client))
                return true;
        return false;
    }));
    if (added.count() == 1 && removed.isEmpty()) {
        EXPECT_EQ(changed.count(), 1);
    }
}

} // namespace

namespace {

// Registrations and unregistrations of this process's JACK clients, as a watcher client sees them.
// The watcher stays open for the process, as the transport's own helper does.
struct ClientEvents
{
    static inline std::mutex lock;
    static inline std::condition_variable changed;
    static inline QStringList registered;
    static inline QStringList unregistered;

    static void note(const char *name, int on, void *)
    {
        const QString client = QString::fromUtf8(name);
        if (!client.contains(QStringLiteral("-%1-").arg(QCoreApplication::applicationPid())))
            return;
        {
            std::lock_guard<std::mutex> guard(lock);
            (on ? registered : unregistered).append(client);
        }
        changed.notify_all();
    }
    static jack_client_t *watcher()
    {
        static jack_client_t *const client = [] {
            jack_client_t *c = jack_client_open("kalo-test-clients", JackNoStartServer, nullptr);
            if (c && (jack_set_client_registration_callback(c, &note, nullptr) != 0 || jack_activate(c) != 0))
                return static_cast<jack_client_t *>(nullptr);
            return c;
        }();
        return client;
    }
};

} // namespace

// Opening and closing output ports closes no JACK client of this process but the ports' own.
// Closing a client makes libjack cancel its threads wherever they are; one that died holding a
// lock left every later open or close of the process waiting for ever (a port's close hung so
// under the thread sanitizer): the server queries go through one client that is never closed.
TEST_F(JackLoopback, OpeningAndClosingPortsClosesOnlyTheirOwnClients)
{
    ASSERT_NE(ClientEvents::watcher(), nullptr);
    qsizetype gone = 0;
    {
        std::lock_guard<std::mutex> guard(ClientEvents::lock);
        gone = ClientEvents::unregistered.size();
    }
    for (int i = 0; i < 3; ++i) {
        TMIDIOutputPort out(TMIDIApi::Jack, clientName("cycle"));
        ASSERT_EQ(out.open(sink.identity), S_OK);
        out.close();
    }
    // The server reports in order: once a later port's client is seen, every earlier event was.
    const QString last = clientName("last");
    TMIDIOutputPort out(TMIDIApi::Jack, last);
    ASSERT_EQ(out.open(sink.identity), S_OK);
    std::unique_lock<std::mutex> guard(ClientEvents::lock);
    ASSERT_TRUE(ClientEvents::changed.wait_for(guard, std::chrono::seconds(10), [&] {
        return ClientEvents::registered.contains(last);
    }));
    for (const QString &client : ClientEvents::unregistered.mid(gone))
        EXPECT_TRUE(client.startsWith(QStringLiteral("kalo-cycle-"))) << client.toStdString();
}
