// Reply waiters for the console's acknowledgements of bulk entries and library commands, and its empty-entry answer.
#include "console/memapi/replymatchers.h"

#include "console/engine/librarymapnames_p.h"
#include "console/memapi/icompressionservice.h"
#include "console/memapi/syncutil.h"
#include "console/memapi/ttotalrecalltask.h"
#include "memapi/imemapi.h"

#include <QtCore/QMutexLocker>

#include <QtCore/QMutexLocker>

#include <cstring>

namespace Sync = NS_SyncUtil;
using namespace NS_ReplyMatchers;

namespace {

// Offsets of the result and of the closing F7 after the entry number.
constexpr int kResultAt = kEntryAt + 2;           // "RBulkRcv", "RLibStr_"
// In an "RLibClr_" reply the entry is followed by two more 14-bit numbers (four bytes), so its
// 5-byte result starts 6 bytes after the entry rather than 2.
constexpr int kClearResultAt = kEntryAt + 6;      // "RLibClr_": two numbers first
constexpr int kFoundAt = kEntryAt;                // "LibExist"
// A "LibExist" answer carries its found byte at kEntryAt, 14-bit end and next numbers at +3 and
// +5, and its F7 at +7, so a whole answer needs kExistCloseAt + 1 bytes.
constexpr int kExistEndAt = kEntryAt + 3;
constexpr int kExistNextAt = kEntryAt + 5;
constexpr int kExistCloseAt = kEntryAt + 7;

// Fills all 8 bytes: the name's characters up to its first zero, then zeros. An 8-character name
// gets no terminator, which suits sameName's fixed-width compare.
void copyName(char *to, const char *from)
{
    for (int i = 0; i < kNameLength; ++i) {
        if (!from || !from[i]) {
            // A shorter name never equals the 8 bytes of a message's field: it ends in a zero.
            to[i] = 0;
            // Dropping the source keeps every later byte zero, so nothing past the name's
            // terminator is read.
            from = nullptr;
        } else {
            to[i] = from[i];
        }
    }
}

bool sameName(const unsigned char *field, const char *name)
{
    // Compares exactly 8 bytes, so both sides must be padded to full width, as copyName does.
    return std::memcmp(field, name, kNameLength) == 0;
}

// The 14-bit number at `at`, or -1 when a byte is not 7-bit.
int number(const unsigned char *data, int at)
{
    // A byte above 0x7F gives -1, a value no valid 14-bit number (0-16383) can take, so callers
    // can compare against entries directly.
    if (data[at] > 0x7F || data[at + 1] > 0x7F)
        return -1;
    return Sync::read16(data + at);
}

// A named reply of `name` with at least `need` bytes.
bool isReply(const unsigned char *data, int length, const char *name, int need)
{
    // The group byte must be 0x00 and the length must reach `need` before the name is compared.
    return data && length >= need && data[0] == 0x00 && sameName(data + kReplyNameAt, name);
}

} // namespace

// Reads five 7-bit bytes, high first, into one result. For example, 00 00 00 0B 34 gives 11 * 128
// + 52 = 1460. It fails on any byte above 0x7F.
bool NS_ReplyMatchers::readResult(const unsigned char *bytes, HRes *value)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 5; ++i) {
        if (bytes[i] > 0x7F)
            return false;
        v = (v << 7) | bytes[i];
    }
    *value = HRes(v);
    return true;
}

// --- TBulkResponseHandler ---------------------------------------------------------------------------

TBulkResponseHandler::TBulkResponseHandler(IMemAPI &api, const char *typeName, std::uint16_t entry)
    : TResponseHandler(api), m_entry(entry)
{
    copyName(m_type, typeName);
}

void TBulkResponseHandler::match(const unsigned char *data, int length)
{
    // The result's five bytes are followed by F7 at kResultAt + 5, hence six bytes past kResultAt.
    if (!isReply(data, length, "RBulkRcv", kResultAt + 6))
        return;
    HRes result = 0;
    // A reply for another entry or type, or one with a bad tail or result, is ignored and the wait
    // goes on.
    if (data[kResultAt + 5] != Sync::kEndOfSysEx || number(data, kEntryAt) != m_entry
        || !sameName(data + kTypeAt, m_type) || !readResult(data + kResultAt, &result))
        return;
    msgReceived(result);
}

// --- TLibExistsResponseHandler ------------------------------------------------------------------------

TLibExistsResponseHandler::TLibExistsResponseHandler(IMemAPI &api, const char *typeName, std::uint8_t *found,
                                                     std::uint16_t *end, std::uint16_t *next)
    : TResponseHandler(api), m_outputs(std::make_shared<Outputs>())
{
    m_outputs->found = found;
    m_outputs->end = end;
    m_outputs->next = next;
    copyName(m_type, typeName);
}

HRes TLibExistsResponseHandler::wait(const void *request, int length, int timeoutMs)
{
    // The base's wait deletes this handler; a reader may still be inside match afterwards.
    const std::shared_ptr<Outputs> outputs = m_outputs;
    const HRes result = TResponseHandler::wait(request, length, timeoutMs);
    // Closing under the lock keeps a later match from writing through the caller's pointers once
    // the wait has returned.
    QMutexLocker locker(&outputs->lock);
    outputs->open = false;
    return result;
}

void TLibExistsResponseHandler::match(const unsigned char *data, int length)
{
    if (!isReply(data, length, "LibExist", kExistCloseAt + 1))
        return;
    const int end = number(data, kExistEndAt);
    const int next = number(data, kExistNextAt);
    // A found byte that is not 7-bit, or an end or next number that reads as -1, drops the answer
    // untouched.
    if (data[kFoundAt] > 0x7F || end < 0 || next < 0)
        return;
    {
        // Every answer updates the values, whatever its type; only the waiter's own type ends the wait.
        QMutexLocker locker(&m_outputs->lock);
        // After the wait has closed, answers are dropped.
        if (!m_outputs->open)
            return;
        if (m_outputs->found)
            *m_outputs->found = data[kFoundAt];
        if (m_outputs->end)
            *m_outputs->end = std::uint16_t(end);
        if (m_outputs->next)
            *m_outputs->next = std::uint16_t(next);
    }
    // The wait ends with S_OK only on a well-closed answer for the waiter's own type.
    if (data[kExistCloseAt] == Sync::kEndOfSysEx && sameName(data + kTypeAt, m_type))
        msgReceived(S_OK);
}

// --- TLibEditResponseHandler --------------------------------------------------------------------------

TLibEditResponseHandler::TLibEditResponseHandler(IMemAPI &api, const char *typeName, std::uint16_t entry,
                                                 const char *replyName)
    : TResponseHandler(api), m_entry(entry)
{
    copyName(m_type, typeName);
    // Only an exactly 8-character reply name is kept; otherwise concernsThis is false for every
    // message and the handler never matches.
    m_replyValid = replyName && std::strlen(replyName) == std::size_t(kNameLength);
    if (m_replyValid)
        std::memcpy(m_reply, replyName, kNameLength);
}

bool TLibEditResponseHandler::concernsThis(const unsigned char *data, int length) const
{
    // `kEntryAt + 2` covers the entry number; the result's length is checked by each match.
    return m_replyValid && isReply(data, length, m_reply, kEntryAt + 2) && number(data, kEntryAt) == m_entry
           && sameName(data + kTypeAt, m_type);
}

void TLibEditResponseHandler::match(const unsigned char *data, int length)
{
    // An edit reply's result sits after the two extra numbers, so the message must reach
    // kClearResultAt + 6 bytes.
    if (!concernsThis(data, length) || length < kClearResultAt + 6)
        return;
    HRes result = 0;
    if (data[kClearResultAt + 5] != Sync::kEndOfSysEx || !readResult(data + kClearResultAt, &result))
        return;
    msgReceived(result);
}

// --- TLibStoreRecallResponseHandler -------------------------------------------------------------------

TLibStoreRecallResponseHandler::TLibStoreRecallResponseHandler(IMemAPI &api, const char *typeName,
                                                               std::uint16_t entry)
    : TLibEditResponseHandler(api, typeName, entry, "RLibStr_")
{
}

void TLibStoreRecallResponseHandler::match(const unsigned char *data, int length)
{
    // The same entry and type test as edits, but the result follows the entry directly.
    if (!concernsThis(data, length) || length < kResultAt + 6)
        return;
    HRes result = 0;
    if (data[kResultAt + 5] != Sync::kEndOfSysEx || !readResult(data + kResultAt, &result))
        return;
    msgReceived(result);
}

// --- TBulkRcvResponseHandler --------------------------------------------------------------------------

TBulkRcvResponseHandler::TBulkRcvResponseHandler(IMemAPI &api, const QString &format, char codeLetter,
                                                 std::uint16_t entry, std::int16_t library,
                                                 const TTotalRecallTask *task)
    : TResponseHandler(api), m_format(format), m_task(task), m_entry(entry), m_letter(codeLetter),
      m_library(library)
{
}

void TBulkRcvResponseHandler::match(const unsigned char *data, int length)
{
    // Only bulk data: kind 0x0n followed by 3E. Named replies (from their group byte) never have 3E second.
    if (!data || length < 2 || (data[0] & 0xF0) != 0 || data[1] != Sync::kModelGroup)
        return;
    // Serializes blocks, so the received count and data change one block at a time.
    QMutexLocker locker(&m_blockLock);
    // After any reply, whether an error or the stored item, later blocks are ignored.
    if (replied())
        return;
    bool last = false;
    const HRes result = takeBlock(data, length, &last);
    // A good block that is not the last gives no reply; an error ends the wait with that error.
    if (result != S_OK || !last) {
        if (result != S_OK)
            msgReceived(result);
        return;
    }
    // The last block: the whole item is stored (an item without data clears the entry).
    const int size = int(m_data.size());
    // Stores everything gathered; with no data the size is 0.
    const HRes stored = m_api->MAPI_setLibData(m_library, short(m_entry), 0,
                                               reinterpret_cast<const unsigned char *>(m_data.constData()), size, true);
    msgReceived(stored);
}

HRes TBulkRcvResponseHandler::takeBlock(const unsigned char *data, int length, bool *last)
{
    // Too short to reach the data.
    if (length < kDataAt)
        return E_POINTER;
    const int count = number(data, kCountAt);
    // The count covers 0F .. the data; the checksum and F7 follow it, inside the message.
    if (count < kCountedHead || data[kModelAt] != Sync::kModelNumber || length < kModelAt + count + 2
        || data[kModelAt + count + 1] != Sync::kEndOfSysEx)
        return kMalformedBlock;
    // Another letter or entry is someone else's block: S_OK with `last` false, so it is ignored.
    if (data[kLetterAt] != std::uint8_t(m_letter) || number(data, kEntryAt) != int(m_entry))
        return S_OK;
    // Block total and index arrive zero-based; 0 and 0 mean block 1 of 1.
    const int blocks = data[kBlocksAt] + 1;
    const int index = data[kIndexAt] + 1;
    if (data[kBlocksAt] > 0x7F || data[kIndexAt] > 0x7F)
        return kMalformedBlock;
    // Only the next block in order counts; repeats and skipped blocks leave the state unchanged.
    if (index != m_received + 1)
        return S_OK; // not the next block: ignored, nothing changes
    // Every block must give the total the first one gave (m_blocks is negative until then).
    if (index > blocks || (m_blocks >= 0 && blocks != m_blocks))
        return kMalformedBlock;
    m_blocks = blocks;
    ++m_received;

    // The codec flag is read again for each block.
    const bool compressed = m_api->MAPI_getIndParam(NS_LibMap::kCodec, NS_LibMap::P_kCodec::kCodecActive, 0, false) != 0;
    const QString text = m_format.arg(m_entry).arg(m_received).arg(blocks);

    const unsigned char *packed = data + kDataAt;
    // The payload is the counted bytes after the head.
    const int packedLength = count - kCountedHead;
    HRes result = S_OK;
    // The checksum covers every counted byte from the model byte.
    if (Sync::calcChecksum(data + kModelAt, count) != data[kModelAt + count]) {
        result = kChecksumError;
    } else if (!compressed) {
        // Uncompressed data stays 7-bit until the last block, where it is converted whole.
        m_data.append(reinterpret_cast<const char *>(packed), packedLength);
    } else {
        QByteArray block(reinterpret_cast<const char *>(packed), packedLength);
        // Compressed data is converted per block. Its first byte chooses the path: 0 means the
        // rest is plain, otherwise it goes through the codec.
        const int unpacked = Sync::convert7to8(reinterpret_cast<std::uint8_t *>(block.data()), packedLength, nullptr);
        if (unpacked < 1) {
            result = kChecksumError;
        } else if (block[0] == 0) {
            m_data.append(block.constData() + 1, unpacked - 1);
        } else {
            ICompressionService *codec = m_task ? m_task->compressionService() : nullptr;
            unsigned char out[kDecompressBufferSize];
            // `written` starts as the buffer's capacity. A failed call or a size outside
            // 0..capacity is reported as kChecksumError.
            int written = kDecompressBufferSize;
            if (!codec || codec->CMP_decompress(block.constData() + 1, unpacked - 1, out, &written) != 0
                || written < 0 || written > kDecompressBufferSize)
                result = kChecksumError;
            else if (written > 0)
                m_data.append(reinterpret_cast<const char *>(out), written);
        }
    }
    if (result != S_OK)
        return result;
    *last = index == blocks;
    if (m_task)
        m_task->bumpProgress(*last ? 1 : 0, &text, true);
    if (*last && !compressed) {
        // Converts the gathered 7-bit bytes in place and cuts the array to the 8-bit length.
        const int size = Sync::convert7to8(reinterpret_cast<std::uint8_t *>(m_data.data()), int(m_data.size()), nullptr);
        m_data.truncate(size);
    }
    return S_OK;
}
