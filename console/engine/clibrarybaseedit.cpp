// Library editing: clipboard copy, paste, clear, cut, insert and their undo over the sort table.
#include "console/engine/clibrarybase.h"

#include "console/engine/celement.h"
#include "console/engine/cmixermemory.h"
#include "console/engine/librarymapnames_p.h"

#include <bitset>
#include <cstring>

using namespace NS_Engine;
using namespace NS_LibraryStore;

namespace {
namespace Lib = NS_LibMap::P_kBackupLibrary;
} // namespace

// 1 when the library's options carry kOptEdit. Every Edit call below answers kNotAvailable without
// it.
std::uint32_t CLibraryBase::GetEditSupport() const
{
    return (GetOptions() & kOptEdit) ? 1 : 0;
}

void CLibraryBase::InitSortTable()
{
    if (!m_sort)
        return;
    // Identity mapping: number n lives at storage index n. For example, min 1 and max 3 give 1, 2,
    // 3.
    for (std::uint32_t i = 0; i <= std::uint32_t(m_max - m_min); ++i)
        SetSortAt(i, std::uint16_t(i + m_min));
}

std::uint32_t CLibraryBase::GetSortTableSize() const
{
    // Two big-endian bytes per entry number: min 1 and max 100 give 99 * 2 + 2 = 200 bytes.
    return m_sort ? std::uint32_t(m_max - m_min) * 2 + 2 : 0;
}

std::int32_t CLibraryBase::GetSortTable(void *buffer, std::uint32_t size) const
{
    if (!m_sort)
        return kNotAvailable;
    // A shorter buffer is refused; a longer one receives only the table, and its tail stays
    // untouched.
    if (!buffer || size < GetSortTableSize())
        return kBufferTooSmall;
    std::memcpy(buffer, m_sort, GetSortTableSize());
    return kDone;
}

std::uint16_t CLibraryBase::GetIndSortTableData(std::uint16_t entry) const
{
    // The storage index the sort table holds for `entry`, the same lookup StorageSlot uses to find
    // a number's slot.
    return GetRawLibIndex(entry);
}

std::int32_t CLibraryBase::SetSortTable(const void *buffer, std::uint32_t size, std::uint32_t mask)
{
    if (!m_sort)
        return kNotAvailable;
    // Only the exact table length is accepted; otherwise nothing is checked or copied.
    if (!buffer || size != GetSortTableSize())
        return kWrongSize;
    // A table from outside must be a permutation of the storage indexes with the presets in place.
    const auto *b = static_cast<const std::uint8_t *>(buffer);
    const std::uint32_t count = std::uint32_t(m_max - m_min) + 1;
    std::bitset<0x10000> seen; // count <= 0x10000; no allocation
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t v = std::uint32_t(b[2 * i] << 8 | b[2 * i + 1]);
        // Each value must be a storage index in min..max, appear once, and at a preset position
        // equal its own number. For example, with min 1 and roMax 2, position 2 must hold 2.
        if (v < m_min || v > m_max || seen[v - m_min] || ((i + m_min) <= m_roMax && v != i + m_min))
            return kOutOfRange;
        seen[v - m_min] = true;
    }
    std::memcpy(m_sort, buffer, size);
    // The valid cache is rebuilt from the records under the new mapping.
    CalcValidCache();
    // The undo buffers know their entry by number only: once the numbers map to other slots, an
    // undo would write its record over whichever scene now holds that number.
    ClearStoreUndo();
    ClearEditUndo();
    PostEvent(kEvSortTable, mask, 0);
    return kDone;
}

// Hook called before (after false) and after (after true) each sort-table rotation. The kind is 0
// for cut, 1 for insert, 2 for cut undo and 3 for insert undo; the base does nothing.
void CLibraryBase::EditTableChangeProc(bool, std::uint16_t, std::uint16_t) {}

void CLibraryBase::RotateUp(std::uint16_t from)
{
    // The slot of `from` moves to the last number, and the numbers after `from` move one down:
    // slots A B C D at numbers 1-4 give A C D B for RotateUp(2).
    const std::uint16_t s = SortAt(from - m_min);
    for (std::uint32_t i = from; i < m_max; ++i)
        SetSortAt(i - m_min, SortAt(i + 1 - m_min));
    SetSortAt(m_max - m_min, s);
}

void CLibraryBase::RotateDown(std::uint16_t to)
{
    // The last number's slot moves to `to`, and the numbers from `to` on move one up: A C D B with
    // RotateDown(2) gives A B C D, reversing RotateUp(2).
    const std::uint16_t s = SortAt(m_max - m_min);
    for (std::uint32_t i = m_max; i > to; --i)
        SetSortAt(i - m_min, SortAt(i - 1 - m_min));
    SetSortAt(to - m_min, s);
}

std::int32_t CLibraryBase::EditCopy(std::uint16_t entry, std::uint32_t mask)
{
    if (!GetEditSupport() || !m_initialized)
        return kNotAvailable;
    const std::uint8_t *r = nullptr;
    // Refuses numbers past the last and entries with no data; unlike the other edits, a preset may
    // be copied.
    if (const std::int32_t res = StoredRecord(entry, &r))
        return res;
    // A preset record is taken at the current variant's size, any other at the full slot size.
    std::memcpy(m_edit[0], r, IsPreset(entry) ? m_variants[m_variant].size : m_slotSize);
    m_edit[0][18] &= std::uint8_t(~1u);
    // Header byte 18 changed, so the clipboard's checksum is resealed over the whole slot.
    WriteCheckSum(m_edit[0], m_slotSize);
    // Copy status 1 means the clipboard holds a record with data, 2 (set by EditCut) means it was
    // cut from an empty entry, and 0 means nothing was copied.
    SetStatus(Lib::kLibEditCopyStatus, 1, mask);
    PostEvent(kEvEditCopy, mask, entry);
    return kDone;
}

std::int32_t CLibraryBase::EditPaste(std::uint16_t entry, std::uint32_t mask)
{
    if (!GetEditSupport() || !m_initialized)
        return kNotAvailable;
    // Presets, up to roMax, are never written by an edit.
    if (entry > m_max || entry <= m_roMax)
        return kOutOfRange;
    const std::int32_t copyStatus = StatusParam(Lib::kLibEditCopyStatus);
    if (copyStatus == 0)
        return kNotAvailable;
    // Protection counts only while the entry holds valid data; an empty entry is pasted over
    // whatever its flag says.
    if (HasValidData(entry, false) && GetProtect(entry))
        return kProtected;
    std::uint8_t *slot = StorageSlot(entry);
    // The slot's former content goes to the edit-undo buffer, from which EditUndo restores a paste
    // or a clear.
    std::memcpy(m_edit[1], slot, m_slotSize);
    std::memcpy(slot, m_edit[0], m_slotSize);
    SetStatus(Lib::kLibEditUndoStatus, kEditPaste, mask);
    SetStatus(Lib::kLibEditUndoNum, entry, mask);
    // Every edit that writes a slot ends the store undo, so a later store undo cannot write over
    // the edited entry.
    ClearStoreUndo();
    // Validity follows the copied entry: a clipboard cut from an empty entry pastes an empty one.
    SetValidCache(entry, copyStatus == 1);
    PostEvent(kEvEditPaste, mask, entry);
    return kDone;
}

std::int32_t CLibraryBase::EditClear(std::uint16_t entry, bool force, std::uint32_t mask)
{
    if (!GetEditSupport() || !m_initialized)
        return kNotAvailable;
    if (entry <= m_roMax || entry > m_max)
        return kOutOfRange;
    // With `force`, a protected entry is cleared as well.
    if (!force && HasValidData(entry, false) && GetProtect(entry))
        return kProtected;
    std::uint8_t *slot = StorageSlot(entry);
    std::memcpy(m_edit[1], slot, m_slotSize);
    std::memset(slot, 0, m_slotSize);
    SetStatus(Lib::kLibEditUndoStatus, kEditClear, mask);
    SetStatus(Lib::kLibEditUndoNum, entry, mask);
    ClearStoreUndo();
    SetValidCache(entry, false);
    PostEvent(kEvEditClear, mask, entry, force ? 1 : 0);
    return kDone;
}

std::int32_t CLibraryBase::EditCut(std::uint16_t entry, bool force, std::uint32_t mask)
{
    if (!GetEditSupport() || !m_initialized)
        return kNotAvailable;
    if (entry <= m_roMax || entry > m_max)
        return kOutOfRange;
    const bool hadData = HasValidData(entry, false);
    if (!force && hadData && GetProtect(entry))
        return kProtected;
    // Posted before anything changes, so its consumers still see the entry being cut.
    PostEvent(kEvEditCutStart, mask, entry, force ? 1 : 0);
    std::uint8_t *slot = StorageSlot(entry);
    // Both the clipboard and the edit-undo buffer receive the record; cut undo reads it back from
    // the clipboard.
    std::memcpy(m_edit[0], slot, m_slotSize);
    std::memcpy(m_edit[1], slot, m_slotSize);
    std::memset(slot, 0, m_slotSize);
    SetStatus(Lib::kLibEditCopyStatus, hadData ? 1 : 2, mask);
    SetStatus(Lib::kLibEditUndoStatus, kEditCut, mask);
    SetStatus(Lib::kLibEditUndoNum, entry, mask);
    ClearStoreUndo();
    SetValidCache(entry, false);
    EditTableChangeProc(false, entry, 0);
    // The zeroed slot goes to the last number and the later entries close the gap: cutting 2 of A
    // B C D leaves A C D and an empty 4.
    RotateUp(entry);
    EditTableChangeProc(true, entry, 0);
    PostEvent(kEvEditCut, mask, entry, force ? 1 : 0);
    return kDone;
}

std::int32_t CLibraryBase::EditInsert(std::uint16_t entry, std::uint32_t mask)
{
    if (!GetEditSupport() || !m_initialized)
        return kNotAvailable;
    if (entry <= m_roMax)
        return kOutOfRange;
    // At the last number there is nothing to shift, so the insert becomes a paste, with its own
    // protection check, posted to all consumers rather than to `mask`.
    if (entry == m_max)
        return EditPaste(m_max, kAllConsumers);
    if (entry > m_max)
        return kOutOfRange;
    const std::int32_t copyStatus = StatusParam(Lib::kLibEditCopyStatus);
    if (copyStatus == 0)
        return kNotAvailable;
    PostEvent(kEvEditInsertStart, mask, entry);
    ClearStoreUndo();
    EditTableChangeProc(false, entry, 1);
    // The last number's slot is brought to `entry` and then overwritten with the clipboard:
    // inserting X at 2 into A B C D gives A X B C.
    RotateDown(entry);
    EditTableChangeProc(true, entry, 1);
    std::memcpy(StorageSlot(entry), m_edit[0], m_slotSize);
    SetStatus(Lib::kLibEditUndoStatus, kEditInsert, mask);
    SetStatus(Lib::kLibEditUndoNum, entry, mask);
    SetValidCache(entry, copyStatus == 1);
    PostEvent(kEvEditInsert, mask, entry);
    return kDone;
}

std::int32_t CLibraryBase::EditUndo(std::uint32_t mask)
{
    if (!GetEditSupport() || !m_initialized)
        return kNotAvailable;
    const std::uint16_t n = std::uint16_t(StatusParam(Lib::kLibEditUndoNum));
    const std::uint32_t k = std::uint32_t(StatusParam(Lib::kLibEditUndoStatus));
    // An undo is pending only with kind 1-4 and a writable number. The status is reset to 0 after
    // each undo, so a second undo is refused.
    if (k < kEditCut || k > kEditPaste || n <= m_roMax || n > m_max)
        return kNotAvailable;
    // Undoing an insert or a paste writes over the record at `n`, so its protection is honoured
    // there.
    if ((k == kEditInsert || k == kEditPaste) && HasValidData(n, false) && GetProtect(n))
        return kProtected;
    PostEvent(kEvEditUndoStart, mask, n);
    switch (k) {
    case kEditCut:
        EditTableChangeProc(false, n, 2);
        // Reverses the cut's RotateUp, bringing the empty slot back to `n` before the clipboard
        // fills it.
        RotateDown(n);
        EditTableChangeProc(true, n, 2);
        std::memcpy(StorageSlot(n), m_edit[0], m_slotSize);
        SetValidCache(n, StatusParam(Lib::kLibEditCopyStatus) == 1);
        break;
    case kEditClear:
    case kEditPaste:
        std::memcpy(StorageSlot(n), m_edit[1], m_slotSize);
        SetValidCache(n, HasValidData(n, true));
        break;
    case kEditInsert:
        EditTableChangeProc(false, n, 3);
        // Moves the inserted slot back to the last number, where it is zeroed.
        RotateUp(n);
        EditTableChangeProc(true, n, 3);
        std::memset(StorageSlot(m_max), 0, m_slotSize);
        SetValidCache(n, HasValidData(n, true));
        SetValidCache(m_max, false);
        break;
    default:
        break;
    }
    SetStatus(Lib::kLibEditUndoStatus, 0, mask);
    // The undone kind travels in event word 6.
    PostEvent(kEvEditUndo, mask, n, 0, 0, k);
    return kDone;
}

void CLibraryBase::ValidateEditUndo(std::uint16_t entry)
{
    // Drops the edit undo when another change reaches the entry it would restore.
    if (GetEditSupport() && StatusParam(Lib::kLibEditUndoNum) == entry)
        ClearEditUndo();
}

void CLibraryBase::ClearEditUndo()
{
    if (!GetEditSupport())
        return;
    SetStatus(Lib::kLibEditUndoNum, 0, kAllConsumers);
    SetStatus(Lib::kLibEditUndoStatus, 0, kAllConsumers);
    // Under the preview switch the reset is repeated with force-current set, so it also reaches
    // the status SetStatus writes under that flag. The caller's flag is restored afterwards.
    if (PreviewSwitch()) {
        const bool force = GetForceCurrent();
        SetForceCurrent(true);
        SetStatus(Lib::kLibEditUndoNum, 0, kAllConsumers);
        SetStatus(Lib::kLibEditUndoStatus, 0, kAllConsumers);
        SetForceCurrent(force);
    }
}
