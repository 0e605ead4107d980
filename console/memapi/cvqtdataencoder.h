// CVqtDataEncoder: writes a record container from a tree of containers (CVqtFile) and data records (CVqtMemRec).
#pragma once

#include "console/console_global.h"
#include "console/memapi/vqtcontainer.h"

#include <cstdint>
#include <memory>
#include <vector>

// Pure code over bytes: no I/O, no locks, no Qt event loop. None of these classes is thread-safe;
// one thread at a time uses an encoder and its tree.

// Base of every record of the tree. Each record owns its next sibling; a chain of siblings is
// sized, assembled and destroyed by iteration, so a long chain never deepens the stack.
class KALO_CONSOLE_EXPORT CVqtRecHdr
{
public:
    virtual ~CVqtRecHdr();

    // Bytes this record and its following siblings take when assembled.
    std::uint64_t GetSize() const;
    // Writes this record and its following siblings at `position` of `buffer`, which holds at
    // least position + GetSize() bytes; `indexSlot` is the offset of the index entry that names
    // this record (0 for a top container, which no index names); each sibling takes the next slot.
    // Returns the position after the last byte written.
    unsigned int Assemble(unsigned char *buffer, unsigned int position, unsigned int indexSlot);
    // Appends a data record (the base ignores it). True when the record was taken.
    virtual bool AddData(short id, const void *data, unsigned long length);

    std::uint16_t recordId() const { return m_id; }
    std::uint8_t recordType() const { return m_type; }
    // Offset at which the record header was last written.
    std::uint32_t position() const { return m_position; }

protected:
    CVqtRecHdr(std::uint16_t id, std::uint8_t type, std::uint32_t length);
    // Bytes of this record alone (8 for the bare header).
    virtual std::uint64_t ownSize() const;
    // Writes this record alone; returns the next free position (the base writes nothing).
    virtual unsigned int assembleOwn(unsigned char *buffer, unsigned int position, unsigned int indexSlot);
    void writeHeader(unsigned char *buffer, unsigned int position, unsigned int indexSlot);
    void appendSibling(std::unique_ptr<CVqtRecHdr> record);
    // Makes `record` the next sibling of `last`, which has none.
    static void link(CVqtRecHdr *last, std::unique_ptr<CVqtRecHdr> record);

    std::uint16_t m_id;
    std::uint32_t m_position = 0;
    std::uint8_t m_type;
    std::uint8_t m_pad = 0;
    std::uint32_t m_length;
    std::unique_ptr<CVqtRecHdr> m_next;

private:
    Q_DISABLE_COPY(CVqtRecHdr)
};

// A data record: a copy of the data, stored at an even length (odd data gets one zero byte and
// the pad flag).
class KALO_CONSOLE_EXPORT CVqtMemRec : public CVqtRecHdr
{
public:
    // `data` may be null: the record then holds `length` zero bytes. `length` is at most
    // kMaxDataLength (a longer one is cut to it; the containers refuse such records before).
    CVqtMemRec(short id, const void *data, unsigned long length);
    ~CVqtMemRec() override;

    // Appends a data record at the end of this record's sibling chain.
    bool AddData(short id, const void *data, unsigned long length) override;

    std::uint32_t storedLength() const { return m_length; }
    bool padded() const { return m_pad != 0; }

    // Longest data a record may hold: its stored length must fit the 32-bit length field and the
    // buffer's 32-bit offsets.
    static constexpr unsigned long kMaxDataLength = 0xFFFFFFF0UL;

protected:
    std::uint64_t ownSize() const override;
    unsigned int assembleOwn(unsigned char *buffer, unsigned int position, unsigned int indexSlot) override;

private:
    std::vector<unsigned char> m_data;
};

// A container: header, index and its children (data records, or containers for a nesting kind).
class KALO_CONSOLE_EXPORT CVqtFile : public CVqtRecHdr
{
public:
    // Unnamed: format 0x0100, flags 0x80 for a nesting kind else 0x00.
    CVqtFile(unsigned short containerId, unsigned char kind);
    // Named: the first 32 bytes of `name` (the rest zero; `name` may be null when nameLength is 0);
    // container id 0; flags 0xC0 and format 0x0110 for a nesting kind, else 0x40 and 0x0100.
    CVqtFile(const char *name, unsigned long nameLength, unsigned char kind);
    ~CVqtFile() override;

    // Appends a data record to this container's index. False, and nothing added, when the index
    // is full (kMaxCount entries), when `data` is null with a length, or when the container would
    // outgrow 32-bit offsets.
    bool AddData(short id, const void *data, unsigned long length) override;
    // Adds a record of `kind`: into a nesting container, in the newest nested container when it
    // has that kind, else in a new nested container of that kind; into a plain container only a
    // record of its own kind. The length when taken, else 0 (a nesting or foreign kind, or a
    // refusal of AddData). A record of length 0 answers 0 too but is taken.
    unsigned long AddRecord(unsigned char kind, short id, const void *data, unsigned long length);

    std::uint16_t format() const { return m_format; }
    std::uint8_t kind() const { return m_kind; }
    std::uint8_t flags() const { return m_flags; }
    std::uint16_t count() const { return m_count; }
    std::uint16_t containerId() const { return m_containerId; }

protected:
    std::uint64_t ownSize() const override;
    unsigned int assembleOwn(unsigned char *buffer, unsigned int position, unsigned int indexSlot) override;

private:
    bool appendChild(std::unique_ptr<CVqtRecHdr> child, std::uint64_t childSize);

    std::uint16_t m_format;
    std::uint8_t m_kind;
    std::uint8_t m_flags;
    std::uint16_t m_count = 0;
    std::uint16_t m_containerId;
    std::unique_ptr<CVqtRecHdr> m_first;
    CVqtRecHdr *m_last = nullptr;
    std::uint8_t m_nestedKind;
    unsigned char m_name[NS_VqtContainer::kNameSize] = {};
    // Bytes this container takes with all its children (kept as records are added).
    std::uint64_t m_size;
};

// Writes one top container. Start, any number of SetData, End; a new Start releases the previous
// tree and buffer.
class KALO_CONSOLE_EXPORT CVqtDataEncoder
{
public:
    CVqtDataEncoder();
    virtual ~CVqtDataEncoder();

    // Starts an unnamed top container. False for a kind outside the kind table (the encoder then
    // has no container).
    bool Start(unsigned short containerId, unsigned char kind);
    // Starts a named top container; false as above.
    bool Start(const char *name, unsigned long nameLength, unsigned char kind);
    // Adds a copy of `length` bytes as a record of `kind` with `id`: the length when taken, 0 when
    // refused (a nesting kind, a kind foreign to a plain container, no started container, a full
    // index, a container that would outgrow 32-bit offsets). A record of length 0 answers 0 but is
    // taken.
    unsigned long SetData(unsigned char kind, short id, const void *data, unsigned long length);
    // Assembles the container. Returns its bytes, owned by the encoder and valid until it is
    // destroyed, started again or asked to End again, and stores their count in `size` when given.
    // Without a started container: null and a size of 0.
    const unsigned char *End(unsigned long *size);

private:
    Q_DISABLE_COPY(CVqtDataEncoder)

    std::vector<unsigned char> m_buffer;
    std::unique_ptr<CVqtFile> m_top;
};
