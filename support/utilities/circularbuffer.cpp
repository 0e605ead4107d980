// CircularBuffer: single-producer, single-consumer byte ring.
#include "utilities/circularbuffer.h"

#include "utilities/utilities.h"

#include <algorithm>
#include <cstring>

// A negative size gives a ring of size 0, whose write and read move nothing; at least one byte is
// allocated either way.
CircularBuffer::CircularBuffer(std::int32_t size)
    : m_storage(new unsigned char[std::size_t(std::max(size, 1))]), m_size(std::max(size, 0))
{
}

CircularBuffer::~CircularBuffer() = default;

std::int32_t CircularBuffer::avail() const
{
    // Adding 0 with InterlockedExchangeAdd reads the shared counter atomically.
    return InterlockedExchangeAdd(&m_available, 0);
}

std::int32_t CircularBuffer::head() const
{
    return InterlockedExchangeAdd(&m_head, 0);
}

std::int32_t CircularBuffer::tail() const
{
    return InterlockedExchangeAdd(&m_tail, 0);
}

std::int32_t CircularBuffer::write(const unsigned char *source, std::int32_t length)
{
    // The clamp makes a negative length write nothing and a too-long one write only what fits.
    length = std::clamp(length, 0, space());
    std::int32_t done = 0;
    while (done < length) {
        const std::int32_t at = head();
        // A piece ends at the storage end; e.g. size 8, head 6, 5 bytes: 2 bytes go to 6..7, the
        // head wraps to 0, then 3 bytes go to 0..2.
        const std::int32_t piece = std::min(length - done, m_size - at);
        std::memcpy(m_storage.get() + at, source + done, std::size_t(piece));
        done += piece;
        // Adding -at wraps the head to 0 when the piece reaches the end of the storage.
        InterlockedExchangeAdd(&m_head, at + piece == m_size ? -at : piece);
    }
    InterlockedExchangeAdd(&m_available, length);
    return length;
}

std::int32_t CircularBuffer::read(unsigned char *destination, std::int32_t length)
{
    length = std::clamp(length, 0, avail());
    std::int32_t done = 0;
    while (done < length) {
        const std::int32_t at = tail();
        const std::int32_t piece = std::min(length - done, m_size - at);
        if (destination)
            std::memcpy(destination + done, m_storage.get() + at, std::size_t(piece));
        done += piece;
        InterlockedExchangeAdd(&m_tail, at + piece == m_size ? -at : piece);
    }
    // The count drops only after the tail moved, so the writer reuses the space once the reader is
    // done with it.
    InterlockedExchangeAdd(&m_available, -length);
    return length;
}

const unsigned char *CircularBuffer::contiguous(std::int32_t length) const
{
    const std::int32_t at = tail();
    // A run that would pass the storage end gives null even when enough bytes are stored; e.g.
    // size 8, tail 6, 4 bytes stored, length 3.
    if (length < 0 || avail() < length || at + length > m_size)
        return nullptr;
    return m_storage.get() + at;
}
