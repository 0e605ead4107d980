// TSysExSplitter: finds the complete, valid SysEx messages in received bytes (pure, no I/O).
#include "transport/tsysexsplitter.h"

#include <algorithm>

// The smallest limit is 2, room for the empty message F0 F7; a limit of 0 or 1 becomes 2.
TSysExSplitter::TSysExSplitter(qsizetype maxLength)
    : m_maxLength(std::max<qsizetype>(maxLength, 2))
{
}

// Counts the discarded message or run once, forgets the held bytes, and moves to `next`.
void TSysExSplitter::drop(State next)
{
    ++m_dropped;
    m_message.clear();
    m_state = next;
}

void TSysExSplitter::feed(const std::uint8_t *data, std::size_t length, QList<QByteArray> &messages)
{
    if (!data)
        return;
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t b = data[i];
        switch (m_state) {
        case State::Idle:
            if (b == 0xF0) {
                m_message = QByteArray(1, char(0xF0));
                m_state = State::InMessage;
            } else {
                // A stray F7 ends its own run; anything else starts a skipped run.
                drop(b == 0xF7 ? State::Idle : State::Skipping);
            }
            break;
        case State::Skipping:
            // No drop here: the skipped run was already counted when it began.
            if (b == 0xF0) {
                m_message = QByteArray(1, char(0xF0));
                m_state = State::InMessage;
            } else if (b == 0xF7) {
                m_state = State::Idle;
            }
            break;
        case State::InMessage:
            if (b < 0x80) {
                // Room must stay for the closing F7.
                if (m_message.size() + 2 > m_maxLength)
                    drop(State::Skipping);
                else
                    m_message.append(char(b));
            } else if (b == 0xF7) {
                m_message.append(char(b));
                messages.append(m_message);
                m_message.clear();
                m_state = State::Idle;
            } else if (b == 0xF0) {
                drop(State::InMessage);
                m_message = QByteArray(1, char(0xF0));
            } else {
                drop(State::Skipping);
            }
            break;
        }
    }
}

QList<QByteArray> TSysExSplitter::feed(const QByteArray &bytes)
{
    QList<QByteArray> messages;
    feed(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()),
         messages);
    return messages;
}

void TSysExSplitter::reset()
{
    // Only a held message is counted; a skipped run was counted when it began.
    if (m_state == State::InMessage)
        ++m_dropped;
    m_message.clear();
    m_state = State::Idle;
}

QList<QByteArray> splitSysEx(const QByteArray &bytes, quint64 *dropped, qsizetype maxLength)
{
    TSysExSplitter splitter(maxLength);
    QList<QByteArray> messages = splitter.feed(bytes);
    // Resetting after the whole buffer counts a message still unfinished at its end as dropped.
    splitter.reset();
    if (dropped)
        *dropped = splitter.dropped();
    return messages;
}
