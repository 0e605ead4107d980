// libFuzzer target: library entries and current data the console sends in bulk, and the named
// replies of library commands, reach their waiters through the MIDI input; whatever they hold is
// stored whole or refused, never crashes the receivers or the memory API or reads out of bounds.
//
// Input: mode, row, entry, flags, offset (2 bytes), payload.
//  mode & 3 == 0: the entry's own bytes with the payload written over them at the offset;
//           == 1: the payload is the item;
//   (both framed as the console frames an item: blocks of 3556 bytes, 7-bit packed, checksummed,
//    a codec flag byte 0 in front of each block when flags & 1 switches the codec on)
//           == 2: the payload is a series of whole messages (split after each F7) for a listed
//                 bulk receiver;
//           == 3: the payload is the body of a named reply to the row's type and entry (reply name
//                 chosen by flags, or the payload is the whole message when flags & 0x80), offered
//                 to every named-reply matcher at once.
//  row: one of the library mapping table's rows. entry & 0x80: current-data item (entry & 0x7F)
//  of the row; else library entry (entry & 0x7F) past the row's entry offset.
#include "fuzzapi.h"

#include "console/engine/cplugin.h"
#include "console/engine/librarymapnames_p.h"
#include "console/memapi/ilibaccessor.h"
#include "console/memapi/replymatchers.h"
#include "console/memapi/syncutil.h"
#include "console/memapi/ttotalrecalltask.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kBlockData = 3556; // item bytes per block, before packing
constexpr int kMaxBlocks = 128;
constexpr std::size_t kHead = 6;

MirelIMemAPI *g_api = nullptr;

void offer(const Bytes &message)
{
    if (!message.empty())
        g_api->MAPI_readMIDI(message.data(), int(message.size()), false, false);
}

Bytes number14(int n) { return {std::uint8_t((n >> 7) & 0x7F), std::uint8_t(n & 0x7F)}; }

// One block as the console sends it: F0 43 0n 3E count(14) 0F letter entry(14) blocks-1 index-1 data sum F7.
Bytes block(char letter, int entry, int blocks, int index, const Bytes &packed)
{
    const int count = int(packed.size()) + 6;
    Bytes b{0xF0, 0x43, 0x00, NS_SyncUtil::kModelGroup};
    const Bytes c = number14(count);
    b.insert(b.end(), c.begin(), c.end());
    b.push_back(NS_SyncUtil::kModelNumber);
    b.push_back(std::uint8_t(letter));
    const Bytes e = number14(entry);
    b.insert(b.end(), e.begin(), e.end());
    b.push_back(std::uint8_t(blocks - 1));
    b.push_back(std::uint8_t(index - 1));
    b.insert(b.end(), packed.begin(), packed.end());
    b.push_back(NS_SyncUtil::calcChecksum(b.data() + 6, count));
    b.push_back(NS_SyncUtil::kEndOfSysEx);
    return b;
}

Bytes pack(const Bytes &data)
{
    Bytes out(data.size() + (data.size() + 6) / 7 + 1);
    out.resize(std::size_t(NS_SyncUtil::convert8to7(data.data(), int(data.size()), out.data())));
    return out;
}

std::vector<Bytes> itemBlocks(char letter, int entry, const Bytes &item, bool flagged)
{
    std::vector<Bytes> out;
    const int size = int(item.size());
    const int blocks = std::clamp((size + kBlockData - 1) / kBlockData, 1, kMaxBlocks);
    for (int b = 0; b < blocks; ++b) {
        Bytes chunk;
        if (flagged)
            chunk.push_back(0);
        const int from = std::min(size, b * kBlockData);
        const int to = b == blocks - 1 ? size : std::min(size, (b + 1) * kBlockData);
        chunk.insert(chunk.end(), item.begin() + from, item.begin() + to);
        out.push_back(block(letter, entry, blocks, b + 1, chunk.empty() ? Bytes{} : pack(chunk)));
    }
    return out;
}

// The bytes the memory holds for the entry or current-data item, or none.
Bytes ownBytes(const TCAT_ID_Plus_LibKind &row, int number)
{
    int size = 0;
    g_api->MAPI_getLibData(false, row.library, short(number), 0, nullptr, 0, &size);
    if (row.library == NS_LibAccess::kPluginStore)
        size = int(CPlugin::kRecordSize);
    if (size <= 0 || size > 0x40000)
        return {};
    Bytes bytes(std::size_t(size), 0);
    int got = 0;
    if (g_api->MAPI_getLibData(false, row.library, short(number), 0, bytes.data(), size, &got) != S_OK)
        return {};
    bytes.resize(std::size_t(std::clamp(got, 0, size)));
    return bytes;
}

void setCodec(bool on)
{
    g_api->MAPI_setIndParam(NS_LibMap::kCodec, NS_LibMap::P_kCodec::kCodecActive, 0, on ? 1 : 0,
                            g_api->MAPI_dirtyAllFlags(), IMemAPI::kPostNone);
}

// Lists `handler` while `messages` are offered, as its wait would list it, then lets it end.
void offerTo(TResponseHandler *handler, const std::vector<Bytes> &messages)
{
    g_api->MAPI_setIncomingMidiMsgParamChangeHandle(handler);
    for (const Bytes &m : messages)
        offer(m);
    g_api->MAPI_removeIncomingMidiMsgParamChangeHandle(handler);
    handler->wait(nullptr, 0, 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    g_api = fuzz::consoleApi();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < kHead || size > 0x20000)
        return 0;
    const int mode = data[0] & 3;
    const TCAT_ID_Plus_LibKind &row = TTotalRecallTask::LibMappings()[data[1] % TTotalRecallTask::kRowCount];
    const bool current = (data[2] & 0x80) != 0;
    const int number = current ? row.currentBase + (data[2] & 0x7F) % std::max<int>(1, row.currentCount)
                               : row.entryOffset + (data[2] & 0x7F);
    const std::uint8_t flags = data[3];
    const std::size_t offset = std::size_t(data[4]) << 8 | data[5];
    const Bytes payload(data + kHead, data + size);

    if (mode == 3) {
        static const char *const kReplies[] = {"RBulkRcv", "LibExist", "RLibClr_", "RLibStr_"};
        Bytes message;
        if (flags & 0x80) {
            message = payload;
        } else {
            message = {0xF0, 0x43, 0x10, NS_SyncUtil::kModelGroup, NS_SyncUtil::kModelNumber, 0x00};
            const char *reply = kReplies[flags % 4];
            message.insert(message.end(), reply, reply + 8);
            message.insert(message.end(), row.typeName, row.typeName + 8);
            const Bytes e = number14(number);
            message.insert(message.end(), e.begin(), e.end());
            message.insert(message.end(), payload.begin(), payload.end());
            message.push_back(NS_SyncUtil::kEndOfSysEx);
        }
        std::uint8_t found = 0;
        std::uint16_t end = 0;
        std::uint16_t next = 0;
        std::vector<TResponseHandler *> handlers{
            new TBulkResponseHandler(*g_api, row.typeName, std::uint16_t(number)),
            new TLibExistsResponseHandler(*g_api, row.typeName, &found, &end, &next),
            new TLibEditResponseHandler(*g_api, row.typeName, std::uint16_t(number)),
            new TLibStoreRecallResponseHandler(*g_api, row.typeName, std::uint16_t(number))};
        for (TResponseHandler *h : handlers)
            g_api->MAPI_setIncomingMidiMsgParamChangeHandle(h);
        offer(message);
        for (TResponseHandler *h : handlers) {
            g_api->MAPI_removeIncomingMidiMsgParamChangeHandle(h);
            h->wait(nullptr, 0, 0);
        }
        return 0;
    }

    std::vector<Bytes> messages;
    const bool flagged = (flags & 1) != 0;
    if (mode == 2) {
        Bytes m;
        for (std::uint8_t b : payload) {
            m.push_back(b);
            if (b == NS_SyncUtil::kEndOfSysEx) {
                messages.push_back(m);
                m.clear();
            }
        }
        messages.push_back(m);
    } else {
        Bytes item = mode == 0 ? ownBytes(row, number) : payload;
        if (mode == 0) {
            const std::size_t at = item.empty() ? 0 : offset % item.size();
            if (at + payload.size() > item.size())
                item.resize(at + payload.size());
            std::copy(payload.begin(), payload.end(), item.begin() + std::ptrdiff_t(at));
        }
        messages = itemBlocks(row.codeLetter, number, item, flagged);
    }
    setCodec(flagged);
    offerTo(new TBulkRcvResponseHandler(*g_api, QStringLiteral("[%1:%2:%3]"), row.codeLetter, std::uint16_t(number),
                                        row.library, nullptr),
            messages);
    setCodec(false);
    return 0;
}
