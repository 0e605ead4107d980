// The scene store and the libraries: layout, records, checksums, titles, store, recall, clear, undo and editing.
#include "console/engine/clibrarybase.h"

#include "console/engine/celement.h"
#include "console/engine/cmixermemory.h"
#include "console/engine/cstackedcallback.h"
#include "console/engine/librarymapnames_p.h"
#include "console/engine/memutilities.h"
#include "utilities/bigendian.h"

#include <algorithm>
#include <cstring>

using namespace NS_Engine;
using namespace NS_LibraryStore;
using NS_Utilities::getItem16;
using NS_Utilities::getItem32;
using NS_Utilities::setItem16;
using NS_Utilities::setItem32;

namespace {

namespace Lib = NS_LibMap::P_kBackupLibrary;

// Sixteen characters with no terminator counted. GetTitle copies kTitleSize bytes of it for an
// entry that holds no valid data.
constexpr const char kNoDataTitle[] = "[   No Data!   ]";
// Area tags for the mixer's AllocateMemory. Entry storage goes to the scene area or the library
// area depending on the kOptSceneArea option; every other buffer goes to the work area.
constexpr std::uint32_t kAreaScene = 0x80000000u;
constexpr std::uint32_t kAreaLibrary = 0x90000000u;
constexpr std::uint32_t kAreaWork = 0x08000000u;


// 16 characters of `src` into `dst`, blanks after a terminator.
void copyTitle(std::uint8_t *dst, const char *src)
{
    // Stops at the source's terminator or after kTitleSize characters, then pads with blanks and
    // writes no terminator. "Mix A" becomes "Mix A" followed by 11 blanks.
    std::uint32_t i = 0;
    for (; i < kTitleSize && src[i]; ++i)
        dst[i] = std::uint8_t(src[i]);
    for (; i < kTitleSize; ++i)
        dst[i] = ' ';
}

} // namespace

CLibraryBase::CLibraryBase() = default;
CLibraryBase::~CLibraryBase() = default;

// --- Layout ----------------------------------------------------------------------------------------

CLibraryBase::Shared &CLibraryBase::shared()
{
    // When the mixer lists libraries and library 0 is set, every library reads and writes library
    // 0's Shared, so settings such as recallPlayBufOnly apply to the whole mixer. Otherwise the
    // object uses its own copy.
    CLibraryBase **libs = m_mixer ? m_mixer->GetLibraries() : nullptr;
    return libs && libs[0] ? libs[0]->m_shared : m_shared;
}

const CLibraryBase::Shared &CLibraryBase::shared() const
{
    CLibraryBase **libs = m_mixer ? m_mixer->GetLibraries() : nullptr;
    return libs && libs[0] ? libs[0]->m_shared : m_shared;
}

std::uint8_t CLibraryBase::GetOptions() const
{
    // The options come from variant 0's descriptor; before Initialize has built any variants the
    // result is 0.
    return m_variants.empty() ? 0 : CollectionDescView{m_variants[0].desc}.options();
}

const std::vector<std::uint32_t> &CLibraryBase::GetItemOffsets(std::uint16_t variant) const
{
    // The static empty vector lets an out-of-range variant still return a reference that stays
    // valid.
    static const std::vector<std::uint32_t> none;
    return variant < m_variants.size() ? m_variants[variant].offsets : none;
}

// Descriptor layout: word 0 holds m_min in its high half and m_max in its low half, word 1 holds
// m_roMax and the variant count. Then come count collection descriptors of kCollectionDescWords
// words each. For example, 0x00010064 in word 0 gives min 1 and max 100.
std::int32_t CLibraryBase::Initialize(CMixerMemory *mixer, const std::uint32_t *descriptor, std::uint16_t index)
{
    m_initialized = false;
    if (!mixer || !descriptor)
        return kNotAvailable;
    m_mixer = mixer;
    m_descriptor = descriptor;
    m_number = index;
    m_min = std::uint16_t(descriptor[0] >> 16);
    m_max = std::uint16_t(descriptor[0]);
    m_roMax = std::uint16_t(descriptor[1] >> 16);
    const std::uint16_t count = std::uint16_t(descriptor[1]);
    // Refuses a range that runs backwards, a read-only limit above the maximum, or no variants at
    // all.
    if (m_max < m_min || m_roMax > m_max || count == 0)
        return kOutOfRange;

    // Every variant is sized with its own descriptor current (its channel divisor counts).
    m_variants.assign(count, Variant{});
    m_slotSize = 0;
    for (std::uint16_t v = 0; v < count; ++v) {
        Variant &var = m_variants[v];
        var.desc = descriptor + 2 + kCollectionDescWords * v;
        m_desc = var.desc;
        var.size = SizeList(GetItemList(GetMemVersion()), false, &var.offsets);
        // The slot size is the largest variant's size, so one slot can hold a record of any
        // variant.
        m_slotSize = std::max(m_slotSize, var.size);
    }
    // The sizing loop left m_desc on the last variant; this call makes variant 0 current.
    SetVariant(0);
    // Set explicitly because SetVariant only replaces a filter that matched the previous
    // descriptor's, and before this point m_filter holds no such value.
    m_filter = FilterOf(m_desc);
    m_workSize = CalcWorkSize();
    const std::int32_t res = AllocateMemory();
    PutStatus(Lib::kLibUndoStatus, 0);
    PutStatus(Lib::kLibEditUndoStatus, 0);
    // Only a complete allocation marks the library as usable. InitSortTable runs in either case.
    m_initialized = res == kDone;
    InitSortTable();
    return m_initialized ? kDone : kNotAvailable;
}

// Entry storage, then the undo, edit, work and validity buffers.
std::int32_t CLibraryBase::AllocateMemory()
{
    // Example: with max 100 and roMax 10, this gives 91 slots of m_slotSize bytes.
    const std::uint32_t slotCount = std::uint32_t(m_max - m_roMax + 1);
    const std::uint32_t slotWords = (m_slotSize + 3) / 4;
    // Rounds the byte count up to whole 4-byte words and zeroes the full rounded size. For
    // example, a request for 30 bytes gives 8 words, and all 32 bytes are zeroed.
    auto work = [&](std::uint32_t bytes) {
        auto *p = static_cast<std::uint8_t *>(m_mixer->AllocateMemory((bytes + 3) / 4, 2, kAreaWork));
        if (p)
            std::memset(p, 0, (bytes + 3) / 4 * 4);
        return p;
    };
    const std::uint8_t opt = GetOptions();
    m_storage = static_cast<std::uint8_t *>(
        m_mixer->AllocateMemory(slotCount * m_slotSize, 0, (opt & kOptSceneArea) ? kAreaScene : kAreaLibrary));
    if (m_storage)
        std::memset(m_storage, 0, std::size_t(slotCount) * m_slotSize);
    if (opt & kOptStoreUndo) {
        m_storeUndo = work(slotWords * 4);
        SetStatus(Lib::kLibStoreUndoNum, 0, kAllConsumers);
    }
    if (opt & kOptRecallUndo) {
        m_recallUndo[0] = work(slotWords * 4);
        m_recallUndo[1] = work(slotWords * 4);
        m_recallUndoSelect = 0;
        SetStatus(Lib::kLibRecallUndoNum, 0, kAllConsumers);
        SetStatus(Lib::kLibRecallUndoVariant, 0, kAllConsumers);
        SetStatus(Lib::kLibRecallUndoCh, 0, kAllConsumers);
    }
    if (opt & kOptClearUndo) {
        m_clearUndo = work(slotWords * 4);
        SetStatus(Lib::kLibClearUndoNum, 0, kAllConsumers);
    }
    if (opt & kOptEdit) {
        // Two bytes for each entry from m_min to m_max. That is the table SortAt and SetSortAt
        // index by entry minus m_min.
        m_sort = work((std::uint32_t(m_max - m_min) * 2 + 2));
        m_edit[0] = work(slotWords * 4);
        m_edit[1] = work(slotWords * 4);
        SetStatus(Lib::kLibEditUndoNum, 0, kAllConsumers);
    }
    m_work = work(m_workSize);
    // One bit for each entry from 0 to m_max. For example, max 100 gives 13 bytes holding bits 0
    // to 103.
    m_valid = work((std::uint32_t(m_max) + 8) / 8);
    if (const std::uint32_t extra = GetExtraBufferSize())
        m_extra = work(extra);
    // Success depends only on storage, work and validity buffers; the optional undo, edit, sort
    // and extra buffers may be null afterwards.
    return m_storage && m_work && m_valid ? kDone : kNotAvailable;
}

std::uint32_t CLibraryBase::GetDataSize(std::uint16_t variant) const
{
    return variant < m_variants.size() ? m_variants[variant].size : 0;
}

// Switches the descriptor and the record-size pointer that the collect and deliver code reads. The
// pointer aims into m_variants, so it stays usable until Initialize assigns the vector again.
std::int32_t CLibraryBase::SetVariant(std::uint16_t variant)
{
    if (variant >= m_variants.size())
        return kOutOfRange;
    // Each variant delivers through its own filter; a filter installed by a caller
    // (SetDeliverFilter) stays in place.
    const bool ownFilter = m_filter == FilterOf(m_desc);
    m_variant = variant;
    m_desc = m_variants[variant].desc;
    m_recordSize = &m_variants[variant].size;
    if (ownFilter)
        m_filter = FilterOf(m_desc);
    return kDone;
}

std::uint32_t CLibraryBase::RecordSizeOfVariant(std::uint8_t variant) const
{
    return variant < m_variants.size() ? m_variants[variant].size : 0;
}

const std::uint32_t *CLibraryBase::DescriptorOfVariant(std::uint8_t variant) const
{
    return variant < m_variants.size() ? m_variants[variant].desc : nullptr;
}

// A library record also carries the variant it was collected under.
void CLibraryBase::StampRecord(std::uint8_t *record)
{
    // Byte 19 is the variant byte that GetVariant, HasValidData, ExtractIndParam and
    // ReplaceIndParam read back. It is written before the base class stamps the record.
    record[19] = std::uint8_t(m_variant);
    CCollectionBase::StampRecord(record);
}

std::uint8_t CLibraryBase::GetVariantFromBuffer(const void *record)
{
    return static_cast<const std::uint8_t *>(record)[19];
}

std::int32_t CLibraryBase::GetVariant(std::uint16_t entry, std::uint16_t *variant) const
{
    if (!m_initialized)
        return kNotAvailable;
    // Bits outside kNumberMask are ignored when the entry is checked and looked up.
    if ((entry & kNumberMask) > m_max)
        return kOutOfRange;
    if (!HasValidData(entry & kNumberMask, false))
        return kNoData;
    const std::uint8_t *r = StorageSlot(entry & kNumberMask);
    if (variant)
        *variant = r ? r[19] : 0;
    return kDone;
}

std::uint16_t CLibraryBase::SortAt(std::uint32_t i) const
{
    return getItem16(m_sort + 2 * i);
}

void CLibraryBase::SetSortAt(std::uint32_t i, std::uint16_t v)
{
    setItem16(m_sort + 2 * i, v);
}

// Entries are mapped through the sort table only when the edit option created one and only for
// writable entries from m_min to m_max. Presets, out-of-range numbers and libraries without a sort
// table keep their own number.
std::uint16_t CLibraryBase::GetRawLibIndex(std::uint16_t n) const
{
    if (!m_sort || n <= m_roMax || n > m_max || n < m_min)
        return n;
    return SortAt(n - m_min);
}

// Presets come from the mixer's default image chosen by the descriptor's factoryIndex, laid out
// back to back at the current variant's size; a factoryIndex of 0 or a missing table gives null.
// Writable entries map through MemblockIndex into m_storage at m_slotSize per slot.
std::uint8_t *CLibraryBase::Slot(std::uint16_t index) const
{
    if (!m_initialized || index > m_max)
        return nullptr;
    if (index <= m_roMax) {
        const CollectionDescView d = Desc();
        std::uint8_t *const *defaults = m_mixer->GetTables().defaultTable;
        std::uint8_t *image = defaults && d.factoryIndex() ? defaults[d.factoryIndex()] : nullptr;
        return image ? image + std::size_t(index) * m_variants[m_variant].size : nullptr;
    }
    return m_storage + std::size_t(MemblockIndex(index)) * m_slotSize;
}

std::int32_t CLibraryBase::GetIndLibAddress(std::uint16_t index, std::uint8_t **record) const
{
    if (record)
        *record = Slot(index);
    return kDone;
}

// Gives the StorageSlot address of the entry as an integer; only the range is checked here.
std::int32_t CLibraryBase::GetIndLibAddress(std::uint16_t entry, std::uintptr_t *address) const
{
    if (entry > m_max)
        return kOutOfRange;
    if (address)
        *address = reinterpret_cast<std::uintptr_t>(StorageSlot(entry));
    return kDone;
}

std::uint8_t *CLibraryBase::GetAddress(std::uint16_t entry) const
{
    return m_initialized && entry <= m_max ? StorageSlot(entry) : nullptr;
}

// --- Checksums and validity ---------------------------------------------------------------------

std::uint32_t CLibraryBase::CalcCheckSum(std::uint16_t index, std::uint32_t size) const
{
    const std::uint8_t *r = Slot(index);
    // The sum covers the first size bytes; a missing slot or a size above the slot size gives 0.
    return r && size <= m_slotSize ? mem_CalcCheckSumLong(r, size) : 0;
}

std::int32_t CLibraryBase::SetCheckSum(std::uint16_t index, std::uint32_t sum, std::uint32_t size)
{
    if (index > m_max)
        return kOutOfRange;
    // Presets and sizes below 8 report success without writing anything.
    if (IsPreset(index) || size < 8 || size > m_slotSize)
        return kDone;
    // The sum goes in the last whole 4-byte word within size. For example, size 30 rounds down to
    // 28, so the sum goes at offset 24.
    setItem32(Slot(index) + (size & ~3u) - 4, sum);
    return kDone;
}

std::int32_t CLibraryBase::SetCheckSum(std::uint16_t entry)
{
    if (!m_initialized || entry > m_max)
        return kOutOfRange;
    if (IsPreset(entry))
        return kDone;
    std::uint8_t *r = StorageSlot(entry);
    WriteCheckSum(r, RecordSizeOf(r));
    return kDone;
}

std::uint32_t CLibraryBase::GetCheckSum(std::uint16_t index, std::uint32_t size) const
{
    const std::uint8_t *r = Slot(index);
    return r && size >= 8 && size <= m_slotSize ? getItem32(r + (size & ~3u) - 4) : 0;
}

bool CLibraryBase::CheckCheckSum(std::uint16_t index, std::uint32_t size) const
{
    const std::uint8_t *r = Slot(index);
    return r && size <= m_slotSize && CheckSumValid(r, size);
}

// Marks presets valid and clears every other bit. Bits are indexed by entry number directly,
// without the sort mapping that CalcValidCache and SetValidCache use.
void CLibraryBase::InitValidCache()
{
    if (!m_valid)
        return;
    for (std::uint32_t n = 0; n <= m_max; ++n) {
        const bool v = n <= m_roMax;
        m_valid[n >> 3] = std::uint8_t(v ? m_valid[n >> 3] | (1u << (n & 7)) : m_valid[n >> 3] & ~(1u << (n & 7)));
    }
}

void CLibraryBase::CalcValidCache()
{
    if (!m_valid)
        return;
    for (std::uint32_t n = 0; n <= m_max; ++n) {
        const std::uint16_t idx = GetRawLibIndex(std::uint16_t(n));
        // Rebuilds each bit from a full checksum check and stores it at the entry's sorted index,
        // the same index GetValidCache reads.
        const bool v = n <= m_roMax || HasValidData(std::uint16_t(n), true);
        m_valid[idx >> 3] = std::uint8_t(v ? m_valid[idx >> 3] | (1u << (idx & 7)) : m_valid[idx >> 3] & ~(1u << (idx & 7)));
    }
}

bool CLibraryBase::GetValidCache(std::uint16_t entry) const
{
    if (!m_valid || entry > m_max)
        return false;
    // Presets count as valid whatever their bit holds.
    if (IsPreset(entry))
        return true;
    const std::uint16_t idx = GetRawLibIndex(entry);
    return (m_valid[idx >> 3] >> (idx & 7)) & 1;
}

void CLibraryBase::SetValidCache(std::uint16_t entry, bool valid)
{
    if (!m_valid || entry > m_max)
        return;
    const std::uint16_t idx = GetRawLibIndex(entry);
    m_valid[idx >> 3] = std::uint8_t(valid ? m_valid[idx >> 3] | (1u << (idx & 7)) : m_valid[idx >> 3] & ~(1u << (idx & 7)));
}

bool CLibraryBase::HasValidData(std::uint16_t entry, bool full) const
{
    if (!m_initialized || entry > m_max)
        return false;
    // The quick form trusts the cache. The full form checks the stored checksum, and a variant
    // byte outside the known variants counts as invalid.
    if (!full)
        return GetValidCache(entry);
    const std::uint8_t *r = StorageSlot(entry);
    if (!r)
        return false;
    // Judged by the variant the record's own variant byte names.
    const std::uint8_t v = r[19];
    return v < m_variants.size() && CheckSumValid(r, m_variants[v].size);
}

// Returns the first writable entry whose cache bit is clear. For example, with roMax 0 and entries
// 1 and 2 in use it returns 3; when all are in use it returns m_max + 1.
std::uint16_t CLibraryBase::GetLeastAvailableLibIndex() const
{
    std::uint32_t n = std::uint32_t(m_roMax) + 1;
    while (n <= m_max && HasValidData(std::uint16_t(n), false))
        ++n;
    return std::uint16_t(n);
}

// --- Records ---------------------------------------------------------------------------------------

std::int32_t CLibraryBase::GetData(std::uint16_t entry, void *buffer, std::uint32_t size) const
{
    if (!m_initialized)
        return kNotAvailable;
    if (entry > m_max)
        return kOutOfRange;
    // The buffer must hold a full slot even when the record is smaller; the bytes past the record
    // are zeroed, so all m_slotSize bytes are defined.
    if (!buffer || size < m_slotSize)
        return kBufferTooSmall;
    const std::uint8_t *r = StorageSlot(entry);
    if (!r)
        return kNoData;
    // Preset images hold records of the current variant's size back to back.
    const std::uint32_t n = IsPreset(entry) ? m_variants[m_variant].size : m_slotSize;
    std::memcpy(buffer, r, n);
    std::memset(static_cast<std::uint8_t *>(buffer) + n, 0, m_slotSize - n);
    return kDone;
}

std::int32_t CLibraryBase::GetData(std::uint16_t entry, std::uint16_t variant, void *buffer, std::uint32_t size)
{
    if (!m_initialized)
        return kNotAvailable;
    if (entry > m_max)
        return kOutOfRange;
    if (!buffer || size < m_slotSize)
        return kBufferTooSmall;
    if (variant >= m_variants.size())
        return kOutOfRange;
    // This overload leaves the requested variant current after it returns. If the current filter
    // was the variant's own, it is switched along with it.
    SetVariant(variant);
    const std::uint8_t *r = StorageSlot(entry);
    if (!r)
        return kNoData;
    const std::uint32_t n = m_variants[variant].size;
    std::memcpy(buffer, r, n);
    std::memset(static_cast<std::uint8_t *>(buffer) + n, 0, m_slotSize - n);
    return kDone;
}

std::int32_t CLibraryBase::CheckRecord(const void *record, std::uint32_t size) const
{
    if (!m_initialized)
        return kNotAvailable;
    return CheckImport(record, size);
}

std::int32_t CLibraryBase::SetData(std::uint16_t entry, const void *record, std::uint32_t size, std::uint32_t mask,
                                   bool force)
{
    if (!m_initialized)
        return kNotAvailable;
    if (entry > m_max)
        return kOutOfRange;
    if (IsPreset(entry))
        return kReadOnly;
    // Protection is only honoured on an entry that holds valid data, and force skips the check.
    if (!force && HasValidData(entry, false) && GetProtect(entry))
        return kProtected;
    // Imported into the work buffer (zero beyond the record), which then replaces the whole slot.
    if (const std::int32_t res = ImportData(record, size, m_work, m_workSize))
        return res;
    std::uint8_t *slot = StorageSlot(entry);
    std::memcpy(slot, m_work, m_slotSize);
    // The stored copy carries the correction validation makes; the caller's record is never written.
    RepairRecord(slot, RecordSizeOf(slot));
    // After a store, the entry is marked valid, the store undo is validated, the recall and edit
    // undo buffers are cleared, and listeners are told.
    SetValidCache(entry, true);
    ValidateStoreUndo(entry);
    ClearRecallUndo();
    ClearEditUndo();
    PostEvent(kEvSetData, mask, entry, 0xFFFF, 0);
    return kDone;
}

std::int32_t CLibraryBase::FillZero(std::uint16_t index)
{
    if (index > m_max)
        return kOutOfRange;
    if (IsPreset(index))
        return kNotAvailable;
    // Clears the whole slot; presets are refused with kNotAvailable.
    std::memset(Slot(index), 0, m_slotSize);
    return kDone;
}

std::int32_t CLibraryBase::CopyLibrary(std::uint16_t from, std::uint16_t to)
{
    if (from > m_max || to > m_max || IsPreset(to))
        return kOutOfRange;
    const std::uint8_t *src = Slot(from);
    if (!src)
        return kNoData;
    // memmove allows from and to to be the same slot. A preset source copies only the current
    // variant's record size, leaving the rest of the target slot as it was.
    std::memmove(Slot(to), src, IsPreset(from) ? m_variants[m_variant].size : m_slotSize);
    return kDone;
}

// --- Titles, protection, attributes ------------------------------------------------------------------

bool CLibraryBase::GetProtect(std::uint16_t entry) const
{
    // An entry outside the range counts as protected and an entry without valid data as
    // unprotected; the flag is bit 0 of byte 18.
    if (!m_initialized)
        return false;
    if (entry > m_max)
        return true;
    if (!HasValidData(entry, false))
        return false;
    const std::uint8_t *r = StorageSlot(entry);
    return r && (r[18] & 1);
}

std::int32_t CLibraryBase::SetProtect(std::uint16_t entry, bool on, std::uint32_t mask)
{
    if (!m_initialized)
        return kNotAvailable;
    if (entry > m_max)
        return kOutOfRange;
    if (!HasValidData(entry, false) || IsPreset(entry))
        return kNotAvailable;
    std::uint8_t *r = StorageSlot(entry);
    r[18] = std::uint8_t(on ? r[18] | 1 : r[18] & ~1);
    // Byte 18 lies inside the checksummed record, so the sum is rewritten at the size the record's
    // own variant gives.
    WriteCheckSum(r, RecordSizeOf(r));
    PostEvent(kEvProtect, mask, entry, on ? 1 : 0);
    return kDone;
}

std::int32_t CLibraryBase::GetTitle(std::uint16_t entry, char *out) const
{
    if (!out)
        return kOutOfRange;
    // The current data is handled before the initialization check; its title lives in the title
    // element, not in a slot.
    if (entry == kCurrentData) {
        GetCurrentTitle(out);
        return kDone;
    }
    if (!m_initialized)
        return kNotAvailable;
    if (entry > m_max)
        return kOutOfRange;
    const std::uint8_t *r = StorageSlot(entry);
    if (!HasValidData(entry, false) || !r)
        std::memcpy(out, kNoDataTitle, kTitleSize);
    else
        std::memcpy(out, r, kTitleSize);
    // out must have room for kTitleSize + 1 bytes.
    out[kTitleSize] = 0;
    return kDone;
}

std::int32_t CLibraryBase::SetTitle(std::uint16_t entry, const char *title, std::uint32_t mask)
{
    if (!m_initialized)
        return kNotAvailable;
    if (!title)
        return kOutOfRange;
    if (entry == kCurrentData) {
        SetCurrentTitle(title, mask);
        return kDone;
    }
    if (entry > m_max)
        return kOutOfRange;
    // Checks run in order: read-only, then preset or no valid data, then protection, each with its
    // own code.
    if (IsReadOnly(entry))
        return kReadOnly;
    if (IsPreset(entry) || !HasValidData(entry, false))
        return kNotAvailable;
    if (GetProtect(entry))
        return kProtected;
    copyTitle(StorageSlot(entry), title);
    SetCheckSum(entry);
    PostEvent(kEvTitle, mask, entry);
    return kDone;
}

std::int32_t CLibraryBase::SetTitleWithNum(std::uint16_t number, const char *title)
{
    if (!m_initialized)
        return kNotAvailable;
    // Turns a number into an entry as number - m_min + 1. With m_min 1, number 5 gives entry 5;
    // with m_min 0 it gives entry 6.
    return SetTitle(std::uint16_t(number - m_min + 1), title, kAllConsumers);
}

std::int32_t CLibraryBase::SetUndoTitle(const char *title, std::uint32_t mask)
{
    if (!m_initialized || !m_storeUndo)
        return kNotAvailable;
    if (!title)
        return kOutOfRange;
    copyTitle(m_storeUndo, title);
    const std::uint32_t size = RecordSizeOf(m_storeUndo);
    // The checksum is rewritten only when the undo buffer's header names a known variant.
    if (size)
        WriteCheckSum(m_storeUndo, size);
    // The event carries the entry number that the store undo status holds.
    PostEvent(kEvTitle, mask, std::uint32_t(StatusParam(Lib::kLibStoreUndoNum)));
    return kDone;
}

template <typename T, typename Read>
std::int32_t CLibraryBase::ReadSlotHeader(std::uint16_t index, T *out, Read read) const
{
    // A missing slot reports kDone and reads as 0.
    if (index > m_max)
        return kOutOfRange;
    const std::uint8_t *r = Slot(index);
    if (out)
        *out = r ? read(r) : 0;
    return kDone;
}

template <typename Write>
std::int32_t CLibraryBase::WriteSlotHeader(std::uint16_t index, Write write)
{
    // Presets are refused with kNotAvailable; there is no check for validity or protection here.
    if (index > m_max)
        return kOutOfRange;
    if (IsPreset(index))
        return kNotAvailable;
    std::uint8_t *r = Slot(index);
    // The checksum goes where the record's own variant keeps it: a record of a smaller kind than
    // the current one would otherwise lose its checksum and with it its data.
    const std::uint32_t own = RecordSizeOf(r);
    write(r);
    WriteCheckSum(r, own ? own : m_variants[m_variant].size);
    return kDone;
}

std::int32_t CLibraryBase::GetVersion(std::uint16_t index, std::uint16_t *out) const
{
    // The version is the 16-bit field at offset 16 of the record.
    return ReadSlotHeader(index, out, [](const std::uint8_t *r) { return getItem16(r + 16); });
}

std::int32_t CLibraryBase::SetVersion(std::uint16_t index, std::uint16_t value)
{
    return WriteSlotHeader(index, [value](std::uint8_t *r) { setItem16(r + 16, value); });
}

std::int32_t CLibraryBase::GetLibAttribute(std::uint16_t index, std::uint8_t *out) const
{
    // This is the same bit that GetProtect and SetProtect use. SetLibAttribute changes it without
    // checking validity and posts no event.
    return ReadSlotHeader(index, out, [](const std::uint8_t *r) { return std::uint8_t(r[18] & 1); });
}

std::int32_t CLibraryBase::SetLibAttribute(std::uint16_t index, std::uint8_t value)
{
    return WriteSlotHeader(index, [value](std::uint8_t *r) { r[18] = std::uint8_t((r[18] & ~1) | (value & 1)); });
}

std::int32_t CLibraryBase::GetNumberString(std::uint16_t entry, char *out) const
{
    if (!m_initialized)
        return kNotAvailable;
    if (entry > m_max || !out)
        return kOutOfRange;
    // The entry's own number, as the title lines of name files show it.
    const std::uint32_t d = entry % 1000;
    // Leading zeros become blanks, so entry 1042 gives " 42." and entry 7 gives "  7.".
    out[0] = d / 100 ? char('0' + d / 100) : ' ';
    out[1] = d / 10 ? char('0' + d / 10 % 10) : ' ';
    out[2] = char('0' + d % 10);
    out[3] = '.';
    out[4] = 0;
    return kDone;
}

void CLibraryBase::GetCurrentTitle(char *out) const
{
    if (!out)
        return;
    // Clearing first keeps a short string terminated; the text comes from the title element's
    // channel for this library.
    std::memset(out, 0, kTitleSize + 1);
    if (const CElement *e = ElementAt(NS_LibMap::kBackupLibraryTitle))
        e->GetString(m_number, 0, 3, out);
    out[kTitleSize] = 0;
}

void CLibraryBase::SetCurrentTitle(const char *title, std::uint32_t mask)
{
    if (!title)
        return;
    std::uint8_t t[kTitleSize];
    copyTitle(t, title);
    // t holds exactly kTitleSize bytes, blank-padded and unterminated, as copyTitle leaves it.
    if (CElement *e = ElementAt(NS_LibMap::kBackupLibraryTitle))
        e->SetString(m_number, 0, 3, reinterpret_cast<const char *>(t), mask);
}

std::int32_t CLibraryBase::BufferRecordSize(const void *record, std::uint32_t size, std::int32_t unknownVariant,
                                            std::uint32_t *recordSize) const
{
    *recordSize = 0;
    const auto *r = static_cast<const std::uint8_t *>(record);
    // A record must be non-null and 4-byte aligned; otherwise the result is kNotAvailable.
    if (!r || reinterpret_cast<std::uintptr_t>(r) & 3)
        return kNotAvailable;
    if (size < kHeaderSize)
        return kWrongSize;
    const std::uint32_t own = RecordSizeOf(r);
    // A header naming an unknown variant returns the caller's code: kOutOfRange from the setters,
    // kNoData from the checks.
    if (!own)
        return unknownVariant;
    if (size < own)
        return kWrongSize;
    *recordSize = own;
    return kDone;
}

std::int32_t CLibraryBase::SetBufferCheckSum(void *record) const
{
    return SetBufferCheckSum(record, NS_Collection::kLengthAsHeaderSays);
}

std::int32_t CLibraryBase::SetBufferCheckSum(void *record, std::uint32_t size) const
{
    std::uint32_t own = 0;
    if (const std::int32_t res = BufferRecordSize(record, size, kOutOfRange, &own))
        return res;
    WriteCheckSum(record, own);
    return kDone;
}

std::int32_t CLibraryBase::CheckBufferCheckSum(const void *record) const
{
    return CheckBufferCheckSum(record, NS_Collection::kLengthAsHeaderSays);
}

std::int32_t CLibraryBase::CheckBufferCheckSum(const void *record, std::uint32_t size) const
{
    std::uint32_t own = 0;
    if (const std::int32_t res = BufferRecordSize(record, size, kNoData, &own))
        return res;
    return CheckSumValid(record, own) ? kDone : kNoData;
}

std::int32_t CLibraryBase::SetBufferTitle(void *record, const char *title) const
{
    return SetBufferTitle(record, NS_Collection::kLengthAsHeaderSays, title);
}

std::int32_t CLibraryBase::SetBufferTitle(void *record, std::uint32_t size, const char *title) const
{
    if (!title)
        return kNotAvailable;
    std::uint32_t own = 0;
    if (const std::int32_t res = BufferRecordSize(record, size, kOutOfRange, &own))
        return res;
    copyTitle(static_cast<std::uint8_t *>(record), title);
    WriteCheckSum(record, own);
    return kDone;
}

std::int32_t CLibraryBase::GetBufferTitle(const void *record, char *out) const
{
    return GetBufferTitle(record, NS_Collection::kLengthAsHeaderSays, out);
}

std::int32_t CLibraryBase::GetBufferTitle(const void *record, std::uint32_t size, char *out) const
{
    if (!out)
        return kOutOfRange;
    // The title is only read from a record whose checksum holds.
    if (const std::int32_t res = CheckBufferCheckSum(record, size))
        return res;
    std::memcpy(out, record, kTitleSize);
    out[kTitleSize] = 0;
    return kDone;
}

std::int32_t CLibraryBase::SetBufferProtect(void *record, bool on) const
{
    return SetBufferProtect(record, NS_Collection::kLengthAsHeaderSays, on);
}

std::int32_t CLibraryBase::SetBufferProtect(void *record, std::uint32_t size, bool on) const
{
    std::uint32_t own = 0;
    if (const std::int32_t res = BufferRecordSize(record, size, kOutOfRange, &own))
        return res;
    auto *r = static_cast<std::uint8_t *>(record);
    r[18] = std::uint8_t(on ? r[18] | 1 : r[18] & ~1);
    WriteCheckSum(r, own);
    return kDone;
}

bool CLibraryBase::GetBufferProtect(const void *record) const
{
    return GetBufferProtect(record, NS_Collection::kLengthAsHeaderSays);
}

bool CLibraryBase::GetBufferProtect(const void *record, std::uint32_t size) const
{
    if (CheckBufferCheckSum(record, size) != kDone)
        return false;
    return static_cast<const std::uint8_t *>(record)[18] & 1;
}

// --- Collecting and delivering ----------------------------------------------------------------------

std::int32_t CLibraryBase::CollectParams(std::uint16_t variant, std::uint16_t channel, std::uint16_t index)
{
    if (!m_initialized)
        return kNotAvailable;
    if (index > m_max || IsPreset(index))
        return kOutOfRange;
    std::uint8_t *slot = Slot(index);
    // Collects straight into the slot and stamps it whatever the collect result was.
    const std::int32_t res = CollectParamsCore(channel, slot, false);
    StampRecord(slot);
    return res;
}

// The variant argument is not used; delivery follows the current variant.
std::int32_t CLibraryBase::DeliverParams(std::uint16_t, std::uint16_t channel, std::uint16_t index, std::uint32_t mask)
{
    return DeliverParamsWithEnable(channel, index, mask, true);
}

std::int32_t CLibraryBase::DeliverParamsWithEnable(std::uint16_t channel, std::uint16_t index, std::uint32_t mask,
                                                   bool enable)
{
    if (!m_initialized)
        return kNotAvailable;
    if (index > m_max)
        return kOutOfRange;
    const std::uint8_t *r = Slot(index);
    if (!r)
        return kNoData;
    // The checksum is checked at the current variant's size, not at the record's own variant;
    // m_skipChecksum skips the check.
    if (!m_skipChecksum && !CheckSumValid(r, m_variants[m_variant].size))
        return kNoData;
    return DeliverParamsWithEnableCore(channel, mask, enable, r);
}

void CLibraryBase::SetLibParamDirty(std::uint16_t channel, std::uint32_t mask)
{
    if (m_initialized)
        SetDirtyForElementTable(channel, mask);
}

std::int32_t CLibraryBase::GetIndParamOffset(std::uint32_t element, std::uint32_t param, std::uint32_t channel,
                                             std::uint32_t *offset, std::uint32_t *bit, std::uint32_t *kind) const
{
    const CElement *e = ElementAt(element);
    if (!e)
        return kOutOfRange;
    const std::int32_t res =
        CCollectionBase::GetIndParamOffset(GetItemList(GetMemVersion()), element, param, channel, offset, bit, nullptr);
    if (res == kDone && kind)
        *kind = e->GetIndParamKind(param);
    return res;
}

std::int32_t CLibraryBase::StoredRecord(std::uint16_t entry, const std::uint8_t **record) const
{
    if (entry > m_max)
        return kOutOfRange;
    if (!HasValidData(entry, false))
        return kNoData;
    *record = StorageSlot(entry);
    return *record ? kDone : kNoData;
}

std::int32_t CLibraryBase::ExtractIndParam(std::uint16_t entry, std::uint32_t element, std::uint32_t param,
                                           std::uint32_t channel, std::int32_t *value)
{
    if (value)
        *value = 0;
    if (!m_initialized)
        return kNotAvailable;
    const std::uint8_t *r = nullptr;
    if (const std::int32_t res = StoredRecord(entry, &r))
        return res;
    // A preset keeps the current variant because its image is in that layout. A stored record
    // switches the current variant to its own, and that switch lasts after the call.
    if (!IsPreset(entry) && SetVariant(r[19]) != kDone)
        return kNoData;
    return ExtractIndParamCore(element, param, channel, value, r);
}

std::int32_t CLibraryBase::ReplaceIndParam(std::uint16_t entry, std::uint32_t element, std::uint32_t param,
                                           std::uint32_t channel, std::int32_t value)
{
    if (!m_initialized)
        return kNotAvailable;
    if (entry > m_max)
        return kOutOfRange;
    if (!HasValidData(entry, false) || IsPreset(entry))
        return kNoData;
    std::uint8_t *r = StorageSlot(entry);
    if (SetVariant(r[19]) != kDone)
        return kNoData;
    if (const std::int32_t res = InsertIndParamToBuf(element, param, channel, value, r))
        return res;
    // The changed value lies inside the checksummed record, so the sum is rewritten.
    SetCheckSum(entry);
    return kDone;
}

// --- Mixer-wide switches --------------------------------------------------------------------------

void CLibraryBase::SetCallbackEnable(bool on) { CCollectionBase::SetLibraryCallbacks(m_mixer, on); }
bool CLibraryBase::GetCallbackEnable() const { return CCollectionBase::GetLibraryCallbacks(m_mixer); }
bool CLibraryBase::SetCallbackProc(std::uint32_t mask, CallbackProc proc)
{
    CStackedCallback *cb = m_mixer ? m_mixer->GetCallbacks() : nullptr;
    return cb && cb->SetCallback(mask, proc);
}
// Kept in shared(), so library 0's setting serves every library of the mixer.
void CLibraryBase::SetRecallPlayBufOnly(bool on) { shared().recallPlayBufOnly = on; }
bool CLibraryBase::GetRecallPlayBufOnly() const { return shared().recallPlayBufOnly; }
void CLibraryBase::SetRecallDirtyFlagException(std::uint32_t bits) { CCollectionBase::SetRecallDirtyException(m_mixer, bits); }
std::uint32_t CLibraryBase::GetRecallDirtyFlagException() const { return CCollectionBase::GetRecallDirtyException(m_mixer); }
// The inverse of the exception bits; SetCurrentData masks its delivery with it.
std::uint32_t CLibraryBase::RecallExceptionMask() const { return ~CCollectionBase::GetRecallDirtyException(m_mixer); }
bool CLibraryBase::GetLibRecalling(std::uint16_t *word) const
{
    if (word)
        *word = m_recallingWord;
    return m_recalling;
}

void CLibraryBase::PostEvent(std::uint32_t code, std::uint32_t mask, std::uint32_t entry, std::uint32_t w4,
                             std::uint32_t w5, std::uint32_t w6)
{
    // Nothing is posted while the mixer's library callbacks are off. The event carries this
    // library's number, and the mask also travels in word 7.
    if (!m_mixer || !CCollectionBase::GetLibraryCallbacks(m_mixer))
        return;
    m_mixer->PostEvent(mask, {.event = code, .word2 = m_number, .element = entry, .param = w4, .channel = w5,
                              .word6 = w6, .word7 = mask});
}

std::int32_t CLibraryBase::StatusParam(std::uint32_t param) const
{
    const CElement *e = ElementAt(NS_LibMap::kBackupLibrary);
    // Status values are parameters of the backup library element on channel m_number; a missing
    // element reads as 0.
    return e ? e->GetIndParamCore(m_number, param, kPreviewAutomatic) : 0;
}

void CLibraryBase::PutStatus(std::uint32_t param, std::int32_t value)
{
    if (CElement *e = ElementAt(NS_LibMap::kBackupLibrary))
        e->SetIndParam(m_number, param, value, kAllConsumers, kPreviewAutomatic);
}

void CLibraryBase::SetStatus(std::uint32_t param, std::int32_t value, std::uint32_t mask)
{
    if (CElement *e = ElementAt(NS_LibMap::kBackupLibrary))
        e->SetIndParamAndDirty(m_number, param, value, mask, kPreviewAutomatic);
}

void CLibraryBase::SetForceCurrent(bool on)
{
    ContextRecord &c = m_mixer->Context();
    // The flag lives in the mixer's context, so every library sees the same setting.
    c.flags = on ? (c.flags | kCtxForceCurrent) : (c.flags & ~kCtxForceCurrent);
}

bool CLibraryBase::GetForceCurrent() const
{
    return m_mixer->Context().flags & kCtxForceCurrent;
}

bool CLibraryBase::PreviewSwitch() const
{
    return m_mixer->PreviewSwitchOn();
}

bool CLibraryBase::InPreviewState() const
{
    const CElement *e0 = ElementAt(0);
    return e0 && e0->IsPreviewState();
}

// --- Current data ------------------------------------------------------------------------------

std::int32_t CLibraryBase::GetCurrentData(std::uint16_t variant, std::uint16_t channel, void *buffer,
                                          std::uint32_t size, bool withNumbers)
{
    if (!m_initialized || !Desc().divisor() || !m_work)
        return kNotAvailable;
    if (!buffer)
        return kOutOfRange;
    // The buffer is zeroed before the size check, so even a kBufferTooSmall result leaves size
    // bytes zeroed.
    std::memset(buffer, 0, size);
    if (size < m_slotSize)
        return kBufferTooSmall;
    CElement *title = ElementAt(NS_LibMap::kBackupLibraryTitle);
    CElement *lib = ElementAt(NS_LibMap::kBackupLibrary);
    const bool numbers = IsSceneStore() && withNumbers && title && lib;
    std::int32_t t3 = 0, t4 = 0;
    // For the scene store, title parameters 2 and 3 briefly take the library's now and last
    // numbers so that the collected record carries them. They are put back afterwards, leaving the
    // live title unchanged.
    if (numbers) {
        t3 = title->GetIndParamCore(0, 2, kPreviewCurrent);
        t4 = title->GetIndParamCore(0, 3, kPreviewCurrent);
        title->SetIndParamCore(0, 2, lib->GetIndParamCore(0, Lib::kLibNow, kPreviewAutomatic), kPreviewCurrent);
        title->SetIndParamCore(0, 3, lib->GetIndParamCore(0, Lib::kLibLast, kPreviewAutomatic), kPreviewCurrent);
    }
    const std::int32_t res = CollectParamsToBuffer(variant, channel, buffer, true);
    if (numbers) {
        title->SetIndParamCore(0, 2, t3, kPreviewCurrent);
        title->SetIndParamCore(0, 3, t4, kPreviewCurrent);
    }
    return res;
}

std::int32_t CLibraryBase::SetCurrentData(std::uint16_t variant, std::uint16_t channel, std::uint32_t mask,
                                          const void *record, std::uint32_t size, bool useFilter)
{
    if (!m_initialized || !Desc().divisor() || !m_work)
        return kNotAvailable;
    // Imports into m_work; any nonzero code refuses the record before anything is delivered.
    if (const std::int32_t res = ImportData(record, size, m_work, m_workSize))
        return res;
    // A mix, matrix or stereo channel record only goes to a channel of its own kind.
    if (m_number == kLibOutChannel && m_work[19] != variant)
        return kDifferentKind;
    if (variant >= m_variants.size())
        return kOutOfRange;
    // What is delivered is the corrected copy, never the caller's record.
    RepairRecord(m_work, RecordSizeOf(m_work));

    // m_setting stays true for the whole delivery and the indicator updates that follow.
    m_setting = true;
    // The variant (and with it the deliver filter) first, so that an unfiltered delivery stays unfiltered.
    SetVariant(variant);
    // The filter is saved after the variant switch so that the variant's own filter is what gets
    // restored at the end.
    const DeliverFilter filter = m_filter;
    if (!useFilter)
        m_filter = nullptr;
    const bool recalling = m_mixer->GetRecalling();
    // The delivery runs as a recall, with the recall procedures called before and after it; the
    // mixer's earlier recalling state is restored afterwards.
    m_mixer->SetRecalling(true);
    LibParamRec rec{variant, channel, kCurrentData, m_work[19], m_work};
    RunRecallProc(false, &rec, mask, false, useFilter);
    const std::int32_t res = DeliverParamsFromBuffer(variant, channel, mask & RecallExceptionMask(), m_work,
                                                     useFilter);
    RunRecallProc(true, &rec, mask, false, useFilter);
    m_mixer->SetRecalling(recalling);
    m_filter = filter;

    // Summary indicators: any LCR on among the inputs, among the mixes.
    if (CElement *ind = ElementAt(NS_LibMap::kBackupIndicator)) {
        const std::uint32_t lcr[2] = {NS_LibMap::kInputLCR, NS_LibMap::kMixLCR};
        for (std::uint32_t k = 0; k < 2; ++k) {
            // Each indicator channel k starts at 0 and becomes 1 at the first channel whose LCR is
            // on.
            ind->SetIndParamAndDirty(k, 0, 0, mask, kPreviewAutomatic);
            if (const CElement *e = ElementAt(lcr[k])) {
                for (std::uint32_t c = 0; c < e->GetNumChannels(); ++c) {
                    if (e->GetIndParamCore(c, NS_LibMap::P_kInputLCR::kLCROn, kPreviewAutomatic)) {
                        ind->SetIndParamAndDirty(k, 0, 1, mask, kPreviewAutomatic);
                        break;
                    }
                }
            }
        }
    }
    // The post-recall procedures skip data applied from a buffer: the audible states follow it here.
    if (const auto activeOn = m_mixer->GetTables().activeOnProc)
        activeOn(m_mixer->GetElements(), mask);
    if (IsSceneStore()) {
        CElement *title = ElementAt(NS_LibMap::kBackupLibraryTitle);
        if (title) {
            const std::uint32_t v3 = std::uint32_t(title->GetIndParamCore(0, 2, kPreviewAutomatic));
            // Values below 501 in parameter 2 or 3 are moved into the now and last status, and the
            // title parameter is then overwritten with a fixed word. For parameter 2, that word
            // depends on parameters 0 and 1.
            if (v3 < 501) {
                SetStatus(Lib::kLibNow, std::int32_t(v3), mask);
                const bool initial = std::uint32_t(title->GetIndParamCore(0, 0, kPreviewAutomatic)) == 0x496E6974u
                                     && std::uint32_t(title->GetIndParamCore(0, 1, kPreviewAutomatic)) == 0x69616C20u;
                title->SetIndParamAndDirty(0, 2, initial ? 0x44617461 : 0x20202020, mask, kPreviewAutomatic);
            }
            const std::uint32_t v4 = std::uint32_t(title->GetIndParamCore(0, 3, kPreviewAutomatic));
            if (v4 < 501) {
                SetStatus(Lib::kLibLast, std::int32_t(v4), mask);
                title->SetIndParamAndDirty(0, 3, 0x20202020, mask, kPreviewAutomatic);
            }
        }
    }
    // The event names the current data as its entry and carries the variant and channel.
    PostEvent(kEvCurrentData, mask, kCurrentData, variant, channel);
    m_setting = false;
    return res;
}
