// TMIDIPortWatcher: the MIDI port lists as the MIDI system announces them, handed to one thread as signals.
#include "transport/tmidiportwatcher.h"

#include "transport/jackclient_p.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

#include <alsa/asoundlib.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The watch of one MIDI system's ports for the process, with its own thread: JACK's through the
// process's one JACK client, the ALSA sequencer's through a handle of its own. Made on first use
// and never destroyed: a thread that stalls inside the MIDI system must not be waited for.
//
// Thread: the monitor's own thread talks to the MIDI system and publishes readings; the JACK
// notification thread only wakes it; subscribe, unsubscribe, reading and wake from any thread.
class TMIDIPortMonitor
{
public:
    struct Reading
    {
        QList<TMIDIPortEntry> inputs;
        QList<TMIDIPortEntry> outputs;
        bool available = false;
        quint64 generation = 0; // 0 until the first reading
    };

    static TMIDIPortMonitor &of(TMIDIApi api)
    {
        static std::once_flag once[2];
        static TMIDIPortMonitor *monitors[2] = {nullptr, nullptr};
        const int i = api == TMIDIApi::Jack ? 0 : 1;
        std::call_once(once[i], [&] { monitors[i] = new TMIDIPortMonitor(api); });
        return *monitors[i];
    }

    // From the call on, `watcher` is handed every new reading as a queued call of take(true).
    void subscribe(TMIDIPortWatcher *watcher)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_subscribers.push_back(watcher);
    }
    // Once it returns, no call is queued for `watcher` any more (the queued ones go with it).
    void unsubscribe(TMIDIPortWatcher *watcher)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_subscribers.erase(std::remove(m_subscribers.begin(), m_subscribers.end(), watcher), m_subscribers.end());
    }
    // Waits at most `timeoutMs` for the first reading; false when there is none yet.
    bool waitForReading(int timeoutMs)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_published.wait_for(guard, std::chrono::milliseconds(qMax(timeoutMs, 0)),
                                    [this] { return m_last.generation > 0; });
    }
    Reading reading() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_last;
    }
    // Makes the monitor read the lists again. Async-signal-safe and lock-free: the JACK
    // notification thread calls it.
    void wake()
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
    }

private:
    explicit TMIDIPortMonitor(TMIDIApi api) : m_api(api)
    {
        m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        std::thread([this] { m_api == TMIDIApi::Jack ? runJack() : runAlsa(); }).detach();
    }

    void publish(QList<TMIDIPortEntry> inputs, QList<TMIDIPortEntry> outputs, bool available);
    // Waits for a wake or for one of `more` to be readable (true), or `timeoutMs` (-1: for
    // ever). Monitor thread.
    bool waitForWake(int timeoutMs, const std::vector<pollfd> &more = {});
    void runJack();
    void runAlsa();

    static void jackNotice(void *self);

    const TMIDIApi m_api;
    int m_wake = -1;

    mutable std::mutex m_lock; // guards everything below
    std::condition_variable m_published;
    std::vector<TMIDIPortWatcher *> m_subscribers;
    Reading m_last;
};

void TMIDIPortMonitor::publish(QList<TMIDIPortEntry> inputs, QList<TMIDIPortEntry> outputs, bool available)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_last.generation > 0 && m_last.inputs == inputs && m_last.outputs == outputs && m_last.available == available)
        return;
    m_last.inputs = std::move(inputs);
    m_last.outputs = std::move(outputs);
    m_last.available = available;
    ++m_last.generation;
    m_published.notify_all();
    for (TMIDIPortWatcher *watcher : m_subscribers)
        QMetaObject::invokeMethod(watcher, [watcher] { watcher->take(true); }, Qt::QueuedConnection);
}

bool TMIDIPortMonitor::waitForWake(int timeoutMs, const std::vector<pollfd> &more)
{
    std::vector<pollfd> fds{{m_wake, POLLIN, 0}};
    fds.insert(fds.end(), more.begin(), more.end());
    int ready = 0;
    do {
        ready = ::poll(fds.data(), nfds_t(fds.size()), timeoutMs);
    } while (ready < 0 && errno == EINTR);
    std::uint64_t count = 0;
    if (ready > 0 && (fds[0].revents & POLLIN))
        [[maybe_unused]] const ssize_t n = ::read(m_wake, &count, sizeof count);
    return ready > 0;
}

void TMIDIPortMonitor::jackNotice(void *self)
{
    static_cast<TMIDIPortMonitor *>(self)->wake();
}

void TMIDIPortMonitor::runJack()
{
    // Without a server, it is asked again after 1, 2, 4 and then every 8 seconds.
    constexpr int kFirstRetryMs = 1000;
    constexpr int kLastRetryMs = 8000;
    int retryMs = kFirstRetryMs;
    TransportPrivate::JackClient &jack = TransportPrivate::JackClient::instance();
    jack.setWatcher(&TMIDIPortMonitor::jackNotice, this);
    for (;;) {
        bool inputs = false, outputs = false;
        QList<TMIDIPortEntry> in = jack.ports(TMIDIDirection::Input, &inputs);
        QList<TMIDIPortEntry> out = jack.ports(TMIDIDirection::Output, &outputs);
        const bool available = inputs && outputs;
        publish(std::move(in), std::move(out), available);
        if (available) {
            retryMs = kFirstRetryMs;
            waitForWake(-1);
        } else {
            waitForWake(retryMs);
            retryMs = qMin(retryMs * 2, kLastRetryMs);
        }
    }
}

void TMIDIPortMonitor::runAlsa()
{
    snd_seq_t *seq = nullptr;
    // Without a sequencer (no such device) nothing is listed; a refresh answers the same.
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0) {
        for (;;) {
            publish({}, {}, false);
            waitForWake(-1);
        }
    }
    snd_seq_set_client_name(seq, "kalo-ports");
    const int port = snd_seq_create_simple_port(seq, "announcements", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT,
                                                SND_SEQ_PORT_TYPE_APPLICATION);
    if (port >= 0)
        snd_seq_connect_from(seq, port, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
    std::vector<pollfd> fds(std::size_t(qMax(snd_seq_poll_descriptors_count(seq, POLLIN), 0)));
    if (!fds.empty())
        snd_seq_poll_descriptors(seq, fds.data(), unsigned(fds.size()), POLLIN);
    TMIDIPortList list(TMIDIApi::Alsa); // RtMidi's own sequencer handles, kept on this thread
    for (;;) {
        HRes inputs = S_OK, outputs = S_OK;
        QList<TMIDIPortEntry> in = list.ports(TMIDIDirection::Input, &inputs);
        QList<TMIDIPortEntry> out = list.ports(TMIDIDirection::Output, &outputs);
        publish(std::move(in), std::move(out), SUCCEEDED(inputs) && SUCCEEDED(outputs));
        waitForWake(-1, fds);
        // Every announcement (a client or port that starts, ends or changes) is read and dropped:
        // the lists are read again once for all of them.
        snd_seq_event_t *event = nullptr;
        while (snd_seq_event_input(seq, &event) >= 0) {
        }
    }
}

TMIDIPortWatcher::TMIDIPortWatcher(TMIDIApi api, int firstReadingMs, QObject *parent) : QObject(parent), m_api(api)
{
    TMIDIPortMonitor &monitor = TMIDIPortMonitor::of(api);
    monitor.subscribe(this);
    monitor.waitForReading(firstReadingMs);
    take(false);
}

TMIDIPortWatcher::~TMIDIPortWatcher()
{
    TMIDIPortMonitor::of(m_api).unsubscribe(this);
}

TMIDIApi TMIDIPortWatcher::api() const
{
    return m_api;
}

bool TMIDIPortWatcher::isAvailable() const
{
    return m_available;
}

QList<TMIDIPortEntry> TMIDIPortWatcher::ports(TMIDIDirection direction) const
{
    return direction == TMIDIDirection::Input ? m_inputs : m_outputs;
}

TMIDIPortEntry TMIDIPortWatcher::find(const QUuid &identity, TMIDIDirection direction) const
{
    for (const TMIDIPortEntry &entry : ports(direction))
        if (entry.identity == identity)
            return entry;
    return {identity, QString(), direction, -1};
}

TMIDIApi TMIDIPortWatcher::defaultApi(int timeoutMs)
{
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> running = answer->get_future();
    std::thread([answer] { answer->set_value(TMIDIPortList::jackServerRunning()); }).detach();
    if (running.wait_for(std::chrono::milliseconds(qMax(timeoutMs, 0))) != std::future_status::ready)
        return TMIDIApi::Jack;
    return running.get() ? TMIDIApi::Jack : TMIDIApi::Alsa;
}

void TMIDIPortWatcher::refresh()
{
    TMIDIPortMonitor::of(m_api).wake();
}

static bool contains(const QList<TMIDIPortEntry> &entries, const QUuid &identity)
{
    return std::any_of(entries.cbegin(), entries.cend(),
                       [&identity](const TMIDIPortEntry &entry) { return entry.identity == identity; });
}

void TMIDIPortWatcher::take(bool report)
{
    const TMIDIPortMonitor::Reading reading = TMIDIPortMonitor::of(m_api).reading();
    if (reading.generation == m_generation)
        return;
    m_generation = reading.generation;
    m_available = reading.available;
    if (reading.inputs == m_inputs && reading.outputs == m_outputs)
        return;
    // The lists are replaced before any signal, so a receiver that asks sees the new state.
    const QList<TMIDIPortEntry> oldInputs = std::exchange(m_inputs, reading.inputs);
    const QList<TMIDIPortEntry> oldOutputs = std::exchange(m_outputs, reading.outputs);
    if (!report)
        return;
    for (const TMIDIPortEntry &entry : oldInputs)
        if (!contains(m_inputs, entry.identity))
            Q_EMIT portRemoved(entry);
    for (const TMIDIPortEntry &entry : oldOutputs)
        if (!contains(m_outputs, entry.identity))
            Q_EMIT portRemoved(entry);
    for (const TMIDIPortEntry &entry : m_inputs)
        if (!contains(oldInputs, entry.identity))
            Q_EMIT portAdded(entry);
    for (const TMIDIPortEntry &entry : m_outputs)
        if (!contains(oldOutputs, entry.identity))
            Q_EMIT portAdded(entry);
    Q_EMIT portsChanged();
}
