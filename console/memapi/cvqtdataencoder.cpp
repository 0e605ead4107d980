// CVqtDataEncoder and its record tree: sizing and assembling a record container.
#include "console/memapi/cvqtdataencoder.h"

#include "support/utilities/bigendian.h"

#include <algorithm>
#include <cstring>

using namespace NS_VqtContainer;
using NS_Utilities::setItem16;
using NS_Utilities::setItem32;

namespace {

// A whole container is addressed with 32-bit offsets.
constexpr std::uint64_t kMaxContainerSize = 0xFFFFFFFFULL;

// Rounds up to an even count: 5 becomes 6 and 6 stays 6.
std::uint32_t storedLengthOf(unsigned long length)
{
    return std::uint32_t(length + (length & 1U));
}

// Bytes a data record of `length` takes.
std::uint64_t recordSizeOf(unsigned long length)
{
    return kRecordHeaderSize + std::uint64_t(storedLengthOf(length));
}

// Bytes an empty unnamed container takes.
constexpr std::uint64_t kEmptyNestedSize = kRecordHeaderSize + kHeaderLength + kRecordHeaderSize;

// Writes type, pad, a zero 16-bit field and the 32-bit length in big-endian order, the layout the
// decoder reads back.
void writeRecordHeader(unsigned char *at, std::uint8_t type, std::uint8_t pad, std::uint32_t length)
{
    at[0] = type;
    at[1] = pad;
    setItem16(at + 2, 0);
    setItem32(at + 4, length);
}

} // namespace

// --- CVqtRecHdr ---------------------------------------------------------------------------------

CVqtRecHdr::CVqtRecHdr(std::uint16_t id, std::uint8_t type, std::uint32_t length)
    : m_id(id), m_type(type), m_length(length)
{
}

// Each step moves the successor out before its holder is destroyed, so every node dies with an
// empty m_next.
CVqtRecHdr::~CVqtRecHdr()
{
    // Unlink the chain one record at a time: a recursive release of thousands of siblings would
    // exhaust the stack.
    std::unique_ptr<CVqtRecHdr> next = std::move(m_next);
    while (next)
        next = std::move(next->m_next);
}

// Adds the own size of this record and each sibling after it. A container's own size already
// includes its children.
std::uint64_t CVqtRecHdr::GetSize() const
{
    std::uint64_t size = 0;
    for (const CVqtRecHdr *record = this; record; record = record->m_next.get())
        size += record->ownSize();
    return size;
}

// Writes this record and its siblings back to back and returns the position after the last byte.
// An indexSlot of 0 means no index entry; otherwise the slot advances one entry per record, so the
// n-th sibling fills the n-th index entry.
unsigned int CVqtRecHdr::Assemble(unsigned char *buffer, unsigned int position, unsigned int indexSlot)
{
    for (CVqtRecHdr *record = this; record; record = record->m_next.get()) {
        position = record->assembleOwn(buffer, position, indexSlot);
        if (indexSlot != 0)
            indexSlot += kIndexEntrySize;
    }
    return position;
}

// The base record takes no data.
bool CVqtRecHdr::AddData(short, const void *, unsigned long)
{
    return false;
}

std::uint64_t CVqtRecHdr::ownSize() const
{
    return kRecordHeaderSize;
}

unsigned int CVqtRecHdr::assembleOwn(unsigned char *, unsigned int position, unsigned int)
{
    return position;
}

// Remembers where the record was written, and fills the index entry with its id, a zero word and
// its offset.
void CVqtRecHdr::writeHeader(unsigned char *buffer, unsigned int position, unsigned int indexSlot)
{
    m_position = position;
    if (indexSlot != 0) {
        setItem16(buffer + indexSlot, m_id);
        setItem16(buffer + indexSlot + 2, 0);
        setItem32(buffer + indexSlot + 4, position);
    }
    writeRecordHeader(buffer + position, m_type, m_pad, m_length);
}

// Walks the whole chain, so each append costs time in proportion to its length. CVqtFile avoids
// this by linking through m_last.
void CVqtRecHdr::appendSibling(std::unique_ptr<CVqtRecHdr> record)
{
    CVqtRecHdr *last = this;
    while (last->m_next)
        last = last->m_next.get();
    last->m_next = std::move(record);
}

void CVqtRecHdr::link(CVqtRecHdr *last, std::unique_ptr<CVqtRecHdr> record)
{
    last->m_next = std::move(record);
}

// --- CVqtMemRec ---------------------------------------------------------------------------------

CVqtMemRec::CVqtMemRec(short id, const void *data, unsigned long length)
    : CVqtRecHdr(std::uint16_t(id), kTypeData, 0)
{
    // Clamps the length, then stores it padded to even. For example, 5 bytes become m_length 6 and
    // m_pad 1, and m_data holds 6 bytes ending in a zero.
    length = std::min(length, kMaxDataLength);
    m_length = storedLengthOf(length);
    m_pad = std::uint8_t(length & 1U);
    m_data.assign(m_length, 0);
    // Null data with a nonzero length is kept as zero bytes here. AddData refuses that case before
    // reaching this constructor.
    if (data && length > 0)
        std::memcpy(m_data.data(), data, length);
}

CVqtMemRec::~CVqtMemRec() = default;

bool CVqtMemRec::AddData(short id, const void *data, unsigned long length)
{
    if ((!data && length > 0) || length > kMaxDataLength)
        return false;
    appendSibling(std::make_unique<CVqtMemRec>(id, data, length));
    return true;
}

std::uint64_t CVqtMemRec::ownSize() const
{
    return kRecordHeaderSize + std::uint64_t(m_length);
}

// Copies the stored bytes, pad included, after the header and returns the position after them.
unsigned int CVqtMemRec::assembleOwn(unsigned char *buffer, unsigned int position, unsigned int indexSlot)
{
    writeHeader(buffer, position, indexSlot);
    position += kRecordHeaderSize;
    if (!m_data.empty())
        std::memcpy(buffer + position, m_data.data(), m_data.size());
    return position + m_length;
}

// --- CVqtFile -----------------------------------------------------------------------------------

CVqtFile::CVqtFile(unsigned short containerId, unsigned char kind)
    : CVqtRecHdr(kind, kTypeContainer, kHeaderLength),
      m_format(kFormat),
      m_kind(kind),
      m_flags(kindNests(kind) ? kFlagHoldsContainers : 0),
      m_containerId(containerId),
      m_nestedKind(kind),
      m_size(kRecordHeaderSize + kHeaderLength + kRecordHeaderSize)
{
}

// A name longer than kNameSize is cut to kNameSize bytes.
CVqtFile::CVqtFile(const char *name, unsigned long nameLength, unsigned char kind)
    : CVqtRecHdr(kind, kTypeContainer, kNamedHeaderLength),
      m_format(kindNests(kind) ? kFormatNamedNesting : kFormat),
      m_kind(kind),
      m_flags(kindNests(kind) ? std::uint8_t(kFlagHoldsContainers | kFlagNamed) : kFlagNamed),
      m_containerId(0),
      m_nestedKind(kind),
      m_size(kRecordHeaderSize + kNamedHeaderLength + kRecordHeaderSize)
{
    if (name)
        std::memcpy(m_name, name, std::min<unsigned long>(nameLength, kNameSize));
}

CVqtFile::~CVqtFile() = default;

// m_last makes each append constant-time. m_size grows by the child's size plus its index entry,
// and the limits keep every offset within 32 bits.
bool CVqtFile::appendChild(std::unique_ptr<CVqtRecHdr> child, std::uint64_t childSize)
{
    if (m_count >= kMaxCount || m_size + kIndexEntrySize + childSize > kMaxContainerSize)
        return false;
    CVqtRecHdr *added = child.get();
    if (m_last)
        link(m_last, std::move(child));
    else
        m_first = std::move(child);
    m_last = added;
    ++m_count;
    m_size += kIndexEntrySize + childSize;
    return true;
}

bool CVqtFile::AddData(short id, const void *data, unsigned long length)
{
    if ((!data && length > 0) || length > CVqtMemRec::kMaxDataLength)
        return false;
    // Checked before the copy is made, so that a refused record allocates nothing.
    if (m_count >= kMaxCount || m_size + kIndexEntrySize + recordSizeOf(length) > kMaxContainerSize)
        return false;
    return appendChild(std::make_unique<CVqtMemRec>(id, data, length), recordSizeOf(length));
}

// A plain container accepts records of its own kind only. A nesting container groups a run of
// records of one kind into a nested container and opens a new one when the kind changes or the
// last is full. For example, kinds A, A, B give two nested containers. Returns the length on
// success and 0 on refusal.
unsigned long CVqtFile::AddRecord(unsigned char kind, short id, const void *data, unsigned long length)
{
    if (kindNests(kind))
        return 0;
    if (!(m_flags & kFlagHoldsContainers)) {
        if (kind != m_kind || !AddData(id, data, length))
            return 0;
        return length;
    }
    if ((!data && length > 0) || length > CVqtMemRec::kMaxDataLength)
        return 0;
    // Counts the record and its index entry inside the nested container.
    const std::uint64_t recordSize = kIndexEntrySize + recordSizeOf(length);
    // A run longer than one index holds goes on in a further nested container of its kind.
    const bool opensNested =
        !m_last || kind != m_nestedKind || static_cast<const CVqtFile *>(m_last)->count() >= kMaxCount;
    // A new nested container also adds its empty size and an index entry in this container.
    const std::uint64_t growth = recordSize + (opensNested ? kIndexEntrySize + kEmptyNestedSize : 0);
    // Checked before anything is allocated or appended.
    if (m_size + growth > kMaxContainerSize || (opensNested && m_count >= kMaxCount))
        return 0;
    if (opensNested) {
        auto nested = std::make_unique<CVqtFile>(m_containerId, kind);
        if (!appendChild(std::move(nested), kEmptyNestedSize))
            return 0;
        m_nestedKind = kind;
    }
    // In a nesting container every child is a CVqtFile appended by the branch above.
    auto *newest = static_cast<CVqtFile *>(m_last);
    // The nested AddData grows its own m_size; adding the same amount here keeps this container's
    // total in step with it.
    if (!newest->AddData(id, data, length))
        return 0;
    m_size += recordSize;
    return length;
}

std::uint64_t CVqtFile::ownSize() const
{
    return m_size;
}

// The layout is record header, format, kind, flags, count, container id, the name if named, the
// index record header, count index entries, then the children.
unsigned int CVqtFile::assembleOwn(unsigned char *buffer, unsigned int position, unsigned int indexSlot)
{
    writeHeader(buffer, position, indexSlot);
    unsigned char *at = buffer + position + kRecordHeaderSize;
    setItem16(at, m_format);
    at[2] = m_kind;
    at[3] = m_flags;
    setItem16(at + 4, m_count);
    setItem16(at + 6, m_containerId);
    at += kHeaderLength;
    if (m_flags & kFlagNamed) {
        std::memcpy(at, m_name, kNameSize);
        at += kNameSize;
    }
    writeRecordHeader(at, kTypeIndex, 0, std::uint32_t(m_count) * kIndexEntrySize);
    at += kRecordHeaderSize;
    // The children start after count index entries, and each writes its own entry as it is
    // assembled.
    const auto index = unsigned(at - buffer);
    const unsigned int records = index + std::uint32_t(m_count) * kIndexEntrySize;
    return m_first ? m_first->Assemble(buffer, records, index) : records;
}

// --- CVqtDataEncoder ----------------------------------------------------------------------------

CVqtDataEncoder::CVqtDataEncoder() = default;

CVqtDataEncoder::~CVqtDataEncoder() = default;

// Drops the previous buffer and tree. An unknown kind leaves no tree, so SetData returns 0 and End
// returns null.
bool CVqtDataEncoder::Start(unsigned short containerId, unsigned char kind)
{
    m_buffer = {};
    m_top.reset();
    if (!kindKnown(kind))
        return false;
    m_top = std::make_unique<CVqtFile>(containerId, kind);
    return true;
}

bool CVqtDataEncoder::Start(const char *name, unsigned long nameLength, unsigned char kind)
{
    m_buffer = {};
    m_top.reset();
    if (!kindKnown(kind))
        return false;
    m_top = std::make_unique<CVqtFile>(name, nameLength, kind);
    return true;
}

unsigned long CVqtDataEncoder::SetData(unsigned char kind, short id, const void *data, unsigned long length)
{
    return m_top ? m_top->AddRecord(kind, id, data, length) : 0;
}

// The buffer belongs to the encoder and stays valid until the next Start or End. Each End call
// assembles it again from the tree.
const unsigned char *CVqtDataEncoder::End(unsigned long *size)
{
    if (size)
        *size = 0;
    if (!m_top)
        return nullptr;
    // The tree keeps the total within 32-bit offsets, so every position below fits.
    m_buffer.assign(std::size_t(m_top->GetSize()), 0);
    // Assembly writes exactly GetSize() bytes, so `end` equals the buffer size.
    const unsigned int end = m_top->Assemble(m_buffer.data(), 0, 0);
    if (size)
        *size = end;
    return m_buffer.data();
}
