// Total recall's library phase: current data and library entries in bulk, the console's empty entries, clears.
#include "console/memapi/ttotalrecalltask.h"

#include "console/engine/librarymapnames_p.h"
#include "console/memapi/icompressionservice.h"
#include "console/memapi/mirelimemapi.h"
#include "console/memapi/namedcommands.h"
#include "console/memapi/replymatchers.h"
#include "console/memapi/syncutil.h"
#include "memapi/irecalloutcome.h"

#include <QtCore/QThread>
#include <QtCore/QVariant>

#include <vector>

namespace {

namespace Lib = NS_LibMap;
namespace Sync = NS_SyncUtil;

// Retry limits and waits used below: request_lib makes up to 10 requests of 15 s each. Between
// failed requests it drains for up to 16 rounds of 1.5 s. send_lib resends a whole item up to 6
// times and waits up to 30 s for the last block's acknowledgement. Entry-existence queries and
// clears each wait up to 5 s. All times are in milliseconds.
constexpr int kRequestAttempts = 10;
constexpr int kSendAttempts = 6;
constexpr int kDrainRounds = 16;
constexpr int kDrainWaitMs = 1500;
constexpr int kRequestWaitMs = 15000;
constexpr int kAcknowledgeWaitMs = 30000;
constexpr int kQueryWaitMs = 5000;
constexpr int kClearWaitMs = 5000;
// On a retry attempt, send_lib pauses this long before each block.
constexpr unsigned long kRetryBlockPauseMs = 10;
// An entry number that no block carries: a drain takes blocks without keeping any.
constexpr std::uint16_t kDrainEntry = 1965;
// The plug-in card store: one record per slot and scene entry.
constexpr int kPluginLibrary = 1965;
// transferEntries reads exactly this many bytes for one plug-in record into the block it sends.
constexpr int kPluginRecordSize = 1272;
// Entries per row in the empty-entry set.
constexpr int kEntryBits = 512;
// Compressing a block pays only above this size.
constexpr int kCompressAbove = 64;

// Both codes count as a cancel. request_lib and send_lib stop retrying on either, and pass 1 of a
// receive never turns a cancel into a soft error.
bool isCancel(HRes r)
{
    return r == E_ABORT || r == ERROR_CANCELLED;
}

// Plug-in rows take their own path: current data is only sent, is taken from the backup library
// and is shifted by entryOffset, and entries are read as fixed-size records.
bool isPluginRow(const TCAT_ID_Plus_LibKind &row)
{
    return row.library == kPluginLibrary;
}

// The bulk request: F0 43 2n 3E 0F, code letter, item number (14 bits), F7.
int buildBulkRequest(std::uint8_t *out, std::uint8_t device, char letter, int number)
{
    // Only the low 4 bits of the device go into the kind byte, so device 17 addresses channel 1.
    std::uint8_t *p = Sync::build_stdhdr(out, std::uint8_t(Sync::kKindBulkRequest | (device & 0x0F)));
    *p++ = Sync::kModelNumber;
    *p++ = std::uint8_t(letter);
    // write16 does not move p, so the two number bytes are stepped over by hand. The return value
    // is the byte count up to and including F7.
    Sync::write16(p, number);
    p += 2;
    *p++ = Sync::kEndOfSysEx;
    return int(p - out);
}

} // namespace

// With no recall map (a full recall), nothing is excluded. Otherwise an entry goes only if its bit
// is set. For a map with library 3 holding 10 bits and bit 4 set: (3,4) is kept, while (3,12),
// (3,-1) and (5,0) are excluded.
bool TTotalRecallTask::exclude(int library, int number) const
{
    if (!m_recallMap)
        return false;
    const auto it = m_recallMap->constFind(library);
    return it == m_recallMap->constEnd() || number < 0 || it->size() <= number || !it->testBit(number);
}

// Walks the library mapping table twice: pass 1 for current data, pass 2 for library entries. The
// return value is the number of progress jobs. With countOnly it only adds up that total and
// neither transfers nor records errors. Otherwise the first hard error is left in error and ends
// the walk, while request failures during pass 1 receives go to softError and the walk goes on.
int TTotalRecallTask::send_receive_libs(HRes &softError, bool send, HRes &error, bool countOnly) const
{
    error = 0;
    int jobs = 0;
    if (!m_api)
        return jobs;
    // No map means a full recall, which selects the full-recall flag bits instead of the selective
    // ones.
    const bool full = m_recallMap == nullptr;
    // The one scratch buffer into which send_lib builds each outgoing SysEx block.
    std::vector<unsigned char> message(kMessageBufferSize);

    // Pass 1: current data; pass 2: library entries.
    for (int pass = 1; pass <= 2; ++pass) {
        // The mapping table ends at a row whose kind is kEndKind.
        for (const TCAT_ID_Plus_LibKind *row = LibMappings(); row->kind != kEndKind; ++row) {
            // A counting run ignores errors and termination, so the total covers every row.
            if (!countOnly && (error != 0 || isTerminated()))
                return jobs;
            // Kinds 0xF1 to 0xF4 map onto consecutive leave-out bits from kLeaveOutCard1; for
            // example, kind 0xF3 tests kLeaveOutCard1 << 2. This applies only to library entries.
            if (pass == 2 && row->kind >= 0xF1 && row->kind <= 0xF4 && (m_flags & (kLeaveOutCard1 << (row->kind - 0xF1))))
                continue;
            IMemAPI::TLibData info;
            // The info supplies dataSize for pass 1 and first, last and readOnlyLast for pass 2. A
            // failure is stored in error, so the next row returns.
            const HRes infoResult = m_api->MAPI_getLibInfo(row->library, 0, nullptr, &info, false,
                                                           static_cast<unsigned char>(row->kind));
            if (infoResult != S_OK) {
                if (!countOnly)
                    error = infoResult;
                continue;
            }
            if (pass == 1) {
                // Pass 1 needs both the entries bit and the current bit of the mode's flag pair.
                const std::uint32_t want = full ? (kTCAT_FullRecallEntries | kTCAT_FullRecallCurrent)
                                                : (kTCAT_SelectiveEntries | kTCAT_SelectiveCurrent);
                if (row->currentCount < 1 || (row->flags & want) != want)
                    continue;
                int start = 0;
                int end = row->currentCount;
                // For plug-in rows, k runs from entryOffset upward. For example, entryOffset 4 and
                // currentCount 2 give k = 4 and 5, so number = currentBase + 4 and currentBase +
                // 5.
                if (isPluginRow(*row)) {
                    if (!send)
                        continue;
                    start = row->entryOffset;
                    end = row->entryOffset + row->currentCount;
                }
                // Skipped entries count as jobs too, because the skip branch still bumps progress
                // by one.
                jobs += end - start;
                if (countOnly)
                    continue;
                for (int k = start; k < end && error == 0 && !isTerminated(); ++k) {
                    const int number = row->currentBase + k;
                    if (exclude(row->library, number)) {
                        const QString text = QStringLiteral("%1 %2... [%3]")
                                                 .arg(QStringLiteral("Skipping Current"), QString::fromLatin1(row->displayName))
                                                 .arg(number);
                        bumpProgress(1, &text, true);
                        continue;
                    }
                    const QString text = QStringLiteral("%1 %2... [%3:%4:%5]")
                                             .arg(send ? QStringLiteral("Sending Current") : QStringLiteral("Receiving Current"),
                                                  QString::fromLatin1(row->displayName));
                    set_msg(text);
                    if (!send) {
                        // Only a timeout or a cancel ends the pass here. Any other request failure
                        // is kept in softError, and the next entry is tried.
                        error = request_lib(number, *row);
                        if (error != 0 && error != ERROR_TIMEOUT && !isCancel(error)) {
                            softError = error;
                            error = 0;
                        }
                    } else {
                        // The placeholders take the position k + 1 out of currentCount.
                        set_msg(text.arg(k + 1).arg(row->currentCount));
                        std::vector<unsigned char> item(info.dataSize);
                        // A plug-in entry is read from the slot at the backup library's last index
                        // plus entryOffset. Any other entry is read from its own number.
                        const short source = isPluginRow(*row)
                                                 ? short(m_api->MAPI_getIndParam(Lib::kBackupLibrary,
                                                                                 Lib::P_kBackupLibrary::kLibLast, 0, false)
                                                         + row->entryOffset)
                                                 : short(number);
                        // The item is sized by the row's dataSize from entry 0 and is sent only if
                        // the read succeeded.
                        error = m_api->MAPI_getLibData(false, row->library, source, 0, item.data(), int(item.size()),
                                                       nullptr);
                        if (error == 0)
                            error = send_lib(message.data(), number, *row, item.data(), unsigned(item.size()));
                    }
                }
                continue;
            }
            // Pass 2: library entries.
            if ((m_flags & kNoLibraryEntries) || row->library < 0
                || !(row->flags & (full ? kTCAT_FullRecallEntries : kTCAT_SelectiveEntries)))
                continue;
            // The first writable entry follows the read-only ones. When the library starts at 0, a
            // non-plug-in row also skips one more entry: first 0 and readOnlyLast 5 give 6 for a
            // normal row and 5 for a plug-in row.
            const int first = info.first + info.readOnlyLast + (info.first == 0 && !isPluginRow(*row) ? 1 : 0);
            const int highest = info.last;
            // When highest is below first, no jobs are added and transferEntries loops zero times.
            if (highest >= first)
                jobs += highest - first + 1;
            if (countOnly)
                continue;
            // An all-clear set means every entry is taken to hold data on the console, so a
            // selective receive requests each one.
            QBitArray empty(kEntryBits);
            if (full || send)
                empty = queryEmptyEntries(*row, highest);
            // A non-zero result is seen by the row check at the top of the loop and ends the walk.
            error = transferEntries(*row, send, first, highest, empty, message.data());
        }
        // A pass is marked done only when it finished without error or termination. fetch_or keeps
        // the other part's bit.
        if (!countOnly && error == 0 && !isTerminated())
            m_partsDone.fetch_or(pass == 1 ? IRecallOutcome::kCurrentData : IRecallOutcome::kLibraryEntries);
    }
    return jobs;
}

// Asks the console with LibExist commands, from start = 0, which entries are empty. Each reply
// gives found, end and next: entries start to end - 1 are marked empty, and the query resumes at
// next + 1. For example, end 3 and next 7 mark 0 to 2 and resume at 8. Bits are indexed by entry
// modulo 512. A failed builder or wait gives an all-clear set.
QBitArray TTotalRecallTask::queryEmptyEntries(const TCAT_ID_Plus_LibKind &row, int highest) const
{
    QBitArray empty(kEntryBits);
    int start = 0;
    while (!isTerminated()) {
        const QString text = QStringLiteral("%1 %2... [%3]")
                                 .arg(QStringLiteral("Requesting Usage for"), QString::fromLatin1(row.displayName))
                                 .arg(start);
        bumpProgress(0, &text, true);
        NS_NamedCommands::CommandBuilder builder(m_device, "LibExist", row.typeName);
        builder.number(start);
        std::vector<std::uint8_t> query = builder.finish();
        if (!builder.ok())
            return QBitArray(kEntryBits);
        // Byte 2 is overwritten so that the command goes out as a request addressed to the
        // device's low-nibble channel.
        query[2] = std::uint8_t(Sync::kKindRequest | (m_device & 0x0F));
        std::uint8_t found = 0;
        std::uint16_t end = 0;
        std::uint16_t next = 0;
        auto *waiter = new TLibExistsResponseHandler(*m_api, row.typeName, &found, &end, &next);
        if (waiter->wait(query.data(), int(query.size()), kQueryWaitMs) != S_OK)
            return QBitArray(kEntryBits); // unknown: every entry counts as holding data
        if (found == 0)
            break;
        // A console answer that does not move forward ends the query rather than looping.
        for (int n = start; n < end && n < kEntryBits; ++n)
            empty.setBit(n);
        if (int(next) + 1 <= start)
            return empty;
        start = next + 1;
    }
    // Once the console reports nothing more found, or the task ends, every entry from start to the
    // last one is marked empty. The bound folds highest by 512 the same way, so highest 600 stops
    // at bit 88.
    for (int n = start; n <= highest % kEntryBits && n < kEntryBits; ++n)
        empty.setBit(n);
    return empty;
}

// Moves entries first..last one at a time and stops at the first error. A receive clears an entry
// locally when the console reports it empty and requests it otherwise. A send reads the local
// data: an empty local entry is cleared on the console with LibClr__, unless the console is
// already empty there. Entries with data go through send_lib.
HRes TTotalRecallTask::transferEntries(const TCAT_ID_Plus_LibKind &row, bool send, int first, int last,
                                       const QBitArray &empty, unsigned char *buffer) const
{
    const QString name = QString::fromLatin1(row.displayName);
    HRes error = 0;
    for (int n = first; n <= last && error == 0 && !isTerminated(); ++n) {
        if (exclude(row.library, n)) {
            const QString text = QStringLiteral("%1 %2... [%3]").arg(QStringLiteral("Skipping"), name).arg(n);
            bumpProgress(1, &text, true);
            continue;
        }
        const QString format = QStringLiteral("%1 %2... [%3:%4:%5]")
                                   .arg(send ? QStringLiteral("Sending") : QStringLiteral("Receiving"), name);
        // The same modulo-512 folding as queryEmptyEntries, so entries 5 and 517 share a bit.
        const bool consoleEmpty = empty.testBit(n % kEntryBits);
        if (!send) {
            set_msg(format);
            if (consoleEmpty) {
                // An empty console entry is mirrored by clearing the local one, with no request
                // sent.
                error = m_api->MAPI_setLibData(row.library, short(n), 0, nullptr, 0, true);
                const QString text = format.arg(n).arg(1).arg(1);
                bumpProgress(1, &text, true);
            } else {
                error = request_lib(n, row);
            }
            continue;
        }
        set_msg(format);
        QObject *object = nullptr;
        // The info call yields the object that carries a non-plug-in entry's bytes. Its failure
        // ends the loop with that error.
        error = m_api->MAPI_getLibInfo(row.library, short(n), &object, nullptr, false,
                                       static_cast<unsigned char>(row.kind));
        if (error != 0)
            break;
        QByteArray bytes;
        if (m_api->hasValidData(row.library, std::uint16_t(n))) {
            if (isPluginRow(row)) {
                bytes.resize(kPluginRecordSize);
                // A failed record read leaves bytes empty, and the entry is then handled as empty.
                if (m_api->MAPI_getLibData(false, kPluginLibrary, short(n), 0,
                                           reinterpret_cast<unsigned char *>(bytes.data()), kPluginRecordSize,
                                           nullptr) != 0)
                    bytes.clear();
            } else if (object) {
                bytes = object->property("lib_buffer").toByteArray();
            }
        }
        if (bytes.isEmpty()) {
            const QString text = format.arg(n).arg(1).arg(1);
            bumpProgress(1, &text, true);
            // The clear is sent only when the console holds data there, which saves a 5 s round
            // trip for entries already empty.
            if (!consoleEmpty) {
                NS_NamedCommands::CommandBuilder builder(m_device, "LibClr__", row.typeName);
                builder.number(n).number(n).number(n);
                const std::vector<std::uint8_t> &clear = builder.finish();
                // A command that cannot be built ends the whole transfer with E_FAIL.
                if (!builder.ok())
                    return E_FAIL;
                auto *waiter = new TLibEditResponseHandler(*m_api, row.typeName, std::uint16_t(n));
                error = waiter->wait(clear.data(), int(clear.size()), kClearWaitMs);
            }
            continue;
        }
        error = send_lib(buffer, n, row, bytes.constData(), unsigned(bytes.size()));
    }
    return error;
}

// Sends one bulk request and lets TBulkRcvResponseHandler collect the reply, for up to 10
// attempts. The result is S_OK, a cancel, or a failure. When a later attempt times out after an
// earlier failure of another kind, that earlier failure is returned instead of the timeout.
// Numbers outside 0 to kMaxNumber fail at once.
HRes TTotalRecallTask::request_lib(int number, const TCAT_ID_Plus_LibKind &row) const
{
    if (number < 0 || number > NS_NamedCommands::kMaxNumber || !m_api)
        return E_FAIL;
    std::uint8_t request[16];
    const int length = buildBulkRequest(request, m_device, row.codeLetter, number);
    // The codec state is read once. From the first retry on, compression is switched off, and it
    // is switched back on before returning.
    const bool compressed = codecActive();
    bool switchedOff = false;
    // Each retry message is built from this saved text, so the tags do not pile up: "... [retry
    // #2]", not "... [retry #1] [retry #2]".
    const QString kept = get_msg();
    HRes result = ERROR_TIMEOUT;
    HRes earlier = 0;
    for (int attempt = 1; attempt <= kRequestAttempts; ++attempt) {
        if (attempt > 1) {
            set_msg(kept + QStringLiteral(" [retry #%1]").arg(attempt - 1));
            if (compressed && !switchedOff) {
                setCodecActive(false);
                switchedOff = true;
            }
        }
        auto *receiver = new TBulkRcvResponseHandler(*m_api, get_msg(), row.codeLetter, std::uint16_t(number),
                                                     row.library, this);
        result = receiver->wait(request, length, kRequestWaitMs);
        if (result == S_OK || isCancel(result))
            break;
        // A timeout ends the retries at once instead of spending up to 15 s on each remaining
        // attempt.
        if (result == ERROR_TIMEOUT) {
            if (earlier != 0)
                result = earlier;
            break;
        }
        earlier = result;
        // A cancel of the whole task, or termination, stops the retries even when this attempt
        // failed in another way.
        if (isCancel(error()) || isTerminated())
            break;
        // Blocks still on their way from the console are let pass before the next request.
        for (int round = 0; round < kDrainRounds && !isTerminated(); ++round) {
            // A drain handler sends nothing and only waits for stray blocks. Each round ends when
            // a block arrives, and the drain stops at the first 1.5 s with none, so it lasts at
            // most 16 rounds.
            auto *drain = new TBulkRcvResponseHandler(*m_api, QString(), row.codeLetter, kDrainEntry, row.library,
                                                      nullptr);
            if (drain->wait(nullptr, 0, kDrainWaitMs) == ERROR_TIMEOUT)
                break;
        }
    }
    if (switchedOff)
        setCodecActive(true);
    return result;
}

// Cuts the item into blocks of kBlockDataSize bytes, each optionally compressed, 8-to-7 packed and
// wrapped as one SysEx. Blocks before the last are written directly, and the last waits for the
// console's acknowledgement. On failure the whole item is resent from block 1, up to 6 times, but
// a timeout or a cancel is not retried. Empty input returns S_OK with nothing sent.
HRes TTotalRecallTask::send_lib(unsigned char *buffer, int number, const TCAT_ID_Plus_LibKind &row, const void *data,
                                unsigned int size) const
{
    if (size == 0 || !buffer || !data || !m_api)
        return S_OK;
    // Ceiling division: a size of 2 * kBlockDataSize + 1 gives 3 blocks, the last carrying 1 byte.
    const unsigned int blocks = (size + kBlockDataSize - 1) / kBlockDataSize;
    // The block count travels in 7 bits: a larger item cannot be sent, and the recall must not
    // count it as sent.
    if (blocks > unsigned(kMaxBlocks))
        return E_FAIL;
    const auto *item = static_cast<const unsigned char *>(data);
    const bool compressed = codecActive();
    bool switchedOff = false;
    const QString name = QString::fromLatin1(row.displayName);

    // The destination of a compressed chunk, sized by the service's bound (never below the chunk).
    int bound = kBlockDataSize;
    if (compressed && m_compression) {
        int max = 0;
        if (m_compression->CMP_maxOutputSize(kBlockDataSize, &max) == 0 && max > bound)
            bound = max;
    }
    // blockData has one byte more than the bound for the leading flag byte, and squeezed receives
    // the compressor's output.
    std::vector<unsigned char> blockData(static_cast<std::size_t>(bound) + 1);
    std::vector<unsigned char> squeezed(static_cast<std::size_t>(bound));

    HRes result = S_OK;
    for (int attempt = 1; attempt <= kSendAttempts; ++attempt) {
        result = S_OK;
        for (unsigned int b = 1; b <= blocks && result == S_OK; ++b) {
            if (isTerminated())
                return E_ABORT;
            // Only the last chunk can be shorter: size - offset.
            const unsigned int offset = (b - 1) * kBlockDataSize;
            const int chunk = int(qMin<unsigned>(kBlockDataSize, size - offset));
            const unsigned char *bytes = item + offset;
            int dataLength = chunk;
            const unsigned char *payload = bytes;
            if (compressed) {
                // Flag byte 0 means the chunk follows raw, and 1 means compressed. Compression is
                // kept only for chunks over 64 bytes whose output is strictly shorter than the
                // chunk.
                blockData[0] = 0;
                // On input this is the capacity of squeezed. On output it is the compressed
                // length.
                int written = bound;
                if (chunk > kCompressAbove && m_compression
                    && m_compression->CMP_compress(bytes, chunk, squeezed.data(), &written) == 0 && written > 0
                    && written < chunk) {
                    blockData[0] = 1;
                    std::copy(squeezed.begin(), squeezed.begin() + written, blockData.begin() + 1);
                    dataLength = 1 + written;
                } else {
                    std::copy(bytes, bytes + chunk, blockData.begin() + 1);
                    dataLength = 1 + chunk;
                }
                payload = blockData.data();
            }
            // A block must pack into the message: 12 head bytes, the data, checksum and F7.
            const int packed = dataLength + (dataLength + 6) / 7;
            // An oversized block fails the item instead of writing past the message buffer.
            if (12 + packed + 2 > kMessageBufferSize)
                return E_FAIL;
            Sync::convert8to7(payload, dataLength, buffer + 12);
            // count is the 6 bytes from the model number to the block index, plus the packed data.
            // It is also the length written at bytes 4 and 5. Packed 115 gives count 121, the
            // checksum at byte 127, F7 at byte 128, and a length of 129.
            const int count = packed + 6;
            buffer[0] = Sync::kSysEx;
            buffer[1] = Sync::kManufacturer;
            buffer[2] = std::uint8_t(Sync::kKindBulkData | (m_device & 0x0F));
            buffer[3] = Sync::kModelGroup;
            Sync::write16(buffer + 4, count);
            buffer[6] = Sync::kModelNumber;
            buffer[7] = std::uint8_t(row.codeLetter);
            Sync::write16(buffer + 8, number);
            // Both are zero-based: for 3 blocks, the total byte is 2 and the indices are 0, 1, 2.
            buffer[10] = std::uint8_t(blocks - 1);
            buffer[11] = std::uint8_t(b - 1);
            buffer[6 + count] = Sync::calcChecksum(buffer + 6, count);
            buffer[7 + count] = Sync::kEndOfSysEx;
            const int length = count + 8;

            QString text = QStringLiteral("%1 %2... [%3:%4:%5]")
                               .arg(QStringLiteral("Sending"), name)
                               .arg(number)
                               .arg(b)
                               .arg(blocks);
            if (attempt > 1) {
                text += QStringLiteral(" [retry #%1]").arg(attempt - 1);
                // Compression goes off at the first block of the first retry, so every block of
                // that attempt is sent raw.
                if (b == 1 && compressed && !switchedOff) {
                    setCodecActive(false);
                    switchedOff = true;
                }
                QThread::msleep(kRetryBlockPauseMs);
            }
            set_msg(text);
            // Progress advances once per item: on the first block of the first attempt.
            bumpProgress(attempt == 1 && b == 1 ? 1 : 0, &text, true);
            if (b == blocks) {
                auto *waiter = new TBulkResponseHandler(*m_api, row.typeName, std::uint16_t(number));
                result = waiter->wait(buffer, length, kAcknowledgeWaitMs);
            } else {
                // A write failure ends this attempt. The outer loop then resends from block 1.
                result = m_api->MAPI_writeMIDI(buffer, length);
            }
        }
        if (result == S_OK || isCancel(result) || result == ERROR_TIMEOUT)
            break;
    }
    if (switchedOff)
        setCodecActive(true);
    return result;
}
