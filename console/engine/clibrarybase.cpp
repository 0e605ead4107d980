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

constexpr const char kNoDataTitle[] = "[   No Data!   ]";
constexpr std::uint32_t kAreaScene = 0x80000000u;
constexpr std::uint32_t kAreaLibrary = 0x90000000u;
constexpr std::uint32_t kAreaWork = 0x08000000u;

// Sizes of the procedure tables (entry 0 is a placeholder).
constexpr std::uint32_t kPreStoreProcs = NS_CollectionDesc::kLastPreStoreProc + 1;
constexpr std::uint32_t kPostStoreProcs = NS_CollectionDesc::kLastPostStoreProc + 1;
constexpr std::uint32_t kPreRecallProcs = NS_CollectionDesc::kLastPreRecallProc + 1;
constexpr std::uint32_t kPostRecallProcs = NS_CollectionDesc::kLastPostRecallProc + 1;
constexpr std::uint32_t kDeliverFilters = NS_CollectionDesc::kLastDeliverFilter + 1;

std::uint32_t valueSize(std::uint32_t kind) { return kind & 0x7F; }
std::uint32_t alignTo(std::uint32_t off, std::uint32_t size) { return size > 1 ? (off + size - 1) / size * size : off; }

std::int32_t readValue(const std::uint8_t *p, std::uint32_t kind, std::uint32_t bit)
{
    switch (kind) {
    case 0x00: return (p[0] >> bit) & 1;
    case 0x01: return p[0];
    case 0x81: return std::int8_t(p[0]);
    case 0x02: return getItem16(p);
    case 0x82: return std::int16_t(getItem16(p));
    case 0x04: case 0x84: return std::int32_t(getItem32(p));
    default: return 0;
    }
}

void writeValue(std::uint8_t *p, std::uint32_t kind, std::uint32_t bit, std::int32_t v)
{
    switch (kind) {
    case 0x00:
        p[0] = std::uint8_t(v & 1 ? p[0] | (1u << bit) : p[0] & ~(1u << bit));
        break;
    case 0x01: case 0x81: p[0] = std::uint8_t(v); break;
    case 0x02: case 0x82: setItem16(p, std::uint16_t(v)); break;
    case 0x04: case 0x84: setItem32(p, std::uint32_t(v)); break;
    default: break;
    }
}

bool knownKind(std::uint32_t kind)
{
    return kind == 0 || kind == 1 || kind == 2 || kind == 4 || kind == 0x81 || kind == 0x82 || kind == 0x84;
}

// 16 characters of `src` into `dst`, blanks after a terminator.
void copyTitle(std::uint8_t *dst, const char *src)
{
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
    CLibraryBase **libs = m_mixer ? m_mixer->GetLibraries() : nullptr;
    return libs && libs[0] ? libs[0]->m_shared : m_shared;
}

const CLibraryBase::Shared &CLibraryBase::shared() const
{
    CLibraryBase **libs = m_mixer ? m_mixer->GetLibraries() : nullptr;
    return libs && libs[0] ? libs[0]->m_shared : m_shared;
}

CElement *CLibraryBase::Element(std::uint32_t n) const
{
    return m_mixer ? m_mixer->GetElement(n) : nullptr;
}

const VersionEntry *CLibraryBase::VersionRow(std::uint16_t variant) const
{
    if (!m_mixer || variant >= m_variants.size())
        return nullptr;
    const CollectionDescView d{m_variants[variant].desc};
    const auto *rows = static_cast<const VersionEntry *const *>(m_mixer->GetTables().versionTable);
    if (rows && d.versionRow() < kVersionTableRows && rows[d.versionRow()])
        return rows[d.versionRow()];
    // Tables without the library rows fall back to the built-in ones.
    return d.versionRow() < kLibraryVersionRows ? gLibraryVersionRows[d.versionRow()] : nullptr;
}

std::uint8_t CLibraryBase::GetOptions() const
{
    return m_variants.empty() ? 0 : CollectionDescView{m_variants[0].desc}.options();
}

const std::vector<std::uint32_t> &CLibraryBase::GetItemOffsets(std::uint16_t variant) const
{
    static const std::vector<std::uint32_t> none;
    return variant < m_variants.size() ? m_variants[variant].offsets : none;
}

std::uint32_t CLibraryBase::SizeItems(const ItemList *items, std::vector<std::uint32_t> *offsets) const
{
    if (!items)
        return 0;
    std::uint32_t off = 0, pending = 0;
    const std::uint32_t n = itemCount(items);
    if (offsets)
        offsets->assign(n, 0);
    for (std::uint32_t i = 0; i < n; ++i) {
        const CollectionItem &it = itemAt(items, i);
        const CElement *e = Element(it.element);
        std::uint32_t count = it.channels;
        if ((it.flags & NS_CollectionItem::kModeMask) == NS_CollectionItem::kModeBank && e) {
            const std::uint32_t div = CollectionDescView{m_variants[m_variant].desc}.divisor();
            count = div ? e->GetNumChannels() / div : 0;
        }
        bool first = true;
        for (std::uint32_t p = it.firstParam; e && p <= it.lastParam; ++p) {
            const std::uint32_t kind = e->GetIndParamKind(p);
            if (pending) {
                ++off;
                pending = 0;
            }
            if (kind == 0) {
                if (first && offsets)
                    (*offsets)[i] = off;
                off += count / 8;
                pending = count % 8;
            } else {
                off = alignTo(off, valueSize(kind));
                if (first && offsets)
                    (*offsets)[i] = off;
                off += count * valueSize(kind);
            }
            first = false;
        }
        if (first && offsets)
            (*offsets)[i] = off;
        if (pending) {
            ++off;
            pending = 0;
        }
    }
    return (off + 1) & ~1u;
}

std::int32_t CLibraryBase::Initialize(CMixerMemory *mixer, const std::uint32_t *descriptor, std::uint16_t index)
{
    if (!mixer || !descriptor)
        return kNotAvailable;
    m_mixer = mixer;
    m_descriptor = descriptor;
    m_index = index;
    m_min = std::uint16_t(descriptor[0] >> 16);
    m_max = std::uint16_t(descriptor[0]);
    m_roMax = std::uint16_t(descriptor[1] >> 16);
    const std::uint16_t count = std::uint16_t(descriptor[1]);
    if (m_max < m_min || m_roMax > m_max || count == 0)
        return kOutOfRange;

    m_variants.assign(count, Variant{});
    m_slotSize = 0;
    for (std::uint16_t v = 0; v < count; ++v) {
        Variant &var = m_variants[v];
        var.desc = descriptor + 2 + kCollectionDescWords * v;
        m_variant = v;
        const VersionEntry *row = VersionRow(v);
        const CollectionDescView d{var.desc};
        var.items = row && d.memVersion() <= d.highestVersion() ? row[d.memVersion()].list : nullptr;
        var.size = SizeItems(var.items, &var.offsets);
        m_slotSize = std::max(m_slotSize, var.size);
    }
    m_variant = 0;
    const CollectionDescView d0{m_variants[0].desc};
    const TableGlobal &t = mixer->GetTables();
    m_filter = d0.deliverFilter() >= 1 && d0.deliverFilter() < kDeliverFilters && t.deliverFilters
                   ? t.deliverFilters[d0.deliverFilter()] : nullptr;

    // Entry storage, then the undo, edit, work and validity buffers.
    const std::uint32_t slotCount = std::uint32_t(m_max - m_roMax + 1);
    const std::uint32_t slotWords = (m_slotSize + 3) / 4;
    auto work = [&](std::uint32_t bytes) {
        auto *p = static_cast<std::uint8_t *>(mixer->AllocateMemory((bytes + 3) / 4, 2, kAreaWork));
        if (p)
            std::memset(p, 0, (bytes + 3) / 4 * 4);
        return p;
    };
    m_storage = static_cast<std::uint8_t *>(
        mixer->AllocateMemory(slotCount * m_slotSize, 0, (d0.options() & kOptSceneArea) ? kAreaScene : kAreaLibrary));
    if (m_storage)
        std::memset(m_storage, 0, std::size_t(slotCount) * m_slotSize);
    const std::uint8_t opt = d0.options();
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
        m_sort = work((std::uint32_t(m_max - m_min) * 2 + 2));
        m_edit[0] = work(slotWords * 4);
        m_edit[1] = work(slotWords * 4);
        SetStatus(Lib::kLibEditUndoNum, 0, kAllConsumers);
    }
    m_work = work(slotWords * 4);
    m_valid = work((std::uint32_t(m_max) + 8) / 8);
    if (d0.extraSize())
        m_extra = work(d0.extraSize());

    PutStatus(Lib::kLibUndoStatus, 0);
    PutStatus(Lib::kLibEditUndoStatus, 0);
    m_initialized = m_storage && m_work && m_valid;
    InitSortTable();
    return m_initialized ? kDone : kNotAvailable;
}

std::uint32_t CLibraryBase::GetDataSize(std::uint16_t variant) const
{
    return variant < m_variants.size() ? m_variants[variant].size : 0;
}

std::int32_t CLibraryBase::SetVariant(std::uint16_t variant)
{
    if (variant >= m_variants.size())
        return kOutOfRange;
    m_variant = variant;
    return kDone;
}

std::uint8_t CLibraryBase::GetVariantFromBuffer(const void *record)
{
    return static_cast<const std::uint8_t *>(record)[19];
}

std::int32_t CLibraryBase::GetVariant(std::uint16_t entry, std::uint16_t *variant) const
{
    if (!m_initialized)
        return kNotAvailable;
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

std::uint16_t CLibraryBase::GetRawLibIndex(std::uint16_t n) const
{
    if (!m_sort || n <= m_roMax || n > m_max || n < m_min)
        return n;
    return SortAt(n - m_min);
}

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

std::uint32_t CLibraryBase::RecordSizeOf(const std::uint8_t *record) const
{
    return record && record[19] < m_variants.size() ? m_variants[record[19]].size : 0;
}

bool CLibraryBase::RecordChecksumOk(const std::uint8_t *record, std::uint32_t size) const
{
    if (!record || size < 8)
        return false;
    const std::uint32_t at = (size & ~3u) - 4;
    return mem_CalcCheckSumLong(record, size) == getItem32(record + at);
}

void CLibraryBase::WriteChecksum(std::uint8_t *record, std::uint32_t size)
{
    if (record && size >= 8)
        setItem32(record + (size & ~3u) - 4, mem_CalcCheckSumLong(record, size));
}

std::uint32_t CLibraryBase::CalcCheckSum(std::uint16_t index, std::uint32_t size) const
{
    const std::uint8_t *r = Slot(index);
    return r && size <= m_slotSize ? mem_CalcCheckSumLong(r, size) : 0;
}

std::int32_t CLibraryBase::SetCheckSum(std::uint16_t index, std::uint32_t sum, std::uint32_t size)
{
    if (index > m_max)
        return kOutOfRange;
    if (IsPreset(index) || size < 8 || size > m_slotSize)
        return kDone;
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
    WriteChecksum(r, RecordSizeOf(r));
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
    return r && size <= m_slotSize && RecordChecksumOk(r, size);
}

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
        const bool v = n <= m_roMax || HasValidData(std::uint16_t(n), true);
        m_valid[idx >> 3] = std::uint8_t(v ? m_valid[idx >> 3] | (1u << (idx & 7)) : m_valid[idx >> 3] & ~(1u << (idx & 7)));
    }
}

bool CLibraryBase::GetValidCache(std::uint16_t entry) const
{
    if (!m_valid || entry > m_max)
        return false;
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
    if (!full)
        return GetValidCache(entry);
    const std::uint8_t *r = StorageSlot(entry);
    if (!r)
        return false;
    // Judged by the variant the record's own variant byte names.
    const std::uint8_t v = r[19];
    return v < m_variants.size() && RecordChecksumOk(r, m_variants[v].size);
}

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
    const auto *r = static_cast<const std::uint8_t *>(record);
    if (!r || size < kHeaderSize + 4)
        return kWrongSize;
    const std::uint8_t variant = r[19];
    if (variant >= m_variants.size())
        return kDifferentKind;
    const CollectionDescView d{m_variants[variant].desc};
    const std::uint16_t version = getItem16(r + 16);
    const VersionEntry *row = VersionRow(variant);
    if (version > d.highestVersion() || !row || !row[version].list)
        return kWrongVersion;
    if (!RecordChecksumOk(r, size))
        return kNoData;
    if (version != d.memVersion())
        return kWrongVersion; // no older versions of library records exist
    if (size != m_variants[variant].size)
        return kWrongSize;
    return kDone;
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
    if (!force && HasValidData(entry, false) && GetProtect(entry))
        return kProtected;
    if (const std::int32_t res = CheckRecord(record, size))
        return res;
    std::uint8_t *slot = StorageSlot(entry);
    std::memcpy(slot, record, size);
    std::memset(slot + size, 0, m_slotSize - size);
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
    std::memmove(Slot(to), src, IsPreset(from) ? m_variants[m_variant].size : m_slotSize);
    return kDone;
}

// --- Titles, protection, attributes ------------------------------------------------------------------

bool CLibraryBase::GetProtect(std::uint16_t entry) const
{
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
    WriteChecksum(r, RecordSizeOf(r));
    PostEvent(kEvProtect, mask, entry, on ? 1 : 0);
    return kDone;
}

std::int32_t CLibraryBase::GetTitle(std::uint16_t entry, char *out) const
{
    if (!out)
        return kOutOfRange;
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
    if (size)
        WriteChecksum(m_storeUndo, size);
    PostEvent(kEvTitle, mask, std::uint32_t(StatusParam(Lib::kLibStoreUndoNum)));
    return kDone;
}

std::int32_t CLibraryBase::GetVersion(std::uint16_t index, std::uint16_t *out) const
{
    if (index > m_max)
        return kOutOfRange;
    const std::uint8_t *r = Slot(index);
    if (out)
        *out = r ? getItem16(r + 16) : 0;
    return kDone;
}

std::int32_t CLibraryBase::SetVersion(std::uint16_t index, std::uint16_t value)
{
    if (index > m_max)
        return kOutOfRange;
    if (IsPreset(index))
        return kNotAvailable;
    std::uint8_t *r = Slot(index);
    setItem16(r + 16, value);
    WriteChecksum(r, m_variants[m_variant].size);
    return kDone;
}

std::int32_t CLibraryBase::GetLibAttribute(std::uint16_t index, std::uint8_t *out) const
{
    if (index > m_max)
        return kOutOfRange;
    const std::uint8_t *r = Slot(index);
    if (out)
        *out = r ? (r[18] & 1) : 0;
    return kDone;
}

std::int32_t CLibraryBase::SetLibAttribute(std::uint16_t index, std::uint8_t value)
{
    if (index > m_max)
        return kOutOfRange;
    if (IsPreset(index))
        return kNotAvailable;
    std::uint8_t *r = Slot(index);
    r[18] = std::uint8_t((r[18] & ~1) | (value & 1));
    WriteChecksum(r, m_variants[m_variant].size);
    return kDone;
}

std::int32_t CLibraryBase::GetNumberString(std::uint16_t entry, char *out) const
{
    if (!m_initialized)
        return kNotAvailable;
    if (entry > m_max || !out)
        return kOutOfRange;
    // The entry's own number, as the title lines of name files show it.
    const std::uint32_t d = entry % 1000;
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
    std::memset(out, 0, kTitleSize + 1);
    if (const CElement *e = Element(NS_LibMap::kBackupLibraryTitle))
        e->GetString(m_index, 0, 3, out);
    out[kTitleSize] = 0;
}

void CLibraryBase::SetCurrentTitle(const char *title, std::uint32_t mask)
{
    if (!title)
        return;
    std::uint8_t t[kTitleSize];
    copyTitle(t, title);
    if (CElement *e = Element(NS_LibMap::kBackupLibraryTitle))
        e->SetString(m_index, 0, 3, reinterpret_cast<const char *>(t), mask);
}

std::int32_t CLibraryBase::SetBufferCheckSum(void *record) const
{
    auto *r = static_cast<std::uint8_t *>(record);
    if (!r || reinterpret_cast<std::uintptr_t>(r) & 3)
        return kNotAvailable;
    const std::uint32_t size = RecordSizeOf(r);
    if (!size)
        return kOutOfRange;
    WriteChecksum(r, size);
    return kDone;
}

std::int32_t CLibraryBase::CheckBufferCheckSum(const void *record) const
{
    const auto *r = static_cast<const std::uint8_t *>(record);
    if (!r || reinterpret_cast<std::uintptr_t>(r) & 3)
        return kNotAvailable;
    return RecordChecksumOk(r, RecordSizeOf(r)) ? kDone : kNoData;
}

std::int32_t CLibraryBase::SetBufferTitle(void *record, const char *title) const
{
    auto *r = static_cast<std::uint8_t *>(record);
    if (!r || !title || reinterpret_cast<std::uintptr_t>(r) & 3)
        return kNotAvailable;
    copyTitle(r, title);
    return SetBufferCheckSum(r);
}

std::int32_t CLibraryBase::GetBufferTitle(const void *record, char *out) const
{
    const std::int32_t res = CheckBufferCheckSum(record);
    if (res)
        return res;
    std::memcpy(out, record, kTitleSize);
    out[kTitleSize] = 0;
    return kDone;
}

std::int32_t CLibraryBase::SetBufferProtect(void *record, bool on) const
{
    auto *r = static_cast<std::uint8_t *>(record);
    if (!r || reinterpret_cast<std::uintptr_t>(r) & 3)
        return kNotAvailable;
    r[18] = std::uint8_t(on ? r[18] | 1 : r[18] & ~1);
    return SetBufferCheckSum(r);
}

bool CLibraryBase::GetBufferProtect(const void *record) const
{
    if (CheckBufferCheckSum(record) != kDone)
        return false;
    return static_cast<const std::uint8_t *>(record)[18] & 1;
}

// --- Collecting and delivering ----------------------------------------------------------------------

std::uint32_t CLibraryBase::ReadState(const CElement *e) const
{
    return e->IsPreviewState() && !m_mixer->GetInitializing() ? kPreviewPreview : kPreviewCurrent;
}

std::int32_t CLibraryBase::CollectCore(std::uint16_t bank, std::uint8_t *buffer, bool current) const
{
    const Variant &var = m_variants[m_variant];
    if (!var.items)
        return kOutOfRange;
    const CollectionDescView d{var.desc};
    const std::uint32_t n = itemCount(var.items);
    for (std::uint32_t i = 0; i < n; ++i) {
        const CollectionItem &it = itemAt(var.items, i);
        const CElement *e = Element(it.element);
        if (!e)
            continue;
        const bool cur = current || (it.flags & NS_CollectionItem::kCurrent);
        const std::uint32_t state = ReadState(e);
        const std::uint16_t mode = it.flags & NS_CollectionItem::kModeMask;
        const std::uint32_t start = mode == NS_CollectionItem::kModeNumber ? bank : mode == NS_CollectionItem::kModeSlot ? d.slotChannel() : 0;
        const std::uint32_t count = it.channels;
        const bool whole = mode != NS_CollectionItem::kModeBank && start == 0 && count == e->GetNumChannels();
        std::uint32_t off = var.offsets[i];
        std::uint32_t pending = 0;
        for (std::uint32_t p = it.firstParam; p <= it.lastParam; ++p) {
            const std::uint32_t kind = e->GetIndParamKind(p);
            if (pending) {
                ++off;
                pending = 0;
            }
            const std::uint32_t sz = valueSize(kind);
            off = alignTo(off, sz);
            const std::uint32_t bytes = kind == 0 ? (count + 7) / 8 : count * sz;
            if (whole && cur) {
                if (const std::uint8_t *src = e->GetCurrentParamPtr(p, state))
                    std::memcpy(buffer + off, src, bytes);
            } else {
                for (std::uint32_t c = 0; c < count; ++c) {
                    const std::uint32_t ch = start + c;
                    const std::int32_t v = cur ? e->GetIndParamCore(ch, p, state) : e->GetIndParamDefault(ch, p);
                    if (kind == 0) {
                        if ((c & 7) == 0)
                            buffer[off + c / 8] = 0;
                        writeValue(buffer + off + c / 8, 0, c & 7, v);
                    } else {
                        writeValue(buffer + off + c * sz, kind, 0, v);
                    }
                }
            }
            if (kind == 0) {
                off += count / 8;
                pending = count % 8;
            } else {
                off += count * sz;
            }
        }
    }
    return kDone;
}

std::int32_t CLibraryBase::DeliverCore(std::uint16_t bank, std::uint32_t mask, const std::uint8_t *buffer)
{
    const Variant &var = m_variants[m_variant];
    const CollectionDescView d{var.desc};
    const std::uint16_t version = getItem16(buffer + 16);
    const VersionEntry *row = VersionRow(m_variant);
    if (version > d.highestVersion() || !row || !row[version].list)
        return kWrongVersion;
    const ItemList *items = row[version].list;
    std::vector<std::uint32_t> offsets;
    const std::vector<std::uint32_t> *offs = &var.offsets;
    if (items != var.items) {
        SizeItems(items, &offsets);
        offs = &offsets;
    }
    mem_LcdPopupCancel();
    const bool groupPair = m_mixer->GetGroupPairEnable();
    const bool linkOff = d.options() & kOptSceneArea;
    CElement **elements = m_mixer->GetElements();
    const bool flip = CCollectionBase::GetFlipBalance(m_mixer);
    const std::uint32_t n = itemCount(items);
    for (std::uint32_t i = 0; i < n; ++i) {
        const CollectionItem &it = itemAt(items, i);
        CElement *e = Element(it.element);
        if (!e || !(it.flags & NS_CollectionItem::kDeliver))
            continue;
        const std::uint32_t state = ReadState(e);
        const std::uint16_t mode = it.flags & NS_CollectionItem::kModeMask;
        const std::uint32_t start = mode == NS_CollectionItem::kModeNumber ? bank : mode == NS_CollectionItem::kModeSlot ? d.slotChannel() : 0;
        const std::uint32_t count = it.channels;
        const std::uint32_t chans = e->GetNumChannels();
        const bool whole = mode != NS_CollectionItem::kModeBank && start == 0 && count == chans;
        const bool flipItem = flip && (it.element == NS_LibMap::kMatrixBalance || it.element == NS_LibMap::kStereoBalance);
        if (linkOff)
            m_mixer->SetGroupPairEnableAll(false);
        e->SetCheckPass(true);
        std::uint32_t off = (*offs)[i];
        std::uint32_t pending = 0;
        for (std::uint32_t p = it.firstParam; p <= it.lastParam; ++p) {
            const std::uint32_t kind = e->GetIndParamKind(p);
            if (pending) {
                ++off;
                pending = 0;
            }
            const std::uint32_t sz = valueSize(kind);
            off = alignTo(off, sz);
            const std::uint32_t bytes = kind == 0 ? (count + 7) / 8 : count * sz;
            bool skip = !knownKind(kind);
            if (!skip && whole && !(flipItem && (kind & 0x80))) {
                // Unchanged blocks are skipped whole.
                const std::uint8_t *cur = e->GetCurrentParamPtr(p, state);
                skip = cur && std::memcmp(cur, buffer + off, bytes) == 0;
            }
            for (std::uint32_t c = 0; !skip && c < count; ++c) {
                const std::uint32_t ch = start + c;
                if (ch >= chans)
                    break;
                const std::int32_t v = kind == 0 ? readValue(buffer + off + c / 8, 0, c & 7)
                                                 : readValue(buffer + off + c * sz, kind, 0);
                const std::uint32_t target = flipItem && (kind & 0x80) ? (ch ^ 1) : ch;
                if (target >= chans || e->GetIndParamCore(ch, p, state) == v)
                    continue;
                if (m_filter && !m_filter(elements, it.element, p, target, 0))
                    continue;
                e->SetIndParamAndDirty(target, p, v, mask, state);
            }
            if (kind == 0) {
                off += count / 8;
                pending = count % 8;
            } else {
                off += count * sz;
            }
        }
        e->SetCheckPass(false);
        if (linkOff)
            m_mixer->SetGroupPairEnableAll(groupPair);
    }
    return kDone;
}

std::int32_t CLibraryBase::CollectParamsToBuffer(std::uint16_t variant, std::uint16_t channel, void *buffer, bool current)
{
    if (!m_initialized)
        return kNotAvailable;
    if (!buffer)
        return kOutOfRange;
    if (const std::int32_t res = SetVariant(variant))
        return res;
    auto *b = static_cast<std::uint8_t *>(buffer);
    std::memset(b, 0, m_slotSize);
    const std::int32_t res = CollectCore(channel, b, current);
    setItem16(b + 16, CollectionDescView{m_variants[variant].desc}.memVersion());
    b[19] = std::uint8_t(variant);
    WriteChecksum(b, m_variants[variant].size);
    return res;
}

std::int32_t CLibraryBase::CollectParams(std::uint16_t variant, std::uint16_t channel, std::uint16_t index)
{
    if (!m_initialized)
        return kNotAvailable;
    if (index > m_max || IsPreset(index))
        return kOutOfRange;
    return CollectParamsToBuffer(m_variant, channel, Slot(index), false);
}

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
    if (!m_skipChecksum && !RecordChecksumOk(r, m_variants[m_variant].size))
        return kNoData;
    if (!enable) {
        SetLibParamDirty(channel, mask);
        return kDone;
    }
    return DeliverCore(channel, mask, r);
}

std::int32_t CLibraryBase::DeliverParamsFromBuffer(std::uint16_t variant, std::uint16_t channel, std::uint32_t mask,
                                                   const void *buffer, bool)
{
    if (!m_initialized)
        return kNotAvailable;
    if (!buffer)
        return kOutOfRange;
    if (const std::int32_t res = SetVariant(variant))
        return res;
    const bool recalling = m_mixer->GetRecalling();
    m_mixer->SetRecalling(true);
    const std::int32_t res = DeliverCore(channel, mask, static_cast<const std::uint8_t *>(buffer));
    m_mixer->SetRecalling(recalling);
    return res;
}

void CLibraryBase::SetLibParamDirty(std::uint16_t channel, std::uint32_t mask)
{
    if (!m_initialized || !mask)
        return;
    const Variant &var = m_variants[m_variant];
    const CollectionDescView d{var.desc};
    for (std::uint32_t i = 0; i < itemCount(var.items); ++i) {
        const CollectionItem &it = itemAt(var.items, i);
        CElement *e = Element(it.element);
        if (!e || !(it.flags & NS_CollectionItem::kDeliver))
            continue;
        const std::uint16_t mode = it.flags & NS_CollectionItem::kModeMask;
        const std::uint32_t start = mode == NS_CollectionItem::kModeNumber ? channel : mode == NS_CollectionItem::kModeSlot ? d.slotChannel() : 0;
        const std::uint32_t state = ReadState(e);
        for (std::uint32_t p = it.firstParam; p <= it.lastParam; ++p)
            for (std::uint32_t c = start; c < start + it.channels && c < e->GetNumChannels(); ++c)
                e->SetIndParamDirtyCore(c, p, mask, state);
    }
}

std::int32_t CLibraryBase::GetIndParamOffset(std::uint32_t element, std::uint32_t param, std::uint32_t channel,
                                             std::uint32_t *offset, std::uint32_t *bit, std::uint32_t *kind) const
{
    const Variant &var = m_variants[m_variant];
    for (std::uint32_t i = 0; var.items && i < itemCount(var.items); ++i) {
        const CollectionItem &it = itemAt(var.items, i);
        if (it.element != element || param < it.firstParam || param > it.lastParam || channel >= it.channels)
            continue;
        const CElement *e = Element(element);
        if (!e)
            return kOutOfRange;
        std::uint32_t off = var.offsets[i], pending = 0;
        for (std::uint32_t p = it.firstParam; p <= param; ++p) {
            const std::uint32_t k = e->GetIndParamKind(p);
            if (pending) {
                ++off;
                pending = 0;
            }
            off = alignTo(off, valueSize(k));
            if (p == param) {
                if (offset) *offset = k == 0 ? off + channel / 8 : off + channel * valueSize(k);
                if (bit) *bit = k == 0 ? channel & 7 : 0;
                if (kind) *kind = k;
                return kDone;
            }
            if (k == 0) {
                off += it.channels / 8;
                pending = it.channels % 8;
            } else {
                off += it.channels * valueSize(k);
            }
        }
    }
    return kOutOfRange;
}

std::int32_t CLibraryBase::ExtractIndParam(std::uint16_t entry, std::uint32_t element, std::uint32_t param,
                                           std::uint32_t channel, std::int32_t *value)
{
    if (value)
        *value = 0;
    if (!m_initialized)
        return kNotAvailable;
    if (entry > m_max)
        return kOutOfRange;
    if (!HasValidData(entry, false))
        return kNoData;
    const std::uint8_t *r = StorageSlot(entry);
    if (!r)
        return kNoData;
    if (!IsPreset(entry) && SetVariant(r[19]) != kDone)
        return kNoData;
    std::uint32_t off = 0, bit = 0, kind = 0;
    if (const std::int32_t res = GetIndParamOffset(element, param, channel, &off, &bit, &kind))
        return res;
    if (value)
        *value = readValue(r + off, kind, bit);
    return kDone;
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
    std::uint32_t off = 0, bit = 0, kind = 0;
    if (const std::int32_t res = GetIndParamOffset(element, param, channel, &off, &bit, &kind))
        return res;
    const std::int32_t old = readValue(r + off, kind, bit);
    if (kind == 0) {
        if ((old != 0) == (value != 0))
            return kUnchanged;
    } else {
        std::uint8_t probe[4] = {};
        writeValue(probe, kind, 0, value);
        if (readValue(probe, kind, 0) == old)
            return kUnchanged;
    }
    writeValue(r + off, kind, bit, value);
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
void CLibraryBase::SetRecallPlayBufOnly(bool on) { shared().recallPlayBufOnly = on; }
bool CLibraryBase::GetRecallPlayBufOnly() const { return shared().recallPlayBufOnly; }
void CLibraryBase::SetRecallDirtyFlagException(std::uint32_t bits) { CCollectionBase::SetRecallDirtyException(m_mixer, bits); }
std::uint32_t CLibraryBase::GetRecallDirtyFlagException() const { return CCollectionBase::GetRecallDirtyException(m_mixer); }
std::uint32_t CLibraryBase::RecallExceptionMask() const { return ~CCollectionBase::GetRecallDirtyException(m_mixer); }
void CLibraryBase::SetFlipBalanceCh(bool on)
{
    // The switch lives in the mixer; any collection sets it for all.
    CCollectionBase **cols = m_mixer ? m_mixer->GetCollections() : nullptr;
    if (cols && cols[0])
        cols[0]->SetFlipBalanceCh(on);
}

bool CLibraryBase::GetLibRecalling(std::uint16_t *word) const
{
    if (word)
        *word = m_recallingWord;
    return m_recalling;
}

void CLibraryBase::PostEvent(std::uint32_t code, std::uint32_t mask, std::uint32_t entry, std::uint32_t w4,
                             std::uint32_t w5, std::uint32_t w6)
{
    if (!m_mixer || !CCollectionBase::GetLibraryCallbacks(m_mixer))
        return;
    CallbackParams p;
    p.event = code;
    p.word2 = m_index;
    p.element = entry;
    p.param = w4;
    p.channel = w5;
    p.word6 = w6;
    p.word7 = mask;
    m_mixer->PostEvent(mask, p);
}

std::int32_t CLibraryBase::StatusParam(std::uint32_t param) const
{
    const CElement *e = Element(NS_LibMap::kBackupLibrary);
    return e ? e->GetIndParamCore(m_index, param, kPreviewAutomatic) : 0;
}

void CLibraryBase::PutStatus(std::uint32_t param, std::int32_t value)
{
    if (CElement *e = Element(NS_LibMap::kBackupLibrary))
        e->SetIndParam(m_index, param, value, kAllConsumers, kPreviewAutomatic);
}

void CLibraryBase::SetStatus(std::uint32_t param, std::int32_t value, std::uint32_t mask)
{
    if (CElement *e = Element(NS_LibMap::kBackupLibrary))
        e->SetIndParamAndDirty(m_index, param, value, mask, kPreviewAutomatic);
}

void CLibraryBase::RunPreStore(LibParamRec *rec, std::uint32_t mask)
{
    const std::uint16_t i = Desc().preStore();
    const StoreProc *t = m_mixer->GetTables().preStoreProcs;
    if (i && i < kPreStoreProcs && t && t[i])
        t[i](m_mixer->GetElements(), rec, mask);
}

void CLibraryBase::RunPostStore(LibParamRec *rec, std::uint32_t mask)
{
    const std::uint16_t i = Desc().postStore();
    const StoreProc *t = m_mixer->GetTables().postStoreProcs;
    if (i && i < kPostStoreProcs && t && t[i])
        t[i](m_mixer->GetElements(), rec, mask);
}

void CLibraryBase::RunPreRecall(LibParamRec *rec, std::uint32_t mask, bool undo, bool second)
{
    const std::uint16_t i = Desc().preRecall();
    const RecallProc *t = m_mixer->GetTables().preRecallProcs;
    if (i && i < kPreRecallProcs && t && t[i])
        t[i](m_mixer->GetElements(), rec, mask, undo, second);
}

void CLibraryBase::RunPostRecall(LibParamRec *rec, std::uint32_t mask, bool undo, bool second)
{
    const std::uint16_t i = Desc().postRecall();
    const RecallProc *t = m_mixer->GetTables().postRecallProcs;
    if (i && i < kPostRecallProcs && t && t[i])
        t[i](m_mixer->GetElements(), rec, mask, undo, second);
}

void CLibraryBase::SetForceCurrent(bool on)
{
    ContextRecord &c = m_mixer->Context();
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
    const CElement *e0 = Element(0);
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
    std::memset(buffer, 0, size);
    if (size < m_slotSize)
        return kBufferTooSmall;
    CElement *title = Element(NS_LibMap::kBackupLibraryTitle);
    CElement *lib = Element(NS_LibMap::kBackupLibrary);
    const bool numbers = IsSceneStore() && withNumbers && title && lib;
    std::int32_t t3 = 0, t4 = 0;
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
    if (const std::int32_t res = CheckRecord(record, size))
        return res;
    // A mix, matrix or stereo channel record only goes to a channel of its own kind.
    if (m_index == kLibOutChannel && static_cast<const std::uint8_t *>(record)[19] != variant)
        return kDifferentKind;
    std::memcpy(m_work, record, size);
    std::memset(m_work + size, 0, m_slotSize - size);

    m_settingCurrentData = true;
    const DeliverFilter filter = m_filter;
    if (!useFilter)
        m_filter = nullptr;
    const bool recalling = m_mixer->GetRecalling();
    m_mixer->SetRecalling(true);
    LibParamRec rec{variant, channel, kCurrentData, m_work[19], m_work};
    SetVariant(variant);
    RunPreRecall(&rec, mask, false, useFilter);
    const std::int32_t res = DeliverParamsFromBuffer(variant, channel, mask & RecallExceptionMask(), m_work,
                                                     useFilter);
    RunPostRecall(&rec, mask, false, useFilter);
    m_mixer->SetRecalling(recalling);
    m_filter = filter;

    // Summary indicators: any LCR on among the inputs, among the mixes.
    if (CElement *ind = Element(NS_LibMap::kBackupIndicator)) {
        const std::uint32_t lcr[2] = {NS_LibMap::kInputLCR, NS_LibMap::kMixLCR};
        for (std::uint32_t k = 0; k < 2; ++k) {
            ind->SetIndParamAndDirty(k, 0, 0, mask, kPreviewAutomatic);
            if (const CElement *e = Element(lcr[k])) {
                for (std::uint32_t c = 0; c < e->GetNumChannels(); ++c) {
                    if (e->GetIndParamCore(c, NS_LibMap::P_kInputLCR::kLCROn, kPreviewAutomatic)) {
                        ind->SetIndParamAndDirty(k, 0, 1, mask, kPreviewAutomatic);
                        break;
                    }
                }
            }
        }
    }
    if (IsSceneStore()) {
        CElement *title = Element(NS_LibMap::kBackupLibraryTitle);
        if (title) {
            const std::uint32_t v3 = std::uint32_t(title->GetIndParamCore(0, 2, kPreviewAutomatic));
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
    PostEvent(kEvCurrentData, mask, kCurrentData, variant, channel);
    m_settingCurrentData = false;
    return res;
}
