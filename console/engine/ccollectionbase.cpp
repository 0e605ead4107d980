// A collection: sizing, collecting, delivering, importing and validating checksummed records of element parameters.
#include "console/engine/ccollectionbase.h"

#include "console/engine/celement.h"
#include "console/engine/cmixermemory.h"
#include "console/engine/cstackedcallback.h"
#include "console/engine/librarymapnames_p.h"
#include "console/engine/memutilities.h"
#include "console/engine/paramkind_p.h"
#include "utilities/bigendian.h"

#include <cstring>
#include <memory>
#include <new>

using NS_Utilities::getItem16;
using NS_Utilities::getItem32;
using NS_Utilities::setItem16;
using NS_Utilities::setItem32;
using namespace NS_Engine;
using namespace NS_Collection;
namespace D = NS_CollectionDesc;
namespace I = NS_CollectionItem;
using namespace NS_ParamKind;

namespace {

// The values a session this editor saved may hold outside the range another value gives them,
// because a change of what they depend on leaves them as they are: a fader start's ports kept while
// its type goes to one with fewer ports or none; a compressor's ratio and knee kept while its type
// goes to one that takes fewer; a slot's high-rate formats, whose range follows the card the console
// reports (a fresh session knows no card). Each is still held to its parameter's own range; every
// other rule holds for sessions too.
bool mayBeHeld(std::uint32_t element, std::uint32_t param)
{
    using namespace NS_LibMap;
    namespace Fs = P_kSetupFaderStart;
    namespace Slot = P_kSetupSlotParam;
    // Only the listed parameters of these six elements answer true; every other parameter,
    // including the rest of the same elements, falls to the default and is judged strictly against
    // its range.
    switch (element) {
    case kSetupFaderStart: return param == Fs::kFaderStartParam1 || param == Fs::kFaderStartParam2;
    case kInputComp: return param == P_kInputComp::kCompRatio || param == P_kInputComp::kCompKnee;
    case kMixComp: return param == P_kMixComp::kCompRatio || param == P_kMixComp::kCompKnee;
    case kMatrixComp: return param == P_kMatrixComp::kCompRatio || param == P_kMatrixComp::kCompKnee;
    case kStereoComp: return param == P_kStereoComp::kCompRatio || param == P_kStereoComp::kCompKnee;
    case kSetupSlotParam: return param == Slot::kSlotHighFsFormIn || param == Slot::kSlotHighFsFormOut;
    default: return false;
    }
}

std::uint32_t alignUp(std::uint32_t v, std::uint32_t a)
{
    // Rounds v up to the next multiple of a, and leaves it as it is for an alignment of 0 or 1.
    // For example, alignUp(5, 4) = (5 + 3) / 4 * 4 = 8, while alignUp(8, 4) stays 8.
    return a > 1 ? (v + a - 1) / a * a : v;
}

// Mixer-wide switches of the collections and libraries, kept in context record 0.
constexpr std::uint32_t kCtxRecallExceptionShift = 0;
// The recall-dirty exception field uses kCtxRecallDirtyExceptionMask. With a shift of 0 its bits
// sit at the bottom of the shared context flags word.
constexpr std::uint32_t kCtxRecallExceptionMask = kCtxRecallDirtyExceptionMask;

// Walks an item list the way every operation lays out a record. For each parameter of each item it
// reports the element, the item, the parameter, its kind, the record offset of its first value
// and the channel range. The caller supplies how many channels an item holds.
struct Walker
{
    // The next free byte of the record as the walk stands. While bits is non-zero, the byte at
    // offset is partly filled by bit values.
    std::uint32_t offset = 0;
    std::uint32_t bits = 0; // bits used in the byte at `offset`
    void closeBits()
    {
        // A partly used bit byte is closed so the next parameter starts on a fresh byte. A run
        // whose bit count is a multiple of 8 already moved offset past itself in place() and
        // leaves nothing to close.
        if (bits) {
            ++offset;
            bits = 0;
        }
    }
    // Offset of a parameter's first value; advances past `count` values.
    std::uint32_t place(std::uint32_t kind, std::uint32_t count)
    {
        // Every parameter starts after any open bit byte, so bit runs of different parameters
        // never share a byte.
        closeBits();
        // Bits pack eight channels to a byte. For example, 10 bit values placed at offset 4 fill
        // byte 4 and 2 bits of byte 5, leaving offset 5 and bits 2; the next closeBits turns this
        // into offset 6.
        if (kind == kKindBit) {
            const std::uint32_t at = offset;
            offset += count / 8;
            bits = count % 8;
            return at;
        }
        // Other kinds are aligned to their own width. A 2-byte kind after offset 5 starts at 6,
        // and 3 channels of it move offset to 12.
        const std::uint32_t w = widthOf(kind);
        offset = alignUp(offset, w);
        const std::uint32_t at = offset;
        offset += count * w;
        return at;
    }
};

// Channels of an item that a record holds: its own count, or for a bank item the bank's share of the
// element's channels (all of them for a record of whole elements).
std::uint32_t recordChannels(const CollectionItem &it, std::uint32_t channels, std::uint32_t banks, bool whole)
{
    // Items not in bank mode hold their own channel count, whatever the element has.
    if ((it.flags & I::kModeMask) != I::kModeBank)
        return it.channels;
    // A record of whole elements holds every channel of a bank item, across all banks.
    if (whole)
        return channels;
    // Otherwise each bank holds an equal share, rounded down: 48 channels over 3 banks gives 16
    // per record. With no banks the item holds nothing, and the division is never made.
    return banks ? channels / banks : 0;
}

// First channel and channel count of an item in the record of `bank`.
struct ChannelSpan
{
    std::uint32_t start;
    std::uint32_t count;
};

ChannelSpan itemSpan(const CollectionItem &it, std::uint32_t channels, std::uint32_t banks, std::uint32_t slot,
                     std::uint32_t bank, bool whole)
{
    // For example, a bank item of a 48-channel element with 3 banks gives bank 2 the span {32,
    // 16}, and a whole-element record the span {0, 48}.
    const std::uint32_t mode = it.flags & I::kModeMask;
    const std::uint32_t count = recordChannels(it, channels, banks, whole);
    if (mode == I::kModeBank)
        return {whole ? 0 : bank * count, count};
    // Number items start at the bank number, slot items at the descriptor's slot channel and every
    // other mode at channel 0, each with the item's own count.
    return {mode == I::kModeNumber ? bank : mode == I::kModeSlot ? slot : 0, count};
}

} // namespace

// --- Mixer-wide switches -------------------------------------------------------------------------

bool CCollectionBase::GetFlipBalance(const CMixerMemory *mixer)
{
    // A null mixer reads as off. The bit lives in the shared context, so every collection of the
    // mixer sees the same value.
    return mixer && (mixer->Context().flags & kCtxFlipBalance);
}

void CCollectionBase::SetLibraryCallbacks(CMixerMemory *mixer, bool on)
{
    // A null mixer is ignored; otherwise only the library-callback bit of the context flags
    // changes.
    if (mixer)
        mixer->Context().flags = on ? (mixer->Context().flags | kCtxLibraryCallbacks)
                                    : (mixer->Context().flags & ~kCtxLibraryCallbacks);
}

bool CCollectionBase::GetLibraryCallbacks(const CMixerMemory *mixer)
{
    // Reads the bit SetLibraryCallbacks writes. SetCurrentData consults it before sending its
    // current-data event.
    return mixer && (mixer->Context().flags & kCtxLibraryCallbacks);
}

void CCollectionBase::SetRecallDirtyException(CMixerMemory *mixer, std::uint32_t bits)
{
    // Clears the exception field, then writes back only the bits the mask allows, so every other
    // context flag keeps its value and bits outside the mask are dropped.
    if (!mixer)
        return;
    std::uint32_t &f = mixer->Context().flags;
    f = (f & ~(kCtxRecallExceptionMask << kCtxRecallExceptionShift))
        | ((bits & kCtxRecallExceptionMask) << kCtxRecallExceptionShift);
}

std::uint32_t CCollectionBase::GetRecallDirtyException(const CMixerMemory *mixer)
{
    // A null mixer reports 0, so SetCurrentData then removes nothing from the flags it delivers
    // with.
    return mixer ? (mixer->Context().flags >> kCtxRecallExceptionShift) & kCtxRecallExceptionMask : 0;
}

// --- Construction and sizing ---------------------------------------------------------------------

CCollectionBase::CCollectionBase()
    : m_recordSize(&m_ownSize)
{
}

// The work and extra buffers live in the mixer's areas and go with them.
CCollectionBase::~CCollectionBase() = default;

CElement *CCollectionBase::ElementAt(std::uint32_t i) const
{
    // Every element lookup of the collection goes through here. Before Initialize has set the
    // mixer it answers null, and the walks skip the item.
    return m_mixer ? m_mixer->GetElement(i) : nullptr;
}

const VersionEntry *CCollectionBase::VersionEntryOf(const std::uint32_t *desc, std::uint32_t version) const
{
    // Versions above the descriptor's highest are refused before the table is touched, so the
    // version index stays within the range the descriptor declares.
    if (!m_mixer || !desc || version > D::highestVersion(desc))
        return nullptr;
    // The version table holds one row per descriptor row index, and each row is indexed by
    // version.
    const auto *rows = static_cast<const VersionEntry *const *>(m_mixer->GetTables().versionTable);
    if (!rows)
        return nullptr;
    const VersionEntry *row = rows[D::versionRow(desc)];
    // An entry without an item list counts as absent, so callers can treat a non-null result as a
    // layout they can walk.
    if (!row || !row[version].list)
        return nullptr;
    return &row[version];
}

const VersionEntry *CCollectionBase::GetVersionEntry(std::uint32_t version) const
{
    return VersionEntryOf(m_desc, version);
}

DeliverFilter CCollectionBase::FilterOf(const std::uint32_t *desc) const
{
    // Filter index 0 means no filter. An index above kLastDeliverFilter or a missing table also
    // gives null, which delivery treats as passing every channel.
    const std::uint16_t f = desc ? D::deliverFilter(desc) : 0;
    const DeliverFilter *filters = m_mixer ? m_mixer->GetTables().deliverFilters : nullptr;
    return f >= 1 && f <= D::kLastDeliverFilter && filters ? filters[f] : nullptr;
}

const ItemList *CCollectionBase::GetItemList(std::uint32_t version) const
{
    const VersionEntry *e = GetVersionEntry(version);
    return e ? e->list : nullptr;
}

std::uint16_t CCollectionBase::GetMemVersion() const
{
    return m_desc ? D::memVersion(m_desc) : 0;
}

std::uint32_t CCollectionBase::SizeList(const ItemList *list, bool wholeElements,
                                        std::vector<std::uint32_t> *offsets) const
{
    // Computes a layout's byte size with the same Walker the collect, deliver and offset paths
    // use, so the size matches where those paths place values.
    if (!list || !list->items)
        return 0;
    // When offsets is given, it gets one entry per item: the record offset of the item's first
    // value-bearing parameter, or 0 for an item that is skipped or holds none.
    if (offsets)
        offsets->assign(list->count, 0);
    // Without a descriptor, one bank is assumed.
    const std::uint32_t banks = m_desc ? D::banks(m_desc) : 1;
    Walker w;
    for (std::uint32_t i = 0; i < list->count; ++i) {
        const CollectionItem &it = list->items[i];
        const CElement *e = ElementAt(it.element);
        if (!e)
            continue;
        const std::uint32_t count = recordChannels(it, e->GetNumChannels(), banks, wholeElements);
        bool first = true;
        for (std::uint32_t p = it.firstParam; p <= it.lastParam; ++p) {
            const std::uint32_t kind = e->GetIndParamKind(p);
            // Kinds of width 0, other than bits, hold nothing in a record and take no space.
            if (kind != kKindBit && !widthOf(kind))
                continue;
            const std::uint32_t at = w.place(kind, count);
            if (first && offsets)
                (*offsets)[i] = at;
            first = false;
        }
        // Each item closes its open bit byte, so the next item starts on a whole byte.
        w.closeBits();
    }
    // The size is rounded up to an even count of bytes: a walk ending at 13 gives 14.
    return (w.offset + 1) & ~1u;
}

std::uint32_t CCollectionBase::CalcDataSize(const ItemList *list)
{
    // Also caches the first offset of each item of the current layout in m_offsets.
    return SizeList(list, false, &m_offsets);
}

std::uint32_t CCollectionBase::CalcWorkSize()
{
    // The work buffer receives records of any version the descriptor knows, since ImportData
    // writes records into it before conversion. It therefore takes the largest of the current data
    // size and the size of every other version's layout.
    std::uint32_t size = GetDataSize();
    if (!m_desc)
        return size;
    for (std::uint32_t v = 0; v <= D::highestVersion(m_desc); ++v) {
        // The current version is already counted through GetDataSize.
        if (v == GetMemVersion())
            continue;
        const std::uint32_t s = SizeList(GetItemList(v), false, nullptr);
        if (s > size)
            size = s;
    }
    return size;
}

std::int32_t CCollectionBase::AllocateMemory()
{
    if (!m_mixer)
        return kNotAvailable;
    // Sizes are requested in 4-byte words, rounded up: a 14-byte work area asks for 4 words.
    m_work = static_cast<std::uint8_t *>(m_mixer->AllocateMemory((m_workSize + 3) / 4, 2, 0xA0000000u));
    if (!m_work)
        return kNotAvailable;
    std::memset(m_work, 0, m_workSize);
    const std::uint32_t extra = GetExtraBufferSize();
    if (extra) {
        m_extra = static_cast<std::uint8_t *>(m_mixer->AllocateMemory((extra + 3) / 4, 2, 0x08000000u));
        if (!m_extra)
            return kNotAvailable;
        std::memset(m_extra, 0, extra);
    }
    return kDone;
}

std::int32_t CCollectionBase::Initialize(CMixerMemory *mixer, const std::uint32_t *descriptor, std::uint16_t number)
{
    // m_initialized stays false on every early return, and the entry points that test it then
    // refuse with kNotAvailable.
    m_initialized = false;
    if (!mixer || !descriptor)
        return kNotAvailable;
    m_mixer = mixer;
    m_desc = descriptor;
    m_number = number;
    m_variant = 0;
    // The descriptor's own filter is installed here; SetDeliverFilter can replace it later.
    m_filter = FilterOf(descriptor);
    // Initialization needs an item list for the descriptor's memory version. Without one, nothing
    // is sized or allocated.
    const ItemList *list = GetItemList(GetMemVersion());
    if (!list)
        return kNotAvailable;
    *m_recordSize = CalcDataSize(list);
    // The work size starts from the data size just stored through m_recordSize, so that size must
    // be computed first.
    m_workSize = CalcWorkSize();
    // Allocation comes last, once both sizes are known.
    const std::int32_t res = AllocateMemory();
    if (res != kDone)
        return res;
    m_initialized = true;
    return kDone;
}

std::uint32_t CCollectionBase::GetNumBanks() const
{
    // Without a descriptor there are 0 banks, and CollectParams then refuses every bank.
    return m_desc ? D::banks(m_desc) : 0;
}

std::uint32_t CCollectionBase::GetDataSize() const
{
    // Reads through m_recordSize, which the constructor aims at m_ownSize. Initialize stores the
    // computed size through the same pointer.
    return *m_recordSize;
}

std::uint32_t CCollectionBase::RecordSizeOfVariant(std::uint8_t) const
{
    // The base class has one variant, so every variant reports the current data size.
    return GetDataSize();
}

std::uint32_t CCollectionBase::GetExtraBufferSize() const
{
    return m_desc ? D::extraSize(m_desc) : 0;
}

std::uint8_t *CCollectionBase::GetExtraBufferAddr() const
{
    return m_extra;
}

std::uint32_t CCollectionBase::GetNumVariant() const
{
    // The base class knows only variant 0, matching DescriptorOfVariant.
    return 1;
}

std::int32_t CCollectionBase::SetVariant(std::uint16_t)
{
    // Any variant is accepted and nothing changes, so the variant checks in the collect and
    // deliver paths never refuse in the base class.
    return kDone;
}

void CCollectionBase::SetDeliverFilter(DeliverFilter proc)
{
    m_filter = proc;
}

void CCollectionBase::GetDeliverFilter(DeliverFilter *proc) const
{
    // A null out-pointer is ignored.
    if (proc)
        *proc = m_filter;
}

void CCollectionBase::SetFlipBalanceCh(bool on)
{
    // Sets the same shared context bit that GetFlipBalance reads. It therefore affects delivery by
    // every collection of the mixer, not only this one.
    if (m_mixer)
        m_mixer->Context().flags = on ? (m_mixer->Context().flags | kCtxFlipBalance)
                                      : (m_mixer->Context().flags & ~kCtxFlipBalance);
}

bool CCollectionBase::SettingCurrentData() const
{
    // True only while SetCurrentData runs, across its recall procedures, its delivery and its
    // callbacks.
    return m_setting;
}

std::uint32_t CCollectionBase::StateFor(const CElement *e) const
{
    // Elements in preview are read and written in their preview state, except while the mixer is
    // initializing, when the current state is used. Both e and m_mixer must be set.
    return e->IsPreviewState() && !m_mixer->GetInitializing() ? kPreviewPreview : kPreviewCurrent;
}

// --- Checksums -----------------------------------------------------------------------------------

void CCollectionBase::WriteCheckSum(void *record, std::uint32_t size)
{
    // The checksum occupies the last whole 4-byte word. For a 14-byte record it is written at
    // offset 8, covering bytes 8 to 11. Records shorter than 4 bytes are left alone.
    if (!record || size < 4)
        return;
    setItem32(static_cast<std::uint8_t *>(record) + (size & ~3u) - 4, mem_CalcCheckSumLong(record, size));
}

bool CCollectionBase::CheckSumValid(const void *record, std::uint32_t size)
{
    if (!record || size < 4)
        return false;
    // Reads back the word WriteCheckSum wrote and compares it with a fresh sum over the same size.
    // The caller must pass the size the writer used, or another word is read.
    return getItem32(static_cast<const std::uint8_t *>(record) + (size & ~3u) - 4)
           == mem_CalcCheckSumLong(record, size);
}

// --- Collecting ----------------------------------------------------------------------------------

std::int32_t CCollectionBase::CollectParamsCore(std::uint16_t bank, void *buffer, bool current)
{
    // Values are always collected in the layout of the current memory version.
    const ItemList *list = GetItemList(GetMemVersion());
    if (!list || !buffer)
        return kOutOfRange;
    auto *out = static_cast<std::uint8_t *>(buffer);
    // The output is cleared first because bit runs are built by setting bits only. A whole-element
    // collection clears the full all-bank size; otherwise one record's size is cleared.
    std::memset(out, 0, bank == kWholeElements ? SizeList(list, true, nullptr) : GetDataSize());
    const std::uint32_t banks = GetNumBanks();
    // Slot items are read from the descriptor's slot channel.
    const std::uint32_t slot = D::slotChannel(m_desc);
    Walker w;
    for (std::uint32_t i = 0; i < list->count; ++i) {
        const CollectionItem &it = list->items[i];
        CElement *e = ElementAt(it.element);
        if (!e)
            continue;
        // An item flagged kCurrent is always taken from current values, even when defaults are
        // being collected.
        const bool useCurrent = current || (it.flags & I::kCurrent);
        const std::uint32_t state = StateFor(e);
        const std::uint32_t mode = it.flags & I::kModeMask;
        const std::uint32_t channels = e->GetNumChannels();
        const auto [start, count] = itemSpan(it, channels, banks, slot, bank, bank == kWholeElements);
        // An item counts as whole only when it is not a bank item and spans every channel from 0.
        // Its data block can then be copied as it stands in the element.
        const bool whole = mode != I::kModeBank && start == 0 && count == channels;
        // Partial items are read with the element's check pass on, and it is switched off again
        // after the item.
        if (!whole)
            e->SetCheckPass(true);
        for (std::uint32_t p = it.firstParam; p <= it.lastParam; ++p) {
            const std::uint32_t kind = e->GetIndParamKind(p);
            const std::uint32_t width = widthOf(kind);
            if (kind != kKindBit && !width)
                continue;
            const std::uint32_t at = w.place(kind, count);
            std::uint8_t *dst = out + at;
            if (whole) {
                // Whole element: its data block for the parameter, in its own (record) layout.
                const std::uint32_t bytes = e->GetIndDataSize(p);
                if (useCurrent) {
                    // A null current pointer leaves the zeros written above.
                    if (const std::uint8_t *src = e->GetCurrentParamPtr(p, state))
                        std::memcpy(dst, src, bytes);
                } else if (e->HasDefaultProc(p)) {
                    for (std::uint32_t ch = 0; ch < channels; ++ch) {
                        const std::int32_t v = e->GetIndParamDefault(ch, p);
                        if (kind == kKindBit) {
                            if (v)
                                dst[ch >> 3] |= std::uint8_t(1u << (ch & 7));
                        } else {
                            writeValue(dst + ch * width, kind, v);
                        }
                    }
                } else {
                    // Without one, channel 0's default stands for every channel, and a bit
                    // parameter fills its whole block with all ones or all zeros.
                    const std::int32_t v = e->GetIndParamDefault(0, p);
                    if (kind == kKindBit)
                        std::memset(dst, v ? 0xFF : 0x00, bytes);
                    else
                        for (std::uint32_t ch = 0; ch < channels; ++ch)
                            writeValue(dst + ch * width, kind, v);
                }
                continue;
            }
            // Partial items are written from record slot 0, with channel start + k landing at slot
            // k. For bank 2 of 16-channel slices, channel 32 lands at slot 0.
            for (std::uint32_t k = 0; k < count; ++k) {
                const std::uint32_t ch = start + k;
                const std::int32_t v = useCurrent ? e->GetIndParam(ch, p, true, state) : e->GetIndParamDefault(ch, p);
                if (kind == kKindBit) {
                    // Only the low byte of a bit value is tested.
                    if (v & 0xFF)
                        dst[k >> 3] |= std::uint8_t(1u << (k & 7));
                } else {
                    writeValue(dst + k * width, kind, v);
                }
            }
        }
        w.closeBits();
        if (!whole)
            e->SetCheckPass(false);
    }
    // Returns kDone even when items were skipped for a missing element.
    return kDone;
}

void CCollectionBase::RunStoreProc(bool post, LibParamRec *rec, std::uint32_t flags)
{
    // The descriptor names a procedure by index into the mixer's pre-store or post-store table.
    // Index 0, an index above the last, a missing table or an empty slot means no procedure, and
    // nothing runs.
    const std::uint16_t idx = post ? D::postStore(m_desc) : D::preStore(m_desc);
    const TableGlobal &t = m_mixer->GetTables();
    const StoreProc *procs = post ? t.postStoreProcs : t.preStoreProcs;
    const std::uint32_t last = post ? D::kLastPostStoreProc : D::kLastPreStoreProc;
    if (!idx || idx > last || !procs || !procs[idx])
        return;
    // The procedure receives the mixer's element array, the record description and the flags.
    procs[idx](m_mixer->GetElements(), rec, flags);
}

std::int32_t CCollectionBase::CollectParamsToBuffer(std::uint16_t variant, std::uint16_t number, void *buffer,
                                                    bool current)
{
    if (!m_initialized)
        return kNotAvailable;
    if (!buffer)
        return kNoData;
    // kWholeElements is refused because a caller's buffer holds one bank's record.
    if (number == kWholeElements)
        return kOutOfRange; // a record holds one bank
    // The variant is switched before the store procedure and collection run, so both see it.
    if (SetVariant(variant) != kDone)
        return kOutOfRange;
    // The record description names the variant and the record number. Only the pre-store procedure
    // runs here, and it is called with every consumer flagged.
    LibParamRec rec{variant, number, 0xFFFF, 0, buffer};
    RunStoreProc(false, &rec, kAllConsumers);
    const std::int32_t res = CollectParamsCore(number, buffer, current);
    // The version and checksum are stamped whatever collection returned.
    StampRecord(static_cast<std::uint8_t *>(buffer));
    return res;
}

void CCollectionBase::StampRecord(std::uint8_t *record)
{
    // A record carries the layout version it was collected in, whatever the header element holds.
    setItem16(record + kVersionAt, GetMemVersion());
    // The checksum covers the size of the variant named in the record's own header, so the variant
    // byte must be in place before stamping.
    WriteCheckSum(record, RecordSizeOfVariant(record[kVariantAt]));
}

std::int32_t CCollectionBase::CollectParams(std::uint16_t, std::uint16_t bank, std::uint16_t)
{
    if (!m_initialized)
        return kNotAvailable;
    // Banks are numbered from 0 up to one below GetNumBanks.
    if (bank >= GetNumBanks())
        return kOutOfRange;
    // Defaults are collected here, not current values, into the work buffer that DeliverParams
    // later reads.
    const std::int32_t res = CollectParamsCore(bank, m_work, false);
    StampRecord(m_work);
    return res;
}

std::uint8_t *CCollectionBase::GetCurrentDataAddress(std::uint16_t number)
{
    if (!m_initialized)
        return nullptr;
    // Fills the shared work buffer with the current values of record number and hands it out. The
    // next collect or import into m_work overwrites what the caller holds.
    CollectParamsToBuffer(0, number, m_work, true);
    return m_work;
}

std::int32_t CCollectionBase::GetCurrentData(std::uint16_t variant, std::uint16_t number, void *buffer,
                                             std::uint32_t size, bool)
{
    if (!m_initialized)
        return kNotAvailable;
    // The caller's size must hold at least one record of the current data size.
    if (GetDataSize() > size)
        return kOutOfRange;
    // current=true means values are read from the elements rather than from their defaults.
    return CollectParamsToBuffer(variant, number, buffer, true);
}

// --- Delivering ----------------------------------------------------------------------------------

std::int32_t CCollectionBase::SetDirtyForElementTable(std::uint16_t bank, std::uint32_t flags)
{
    // No consumer flags means there is nothing to mark.
    if (flags == 0)
        return kDone;
    const ItemList *list = GetItemList(GetMemVersion());
    if (!list)
        return kOutOfRange;
    // A whole-element request is marked as bank 0 is.
    if (bank == kWholeElements)
        bank = 0;
    const std::uint32_t slot = D::slotChannel(m_desc);
    // Only items with the deliver flag are marked, over the item's own channel count from its
    // start and clipped to the element's channels. For example, a number item of 2 channels for
    // bank 3 marks channels 3 and 4; bank items start at 0 here.
    for (std::uint32_t i = 0; i < list->count; ++i) {
        const CollectionItem &it = list->items[i];
        CElement *e = ElementAt(it.element);
        if (!e || !(it.flags & I::kDeliver))
            continue;
        const std::uint32_t mode = it.flags & I::kModeMask;
        const std::uint32_t start = mode == I::kModeNumber ? bank : mode == I::kModeSlot ? slot : 0;
        const std::uint32_t state = StateFor(e);
        for (std::uint32_t p = it.firstParam; p <= it.lastParam; ++p)
            for (std::uint32_t ch = start; ch < start + it.channels && ch < e->GetNumChannels(); ++ch)
                e->SetIndParamDirtyCore(ch, p, flags, state);
    }
    return kDone;
}

std::int32_t CCollectionBase::DeliverParamsWithEnableCore(std::uint16_t bank, std::uint32_t flags, bool enable,
                                                          const void *buffer)
{
    // A whole-element delivery reads the layout across every bank, while number items address it
    // as bank 0.
    const bool wholeElements = bank == kWholeElements;
    if (wholeElements)
        bank = 0;
    // With enable off nothing is written: the items are only marked dirty for the flags.
    if (!enable)
        return SetDirtyForElementTable(bank, flags);
    if (!buffer || !m_mixer)
        return kNoData;
    const auto *rec = static_cast<const std::uint8_t *>(buffer);
    // The layout comes from the version the record itself carries, not from the current version.
    const ItemList *list = GetItemList(getItem16(rec + kVersionAt));
    if (!list)
        return kWrongVersion;
    // This size bounds the scene block compare below.
    const std::uint32_t recordSize = SizeList(list, wholeElements, nullptr);

    mem_LcdPopupCancel();
    CElement *e0 = ElementAt(0);
    // Preview is decided once, from element 0, and chooses which image the block compare reads.
    const bool preview = e0 && e0->IsPreviewState() && !m_mixer->GetInitializing();
    // The mixer's group-pair setting is saved so it can be restored after each block-compared
    // item.
    const bool groupPair = m_mixer->GetGroupPairEnable();
    const bool blockCompare = D::options(m_desc) & D::kOptionBlockCompare;
    const bool flip = GetFlipBalance(m_mixer);
    const std::uint32_t banks = GetNumBanks();
    const std::uint32_t slot = D::slotChannel(m_desc);
    CElement **elements = m_mixer->GetElements();

    Walker w;
    for (std::uint32_t i = 0; i < list->count; ++i) {
        const CollectionItem &it = list->items[i];
        CElement *e = ElementAt(it.element);
        if (!e)
            continue;
        // The check pass is on for the whole item and switched off at its end, in the skipped case
        // too.
        e->SetCheckPass(true);
        const std::uint32_t channels = e->GetNumChannels();
        const std::uint32_t mode = it.flags & I::kModeMask;
        const auto [start, count] = itemSpan(it, channels, banks, slot, bank, wholeElements);

        bool skip = false;
        if (blockCompare && e->IsSceneParam()) {
            // Scene items are compared as one block against the image they would be written to.
            std::uint32_t from = 0, to = 0, sz = 0, bit = 0;
            bool haveEnd = false;
            // The block runs from the scene address of this element's parameter 0, channel 0, to
            // that of the next item whose element has channels. Items without an element or
            // channels are passed over, and a failed lookup on such an item ends the search
            // without an end.
            if (e->GetIndSceneParamAddressOffset(0, 0, &from, &sz, &bit) == kDone) {
                for (std::uint32_t j = i + 1; j < list->count && !haveEnd; ++j) {
                    CElement *n = ElementAt(list->items[j].element);
                    if (n && n->GetNumChannels())
                        haveEnd = n->GetIndSceneParamAddressOffset(0, 0, &to, &sz, &bit) == kDone;
                    if (n && n->GetNumChannels() && !haveEnd)
                        break;
                }
            }
            const ContextRecord &c = m_mixer->Context();
            // When the context sets an alternative image, it replaces the mixer's scene or preview
            // base.
            const std::uint8_t *image = preview ? (c.previewAlternative ? c.previewAlternative : m_mixer->GetPreviewBase())
                                                : (c.sceneAlternative ? c.sceneAlternative : m_mixer->GetSceneBase());
            // The compare runs only when the block lies within the record after its header. The
            // record is read as holding scene bytes at the header size plus the scene offset.
            if (haveEnd && image && from <= to && kHeaderSize + to <= recordSize) {
                // An unchanged block is skipped whole, with the walker jumping to the block's end
                // so the items after it stay aligned with the record.
                if (std::memcmp(rec + kHeaderSize + from, image + from, to - from) == 0) {
                    w.offset = kHeaderSize + to;
                    w.bits = 0;
                    skip = true;
                } else {
                    // A changed block is delivered item by item, starting from where the scene
                    // offset puts this item in the record.
                    w.offset = kHeaderSize + from;
                    w.bits = 0;
                }
            }
        }
        if (skip) {
            e->SetCheckPass(false);
            continue;
        }
        // Group pairing is switched off for every item delivered under block compare, and restored
        // after it.
        if (blockCompare)
            m_mixer->SetGroupPairEnableAll(false);

        const std::uint32_t state = StateFor(e);
        const bool deliver = it.flags & I::kDeliver;
        // Flipping applies only to the matrix and stereo balance elements.
        const bool flipItem = flip && (it.element == kMatrixBalanceElement || it.element == kStereoBalanceElement);
        for (std::uint32_t p = it.firstParam; p <= it.lastParam; ++p) {
            const std::uint32_t kind = e->GetIndParamKind(p);
            const std::uint32_t width = widthOf(kind);
            if (kind != kKindBit && !width)
                continue;
            const std::uint32_t at = w.place(kind, count);
            const std::uint8_t *src = rec + at;
            const std::uint8_t *cur = e->GetCurrentParamPtr(p, state);
            // Items without the deliver flag still advance the walker through place(), so later
            // items keep their offsets.
            if (!deliver || !cur)
                continue;
            // A null filter passes every channel; otherwise the filter is asked per element,
            // parameter and channel.
            auto passes = [&](std::uint32_t ch) {
                return !m_filter || m_filter(elements, it.element, p, ch, 0);
            };
            if (kind != kKindBit) {
                // Balances of a flipped pair swap sides: record channel c is written to c XOR 1 and
                // compared with the value it replaces there.
                const bool swap = flipItem && (kind & 0x80);
                // Without a swap, a run equal to the element's current values is skipped whole.
                // The compare is only made when the run fits inside the element's channels.
                if (!swap && start + count <= channels && std::memcmp(src, cur + start * width, count * width) == 0)
                    continue;
                for (std::uint32_t k = 0; k < count; ++k) {
                    const std::uint32_t ch = start + k;
                    if (ch >= channels)
                        break;
                    // With the flip on, record channel 4 goes to channel 5 and channel 5 goes to
                    // channel 4. A target past the element's last channel is skipped.
                    const std::uint32_t target = swap ? (ch ^ 1u) : ch;
                    // A channel is written only when it differs and the filter passes it, so
                    // unchanged values get no dirty mark.
                    if (target >= channels || std::memcmp(src + k * width, cur + target * width, width) == 0
                        || !passes(target))
                        continue;
                    e->SetIndParamAndDirty(target, p, readValue(src + k * width, kind), flags, state);
                }
                continue;
            }
            // A bit run can be compared byte for byte only when it is not a bank slice and starts
            // at channel 0, so record bit k lines up with element bit k.
            const bool wholeSlice = start == 0 && mode != I::kModeBank;
            // (count + 7) / 8 bytes are compared, so 10 bits compare 2 bytes.
            if (wholeSlice && count <= channels && std::memcmp(src, cur, (count + 7) / 8) == 0)
                continue;
            for (std::uint32_t k = 0; k < count; ++k) {
                const std::uint32_t ch = start + k;
                if (ch >= channels)
                    break;
                const bool bit = (src[k >> 3] >> (k & 7)) & 1;
                // Unchanged bits are skipped only for whole slices; a bank slice writes every bit
                // that passes the filter.
                if (wholeSlice && bit == bool((cur[ch >> 3] >> (ch & 7)) & 1))
                    continue;
                if (passes(ch))
                    e->SetIndParamAndDirty(ch, p, bit ? 1 : 0, flags, state);
            }
        }
        w.closeBits();
        // This restores the setting saved before the loop, not a value taken per item.
        if (blockCompare)
            m_mixer->SetGroupPairEnableAll(groupPair);
        e->SetCheckPass(false);
    }
    return kDone;
}

std::int32_t CCollectionBase::DeliverParamsWithEnable(std::uint16_t bank, std::uint16_t, std::uint32_t flags, bool enable)
{
    // Delivers from the work buffer, which CollectParams or an import has filled.
    return DeliverParamsWithEnableCore(bank, flags, enable, m_work);
}

std::int32_t CCollectionBase::DeliverParams(std::uint16_t, std::uint16_t bank, std::uint16_t, std::uint32_t flags)
{
    // A bank delivery from the work buffer; the variant arguments are not used.
    return DeliverParamsWithEnable(bank, 0, flags, true);
}

std::int32_t CCollectionBase::DeliverParamsFromBuffer(std::uint16_t variant, std::uint16_t number, std::uint32_t flags,
                                                      const void *buffer, bool useFilter)
{
    // Without a size, the record is taken to be as long as its header's version says.
    return DeliverParamsFromBuffer(variant, number, flags, buffer, kLengthAsHeaderSays, useFilter);
}

std::int32_t CCollectionBase::DeliverParamsFromBuffer(std::uint16_t variant, std::uint16_t number, std::uint32_t flags,
                                                      const void *buffer, std::uint32_t size, bool)
{
    if (!m_initialized)
        return kNotAvailable;
    // A caller's record holds one bank: read as every bank it would be read past its end.
    if (number == kWholeElements)
        return kOutOfRange;
    if (!buffer)
        return kNoData;
    const std::uint16_t previous = m_variant;
    // If the buffer is refused, the previous variant is restored, so the refusal leaves the
    // collection as it was.
    if (SetVariant(variant) != kDone)
        return kOutOfRange;
    if (const std::int32_t res = CheckBufferHoldsRecord(buffer, size)) {
        SetVariant(previous);
        return res;
    }
    const bool recalling = m_mixer->GetRecalling();
    // The whole mixer is marked as recalling for the delivery, then returned to its earlier state
    // whatever the delivery returned.
    m_mixer->SetRecallingAll(true);
    const std::int32_t res = DeliverParamsWithEnableCore(number, flags, true, buffer);
    m_mixer->SetRecallingAll(recalling);
    return res;
}

std::int32_t CCollectionBase::DeliverFactoryData(std::uint32_t flags)
{
    if (!m_initialized)
        return kNotAvailable;
    // The descriptor names the factory record by index into the default table. Index 0, an index
    // past the table, a missing table or an empty entry gives kNotAvailable.
    const std::uint16_t idx = D::factoryRecord(m_desc);
    std::uint8_t *const *table = m_mixer->GetTables().defaultTable;
    if (!idx || idx >= D::kDefaultTableEntries || !table || !table[idx])
        return kNotAvailable;
    const std::uint8_t *rec = table[idx];
    // The factory image holds every bank; a damaged one (a failed unpack leaves zeros) is not delivered.
    const ItemList *list = GetItemList(getItem16(rec + kVersionAt));
    if (!list)
        return kWrongVersion;
    // The checksum is checked over the whole-element size, since the factory record holds every
    // bank.
    if (!CheckSumValid(rec, SizeList(list, true, nullptr)))
        return kNoData;
    return DeliverParamsWithEnableCore(kWholeElements, flags, true, rec);
}

// --- Importing, validating, setting ----------------------------------------------------------------

const std::uint32_t *CCollectionBase::DescriptorOfVariant(std::uint8_t variant) const
{
    // Only variant 0 has a descriptor in the base class; any other variant is reported as a
    // different kind.
    return variant == 0 ? m_desc : nullptr;
}

std::int32_t CCollectionBase::CheckImport(const void *source, std::uint32_t size, const VersionEntry **entryOut) const
{
    // The entry out-pointer is cleared first, so it reads null after any refusal.
    if (entryOut)
        *entryOut = nullptr;
    if (!source)
        return kNoData;
    // A header plus one checksum word is the least a record can be.
    if (size < kHeaderSize + 4)
        return kWrongSize;
    const auto *src = static_cast<const std::uint8_t *>(source);
    const std::uint8_t variant = src[kVariantAt];
    const std::uint32_t *desc = DescriptorOfVariant(variant);
    if (!desc)
        return kDifferentKind;
    const std::uint16_t version = getItem16(src + kVersionAt);
    const VersionEntry *entry = VersionEntryOf(desc, version);
    // A version beyond the table, without an item list, or older without a converter is refused
    // before anything else is read.
    const bool current = version == D::memVersion(desc);
    if (!entry || (!current && !entry->converter))
        return kWrongVersion;
    // The checksum is tested over the caller's size before that size is checked against the
    // layout.
    if (!CheckSumValid(src, size))
        return kNoData;
    // An older record must have exactly its own version's size: the converter trusts it.
    if (size != (current ? RecordSizeOfVariant(variant) : SizeList(entry->list, false, nullptr)))
        return kWrongSize;
    if (entryOut)
        *entryOut = entry;
    return kDone;
}

std::int32_t CCollectionBase::ImportData(const void *source, std::uint32_t size, void *target, std::uint32_t targetSize)
{
    if (!target)
        return kNoData;
    const VersionEntry *entry = nullptr;
    if (const std::int32_t res = CheckImport(source, size, &entry))
        return res;
    // m_converted reports whether the last successful import went through a converter, and it is
    // reset before anything is copied.
    m_converted = false;
    const auto *src = static_cast<const std::uint8_t *>(source);
    auto *dst = static_cast<std::uint8_t *>(target);
    const std::uint8_t variant = src[kVariantAt];
    // A current-version record is copied as it stands, with memmove allowing the target and source
    // to overlap, and the rest of the target is zeroed. For example, a 14-byte record in a 20-byte
    // target gets zeros in bytes 14 to 19.
    if (getItem16(src + kVersionAt) == D::memVersion(DescriptorOfVariant(variant))) {
        if (targetSize < size)
            return kBufferTooSmall;
        if (dst != src)
            std::memmove(dst, src, size);
        std::memset(dst + size, 0, targetSize - size);
        return kDone;
    }
    // An older record is converted into a zeroed scratch buffer of the target's size and then
    // copied in, so a converter failure leaves the target untouched.
    if (targetSize < RecordSizeOfVariant(variant))
        return kBufferTooSmall;
    std::unique_ptr<std::uint8_t[]> converted(new (std::nothrow) std::uint8_t[targetSize]());
    if (!converted)
        return kNotAvailable;
    const std::int32_t res = entry->converter(src, size, converted.get(), targetSize);
    if (res != kDone)
        return res;
    std::memcpy(dst, converted.get(), targetSize);
    m_converted = true;
    return kDone;
}

std::int32_t CCollectionBase::CheckBufferHoldsRecord(const void *record, std::uint32_t size) const
{
    // Only the header size, the version and the layout size are checked here, not the checksum.
    if (size < kHeaderSize)
        return kWrongSize;
    const ItemList *list = GetItemList(getItem16(static_cast<const std::uint8_t *>(record) + kVersionAt));
    if (!list)
        return kWrongVersion;
    // kLengthAsHeaderSays skips the size check, taking the record to be as long as its version's
    // layout. A longer buffer is accepted.
    if (size != kLengthAsHeaderSays && size < SizeList(list, false, nullptr))
        return kWrongSize;
    return kDone;
}

// Only the 16-bit module count at parameter 0, channel 0 of kNumModulesElement is repaired. Any
// other kind, or an offset past the size, leaves the record alone.
void CCollectionBase::RepairRecord(std::uint8_t *record, std::uint32_t size)
{
    std::uint32_t offset = 0, bit = 0, count = 0;
    const ItemList *list = GetItemList(GetMemVersion());
    CElement *e = ElementAt(kNumModulesElement);
    if (!e || e->GetIndParamKind(0) != kKindU16
        || GetIndParamOffset(list, kNumModulesElement, 0, 0, &offset, &bit, &count) != kDone || offset + 2 > size)
        return;
    const std::int32_t v = getItem16(record + offset);
    const std::int32_t lo = e->GetIndParamMin(0, 0), hi = e->GetIndParamMax(0, 0);
    // A count within range leaves both the record and its checksum untouched.
    if (v >= lo && v <= hi)
        return;
    // An out-of-range count is set to the maximum and the checksum rewritten, so the repaired
    // record still passes CheckSumValid.
    setItem16(record + offset, std::uint16_t(hi));
    WriteCheckSum(record, size);
}

namespace {

// One value run of a record as validation reads it: parameter `param` of `item`'s element, its
// `count` values from record offset `at`, standing for channels `start` ... start + count - 1.
struct RecordParam
{
    const CollectionItem &item;
    CElement *element;
    std::uint32_t param;
    std::uint32_t kind;
    std::uint32_t width; // 0 for bits
    std::uint32_t at;
    std::uint32_t count;
    std::uint32_t start;
};

// Walks the values of a record laid out by `list` as validation reads them, one parameter of one
// item at a time (`elementAt` finds an item's element, null to skip it; `slot` is the channel of
// slot items). A non-zero result of `visit` stops the walk and is returned; -1 also for a kind that
// holds no values.
template <typename ElementAt, typename Visit>
std::int32_t forEachRecordParam(const ItemList &list, std::uint32_t banks, std::uint32_t slot, ElementAt elementAt,
                                Visit visit)
{
    Walker w;
    for (std::uint32_t i = 0; i < list.count; ++i) {
        const CollectionItem &it = list.items[i];
        CElement *e = elementAt(it.element);
        if (!e)
            continue;
        // Channels are counted as one bank's record holds them, so bank items take their share.
        const std::uint32_t count = recordChannels(it, e->GetNumChannels(), banks, false);
        // Only slot items are shifted; every other item is read from channel 0 onward.
        const std::uint32_t start = (it.flags & I::kModeMask) == I::kModeSlot ? slot : 0;
        for (std::uint32_t p = it.firstParam; p <= it.lastParam; ++p) {
            const std::uint32_t kind = e->GetIndParamKind(p);
            const std::uint32_t width = widthOf(kind);
            // Unlike sizing, a kind without width ends the walk with kOutOfRange instead of being
            // passed over.
            if (kind != kKindBit && !width)
                return kOutOfRange;
            const std::uint32_t at = w.place(kind, count);
            if (const std::int32_t res = visit(RecordParam{it, e, p, kind, width, at, count, start}))
                return res;
        }
        w.closeBits();
    }
    return kDone;
}

} // namespace

// While it lives, the values of a record stand in the elements' buffers, written raw (no
// procedure, mark or event), on the channels validation reads them for; the elements get their
// own bytes back when it goes. A range that depends on another value (a fader start's port on its
// type, an effect parameter on its unit's type) is then judged against the record's own.
class CCollectionBase::RecordOverlay
{
    // Copying is disabled, since a copy would write the same saved bytes back a second time.
    Q_DISABLE_COPY(RecordOverlay)

public:
    RecordOverlay(const CCollectionBase &collection, const ItemList &list, const std::uint8_t *record,
                  std::uint32_t size)
    {
        const auto elementAt = [&](std::uint32_t n) { return collection.ElementAt(n); };
        const auto stand = [&](const RecordParam &r) -> std::int32_t {
            // A run reaching past the record's size ends the walk. Values already stood in stay in
            // place until the overlay is destroyed.
            if (r.at + (r.width ? r.count * r.width : (r.count + 7) / 8) > size)
                return kOutOfRange;
            for (std::uint32_t k = 0; k < r.count; ++k) {
                std::uint8_t *target = nullptr;
                std::uint32_t targetSize = 0, bit = 0;
                // A channel whose address lookup fails, or whose reported size differs from the
                // run's width, is left as it is and nothing is saved for it.
                if (r.element->GetIndParamAddess(r.start + k, r.param, &target, &targetSize, &bit) != kDone
                    || !target || targetSize != r.width)
                    continue;
                // One byte is saved for a bit value, and the whole value otherwise, up to 4 bytes.
                Saved saved{target, {}, std::uint8_t(r.width ? r.width : 1)};
                std::memcpy(saved.bytes, target, saved.width);
                if (r.width) {
                    std::memcpy(target, record + r.at + k * r.width, r.width);
                } else {
                    // A bit value changes only its own bit of the target byte, leaving the
                    // neighbouring bits as they were.
                    const bool on = (record[r.at + (k >> 3)] >> (k & 7)) & 1;
                    *target = std::uint8_t(on ? (*target | (1u << bit)) : (*target & ~(1u << bit)));
                }
                m_saved.push_back(saved);
            }
            return kDone;
        };
        forEachRecordParam(list, collection.GetNumBanks(), D::slotChannel(collection.m_desc), elementAt, stand);
    }
    ~RecordOverlay()
    {
        // Restored in reverse order, so that where two runs touched the same bytes, the bytes
        // saved first are written last.
        for (auto s = m_saved.rbegin(); s != m_saved.rend(); ++s)
            std::memcpy(s->at, s->bytes, s->width);
    }

private:
    struct Saved
    {
        std::uint8_t *at;
        std::uint8_t bytes[4];
        std::uint8_t width;
    };
    std::vector<Saved> m_saved;
};

std::int32_t CCollectionBase::ValidateValues(std::uint8_t *record, std::uint32_t size)
{
    const ItemList *list = GetItemList(GetMemVersion());
    if (!list)
        return kWrongVersion;
    // The overlay stands first, so ranges that depend on other values are read against the
    // record's own values. It is undone when this method returns.
    const RecordOverlay overlay(*this, *list, record, size);
    const auto elementAt = [&](std::uint32_t n) { return ElementAt(n); };
    const auto check = [&](const RecordParam &r) -> std::int32_t {
        // Bits, 32-bit signed values and the user-define element are not range-checked.
        if (!r.width || r.kind == kKindS32 || r.item.element == kSetupUserDefineElement)
            return kDone;
        if (r.at + r.count * r.width > size)
            return kOutOfRange;
        for (std::uint32_t k = 0; k < r.count; ++k) {
            const std::int32_t v = readValue(record + r.at + k * r.width, r.kind);
            // Title parameters 2 and 3 pass for any value from 0 to 500 without their range being
            // asked for.
            if (r.item.element == kTitleElement && (r.param == 2 || r.param == 3) && std::uint32_t(v) <= 500)
                continue;
            std::int32_t lo = 0, hi = 0;
            // Ranges are asked for per channel, with the overlay in place.
            r.element->GetIndParamMinMax(&lo, &hi, r.param, r.start + k);
            // Kinds with bit 0x80 compare as signed, the rest as unsigned. An unsigned compare
            // places a negative reading above any non-negative maximum.
            const bool inRange = (r.kind & 0x80) ? (v >= lo && v <= hi)
                                                 : (std::uint32_t(v) >= std::uint32_t(lo)
                                                    && std::uint32_t(v) <= std::uint32_t(hi));
            if (inRange)
                continue;
            // With m_admitHeld, the values mayBeHeld names may leave their dependent range. They
            // must still have a range procedure and stay within the parameter's fixed minimum and
            // maximum.
            if (m_admitHeld && mayBeHeld(r.item.element, r.param)) {
                const ParamDesc *pd = r.element->GetParamDesc(r.param);
                const bool held = pd && pd->minMaxProc
                                  && ((r.kind & 0x80) ? (v >= pd->minimum && v <= pd->maximum)
                                                      : (std::uint32_t(v) >= std::uint32_t(pd->minimum)
                                                         && std::uint32_t(v) <= std::uint32_t(pd->maximum)));
                if (held)
                    continue;
            }
            // A 16-bit module count out of range is set to its maximum in the record rather than
            // refused.
            if (r.item.element == kNumModulesElement && r.param == 0 && r.width == 2) {
                setItem16(record + r.at + k * r.width, std::uint16_t(hi));
                continue;
            }
            return kOutOfRange;
        }
        return kDone;
    };
    return forEachRecordParam(*list, GetNumBanks(), D::slotChannel(m_desc), elementAt, check);
}

std::int32_t CCollectionBase::CheckSetDataValidity(const void *data, std::uint32_t size)
{
    if (!m_initialized)
        return kNotAvailable;
    // The record is imported by its own variant's version table; a refusal keeps the current variant.
    const std::int32_t res = ImportData(data, size, m_work, m_workSize);
    if (res != kDone)
        return res;
    const std::uint8_t variant = static_cast<const std::uint8_t *>(data)[kVariantAt];
    // The variant is switched only after a successful import.
    SetVariant(variant);
    const std::uint32_t recordSize = RecordSizeOfVariant(variant);
    // The stored checksum word is kept so a change made by validation can be detected.
    const std::uint32_t before = getItem32(m_work + (recordSize & ~3u) - 4);
    const std::int32_t valid = ValidateValues(m_work, recordSize);
    // When validation passes and a fresh sum differs from the stored word, as after a module count
    // correction, the checksum is rewritten.
    if (valid == kDone && mem_CalcCheckSumLong(m_work, recordSize) != before)
        WriteCheckSum(m_work, recordSize);
    return valid;
}

void CCollectionBase::RunRecallProc(bool post, LibParamRec *rec, std::uint32_t flags, bool undo, bool second)
{
    // Looked up like the store procedures, but from the recall tables; undo and second are passed
    // through unchanged.
    const std::uint16_t idx = post ? D::postRecall(m_desc) : D::preRecall(m_desc);
    const TableGlobal &t = m_mixer->GetTables();
    const RecallProc *procs = post ? t.postRecallProcs : t.preRecallProcs;
    const std::uint32_t last = post ? D::kLastPostRecallProc : D::kLastPreRecallProc;
    if (!idx || idx > last || !procs || !procs[idx])
        return;
    procs[idx](m_mixer->GetElements(), rec, flags, undo, second);
}

std::int32_t CCollectionBase::SetCurrentData(std::uint16_t, std::uint16_t number, std::uint32_t flags,
                                             const void *data, std::uint32_t size, bool useFilter)
{
    if (!m_initialized)
        return kNotAvailable;
    // kWholeElements is refused because the record holds one bank.
    if (number == kWholeElements)
        return kOutOfRange;
    // The import goes into the work buffer, converting an older version. RepairRecord then
    // corrects the module count before any recall procedure or delivery sees it.
    const std::int32_t imported = ImportData(data, size, m_work, m_workSize);
    if (imported != kDone)
        return imported;
    // What is delivered is the imported (and corrected) copy, never the caller's buffer.
    RepairRecord(m_work, GetDataSize());

    m_setting = true;
    const bool recalling = m_mixer->GetRecalling();
    // Everything from the pre-recall procedure to the post-recall procedure runs with the mixer
    // recalling, and the previous state is restored afterwards.
    m_mixer->SetRecallingAll(true);
    LibParamRec rec{0, number, 0xFFFF, m_work[kVariantAt], m_work};
    // useFilter reaches the recall procedures as their second argument; the delivery itself uses
    // m_filter.
    RunRecallProc(false, &rec, flags, false, useFilter);
    // Consumers in the recall-dirty exception are removed from the flags for the delivery only.
    // The recall procedures and the callbacks get the full flags.
    const std::int32_t res = DeliverParams(0, number, 0, flags & ~GetRecallDirtyException(m_mixer));
    RunRecallProc(true, &rec, flags, false, useFilter);
    m_mixer->SetRecallingAll(recalling);
    // The current-data event is sent only when library callbacks are on and the mixer has a
    // callback list. It carries this collection's number and the record number.
    if (GetLibraryCallbacks(m_mixer) && m_mixer->GetCallbacks()) {
        CallbackParams cp;
        cp.event = kEventCurrentDataSet;
        cp.mixer = m_mixer;
        cp.word2 = m_number;
        cp.element = 0;
        cp.param = 0xFFFF;
        cp.channel = number;
        m_mixer->GetCallbacks()->CallCallbacks(flags, cp);
    }
    // m_setting is cleared after the callbacks, so they see SettingCurrentData() as true.
    m_setting = false;
    return res;
}

// --- Single values -------------------------------------------------------------------------------

void CCollectionBase::CountOffsetChannel(std::uint32_t kind, std::uint32_t *offset, std::uint32_t *bit)
{
    // Steps one channel forward. Bits advance the bit index and roll into the next byte at 8, so
    // offset 3 bit 7 becomes offset 4 bit 0; other kinds advance offset by their width. Null
    // pointers do nothing.
    if (!offset || !bit)
        return;
    if (kind == kKindBit) {
        if (++*bit == 8) {
            *bit = 0;
            ++*offset;
        }
        return;
    }
    *offset += widthOf(kind);
}

std::int32_t CCollectionBase::GetIndParamOffset(const ItemList *list, std::uint32_t element, std::uint32_t param,
                                                std::uint32_t channel, std::uint32_t *offset, std::uint32_t *bit,
                                                std::uint32_t *count) const
{
    if (offset) *offset = 0;
    if (bit) *bit = 0;
    if (count) *count = 0;
    if (!list || !list->items)
        return kOutOfRange;
    const std::uint32_t banks = GetNumBanks();
    Walker w;
    for (std::uint32_t i = 0; i < list->count; ++i) {
        const CollectionItem &it = list->items[i];
        const CElement *e = ElementAt(it.element);
        if (!e)
            continue;
        // Counted as the record holds it: a bank slice holds its share of the element's channels.
        const std::uint32_t n = recordChannels(it, e->GetNumChannels(), banks, false);
        for (std::uint32_t p = it.firstParam; p <= it.lastParam; ++p) {
            const std::uint32_t kind = e->GetIndParamKind(p);
            if (kind != kKindBit && !widthOf(kind))
                continue;
            const std::uint32_t at = w.place(kind, n);
            // A match needs the element, the parameter and a channel below the record's count. A
            // channel past the count keeps searching the items after it.
            if (it.element == element && p == param && channel < n) {
                // For example, channel 10 of a bit run at offset 20 is byte 21, bit 2, and channel
                // 3 of a 2-byte run at offset 40 is offset 46.
                std::uint32_t o = at, b = 0;
                if (kind == kKindBit) {
                    o += channel / 8;
                    b = channel % 8;
                } else {
                    o += channel * widthOf(kind);
                }
                if (offset) *offset = o;
                if (bit) *bit = b;
                if (count) *count = n;
                return kDone;
            }
        }
        w.closeBits();
    }
    // kOutOfRange when no item of the list holds that element, parameter and channel.
    return kOutOfRange;
}

std::int32_t CCollectionBase::RecordParamOffset(const std::uint8_t *record, std::uint32_t element,
                                                std::uint32_t param, std::uint32_t channel, std::uint32_t *offset,
                                                std::uint32_t *bit) const
{
    // The offset follows the record's own version, so an older record is addressed in its own
    // layout.
    const ItemList *list = GetItemList(getItem16(record + kVersionAt));
    if (!list)
        return kWrongVersion;
    std::uint32_t count = 0;
    return GetIndParamOffset(list, element, param, channel, offset, bit, &count);
}

std::int32_t CCollectionBase::ExtractIndParamCore(std::uint32_t element, std::uint32_t param, std::uint32_t channel,
                                                  std::int32_t *value, const void *record)
{
    return ExtractIndParamCore(element, param, channel, value, record, kLengthAsHeaderSays);
}

std::int32_t CCollectionBase::ExtractIndParamCore(std::uint32_t element, std::uint32_t param, std::uint32_t channel,
                                                  std::int32_t *value, const void *record, std::uint32_t size)
{
    // The value is cleared first, so it reads 0 after any refusal.
    if (value)
        *value = 0;
    if (!record || !value)
        return kNoData;
    if (const std::int32_t res = CheckBufferHoldsRecord(record, size))
        return res;
    const auto *rec = static_cast<const std::uint8_t *>(record);
    std::uint32_t offset = 0, bit = 0;
    if (const std::int32_t res = RecordParamOffset(rec, element, param, channel, &offset, &bit))
        return res;
    const CElement *e = ElementAt(element);
    // The kind comes from the element's current description, even for a record of an older
    // version.
    const std::uint32_t kind = e->GetIndParamKind(param);
    *value = kind == kKindBit ? (rec[offset] >> bit) & 1 : readValue(rec + offset, kind);
    return kDone;
}

std::int32_t CCollectionBase::InsertIndParamToBuf(std::uint32_t element, std::uint32_t param, std::uint32_t channel,
                                                  std::int32_t value, void *record)
{
    return InsertIndParamToBuf(element, param, channel, value, record, kLengthAsHeaderSays);
}

std::int32_t CCollectionBase::InsertIndParamToBuf(std::uint32_t element, std::uint32_t param, std::uint32_t channel,
                                                  std::int32_t value, void *record, std::uint32_t size)
{
    if (!record)
        return kNoData;
    if (const std::int32_t res = CheckBufferHoldsRecord(record, size))
        return res;
    auto *rec = static_cast<std::uint8_t *>(record);
    std::uint32_t offset = 0, bit = 0;
    if (const std::int32_t res = RecordParamOffset(rec, element, param, channel, &offset, &bit))
        return res;
    const std::uint32_t kind = ElementAt(element)->GetIndParamKind(param);
    if (kind == kKindBit) {
        // kUnchanged when the bit already holds the value; any non-zero value counts as set.
        const bool set = (rec[offset] >> bit) & 1;
        if (set == (value != 0))
            return kUnchanged;
        // A differing bit is flipped in place. Only the value bytes change; the checksum word is
        // left as it was.
        rec[offset] ^= std::uint8_t(1u << bit);
        return kDone;
    }
    const std::uint32_t width = widthOf(kind);
    // The value is encoded first and compared in record form, so a value that encodes to the
    // stored bytes is reported as unchanged.
    std::uint8_t bytes[4];
    writeValue(bytes, kind, value);
    if (std::memcmp(bytes, rec + offset, width) == 0)
        return kUnchanged;
    std::memcpy(rec + offset, bytes, width);
    return kDone;
}

std::int32_t CCollectionBase::DeliverIndParam(std::uint32_t element, std::uint32_t param, std::uint32_t count,
                                              std::uint32_t flags, const void *image)
{
    // Writes one parameter from a full scene image into the mixer's scene base, channel by
    // channel. Only scene elements are accepted.
    CElement *e = ElementAt(element);
    if (!e || !image || !e->IsSceneParam())
        return kOutOfRange;
    const auto *img = static_cast<const std::uint8_t *>(image);
    std::uint8_t *scene = m_mixer->GetSceneBase();
    if (!scene)
        return kNotAvailable;
    const std::uint32_t kind = e->GetIndParamKind(param);
    const std::uint32_t width = widthOf(kind);
    const std::uint32_t state = StateFor(e);
    // count is clipped to the element's channels.
    for (std::uint32_t ch = 0; ch < count && ch < e->GetNumChannels(); ++ch) {
        std::uint32_t offset = 0, size = 0, bit = 0;
        // A failed address lookup stops at that channel with kOutOfRange, and the channels before
        // it keep their writes.
        if (e->GetIndSceneParamAddressOffset(ch, param, &offset, &size, &bit) != kDone)
            return kOutOfRange;
        if (m_filter && !m_filter(m_mixer->GetElements(), element, param, ch, 0))
            continue;
        if (kind == kKindBit) {
            const std::uint8_t m = std::uint8_t(1u << bit);
            // A bit is compared under its mask and flipped only when it differs.
            if ((img[offset] & m) == (scene[offset] & m))
                continue;
            scene[offset] ^= m;
        } else {
            // Zero-width kinds and unchanged values are skipped.
            if (!width || std::memcmp(img + offset, scene + offset, width) == 0)
                continue;
            std::memcpy(scene + offset, img + offset, width);
        }
        // Only changed channels that pass the filter are marked dirty. The value itself was
        // written straight into the scene image, not through the element.
        e->SetIndParamDirtyCore(ch, param, flags, state);
    }
    return kDone;
}
