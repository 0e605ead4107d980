// THostPorts: the host's MIDI side over the transport library: port lists, port assignment, the notification point, MIDI output and input.
#include "thostports.h"

#include "utilities/usersettings.h"

#include <QtCore/QMutexLocker>
#include <QtCore/QSettings>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// The shell's preference keys of the chosen input and output port (identity text).
const QString kInputPortKey = QStringLiteral("/preferences/enum8");
const QString kOutputPortKey = QStringLiteral("/preferences/enum9");
// ... and their names.
const QString kInputNameKey = QStringLiteral("/preferences/enum11");
const QString kOutputNameKey = QStringLiteral("/preferences/enum12");

// Hands one received message to the event filter as the first and only event; the data block
// is made only when the filter takes the event (it frees it).
class TOneEventQueue final : public IMPEventQueue
{
public:
    TOneEventQueue(const QByteArray &message, std::uint32_t port) : m_message(message), m_port(port) {}
    HRes QueryInterface(const H_GUID &, void **out) override
    {
        if (out)
            *out = nullptr;
        return E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
    HRes MPGetFirst(std::uint32_t *hasEvent, tagMPEVENT *event, std::uint32_t *more, std::uint32_t) override
    {
        *hasEvent = 0;
        *more = 0;
        if (m_taken || !event)
            return S_OK;
        m_taken = true;
        const auto length = std::size_t(m_message.size() - 1); // without the F0
        void *data = std::malloc(length);
        if (!data)
            return E_OUTOFMEMORY;
        std::memcpy(data, m_message.constData() + 1, length);
        *event = tagMPEVENT();
        event->type = kMPEventSysEx;
        event->port = m_port;
        event->length = std::uint32_t(length);
        event->data = data;
        *hasEvent = 1;
        return S_OK;
    }
    HRes MPGetNext(std::uint32_t *hasEvent, tagMPEVENT *, std::uint32_t *more, std::uint32_t) override
    {
        *hasEvent = 0;
        *more = 0;
        return S_OK;
    }

private:
    const QByteArray &m_message;
    std::uint32_t m_port;
    bool m_taken = false;
};

} // namespace

// The two ports and the thread that opens and closes them, one job after the other. The thread
// holds the object while it runs, so a job that the MIDI system holds up outlives the host object.
struct THostPorts::PortThread
{
    PortThread(TMIDIApi api) : out(api, QStringLiteral("kalo-out")), in(api, QStringLiteral("kalo-in")) {}

    // Queues `job`; when the thread was idle, waits at most `timeoutMs` for it and says whether it
    // ran. A thread already busy (held up by the MIDI system) is not waited for: false at once.
    // GUI thread.
    bool run(std::function<void()> job, int timeoutMs)
    {
        std::unique_lock<std::mutex> guard(lock);
        const bool idle = jobs.empty() && !busy;
        const quint64 ticket = ++queued;
        jobs.push_back(std::move(job));
        wake.notify_one();
        if (!idle)
            return false;
        return finishedJob.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return finished >= ticket; });
    }
    // Ends the thread once its queue is done. GUI thread.
    void stop()
    {
        std::lock_guard<std::mutex> guard(lock);
        stopping = true;
        wake.notify_one();
    }
    static void loop(const std::shared_ptr<PortThread> &self)
    {
        std::unique_lock<std::mutex> guard(self->lock);
        for (;;) {
            self->wake.wait(guard, [&] { return self->stopping || !self->jobs.empty(); });
            if (self->jobs.empty())
                return;
            std::function<void()> job = std::move(self->jobs.front());
            self->jobs.pop_front();
            self->busy = true;
            guard.unlock();
            job();
            guard.lock();
            self->busy = false;
            ++self->finished;
            self->finishedJob.notify_all();
        }
    }

    TMIDIOutputPort out; // opened and closed by the thread; sent to from any thread
    TMIDIInputPort in;   // opened and closed by the thread

    std::mutex lock; // guards everything below
    std::condition_variable wake;
    std::condition_variable finishedJob;
    std::deque<std::function<void()>> jobs;
    quint64 queued = 0;
    quint64 finished = 0;
    bool busy = false;
    bool stopping = false;
};

// A part of the host object: its queries go to the host; uses are not counted.
template <typename Interface>
class TPart : public Interface
{
public:
    explicit TPart(THostPorts *owner) : owner(owner) {}
    HRes QueryInterface(const H_GUID &iid, void **out) override { return owner->QueryInterface(iid, out); }
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
    THostPorts *owner;
};

class THostPorts::Information final : public TPart<IMPPortInformation>
{
public:
    using TPart::TPart;
    HRes MPFillPortList(bool output, void *list) override { return owner->fillPortList(output, list); }
};

class THostPorts::Assignment final : public TPart<IMPPortAssignment>
{
public:
    using TPart::TPart;
    HRes MPReserved3() override { return E_NOTIMPL; }
    HRes MPReserved4() override { return E_NOTIMPL; }
    HRes MPReserved5() override { return E_NOTIMPL; }
    HRes MPReserved6() override { return E_NOTIMPL; }
    HRes MPAssign(std::int32_t operation, const H_GUID *port, const char16_t *, const H_GUID *, IUnknown *,
                  std::int32_t) override
    {
        return owner->assign(operation, port);
    }
};

class THostPorts::Point final : public TPart<IConnectionPoint>
{
public:
    using TPart::TPart;
    HRes GetConnectionInterface(H_GUID *iid) override
    {
        if (!iid)
            return E_POINTER;
        *iid = IID_IMPNotificationSink;
        return S_OK;
    }
    HRes GetConnectionPointContainer(IUnknown **container) override
    {
        return owner->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void **>(container));
    }
    // One sink at a time (one editor connection); a new one replaces the old.
    HRes Advise(IUnknown *sink, std::uint32_t *cookie) override
    {
        if (!sink || !cookie)
            return E_POINTER;
        sink->AddRef();
        if (owner->m_sink)
            owner->m_sink->Release();
        owner->m_sink = sink;
        *cookie = kCookie;
        return S_OK;
    }
    HRes Unadvise(std::uint32_t cookie) override
    {
        if (cookie != kCookie || !owner->m_sink)
            return E_FAIL;
        std::exchange(owner->m_sink, nullptr)->Release();
        return S_OK;
    }
    static constexpr std::uint32_t kCookie = 1;
};

class THostPorts::Container final : public TPart<IConnectionPointContainer>
{
public:
    using TPart::TPart;
    HRes EnumConnectionPoints(void **) override { return E_NOTIMPL; }
    HRes FindConnectionPoint(const H_GUID &iid, IConnectionPoint **point) override
    {
        if (!point)
            return E_POINTER;
        *point = iid == IID_IMPNotificationSink ? owner->m_point.get() : nullptr;
        return *point ? S_OK : E_NOINTERFACE;
    }
};

class THostPorts::Output final : public TPart<IMPAsyncOutput>
{
public:
    using TPart::TPart;
    HRes MPSend(const tagMPEVENT *events, std::uint32_t count) override { return owner->send(events, count); }
};

THostPorts::THostPorts(TMIDIApi api, QObject *parent)
    : QObject(parent), m_watcher(api), m_ports(std::make_shared<PortThread>(api)),
      m_information(std::make_unique<Information>(this)),
      m_assignment(std::make_unique<Assignment>(this)), m_container(std::make_unique<Container>(this)),
      m_point(std::make_unique<Point>(this)), m_output(std::make_unique<Output>(this))
{
    std::thread([ports = m_ports] { PortThread::loop(ports); }).detach();
    m_ports->in.setHandler([this](const QByteArray &message) { deliver(message); });
    // Queued: the shell answers by re-reading the lists, which must not happen inside a reading.
    connect(&m_watcher, &TMIDIPortWatcher::portsChanged, this, &THostPorts::notifyPortsChanged,
            Qt::QueuedConnection);
}

THostPorts::~THostPorts()
{
    m_ports->in.setHandler(nullptr); // from here on nothing received reaches this object
    m_ports->run(
        [ports = m_ports.get()] {
            ports->in.close();
            ports->out.close();
        },
        kCloseWaitMs);
    m_ports->stop();
    setEventFilter(nullptr);
    if (m_sink)
        std::exchange(m_sink, nullptr)->Release();
}

HRes THostPorts::QueryInterface(const H_GUID &iid, void **out)
{
    if (!out)
        return E_POINTER;
    if (iid == IID_IUnknown)
        *out = static_cast<IUnknown *>(this);
    else if (iid == IID_IMPPortInformation)
        *out = static_cast<IMPPortInformation *>(m_information.get());
    else if (iid == IID_IMPPortAssignment)
        *out = static_cast<IMPPortAssignment *>(m_assignment.get());
    else if (iid == IID_IConnectionPointContainer)
        *out = static_cast<IConnectionPointContainer *>(m_container.get());
    else
        *out = nullptr;
    return *out ? S_OK : E_NOINTERFACE;
}

IMPAsyncOutput *THostPorts::output()
{
    return m_output.get();
}

void THostPorts::setEventFilter(IMPEventFilter *filter)
{
    if (filter)
        filter->AddRef();
    IMPEventFilter *old = nullptr;
    {
        QMutexLocker lock(&m_filterLock);
        old = std::exchange(m_filter, filter);
    }
    if (old)
        old->Release();
}

QList<TMIDIPortEntry> THostPorts::choices(TMIDIDirection direction) const
{
    QList<TMIDIPortEntry> ports = m_watcher.ports(direction);
    // The editor's own ports (its ends of the link, on the process's JACK client) are no choice for
    // the console's: they are left out.
    const QString own = m_watcher.api() == TMIDIApi::Jack ? TMIDIPortList::jackClientName() : QString();
    if (!own.isEmpty())
        ports.removeIf([&](const TMIDIPortEntry &entry) { return entry.name.startsWith(own + QLatin1Char(':')); });
    return ports;
}

QUuid THostPorts::identityOf(const QString &name, TMIDIDirection direction) const
{
    QUuid suffixMatch;
    int suffixMatches = 0;
    for (const TMIDIPortEntry &entry : choices(direction)) {
        if (entry.name == name)
            return entry.identity;
        if (entry.name.endsWith(name)) {
            suffixMatch = entry.identity;
            ++suffixMatches;
        }
    }
    if (suffixMatches == 1)
        return suffixMatch;
    return TMIDIPortList::identity(m_watcher.api(), direction, name);
}

QString THostPorts::listedName(const QString &name, TMIDIDirection direction) const
{
    const QUuid id = identityOf(name, direction);
    for (const TMIDIPortEntry &entry : choices(direction))
        if (entry.identity == id)
            return entry.name;
    return name;
}

void THostPorts::keepChoice(const QUuid &input, const QUuid &output, const QString &inputName,
                            const QString &outputName)
{
    QSettings settings(QSettings::UserScope, QString::fromLatin1(NS_Utilities::kSettingsOrganisation),
                       QStringLiteral("kalo"));
    if (!input.isNull()) {
        settings.setValue(kInputPortKey, input.toString());
        settings.setValue(kInputNameKey, inputName);
    }
    if (!output.isNull()) {
        settings.setValue(kOutputPortKey, output.toString());
        settings.setValue(kOutputNameKey, outputName);
    }
    settings.sync();
}

std::uint32_t THostPorts::numberOf(const QUuid &identity)
{
    auto it = m_numbers.constFind(identity);
    if (it == m_numbers.constEnd())
        it = m_numbers.insert(identity, std::uint32_t(m_numbers.size() + 1));
    return it.value();
}

HRes THostPorts::fillPortList(bool output, void *record)
{
    auto *list = static_cast<tagMPPORTLIST *>(record);
    if (!list)
        return E_POINTER;
    const QList<TMIDIPortEntry> ports = choices(output ? TMIDIDirection::Output : TMIDIDirection::Input);
    list->count = 0;
    list->entries = nullptr;
    if (ports.isEmpty())
        return S_OK;
    auto *entries = static_cast<tagMPPORTENTRY *>(std::calloc(std::size_t(ports.size()), sizeof(tagMPPORTENTRY)));
    if (!entries)
        return E_OUTOFMEMORY;
    for (qsizetype i = 0; i < ports.size(); ++i) {
        const QString &name = ports[i].name;
        auto *text = static_cast<char16_t *>(std::malloc(sizeof(char16_t) * std::size_t(name.size() + 1)));
        if (!text) {
            for (qsizetype j = 0; j < i; ++j)
                std::free(entries[j].name);
            std::free(entries);
            return E_OUTOFMEMORY;
        }
        std::memcpy(text, name.utf16(), sizeof(char16_t) * std::size_t(name.size()));
        text[name.size()] = 0;
        entries[i].number = numberOf(ports[i].identity);
        entries[i].id = H_GUID::fromUuid(ports[i].identity);
        entries[i].name = text;
    }
    list->entries = entries;
    list->count = std::uint32_t(ports.size());
    return S_OK;
}

HRes THostPorts::assign(std::int32_t operation, const H_GUID *port)
{
    if (!port)
        return E_POINTER;
    emit linkActivity();
    const QUuid id = port->toUuid();
    PortThread *ports = m_ports.get();
    // The same steps for the output and the input port. A close is waited for a short time: it
    // goes on alone when the MIDI system holds it up.
    const auto release = [&id, ports](auto *midiPort, QUuid &opened, std::atomic<std::uint32_t> &number) {
        if (opened.isNull() || opened != id)
            return;
        number = 0;
        opened = QUuid();
        ports->run([midiPort] { midiPort->close(); }, kCloseWaitMs);
    };
    // An open that does not end in time fails, and the port is closed again once it has opened.
    const auto open = [&id, this, ports](auto *midiPort, QUuid &opened, std::atomic<std::uint32_t> &number) {
        number = 0;
        opened = QUuid();
        auto result = std::make_shared<HRes>(E_FAIL);
        if (!ports->run([midiPort, result, id] { *result = midiPort->open(id); }, kOpenWaitMs)) {
            ports->run([midiPort] { midiPort->close(); }, 0);
            return E_FAIL;
        }
        if (SUCCEEDED(*result)) {
            opened = id;
            number = numberOf(id);
        }
        return *result;
    };
    if (operation == kMPPortRelease) {
        release(&ports->out, m_outIdentity, m_outNumber);
        release(&ports->in, m_inIdentity, m_inNumber);
        return S_OK;
    }
    if (operation != kMPPortAssign && operation != kMPPortChange)
        return E_INVALIDARG;
    if (m_watcher.find(id, TMIDIDirection::Output).index >= 0)
        return open(&ports->out, m_outIdentity, m_outNumber);
    if (m_watcher.find(id, TMIDIDirection::Input).index >= 0)
        return open(&ports->in, m_inIdentity, m_inNumber);
    return E_INVALIDARG;
}

HRes THostPorts::send(const tagMPEVENT *events, std::uint32_t count)
{
    if (!events)
        return E_POINTER;
    for (std::uint32_t i = 0; i < count; ++i) {
        const tagMPEVENT &event = events[i];
        if (event.type != kMPEventSysEx)
            continue; // the editor sends SysEx only
        const std::uint32_t port = m_outNumber.load();
        if (port == 0 || event.port != port || !event.data || event.length == 0)
            return E_FAIL;
        QByteArray message(1, char(0xF0));
        message.append(static_cast<const char *>(event.data), qsizetype(event.length));
        if (FAILED(m_ports->out.send(message)))
            return E_FAIL;
    }
    return S_OK;
}

void THostPorts::deliver(const QByteArray &message)
{
    if (message.size() < 2 || std::uint8_t(message[0]) != 0xF0)
        return;
    if (!m_activityPosted.exchange(true))
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_activityPosted.store(false);
                emit linkActivity();
            },
            Qt::QueuedConnection);
    QMutexLocker lock(&m_filterLock);
    if (!m_filter)
        return;
    TOneEventQueue queue(message, m_inNumber.load());
    tagMPQSTATUS status;
    status.flags = kMPQueueProcessEvents;
    m_filter->MPOnEvents(&queue, status);
}

void THostPorts::notifyPortsChanged()
{
    emit linkActivity();
    if (!m_sink)
        return;
    void *out = nullptr;
    if (m_sink->QueryInterface(IID_IMPNotificationSink, &out) != S_OK || !out)
        return;
    auto *sink = static_cast<IMPNotificationSink *>(out);
    tagMPMSG message;
    message.msgId = MPMSG_PortsChanged;
    sink->MPNotify(message);
    sink->Release();
}
