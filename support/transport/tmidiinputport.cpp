// TMIDIInputPort: receives from one port and delivers only complete, valid messages.
#include "transport/tmidiinputport.h"

#include "transport/rtmidisupport_p.h"
#include "transport/tmidireaderrefconinterface.h"
#include "transport/tsysexsplitter.h"

#include <jack/ringbuffer.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

using namespace TransportPrivate;

struct TMIDIInputPort::Private
{
    TMIDIApi api;
    QString clientName;
    ErrorSink sink;
    std::unique_ptr<RtMidiIn> midi;    // ALSA
    JackClient::Port *jack = nullptr;  // JACK
    QString portName;                  // the full name of our JACK port
    QUuid identity;
    std::thread delivery;
    TSysExSplitter splitter; // the delivery thread's only; reset while no thread runs

    // What the MIDI system handed over and the delivery thread has not taken yet, each as its
    // size and its bytes: written by the MIDI system's one thread, read by the delivery thread,
    // without a lock. Made at the first open; emptied while no thread runs.
    jack_ringbuffer_t *pending = nullptr;
    int wakeFd = -1;                   // the delivery thread sleeps on it
    std::atomic<bool> sleeping{false}; // the delivery thread found nothing and sleeps (or is about to)
    std::atomic<bool> stopping{false};

    mutable std::mutex lock; // guards `open`
    bool open = false;

    std::mutex receiverLock; // held while a receiver is called
    Handler handler;
    TMIDIReaderRefConInterface *reader = nullptr;

    std::atomic<bool> channelMessages{false};
    std::atomic<quint64> overflow{0};
    std::atomic<quint64> splitterDropped{0}; // the splitter's count, published by its thread

    explicit Private(qsizetype maxLength) : splitter(maxLength) {}
    ~Private()
    {
        if (pending)
            jack_ringbuffer_free(pending);
        if (wakeFd >= 0)
            ::close(wakeFd);
    }

    static void received(double, std::vector<unsigned char> *message, void *userData);
    static void receivedJack(void *owner, const std::uint8_t *data, std::size_t size);
    bool prepare();
    void queue(const unsigned char *data, std::size_t size);
    void wake();
    bool takeOne(QByteArray &bytes);
    void run();
    void deliver(const QByteArray &message, bool sysEx);
    void take(const QByteArray &bytes);
};

// Controlling thread, while no delivery thread runs: the queue and the wake, made once, with
// every page of the queue touched here so that the MIDI system's thread does not fault them in.
bool TMIDIInputPort::Private::prepare()
{
    if (!pending) {
        pending = jack_ringbuffer_create(std::size_t(kMaxPendingBytes));
        if (!pending)
            return false;
        std::memset(pending->buf, 0, pending->size);
    }
    if (wakeFd < 0)
        wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0)
        return false;
    jack_ringbuffer_reset(pending);
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(wakeFd, &count, sizeof count);
    stopping.store(false);
    sleeping.store(false);
    return true;
}

namespace {

// Copies `head` and then `body` into the free space of `ring` (which holds them) and makes both
// readable at once, so that the reader never finds a message begun.
void putWhole(jack_ringbuffer_t *ring, const char *head, std::size_t headSize, const char *body, std::size_t bodySize)
{
    jack_ringbuffer_data_t parts[2];
    jack_ringbuffer_get_write_vector(ring, parts);
    int part = 0;
    std::size_t at = 0;
    for (const auto &[first, size] : {std::pair{head, headSize}, std::pair{body, bodySize}}) {
        const char *from = first;
        std::size_t left = size;
        while (left > 0) {
            if (at == parts[part].len) {
                ++part;
                at = 0;
                continue;
            }
            const std::size_t n = std::min(left, parts[part].len - at);
            std::memcpy(parts[part].buf + at, from, n);
            at += n;
            from += n;
            left -= n;
        }
    }
    jack_ringbuffer_write_advance(ring, headSize + bodySize);
}

} // namespace

void TMIDIInputPort::Private::wake()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFd, &one, sizeof one);
}

// RtMidi's thread (ALSA) or the JACK process thread: copy and go, without a lock, an allocation
// or a wait. What does not fit is counted.
void TMIDIInputPort::Private::queue(const unsigned char *data, std::size_t size)
{
    if (stopping.load(std::memory_order_relaxed))
        return;
    const auto length = std::uint32_t(size);
    if (jack_ringbuffer_write_space(pending) < sizeof length + size) {
        ++overflow;
        return;
    }
    putWhole(pending, reinterpret_cast<const char *>(&length), sizeof length, reinterpret_cast<const char *>(data),
             size);
    if (sleeping.exchange(false))
        wake();
}

void TMIDIInputPort::Private::received(double, std::vector<unsigned char> *message, void *userData)
{
    if (userData && message && !message->empty())
        static_cast<Private *>(userData)->queue(message->data(), message->size());
}

void TMIDIInputPort::Private::receivedJack(void *owner, const std::uint8_t *data, std::size_t size)
{
    static_cast<Private *>(owner)->queue(data, size);
}

void TMIDIInputPort::Private::deliver(const QByteArray &message, bool sysEx)
{
    std::lock_guard<std::mutex> guard(receiverLock);
    if (handler)
        handler(message);
    if (reader) {
        if (sysEx)
            reader->read(int(message.size() - 1), message.constData() + 1, true, false);
        else
            reader->read(int(message.size()), message.constData(), false, false);
    }
}

// Delivery thread: one message the MIDI system handed over.
void TMIDIInputPort::Private::take(const QByteArray &bytes)
{
    const auto first = quint8(bytes.at(0));
    if (splitter.idle() && first >= 0x80 && first != 0xF0 && first != 0xF7) {
        // Not SysEx: a channel message when wanted and whole; system messages are not ours.
        if (first < 0xF0 && channelMessages.load() && SUCCEEDED(TMIDIMessage::validate(bytes)))
            deliver(bytes, false);
        return;
    }
    QList<QByteArray> messages;
    splitter.feed(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                  std::size_t(bytes.size()), messages);
    for (const QByteArray &message : messages)
        deliver(message, true);
}

// Delivery thread: the next message of the queue into `bytes`; false when there is none.
bool TMIDIInputPort::Private::takeOne(QByteArray &bytes)
{
    std::uint32_t length = 0;
    if (jack_ringbuffer_read_space(pending) < sizeof length)
        return false; // a message is made readable whole (putWhole)
    jack_ringbuffer_peek(pending, reinterpret_cast<char *>(&length), sizeof length);
    jack_ringbuffer_read_advance(pending, sizeof length);
    bytes.resize(qsizetype(length));
    jack_ringbuffer_read(pending, bytes.data(), length);
    return true;
}

void TMIDIInputPort::Private::run()
{
    QByteArray bytes;
    while (!stopping.load()) {
        if (takeOne(bytes)) {
            try {
                take(bytes);
            } catch (...) {
                // A receiver that throws loses its message; the thread goes on.
            }
            splitterDropped.store(splitter.dropped());
            continue;
        }
        // Announced before the last look: a writer either sees it and wakes us, or wrote before
        // the look and is found.
        sleeping.store(true);
        if (jack_ringbuffer_read_space(pending) > 0 || stopping.load()) {
            sleeping.store(false);
            continue;
        }
        pollfd fd{wakeFd, POLLIN, 0};
        while (::poll(&fd, 1, -1) < 0 && errno == EINTR) {
        }
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = ::read(wakeFd, &count, sizeof count);
    }
}

TMIDIInputPort::TMIDIInputPort(TMIDIApi api, const QString &clientName, qsizetype maxMessageLength)
    : d(std::make_unique<Private>(maxMessageLength))
{
    d->api = api;
    d->clientName = clientName;
}

TMIDIInputPort::~TMIDIInputPort()
{
    close();
}

TMIDIApi TMIDIInputPort::api() const
{
    return d->api;
}

HRes TMIDIInputPort::open(const QUuid &identity)
{
    if (identity.isNull())
        return E_INVALIDARG;
    return openWith(identity, QString());
}

HRes TMIDIInputPort::openVirtual(const QString &portName)
{
    if (portName.isEmpty())
        return E_INVALIDARG;
    return openWith(QUuid(), portName);
}

HRes TMIDIInputPort::openWith(const QUuid &identity, const QString &virtualName)
{
    close();
    std::unique_ptr<RtMidiIn> midi;
    if (d->api == TMIDIApi::Alsa) {
        midi = makeInput(d->clientName, d->sink);
        if (!midi)
            return E_FAIL;
    }
    if (!d->prepare()) {
        d->sink.set(QStringLiteral("no memory for the port's queue"));
        return E_FAIL;
    }
    d->splitter.reset();
    d->splitterDropped.store(d->splitter.dropped());
    d->delivery = std::thread([this] { d->run(); });
    HRes result = E_FAIL;
    if (midi) {
        try {
            midi->ignoreTypes(false, true, true); // SysEx wanted; timing clock and sensing not
            midi->setCallback(&Private::received, d.get());
            result = connectPort(*midi, d->sink, identity, virtualName);
        } catch (...) {
            result = E_FAIL;
        }
        d->midi = std::move(midi);
    } else {
        result = openJackPort(true, identity, virtualName, d->clientName, &Private::receivedJack, d.get(), d->sink,
                              &d->jack, &d->portName);
    }
    if (FAILED(result)) {
        close();
        return result;
    }
    d->identity = identity;
    std::lock_guard<std::mutex> guard(d->lock);
    d->open = true;
    return S_OK;
}

void TMIDIInputPort::close()
{
    // Nothing reaches us once either is gone.
    JackClient::instance().closePort(std::exchange(d->jack, nullptr), kCloseWaitMs);
    d->portName.clear();
    try {
        d->midi.reset();
    } catch (...) {
        (void)d->midi.release();
    }
    {
        std::lock_guard<std::mutex> guard(d->lock);
        d->open = false;
    }
    if (d->delivery.joinable()) {
        d->stopping.store(true);
        d->wake();
        d->delivery.join();
    }
    d->identity = QUuid();
}

bool TMIDIInputPort::isOpen() const
{
    std::lock_guard<std::mutex> guard(d->lock);
    return d->open;
}

QUuid TMIDIInputPort::identity() const
{
    return d->identity;
}

QString TMIDIInputPort::portName() const
{
    return d->portName;
}

void TMIDIInputPort::setHandler(Handler handler)
{
    std::lock_guard<std::mutex> guard(d->receiverLock);
    d->handler = std::move(handler);
}

void TMIDIInputPort::setReader(TMIDIReaderRefConInterface *reader)
{
    std::lock_guard<std::mutex> guard(d->receiverLock);
    d->reader = reader;
}

void TMIDIInputPort::setReceiveChannelMessages(bool receive)
{
    d->channelMessages.store(receive);
}

bool TMIDIInputPort::receiveChannelMessages() const
{
    return d->channelMessages.load();
}

quint64 TMIDIInputPort::droppedMessages() const
{
    return d->splitterDropped.load() + d->overflow.load();
}

qsizetype TMIDIInputPort::maxMessageLength() const
{
    return d->splitter.maxLength();
}

QString TMIDIInputPort::lastError() const
{
    return d->sink.last();
}
