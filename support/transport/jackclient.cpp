// JackClient: the process's one JACK client, which carries every JACK port, query and notice of the process.
#include "transport/jackclient_p.h"

#include <QtCore/QCoreApplication>

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <iterator>
#include <cstdlib>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace TransportPrivate {

// The name asked for when none was set: KALO_JACK_CLIENT_NAME when it holds a name, else the
// program's. The same on every start, so that others find the editor's ports again.
static QString defaultClientName()
{
    const QString chosen = qEnvironmentVariable("KALO_JACK_CLIENT_NAME").trimmed();
    if (JackClient::isClientName(chosen))
        return chosen;
    const QString program = QCoreApplication::applicationName();
    return JackClient::isClientName(program) ? program : QStringLiteral("kalo");
}

// `name` as the server is asked for it: in UTF-8, cut to the longest name to which JACK can still
// add "-01" for a second client, at the start of a character (a name cut inside one comes back
// with U+FFFD in every port name, by which nobody can open the port).
static QByteArray askedName(const QString &name)
{
    QByteArray bytes = name.toUtf8();
    qsizetype end = qMin(bytes.size(), qsizetype(JackClient::nameLimit()));
    while (end > 0 && end < bytes.size() && (uchar(bytes[end]) & 0xC0) == 0x80)
        --end; // a continuation byte: the cut would split its character
    bytes.truncate(end);
    return bytes;
}

namespace {

// The ports the process callback serves. Never changed once published: a change publishes a
// copy.
struct PortList
{
    std::vector<JackClient::Port *> ports;
};

const PortList kNoPorts;

void sleepBriefly()
{
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// Keeps SIGPIPE off the calling thread while it talks to the server, and off the threads libjack
// starts meanwhile (they take the mask of the thread that starts them): libjack writes to the
// server's socket without asking for an error instead, so a server that went a moment before
// would end the process. A SIGPIPE raised meanwhile is taken and dropped.
class QuietPipe
{
public:
    QuietPipe()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_before);
    }
    ~QuietPipe()
    {
        if (sigismember(&m_before, SIGPIPE))
            return; // it was kept off before: it stays so
        sigset_t pending;
        sigpending(&pending);
        if (sigismember(&pending, SIGPIPE)) {
            const timespec now{0, 0};
            sigtimedwait(&m_pipe, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &m_before, nullptr);
    }
    Q_DISABLE_COPY(QuietPipe)

private:
    sigset_t m_pipe;
    sigset_t m_before;
};

} // namespace

struct JackClient::State
{
    // One client opened on a server, handed to its callbacks. Never freed: the client's threads
    // may run until the process ends, long after its server went (a few bytes per server start).
    struct Session
    {
        State *state = nullptr;
        jack_client_t *client = nullptr;
        const Session *before = nullptr; // the one it followed, kept with it
        // Set once the client runs; cleared when its server tells of its end or the exit closes it.
        std::atomic<bool> alive{false};
        // What its process callback has passed: one added as it begins and one as it ends (odd
        // while it runs). Its own, so that a callback of a client whose server went, which may
        // still be in its last cycle, does not disturb the count of the client that followed.
        std::atomic<quint64> passes{0};
        // Calls under way into this client (see Use).
        std::atomic<int> users{0};
    };

    std::mutex openLock; // held while the client is opened; guards `name`
    QString name;
    mutable std::mutex gotLock; // guards `got`, never held while the server is asked
    QString got;                // the name the open client got, empty while none is open
    // The client last opened (null before the first), whose callback serves `list`; it changes
    // only together with the list, under `listLock`, and only once it is no longer alive.
    std::atomic<Session *> current{nullptr};
    // Set once the process has begun to end: no client opens any more.
    std::atomic<bool> closing{false};
    // Calls under way into the client (see Use); the exit closes the client only when there are none.
    std::atomic<int> users{0};
    // Held around every request to the server through the open client (registering,
    // unregistering, connecting a port): libjack writes a request to the client's one channel in
    // pieces and does not keep two threads' requests apart, so the server would read a mixture.
    std::mutex requestLock;

    // The port list of the process callback; it holds ports of the current client only.
    // `listLock` is held by whoever publishes a new list, never by the callback.
    std::mutex listLock;
    std::atomic<const PortList *> list{new PortList};

    std::atomic<Notice> notice{nullptr};
    std::atomic<void *> noticeContext{nullptr};

    // A call into the client: while one is held, the exit does not close the client. `session`
    // and its `client` are taken together; null when no server answers or the process is ending
    // (and when `open` is false and the client is not open).
    struct Use
    {
        explicit Use(State *state, bool open = true);
        ~Use();
        Q_DISABLE_COPY(Use)
        State *const state;
        Session *session = nullptr;
        jack_client_t *client = nullptr;
    };
    // A request to the server through the open client, held while it is made.
    struct Request
    {
        explicit Request(State *state) : lock(state->requestLock) {}
        std::lock_guard<std::mutex> lock;
        QuietPipe quiet;
    };

    Session *acquire();
    // `listLock` held: makes `fresh` the callback's list; returns the old one for retire().
    const PortList *publish(const PortList *fresh);
    // Frees `old` (and `gone`, ports no list holds any more) once the callback of `reader`, the
    // client whose list held them, has passed, waiting for that until `deadline`; a callback that
    // does not pass by then (its thread stopped inside libjack) leaves them unfreed.
    void retire(const Session *reader, const PortList *old, const std::vector<Port *> &gone,
                std::chrono::steady_clock::time_point deadline);
    static bool waitForPass(const Session *reader, std::chrono::steady_clock::time_point deadline);
    void tell();
    static void closeAtExit();
    static void destroy(Port *port);
    static int process(jack_nframes_t frames, void *self);
    static void shutDown(jack_status_t, const char *, void *self);
    static void portRegistered(jack_port_id_t, int, void *self);
    static void portRenamed(jack_port_id_t, const char *, const char *, void *self);
};

struct JackClient::Port
{
    jack_port_t *port = nullptr;
    const State::Session *session = nullptr; // of the client that carries it
    bool input = false;
    Receive receive = nullptr;
    void *owner = nullptr;
    jack_ringbuffer_t *queue = nullptr; // an output's events, each as its size and its bytes

    // An output's counts of events: queued by write(); taken from the queue by the process
    // callback (its own, sent or dropped); taken in cycles that are over (the callback publishes
    // its count as each cycle begins); dropped since they fit no empty port buffer.
    std::atomic<quint64> written{0};
    quint64 taken = 0;
    std::atomic<quint64> carried{0};
    std::atomic<quint64> dropped{0};
    // 0 while open; closePort sets kClearing once the queue went out: the callback then sends
    // nothing more, clears the port's buffer and sets kCleared.
    std::atomic<int> closing{0};
    static constexpr int kClearing = 1;
    static constexpr int kCleared = 2;
};

JackClient::State::Use::Use(State *state, bool open) : state(state)
{
    state->users.fetch_add(1);
    if (state->closing.load())
        return; // the exit waits for no call that begins after it
    Session *taken = open ? state->acquire() : state->current.load();
    if (!taken)
        return;
    // Counted before it is found alive: a client that opens once the server went waits for the
    // calls into the old one that began before (see acquire()).
    taken->users.fetch_add(1);
    if (taken->alive.load()) {
        session = taken;
        client = taken->client;
    } else {
        taken->users.fetch_sub(1);
    }
}

JackClient::State::Use::~Use()
{
    if (session)
        session->users.fetch_sub(1);
    state->users.fetch_sub(1);
}

void JackClient::State::tell()
{
    if (Notice told = notice.load())
        told(noticeContext.load());
}

// The callbacks are handed their client's Session: a late notice of a client whose server went
// does not touch the one that followed.
void JackClient::State::shutDown(jack_status_t, const char *, void *self)
{
    auto *session = static_cast<Session *>(self);
    session->alive.store(false);
    session->state->tell();
}

void JackClient::State::portRegistered(jack_port_id_t, int, void *self)
{
    static_cast<Session *>(self)->state->tell();
}

void JackClient::State::portRenamed(jack_port_id_t, const char *, const char *, void *self)
{
    static_cast<Session *>(self)->state->tell();
}

// The server's process thread, which must not wait: what reached each input goes to its
// receiver; each output takes whole events from its queue while its buffer has room. An event
// that does not fit even an empty buffer would wait for ever: it is dropped and counted.
int JackClient::State::process(jack_nframes_t frames, void *self)
{
    auto *session = static_cast<Session *>(self);
    State *state = session->state;
    session->passes.fetch_add(1);
    // A client whose server went may be called once more, when the list may be its successor's:
    // it leaves the list alone. (A successor takes `current` before it publishes its first list,
    // so a callback that finds that list finds itself no longer current.)
    const PortList *list = state->list.load();
    if (state->current.load() != session)
        list = &kNoPorts;
    for (Port *port : list->ports) {
        if (!port->input)
            port->carried.store(port->taken); // the cycle that took them is over
        void *buffer = jack_port_get_buffer(port->port, frames);
        if (!buffer)
            continue;
        if (port->input) {
            const jack_nframes_t count = jack_midi_get_event_count(buffer);
            for (jack_nframes_t i = 0; i < count; ++i) {
                jack_midi_event_t event;
                if (jack_midi_event_get(&event, buffer, i) != 0 || event.size == 0)
                    continue;
                if (event.size == 1 && event.buffer[0] >= 0xF8)
                    continue; // timing clock, active sensing and the like
                port->receive(port->owner, event.buffer, event.size);
            }
            continue;
        }
        jack_midi_clear_buffer(buffer);
        if (port->closing.load() != 0) {
            port->closing.store(Port::kCleared);
            continue;
        }
        bool wroteAny = false;
        for (;;) {
            std::uint32_t size = 0;
            const std::size_t ready = jack_ringbuffer_read_space(port->queue);
            if (ready < sizeof size)
                break;
            jack_ringbuffer_peek(port->queue, reinterpret_cast<char *>(&size), sizeof size);
            if (ready < sizeof size + size)
                break; // the writer is still at it
            jack_midi_data_t *out = jack_midi_event_reserve(buffer, 0, size);
            if (!out && wroteAny)
                break; // the rest goes next cycle
            jack_ringbuffer_read_advance(port->queue, sizeof size);
            if (out) {
                jack_ringbuffer_read(port->queue, reinterpret_cast<char *>(out), size);
            } else {
                jack_ringbuffer_read_advance(port->queue, size);
                port->dropped.fetch_add(1);
            }
            ++port->taken;
            wroteAny = true;
        }
    }
    session->passes.fetch_add(1);
    return 0;
}

const PortList *JackClient::State::publish(const PortList *fresh)
{
    return list.exchange(fresh);
}

bool JackClient::State::waitForPass(const Session *reader, std::chrono::steady_clock::time_point deadline)
{
    // The callback adds to `passes` before it reads the list: when the count is even after the
    // list was exchanged, a callback that begins later reads the new list.
    const quint64 seen = reader->passes.load();
    if (seen % 2 == 0)
        return true;
    while (reader->passes.load() == seen) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        sleepBriefly();
    }
    return true;
}

void JackClient::State::retire(const Session *reader, const PortList *old, const std::vector<Port *> &gone,
                               std::chrono::steady_clock::time_point deadline)
{
    // The callback of a client whose server went that has not passed within a second never will
    // (libjack stopped its thread in the cycle): no one waits longer for it.
    if (!reader->alive.load())
        deadline = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::seconds(1));
    if (!waitForPass(reader, deadline))
        return;
    delete old;
    for (Port *port : gone)
        destroy(port);
}

void JackClient::State::destroy(Port *port)
{
    if (port->queue)
        jack_ringbuffer_free(port->queue);
    delete port;
}

// Called inside a Use only, so the exit waits for an open under way and then closes what it
// opened.
JackClient::State::Session *JackClient::State::acquire()
{
    Session *open = current.load();
    if (open && open->alive.load())
        return open;
    std::lock_guard<std::mutex> guard(openLock);
    open = current.load();
    if (open && open->alive.load())
        return open;
    // A client that opens makes libjack unmap what the process still maps of a client whose
    // server went: a call into that one still under way (it fails soon) is waited for first, or
    // nothing opens now.
    const auto callsDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (open && open->users.load() > 0) {
        if (std::chrono::steady_clock::now() >= callsDeadline)
            return nullptr;
        sleepBriefly();
    }
    // A client whose server went away is left as it is (see the class comment); its ports went
    // with it, and their owners find them gone.
    if (name.isEmpty())
        name = defaultClientName();
    const QByteArray asked = askedName(name);
    jack_status_t status{};
    if (closing.load())
        return nullptr;
    const QuietPipe quiet; // a new client talks to the server through a channel of its own
    jack_client_t *fresh = jack_client_open(asked.constData(), JackNoStartServer, &status);
    if (!fresh)
        return nullptr;
    if (closing.load()) {
        // The exit began meanwhile and waits for this call: nothing else closes now.
        jack_client_close(fresh);
        return nullptr;
    }
    auto *session = new Session;
    session->state = this;
    session->client = fresh;
    Session *gone = nullptr;
    const PortList *old = nullptr;
    {
        std::lock_guard<std::mutex> ports(listLock);
        gone = current.exchange(session); // before the list: see process()
        old = publish(new PortList);
    }
    session->before = gone;
    // The old ports went with their server; their owners close them. The callback of the client
    // that went may still be in the cycle it was in when the server went: the old list goes once
    // that callback has passed (none of the new client runs yet), or stays.
    if (gone)
        retire(gone, old, {}, std::chrono::steady_clock::now() + std::chrono::seconds(1));
    else
        delete old;
    jack_set_process_callback(fresh, &State::process, session);
    jack_on_info_shutdown(fresh, &State::shutDown, session);
    jack_set_port_registration_callback(fresh, &State::portRegistered, session);
    jack_set_port_rename_callback(fresh, &State::portRenamed, session);
    if (jack_activate(fresh) != 0)
        return nullptr; // left as it is, as a client whose server went
    {
        std::lock_guard<std::mutex> guard(gotLock);
        got = QString::fromUtf8(jack_get_client_name(fresh));
    }
    session->alive.store(true);
    static std::once_flag once;
    std::call_once(once, [] { std::atexit(&State::closeAtExit); });
    return session;
}

// A process that ends with its client open leaves a synchronous server waiting for that client
// in every cycle until it finds the client gone, seconds later: the client is closed at exit.
// From then on no client opens (libjack crashes a process that opens a client while another of it
// closes); calls under way are waited for, since a call into a closed client crashes too. A
// server that does not answer does not hold the exit up for more than kExitCloseWaitMs for the
// calls under way (one still under way then leaves the client open) and as long again for the
// close.
void JackClient::State::closeAtExit()
{
    constexpr int kExitCloseWaitMs = 300;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kExitCloseWaitMs);
    State *s = instance().state();
    s->closing.store(true);
    while (s->users.load() > 0) {
        if (std::chrono::steady_clock::now() >= deadline)
            return;
        sleepBriefly();
    }
    Session *open = s->current.load();
    if (!open || !open->alive.exchange(false))
        return;
    deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kExitCloseWaitMs);
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([client = open->client, done] {
        const QuietPipe quiet;
        jack_deactivate(client);
        jack_client_close(client);
        done->set_value();
    }).detach();
    finished.wait_until(deadline);
}

JackClient &JackClient::instance()
{
    static JackClient client;
    return client;
}

JackClient::State *JackClient::state()
{
    // Never destroyed: the client's threads may still run while the process ends.
    static State *const s = new State;
    return s;
}

void JackClient::setName(const QString &name)
{
    State *s = instance().state();
    std::lock_guard<std::mutex> guard(s->openLock);
    s->name = name;
}

bool JackClient::isClientName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char(':'));
}

int JackClient::nameLimit()
{
    // JACK adds "-01" only while the name with it and its closing NUL stays under
    // jack_client_name_size() (65 here: names of 60 bytes get "-01", of 61 none, by trying).
    return jack_client_name_size() - 5;
}

QString JackClient::openName()
{
    State *s = state();
    std::lock_guard<std::mutex> guard(s->gotLock);
    const State::Session *open = s->current.load();
    return open && open->alive.load() ? s->got : QString();
}

bool JackClient::available()
{
    State::Use use(state());
    return use.client != nullptr;
}

QString JackClient::clientName()
{
    State::Use use(state());
    return use.client ? QString::fromUtf8(jack_get_client_name(use.client)) : QString();
}

bool JackClient::period(std::uint32_t *frames, std::uint32_t *sampleRate)
{
    State::Use use(state(), false);
    jack_client_t *client = use.client;
    if (!client)
        return false;
    if (frames)
        *frames = jack_get_buffer_size(client);
    if (sampleRate)
        *sampleRate = jack_get_sample_rate(client);
    return true;
}

bool JackClient::cycleStart(std::uint32_t *frames)
{
    State::Use use(state(), false);
    jack_client_t *client = use.client;
    jack_nframes_t current = 0;
    jack_time_t currentUsecs = 0, nextUsecs = 0;
    float periodUsecs = 0;
    if (!client || jack_get_cycle_times(client, &current, &currentUsecs, &nextUsecs, &periodUsecs) != 0)
        return false;
    *frames = current;
    return true;
}

bool JackClient::waitForCycles(int timeoutMs)
{
    std::uint32_t start = 0, length = 0;
    if (!period(&length, nullptr) || length == 0 || !cycleStart(&start))
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::uint32_t now = start;
    while (now - start < 3 * length && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!cycleStart(&now))
            return false;
    }
    return now - start >= 3 * length; // the frame time wraps around
}

QList<TMIDIPortEntry> JackClient::ports(TMIDIDirection direction, bool *ok)
{
    QList<TMIDIPortEntry> entries;
    State::Use use(state());
    jack_client_t *client = use.client;
    if (ok)
        *ok = client != nullptr;
    if (!client)
        return entries;
    const unsigned long flags = direction == TMIDIDirection::Input ? JackPortIsOutput : JackPortIsInput;
    const char **names = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, flags);
    for (int i = 0; names && names[i]; ++i) {
        const QString name = QString::fromUtf8(names[i]);
        entries.append({TMIDIPortList::identity(TMIDIApi::Jack, direction, name), name, direction, i});
    }
    if (names)
        jack_free(names);
    return entries;
}

void JackClient::setWatcher(Notice notice, void *context)
{
    State *s = state();
    s->noticeContext.store(context);
    s->notice.store(notice);
}

JackClient::Port *JackClient::openPort(const QString &name, bool input, Receive receive, void *owner,
                                       QString *fullName)
{
    State *s = state();
    State::Use use(s);
    jack_client_t *client = use.client;
    if (!client || name.isEmpty() || (input && !receive))
        return nullptr;
    const QString prefix = QString::fromUtf8(jack_get_client_name(client)) + QLatin1Char(':');
    const unsigned long flags = input ? JackPortIsInput : JackPortIsOutput;
    jack_port_t *registered = nullptr;
    for (int n = 0; n < 100 && !registered; ++n) {
        const QString candidate =
            n == 0 ? name : QStringLiteral("%1-%2").arg(name).arg(n, 2, 10, QLatin1Char('0'));
        const State::Request request(s);
        if (jack_port_by_name(client, (prefix + candidate).toUtf8().constData()))
            continue;
        registered = jack_port_register(client, candidate.toUtf8().constData(), JACK_DEFAULT_MIDI_TYPE, flags, 0);
    }
    if (!registered)
        return nullptr;
    auto *port = new Port;
    port->port = registered;
    port->session = use.session;
    port->input = input;
    port->receive = receive;
    port->owner = owner;
    if (!input) {
        port->queue = jack_ringbuffer_create(kQueueBytes);
        if (!port->queue) {
            const State::Request request(s);
            jack_port_unregister(client, registered);
            delete port;
            return nullptr;
        }
    }
    if (fullName)
        *fullName = QString::fromUtf8(jack_port_name(registered));
    // The new list is made before the lock; the callback reads the lists without it.
    auto *fresh = new PortList;
    const PortList *old = nullptr;
    {
        std::lock_guard<std::mutex> guard(s->listLock);
        if (s->current.load() == use.session) {
            fresh->ports = s->list.load()->ports;
            fresh->ports.push_back(port);
            old = s->publish(fresh);
        }
    }
    if (!old) {
        // The server went while the port was made, and another client followed: it went with it.
        delete fresh;
        State::destroy(port);
        return nullptr;
    }
    s->retire(use.session, old, {}, std::chrono::steady_clock::now() + std::chrono::seconds(1));
    return port;
}

void JackClient::closePort(Port *port, int timeoutMs)
{
    if (!port)
        return;
    State *s = state();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(qMax(timeoutMs, 0));
    const State::Session *session = port->session;
    if (!port->input) {
        // Out with what is queued, then one cycle that clears the buffer: a port that leaves the
        // callback keeps what its buffer last held, and the server would present that again.
        // (delivered() fails once the port's client went.)
        while (delivered(port) == ERROR_BUSY && std::chrono::steady_clock::now() < deadline)
            sleepBriefly();
        port->closing.store(Port::kClearing);
        while (session->alive.load() && port->closing.load() != Port::kCleared
               && std::chrono::steady_clock::now() < deadline)
            sleepBriefly();
    }
    auto *fresh = new PortList;
    const PortList *old = nullptr;
    {
        std::lock_guard<std::mutex> guard(s->listLock);
        const std::vector<Port *> &ports = s->list.load()->ports;
        if (std::find(ports.begin(), ports.end(), port) != ports.end()) {
            std::remove_copy(ports.begin(), ports.end(), std::back_inserter(fresh->ports), port);
            old = s->publish(fresh);
        }
    }
    if (!old)
        delete fresh; // a port of a client that went: no list holds it any more
    jack_port_t *registered = port->port;
    // A port of a client that went is in no list, but the callback of that client may still be
    // reading the list it was in: it goes, like a list, once that callback has passed.
    s->retire(session, old, {port}, deadline);
    if (s->current.load() != session)
        return;
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    // It may outlive the wait: it makes its call only while the client is open and the exit waits
    // for it.
    std::thread([s, registered, session, done] {
        State::Use use(s, false);
        if (use.session == session) {
            const State::Request request(s);
            jack_port_unregister(use.client, registered);
        }
        done->set_value();
    }).detach();
    finished.wait_until(deadline);
}

HRes JackClient::connect(Port *port, const QString &other, int timeoutMs)
{
    State *s = state();
    State::Use use(s);
    jack_client_t *client = use.client;
    if (!client || !port || port->session != use.session)
        return E_FAIL;
    const QByteArray otherName = other.toUtf8();
    if (!jack_port_by_name(client, otherName.constData()))
        return E_INVALIDARG;
    const char *own = jack_port_name(port->port);
    const char *source = port->input ? otherName.constData() : own;
    const char *destination = port->input ? own : otherName.constData();
    int connected = 0;
    {
        const State::Request request(s);
        connected = jack_connect(client, source, destination);
    }
    if (connected != 0 && connected != EEXIST)
        return jack_port_by_name(client, otherName.constData()) ? E_FAIL : E_INVALIDARG;
    return waitForCycles(timeoutMs) ? S_OK : E_FAIL;
}

HRes JackClient::write(Port *port, const std::uint8_t *data, std::size_t size)
{
    // A client is alive only while it is the current one.
    if (!port || !port->queue || size == 0 || size > kMaxEventBytes || !port->session->alive.load())
        return E_FAIL;
    const auto length = std::uint32_t(size);
    if (jack_ringbuffer_write_space(port->queue) < sizeof length + size)
        return ERROR_BUSY;
    // The size goes first: the process callback takes an event only once all of it is there.
    jack_ringbuffer_write(port->queue, reinterpret_cast<const char *>(&length), sizeof length);
    jack_ringbuffer_write(port->queue, reinterpret_cast<const char *>(data), size);
    port->written.fetch_add(1);
    return S_OK;
}

HRes JackClient::delivered(Port *port)
{
    if (!port || !port->queue || !port->session->alive.load())
        return E_FAIL;
    return port->carried.load() == port->written.load() ? S_OK : ERROR_BUSY;
}

quint64 JackClient::dropped(Port *port)
{
    if (!port)
        return 0;
    const quint64 lost = port->session->alive.load() ? 0 : port->written.load() - port->carried.load();
    return port->dropped.load() + lost;
}

} // namespace TransportPrivate
