// CVqtDataDecoder: checked reading of a record container.
#include "console/memapi/cvqtdatadecoder.h"

#include "support/utilities/bigendian.h"

#include <cstring>

using namespace NS_VqtContainer;
using NS_Utilities::getItem16;
using NS_Utilities::getItem32;

// Default construction leaves the error at NotStarted, so GetData returns null until a Start call
// succeeds.
CVqtDataDecoder::CVqtDataDecoder() = default;

CVqtDataDecoder::~CVqtDataDecoder() = default;

bool CVqtDataDecoder::Start(unsigned short identifier, char *name, const void *buffer, unsigned long size,
                            unsigned int offset)
{
    m_buffer = static_cast<const unsigned char *>(buffer);
    // A null buffer is given size 0, so the first bounds check in startAt fails with OutOfBounds
    // instead of reading through null.
    m_size = m_buffer ? std::uint64_t(size) : 0;
    m_identifier = identifier;
    // startAt resets every field before checking, so a failed Start leaves error() set and returns
    // before `name` is touched.
    if (!startAt(offset, false))
        return false;
    if (name) {
        // Only a container with the named flag carries name bytes, placed after its record header
        // and the fixed header fields; startAt has already checked that the whole header lies
        // inside the buffer.
        if (m_flags & kFlagNamed)
            std::memcpy(name, m_buffer + offset + kRecordHeaderSize + kHeaderLength, kNameSize);
        else
            std::memset(name, 0, kNameSize);
    }
    return true;
}

bool CVqtDataDecoder::Start(unsigned short identifier, const void *buffer, unsigned long size, unsigned int offset)
{
    return Start(identifier, nullptr, buffer, size, offset);
}

bool CVqtDataDecoder::Start(char *name, const void *buffer, unsigned long size, unsigned int offset)
{
    return Start(0, name, buffer, size, offset);
}

// Moving the index position to its end and closing the nested reader makes the reader look
// exhausted. Returning false lets the boolean callers write `return fail(...)`.
bool CVqtDataDecoder::fail(Error error)
{
    m_error = error;
    m_nestedOpen = false;
    m_indexPos = m_indexEnd;
    return false;
}

bool CVqtDataDecoder::startAt(std::uint64_t offset, bool nested)
{
    m_error = Error::None;
    m_nestedOpen = false;
    m_format = 0;
    m_kind = 0;
    m_flags = 0;
    m_count = 0;
    m_containerId = 0;
    m_readPos = m_indexPos = m_indexEnd = 0;

    // Comparing `offset` first keeps `m_size - offset` from wrapping below zero.
    if (offset > m_size || m_size - offset < kRecordHeaderSize)
        return fail(Error::OutOfBounds);
    const unsigned char *header = m_buffer + offset;
    if (header[0] != kTypeContainer)
        return fail(Error::RecordType);
    const std::uint32_t headerLength = getItem32(header + 4);
    if (headerLength != kHeaderLength && headerLength != kNamedHeaderLength)
        return fail(Error::HeaderLength);
    // Container header and the index's record header.
    const std::uint64_t indexHeader = offset + kRecordHeaderSize + headerLength;
    if (indexHeader + kRecordHeaderSize > m_size)
        return fail(Error::OutOfBounds);

    m_format = getItem16(header + 8);
    m_kind = header[10];
    m_flags = header[11];
    m_count = getItem16(header + 12);
    m_containerId = getItem16(header + 14);
    if (m_format > kMaxFormat)
        return fail(Error::Format);
    const bool named = headerLength == kNamedHeaderLength;
    const std::uint8_t flagsExpected = named ? kFlagNamed : 0;
    // Apart from the holds-containers bit, the flags must be exactly the named flag for a 40-byte
    // header and zero for an 8-byte one. For example, header length 40 with flags 0 fails with
    // Flags.
    if ((m_flags & ~kFlagHoldsContainers) != flagsExpected)
        return fail(Error::Flags);
    const bool holdsContainers = m_flags & kFlagHoldsContainers;
    // Nesting is one level deep: a nested container may not hold containers or carry a name.
    if (nested && holdsContainers)
        return fail(Error::TooDeep);
    if (nested && named)
        return fail(Error::Flags);

    const unsigned char *index = m_buffer + indexHeader;
    if (index[0] != kTypeIndex)
        return fail(Error::RecordType);
    // The index length must be 8 x count; for example, count 3 requires 24.
    if (getItem32(index + 4) != std::uint32_t(m_count) * kIndexEntrySize)
        return fail(Error::IndexLength);
    m_indexPos = indexHeader + kRecordHeaderSize;
    m_indexEnd = m_indexPos + std::uint64_t(m_count) * kIndexEntrySize;
    if (m_indexEnd > m_size)
        return fail(Error::OutOfBounds);
    // The first record must start directly after the index.
    m_readPos = m_indexEnd;

    // The holds-containers flag must agree with the class of the kind.
    if (holdsContainers != kindNests(m_kind))
        return fail(Error::KindClass);
    // A nesting container without entries holds nothing to read.
    if (holdsContainers && m_count > 0)
        return openNextNested();
    return true;
}

bool CVqtDataDecoder::openNextNested()
{
    // No bounds check is needed: startAt put m_indexEnd inside the buffer, and each caller first
    // ensures m_indexPos < m_indexEnd.
    const unsigned char *entry = m_buffer + m_indexPos;
    const std::uint16_t id = getItem16(entry);
    const std::uint32_t offset = getItem32(entry + 4);
    m_indexPos += kIndexEntrySize;
    // The low byte of a nesting container's entry id is the nested container's kind, which the
    // encoder writes as the child's id.
    if (kindNests(std::uint8_t(id & 0xFF)))
        return fail(Error::NestedKind);
    // An offset past the buffer is reported as OutOfBounds, and any other wrong offset as
    // Misplaced.
    if (offset != m_readPos)
        return fail(std::uint64_t(offset) + kRecordHeaderSize > m_size ? Error::OutOfBounds : Error::Misplaced);
    // One nested reader is created and reused for each nested container in turn.
    if (!m_nested)
        m_nested = std::make_unique<CVqtDataDecoder>();
    m_nested->m_buffer = m_buffer;
    m_nested->m_size = m_size;
    m_nested->m_identifier = m_identifier;
    if (!m_nested->startAt(offset, true))
        return fail(m_nested->m_error);
    m_nestedOpen = true;
    return true;
}

const void *CVqtDataDecoder::GetData(unsigned short *kind, short *id, unsigned long *length)
{
    if (m_error != Error::None)
        return nullptr;

    if (m_flags & kFlagHoldsContainers) {
        for (;;) {
            if (m_nestedOpen) {
                if (const void *data = m_nested->GetData(kind, id, length))
                    return data;
                // A null result with no error means the nested index is used up. Taking over its
                // read position makes the next nested container start where that one's last record
                // ended.
                if (m_nested->m_error != Error::None) {
                    fail(m_nested->m_error);
                    return nullptr;
                }
                m_nestedOpen = false;
                m_readPos = m_nested->m_readPos;
            }
            if (m_indexPos >= m_indexEnd)
                return nullptr;
            if (!openNextNested())
                return nullptr;
        }
    }

    if (m_indexPos >= m_indexEnd)
        return nullptr;
    const unsigned char *entry = m_buffer + m_indexPos;
    const std::uint16_t entryId = getItem16(entry);
    const std::uint32_t offset = getItem32(entry + 4);
    m_indexPos += kIndexEntrySize;
    // The sum is done in 64 bits, so an offset near 2^32 cannot wrap.
    if (std::uint64_t(offset) + kRecordHeaderSize > m_size) {
        fail(Error::OutOfBounds);
        return nullptr;
    }
    if (offset != m_readPos) {
        fail(Error::Misplaced);
        return nullptr;
    }
    const unsigned char *header = m_buffer + offset;
    if (header[0] != kTypeData) {
        fail(Error::RecordType);
        return nullptr;
    }
    const std::uint8_t pad = header[1];
    const std::uint32_t stored = getItem32(header + 4);
    // For example, 5 data bytes are stored as 6 with pad 1, and GetData reports a length of 5. Pad
    // 1 on a stored length of 0 would give a negative length.
    if ((stored & 1U) != 0 || pad > 1 || (pad == 1 && stored == 0)) {
        fail(Error::RecordLength);
        return nullptr;
    }
    const std::uint64_t dataAt = std::uint64_t(offset) + kRecordHeaderSize;
    // `dataAt <= m_size` holds after the check above, so the subtraction cannot wrap.
    if (stored > m_size - dataAt) {
        fail(Error::OutOfBounds);
        return nullptr;
    }
    // The stored length includes the pad byte, so the next record must begin after it.
    m_readPos = dataAt + stored;
    if (kind)
        *kind = m_kind;
    if (id)
        *id = short(entryId);
    if (length)
        *length = stored - pad;
    return m_buffer + dataAt;
}

// Uses a throw-away decoder. Each GetData call both advances and checks, so the loop body is
// empty. A clean end and a failure both end the loop, and error() tells them apart.
CVqtDataDecoder::Error CVqtDataDecoder::Check(const void *buffer, unsigned long size, unsigned int offset)
{
    CVqtDataDecoder decoder;
    if (decoder.Start(0, nullptr, buffer, size, offset)) {
        unsigned short kind = 0;
        short id = 0;
        unsigned long length = 0;
        while (decoder.GetData(&kind, &id, &length)) {
        }
    }
    return decoder.error();
}

// Covers values outside the enumerators.
const char *CVqtDataDecoder::errorText(Error error)
{
    switch (error) {
    case Error::None:
        return "No error";
    case Error::NotStarted:
        return "The reader has not been started";
    case Error::OutOfBounds:
        return "A record reaches past the end of the data";
    case Error::RecordType:
        return "A record has the wrong type";
    case Error::HeaderLength:
        return "A container header has a wrong length";
    case Error::Format:
        return "The container format is not supported";
    case Error::Flags:
        return "A container has flags that do not fit its header";
    case Error::KindClass:
        return "A container holds records of the wrong class";
    case Error::IndexLength:
        return "An index length does not match its count";
    case Error::NestedKind:
        return "An index entry names a nesting kind inside a nesting container";
    case Error::TooDeep:
        return "Containers are nested more than one level deep";
    case Error::Misplaced:
        return "A record is not where the previous one ended";
    case Error::RecordLength:
        return "A record has a wrong length or pad flag";
    }
    return "Unknown error";
}
