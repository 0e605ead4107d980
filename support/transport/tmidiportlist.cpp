// TMIDIPortList: the MIDI ports of one RtMidi system, each with an identity that survives renumbering.
#include "transport/tmidiportlist.h"

#include "transport/rtmidisupport_p.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>

#include <jack/jack.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace TransportPrivate {

void ErrorSink::callback(RtMidiError::Type, const std::string &text, void *userData)
{
    if (userData)
        static_cast<ErrorSink *>(userData)->set(QString::fromStdString(text));
}

void ErrorSink::set(const QString &text)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_last = text;
}

QString ErrorSink::last() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_last;
}

RtMidi::Api toRtMidi(TMIDIApi api)
{
    return api == TMIDIApi::Jack ? RtMidi::UNIX_JACK : RtMidi::LINUX_ALSA;
}

template <typename T>
static std::unique_ptr<T> make(TMIDIApi api, const QString &clientName, ErrorSink &sink)
{
    try {
        // The constructor reports without the sink (it throws); every later call uses it.
        auto midi = std::make_unique<T>(toRtMidi(api), clientName.toStdString());
        midi->setErrorCallback(&ErrorSink::callback, &sink);
        return midi;
    } catch (const RtMidiError &error) {
        sink.set(QString::fromStdString(error.getMessage()));
    } catch (const std::exception &error) {
        sink.set(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        sink.set(QStringLiteral("unknown RtMidi failure"));
    }
    return nullptr;
}

std::unique_ptr<RtMidiIn> makeInput(TMIDIApi api, const QString &clientName, ErrorSink &sink)
{
    return make<RtMidiIn>(api, clientName, sink);
}

std::unique_ptr<RtMidiOut> makeOutput(TMIDIApi api, const QString &clientName, ErrorSink &sink)
{
    return make<RtMidiOut>(api, clientName, sink);
}

namespace {

bool waitForCycles(int timeoutMs);

template <typename Midi>
void retire(std::unique_ptr<Midi> midi, const QString &ownPortName)
{
    if (!midi)
        return;
    // Whether a port was made is ours to know: RtMidi's JACK objects never report a port they
    // opened by name (all of ours) as open.
    bool idle = ownPortName.isEmpty();
    if (!idle) {
        jackDisconnectAll(ownPortName, kSettleTimeoutMs);
        try {
            if constexpr (std::is_same_v<Midi, RtMidiIn>)
                midi->cancelCallback();
            midi->setErrorCallback(&ErrorSink::callback, nullptr); // its sink goes with its owner
            // Without its port the process callback returns before it touches anything; the
            // server copes with a cycle that still uses the port.
            midi->closePort();
            // A synchronous server ends every cycle before it begins the next: a callback that
            // began before is over once three more cycles have begun.
            idle = waitForCycles(kSettleTimeoutMs);
        } catch (...) {
        }
    }
    if (idle) {
        try {
            midi.reset(); // closes the client
        } catch (...) {
            (void)midi.release();
        }
        return;
    }
    // The server did not show that the callback is out of the object: kept, and reachable, for
    // the rest of the process.
    static std::mutex lock;
    static auto *const kept = new std::vector<std::unique_ptr<Midi>>;
    std::lock_guard<std::mutex> guard(lock);
    kept->push_back(std::move(midi));
}

} // namespace

void retireJack(std::unique_ptr<RtMidiIn> midi, const QString &ownPortName)
{
    retire(std::move(midi), ownPortName);
}

void retireJack(std::unique_ptr<RtMidiOut> midi, const QString &ownPortName)
{
    retire(std::move(midi), ownPortName);
}

QList<TMIDIPortEntry> listPorts(RtMidi &midi, TMIDIApi api, TMIDIDirection direction)
{
    QList<TMIDIPortEntry> entries;
    try {
        const unsigned int count = midi.getPortCount();
        for (unsigned int i = 0; i < count; ++i) {
            // A port that went between the count and this read answers an empty name.
            const QString name = QString::fromStdString(midi.getPortName(i));
            if (name.isEmpty())
                continue;
            entries.append({TMIDIPortList::identity(api, direction, name), name, direction, int(i)});
        }
    } catch (...) {
        entries.clear();
    }
    return entries;
}

// Our helper clients carry names of their own: libjack mixes up two clients of one name that come
// and go at the same moment in different processes.
static QByteArray helperClientName(const char *role)
{
    static std::atomic<int> serial{0};
    return QStringLiteral("kalo-%1-%2-%3")
        .arg(QLatin1String(role))
        .arg(QCoreApplication::applicationPid())
        .arg(++serial)
        .toUtf8();
}

namespace {

// The server queries of the whole process (period, frame time, connections) go through one client
// of ours, opened on first use and never closed. Closing a JACK client makes libjack cancel its
// threads asynchronously, wherever they are: one that dies holding a lock leaves every later open
// or close of the process waiting for it for ever. So the queries open and close no client of their
// own (the ports' RtMidi objects still own theirs); a helper whose server went away (its shut-down
// callback ran) is left as it is and a new one is opened when a server answers again.
std::mutex g_helperLock; // guards g_helper and every call made through it
jack_client_t *g_helper = nullptr;
std::atomic<bool> g_helperAlive{false};

void helperShutDown(void *)
{
    g_helperAlive.store(false);
}

// The helper, with g_helperLock held; null when no server answers. Never activated: it takes no
// part in the server's cycles.
jack_client_t *helper()
{
    if (g_helper && g_helperAlive.load())
        return g_helper;
    g_helper = nullptr;
    jack_status_t status{};
    jack_client_t *client = jack_client_open(helperClientName("helper").constData(), JackNoStartServer, &status);
    if (!client)
        return nullptr;
    jack_on_shutdown(client, &helperShutDown, nullptr);
    g_helperAlive.store(true);
    g_helper = client;
    return client;
}

// The frame time at the start of the server's current cycle and the period; false without server.
bool cycleFrames(quint32 *frames, quint32 *period)
{
    std::lock_guard<std::mutex> guard(g_helperLock);
    jack_client_t *client = helper();
    jack_nframes_t current = 0;
    jack_time_t currentUsecs = 0, nextUsecs = 0;
    float periodUsecs = 0;
    if (!client || jack_get_cycle_times(client, &current, &currentUsecs, &nextUsecs, &periodUsecs) != 0)
        return false;
    *frames = current;
    if (period)
        *period = jack_get_buffer_size(client);
    return true;
}

// Waits, without g_helperLock held between looks, until the server has begun three more cycles: a
// change made before belongs to the running graph then (the cycle running now may have begun
// before the change).
bool waitForCycles(int timeoutMs)
{
    quint32 start = 0, period = 0;
    if (!cycleFrames(&start, &period) || period == 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    quint32 now = start;
    while (now - start < 3 * period && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!cycleFrames(&now, nullptr))
            return false;
    }
    return now - start >= 3 * period; // the frame time wraps around
}

// Our one port named `ownPortName` (full name into `full`); false when there is not exactly one.
bool findOwnPort(jack_client_t *client, const QString &ownPortName, QByteArray *full)
{
    const QByteArray pattern = (QStringLiteral(":") + ownPortName + QStringLiteral("$")).toUtf8();
    const char **own = jack_get_ports(client, pattern.constData(), JACK_DEFAULT_MIDI_TYPE, 0);
    const bool one = own && own[0] && !own[1];
    if (one)
        *full = own[0];
    if (own)
        jack_free(own);
    return one;
}

} // namespace

JackClock::JackClock()
{
    std::lock_guard<std::mutex> guard(g_helperLock);
    m_client = helper();
}

JackClock::~JackClock() = default;

bool JackClock::cycleStart(quint32 *frames) const
{
    return m_client && cycleFrames(frames, nullptr);
}

bool jackPeriod(quint32 *frames, quint32 *sampleRate)
{
    std::lock_guard<std::mutex> guard(g_helperLock);
    jack_client_t *client = helper();
    if (!client)
        return false;
    if (frames)
        *frames = jack_get_buffer_size(client);
    if (sampleRate)
        *sampleRate = jack_get_sample_rate(client);
    return true;
}

QString uniquePortName(const QString &base)
{
    static std::atomic<int> serial{0};
    return QStringLiteral("%1-%2-%3").arg(base).arg(QCoreApplication::applicationPid()).arg(++serial);
}

HRes jackConnect(const QString &ownPortName, const QString &otherPort, bool ownIsSource,
                 int timeoutMs)
{
    {
        std::lock_guard<std::mutex> guard(g_helperLock);
        jack_client_t *client = helper();
        if (!client)
            return E_FAIL;
        const QByteArray other = otherPort.toUtf8();
        if (!jack_port_by_name(client, other.constData()))
            return E_INVALIDARG;
        QByteArray own;
        if (!findOwnPort(client, ownPortName, &own))
            return E_FAIL;
        const char *source = ownIsSource ? own.constData() : other.constData();
        const char *destination = ownIsSource ? other.constData() : own.constData();
        const int connected = jack_connect(client, source, destination);
        if (connected != 0 && connected != EEXIST)
            return jack_port_by_name(client, other.constData()) ? E_FAIL : E_INVALIDARG;
    }
    return waitForCycles(timeoutMs) ? S_OK : E_FAIL;
}

HRes jackDisconnectAll(const QString &ownPortName, int timeoutMs)
{
    {
        std::lock_guard<std::mutex> guard(g_helperLock);
        jack_client_t *client = helper();
        QByteArray own;
        if (!client || !findOwnPort(client, ownPortName, &own))
            return E_FAIL;
        jack_port_t *port = jack_port_by_name(client, own.constData());
        if (!port)
            return E_FAIL;
        const bool ownIsSource = (jack_port_flags(port) & JackPortIsOutput) != 0;
        if (const char **others = jack_port_get_all_connections(client, port)) {
            for (const char **other = others; *other; ++other)
                jack_disconnect(client, ownIsSource ? own.constData() : *other, ownIsSource ? *other : own.constData());
            jack_free(others);
        }
    }
    // As for a connection: the graph without them runs once three more cycles have begun.
    return waitForCycles(timeoutMs) ? S_OK : E_FAIL;
}

} // namespace TransportPrivate

using namespace TransportPrivate;

// Namespace of the transport's port identities; never change it, stored ports depend on it.
static const QUuid kPortNamespace(0x57a0d1cb, 0x221f, 0x4146, 0xa8, 0x4a, 0xa7, 0x3e, 0xf4, 0x1f, 0xd1, 0xe5);

struct TMIDIPortList::Private
{
    ErrorSink sink;
    std::unique_ptr<RtMidiIn> input;
    std::unique_ptr<RtMidiOut> output;
    bool inputTried = false;
    bool outputTried = false;
};

TMIDIPortList::TMIDIPortList(TMIDIApi api) : d(std::make_unique<Private>()), m_api(api) {}

TMIDIPortList::~TMIDIPortList() = default;

QList<TMIDIPortEntry> TMIDIPortList::ports(TMIDIDirection direction, HRes *result)
{
    const bool input = direction == TMIDIDirection::Input;
    bool &tried = input ? d->inputTried : d->outputTried;
    const bool missing = input ? !d->input : !d->output;
    // RtMidi's JACK output allocates a new ring each time it fails to reach a server and never
    // frees it: a JACK object is made only while a server answers, and kept while it lists ports.
    if (missing && m_api == TMIDIApi::Jack && !jackServerRunning()) {
        if (result)
            *result = E_FAIL;
        return {};
    }
    // ALSA refuses at construction when there is no sequencer: asked once, not on every call.
    if (missing && (!tried || m_api == TMIDIApi::Jack)) {
        // A name of its own each time, as for the helper: a client that takes the name of one
        // closed a moment ago (here or in another process) meets that one's remains in libjack.
        if (input)
            d->input = makeInput(m_api, QString::fromUtf8(helperClientName("list-in")), d->sink);
        else
            d->output = makeOutput(m_api, QString::fromUtf8(helperClientName("list-out")), d->sink);
    }
    tried = true;
    RtMidi *midi = input ? static_cast<RtMidi *>(d->input.get()) : d->output.get();
    if (!midi) {
        if (result)
            *result = E_FAIL;
        return {};
    }
    QList<TMIDIPortEntry> entries = listPorts(*midi, m_api, direction);
    HRes code = S_OK;
    if (entries.isEmpty() && m_api == TMIDIApi::Jack) {
        // RtMidi's JACK client answers nothing without a server and stays dead after the
        // server went: start over with a new one next time.
        if (input)
            d->input.reset();
        else
            d->output.reset();
        if (!jackServerRunning())
            code = E_FAIL;
    }
    if (result)
        *result = code;
    return entries;
}

TMIDIPortEntry TMIDIPortList::find(const QUuid &identity, TMIDIDirection direction)
{
    for (const TMIDIPortEntry &entry : ports(direction))
        if (entry.identity == identity)
            return entry;
    return {identity, QString(), direction, -1};
}

QString TMIDIPortList::lastError() const
{
    return d->sink.last();
}

QString TMIDIPortList::apiName(TMIDIApi api)
{
    return api == TMIDIApi::Jack ? QStringLiteral("jack") : QStringLiteral("alsa");
}

QString TMIDIPortList::stableName(TMIDIApi api, const QString &listedName)
{
    if (api != TMIDIApi::Alsa)
        return listedName;
    static const QRegularExpression address(QStringLiteral(" \\d+:\\d+$"));
    QString name = listedName;
    name.remove(address);
    return name;
}

QUuid TMIDIPortList::identity(TMIDIApi api, TMIDIDirection direction, const QString &listedName)
{
    const QString key = QStringLiteral("%1/%2/%3")
                            .arg(apiName(api),
                                 direction == TMIDIDirection::Input ? QStringLiteral("input")
                                                                    : QStringLiteral("output"),
                                 stableName(api, listedName));
    return QUuid::createUuidV5(kPortNamespace, key);
}

bool TMIDIPortList::jackServerRunning()
{
    return jackPeriod(nullptr, nullptr);
}

TMIDIApi TMIDIPortList::defaultApi()
{
    return jackServerRunning() ? TMIDIApi::Jack : TMIDIApi::Alsa;
}

QList<TMIDIPortEntry> TMIDIPortList::list(TMIDIApi api, TMIDIDirection direction, HRes *result)
{
    TMIDIPortList ports(api);
    return ports.ports(direction, result);
}
