// TMIDIOutputPort: sends MIDI messages to one port, queued and paced so the MIDI system drops nothing.
#include "transport/tmidioutputport.h"

#include "transport/rtmidisupport_p.h"
#include "transport/tmidimessage.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

using namespace TransportPrivate;
using Clock = std::chrono::steady_clock;

struct TMIDIOutputPort::Private
{
    TMIDIApi api;
    QString clientName;
    ErrorSink sink;
    // Used by the sender thread while it runs: the ALSA object, or our port on the JACK client
    // (set and cleared under `lock`, while no sender runs).
    std::unique_ptr<RtMidiOut> midi;
    JackClient::Port *jack = nullptr;
    QString portName; // the full name of our JACK port
    QUuid identity;
    std::thread sender;

    // Pacing, set before the sender starts and read only by it afterwards.
    qsizetype budget = 0;               // bytes per period, 0 = not paced
    std::chrono::nanoseconds period{0};
    quint32 periodFrames = 0;

    mutable std::mutex lock;            // guards everything below
    std::condition_variable wake;       // the sender: work or stop
    std::condition_variable drained;    // flush: queue empty and nothing in hand
    std::deque<QByteArray> events;
    qsizetype queued = 0;
    bool inHand = false;                // the sender holds an event outside the queue
    bool stopping = false;
    bool open = false;
    quint64 droppedReported = 0;        // the JACK port's dropped events flush has reported
    quint64 lost = 0;                   // events the sender dropped, not yet reported by flush

    void run();
    void hand(std::unique_lock<std::mutex> &guard, const QByteArray &event);
    // `lock` held: whether the JACK port went with its server (it never comes back).
    bool gone() const { return jack && FAILED(JackClient::instance().delivered(jack)); }
};

// Sender thread, `guard` held on entry and on return (released while it waits for the MIDI
// system): hands one event on. A JACK port's queue that is full (the server runs late) is
// tried again each period until there is room or the port stops.
void TMIDIOutputPort::Private::hand(std::unique_lock<std::mutex> &guard, const QByteArray &event)
{
    guard.unlock();
    const auto *bytes = reinterpret_cast<const unsigned char *>(event.constData());
    if (midi) {
        try {
            midi->sendMessage(bytes, std::size_t(event.size()));
        } catch (const RtMidiError &error) {
            sink.set(QString::fromStdString(error.getMessage()));
        } catch (...) {
            sink.set(QStringLiteral("unknown RtMidi failure while sending"));
        }
        guard.lock();
        return;
    }
    HRes written = JackClient::instance().write(jack, bytes, std::size_t(event.size()));
    guard.lock();
    while (written == ERROR_BUSY && !stopping) {
        wake.wait_for(guard, period, [this] { return stopping; });
        guard.unlock();
        written = JackClient::instance().write(jack, bytes, std::size_t(event.size()));
        guard.lock();
    }
    if (FAILED(written))
        ++lost; // the server went (the event's size is one write() takes)
}

// Sender thread: a token bucket of `budget` bytes refilled by one budget per cycle the server
// ran (per period of wall time when its clock does not answer). An event longer than what the
// bucket holds goes once the bucket is full, leaving it in debt; so no cycle finds more than two
// budgets waiting, well inside JACK's port buffer, even when the server runs late. Once the port
// went with its server, what is queued is dropped and counted as it comes.
void TMIDIOutputPort::Private::run()
{
    JackClient &server = JackClient::instance();
    double tokens = double(budget);
    Clock::time_point last = Clock::now();
    quint32 lastFrames = 0;
    bool haveFrames = budget > 0 && server.cycleStart(&lastFrames);
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        wake.wait(guard, [this] { return stopping || !events.empty(); });
        if (stopping)
            return;
        if (gone()) {
            lost += events.size();
            events.clear();
            queued = 0;
            drained.notify_all();
            continue;
        }
        const qsizetype size = events.front().size();
        if (budget > 0) {
            const Clock::time_point now = Clock::now();
            quint32 frames = 0;
            if (haveFrames && server.cycleStart(&frames)) {
                const quint32 elapsed = frames - lastFrames; // the frame time wraps around
                tokens += double(budget) * double(elapsed) / double(periodFrames);
                lastFrames = frames;
            } else {
                tokens += double(budget) * double((now - last).count()) / double(period.count());
                haveFrames = server.cycleStart(&lastFrames);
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
        hand(guard, event);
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

HRes TMIDIOutputPort::openWith(const QUuid &identity, const QString &virtualName)
{
    close();
    HRes result = E_FAIL;
    d->budget = 0;
    d->period = std::chrono::nanoseconds(0);
    if (d->api == TMIDIApi::Alsa) {
        d->midi = makeOutput(d->clientName, d->sink);
        if (!d->midi)
            return E_FAIL;
        result = connectPort(*d->midi, d->sink, identity, virtualName);
    } else {
        quint32 frames = 0, rate = 0;
        result = openJackPort(false, identity, virtualName, d->clientName, nullptr, nullptr, d->sink, &d->jack,
                              &d->portName);
        if (SUCCEEDED(result) && JackClient::instance().period(&frames, &rate) && frames > 0 && rate > 0) {
            d->budget = kBytesPerPeriod;
            d->period = std::chrono::nanoseconds(qint64(frames) * 1000000000 / qint64(rate));
            d->periodFrames = frames;
        } else if (SUCCEEDED(result)) {
            result = E_FAIL; // the server went meanwhile
        }
    }
    if (FAILED(result)) {
        close();
        return result;
    }
    d->identity = identity;
    {
        std::lock_guard<std::mutex> guard(d->lock);
        d->stopping = false;
        d->open = true;
    }
    d->sender = std::thread([this] { d->run(); });
    return S_OK;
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
    JackClient::Port *jack = nullptr;
    {
        std::lock_guard<std::mutex> guard(d->lock);
        jack = std::exchange(d->jack, nullptr);
        d->droppedReported = 0;
        d->lost = 0;
    }
    // What the sender handed on leaves whole and once before the port goes.
    JackClient::instance().closePort(jack, kCloseWaitMs);
    d->portName.clear();
    try {
        d->midi.reset(); // closes the port and the client
    } catch (...) {
        (void)d->midi.release(); // a destructor that throws leaves the object unusable: leak it
    }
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

QString TMIDIOutputPort::portName() const
{
    return d->portName;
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
    // The JACK server tells no one when a cycle is over: its side is looked at every millisecond.
    constexpr auto kLookAgain = std::chrono::milliseconds(1);
    JackClient &server = JackClient::instance();
    const auto deadline = Clock::now() + std::chrono::milliseconds(qMax(timeoutMs, 0));
    std::unique_lock<std::mutex> guard(d->lock);
    if (!d->open)
        return E_UNEXPECTED;
    const auto done = [&] {
        return !d->open || (d->events.empty() && !d->inHand && (!d->jack || server.delivered(d->jack) != ERROR_BUSY));
    };
    while (!done() && Clock::now() < deadline)
        d->drained.wait_for(guard, qMin<Clock::duration>(kLookAgain, deadline - Clock::now()));
    if (!d->open)
        return E_UNEXPECTED;
    if (!done())
        return ERROR_TIMEOUT;
    const bool gone = d->gone(); // before the count, which then takes in what the server did not carry
    const quint64 dropped = d->jack ? server.dropped(d->jack) : 0;
    const quint64 lost = std::exchange(d->lost, 0) + dropped - std::exchange(d->droppedReported, dropped);
    if (gone) {
        d->sink.set(QStringLiteral("the JACK server went away: %1 MIDI events were dropped").arg(lost));
        return E_FAIL;
    }
    if (lost > 0) {
        d->sink.set(QStringLiteral("%1 MIDI events did not fit the JACK server's port buffer and were dropped").arg(lost));
        return E_FAIL;
    }
    return S_OK;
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
