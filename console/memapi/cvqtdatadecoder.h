// CVqtDataDecoder: reads the records of a record container in index order, without copying them.
#pragma once

#include "console/console_global.h"
#include "console/memapi/vqtcontainer.h"

#include <cstdint>
#include <memory>

// Pure code over bytes: no I/O, no locks, no Qt event loop; one thread at a time uses a decoder.
//
// The buffer is outside input. Every header, index entry and record is checked against the buffer
// size before it is read, and the reader accepts only the layout the writer produces: a container
// of a nesting kind holds unnamed containers of plain kinds (one level), each record starts where
// the previous one (or the index) ended, and a stored length is even, with a pad flag of 0, or of 1
// on a record of at least 2 stored bytes. A check that fails makes Start answer false or GetData null, and error()
// tells which check it was. Nothing is allocated from a length read from the buffer.
class KALO_CONSOLE_EXPORT CVqtDataDecoder
{
public:
    enum class Error {
        None,         // started, and no record has failed a check
        NotStarted,   // Start has not been called
        OutOfBounds,  // a header, the index or a record reaches past the end of the buffer
        RecordType,   // a record header of the wrong type (container 1, index 2, data 3)
        HeaderLength, // a container header length other than 8 or 40
        Format,       // a format word above 0x0110
        Flags,        // flags that do not fit the header length, or a named nested container
        KindClass,    // a nesting kind in a plain container, or a plain kind in a nesting one
        IndexLength,  // an index length other than 8 x count
        NestedKind,   // an index entry of a nesting container names a nesting kind
        TooDeep,      // a nested container holds containers
        Misplaced,    // a record is not where the previous record (or the index) ended
        RecordLength, // an odd stored length, a pad flag above 1, or a pad flag on an empty record
    };

    CVqtDataDecoder();
    virtual ~CVqtDataDecoder();

    // Positions the reader on the container whose record header is at `offset` of the `size`
    // bytes at `buffer`, which must outlive the reads. On success the 32 name bytes (zeros for an
    // unnamed container) go to `name` when it is given; on failure `name` is left as it was.
    // `identifier` is only kept. For a container of a nesting kind the first nested container is
    // started here.
    bool Start(unsigned short identifier, char *name, const void *buffer, unsigned long size, unsigned int offset);
    bool Start(unsigned short identifier, const void *buffer, unsigned long size, unsigned int offset);
    bool Start(char *name, const void *buffer, unsigned long size, unsigned int offset);

    // The next record in index order: its data inside the caller's buffer, with the kind of the
    // container holding it, its id and its length (stored length less the pad byte). Null at the
    // end of the index and when a check fails (error() then says which; the reader stays at its
    // end until started again); the outputs are then left as they were.
    const void *GetData(unsigned short *kind, short *id, unsigned long *length);

    Error error() const { return m_error; }
    static const char *errorText(Error error);

    // Walks a whole container: Error::None when it starts and every record passes its checks.
    // A caller that must not apply half of a damaged container checks it first.
    static Error Check(const void *buffer, unsigned long size, unsigned int offset);

    unsigned short identifier() const { return m_identifier; }
    std::uint16_t format() const { return m_format; }
    std::uint8_t kind() const { return m_kind; }
    std::uint8_t flags() const { return m_flags; }
    std::uint16_t count() const { return m_count; }
    std::uint16_t containerId() const { return m_containerId; }

private:
    Q_DISABLE_COPY(CVqtDataDecoder)

    bool startAt(std::uint64_t offset, bool nested);
    bool openNextNested();
    bool fail(Error error);

    const unsigned char *m_buffer = nullptr;
    std::uint64_t m_size = 0;
    // Where the next record must start: the end of the index, then the end of each record read.
    std::uint64_t m_readPos = 0;
    std::uint64_t m_indexPos = 0;
    std::uint64_t m_indexEnd = 0;
    unsigned short m_identifier = 0;
    std::uint16_t m_format = 0;
    std::uint8_t m_kind = 0;
    std::uint8_t m_flags = 0;
    std::uint16_t m_count = 0;
    std::uint16_t m_containerId = 0;
    Error m_error = Error::NotStarted;
    // Reader of the current nested container (nesting kinds only), created once and kept.
    std::unique_ptr<CVqtDataDecoder> m_nested;
    bool m_nestedOpen = false;
};
