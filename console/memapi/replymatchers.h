// Reply waiters for the console's acknowledgements of bulk entries and library commands, and its empty-entry answer.
#pragma once

#include "console/console_global.h"
#include "memapi/tresponsehandler.h"

#include <QtCore/QByteArray>
#include <QtCore/QMutex>
#include <QtCore/QString>

#include <cstdint>
#include <memory>

class TTotalRecallTask;

// Each is made with new on the thread that waits and deletes itself after wait (see
// TResponseHandler). match runs on the thread that reads MIDI, without the API lock; it is handed
// the message from its group byte (the byte after 0F) with `length` bytes, reads nothing beyond
// them, and ignores a message too short for what it reads, with a byte that is not 7-bit where it
// reads a number, or that concerns another reply, type or entry.
//
// A named reply from the group byte: 00, reply name (8), type name (8), entry (14 bits), then by
// reply a 35-bit result in five 7-bit bytes (high first) and F7.
namespace NS_ReplyMatchers {
inline constexpr int kNameLength = 8;
// Offsets from the group byte.
inline constexpr int kReplyNameAt = 1;
inline constexpr int kTypeAt = 9;
inline constexpr int kEntryAt = 17;
// The result value of five 7-bit bytes, or false when one of them is not 7-bit.
KALO_CONSOLE_EXPORT bool readResult(const unsigned char *bytes, HRes *value);
} // namespace NS_ReplyMatchers

// "RBulkRcv": the console took the last block of an entry sent in bulk. Result at 19-23, F7 at 24.
class KALO_CONSOLE_EXPORT TBulkResponseHandler : public TResponseHandler
{
public:
    // `typeName`: the library's 8-character type name (copied).
    TBulkResponseHandler(IMemAPI &api, const char *typeName, std::uint16_t entry);
    void match(const unsigned char *data, int length) override;
    using TResponseHandler::match;

protected:
    ~TBulkResponseHandler() override = default;

private:
    char m_type[NS_ReplyMatchers::kNameLength] = {};
    std::uint16_t m_entry;
};

// "LibExist": the answer to an empty-entry query. found at 17, end at 20-21, next at 22-23, F7 at 24.
// The out values are written for every well-formed "LibExist" (of any type) while the handler
// waits; the wait ends only for the waiter's type.
class KALO_CONSOLE_EXPORT TLibExistsResponseHandler : public TResponseHandler
{
public:
    // The out pointers must stay valid until wait returns and are read by the waiting thread after
    // it. They are written on the MIDI thread under the handler's own lock, and never once wait has
    // returned: an answer still being matched then (after a time-out) is not written.
    TLibExistsResponseHandler(IMemAPI &api, const char *typeName, std::uint8_t *found, std::uint16_t *end,
                              std::uint16_t *next);
    HRes wait(const void *request, int length, int timeoutMs) override;
    void match(const unsigned char *data, int length) override;
    using TResponseHandler::match;

protected:
    ~TLibExistsResponseHandler() override = default;

private:
    // The caller's out values and whether they may still be written. Shared with the waiting
    // thread, which closes it after the handler (deleted inside the base's wait) is gone.
    struct Outputs
    {
        QMutex lock;
        bool open = true;
        std::uint8_t *found;
        std::uint16_t *end;
        std::uint16_t *next;
    };
    char m_type[NS_ReplyMatchers::kNameLength] = {};
    std::shared_ptr<Outputs> m_outputs;
};

// The acknowledgement of a library edit command, by default "RLibClr_": two further numbers at
// 19-22, result at 23-27, F7 at 28. A reply name other than 8 characters matches nothing.
class KALO_CONSOLE_EXPORT TLibEditResponseHandler : public TResponseHandler
{
public:
    TLibEditResponseHandler(IMemAPI &api, const char *typeName, std::uint16_t entry,
                            const char *replyName = "RLibClr_");
    void match(const unsigned char *data, int length) override;
    using TResponseHandler::match;

protected:
    ~TLibEditResponseHandler() override = default;
    // Reply name, type and entry are the waiter's.
    bool concernsThis(const unsigned char *data, int length) const;

    char m_type[NS_ReplyMatchers::kNameLength] = {};
    std::uint16_t m_entry;
    char m_reply[NS_ReplyMatchers::kNameLength + 1] = {};
    bool m_replyValid = false;
};

// "RLibStr_": the console stored an entry. Result at 19-23, F7 at 24.
class KALO_CONSOLE_EXPORT TLibStoreRecallResponseHandler : public TLibEditResponseHandler
{
public:
    TLibStoreRecallResponseHandler(IMemAPI &api, const char *typeName, std::uint16_t entry);
    void match(const unsigned char *data, int length) override;
    using TResponseHandler::match;

protected:
    ~TLibStoreRecallResponseHandler() override = default;
};

// Receives one library entry or current-data item that the console sends in bulk, and stores it.
//
// Bulk blocks are offered from the message's kind byte (position 2, 0x0n with the device number):
// kind, 3E, count (14 bits: 6 + packed length), 0F, code letter, entry (14 bits), blocks - 1,
// block index - 1, packed data, checksum over 0F ... the data, F7. Every position is checked
// against the length before it is read. Results: E_POINTER for a block shorter than its head;
// kMalformedBlock without 0F, with a count that does not fit the message, without F7 where the
// count puts it, with a block index beyond its block count, or with a block count that changes
// within the entry; kChecksumError for a wrong checksum or data that do not decompress; else the
// result of MAPI_setLibData once the last block is stored. Blocks of another entry or code letter,
// and a block that is not the next one, are ignored. match takes MAPI_lock through the slots it calls.
class KALO_CONSOLE_EXPORT TBulkRcvResponseHandler : public TResponseHandler
{
public:
    static constexpr HRes kMalformedBlock = 9;
    static constexpr HRes kChecksumError = 23;
    // Offsets from the kind byte.
    static constexpr int kCountAt = 2;
    static constexpr int kModelAt = 4;
    static constexpr int kLetterAt = 5;
    static constexpr int kEntryAt = 6;
    static constexpr int kBlocksAt = 8;
    static constexpr int kIndexAt = 9;
    static constexpr int kDataAt = 10;
    // Bytes of the head counted by the count field (0F .. block index).
    static constexpr int kCountedHead = 6;
    // Largest decompressed block.
    static constexpr int kDecompressBufferSize = 4096;

    // `format`: the progress text whose last three markers take entry, blocks received and blocks.
    // `task` may be null (no progress, no decompression).
    TBulkRcvResponseHandler(IMemAPI &api, const QString &format, char codeLetter, std::uint16_t entry,
                            std::int16_t library, const TTotalRecallTask *task);
    void match(const unsigned char *data, int length) override;
    using TResponseHandler::match;

protected:
    ~TBulkRcvResponseHandler() override = default;

private:
    // The result of one block: 0 when taken (or ignored), else the code that ends the wait.
    HRes takeBlock(const unsigned char *data, int length, bool *last);

    QMutex m_blockLock; // one block at a time
    const QString m_format;
    const TTotalRecallTask *const m_task;
    const std::uint16_t m_entry;
    const char m_letter;
    std::uint8_t m_received = 0;
    int m_blocks = -1; // the entry's block count, from its first block
    const std::int16_t m_library;
    QByteArray m_data;
};
