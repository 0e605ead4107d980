// TMIDIOutputPort: sends MIDI messages to one port, queued and paced so the MIDI system drops nothing.
#pragma once

#include "transport/tmidiportlist.h"
#include "transport/transport_global.h"
#include "utilities/hresult.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <memory>

// A JACK port buffer holds what one cycle delivers and no more: a burst written faster than the
// server's periods would not fit. This port therefore queues what it is given and hands it on
// from its own sender thread at no more than bytesPerPeriod() bytes per cycle the JACK server
// runs (counted on the server's frame clock, so a late server slows the sender down), in events
// of at most kMaxEventBytes bytes: a longer SysEx goes as an F0 event followed by continuation
// events, which the receiving port joins again. ALSA takes messages as they come.
//
// Thread: open, openVirtual and close from one controlling thread; send, flush and the queries
// from any thread. send never waits for the MIDI system. Every MIDI system error stays inside and
// comes back as a result code (the last text in lastError()).
class KALO_TRANSPORT_EXPORT TMIDIOutputPort
{
public:
    static constexpr qsizetype kMaxEventBytes = 6144;
    static constexpr qsizetype kBytesPerPeriod = 6144;
    static constexpr qsizetype kMaxQueuedBytes = 4 * 1024 * 1024;
    // Longest wait of close for the MIDI system to let the port go (it goes on without the caller).
    static constexpr int kCloseWaitMs = 5000;

    // `clientName` names the ALSA client; on JACK, where every port of the process is on its one
    // client (see TMIDIPortList::setJackClientName), it names the port that open() makes (JACK
    // answers "name-01" and so on when the process has one of that name).
    explicit TMIDIOutputPort(TMIDIApi api, const QString &clientName = QStringLiteral("kalo-out"));
    // Closes the port (see close()).
    ~TMIDIOutputPort();

    TMIDIApi api() const;

    // Connects to the listed port with this identity (an Output entry). Closes a port opened
    // before. On JACK it returns once the server runs the connection (a few periods), so that
    // the first message sent is not lost. S_OK; E_INVALIDARG when no such port is listed now; E_FAIL when the MIDI system
    // is unavailable or refuses.
    HRes open(const QUuid &identity);
    // Opens a port of our own named `portName` that other clients connect to. Results as open.
    HRes openVirtual(const QString &portName);
    // Stops the sender and closes the port. What the sender has handed on (all of it once flush
    // returned S_OK) still leaves, whole and once, before the port goes; what is still queued is
    // discarded. Returns within about kCloseWaitMs whatever the MIDI system does. Harmless when
    // closed.
    void close();
    bool isOpen() const;
    // The identity opened (null for a virtual port or when closed).
    QUuid identity() const;
    // The full name other JACK clients list our port under ("client:port"); empty on ALSA or
    // when closed.
    QString portName() const;

    // Queues one complete message (see TMIDIMessage::validate). S_OK: queued and will be sent in
    // order; E_INVALIDARG: not a valid message; E_UNEXPECTED: the port is not open; E_FAIL: the
    // queue already holds kMaxQueuedBytes (the message is not taken).
    HRes send(const QByteArray &message);
    HRes send(const void *data, int length);
    // Waits until the queue is empty and, on JACK, the server's cycle that carried its last event
    // is over (ALSA: its last event was handed to the sequencer). S_OK; ERROR_TIMEOUT when
    // `timeoutMs` ran out first; E_UNEXPECTED when the port is not open or is closed meanwhile;
    // E_FAIL when events sent since the last flush were dropped (lastError() says how many):
    // because they fit no port buffer of the server, or because the server went away, which
    // drops all that is queued and all that is sent later, at once.
    HRes flush(int timeoutMs);

    qsizetype queuedBytes() const;
    // Bytes handed on per JACK period; 0 when sending is not paced (ALSA, or not open).
    qsizetype bytesPerPeriod() const;
    // Length of the JACK period in microseconds, as measured at open; 0 when not paced.
    qint64 periodMicroseconds() const;
    QString lastError() const;

private:
    Q_DISABLE_COPY(TMIDIOutputPort)

    HRes openWith(const QUuid &identity, const QString &virtualName);

    struct Private;
    std::unique_ptr<Private> d;
};
