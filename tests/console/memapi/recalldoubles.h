// Doubles of total recall's tests: a library store in memory, a trivial codec, and a console that answers at once.
#pragma once

#include "../../memapi/shelldoubles.h"
#include "console/engine/celement.h"
#include "console/memapi/icompressionservice.h"
#include "console/memapi/mirelimemapi.h"
#include "console/memapi/syncutil.h"
#include "console/memapi/ttotalrecalltask.h"
#include "memapi/impclientprogresshandler.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace recalltest {

using Bytes = std::vector<std::uint8_t>;
namespace Sync = NS_SyncUtil;

// The console memory API with its three library slots answered from memory: entries by (library,
// number); getLibInfo gives entries 0..last of every library (readOnlyLast 0, itemSize bytes) and an
// information object whose "lib_buffer" holds the entry. Everything else is the real API.
class LibraryApi : public MirelIMemAPI
{
public:
    LibraryApi() : MirelIMemAPI(nullptr, IID_IUnknown, false) {}

    HRes MAPI_getLibData(bool, int library, short number, short, unsigned char *data, int size,
                         int *written) const override
    {
        QMutexLocker locker(&m_storeLock);
        const QByteArray bytes = entries.value({library, number});
        const int n = std::min<int>(size, int(bytes.size()));
        std::fill(data, data + size, 0);
        std::copy(bytes.constData(), bytes.constData() + n, data);
        if (written)
            *written = n;
        return S_OK;
    }
    HRes MAPI_setLibData(int library, short number, short, const unsigned char *data, int size, bool) override
    {
        QMutexLocker locker(&m_storeLock);
        stores.append({library, number});
        entries.insert({library, number}, QByteArray(reinterpret_cast<const char *>(data), data ? size : 0));
        return storeResult;
    }
    HRes MAPI_getLibInfo(int library, short number, QObject **object, TLibData *data, bool, unsigned char) const override
    {
        QMutexLocker locker(&m_storeLock);
        if (data) {
            *data = {};
            data->first = 0;
            data->last = std::uint16_t(lastEntry.value(library, 0));
            data->dataSize = std::uint32_t(itemSize);
        }
        if (object) {
            auto info = std::make_unique<QObject>();
            info->setProperty("lib_buffer", entries.value({library, number}));
            *object = info.get();
            m_objects.push_back(std::move(info));
        }
        return S_OK;
    }

    // Entries of a library: 0 .. lastEntry (0 when not given, so only current data travel).
    QMap<int, int> lastEntry;
    int itemSize = 16;
    HRes storeResult = S_OK;
    QMap<std::pair<int, int>, QByteArray> entries;
    QList<std::pair<int, int>> stores;

protected:
    ~LibraryApi() override = default;

private:
    mutable QMutex m_storeLock;
    mutable std::vector<std::unique_ptr<QObject>> m_objects;
};

// Run-length codec: pairs (count, byte). Never writes past the capacity it is given.
class RunLengthCodec : public ICompressionService
{
public:
    static constexpr std::int32_t kType = 0x524C4531; // "RLE1"
    HRes QueryInterface(const H_GUID &, void **out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return ++uses; }
    std::uint32_t Release() override { return --uses; }
    HRes CMP_maxOutputSize(int inputLength, int *outputLength) override
    {
        *outputLength = 2 * inputLength;
        return S_OK;
    }
    HRes CMP_type(std::int32_t *type) override
    {
        *type = type_;
        return S_OK;
    }
    HRes CMP_compress(const void *source, int length, void *destination, int *destinationLength) override
    {
        const auto *in = static_cast<const std::uint8_t *>(source);
        auto *out = static_cast<std::uint8_t *>(destination);
        int n = 0;
        for (int i = 0; i < length;) {
            int run = 1;
            while (i + run < length && run < 255 && in[i + run] == in[i])
                ++run;
            if (n + 2 > *destinationLength)
                return E_FAIL;
            out[n++] = std::uint8_t(run);
            out[n++] = in[i];
            i += run;
        }
        *destinationLength = n;
        return S_OK;
    }
    HRes CMP_decompress(const void *source, int length, void *destination, int *destinationLength) override
    {
        const auto *in = static_cast<const std::uint8_t *>(source);
        auto *out = static_cast<std::uint8_t *>(destination);
        int n = 0;
        for (int i = 0; i + 1 < length; i += 2) {
            if (n + in[i] > *destinationLength)
                return E_FAIL;
            std::fill(out + n, out + n + in[i], in[i + 1]);
            n += in[i];
        }
        if (length % 2)
            return E_FAIL;
        *destinationLength = claimedLength >= 0 ? claimedLength : n;
        return S_OK;
    }

    std::int32_t type_ = kType;
    int uses = 1;
    int claimedLength = -1; // a broken codec may report more than it wrote
};

// Client services whose add-ons answer the compression service (when one is given).
class CodecServices : public FakeServices
{
public:
    void *CS_queryInterface(const QUuid &iid) override
    {
        if (iid != kCompressionServiceId || !codec)
            return nullptr;
        codec->AddRef();
        return static_cast<ICompressionService *>(codec);
    }
    CompIMPInitialise *CS_compInitialize() override { return reinterpret_cast<CompIMPInitialise *>(component); }

    RunLengthCodec *codec = nullptr;
    IUnknown *component = nullptr;
};

// A shell component object: counts its uses.
class Component : public IUnknown
{
public:
    HRes QueryInterface(const H_GUID &, void **out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return ++uses; }
    std::uint32_t Release() override
    {
        const std::uint32_t left = --uses;
        if (onRelease)
            onRelease();
        return left;
    }
    int uses = 1;
    // Called on every Release (null: nothing), after the count went down.
    std::function<void()> onRelease;
};

// Progress as the host sees it; every call is noted with the thread it came on.
class ProgressRecorder : public IMPClientProgressHandler
{
public:
    struct Call
    {
        int done;
        int total;
        QString text;
    };
    HRes MPProgress(IUnknown *client, int done, int total, const char16_t *text) override
    {
        lastClient = client;
        calls.append({done, total, QString::fromUtf16(text)});
        if (onProgress)
            onProgress();
        return S_OK;
    }
    HRes MPAbort(IUnknown *, HRes error) override
    {
        aborts.append(error);
        return S_OK;
    }
    QList<Call> calls;
    QList<HRes> aborts;
    IUnknown *lastClient = nullptr;
    std::function<void()> onProgress;
};

// --- message builders ---------------------------------------------------------------------------------

inline Bytes namedReply(std::uint8_t device, const char *name, const char *type, const Bytes &body)
{
    Bytes b{0xF0, 0x43, std::uint8_t(0x10 | device), 0x3E, 0x0F, 0x00};
    b.insert(b.end(), name, name + 8);
    b.insert(b.end(), type, type + 8);
    b.insert(b.end(), body.begin(), body.end());
    b.push_back(0xF7);
    return b;
}

inline Bytes number14(int n) { return {std::uint8_t((n >> 7) & 0x7F), std::uint8_t(n & 0x7F)}; }

inline Bytes resultBytes(HRes r)
{
    Bytes b(5);
    Sync::writeValue(b.data(), r);
    b[0] &= 0x0F;
    return b;
}

// One bulk block (F0 .. F7) carrying `packed` (already 7-bit) as its data.
inline Bytes bulkBlock(std::uint8_t device, char letter, int entry, int blocks, int index, const Bytes &packed)
{
    const int count = int(packed.size()) + 6;
    Bytes b{0xF0, 0x43, device, 0x3E, std::uint8_t((count >> 7) & 0x7F), std::uint8_t(count & 0x7F), 0x0F,
            std::uint8_t(letter)};
    const Bytes e = number14(entry);
    b.insert(b.end(), e.begin(), e.end());
    b.push_back(std::uint8_t(blocks - 1));
    b.push_back(std::uint8_t(index - 1));
    b.insert(b.end(), packed.begin(), packed.end());
    b.push_back(Sync::calcChecksum(b.data() + 6, count));
    b.push_back(0xF7);
    return b;
}

inline Bytes pack(const Bytes &data)
{
    Bytes out(data.size() + (data.size() + 6) / 7 + 1);
    out.resize(std::size_t(Sync::convert8to7(data.data(), int(data.size()), out.data())));
    return out;
}

// An item as the console sends it: blocks of 3556 bytes; with compression a flag byte 0 first.
inline std::vector<Bytes> itemBlocks(std::uint8_t device, char letter, int entry, const QByteArray &item,
                                     bool flagged)
{
    std::vector<Bytes> out;
    const int size = int(item.size());
    const int blocks = std::max(1, (size + 3555) / 3556);
    for (int b = 0; b < blocks; ++b) {
        Bytes chunk;
        if (flagged)
            chunk.push_back(0);
        for (int i = b * 3556; i < std::min(size, (b + 1) * 3556); ++i)
            chunk.push_back(std::uint8_t(item[i]));
        out.push_back(bulkBlock(device, letter, entry, blocks, b + 1, chunk.empty() ? Bytes{} : pack(chunk)));
    }
    return out;
}

// --- a console that answers at once ------------------------------------------------------------------

// Answers inside write, on the writing thread (the waiter is already listed then): parameter
// requests with its values, bulk requests with its items, empty-entry queries with its script,
// clears with "RLibClr_" and the last block of an item with "RBulkRcv". Records everything written.
class ConsolePort : public TMIDIProxyInOut
{
public:
    explicit ConsolePort(MirelIMemAPI *api) : api(api) {}

    int write(int length, const void *data) override
    {
        const auto *m = static_cast<const std::uint8_t *>(data);
        const Bytes msg(m, m + length);
        std::vector<Bytes> replies;
        {
            QMutexLocker locker(&lock);
            written.push_back(msg);
            if (beforeAnswer && !beforeAnswer(msg))
                return 1;
            answer(msg, replies);
        }
        for (const Bytes &r : replies)
            api->MAPI_readMIDI(r.data(), int(r.size()), false, false);
        return 1;
    }
    int read(int, const void *, bool, bool) override { return 0; }

    // What was written, by kind byte high nibble (0x00 bulk, 0x10 change/named, 0x20 bulk request, 0x30 request).
    std::vector<Bytes> writtenOfKind(std::uint8_t kind) const
    {
        QMutexLocker locker(&lock);
        std::vector<Bytes> out;
        for (const Bytes &b : written) {
            if (b.size() > 2 && (b[2] & 0xF0) == kind)
                out.push_back(b);
        }
        return out;
    }
    // Parameter changes the editor sent for (element, param, channel 0), in order.
    std::vector<int> sentValues(int element, int param) const
    {
        std::vector<int> out;
        for (const Bytes &b : writtenOfKind(0x10)) {
            Sync::ParamChangeHeader h;
            if (b.size() > 6 && b[5] != 0x00
                && Sync::parseParamChangeHeader(b.data() + 5, int(b.size()) - 5, 379, &h) && h.element == element
                && h.param == param && b.size() >= std::size_t(5 + h.valuesAt + 5))
                out.push_back(Sync::readValue(b.data() + 5 + h.valuesAt));
        }
        return out;
    }
    std::vector<std::string> namedCommands() const
    {
        std::vector<std::string> out;
        for (const Bytes &b : writtenOfKind(0x10)) {
            if (b.size() > 14 && b[5] == 0x00)
                out.emplace_back(reinterpret_cast<const char *>(b.data() + 6), 8);
        }
        for (const Bytes &b : writtenOfKind(0x30)) {
            if (b.size() > 14 && b[5] == 0x00)
                out.emplace_back(reinterpret_cast<const char *>(b.data() + 6), 8);
        }
        return out;
    }

    MirelIMemAPI *api;
    std::uint8_t device = 0;
    // Parameter values by (element, param, channel); 0 when not given.
    std::map<std::tuple<int, int, int>, int> values;
    // Items the console holds, by (code letter, number); an item not held is sent empty.
    std::map<std::pair<char, int>, QByteArray> items;
    // Empty-entry answers per type name: (found, end, next), one per query; found 0 when none is left.
    std::map<std::string, std::deque<std::tuple<int, int, int>>> usage;
    // Results of the console's acknowledgements of items sent, one per item; 0 when none is left.
    std::deque<HRes> ackResults;
    // Every bulk block sent with a wrong checksum.
    bool damagedBlocks = false;
    // Requests not answered at all while this says so (the message is still recorded).
    std::function<bool(const Bytes &)> beforeAnswer;
    std::vector<Bytes> written;
    mutable QMutex lock;

private:
    void answer(const Bytes &msg, std::vector<Bytes> &replies)
    {
        if (msg.size() < 6 || msg[0] != 0xF0 || msg[1] != 0x43 || msg[3] != 0x3E)
            return;
        const std::uint8_t kind = msg[2] & 0xF0;
        if (kind == 0x30 && msg[5] != 0x00)
            answerParamRequest(msg, replies);
        else if (kind == 0x30 && msg.size() >= 25 && std::string(reinterpret_cast<const char *>(&msg[6]), 8) == "LibExist")
            answerUsage(msg, replies);
        else if (kind == 0x20 && msg.size() >= 9)
            answerBulkRequest(msg, replies);
        else if (kind == 0x10 && msg.size() >= 29 && std::string(reinterpret_cast<const char *>(&msg[6]), 8) == "LibClr__")
            replies.push_back(namedReply(device, "RLibClr_", reinterpret_cast<const char *>(&msg[14]),
                                         concat({Bytes(msg.begin() + 22, msg.begin() + 24), Bytes(4, 0), resultBytes(0)})));
        else if (kind == 0x00 && msg.size() >= 14 && msg[10] == msg[11])
            answerLastBlock(msg, replies);
    }
    static Bytes concat(std::initializer_list<Bytes> parts)
    {
        Bytes out;
        for (const Bytes &p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    }
    void answerParamRequest(const Bytes &msg, std::vector<Bytes> &replies)
    {
        Sync::ParamChangeHeader h;
        if (!Sync::parseParamChangeHeader(msg.data() + 5, int(msg.size()) - 5, 379, &h))
            return;
        const CElement *e = api->mixer()->GetElement(std::uint32_t(h.element));
        const int channels = int(e->GetNumChannels());
        const bool all = (h.channelField == Sync::kAllChannelsShort && channels <= 126)
                         || h.channelField == Sync::kAllChannelsLong;
        Bytes r(msg.begin(), msg.begin() + 5 + h.valuesAt);
        r[2] = std::uint8_t(0x10 | device);
        const int first = all ? 0 : h.channelField - 1;
        const int last = all ? channels - 1 : h.channelField - 1;
        for (int c = first; c <= last; ++c) {
            std::uint8_t v[5];
            const auto it = values.find({h.element, h.param, c});
            Sync::writeValue(v, it == values.end() ? 0 : it->second);
            r.insert(r.end(), v, v + 5);
        }
        r.push_back(0xF7);
        replies.push_back(r);
    }
    void answerUsage(const Bytes &msg, std::vector<Bytes> &replies)
    {
        const std::string type(reinterpret_cast<const char *>(&msg[14]), 8);
        int found = 0, end = 0, next = 0;
        auto &script = usage[type];
        if (!script.empty()) {
            std::tie(found, end, next) = script.front();
            script.pop_front();
        }
        replies.push_back(namedReply(device, "LibExist", type.c_str(),
                                     concat({Bytes{std::uint8_t(found)}, Bytes{0, 0}, number14(end), number14(next)})));
    }
    void answerBulkRequest(const Bytes &msg, std::vector<Bytes> &replies)
    {
        const char letter = char(msg[5]);
        const int number = Sync::read16(&msg[6]);
        const bool flagged = api->MAPI_getIndParam(377, 1, 0, false) != 0;
        const auto it = items.find({letter, number});
        const QByteArray item = it == items.end() ? QByteArray() : it->second;
        for (Bytes b : itemBlocks(device, letter, number, item, flagged)) {
            if (damagedBlocks)
                b[b.size() - 2] ^= 0x01; // the checksum
            replies.push_back(b);
        }
    }
    void answerLastBlock(const Bytes &msg, std::vector<Bytes> &replies)
    {
        const char *type = "UNKNOWN_";
        for (const TCAT_ID_Plus_LibKind *row = TTotalRecallTask::LibMappings(); row->kind != TTotalRecallTask::kEndKind;
             ++row) {
            if (row->codeLetter == char(msg[7])) {
                type = row->typeName;
                break;
            }
        }
        HRes result = 0;
        if (!ackResults.empty()) {
            result = ackResults.front();
            ackResults.pop_front();
        }
        replies.push_back(namedReply(device, "RBulkRcv", type,
                                     concat({Bytes(msg.begin() + 8, msg.begin() + 10), resultBytes(result)})));
    }
};

} // namespace recalltest
