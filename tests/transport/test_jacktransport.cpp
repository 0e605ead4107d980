// Ports over a JACK server with the dummy driver: loopback, bursts, renumbering, the watcher.
#include "jackfixture.h"

#include "common/testpaths.h"
#include "transport/tmidiinputport.h"
#include "transport/tmidioutputport.h"
#include "transport/tmidiportwatcher.h"
#include "transport/tmidireaderrefconinterface.h"
#include "transport/tmiditransport.h"

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtTest/QSignalSpy>

#include <sys/prctl.h>

#include <csignal>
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
        input = std::make_unique<TMIDIInputPort>(TMIDIApi::Jack);
        input->setHandler(received.handler());
        ASSERT_EQ(input->openVirtual(clientName("sink")), S_OK) << qPrintable(input->lastError());
        sink = waitForPort(TMIDIDirection::Output, input->portName());
        ASSERT_FALSE(sink.identity.isNull());
        output = std::make_unique<TMIDIOutputPort>(TMIDIApi::Jack, clientName("tx"));
        ASSERT_EQ(output->open(sink.identity), S_OK) << qPrintable(output->lastError());
    }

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

// Unpaced, most of such a burst would not fit the port buffers of the cycles it was written in.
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

// Another program that sends a SysEx without its F7 and stray data bytes: only the complete
// messages come through, and each broken one is counted.
TEST_F(JackLoopback, MessageWithoutItsEndIsDroppedAndTheNextKept)
{
    QProcess sender;
    sender.setProcessChannelMode(QProcess::ForwardedChannels);
    sender.start(kalotest::qpath("KALO_JACK_PEER"),
                 {QStringLiteral("send"), sink.name, QStringLiteral("f00102"), QStringLiteral("f00304f7"), QStringLiteral("0506"),
                  QStringLiteral("f007f7")});
    ASSERT_TRUE(sender.waitForFinished(20000));
    ASSERT_EQ(sender.exitCode(), 0);
    ASSERT_TRUE(received.waitFor(2));
    EXPECT_EQ(received.messages(), (QList<QByteArray>{QByteArray::fromHex("f00304f7"), QByteArray::fromHex("f007f7")}));
    EXPECT_EQ(input->droppedMessages(), 2u);
}

// Another program on the server (kalo_test_jackpeer) with a client of its own: it receives on
// its port, or adds and removes ports and tells which clients the server registered.
class JackPeer
{
public:
    ~JackPeer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // Starts it in `mode` ("receive" or "churn") and waits until it is active. For "receive",
    // portName() is then the full name of its input port.
    bool start(const char *mode, const QString &clientName)
    {
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setReadChannel(QProcess::StandardOutput);
        m_process.start(kalotest::qpath("KALO_JACK_PEER"), {QLatin1String(mode), clientName});
        const QDeadlineTimer deadline(20000); // a server busy with other clients answers late
        while (!m_process.canReadLine()) {
            if (deadline.hasExpired() || !m_process.waitForReadyRead(int(deadline.remainingTime())))
                return false;
        }
        const QByteArray first = m_process.readLine().trimmed();
        m_portName = QString::fromUtf8(first.mid(6));
        return first.startsWith("ready");
    }
    QString portName() const { return m_portName; }
    // Ends it (it lets the server run three more cycles first) and returns the lines it printed
    // after "ready", without its closing "end"; empty with a failure when it did not end well.
    QList<QByteArray> stop()
    {
        m_process.closeWriteChannel();
        EXPECT_TRUE(m_process.waitForFinished(20000));
        EXPECT_EQ(m_process.exitCode(), 0) << m_process.readAllStandardError().toStdString();
        QList<QByteArray> lines = m_process.readAllStandardOutput().trimmed().split('\n');
        EXPECT_EQ(lines.last(), "end");
        lines.removeLast();
        return lines;
    }

private:
    QProcess m_process;
    QString m_portName;
};

// What flush() saw leave arrives at another program exactly once, however soon the port is closed
// after it: the close neither drops what the server has not carried yet nor lets the server
// present the port's last cycle again.
TEST_F(JackTest, EveryMessageFlushedBeforeACloseArrivesOnce)
{
    JackPeer receiver;
    ASSERT_TRUE(receiver.start("receive", clientName("rx")));
    const TMIDIPortEntry target = waitForPort(TMIDIDirection::Output, receiver.portName());
    ASSERT_FALSE(target.identity.isNull());
    constexpr int rounds = 12;
    constexpr int perRound = 20;
    QList<QByteArray> sent;
    for (int round = 0; round < rounds; ++round) {
        TMIDIOutputPort out(TMIDIApi::Jack);
        ASSERT_EQ(out.open(target.identity), S_OK) << qPrintable(out.lastError());
        for (int i = 0; i < perRound; ++i) {
            sent.append(numberedSysEx(round * perRound + i, 24));
            ASSERT_EQ(out.send(sent.last()), S_OK);
        }
        ASSERT_EQ(out.flush(5000), S_OK);
        out.close();
    }
    QList<QByteArray> arrived;
    for (const QByteArray &line : receiver.stop())
        arrived.append(QByteArray::fromHex(line));
    qsizetype same = 0;
    while (same < qMin(arrived.size(), sent.size()) && arrived[same] == sent[same])
        ++same;
    EXPECT_TRUE(arrived == sent) << arrived.size() << " arrived of " << sent.size() << " sent; the first "
                                 << same << " as sent";
}

// Ports that open, connect, send and close on three threads of one program at once all open:
// every request of the process goes through its one client's one channel to the server, and two
// threads' requests must not mix there (the server read a mixture, and the program hung).
TEST_F(JackTest, PortsOpenedAndClosedOnThreeThreadsAtOnceAllOpen)
{
    constexpr int kPairs = 60;
    QProcess churn;
    churn.start(kalotest::qpath("KALO_JACK_GONE"), {QStringLiteral("churn")});
    ASSERT_TRUE(churn.waitForStarted(10000));
    QByteArray out;
    const QDeadlineTimer deadline(30000);
    while (out.count("opened\n") < kPairs && !deadline.hasExpired() && churn.state() == QProcess::Running) {
        churn.waitForReadyRead(int(qMax<qint64>(deadline.remainingTime(), 1)));
        out += churn.readAllStandardOutput();
    }
    EXPECT_GE(out.count("opened\n"), kPairs) << churn.readAllStandardError().right(2000).toStdString();
    churn.closeWriteChannel();
    ASSERT_TRUE(churn.waitForFinished(30000));
    EXPECT_EQ(churn.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(churn.exitCode(), 0);
}

// A program that ends while another adds and removes ports closes its one client and opens no
// other: the server registers each exiting program's client once, and never one named after it
// ("name-01"). libjack crashes a process that opens a client while another of it closes.
TEST_F(JackTest, AnExitWhileAnotherProgramAddsPortsOpensNoSecondClient)
{
    JackPeer churner;
    ASSERT_TRUE(churner.start("churn", clientName("churn")));
    constexpr int exits = 50;
    constexpr int together = 5;
    QStringList names;
    for (int first = 0; first < exits; first += together) {
        std::vector<std::unique_ptr<QProcess>> running;
        for (int i = first; i < first + together; ++i) {
            names.append(clientName("exit"));
            running.push_back(std::make_unique<QProcess>());
            running.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            running.back()->start(kalotest::qpath("KALO_JACK_EXIT"), {names.last()});
        }
        for (const auto &process : running) {
            ASSERT_TRUE(process->waitForFinished(20000));
            EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(process->exitCode(), 0);
        }
    }
    QList<QByteArray> registered;
    for (const QByteArray &line : churner.stop())
        if (line.startsWith("client "))
            registered.append(line.mid(7));
    for (const QString &name : names) {
        const QByteArray own = name.toUtf8();
        EXPECT_EQ(registered.count(own), 1) << own.toStdString();
        for (const QByteArray &other : registered)
            EXPECT_FALSE(other.startsWith(own + '-')) << other.toStdString() << " registered beside " << own.toStdString();
    }
}

// A client name longer than JACK can give a second client ("-01"), as KALO_JACK_CLIENT_NAME may
// hold it, is asked for cut at a character's start: two programs under 31 x 'é' (62 bytes) both
// get a client, "éé…é" (30) and "éé…é-01", and this process opens their ports by the names listed.
TEST_F(JackTest, ATooLongClientNameIsCutAtACharacterSoThatEveryCopyGetsItsClient)
{
    const QString cut(30, QChar(0xE9));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KALO_JACK_CLIENT_NAME"), cut + QChar(0xE9));
    QProcess copies[2];
    QStringList ports;
    for (QProcess &copy : copies) {
        copy.setProcessEnvironment(environment);
        copy.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        copy.start(kalotest::qpath("KALO_JACK_EXIT"), {QString(), QStringLiteral("hold")});
        const QDeadlineTimer deadline(20000); // a server busy with other clients answers late
        while (!copy.canReadLine() && copy.waitForReadyRead(int(deadline.remainingTime()))) {
        }
        ports.append(QString::fromUtf8(copy.readLine().trimmed()));
    }
    EXPECT_EQ(ports.join(u'\n').toStdString(),
              (QStringLiteral("port ") + cut + QStringLiteral(":out\nport ") + cut + QStringLiteral("-01:out")).toStdString());
    for (const QString &line : ports) {
        const TMIDIPortEntry listed = waitForPort(TMIDIDirection::Input, line.mid(5));
        EXPECT_FALSE(listed.identity.isNull()) << line.toStdString();
        TMIDIInputPort other(TMIDIApi::Jack);
        EXPECT_EQ(other.open(listed.identity), S_OK) << line.toStdString();
    }
    for (QProcess &copy : copies) {
        copy.closeWriteChannel();
        EXPECT_TRUE(copy.waitForFinished(20000));
        EXPECT_EQ(copy.exitCode(), 0) << "a copy had no client";
    }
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

// A port that comes back after others took its place is found again under its identity.
TEST_F(JackTest, RestartedPortIsFoundByIdentityUnderItsNewIndex)
{
    const QString name = clientName("back");
    auto first = std::make_unique<TMIDIInputPort>(TMIDIApi::Jack);
    ASSERT_EQ(first->openVirtual(name), S_OK);
    const TMIDIPortEntry before = waitForPort(TMIDIDirection::Output, first->portName());
    ASSERT_FALSE(before.identity.isNull());
    first.reset();

    // Other ports take the place of the old one in the list.
    TMIDIInputPort filler(TMIDIApi::Jack);
    Collector fillerGot;
    filler.setHandler(fillerGot.handler());
    ASSERT_EQ(filler.openVirtual(clientName("fill")), S_OK);
    TMIDIInputPort fillerTwo(TMIDIApi::Jack);
    ASSERT_EQ(fillerTwo.openVirtual(clientName("fill")), S_OK);

    TMIDIInputPort again(TMIDIApi::Jack);
    Collector againGot;
    again.setHandler(againGot.handler());
    ASSERT_EQ(again.openVirtual(name), S_OK);
    const TMIDIPortEntry after = waitForPort(TMIDIDirection::Output, again.portName());
    EXPECT_EQ(after.identity, before.identity);
    EXPECT_EQ(after.name, before.name);
    // The index is usually another one now, but other programs on the same server may add and
    // remove ports meanwhile: only the identity is promised.

    TMIDIOutputPort out(TMIDIApi::Jack);
    ASSERT_EQ(out.open(before.identity), S_OK);
    const QByteArray message = QByteArray::fromHex("f0112233f7");
    ASSERT_EQ(out.send(message), S_OK);
    ASSERT_TRUE(againGot.waitFor(1));
    EXPECT_EQ(againGot.messages(), QList<QByteArray>{message});
    EXPECT_TRUE(fillerGot.messages().isEmpty());
}

// Two ports of the process asked for under one name: the second is named "name-01", both are
// listed with different identities, and each can be reached by its own.
TEST_F(JackTest, SecondPortOfTheSameNameIsRenamedAndReachable)
{
    const QString name = clientName("twin");
    TMIDIInputPort one(TMIDIApi::Jack);
    TMIDIInputPort two(TMIDIApi::Jack);
    Collector oneGot, twoGot;
    one.setHandler(oneGot.handler());
    two.setHandler(twoGot.handler());
    ASSERT_EQ(one.openVirtual(name), S_OK);
    ASSERT_EQ(two.openVirtual(name), S_OK);
    EXPECT_TRUE(one.portName().endsWith(QLatin1Char(':') + name)) << one.portName().toStdString();
    EXPECT_EQ(two.portName(), one.portName() + QStringLiteral("-01"));
    const TMIDIPortEntry first = waitForPort(TMIDIDirection::Output, one.portName());
    const TMIDIPortEntry second = waitForPort(TMIDIDirection::Output, two.portName());
    ASSERT_FALSE(first.identity.isNull());
    ASSERT_FALSE(second.identity.isNull());
    EXPECT_NE(second.identity, first.identity);

    TMIDIOutputPort out(TMIDIApi::Jack);
    ASSERT_EQ(out.open(second.identity), S_OK);
    ASSERT_EQ(out.send(QByteArray::fromHex("f022f7")), S_OK);
    ASSERT_TRUE(twoGot.waitFor(1));
    EXPECT_TRUE(oneGot.messages().isEmpty());
}

TEST_F(JackTest, OpeningAnUnlistedIdentityIsRefused)
{
    const QUuid nowhere = TMIDIPortList::identity(TMIDIApi::Jack, TMIDIDirection::Output,
                                                  clientName("none") + QStringLiteral(":port"));
    TMIDIOutputPort out(TMIDIApi::Jack);
    EXPECT_EQ(out.open(nowhere), E_INVALIDARG);
    EXPECT_FALSE(out.isOpen());
    TMIDIInputPort in(TMIDIApi::Jack);
    EXPECT_EQ(in.open(nowhere), E_INVALIDARG);
    EXPECT_EQ(out.open(QUuid()), E_INVALIDARG);
}

// Our input port opened on a source port by identity (the other way round from the loopback).
TEST_F(JackTest, InputOpensASourceByIdentity)
{
    TMIDIOutputPort source(TMIDIApi::Jack);
    ASSERT_EQ(source.openVirtual(clientName("src")), S_OK);
    const TMIDIPortEntry entry = waitForPort(TMIDIDirection::Input, source.portName());
    ASSERT_FALSE(entry.identity.isNull());
    TMIDIInputPort in(TMIDIApi::Jack);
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

bool named(const QList<QVariant> &signal, const QString &name)
{
    return signal.at(0).value<TMIDIPortEntry>().name == name;
}

// The server tells the watcher of a port that comes and goes: nobody asks it to read the lists.
TEST_F(JackTest, WatcherIsToldOfAPortThatComesAndGoes)
{
    TMIDIPortWatcher watcher(TMIDIApi::Jack);
    EXPECT_TRUE(watcher.isAvailable());
    QSignalSpy added(&watcher, &TMIDIPortWatcher::portAdded);
    QSignalSpy removed(&watcher, &TMIDIPortWatcher::portRemoved);
    QSignalSpy changed(&watcher, &TMIDIPortWatcher::portsChanged);
    auto port = std::make_unique<TMIDIInputPort>(TMIDIApi::Jack);
    ASSERT_EQ(port->openVirtual(clientName("seen")), S_OK);
    const QString client = port->portName();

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
    // The index is the port's place in the server's list, as the port list gives it.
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
    TMIDIOutputPort port(TMIDIApi::Jack);
    ASSERT_EQ(port.openVirtual(clientName("told")), S_OK);
    const QString client = port.portName();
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
    TMIDIOutputPort port(TMIDIApi::Jack);
    ASSERT_EQ(port.openVirtual(clientName("quiet")), S_OK);
    const QString client = port.portName();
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

// A JACK server with the dummy driver of one test's own, which the test stops and starts again
// under the same name; the test program itself stays on the shared server (its one client is
// there), only the programs it starts use this one. The server ends with the test however the test
// ends: the destructor stops it, and the system sends it SIGTERM when the test program dies. A
// killed server keeps its place in JACK's registry of eight servers per machine until a server of
// its name starts again: the destructor starts it once more to stop it in order.
class OwnServer
{
public:
    // Named after `role`, the program and a serial: no other server answers to the name, not even one
    // of an earlier test of the program.
    explicit OwnServer(const char *role)
    {
        static int serial = 0;
        m_name = QStringLiteral("kalo-%1-%2-%3").arg(QLatin1String(role)).arg(QCoreApplication::applicationPid()).arg(++serial);
    }
    ~OwnServer()
    {
        if (m_killed)
            start();
        stop(SIGTERM);
    }
    Q_DISABLE_COPY(OwnServer)

    // The environment of a program that is to use this server.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("JACK_DEFAULT_SERVER"), m_name);
        env.insert(QStringLiteral("JACK_NO_START_SERVER"), QStringLiteral("1"));
        env.insert(QStringLiteral("JACK_NO_AUDIO_RESERVATION"), QStringLiteral("1"));
        return env;
    }
    // Starts it and waits until it answers.
    bool start()
    {
        m_killed = false;
        m_process.setProcessEnvironment(environment());
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_process.start(QStringLiteral("jackd"),
                        {QStringLiteral("-r"), QStringLiteral("-S"), QStringLiteral("-n"), m_name, QStringLiteral("-d"),
                         QStringLiteral("dummy"), QStringLiteral("-r"), QStringLiteral("48000"), QStringLiteral("-p"),
                         QStringLiteral("256")});
        if (!m_process.waitForStarted(10000))
            return false;
        QProcess wait;
        wait.setProcessEnvironment(environment());
        wait.setStandardErrorFile(QProcess::nullDevice());
        wait.start(QStringLiteral("jack_wait"), {QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("20")});
        return wait.waitForFinished(30000) && wait.exitCode() == 0 && m_process.state() == QProcess::Running;
    }
    // Sends it `signal` and waits until it ended (killing it after 10 s).
    bool stop(int signal)
    {
        if (m_process.state() == QProcess::NotRunning)
            return true;
        ::kill(pid_t(m_process.processId()), signal);
        const bool ended = m_process.waitForFinished(10000);
        if (!ended) {
            m_process.kill();
            m_process.waitForFinished();
        }
        m_killed = m_process.exitStatus() == QProcess::CrashExit;
        return ended;
    }

private:
    QString m_name;
    QProcess m_process;
    bool m_killed = false;
};

// Waits at most `timeoutMs` until `channel` of `process` brought a line that begins with `start`
// and returns it (empty when none came); `text` collects everything read of the channel.
QByteArray waitForLine(QProcess &process, QProcess::ProcessChannel channel, const QByteArray &start, QByteArray &text,
                       int timeoutMs)
{
    process.setReadChannel(channel);
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        text += process.readAll();
        for (const QByteArray &line : text.split('\n'))
            if (line.startsWith(start) && text.contains(line + '\n'))
                return line;
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
            return {};
        process.waitForReadyRead(int(qMax<qint64>(deadline.remainingTime(), 1)));
    }
}

// Tests with an OwnServer: skipped when jackd is not installed (a failure with KALO_REQUIRE_JACK).
template <typename Base>
class WithJackd : public Base
{
protected:
    void SetUp() override
    {
        if (!QStandardPaths::findExecutable(QStringLiteral("jackd")).isEmpty())
            return;
        if (!qEnvironmentVariableIsEmpty("KALO_REQUIRE_JACK"))
            FAIL() << "jackd is not installed, and KALO_REQUIRE_JACK is set";
        GTEST_SKIP() << "jackd is not installed";
    }
};
using JackServerGone = WithJackd<::testing::TestWithParam<int>>; // the signal that stops the server

// A server that goes away (killed, or ended in order) while about 3 MB of SysEx wait on an
// output port: the sender drops what is queued and flush() fails at once, saying how many events
// were dropped, where it used to run into its time-out; meanwhile the sender does not try to open
// a client for every event (libjack complains on standard error for each try): only the port
// watcher tries, at its own pace. Once a server ended in order runs again, the watcher finds it
// and the port opens and sends again. (After a killed server, libjack's own threads of the old
// client may fault when a server of the same name starts while the process lives: the sender ends
// first there.)
TEST_P(JackServerGone, QueuedOutputIsDroppedAtOnceAndOnlyTheWatcherLooksForTheServer)
{
    constexpr int kMessages = 512;
    constexpr int kAtMostOpens = 4; // the watcher's reading: once for each direction
    const bool killed = GetParam() == SIGKILL;
    OwnServer server("gone");
    ASSERT_TRUE(server.start());
    QProcess sender;
    sender.setProcessEnvironment(server.environment());
    sender.start(kalotest::qpath("KALO_JACK_GONE"), {QStringLiteral("send"), QString::number(kMessages)});
    QByteArray out, err;
    ASSERT_FALSE(waitForLine(sender, QProcess::StandardOutput, "queued", out, 30000).isEmpty())
        << sender.readAllStandardError().toStdString();

    ASSERT_TRUE(server.stop(GetParam()));
    sender.write("gone\n");
    const QByteArray flushed = waitForLine(sender, QProcess::StandardOutput, "flush ", out, 60000);
    ASSERT_FALSE(flushed.isEmpty()) << out.toStdString() << (err += sender.readAllStandardError()).right(2000).toStdString();
    waitForLine(sender, QProcess::StandardError, "flushed", err, 10000);
    const QList<QByteArray> fields = flushed.split(' ');
    ASSERT_GE(fields.size(), 2);
    EXPECT_EQ(fields[1].toInt(), int(E_FAIL)) << flushed.toStdString() << " (the time-out is " << int(ERROR_TIMEOUT) << ")";
    const QRegularExpressionMatch dropped =
        QRegularExpression(QStringLiteral("(\\d+) MIDI events")).match(QString::fromUtf8(flushed));
    EXPECT_TRUE(dropped.hasMatch() && dropped.captured(1).toInt() > 0 && dropped.captured(1).toInt() <= kMessages)
        << flushed.toStdString();
    const QByteArray untilFlushed = err.left(err.indexOf("flushed\n"));
    EXPECT_LE(untilFlushed.count("jack server is not running"), kAtMostOpens)
        << "client opens tried; the first complaints:\n" << untilFlushed.left(1000).toStdString();

    if (killed) {
        sender.write("end\n");
    } else {
        ASSERT_TRUE(server.start());
        sender.write("back\n");
        const QByteArray again = waitForLine(sender, QProcess::StandardOutput, "again ", out, 60000);
        ASSERT_FALSE(again.isEmpty()) << out.toStdString() << sender.readAllStandardError().right(2000).toStdString();
        EXPECT_EQ(again.split(' ').value(1).toInt(), int(S_OK)) << again.toStdString();
    }
    ASSERT_TRUE(sender.waitForFinished(20000));
    EXPECT_EQ(sender.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sender.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, JackServerGone, ::testing::Values(SIGKILL, SIGTERM),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(info.param == SIGKILL ? "Killed" : "Terminated");
                         });

} // namespace

// Every JACK port of the process, opened by identity or as its own, before and after others
// were closed, is on one client: libjack crashes a process that opens a client while it holds
// another (its clients share one table of futexes).
TEST_F(JackLoopback, EveryPortOfTheProcessIsOnItsOneClient)
{
    const QString client = input->portName().section(QLatin1Char(':'), 0, 0);
    ASSERT_FALSE(client.isEmpty());
    EXPECT_EQ(output->portName().section(QLatin1Char(':'), 0, 0), client);
    for (int i = 0; i < 3; ++i) {
        TMIDIOutputPort out(TMIDIApi::Jack, clientName("cycle"));
        ASSERT_EQ(out.open(sink.identity), S_OK);
        EXPECT_TRUE(out.portName().startsWith(client + QLatin1Char(':'))) << out.portName().toStdString();
        out.close();
        EXPECT_TRUE(out.portName().isEmpty());
    }
    TMIDIInputPort own(TMIDIApi::Jack);
    ASSERT_EQ(own.openVirtual(clientName("own")), S_OK);
    EXPECT_TRUE(own.portName().startsWith(client + QLatin1Char(':'))) << own.portName().toStdString();
}
