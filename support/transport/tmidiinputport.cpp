// TMIDIInputPort: receives from one port and delivers only complete, valid messages.
#include "transport/tmidiinputport.h"

#include "transport/rtmidisupport_p.h"
#include "transport/tmidireaderrefconinterface.h"
#include "transport/tsysexsplitter.h"

#include <atomic>
#include <condition_variable>
#include <deque>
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

    std::mutex lock; // guards the pending queue and the flags below
    std::condition_variable wake;
    std::deque<QByteArray> pending;
    qsizetype pendingBytes = 0;
    bool stopping = false;
    bool open = false;

    std::mutex receiverLock; // held while a receiver is called
    Handler handler;
    TMIDIReaderRefConInterface *reader = nullptr;

    std::atomic<bool> channelMessages{false};
    std::atomic<quint64> overflow{0};
    std::atomic<quint64> splitterDropped{0}; // the splitter's count, published by its thread

    explicit Private(qsizetype maxLength) : splitter(maxLength) {}

    static void received(double, std::vector<unsigned char> *message, void *userData);
    static void receivedJack(void *owner, const std::uint8_t *data, std::size_t size);
    void queue(const unsigned char *data, std::size_t size);
    void run();
    void deliver(const QByteArray &message, bool sysEx);
    void take(const QByteArray &bytes);
};

// RtMidi's thread (ALSA) or the JACK process thread: copy and go.
void TMIDIInputPort::Private::queue(const unsigned char *data, std::size_t size)
{
    try {
        std::lock_guard<std::mutex> guard(lock);
        if (stopping)
            return;
        if (pendingBytes + qsizetype(size) > kMaxPendingBytes) {
            ++overflow;
            return;
        }
        pending.emplace_back(reinterpret_cast<const char *>(data), qsizetype(size));
        pendingBytes += qsizetype(size);
        wake.notify_one();
    } catch (...) {
        ++overflow; // out of memory: the message is lost, never thrown into the MIDI system
    }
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

void TMIDIInputPort::Private::run()
{
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        wake.wait(guard, [this] { return stopping || !pending.empty(); });
        if (stopping)
            return;
        QByteArray bytes = std::move(pending.front());
        pending.pop_front();
        pendingBytes -= bytes.size();
        guard.unlock();
        try {
            take(bytes);
        } catch (...) {
            // A receiver that throws loses its message; the thread goes on.
        }
        splitterDropped.store(splitter.dropped());
        guard.lock();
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
    {
        std::lock_guard<std::mutex> guard(d->lock);
        d->stopping = false;
        d->pending.clear();
        d->pendingBytes = 0;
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
        d->stopping = true;
        d->open = false;
        d->pending.clear();
        d->pendingBytes = 0;
        d->wake.notify_all();
    }
    if (d->delivery.joinable())
        d->delivery.join();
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
