// TMIDIMessage: pure checks on outgoing MIDI messages and the cutting of long SysEx into events.
#include "transport/tmidimessage.h"

namespace TMIDIMessage {

int expectedLength(std::uint8_t status)
{
    if (status < 0x80)
        return -1;
    if (status < 0xF0) {
        // The high nibble picks the channel message kind: program change (C0) and channel pressure
        // (D0) carry one data byte and the others two, so 0x93 masks to 0x90 and gives 3, while
        // 0xC5 gives 2.
        const std::uint8_t kind = status & 0xF0;
        return (kind == 0xC0 || kind == 0xD0) ? 2 : 3;
    }
    switch (status) {
    case 0xF0:
        return 0;
    case 0xF1:
    case 0xF3:
        return 2;
    case 0xF2:
        return 3;
    case 0xF6:
    case 0xF8:
    case 0xFA:
    case 0xFB:
    case 0xFC:
    case 0xFE:
    case 0xFF:
        return 1;
    default: // F4, F5, F7, F9, FD
        return -1;
    }
}

HRes validate(const std::uint8_t *data, std::size_t length)
{
    if (!data || length == 0)
        return E_INVALIDARG;
    const int expected = expectedLength(data[0]);
    if (expected < 0)
        return E_INVALIDARG;
    if (expected == 0) {
        // The shortest SysEx accepted is F0 F7, which has no data bytes between its ends.
        if (length < 2 || length > std::size_t(kMaxSysExLength) || data[length - 1] != 0xF7)
            return E_INVALIDARG;
        for (std::size_t i = 1; i + 1 < length; ++i)
            if (data[i] & 0x80)
                return E_INVALIDARG;
        return S_OK;
    }
    if (length != std::size_t(expected))
        return E_INVALIDARG;
    // Byte 0 is the status byte, so the check starts at 1; one-byte messages skip the loop.
    for (std::size_t i = 1; i < length; ++i)
        if (data[i] & 0x80)
            return E_INVALIDARG;
    return S_OK;
}

QList<QByteArray> toEvents(const QByteArray &message, qsizetype maxEvent)
{
    if (maxEvent < 1)
        maxEvent = 1;
    // A 10000-byte SysEx with maxEvent 6144 reserves (10000 + 6143) / 6144 = 2 events, of 6144 and
    // 3856 bytes.
    if (message.size() <= maxEvent || quint8(message.at(0)) != 0xF0)
        return {message};
    QList<QByteArray> events;
    events.reserve((message.size() + maxEvent - 1) / maxEvent);
    for (qsizetype at = 0; at < message.size(); at += maxEvent)
        events.append(message.mid(at, maxEvent));
    return events;
}

} // namespace TMIDIMessage
