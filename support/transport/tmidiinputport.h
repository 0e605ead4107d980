// TMIDIInputPort: receives from one port and delivers only complete, valid messages.
#pragma once

#include "transport/tmidimessage.h"
#include "transport/tmidiportlist.h"
#include "transport/transport_global.h"
#include "utilities/hresult.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <functional>
#include <memory>

class TMIDIReaderRefConInterface;

// What arrives is handed over on the MIDI system's thread (JACK's process thread, or RtMidi's
// for ALSA); this port only copies it there and delivers from its own delivery thread, one message at a time in
// arrival order, to the handler and then to the reader, whichever are set:
// - SysEx through a TSysExSplitter: only messages F0 … F7 with every byte between below 0x80
//   and at most maxMessageLength() bytes; everything else is dropped and counted
//   (droppedMessages());
// - channel messages (status 80–EF, of their exact length) only while
//   setReceiveChannelMessages(true); otherwise, like system common and real-time messages,
//   they are ignored without being counted.
//
// Thread: open, openVirtual and close from one controlling thread; the setters and queries from
// any thread. Once setHandler or setReader returns, the replaced receiver is not called any
// more; a receiver must not call them itself (it would wait for itself). Every MIDI system error
// stays inside and comes back as a result code.
class KALO_TRANSPORT_EXPORT TMIDIInputPort
{
public:
    // Receives the whole message (F0 … F7, or a channel message from its status byte); the
    // array is valid during the call only. Called on the delivery thread.
    using Handler = std::function<void(const QByteArray &message)>;

    // Bytes that may wait for the delivery thread (four more per message); more arriving in the
    // meantime is dropped (one count per message the MIDI system handed over).
    static constexpr qsizetype kMaxPendingBytes = 4 * 1024 * 1024;
    // Longest wait of close for the MIDI system to let the port go (it goes on without the caller).
    static constexpr int kCloseWaitMs = 5000;

    // `clientName` names the ALSA client; on JACK, where every port of the process is on its one
    // client (see TMIDIPortList::setJackClientName), it names the port that open() makes.
    explicit TMIDIInputPort(TMIDIApi api, const QString &clientName = QStringLiteral("kalo-in"),
                            qsizetype maxMessageLength = TMIDIMessage::kMaxSysExLength);
    ~TMIDIInputPort();

    TMIDIApi api() const;

    // Connects the listed port with this identity (an Input entry) to a port of ours. Closes a
    // port opened before. On JACK it returns once the server runs the connection (a few
    // periods): what the source sends after that arrives. S_OK; E_INVALIDARG when no such port is listed now; E_FAIL when the
    // MIDI system is unavailable or refuses.
    HRes open(const QUuid &identity);
    // Opens a port of our own named `portName` that other clients send to. Results as open.
    HRes openVirtual(const QString &portName);
    // Closes the port and stops the delivery thread; what was not delivered yet is discarded.
    void close();
    bool isOpen() const;
    QUuid identity() const;
    // The full name other JACK clients list our port under ("client:port"); empty on ALSA or
    // when closed.
    QString portName() const;

    void setHandler(Handler handler);
    // The reader is not owned; it gets SysEx without its F0 (withoutStatus true) and channel
    // messages whole (withoutStatus false), see TMIDIReaderRefConInterface.
    void setReader(TMIDIReaderRefConInterface *reader);

    void setReceiveChannelMessages(bool receive);
    bool receiveChannelMessages() const;

    // Messages dropped since construction: malformed or too long SysEx, stray bytes, overflow.
    quint64 droppedMessages() const;
    qsizetype maxMessageLength() const;
    QString lastError() const;

private:
    Q_DISABLE_COPY(TMIDIInputPort)

    HRes openWith(const QUuid &identity, const QString &virtualName);

    struct Private;
    std::unique_ptr<Private> d;
};
