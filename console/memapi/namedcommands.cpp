// Named console commands: building and sending them, the table of received names, parsing and applying them.
#include "console/memapi/namedcommands.h"

#include "console/engine/clibrarybase.h"
#include "console/memapi/mirelimemapi.h"
#include "console/memapi/replymatchers.h"
#include "console/memapi/syncutil.h"
#include "console/memapi/ttotalrecalltask.h"
#include "console/memapi/vqtcontainer.h"
#include "utilities/utilities.h"

#include <QtCore/QMutexLocker>

#include <array>
#include <atomic>
#include <cstring>
#include <string_view>

namespace Sync = NS_SyncUtil;

namespace NS_NamedCommands {

namespace {

// --- console channel codes --------------------------------------------------------------------------

struct ChannelCodeRow
{
    // One console code range per library and variant. When first equals last, that single code
    // stands for the whole variant; otherwise the code is first plus the channel.
    int library, variant, first, last;
};
// consoleChannelCode and decodeConsoleChannelCode search this table in order; a library and
// variant absent from it passes its channel through unchanged.
constexpr ChannelCodeRow kChannelCodes[] = {
    {0, 0, 512, 512},   {1, 0, 512, 512},   {2, 0, 512, 512},   {3, 0, 0, 63},      {4, 0, 256, 279},
    {4, 1, 512, 519},   {4, 2, 1024, 1027}, {5, 0, 0, 63},      {6, 0, 256, 279},   {6, 1, 512, 519},
    {6, 2, 1024, 1027}, {7, 0, 0, 63},      {8, 0, 0, 63},      {8, 1, 256, 279},   {8, 2, 512, 519},
    {8, 3, 1024, 1027}, {9, 0, 0, 11},      {10, 0, 0, 7},      {11, 0, 512, 512},
};

// --- the table of received names ----------------------------------------------------------------------

// Code n is at index n - 1. The table is constant; registration only says whether names are known.
constexpr std::array<std::string_view, 24> kReceivedNames = {
    "LibStr__", "LibRcl__", "LibUnStr", "LibUnRcl", "LibStrUd", "LibRclUd", "LibCpy__", "LibPst__",
    "LibClr__", "LibCut__", "LibIns__", "LibMov__", "LibEdtUd", "LibTitl_", "LibPrtc_", "LibLink_",
    "WindCtrl", "LibCmnt_", "LibMidi_", "LibTime_", "LibGpi__", "LibTrns_", "LibSlct_", "ColUnStr",
};
// The table has one name per code from 1 to kColUnStr, so kColUnStr must equal its size and be the
// last code.
static_assert(kReceivedNames.size() == kColUnStr);

// Number of registrations still held; commandCode recognises no name while it is 0.
std::atomic<int> g_uses{0};

// Command names of the library edits, by edit kind.
constexpr const char *kEditNames[7] = {"LibCpy__", "LibPst__", "LibClr__", "LibCut__",
                                       "LibIns__", "LibMov__", "LibEdtUd"};
// Index of "LibClr__" in kEditNames, the only edit kind that waits for the console's reply.
constexpr int kEditClearKind = 2;
// Library whose store apply handles without a library object.
constexpr std::uint32_t kPluginLibrary = 1965;
// First current-data item of a library's requests.
constexpr int kCurrentDataBase = 512;

// The range a 2-byte command number can carry.
bool isNumber(int v) { return v >= 0 && v <= kMaxNumber; }

const TCAT_ID_Plus_LibKind *rowOf(int library)
{
    // Checked before narrowing to unsigned short, so 65536, for example, fails instead of becoming
    // library 0.
    if (library < 0 || library > 0xFFFF)
        return nullptr;
    return TTotalRecallTask::findLibInfo(static_cast<unsigned short>(library));
}

// Writes the finished command with MAPI_writeMIDI.
HRes send(MirelIMemAPI *api, CommandBuilder &builder)
{
    // A builder that took a bad field writes nothing.
    if (!builder.ok())
        return E_FAIL;
    const std::vector<std::uint8_t> &m = builder.finish();
    return api->MAPI_writeMIDI(m.data(), int(m.size()));
}

// Writes the finished command through a reply waiter made by `makeWaiter` only once the command
// is known to be sent; the waiter deletes itself when its wait ends.
template <typename MakeWaiter>
HRes sendAndWait(CommandBuilder &builder, MakeWaiter makeWaiter)
{
    if (!builder.ok())
        return E_FAIL;
    const std::vector<std::uint8_t> &m = builder.finish();
    // Refused before the waiter is made, so no waiter is left waiting for a command that never
    // went out.
    if (int(m.size()) > kMaxWaitedLength)
        return E_FAIL;
    TResponseHandler *waiter = makeWaiter();
    // The waiter sends the bytes itself and answers with the result of its wait.
    return waiter->wait(m.data(), int(m.size()), kReplyTimeoutMs);
}

// A command for a library: its type name in the type field.
HRes sendForLibrary(MirelIMemAPI *api, int library, int entry, const char *name,
                    void (*body)(CommandBuilder &, const void *), const void *context)
{
    // body adds the command's own fields through a captureless function and a context pointer that
    // is read during this call only. Any field out of range makes send answer E_FAIL.
    const TCAT_ID_Plus_LibKind *row = rowOf(library);
    if (!api || !row || !isNumber(entry))
        return E_FAIL;
    // The library's type name fills the type field, and the entry is always the first number.
    CommandBuilder b(api->deviceNumber(), name, row->typeName);
    b.number(entry);
    body(b, context);
    return send(api, b);
}

} // namespace

// Example: library 4, variant 1, channel 3 gives 512 + 3 = 515, while library 0 gives 512 whatever
// the channel.
int consoleChannelCode(int library, int variant, int channel)
{
    for (const ChannelCodeRow &row : kChannelCodes) {
        if (row.library == library && row.variant == variant)
            return row.first == row.last ? row.first : int(std::uint16_t(row.first + channel));
    }
    return channel;
}

// Inverse of consoleChannelCode: the first row of the library whose range holds the code wins.
// Example: library 4, code 515 gives variant 1, channel 3. A code that no row covers comes back as
// the variant, with channel 0.
void decodeConsoleChannelCode(int library, int code, int *variant, int *channel)
{
    for (const ChannelCodeRow &row : kChannelCodes) {
        if (row.library == library && row.first <= code && code <= row.last) {
            *variant = row.variant;
            *channel = row.first == row.last ? 0 : code - row.first;
            return;
        }
    }
    *variant = code;
    *channel = 0;
}

void register_function_handlers()
{
    g_uses.fetch_add(1);
}

// Compare-and-swap loop that stops at 0, so an unregister without a matching register changes
// nothing.
void unregister_function_handlers()
{
    int uses = g_uses.load();
    while (uses > 0 && !g_uses.compare_exchange_weak(uses, uses - 1)) {
    }
}

int registeredUses()
{
    return g_uses.load();
}

// Reads at most 8 bytes and stops at a NUL. Every table name has 8 characters, so a shorter name
// never matches. Answers the table index plus 1.
int commandCode(const std::uint8_t *name)
{
    if (!name || g_uses.load() <= 0)
        return kNone;
    std::size_t n = 0;
    while (n < std::size_t(kNameLength) && name[n])
        ++n;
    const std::string_view text(reinterpret_cast<const char *>(name), n);
    for (std::size_t i = 0; i < kReceivedNames.size(); ++i) {
        if (kReceivedNames[i] == text)
            return int(i) + 1;
    }
    return kNone;
}

// --- CommandBuilder ------------------------------------------------------------------------------------

CommandBuilder::CommandBuilder(std::uint8_t device, const char *name, const char *typeField)
{
    // The 5 header bytes are followed by 0x00, the byte that parseCommand's body starts with; only
    // the low 4 bits of the device number are kept.
    m_bytes = {Sync::kSysEx, Sync::kManufacturer, std::uint8_t(Sync::kKindParamChange | (device & 0x0F)),
               Sync::kModelGroup, Sync::kModelNumber, 0x00};
    // The name and the type field each take exactly 8 bytes, padded or cut.
    text(name, kNameLength);
    text(typeField, kNameLength);
}

CommandBuilder &CommandBuilder::number(int value)
{
    // A bad number appends nothing and marks the builder failed. Later calls still append, but
    // send refuses the command.
    if (!isNumber(value)) {
        m_ok = false;
        return *this;
    }
    std::uint8_t two[2];
    Sync::write16(two, value);
    m_bytes.insert(m_bytes.end(), two, two + 2);
    return *this;
}

CommandBuilder &CommandBuilder::text(const char *value, int width)
{
    // Copies until a NUL or width bytes, pads the rest with spaces and clears the top bit of each
    // byte: "AB" at width 4 gives 'A', 'B', ' ', ' '. A null value gives all spaces.
    bool ended = !value;
    for (int i = 0; i < width; ++i) {
        if (!ended && !value[i])
            ended = true;
        m_bytes.push_back(ended ? std::uint8_t(' ') : std::uint8_t(value[i] & 0x7F));
    }
    return *this;
}

CommandBuilder &CommandBuilder::byte(int value)
{
    // Only 7-bit values fit in a message byte.
    if (value < 0 || value > 0x7F)
        m_ok = false;
    else
        m_bytes.push_back(std::uint8_t(value));
    return *this;
}

const std::vector<std::uint8_t> &CommandBuilder::finish()
{
    // Appends F7 only once; later calls return the same bytes.
    if (!m_finished)
        m_bytes.push_back(Sync::kEndOfSysEx);
    m_finished = true;
    return m_bytes;
}

// --- sending ---------------------------------------------------------------------------------------------

HRes sendLibStoreRecallCommand(MirelIMemAPI *api, const std::uint32_t *words, const char *command)
{
    // words holds library, entry, variant and channel, in that order; the last two are combined
    // into one console channel code.
    if (!api || !words || !command || words[0] > 0xFFFF || words[1] > std::uint32_t(kMaxNumber))
        return E_FAIL;
    const TCAT_ID_Plus_LibKind *row = rowOf(int(words[0]));
    if (!row)
        return E_FAIL;
    const int entry = int(words[1]);
    const int code = consoleChannelCode(int(words[0]), int(words[2]), int(words[3]));
    CommandBuilder b(api->deviceNumber(), command, row->typeName);
    b.number(entry).number(code);
    // Only a store waits for the console's reply; a recall is just sent.
    if (std::strncmp(command, "LibStr__", kNameLength) == 0)
        return sendAndWait(b, [&] {
            return new TLibStoreRecallResponseHandler(*api, row->typeName, std::uint16_t(entry));
        });
    return send(api, b);
}

HRes sendLibEditCommand(MirelIMemAPI *api, int kind, int a, int b, int c, const char *typeName)
{
    // kind indexes kEditNames, so it must be 0..6; a, b and c go out as three numbers.
    if (!api || !typeName || kind < 0 || kind > 6 || !isNumber(a) || !isNumber(b) || !isNumber(c))
        return E_FAIL;
    const TCAT_ID_Plus_LibKind *row = TTotalRecallTask::findLibInfo(typeName);
    if (!row)
        return E_FAIL;
    CommandBuilder m(api->deviceNumber(), kEditNames[kind], row->typeName);
    m.number(a).number(b).number(c);
    if (kind == kEditClearKind)
        return sendAndWait(m, [&] {
            return new TLibEditResponseHandler(*api, row->typeName, std::uint16_t(a), "RLibClr_");
        });
    return send(api, m);
}

HRes sendTitleCommand(MirelIMemAPI *api, const std::uint32_t *words)
{
    if (!api || !words || words[0] > 0xFFFF || words[1] > std::uint32_t(kMaxNumber))
        return E_FAIL;
    // One byte longer than the title and zeroed; it is terminated again below, whatever GetTitle
    // wrote.
    char title[NS_LibraryStore::kTitleSize + 1] = {};
    {
        // The title is read under the API lock, which is released before the command is built and
        // sent.
        QMutexLocker locker(&api->apiLock());
        CMixerMemory *mixer = api->mixer();
        CLibraryBase *library = mixer ? mixer->GetLibrary(words[0]) : nullptr;
        if (!library || library->GetTitle(std::uint16_t(words[1]), title) != 0)
            return E_FAIL;
    }
    title[NS_LibraryStore::kTitleSize] = 0;
    // The title goes out as a 16-byte text field.
    return sendForLibrary(api, int(words[0]), int(words[1]), "LibTitl_",
                          [](CommandBuilder &b, const void *t) { b.text(static_cast<const char *>(t), 16); }, title);
}

HRes sendProtectCommand(MirelIMemAPI *api, const std::uint32_t *words)
{
    if (!words || words[0] > 0xFFFF || words[1] > std::uint32_t(kMaxNumber))
        return E_FAIL;
    // Any nonzero word counts as on.
    const bool on = words[2] != 0;
    return sendForLibrary(api, int(words[0]), int(words[1]), "LibPrtc_",
                          [](CommandBuilder &b, const void *f) { b.flag(*static_cast<const bool *>(f)); }, &on);
}

HRes sendLibLinkCommand(MirelIMemAPI *api, int library, int entry, int linkedLibrary, int linkedEntry, bool on)
{
    // The linked library's type name and entry go in the body, after the main library's entry.
    const TCAT_ID_Plus_LibKind *linked = rowOf(linkedLibrary);
    if (!linked || !isNumber(linkedEntry))
        return E_FAIL;
    struct Body
    {
        const char *type;
        int entry;
        bool on;
    } body{linked->typeName, linkedEntry, on};
    return sendForLibrary(api, library, entry, "LibLink_", [](CommandBuilder &b, const void *p) {
        const auto *l = static_cast<const Body *>(p);
        b.text(l->type, kNameLength).number(l->entry).flag(l->on);
    }, &body);
}

HRes sendLibCommentCommand(MirelIMemAPI *api, int library, int entry, const char *comment)
{
    return sendForLibrary(api, library, entry, "LibCmnt_",
                          [](CommandBuilder &b, const void *t) { b.text(static_cast<const char *>(t), 32); },
                          comment);
}

HRes sendLibMIDILinkCommand(MirelIMemAPI *api, int library, int entry, const std::uint16_t *words, int count,
                            bool transmit)
{
    // A count of 0 or less sends only the flag.
    if (count > 0 && !words)
        return E_FAIL;
    struct Body
    {
        const std::uint16_t *words;
        int count;
        bool on;
    } body{words, count, transmit};
    return sendForLibrary(api, library, entry, "LibMidi_", [](CommandBuilder &b, const void *p) {
        const auto *m = static_cast<const Body *>(p);
        b.flag(m->on);
        for (int i = 0; i < m->count; ++i)
            b.number(m->words[i]);
    }, &body);
}

HRes sendLibTimeStampCommand(MirelIMemAPI *api, int library, int entry, int year, int month, int day, int hour,
                             int minute, int second)
{
    // The year goes out as a 2-byte number and the other five as single bytes, so each of those
    // must be 0..127 or send refuses the command.
    const int fields[6] = {year, month, day, hour, minute, second};
    return sendForLibrary(api, library, entry, "LibTime_", [](CommandBuilder &b, const void *p) {
        const auto *f = static_cast<const int *>(p);
        b.number(f[0]);
        for (int i = 1; i < 6; ++i)
            b.byte(f[i]);
    }, fields);
}

HRes sendLibGPICommand(MirelIMemAPI *api, int library, int entry, int a, int b)
{
    const int bytes[2] = {a, b};
    return sendForLibrary(api, library, entry, "LibGpi__", [](CommandBuilder &m, const void *p) {
        m.byte(static_cast<const int *>(p)[0]).byte(static_cast<const int *>(p)[1]);
    }, bytes);
}

HRes sendLibRmtTransportCommand(MirelIMemAPI *api, int library, int entry, int a, int b)
{
    const int bytes[2] = {a, b};
    return sendForLibrary(api, library, entry, "LibTrns_", [](CommandBuilder &m, const void *p) {
        m.byte(static_cast<const int *>(p)[0]).byte(static_cast<const int *>(p)[1]);
    }, bytes);
}

HRes sendLibSelRecallCommand(MirelIMemAPI *api, int library, int entry, bool on)
{
    return sendForLibrary(api, library, entry, "LibSlct_",
                          [](CommandBuilder &b, const void *f) { b.flag(*static_cast<const bool *>(f)); }, &on);
}

HRes sendLibUndoCommand(MirelIMemAPI *api, int library, int kind)
{
    const TCAT_ID_Plus_LibKind *row = rowOf(library);
    // Kind 1 sends a store undo and kind 2 a recall undo, both with entry and code 0.
    if (!api || !row || (kind != 1 && kind != 2))
        return E_FAIL;
    CommandBuilder b(api->deviceNumber(), kind == 1 ? "LibStrUd" : "LibRclUd", row->typeName);
    b.number(0).number(0);
    return send(api, b);
}

HRes sendPairCommand(MirelIMemAPI *api, int codeA, int codeB, const char *mode)
{
    if (!api || !mode || !isNumber(codeA) || !isNumber(codeB))
        return E_FAIL;
    // The mode goes in the type field, where other commands carry a library type.
    CommandBuilder b(api->deviceNumber(), "ChlPirCp", mode);
    b.number(codeA).number(codeB);
    return send(api, b);
}

// --- receiving ---------------------------------------------------------------------------------------------

namespace {

// Reads the fields of one command in order; every read checks its bytes against the length first.
class Reader
{
public:
    // Reading starts at offset at, and each read advances it past the bytes it consumed.
    Reader(const std::uint8_t *data, int length, int at) : m_data(data), m_length(length), m_at(at) {}
    bool number(int *out)
    {
        if (!take(2))
            return false;
        *out = Sync::read16(m_data + m_at - 2);
        return true;
    }
    bool byte(std::uint8_t *out)
    {
        if (!take(1))
            return false;
        *out = m_data[m_at - 1];
        return true;
    }
    bool text(char *out, int width)
    {
        if (!take(width))
            return false;
        // out must hold width + 1 bytes for the added NUL.
        std::memcpy(out, m_data + m_at - width, std::size_t(width));
        out[width] = 0;
        return true;
    }
    // The closing F7 must follow the body at once.
    bool closed() const { return m_ok && m_at < m_length && m_data[m_at] == Sync::kEndOfSysEx; }

private:
    bool take(int n)
    {
        // Fails when fewer than n bytes remain or any of them has the top bit set. A failure
        // sticks, so every later read and closed() fail too.
        if (!m_ok || n > m_length - m_at)
            return m_ok = false;
        for (int i = 0; i < n; ++i) {
            if (m_data[m_at + i] > 0x7F)
                return m_ok = false;
        }
        m_at += n;
        return true;
    }
    const std::uint8_t *m_data;
    int m_length;
    int m_at;
    bool m_ok = true;
};

// The body starts with 0x00, then the 8-byte name at 1, the 8-byte type at 9 and the fields at 17.
constexpr int kNameAt = 1;
constexpr int kTypeAt = kNameAt + kNameLength;
constexpr int kBodyAt = kTypeAt + kNameLength;

} // namespace

bool parseCommand(const std::uint8_t *body, int length, ReceivedCommand *out)
{
    // Fewer than 9 bytes cannot hold the whole name.
    if (!body || !out || length < kTypeAt || body[0] != 0x00)
        return false;
    *out = ReceivedCommand{};
    out->code = commandCode(body + kNameAt);
    if (out->code == kNone)
        return false;
    if (out->code == kWindCtrl) {
        // The window control reads its own data (name, number, F7), whatever the type field holds.
        out->windowData = body + kTypeAt;
        // The window data starts at the type field; windowCtrlMsg checks its 8 name bytes, 2
        // number bytes and F7.
        out->windowLength = length - kTypeAt;
        return true;
    }
    if (length < kBodyAt)
        return false;
    // The type field must be 7-bit before it is looked up as a library type.
    for (int i = kTypeAt; i < kBodyAt; ++i) {
        if (body[i] > 0x7F)
            return false;
    }
    out->row = TTotalRecallTask::findLibInfo(reinterpret_cast<const char *>(body + kTypeAt));
    if (!out->row)
        return false;

    Reader r(body, length, kBodyAt);
    int *n = out->numbers;
    // Every library command starts with its entry number, ColUnStr included.
    bool ok = r.number(&n[0]);
    switch (out->code) {
    case kLibStr:
    case kLibRcl:
    case kLibUnStr:
    case kLibUnRcl:
    case kLibStrUd:
    case kLibRclUd:
        ok = ok && r.number(&n[1]);
        break;
    case kLibCpy:
    case kLibPst:
    case kLibClr:
    case kLibCut:
    case kLibIns:
    case kLibMov:
    case kLibEdtUd:
        ok = ok && r.number(&n[1]) && r.number(&n[2]);
        break;
    case kLibTitl:
        ok = ok && r.text(out->text, 16);
        break;
    case kLibPrtc:
    case kLibSlct:
        ok = ok && r.byte(&out->bytes[0]);
        break;
    case kLibLink:
        ok = ok && r.text(out->text, kNameLength) && r.number(&out->linkedEntry) && r.byte(&out->bytes[0]);
        break;
    case kLibCmnt:
        ok = ok && r.text(out->text, 32);
        break;
    case kLibMidi:
        ok = ok && r.byte(&out->bytes[0]);
        // The flag is followed by exactly kMIDIMessageWords numbers, each stored as 16 bits.
        for (int i = 0; ok && i < kMIDIMessageWords; ++i) {
            int word = 0;
            ok = r.number(&word);
            out->words[i] = std::uint16_t(word);
        }
        break;
    case kLibTime:
        ok = ok && r.number(&out->year);
        // The year comes as a number, then month, day, hour, minute and second as bytes.
        for (int i = 0; ok && i < 5; ++i)
            ok = r.byte(&out->bytes[i]);
        break;
    case kLibGpi:
    case kLibTrns:
        ok = ok && r.byte(&out->bytes[0]) && r.byte(&out->bytes[1]);
        break;
    case kColUnStr:
        break;
    default:
        return false;
    }
    // A command whose fields all read well is still refused unless F7 follows them at once.
    return ok && r.closed();
}

namespace {

// Applies a parsed command; the API lock is held. 1 when acted on.
int apply(MirelIMemAPI *api, const ReceivedCommand &c)
{
    // The command set may be null; request then does nothing but still answers 1.
    const TConsoleCommandSet *set = api->consoleCommands();
    const int library = c.row->library;
    const int entry = c.numbers[0];
    auto request = [&](int lib, int item) {
        if (set && set->pushSelectiveRecall)
            set->pushSelectiveRecall(api, lib, item, false);
        return 1;
    };
    switch (c.code) {
    case kLibUnStr:
        return request(library, entry);
    case kLibUnRcl: {
        const int code = c.numbers[1];
        // Single-code libraries always request item 512. Other libraries add 512 to the code, or
        // 256 for codes above 1023: code 515 requests 1027, and code 1025 requests 1281.
        const bool single = library == 0 || library == 1 || library == 2 || library == 11;
        return request(library, single ? kCurrentDataBase : code + (code > 1023 ? 256 : kCurrentDataBase));
    }
    case kColUnStr:
        return request(library, entry + kCurrentDataBase);
    // A move is accepted but changes nothing here.
    case kLibMov:
        return 1;
    default:
        break;
    }

    // Every dirty flag except those among the VQ flags.
    const unsigned int flags = api->MAPI_dirtyAllFlags() & ~api->MAPI_vqFlags();
    auto notify = [&](int x, int y) { api->libraryAttributeChanged(library, x, y); };
    auto wake = [&] { api->notifyTaskObject(-1, NS_Utilities::mainThreadRunning()); };

    // A store in the plug-in library only requests selective recall, reports the change and wakes
    // the task object; no library object is touched.
    if (c.code == kLibStr && std::uint32_t(library) == kPluginLibrary) {
        request(library, entry);
        notify(entry, c.numbers[1]);
        wake();
        return 1;
    }
    // Everything else acts on a library object of the mixer memory; rows of memory areas and of
    // the plug-in card store have none.
    MirelCMixerMemory *mixer = api->mixer();
    // Library numbers outside the mixer's library count have no object and are refused.
    if (!mixer || library < 0 || std::uint32_t(library) >= mixer->GetLibraryCount())
        return 0;
    CLibraryBase *lib = mixer->GetLibrary(std::uint32_t(library));
    if (!lib)
        return 0;
    // The library's own minimum and maximum entry numbers bound every entry and target below.
    auto inLibrary = [&](int number) { return number >= lib->GetLibNumMin() && number <= lib->GetLibNumMax(); };
    const bool scene = library == 0;
    const auto e = std::uint16_t(entry);

    switch (c.code) {
    case kLibStr:
    case kLibRcl: {
        int variant = 0;
        int channel = 0;
        decodeConsoleChannelCode(library, c.numbers[1], &variant, &channel);
        // The code is decoded into variant and channel; an entry outside the library's range or a
        // variant the library lacks is refused.
        if (!inLibrary(entry) || std::uint32_t(variant) >= lib->GetNumVariant())
            return 0;
        if (c.code == kLibStr)
            lib->Store(std::uint16_t(variant), std::uint16_t(channel), e, flags);
        else
            lib->Recall(std::uint16_t(variant), std::uint16_t(channel), e, flags, false);
        notify(entry, c.numbers[1]);
        wake();
        return 1;
    }
    case kLibStrUd:
        // The undo commands apply only to library 0.
        if (!scene)
            return 0;
        lib->StoreUndo(flags);
        notify(entry, c.numbers[1]);
        return 1;
    case kLibRclUd:
        if (!scene)
            return 0;
        lib->RecallUndo(flags, false);
        wake();
        return 1;
    case kLibCpy:
    case kLibClr:
    case kLibCut:
    case kLibPst:
    case kLibIns: {
        // Paste and insert act on their third number and the others on the entry; only a clear is
        // accepted outside library 0.
        const bool third = c.code == kLibPst || c.code == kLibIns;
        const int n = third ? c.numbers[2] : entry;
        if ((!scene && c.code != kLibClr) || !inLibrary(n))
            return 0;
        const auto target = std::uint16_t(n);
        // Library 0 clears through EditClear, other libraries through Clear.
        if (c.code == kLibCpy)
            lib->EditCopy(target, flags);
        else if (c.code == kLibPst)
            lib->EditPaste(target, flags);
        else if (c.code == kLibClr && scene)
            lib->EditClear(target, true, flags);
        else if (c.code == kLibClr)
            lib->Clear(target, flags);
        else if (c.code == kLibCut)
            lib->EditCut(target, false, flags);
        else
            lib->EditInsert(target, flags);
        notify(n, 0);
        return 1;
    }
    case kLibEdtUd:
        if (!scene)
            return 0;
        lib->EditUndo(flags);
        notify(entry, 0);
        return 1;
    default:
        break;
    }

    // The entry attributes and titles.
    if (!inLibrary(entry))
        return 0;
    switch (c.code) {
    case kLibTitl:
        lib->SetTitle(e, c.text, flags);
        break;
    case kLibPrtc:
        lib->SetProtect(e, c.bytes[0] != 0, flags);
        break;
    case kLibLink: {
        const std::string_view type(c.text, kNameLength);
        const auto linked = std::uint16_t(c.linkedEntry);
        // The types compare as 8 bytes; an unknown type changes nothing but still reports 1 and
        // notifies.
        if (type == "INPATCH_")
            lib->SetInPatch(e, linked, c.bytes[0] != 0, flags);
        else if (type == "OUTPATCH")
            lib->SetOutPatch(e, linked, c.bytes[0] != 0, flags);
        else if (type == "HA______")
            lib->SetHALink(e, linked, c.bytes[0] != 0, flags);
        break;
    }
    case kLibCmnt:
        lib->SetComment(e, c.text, 32, flags);
        break;
    case kLibMidi:
        lib->SetMIDIMessage(e, c.words, c.bytes[0] != 0, flags);
        break;
    case kLibTime: {
        // The record keeps the year as year - 2000 in one byte.
        if (c.year < 2000 || c.year > 2000 + 0xFF)
            return 0;
        // Example: 2024 is kept as 24, and the check above keeps the difference within one byte.
        const DateTimeRecord record{{std::uint8_t(c.year - 2000), c.bytes[0], c.bytes[1], c.bytes[2], c.bytes[3],
                                     c.bytes[4]}};
        lib->SetDateTime(e, record, flags);
        break;
    }
    case kLibGpi:
        lib->SetGPIOutControl(e, c.bytes[0], c.bytes[1], flags);
        break;
    case kLibTrns:
        lib->SetRemoteTransport(e, c.bytes[0], c.bytes[1], flags);
        break;
    case kLibSlct:
        lib->SetRecallSafeMaster(e, c.bytes[0] != 0, flags);
        break;
    default:
        return 0;
    }
    // Every accepted attribute or title change reports its entry and wakes the task object.
    notify(entry, 0);
    wake();
    return 1;
}

} // namespace

// Parses before taking the lock; a command that does not parse answers 0.
int process_otherdata(MirelIMemAPI *api, const std::uint8_t *body, int length)
{
    ReceivedCommand command;
    if (!api || !parseCommand(body, length, &command))
        return 0;
    QMutexLocker locker(&api->apiLock());
    if (command.code == kWindCtrl) {
        // Window control is ignored unless the preference allows it.
        if (!api->windowControlFromConsole())
            return 0;
        // The window data is handed over with the API lock still held.
        return api->windowCtrlMsg(command.windowData, command.windowLength);
    }
    return apply(api, command);
}

// --- the installed set -----------------------------------------------------------------------------------

const TConsoleCommandSet &commandSet()
{
    // Built once, on the first call; C++ makes concurrent first calls wait for that single
    // initialisation.
    static const TConsoleCommandSet set = [] {
        TConsoleCommandSet s;
        s.sendLibStoreRecallCommand = &sendLibStoreRecallCommand;
        s.sendLibEditCommand = &sendLibEditCommand;
        // These wrappers drop the HRes, because their slots take functions that return nothing;
        // the first two slots keep it.
        s.sendLibUndoCommand = [](MirelIMemAPI *api, int library, int kind) { sendLibUndoCommand(api, library, kind); };
        s.sendTitleCommand = [](MirelIMemAPI *api, const std::uint32_t words[6]) { sendTitleCommand(api, words); };
        s.sendProtectCommand = [](MirelIMemAPI *api, const std::uint32_t words[6]) { sendProtectCommand(api, words); };
        s.sendLibLinkCommand = [](MirelIMemAPI *api, int library, int entry, int linked, int target, bool on) {
            sendLibLinkCommand(api, library, entry, linked, target, on);
        };
        s.sendLibCommentCommand = [](MirelIMemAPI *api, int library, int entry, const char *text) {
            sendLibCommentCommand(api, library, entry, text);
        };
        s.sendLibMIDILinkCommand = [](MirelIMemAPI *api, int library, int entry, const std::uint16_t *words, int count,
                                      bool on) { sendLibMIDILinkCommand(api, library, entry, words, count, on); };
        s.sendLibTimeStampCommand = [](MirelIMemAPI *api, int library, int entry, int year, int month, int day,
                                       int hour, int minute, int second) {
            sendLibTimeStampCommand(api, library, entry, year, month, day, hour, minute, second);
        };
        s.sendLibGPICommand = [](MirelIMemAPI *api, int library, int entry, int a, int b) {
            sendLibGPICommand(api, library, entry, a, b);
        };
        s.sendLibRmtTransportCommand = [](MirelIMemAPI *api, int library, int entry, int a, int b) {
            sendLibRmtTransportCommand(api, library, entry, a, b);
        };
        s.sendLibSelRecallCommand = [](MirelIMemAPI *api, int library, int entry, bool on) {
            sendLibSelRecallCommand(api, library, entry, on);
        };
        s.sendPairCommand = [](MirelIMemAPI *api, int a, int b, const char *mode) { sendPairCommand(api, a, b, mode); };
        s.registerFunctionHandlers = [](MirelIMemAPI *) { register_function_handlers(); };
        s.unregisterFunctionHandlers = [](MirelIMemAPI *) { unregister_function_handlers(); };
        s.processOtherData = [](MirelIMemAPI *api, const std::uint8_t *body, int length) {
            process_otherdata(api, body, length);
        };
        // Selective recall: entries the console changed and entries stored from a file.
        s.pushSelectiveRecall = [](MirelIMemAPI *api, int library, int entry, bool upload) {
            api->pushSelectiveRecall(library, entry, upload);
        };
        // Holds whatever ::setDataFromInternalFileSizeBitMask returns when the set is built.
        s.setDataFromInternalFileSizeBitMask = ::setDataFromInternalFileSizeBitMask();
        return s;
    }();
    return set;
}

} // namespace NS_NamedCommands
