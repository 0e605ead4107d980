// TMIDIMessage: pure checks on outgoing MIDI messages and the cutting of long SysEx into events.
#pragma once

#include "transport/transport_global.h"
#include "utilities/hresult.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <cstddef>
#include <cstdint>

namespace TMIDIMessage {

// Longest SysEx message (F0 and F7 included) that the transport sends or accepts.
inline constexpr qsizetype kMaxSysExLength = 64 * 1024;

// Number of bytes of a complete message that begins with `status`: 1 to 3 for channel and
// system messages, 0 for SysEx (F0, length given by its F7) and -1 for a byte that cannot
// begin a message (a data byte, F7, or the undefined F4, F5, F9 and FD).
KALO_TRANSPORT_EXPORT int expectedLength(std::uint8_t status);

// S_OK for one complete message that may be sent: a SysEx F0 … F7 of at most kMaxSysExLength
// bytes with every byte between them below 0x80, or a channel or system message of its exact
// length with data bytes below 0x80. E_INVALIDARG for anything else (empty, unknown status,
// wrong length, a status byte where data belongs).
KALO_TRANSPORT_EXPORT HRes validate(const std::uint8_t *data, std::size_t length);
inline HRes validate(const QByteArray &message)
{
    return validate(reinterpret_cast<const std::uint8_t *>(message.constData()),
                    std::size_t(message.size()));
}

// Cuts a valid message into the events handed to the MIDI system, none longer than
// `maxEvent` bytes (at least 1): the first begins with F0, the last ends with F7, the middle
// ones are plain data. Messages of at most `maxEvent` bytes, and every non-SysEx message,
// give one event. A receiver that joins SysEx continuation events (TMIDIInputPort does) gets the
// message back whole.
KALO_TRANSPORT_EXPORT QList<QByteArray> toEvents(const QByteArray &message, qsizetype maxEvent);

} // namespace TMIDIMessage
