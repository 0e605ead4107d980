// The editor's port object over JACK: a host made of the transport library's ports exchanges SysEx with a second client.
#include "../transport/jackfixture.h"
#include "fakehost.h"
#include "shellfixture.h"

#include "shell/compaggregates_p.h"
#include "shell/tinputoutput.h"
#include "transport/tmidiinputport.h"
#include "transport/tmidioutputport.h"
#include "utilities/usersettings.h"

#include <QtCore/QSettings>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>

using namespace shelltest;

namespace {

// The host's MIDI side over the transport library: port lists from JACK (host number = list
// position + 1), the assigned output and input opened as transport ports, sent records as
// whole SysEx messages, received SysEx as host event records.
class TransportHost : public FakeHost
{
public:
    class Information : public TFakePart<IMPPortInformation>
    {
    public:
        using TFakePart::TFakePart;
        HRes MPFillPortList(bool output, void *portList) override
        {
            // Refresh first: the fill below reads `owner`'s port lists, which are only as current
            // as the last refresh.
            owner->refresh();
            FakeHost::PortInformation fill(owner);
            fill.owner = owner;
            return fill.MPFillPortList(output, portList);
        }
        TransportHost *owner = nullptr;
    };
    // Passes the component's assign and release calls to TransportHost::assign; each reserved slot
    // answers E_NOTIMPL.
    class Assignment : public TFakePart<IMPPortAssignment>
    {
    public:
        using TFakePart::TFakePart;
        HRes MPReserved3() override { return E_NOTIMPL; }
        HRes MPReserved4() override { return E_NOTIMPL; }
        HRes MPReserved5() override { return E_NOTIMPL; }
        HRes MPReserved6() override { return E_NOTIMPL; }
        HRes MPAssign(std::int32_t operation, const H_GUID *port, const char16_t *, const H_GUID *,
                      IUnknown *, std::int32_t) override
        {
            // Only the port identity is used; the name and the remaining arguments are ignored.
            return owner->assign(operation, port->toUuid());
        }
        TransportHost *owner = nullptr;
    };
    // The host's send path. AddRef and Release return 1 and free nothing, because the object lives
    // as a member of TransportHost and dies with it.
    class Output : public IMPAsyncOutput
    {
    public:
        HRes QueryInterface(const H_GUID &, void **out) override
        {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        std::uint32_t AddRef() override { return 1; }
        std::uint32_t Release() override { return 1; }
        // Each record's data starts after the 0xF0 status byte, so the byte is put back to send a
        // whole SysEx message: a record of 5 data bytes goes out as 6. The first failed send
        // returns E_FAIL, and the records before it have already gone out.
        HRes MPSend(const tagMPEVENT *events, std::uint32_t count) override
        {
            for (std::uint32_t i = 0; i < count; ++i) {
                QByteArray message(1, char(0xF0));
                message.append(static_cast<const char *>(events[i].data), qsizetype(events[i].length));
                if (FAILED(owner->out.send(message)))
                    return E_FAIL;
            }
            return S_OK;
        }
        TransportHost *owner = nullptr;
    };

    TransportHost() : out(TMIDIApi::Jack, JackTest_clientName("host-out")), in(TMIDIApi::Jack, JackTest_clientName("host-in"))
    {
        information.owner = this;
        assignment.owner = this;
        output.owner = this;
        // Arrivals are appended under m_lock and wake waitForMessage, so the handler and a waiting
        // test thread never touch m_received at the same time.
        in.setHandler([this](const QByteArray &message) {
            std::lock_guard lock(m_lock);
            m_received.append(message);
            m_arrived.notify_all();
        });
    }
    HRes QueryInterface(const H_GUID &iid, void **out) override
    {
        if (iid == IID_IMPPortInformation) {
            *out = &information;
            return S_OK;
        }
        if (iid == IID_IMPPortAssignment) {
            *out = &assignment;
            return S_OK;
        }
        return FakeHost::QueryInterface(iid, out);
    }
    // Rebuilds ports[0] from the JACK inputs and ports[1] from the outputs. Each port is numbered
    // by list position plus one, so the third output listed becomes host port 3 and 0 is never
    // used.
    void refresh()
    {
        TMIDIPortList list(TMIDIApi::Jack);
        for (int d = 0; d < 2; ++d) {
            ports[d].clear();
            const auto entries = list.ports(d ? TMIDIDirection::Output : TMIDIDirection::Input);
            for (qsizetype i = 0; i < entries.size(); ++i)
                ports[d].append({std::uint32_t(i + 1), entries[i].identity, entries[i].name});
        }
    }
    // Release succeeds without closing anything. For an assign, the output list is searched before
    // the input list; an identity in neither gives E_INVALIDARG.
    HRes assign(std::int32_t operation, const QUuid &id)
    {
        if (operation == kMPPortRelease)
            return S_OK;
        for (const FakePort &p : ports[1])
            if (p.id == id)
                return out.open(id);
        for (const FakePort &p : ports[0])
            if (p.id == id)
                return in.open(id);
        return E_INVALIDARG;
    }
    // The next message that arrived at the assigned input, as the host's event record data.
    bool waitForMessage(QByteArray *message)
    {
        std::unique_lock lock(m_lock);
        // Waits at most ten seconds. On timeout nothing is taken and false is returned; otherwise
        // messages come out oldest first.
        if (!m_arrived.wait_for(lock, std::chrono::seconds(10), [&] { return !m_received.isEmpty(); }))
            return false;
        *message = m_received.takeFirst();
        return true;
    }
    static QString JackTest_clientName(const char *role)
    {
        // Adding the process id keeps client names from concurrently running test processes apart
        // on the same JACK server.
        return QStringLiteral("kalo-shell-%1-%2").arg(QLatin1String(role)).arg(QCoreApplication::applicationPid());
    }

    // Opened only through assign, on the identity the component chose.
    TMIDIOutputPort out;
    TMIDIInputPort in;
    Information information{this};
    Assignment assignment{this};
    Output output;

private:
    std::mutex m_lock;
    std::condition_variable m_arrived;
    QList<QByteArray> m_received;
};

class ShellOverJack : public JackTest
{
protected:
    // Returns early when the JACK fixture skipped or failed, leaving settings and the environment
    // untouched.
    void SetUp() override
    {
        JackTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(m_config.isValid());
        // User settings go to the temporary directory, so the preferences written by the test are
        // the only ones present. The resource directory is set to a path under it that is never
        // created.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
        qputenv(NS_Utilities::kResourceDirVariable, QFile::encodeName(m_config.path() + QStringLiteral("/none")));
    }
    QTemporaryDir m_config;
};

// The listing calls it through the member variable `owner`. It refreshes `owner`'s port lists from
// JACK on every call, so ports created after the host was built, such as the peer's, are listed
// too.
TEST_F(ShellOverJack, ThePortObjectExchangesSysExWithASecondClientByteExact)
{
    TMIDIInputPort peerIn(TMIDIApi::Jack);
    Collector collector;
    peerIn.setHandler(collector.handler());
    ASSERT_EQ(peerIn.openVirtual(clientName("peer in")), S_OK);
    TMIDIOutputPort peerOut(TMIDIApi::Jack);
    ASSERT_EQ(peerOut.openVirtual(clientName("peer out")), S_OK);
    // The peer's input is looked up among output ports, the ones a host output can open, and the
    // peer's output among input ports.
    const TMIDIPortEntry toPeer = waitForPort(TMIDIDirection::Output, peerIn.portName());
    const TMIDIPortEntry fromPeer = waitForPort(TMIDIDirection::Input, peerOut.portName());
    ASSERT_FALSE(toPeer.identity.isNull());
    ASSERT_FALSE(fromPeer.identity.isNull());
    {
        // Scoped so the settings object is destroyed, and its values written out, before the
        // component is created below.
        QSettings settings(QSettings::UserScope, QString::fromLatin1(NS_Utilities::kSettingsOrganisation),
                           QStringLiteral("kalo"));
        settings.setValue(QStringLiteral("/preferences/enum8"), fromPeer.identity.toString());
        settings.setValue(QStringLiteral("/preferences/enum9"), toPeer.identity.toString());
    }

    TransportHost host;
    auto *component = static_cast<CompIMPInitialise *>(
        static_cast<IMPInitialise *>(MyFactoryFunction(nullptr, &IID_IMPInitialise)));
    ASSERT_NE(component, nullptr);
    std::uint32_t flags = 0x40;
    ASSERT_EQ(component->MPConnect(&host, &host.output, MPINIT_NORMAL, 0, &flags), S_OK);
    TInputOutput *port = component->inputOutput(0);
    ASSERT_NE(port, nullptr);
    // Non-zero means a listed port was selected in each direction, since refresh numbers ports
    // from 1.
    ASSERT_NE(port->selectedPortNumber(0), 0u);
    ASSERT_NE(port->selectedPortNumber(1), 0u);

    // Out: the port object's record becomes the same message at the second client.
    const QByteArray sent = numberedSysEx(5, 300);
    ASSERT_EQ(port->write(int(sent.size()), sent.constData()), 1);
    ASSERT_TRUE(collector.waitFor(1));
    bool found = false;
    // Other messages may reach the peer too, so any exact match counts.
    for (const QByteArray &m : collector.messages())
        found = found || m == sent;
    EXPECT_TRUE(found);

    // In: what the second client sends arrives as a record the event filter hands on.
    const QByteArray back = numberedSysEx(9, 120);
    ASSERT_EQ(peerOut.send(back), S_OK);
    QByteArray arrived;
    ASSERT_TRUE(host.waitForMessage(&arrived));
    EXPECT_EQ(arrived, back);
    // Builds the host's event record the way MPSend takes one apart: the data starts after the
    // 0xF0 byte, so a message of n bytes gives length n - 1.
    tagMPEVENT event;
    event.type = kMPEventSysEx;
    event.port = port->selectedPortNumber(0);
    event.length = std::uint32_t(arrived.size() - 1);
    event.data = arrived.constData() + 1;
    EXPECT_TRUE(CompIMPEventFilter::acceptsEvent(event, port->selectedPortNumber(0)));

    // The teardown state is taken before Release so that disposal can still be watched once the
    // component is gone.
    component->MPDisconnect();
    const std::shared_ptr<const TComponentSync> sync = component->teardownState();
    component->Release();
    EXPECT_TRUE(pumpUntil([&] { return isDisposed(sync); }));
}

} // namespace
