// CircularBuffer: a fixed-size, lock-free byte ring for one writer thread and one reader thread.
#pragma once

#include "utilities/utilities_global.h"

#include <QtCore/QtGlobal>

#include <cstdint>
#include <memory>

// The write position belongs to the writer, the read position to the reader; the fill count is
// shared through InterlockedExchangeAdd and raised only after the bytes were copied, so the
// reader never sees bytes that are not yet written. Several writers (or several readers) need
// their own serialisation.
class KALO_UTILITIES_EXPORT CircularBuffer
{
public:
    explicit CircularBuffer(std::int32_t size);
    ~CircularBuffer();

    std::int32_t avail() const;
    std::int32_t head() const;
    std::int32_t tail() const;
    std::int32_t size() const { return m_size; }
    std::int32_t space() const { return m_size - avail(); }

    // Writer side: stores min(length, space) bytes and returns that number.
    std::int32_t write(const unsigned char *source, std::int32_t length);
    // Reader side: takes min(length, avail) bytes and returns that number; a null destination
    // skips them.
    std::int32_t read(unsigned char *destination, std::int32_t length);
    // Reader side: the next byte to read when at least `length` bytes are stored in one piece
    // before the end of the storage, else null. Nothing is consumed: follow with read(nullptr, length).
    const unsigned char *contiguous(std::int32_t length) const;

private:
    Q_DISABLE_COPY(CircularBuffer)

    mutable std::int32_t m_head = 0;
    mutable std::int32_t m_tail = 0;
    mutable std::int32_t m_available = 0;
    std::unique_ptr<unsigned char[]> m_storage;
    std::int32_t m_size;
};
