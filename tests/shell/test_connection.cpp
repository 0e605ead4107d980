// Connection to the host's MIDI system: port objects, port selection, sending, the event filter, notifications and services.
#include "fakehost.h"
#include "shellfixture.h"

#include "memapi/iclientservices.h"
#include "memapi/imemapi.h"
#include "shell/compaggregates_p.h"
#include "shell/editoriprefsquery.h"
#include "shell/linkstate.h"
#include "shell/tinputoutput.h"
#include "utilities/usersettings.h"

#include <QtCore/QSettings>

#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

using namespace shelltest;

namespace {

// Fixed identifiers for the fake host's two inputs and two outputs; they must stay the same across
// runs so that stored settings can name them.
const QUuid kInA = QUuid::fromString(QStringLiteral("{11111111-0000-5000-8000-000000000001}"));
const QUuid kInB = QUuid::fromString(QStringLiteral("{11111111-0000-5000-8000-000000000002}"));
const QUuid kOutA = QUuid::fromString(QStringLiteral("{22222222-0000-5000-8000-000000000001}"));
const QUuid kOutB = QUuid::fromString(QStringLiteral("{22222222-0000-5000-8000-000000000002}"));

// Fixture that lists inputs with host numbers 3 and 4 and outputs with 5 and 6, and makes one
// component; each test connects on its own, so the ports stored before connect decide what gets
// selected.
class Connection : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // ports[0] lists the inputs and ports[1] the outputs; each entry holds a host number, an
        // identifier and a name.
        host.ports[0] = {{3, kInA, QStringLiteral("in A")}, {4, kInB, QStringLiteral("in B")}};
        host.ports[1] = {{5, kOutA, QStringLiteral("out A")}, {6, kOutB, QStringLiteral("out B")}};
        component = newComponent();
        ASSERT_NE(component, nullptr);
    }
    void TearDown() override
    {
        // Disconnecting before the release gives back the sink and the port assignments even when
        // a test left the component connected.
        component->MPDisconnect();
        releaseAndSettle(component);
        ShellFixture::TearDown();
    }
    // Stores the chosen ports where MPConnect looks for them.
    static void storePorts(const QUuid &in, const QUuid &out)
    {
        QSettings settings(QSettings::UserScope, QString::fromLatin1(NS_Utilities::kSettingsOrganisation),
                           QStringLiteral("kalo"));
        // The input goes under enum8 and the output under enum9, both as QUuid text with braces.
        settings.setValue(QStringLiteral("/preferences/enum8"), in.toString());
        settings.setValue(QStringLiteral("/preferences/enum9"), out.toString());
    }
    // 0x40 is the one flag bit the component keeps; MPConnect rewrites the word through its
    // pointer, and the rewritten value is kept in flagsAfter.
    HRes connect(std::uint32_t flags = 0x40)
    {
        std::uint32_t word = flags;
        const HRes result = component->MPConnect(&host, &output, MPINIT_NORMAL, 0, &word);
        flagsAfter = word;
        return result;
    }
    // The port object at index 0, which is null before connect and after disconnect.
    TInputOutput *port() const { return component->inputOutput(0); }

    FakeHost host;
    FakeOutput output;
    CompIMPInitialise *component = nullptr;
    std::uint32_t flagsAfter = 0;
};

TEST_F(Connection, NullHostOrFlagsAreRefusedAndNothingIsHeld)
{
    std::uint32_t flags = 0xFF;
    EXPECT_EQ(component->MPConnect(nullptr, &output, MPINIT_NORMAL, 0, &flags), E_INVALIDARG);
    EXPECT_EQ(component->MPConnect(&host, &output, MPINIT_NORMAL, 0, nullptr), E_INVALIDARG);
    // Both refusals leave the flags word untouched, and neither a host object nor a memory API is
    // held.
    EXPECT_EQ(flags, 0xFFu);
    EXPECT_EQ(component->hostObject(), nullptr);
    EXPECT_EQ(component->memAPI(), nullptr);
}

TEST_F(Connection, OnlyBit40OfTheFlagsIsKept)
{
    // All bits set come back as 0x40, while 0x3F lacks that bit and comes back as 0.
    ASSERT_EQ(connect(0xFFFFFFFFu), S_OK);
    EXPECT_EQ(flagsAfter, 0x40u);
    ASSERT_EQ(connect(0x3Fu), S_OK);
    EXPECT_EQ(flagsAfter, 0u);
}

TEST_F(Connection, ConnectCreatesTheMemoryApiAssociatesAPortObjectAndAdvisesTheSink)
{
    ASSERT_EQ(connect(), S_OK);
    ASSERT_NE(component->memAPI(), nullptr);
    ASSERT_NE(port(), nullptr);
    // Proxy 0 of the memory API is this very port object, and the memory API's preferences are the
    // component's own.
    EXPECT_EQ(component->memAPI()->MAPI_ioProxy(0), static_cast<TMIDIProxyInOut *>(port()));
    EXPECT_EQ(component->memAPI()->MAPI_prefs(), component->preferences());
    EXPECT_NE(host.sink, nullptr);
    EXPECT_EQ(port()->numberOfPlugs(false), 2);
    // A port name is the host number and the name joined by a semicolon, so kOutB, number 6, reads
    // "6;out B"; an unlisted identifier gives a fixed placeholder.
    EXPECT_EQ(port()->portName(kOutB), QStringLiteral("6;out B"));
    EXPECT_EQ(port()->portName(QUuid::createUuid()), QStringLiteral("<unknown port name>"));
    // With false only the inputs are searched: "4;in B" is found, but the output "5;out A" gives a
    // null identifier.
    EXPECT_EQ(port()->portIdentity(QStringLiteral("4;in B"), false), kInB);
    EXPECT_TRUE(port()->portIdentity(QStringLiteral("5;out A"), false).isNull());
    // Disconnecting takes back the sink, drops the port object and clears proxy 0, but the memory
    // API itself stays.
    EXPECT_EQ(component->MPDisconnect(), S_OK);
    EXPECT_EQ(host.sink, nullptr);
    EXPECT_EQ(port(), nullptr);
    EXPECT_EQ(component->memAPI()->MAPI_ioProxy(0), nullptr);
    // Every use of the host has been given back.
    EXPECT_EQ(host.uses, 0);
}

TEST_F(Connection, ConnectSelectsThePortsStoredInTheSettings)
{
    storePorts(kInB, kOutA);
    ASSERT_EQ(connect(), S_OK);
    EXPECT_EQ(port()->portIdentity(0), kInB);
    EXPECT_EQ(port()->portIdentity(1), kOutA);
    EXPECT_EQ(port()->selectedPortNumber(0), 4u);
    EXPECT_EQ(port()->selectedPortNumber(1), 5u);
    // Two assignments are made, the output first and then the input.
    ASSERT_EQ(host.assignCalls.size(), 2);
    EXPECT_EQ(host.assignCalls[0].operation, kMPPortAssign);
    EXPECT_EQ(host.assignCalls[0].port, kOutA);
    EXPECT_EQ(host.assignCalls[1].port, kInB);
}

TEST_F(Connection, ASecondConnectKeepsTheMemoryApiAndMakesNewPortObjects)
{
    storePorts(kInA, kOutA);
    ASSERT_EQ(connect(), S_OK);
    IMemAPI *api = component->memAPI();
    ASSERT_EQ(connect(), S_OK);
    // The second connect keeps the same memory API but makes a new port object and hangs it in
    // proxy 0.
    EXPECT_EQ(component->memAPI(), api);
    ASSERT_NE(port(), nullptr);
    EXPECT_EQ(api->MAPI_ioProxy(0), static_cast<TMIDIProxyInOut *>(port()));
    EXPECT_EQ(port()->portIdentity(1), kOutA);
    // The first port object gave its two ports back before the second took them.
    ASSERT_EQ(host.assignCalls.size(), 6);
    // Six calls: the first object's two assignments at 0 and 1, its two releases at 2 and 3, then
    // the second object's two assignments.
    EXPECT_EQ(host.assignCalls[2].operation, kMPPortRelease);
    EXPECT_EQ(host.assignCalls[3].operation, kMPPortRelease);
}

TEST_F(Connection, SelectingTheSelectedPortsAgainMakesNoHostCall)
{
    storePorts(kInA, kOutA);
    ASSERT_EQ(connect(), S_OK);
    const qsizetype calls = host.assignCalls.size();
    const QUuid same[2] = {kInA, kOutA};
    // Selecting the same pair again makes no host call.
    port()->selectPorts(same, 0);
    EXPECT_EQ(host.assignCalls.size(), calls);
    const QUuid other[2] = {kInA, kOutB};
    // Changing only the output makes a single kMPPortChange call and takes that output's host
    // number, 6.
    port()->selectPorts(other, 0);
    ASSERT_EQ(host.assignCalls.size(), calls + 1);
    EXPECT_EQ(host.assignCalls.last().operation, kMPPortChange);
    EXPECT_EQ(port()->selectedPortNumber(1), 6u);
}

TEST_F(Connection, APortTheHostNoLongerListsIsReleasedAndKeepsItsIdentifier)
{
    storePorts(kInA, kOutA);
    ASSERT_EQ(connect(), S_OK);
    const QUuid gone[2] = {kInA, QUuid::createUuid()};
    // The host does not list the new output, so the old one is released while the unknown
    // identifier is kept with host number 0.
    port()->selectPorts(gone, 0);
    EXPECT_EQ(host.assignCalls.last().operation, kMPPortRelease);
    EXPECT_EQ(host.assignCalls.last().port, kOutA);
    EXPECT_EQ(port()->portIdentity(1), gone[1]);
    EXPECT_EQ(port()->selectedPortNumber(1), 0u);
}

// --- link state -----------------------------------------------------------------------------

struct LinkCase
{
    const char *name;
    QUuid in;
    QUuid out;
    bool answered; // the console sent its console-alive message on the chosen ports
    unsigned int onlineWord; // then: bit 0 link enabled, bit 1 console answering (the watchdog's verdict)
    // The state the component must report for this case, together with its text.
    std::int32_t expected;
    const char *text;
};

void PrintTo(const LinkCase &c, std::ostream *os) { *os << c.name; }

class LinkState : public Connection, public ::testing::WithParamInterface<LinkCase>
{
};

// The host's status bar and the sync window read the same state and text.
TEST_P(LinkState, TheComponentReportsTheLinkAsTheHostShowsIt)
{
    const LinkCase &c = GetParam();
    storePorts(c.in, c.out);
    ASSERT_EQ(connect(), S_OK);
    IMemAPI *api = component->memAPI();
    if (c.answered) {
        // These bytes are fed to the port as received input on the chosen ports, standing for the
        // console's answer described in the case table.
        const QByteArray alive = QByteArray::fromHex("43103E0F7FF7");
        port()->read(int(alive.size()), alive.constData(), true, false);
        // Waits until the answer has moved the state off offline before the case's online word is
        // set.
        ASSERT_TRUE(pumpUntil([&] { return describeLink(component).state != kMPLinkOffline; }));
        QCoreApplication::processEvents(); // the answer's own update of the online word
    }
    // The case's online word is then set over whatever the answer wrote.
    api->MAPI_setOnline(c.onlineWord);
    void *out = nullptr;
    ASSERT_EQ(component->QueryInterface(IID_IMPLinkState, &out), S_OK);
    auto *link = static_cast<IMPLinkState *>(out);
    std::int32_t state = -1;
    EXPECT_EQ(link->MPLinkState(&state), S_OK);
    EXPECT_EQ(state, c.expected);
    // A null state pointer gives E_UNEXPECTED.
    EXPECT_EQ(link->MPLinkState(nullptr), E_UNEXPECTED);
    char16_t *text = nullptr;
    state = -1;
    // The text is allocated for the caller and freed below with std::free.
    ASSERT_EQ(link->MPLinkStateText(&state, &text), S_OK);
    EXPECT_EQ(state, c.expected);
    EXPECT_EQ(QString::fromUtf16(text), QString::fromUtf8(c.text));
    std::free(text);
    link->Release();
    QString shown;
    // The memory API's client services report the same state and text.
    ASSERT_EQ(api->MAPI_cs()->CS_linkState(&state, &shown), S_OK);
    EXPECT_EQ(state, c.expected);
    EXPECT_EQ(shown, QString::fromUtf8(c.text));
}

// An output identifier the host does not list, so its name reads N/A.
const QUuid kNotThere = QUuid::fromString(QStringLiteral("{33333333-0000-5000-8000-000000000001}"));

// Without both ports the state is always no port. Word 0 or 2 (bit 0 clear) means switched off,
// answered or not. With bit 0 set and no answer it stays offline. After an answer, word 3 reads
// online and word 1 reads lost.
INSTANTIATE_TEST_SUITE_P(
    States, LinkState,
    ::testing::Values(
        LinkCase{"no_ports", QUuid(), QUuid(), false, 3, kMPLinkNoPort, "Console: no port chosen"},
        LinkCase{"input_only", kInA, QUuid(), false, 3, kMPLinkNoPort, "Console: no port chosen"},
        LinkCase{"output_only", QUuid(), kOutA, false, 3, kMPLinkNoPort, "Console: no port chosen"},
        // The watchdog's first period counts as answering: without a message the link still waits.
        LinkCase{"no_answer_yet", kInA, kOutA, false, 3, kMPLinkOffline,
                 "Console: waiting for the console on in A / out A (no answer yet)"},
        LinkCase{"silent", kInA, kOutA, false, 1, kMPLinkOffline,
                 "Console: waiting for the console on in A / out A (no answer yet)"},
        LinkCase{"output_not_there", kInA, kNotThere, false, 3, kMPLinkOffline,
                 "Console: waiting for the console on in A / N/A (no answer yet)"},
        LinkCase{"answering", kInA, kOutA, true, 3, kMPLinkOnline, "Console: online"},
        LinkCase{"gone_silent", kInA, kOutA, true, 1, kMPLinkLost, "Console: connection lost"},
        LinkCase{"switched_off", kInA, kOutA, true, 2, kMPLinkSwitchedOff, "Console: switched off"},
        LinkCase{"switched_off_before_an_answer", kInA, kOutA, false, 0, kMPLinkSwitchedOff,
                 "Console: switched off"}),
    [](const auto &info) { return std::string(info.param.name); });

// Other ports chosen after an answer: the link waits for the console on them.
TEST_F(Connection, PortsChosenAgainWaitForANewAnswer)
{
    storePorts(kInA, kOutA);
    ASSERT_EQ(connect(), S_OK);
    const QByteArray alive = QByteArray::fromHex("43103E0F7FF7");
    port()->read(int(alive.size()), alive.constData(), true, false);
    ASSERT_TRUE(pumpUntil([&] { return describeLink(component).state == kMPLinkOnline; }));
    const QUuid others[2] = {kInB, kOutB};
    // Choosing other ports drops back to waiting, and the text names the new ports.
    port()->selectPorts(others, 0);
    EXPECT_EQ(describeLink(component).text,
              QStringLiteral("Console: waiting for the console on in B / out B (no answer yet)"));
    // A fresh answer on the new ports brings the link online again.
    port()->read(int(alive.size()), alive.constData(), true, false);
    EXPECT_TRUE(pumpUntil([&] { return describeLink(component).state == kMPLinkOnline; }));
}

// The count of answers runs ahead of the online word, which an answer from the MIDI thread updates
// on the GUI thread: a console answering first after the watchdog's first silence reads as waited
// for until the link is online, never as lost; once it was online, silence reads as lost.
TEST_F(Connection, OnlyALinkThatWasOnlineReadsAsLost)
{
    storePorts(kInA, kOutA);
    ASSERT_EQ(connect(), S_OK);
    IMemAPI *api = component->memAPI();
    // Word 1 means the link is enabled but the console is not answering, as after the watchdog's
    // first silence.
    api->MAPI_setOnline(1);
    const QByteArray alive = QByteArray::fromHex("43103E0F7FF7");
    // The read runs on another thread and is joined, so the answer count has moved while its
    // online-word update is still posted; the state therefore reads offline, not lost.
    std::thread([&] { port()->read(int(alive.size()), alive.constData(), true, false); }).join();
    EXPECT_EQ(describeLink(component).state, kMPLinkOffline);
    // Pumping delivers the posted update, which makes the link online.
    ASSERT_TRUE(pumpUntil([&] { return describeLink(component).state == kMPLinkOnline; }));
    // Silence again after being online now reads as lost.
    api->MAPI_setOnline(1);
    EXPECT_EQ(describeLink(component).text, QStringLiteral("Console: connection lost"));
}

// --- sending --------------------------------------------------------------------------------

TEST_F(Connection, AWrittenSysExReachesTheHostWithoutItsF0)
{
    storePorts(kInA, kOutB);
    ASSERT_EQ(connect(), S_OK);
    const QByteArray first = QByteArray::fromHex("F07D010203F7");
    const QByteArray second = QByteArray::fromHex("F07D0405F7");
    // write returns 1 for each complete SysEx that is sent.
    EXPECT_EQ(port()->write(int(first.size()), first.constData()), 1);
    EXPECT_EQ(port()->write(int(second.size()), second.constData()), 1);
    // Sent events are found by their first bytes after the F0.
    const auto a = output.sentStartingWith(QByteArray::fromHex("7D01"));
    const auto b = output.sentStartingWith(QByteArray::fromHex("7D04"));
    ASSERT_EQ(a.size(), 1);
    ASSERT_EQ(b.size(), 1);
    EXPECT_EQ(a[0].event.type, kMPEventSysEx);
    EXPECT_EQ(a[0].event.count, 1u);
    // Port 6 is the host number of kOutB.
    EXPECT_EQ(a[0].event.port, 6u);
    // Length 5 is the six bytes written less the leading F0.
    EXPECT_EQ(a[0].event.length, 5u);
    EXPECT_EQ(a[0].bytes, first.mid(1));
    EXPECT_EQ(b[0].bytes, second.mid(1));
    // Sequence numbers rise in the order of the writes.
    EXPECT_GT(b[0].event.sequence, a[0].event.sequence);
}

struct WriteCase
{
    const char *name;
    const char *hex;
    int answer;
};

void PrintTo(const WriteCase &c, std::ostream *os) { *os << c.name; }

class Writing : public Connection, public ::testing::WithParamInterface<WriteCase>
{
};

TEST_P(Writing, WhatIsNotACompleteSysExIsNotSent)
{
    storePorts(kInA, kOutA);
    ASSERT_EQ(connect(), S_OK);
    // Only events sent after this point are checked.
    const qsizetype before = output.sent().size();
    const QByteArray bytes = QByteArray::fromHex(GetParam().hex);
    EXPECT_EQ(port()->write(int(bytes.size()), bytes.constData()), GetParam().answer);
    for (const auto &s : output.sent().mid(before))
        EXPECT_NE(s.bytes, bytes.mid(1)) << "sent";
}

// A channel message answers 1 yet sends nothing, while a lone F0 or an empty buffer answers 0.
INSTANTIATE_TEST_SUITE_P(Messages, Writing,
                         ::testing::Values(WriteCase{"channel_message", "903C40", 1},
                                           WriteCase{"lone_f0", "F0", 0},
                                           WriteCase{"empty", "", 0}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Connection, WithoutAnOutputPortNothingIsSent)
{
    // No ports are stored, so no output is selected.
    ASSERT_EQ(connect(), S_OK);
    const QByteArray bytes = QByteArray::fromHex("F07D01F7");
    EXPECT_EQ(port()->write(int(bytes.size()), bytes.constData()), 0);
    EXPECT_TRUE(output.sentStartingWith(QByteArray::fromHex("7D01")).isEmpty());
}

TEST_F(Connection, AfterAPortListRefreshAloneNothingIsSentUntilThePortsAreSelectedAgain)
{
    storePorts(kInA, kOutA);
    ASSERT_EQ(connect(), S_OK);
    // The refresh only updates the list and leaves nothing usable for sending.
    port()->updatePortInformation();
    const QByteArray bytes = QByteArray::fromHex("F07D02F7");
    EXPECT_EQ(port()->write(int(bytes.size()), bytes.constData()), 0);
}

TEST_F(Connection, WritersOnManyThreadsGetDistinctSequenceNumbers)
{
    storePorts(kInA, kOutA);
    ASSERT_EQ(connect(), S_OK);
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([&, t] {
            // Each thread writes its own message, all starting with 7E after the F0, so the filter
            // below finds every one of them.
            const QByteArray bytes = QByteArray::fromHex("F07E") + char(t) + QByteArray::fromHex("F7");
            for (int i = 0; i < kEach; ++i)
                port()->write(int(bytes.size()), bytes.constData());
        });
    for (auto &w : writers)
        w.join();
    std::set<std::uint64_t> numbers;
    const auto sent = output.sentStartingWith(QByteArray::fromHex("7E"));
    for (const auto &s : sent)
        numbers.insert(s.event.sequence);
    // 4 threads times 500 writes makes 2000 sent events, and all 2000 sequence numbers must be
    // distinct.
    EXPECT_EQ(sent.size(), kThreads * kEach);
    EXPECT_EQ(numbers.size(), std::size_t(kThreads * kEach));
}

// --- event filter ---------------------------------------------------------------------------

struct EventCase
{
    const char *name;
    std::uint32_t type;
    std::uint32_t port;
    const char *hex;
    bool accepted;
};

void PrintTo(const EventCase &c, std::ostream *os) { *os << c.name; }

// No fixture is used, because acceptsEvent is static and needs no component.
class EventAcceptance : public ::testing::TestWithParam<EventCase>
{
};

TEST_P(EventAcceptance, OnlyWellFormedSysExFromTheSelectedInputIsHandedOn)
{
    const QByteArray bytes = QByteArray::fromHex(GetParam().hex);
    tagMPEVENT event;
    event.type = GetParam().type;
    event.port = GetParam().port;
    event.length = std::uint32_t(bytes.size());
    event.data = bytes.isEmpty() ? nullptr : bytes.constData();
    // 3 is passed as the host number of the selected input.
    EXPECT_EQ(CompIMPEventFilter::acceptsEvent(event, 3), GetParam().accepted);
}

// Accepted only if the type is SysEx, the port is the selected input, the data is not empty, it
// ends in F7 and no earlier byte has its high bit set; a lone F7 passes, an F2 inside fails.
INSTANTIATE_TEST_SUITE_P(
    Events, EventAcceptance,
    ::testing::Values(EventCase{"sysex", kMPEventSysEx, 3, "437D01F7", true},
                      EventCase{"only_f7", kMPEventSysEx, 3, "F7", true},
                      EventCase{"other_port", kMPEventSysEx, 4, "437D01F7", false},
                      EventCase{"no_f7", kMPEventSysEx, 3, "437D0102", false},
                      EventCase{"high_byte_inside", kMPEventSysEx, 3, "43F201F7", false},
                      EventCase{"empty", kMPEventSysEx, 3, "", false},
                      EventCase{"channel_message", 0x1, 3, "903C40", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(EventAcceptanceWithoutInput, NothingIsAcceptedWhileNoInputPortIsSelected)
{
    const QByteArray bytes = QByteArray::fromHex("437D01F7");
    tagMPEVENT event;
    event.type = kMPEventSysEx;
    event.port = 0;
    event.length = std::uint32_t(bytes.size());
    event.data = bytes.constData();
    // Selected input 0 means none is selected, so even an event from port 0 is refused.
    EXPECT_FALSE(CompIMPEventFilter::acceptsEvent(event, 0));
}

TEST_F(Connection, TheEventFilterTakesNothingWithoutBit40AndEverythingWithIt)
{
    storePorts(kInA, kOutA);
    ASSERT_EQ(connect(), S_OK);
    IMPEventFilter *filter = nullptr;
    ASSERT_EQ(component->QueryInterface(IID_IMPEventFilter, reinterpret_cast<void **>(&filter)), S_OK);
    FakeQueue queue;
    queue.add(kMPEventSysEx, 3, QByteArray::fromHex("437D01F7"));
    queue.add(kMPEventSysEx, 3, QByteArray::fromHex("437D01"));
    queue.add(kMPEventSysEx, 9, QByteArray::fromHex("437D01F7"));
    tagMPQSTATUS status;
    EXPECT_EQ(filter->MPOnEvents(&queue, status), S_OK);
    // Without kMPQueueProcessEvents in the status flags, nothing is taken.
    EXPECT_EQ(queue.taken(), 0);
    status.flags = kMPQueueProcessEvents;
    EXPECT_EQ(filter->MPOnEvents(&queue, status), S_OK);
    // With the flag set, all three are taken, including the one without F7 and the one from port
    // 9, so taking them does not depend on acceptsEvent.
    EXPECT_EQ(queue.taken(), 3); // each taken event's data is freed (the leak checker sees it)
    filter->Release();
}

// A store and a clear made while their thread holds the memory-API lock, as the engine makes them,
// get the console's answers through the host's event queue although the console says other things
// first: that it is alive, a fader change and meter data, each in a walk of its own.
TEST_F(Connection, AStoreAndAClearGetTheirAnswersWhateverTheConsoleSaysFirst)
{
    storePorts(kInA, kOutA);
    ASSERT_EQ(connect(), S_OK);
    IMemAPI *api = component->memAPI();
    ASSERT_NE(api, nullptr);
    IMPEventFilter *filter = nullptr;
    ASSERT_EQ(component->QueryInterface(IID_IMPEventFilter, reinterpret_cast<void **>(&filter)), S_OK);
    const QByteArray fader = QByteArray::fromHex("43103e0f012701040000000400f7"); // input 4 to 512
    // Hands one event to the filter as a queue of its own, on input 3 with processing switched on.
    const auto walk = [&](const QByteArray &event) {
        FakeQueue queue;
        queue.add(kMPEventSysEx, 3, event);
        tagMPQSTATUS status;
        status.flags = kMPQueueProcessEvents;
        filter->MPOnEvents(&queue, status);
    };
    // The host's MIDI thread plays the console: for each command, its other messages, then the answer
    // (the command's type and entry, for a clear two numbers, result 0).
    std::thread console([&] {
        for (const char *name : {"LibStr__", "LibClr__"}) {
            QByteArray command;
            // If a command is not seen in time, the thread ends and that entry gets no answer.
            if (!output.waitForSent(5, name, 10000, &command))
                return;
            const QByteArray head = command.left(4); // 43, the device's 1n, 3E, 0F
            walk(head + QByteArray::fromHex("7ff7"));
            walk(head + fader.mid(4));
            walk(head + QByteArray::fromHex("21000000000000f7"));
            // The reply is built from the head, a zero, the reply name picked by name[3], ten
            // bytes of the command from offset 13, four more zeros for a clear, then five zeros
            // and F7: 29 bytes for a store, 33 for a clear.
            QByteArray reply = head + QByteArray(1, 0) + (name[3] == 'S' ? "RLibStr_" : "RLibClr_");
            reply += command.mid(13, 10);
            if (name[3] == 'C')
                reply += QByteArray(4, 0);
            reply += QByteArray(5, 0) + QByteArray::fromHex("f7");
            walk(reply);
        }
    });
    QString stored;
    QString cleared;
    // The store and the clear are set while this thread holds the lock, so their answers can only
    // arrive through the filter on the console thread.
    api->MAPI_lock(true);
    QObject *entry = nullptr;
    if (api->MAPI_getLibInfo(0, 9, &entry, nullptr, false, 0) == S_OK && entry) {
        entry->setProperty("lib_store", true);
        stored = entry->property("lib_recallstoreerr").toString();
        entry->setProperty("lib_clear", true);
        cleared = entry->property("lib_recallstoreerr").toString();
    }
    api->MAPI_lock(false);
    // Joined before the checks, so every walk has finished.
    console.join();
    ASSERT_NE(entry, nullptr);
    // Without an answer in time each would read "Timeout error. (1460)".
    EXPECT_EQ(stored, QString());
    EXPECT_EQ(cleared, QString());
    // What the console said first is applied once the lock is free.
    EXPECT_TRUE(pumpUntil([&] { return api->MAPI_getIndParam(38, 0, 3, false) == 512; }));
    filter->Release();
}

TEST_F(Connection, TheEventFilterWithoutAMemoryApiTakesNothing)
{
    IMPEventFilter *filter = nullptr;
    ASSERT_EQ(component->QueryInterface(IID_IMPEventFilter, reinterpret_cast<void **>(&filter)), S_OK);
    FakeQueue queue;
    queue.add(kMPEventSysEx, 3, QByteArray::fromHex("437D01F7"));
    tagMPQSTATUS status;
    status.flags = kMPQueueProcessEvents;
    // Without a connect there is no memory API, so MPOnEvents fails and takes nothing, while the
    // time-format calls still answer.
    EXPECT_EQ(filter->MPOnEvents(&queue, status), E_FAIL);
    EXPECT_EQ(queue.taken(), 0);
    _MPTIME_FORMAT a{}, b{};
    std::uint32_t n = 0;
    EXPECT_EQ(filter->MPGetSupportedTimeFormats(&a, &b, &n), S_OK);
    // Seven formats are reported; format 4 is accepted and format 8 refused.
    EXPECT_EQ(n, 7u);
    EXPECT_EQ(filter->MPSetTimeFormat(_MPTIME_FORMAT(4)), S_OK);
    EXPECT_EQ(filter->MPSetTimeFormat(_MPTIME_FORMAT(8)), E_FAIL);
    filter->Release();
}

// --- notifications and services -------------------------------------------------------------

TEST_F(Connection, PortsChangedTakesTheNewHostNumbersOfTheSelectedPorts)
{
    storePorts(kInB, kOutB);
    ASSERT_EQ(connect(), S_OK);
    // The host renumbers the same ports to 7 and 8.
    host.ports[0] = {{7, kInB, QStringLiteral("in B")}};
    host.ports[1] = {{8, kOutB, QStringLiteral("out B")}};
    IMPNotificationSink *sink = nullptr;
    ASSERT_EQ(component->QueryInterface(IID_IMPNotificationSink, reinterpret_cast<void **>(&sink)), S_OK);
    tagMPMSG message;
    message.msgId = MPMSG_PortsChanged;
    // From the GUI thread the notification applies the new numbers at once.
    EXPECT_EQ(sink->MPNotify(message), S_OK);
    EXPECT_EQ(port()->selectedPortNumber(0), 7u);
    EXPECT_EQ(port()->selectedPortNumber(1), 8u);
    // From a host thread the refresh is posted to the GUI thread.
    host.ports[1] = {{9, kOutB, QStringLiteral("out B")}};
    HRes answer = S_OK;
    std::thread([&] { answer = sink->MPNotify(message); }).join();
    // From another thread the answer is 1, and the number stays 8 until the posted refresh runs.
    EXPECT_EQ(answer, HRes(1));
    EXPECT_EQ(port()->selectedPortNumber(1), 8u);
    EXPECT_TRUE(pumpUntil([&] { return port()->selectedPortNumber(1) == 9u; }));
    sink->Release();
}

TEST_F(Connection, ServicesAnswerAsTheHostExpects)
{
    useResources(m_config.path());
    IMPServices *services = nullptr;
    ASSERT_EQ(component->QueryInterface(IID_IMPServices, reinterpret_cast<void **>(&services)), S_OK);
    // MPTerminateRecall gives E_ABORT before a connect as well as after it.
    EXPECT_EQ(services->MPTerminateRecall(), E_ABORT);
    // A recall before connecting gives E_UNEXPECTED.
    EXPECT_EQ(services->MPRecall(true, nullptr, 0), E_UNEXPECTED);
    char16_t *text = nullptr;
    EXPECT_EQ(services->MPTranslateErrorCode(-2147483640, &text), S_OK);
    ASSERT_NE(text, nullptr);
    // An error code comes back as its decimal text.
    EXPECT_EQ(QString::fromUtf16(text), QStringLiteral("-2147483640"));
    std::free(text);
    EXPECT_EQ(services->MPTranslateErrorCode(1, nullptr), E_UNEXPECTED);
    char16_t *off = nullptr;
    char16_t *on = nullptr;
    EXPECT_EQ(services->MPImageURL(&off, &on), S_OK);
    ASSERT_NE(on, nullptr);
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(QString::fromUtf16(on), QStringLiteral("file://") + m_config.path() + QStringLiteral("/icon_host_on.png"));
    EXPECT_EQ(QString::fromUtf16(off), QStringLiteral("file://") + m_config.path() + QStringLiteral("/icon_host_off.png"));
    std::free(on);
    std::free(off);

    ASSERT_EQ(connect(), S_OK);
    EXPECT_EQ(services->MPTerminateRecall(), E_ABORT);
    // count and reserved start at 9; only the names, the offline flag and the features are
    // checked.
    std::uint32_t features = 0, count = 9, reserved = 9;
    char16_t *names = nullptr;
    bool offline = false;
    EXPECT_EQ(services->MPRecallFeatureSet(&features, &names, &count, &offline, &reserved), S_OK);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(QString::fromUtf16(names), QStringLiteral("All;Current"));
    // offline is true exactly when bit 0 of the online word is clear.
    EXPECT_EQ(offline, (component->memAPI()->MAPI_online() & 1u) == 0);
    EXPECT_EQ(features, 1u);
    std::free(names);
    services->Release();
}

TEST_F(Connection, WithAMemoryApiTheConfirmationsLiveOnTheConsole)
{
    ASSERT_EQ(connect(), S_OK);
    EditorIPrefsQuery *prefs = component->preferences();
    // Once connected, property 6 is kept on the console, so it is not available locally.
    EXPECT_EQ(prefs->setProperty(6, 1), S_OK);
    EXPECT_FALSE(prefs->propertyValueAvailable(6));
    // The console parameter reads the 1 that was just set.
    EXPECT_EQ(component->memAPI()->MAPI_getIndParam(140, 0, 9, false, nullptr), 1);
    EXPECT_EQ(prefs->getProperty(6), QVariant(1));
    // Reading back through the preferences gives the console's current value.
    EXPECT_EQ(prefs->setProperty(6, 0), S_OK);
    EXPECT_EQ(prefs->getProperty(6), QVariant(0));
}

} // namespace
