// TMIDIOutputPort: sends MIDI messages to one port, queued and paced so the MIDI system drops nothing.
#include "transport/tmidioutputport.h"

#include "transport/rtmidisupport_p.h"
#include "transport/tmidimessage.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

using namespace TransportPrivate;
using Clock = std::chrono::steady_clock;

// Longest wait at open for the JACK server to take a new connection into its graph.

struct TMIDIOutputPort::Private
{
    TMIDIApi api;
    QString clientName;
    ErrorSink sink;
    std::unique_ptr<RtMidiOut> midi; // used by the sender thread while it runs
    QString ownPortName;             // the port of ours that `midi` opened
    QUuid identity;
    std::thread sender;

    // Pacing, set before the sender starts and read only by it afterwards.
    qsizetype budget = 0;               // bytes per period, 0 = not paced
    std::chrono::nanoseconds period{0};
    quint32 periodFrames = 0;
    std::unique_ptr<JackClock> clock;   // the server's cycles; wall time when it does not answer

    mutable std::mutex lock;            // guards everything below
    std::condition_variable wake;       // the sender: work or stop
    std::condition_variable drained;    // flush: queue empty and nothing in hand
    std::deque<QByteArray> events;
    qsizetype queued = 0;
    bool inHand = false;                // the sender holds an event outside the queue
    bool stopping = false;
    bool open = false;

    void run();
};

// Sender thread: a token bucket of `budget` bytes refilled by one budget per cycle the server
// ran (per period of wall time when its clock does not answer). An event longer than what the
// bucket holds goes once the bucket is full, leaving it in debt; so no cycle finds more than two
// budgets waiting, well inside RtMidi's ring and JACK's port buffer, even when the server runs
// late: RtMidi's output must never find its ring full, since it then waits inside sendMessage
// and refills the ring while the process callback empties it, beyond what one cycle takes.
void TMIDIOutputPort::Private::run()
{
    double tokens = double(budget);
    Clock::time_point last = Clock::now();
    quint32 lastFrames = 0;
    bool haveFrames = clock && clock->cycleStart(&lastFrames);
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        wake.wait(guard, [this] { return stopping || !events.empty(); });
        if (stopping)
            return;
        const qsizetype size = events.front().size();
        if (budget > 0) {
            const Clock::time_point now = Clock::now();
            quint32 frames = 0;
            if (haveFrames && clock->cycleStart(&frames)) {
                const quint32 elapsed = frames - lastFrames; // the frame time wraps around
                tokens += double(budget) * double(elapsed) / double(periodFrames);
                lastFrames = frames;
            } else {
                tokens += double(budget) * double((now - last).count()) / double(period.count());
                haveFrames = clock && clock->cycleStart(&lastFrames);
            }
            if (tokens > double(budget))
                tokens = double(budget);
            last = now;
            const double need = double(qMin(size, budget));
            if (tokens < need) {
                const auto wait = std::chrono::nanoseconds(
                    qint64((need - tokens) * double(period.count()) / double(budget)) + 1);
                wake.wait_for(guard, wait, [this] { return stopping; });
                continue;
            }
            tokens -= double(size);
        }
        QByteArray event = std::move(events.front());
        events.pop_front();
        queued -= size;
        inHand = true;
        guard.unlock();
        try {
            midi->sendMessage(reinterpret_cast<const unsigned char *>(event.constData()),
                              std::size_t(event.size()));
        } catch (const RtMidiError &error) {
            sink.set(QString::fromStdString(error.getMessage()));
        } catch (...) {
            sink.set(QStringLiteral("unknown RtMidi failure while sending"));
        }
        guard.lock();
        inHand = false;
        if (events.empty())
            drained.notify_all();
    }
}

TMIDIOutputPort::TMIDIOutputPort(TMIDIApi api, const QString &clientName)
    : d(std::make_unique<Private>())
{
    d->api = api;
    d->clientName = clientName;
}

TMIDIOutputPort::~TMIDIOutputPort()
{
    close();
}

TMIDIApi TMIDIOutputPort::api() const
{
    return d->api;
}

HRes TMIDIOutputPort::open(const QUuid &identity)
{
    if (identity.isNull())
        return E_INVALIDARG;
    return openWith(identity, QString());
}

HRes TMIDIOutputPort::openVirtual(const QString &portName)
{
    if (portName.isEmpty())
        return E_INVALIDARG;
    return openWith(QUuid(), portName);
}

// Destroys an output object; see retireJack for why JACK ones are kept idle instead.
static void dispose(TMIDIApi api, std::unique_ptr<RtMidiOut> midi, const QString &ownPortName)
{
    if (!midi)
        return;
    if (api == TMIDIApi::Jack) {
        retireJack(std::move(midi), ownPortName);
        return;
    }
    try {
        midi.reset(); // closes the port and the client
    } catch (...) {
        (void)midi.release(); // a destructor that throws leaves the object unusable: leak it
    }
}

HRes TMIDIOutputPort::openWith(const QUuid &identity, const QString &virtualName)
{
    close();
    std::unique_ptr<RtMidiOut> midi = makeOutput(d->api, d->clientName, d->sink);
    if (!midi)
        return E_FAIL;
    d->ownPortName.clear();
    HRes result = connectPort(*midi, d->api, d->sink, identity, virtualName, &d->ownPortName);
    d->budget = 0;
    d->period = std::chrono::nanoseconds(0);
    quint32 frames = 0, rate = 0;
    if (SUCCEEDED(result) && d->api == TMIDIApi::Jack) {
        if (jackPeriod(&frames, &rate) && frames > 0 && rate > 0) {
            d->budget = kBytesPerPeriod;
            d->period = std::chrono::nanoseconds(qint64(frames) * 1000000000 / qint64(rate));
            d->periodFrames = frames;
            d->clock = std::make_unique<JackClock>();
        } else {
            result = E_FAIL; // a virtual JACK port without a server cannot work either
        }
    }
    if (FAILED(result)) {
        dispose(d->api, std::move(midi), d->ownPortName);
        return result;
    }
    d->midi = std::move(midi);
    d->identity = identity;
    {
        std::lock_guard<std::mutex> guard(d->lock);
        d->stopping = false;
        d->open = true;
    }
    d->sender = std::thread([this] { d->run(); });
    return S_OK;
}

// Retires the RtMidi object on a thread of its own and waits for that at most kCloseWaitMs: closing
// a JACK client can wait for ever inside libjack (a thread it cancelled died holding a lock), and
// a close must not hang its caller with it. A retirement still running then goes on alone.
static void disposeBounded(TMIDIApi api, std::unique_ptr<RtMidiOut> midi, const QString &ownPortName)
{
    if (!midi)
        return;
    try {
        midi->setErrorCallback(&ErrorSink::callback, nullptr); // the port's sink may go first
    } catch (...) {
    }
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([api, midi = std::move(midi), ownPortName, done]() mutable {
        dispose(api, std::move(midi), ownPortName);
        done->set_value();
    }).detach();
    finished.wait_for(std::chrono::milliseconds(TMIDIOutputPort::kCloseWaitMs));
}

void TMIDIOutputPort::close()
{
    {
        std::lock_guard<std::mutex> guard(d->lock);
        d->stopping = true;
        d->open = false;
        d->events.clear();
        d->queued = 0;
        d->wake.notify_all();
        d->drained.notify_all();
    }
    if (d->sender.joinable())
        d->sender.join();
    disposeBounded(d->api, std::move(d->midi), d->ownPortName);
    d->clock.reset();
    d->identity = QUuid();
}

bool TMIDIOutputPort::isOpen() const
{
    std::lock_guard<std::mutex> guard(d->lock);
    return d->open;
}

QUuid TMIDIOutputPort::identity() const
{
    return d->identity;
}

HRes TMIDIOutputPort::send(const QByteArray &message)
{
    if (FAILED(TMIDIMessage::validate(message)))
        return E_INVALIDARG;
    const QList<QByteArray> events = TMIDIMessage::toEvents(message, kMaxEventBytes);
    std::lock_guard<std::mutex> guard(d->lock);
    if (!d->open)
        return E_UNEXPECTED;
    if (d->queued + message.size() > kMaxQueuedBytes)
        return E_FAIL;
    for (const QByteArray &event : events)
        d->events.push_back(event);
    d->queued += message.size();
    d->wake.notify_one();
    return S_OK;
}

HRes TMIDIOutputPort::send(const void *data, int length)
{
    if (!data || length <= 0)
        return E_INVALIDARG;
    return send(QByteArray(static_cast<const char *>(data), length));
}

HRes TMIDIOutputPort::flush(int timeoutMs)
{
    std::unique_lock<std::mutex> guard(d->lock);
    if (!d->open)
        return E_UNEXPECTED;
    const bool done = d->drained.wait_for(guard, std::chrono::milliseconds(qMax(timeoutMs, 0)), [this] {
        return !d->open || (d->events.empty() && !d->inHand);
    });
    if (!d->open)
        return E_UNEXPECTED;
    return done ? S_OK : ERROR_TIMEOUT;
}

qsizetype TMIDIOutputPort::queuedBytes() const
{
    std::lock_guard<std::mutex> guard(d->lock);
    return d->queued;
}

qsizetype TMIDIOutputPort::bytesPerPeriod() const
{
    return isOpen() ? d->budget : 0;
}

qint64 TMIDIOutputPort::periodMicroseconds() const
{
    return isOpen() ? qint64(std::chrono::duration_cast<std::chrono::microseconds>(d->period).count())
                    : 0;
}

QString TMIDIOutputPort::lastError() const
{
    return d->sink.last();
}
