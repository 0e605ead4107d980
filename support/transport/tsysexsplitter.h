// TSysExSplitter: finds the complete, valid SysEx messages in received bytes (pure, no I/O).
#pragma once

#include "transport/tmidimessage.h"
#include "transport/transport_global.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <cstddef>
#include <cstdint>

// Takes bytes in pieces of any size and yields each message that begins with F0, ends with F7
// and has every byte between them below 0x80, at most maxLength bytes long (F0 and F7
// included). A message that is not yet finished is held for the next call.
//
// What is dropped, each counted once in dropped():
// - a message that a second F0 interrupts (F0 … F0 … F7, a message without its F7 glued to the
//   next one): the first part is dropped, the second starts afresh;
// - a message with any other byte of bit 7 set inside it (the rest up to the next F0 or F7 goes
//   with it);
// - a message that grows beyond maxLength (the rest up to the next F0 or F7 goes with it; a
//   held message never takes more than maxLength bytes of memory);
// - each run of bytes outside any message (stray data bytes, a stray F7, status bytes);
// - a held message when reset() is called.
//
// Not thread-safe: one reader thread owns an instance.
class KALO_TRANSPORT_EXPORT TSysExSplitter
{
public:
    explicit TSysExSplitter(qsizetype maxLength = TMIDIMessage::kMaxSysExLength);

    // Appends every message finished by these bytes to `messages`, in order.
    void feed(const std::uint8_t *data, std::size_t length, QList<QByteArray> &messages);
    QList<QByteArray> feed(const QByteArray &bytes);

    // True when no partial message is held (the next byte must be an F0 to be taken).
    bool idle() const { return m_state != State::InMessage; }
    // Forgets a held partial message (counted as dropped) and any skipping.
    void reset();

    quint64 dropped() const { return m_dropped; }
    qsizetype maxLength() const { return m_maxLength; }

private:
    enum class State { Idle, InMessage, Skipping };

    void drop(State next);

    QByteArray m_message;
    qsizetype m_maxLength;
    quint64 m_dropped = 0;
    State m_state = State::Idle;
};

// The messages in one complete buffer: as TSysExSplitter, with a message still unfinished at
// the end dropped too. `dropped`, when given, receives the number of dropped messages.
KALO_TRANSPORT_EXPORT QList<QByteArray>
splitSysEx(const QByteArray &bytes, quint64 *dropped = nullptr,
           qsizetype maxLength = TMIDIMessage::kMaxSysExLength);
