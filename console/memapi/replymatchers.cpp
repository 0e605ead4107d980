// Reply waiters for the console's acknowledgements of bulk entries and library commands, and its empty-entry answer.
#include "console/memapi/replymatchers.h"

#include "console/memapi/syncutil.h"

#include <QtCore/QMutexLocker>

#include <cstring>

namespace Sync = NS_SyncUtil;
using namespace NS_ReplyMatchers;

namespace {

// Offsets of the result and of the closing F7 after the entry number.
constexpr int kResultAt = kEntryAt + 2;           // "RBulkRcv", "RLibStr_"
constexpr int kClearResultAt = kEntryAt + 6;      // "RLibClr_": two numbers first
constexpr int kFoundAt = kEntryAt;                // "LibExist"
constexpr int kExistEndAt = kEntryAt + 3;
constexpr int kExistNextAt = kEntryAt + 5;
constexpr int kExistCloseAt = kEntryAt + 7;

void copyName(char *to, const char *from)
{
    for (int i = 0; i < kNameLength; ++i) {
        if (!from || !from[i]) {
            // A shorter name never equals the 8 bytes of a message's field: it ends in a zero.
            to[i] = 0;
            from = nullptr;
        } else {
            to[i] = from[i];
        }
    }
}

bool sameName(const unsigned char *field, const char *name)
{
    return std::memcmp(field, name, kNameLength) == 0;
}

// The 14-bit number at `at`, or -1 when a byte is not 7-bit.
int number(const unsigned char *data, int at)
{
    if (data[at] > 0x7F || data[at + 1] > 0x7F)
        return -1;
    return Sync::read16(data + at);
}

// A named reply of `name` with at least `need` bytes.
bool isReply(const unsigned char *data, int length, const char *name, int need)
{
    return data && length >= need && data[0] == 0x00 && sameName(data + kReplyNameAt, name);
}

} // namespace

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
    if (!isReply(data, length, "RBulkRcv", kResultAt + 6))
        return;
    HRes result = 0;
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
    if (data[kFoundAt] > 0x7F || end < 0 || next < 0)
        return;
    {
        // Every answer updates the values, whatever its type; only the waiter's own type ends the wait.
        QMutexLocker locker(&m_outputs->lock);
        if (!m_outputs->open)
            return;
        if (m_outputs->found)
            *m_outputs->found = data[kFoundAt];
        if (m_outputs->end)
            *m_outputs->end = std::uint16_t(end);
        if (m_outputs->next)
            *m_outputs->next = std::uint16_t(next);
    }
    if (data[kExistCloseAt] == Sync::kEndOfSysEx && sameName(data + kTypeAt, m_type))
        msgReceived(S_OK);
}

// --- TLibEditResponseHandler --------------------------------------------------------------------------

TLibEditResponseHandler::TLibEditResponseHandler(IMemAPI &api, const char *typeName, std::uint16_t entry,
                                                 const char *replyName)
    : TResponseHandler(api), m_entry(entry)
{
    copyName(m_type, typeName);
    m_replyValid = replyName && std::strlen(replyName) == std::size_t(kNameLength);
    if (m_replyValid)
        std::memcpy(m_reply, replyName, kNameLength);
}

bool TLibEditResponseHandler::concernsThis(const unsigned char *data, int length) const
{
    return m_replyValid && isReply(data, length, m_reply, kEntryAt + 2) && number(data, kEntryAt) == m_entry
           && sameName(data + kTypeAt, m_type);
}

void TLibEditResponseHandler::match(const unsigned char *data, int length)
{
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
    if (!concernsThis(data, length) || length < kResultAt + 6)
        return;
    HRes result = 0;
    if (data[kResultAt + 5] != Sync::kEndOfSysEx || !readResult(data + kResultAt, &result))
        return;
    msgReceived(result);
}
