// Library store, recall, clear and their undo.
#include "console/engine/clibrarybase.h"

#include "console/engine/celement.h"
#include "console/engine/cmixermemory.h"
#include "console/engine/librarymapnames_p.h"
#include "console/engine/memutilities.h"

#include <algorithm>
#include <atomic>
#include <cstring>

using namespace NS_Engine;
using namespace NS_LibraryStore;

namespace {
namespace Lib = NS_LibMap::P_kBackupLibrary;
// Shared by every library instance and null until SetRecallSafeCheck installs a hook.
// RecallDCAParams and RecallMuteMasterParam load it once per call, and while it is null they
// always go ahead with the recall.
std::atomic<CLibraryBase::RecallSafeCheck> g_recallSafe{nullptr};
} // namespace

void CLibraryBase::SetRecallSafeCheck(RecallSafeCheck check)
{
    g_recallSafe.store(check);
}

// Runs the checks Store needs without changing anything, in a fixed order so the first failing
// rule decides the answer: not initialised, unknown flag bits, kLinked on a library other than
// kLibInPatch, kLibOutPatch or kLibHA, a number above m_max, a preset, a protected entry, then the
// variant index. Store stops on any nonzero answer.
std::int32_t CLibraryBase::CheckStore(std::uint16_t variant, std::uint16_t word) const
{
    if (!m_initialized)
        return kNotAvailable;
    const std::uint16_t flags = word & ~kNumberMask;
    if (flags & ~kLinked)
        return kOutOfRange;
    if ((flags & kLinked) && m_number != kLibInPatch && m_number != kLibOutPatch && m_number != kLibHA)
        return kOutOfRange;
    const std::uint16_t n = word & kNumberMask;
    if (n > m_max)
        return kOutOfRange;
    if (IsPreset(n))
        return kReadOnly;
    // The protect bit only counts while the entry holds data, so an empty entry that still carries
    // it accepts a store.
    if (HasValidData(n, false) && GetProtect(n))
        return kProtected;
    return variant < m_variants.size() ? kDone : kOutOfRange; // as SetVariant answers
}

// Collects the current parameters into m_work, then updates status, store undo and the slot, in
// that order. Once the mixer's recalling flag is raised, every exit puts back the value it had on
// entry, so a Store nested inside a recall leaves that recall's flag intact.
std::int32_t CLibraryBase::Store(std::uint16_t variant, std::uint16_t channel, std::uint16_t word, std::uint32_t mask)
{
    if (const std::int32_t res = CheckStore(variant, word))
        return res;
    if (const std::int32_t res = SetVariant(variant))
        return res;
    const std::uint16_t n = word & kNumberMask;

    LibParamRec rec{variant, channel, n, 0, nullptr};
    const bool recalling = m_mixer->GetRecalling();
    m_mixer->SetRecalling(true);

    // Collect into the work buffer first: a failed collection leaves the entry as it was.
    RunStoreProc(false, &rec, mask);
    const std::int32_t collected = CollectParamsCore(channel, m_work, false);
    StampRecord(m_work);
    if (collected != kDone) {
        m_mixer->SetRecalling(recalling);
        return collected;
    }
    // A fresh store is never protected.
    m_work[18] &= std::uint8_t(~1u);
    // The checksum covers only the selected variant's record size, which can be shorter than
    // m_slotSize.
    WriteCheckSum(m_work, m_variants[variant].size);

    if (CElement *lib = ElementAt(NS_LibMap::kBackupLibrary)) {
        if (lib->SetIndParam(m_number, Lib::kLibNow, n, kAllConsumers, kPreviewAutomatic) == kDone)
            lib->SetIndParamDirty(m_number, Lib::kLibNow, mask);
    }
    // The effect library also keeps a number per channel, so kNext or kPrevious in Recall
    // continues from the entry just stored on that channel.
    if (m_number == kLibEffect) {
        if (CElement *fx = ElementAt(NS_LibMap::kBackupEffectLibrary))
            fx->SetIndParam(channel, 0, n, kAllConsumers, kPreviewAutomatic);
    }

    std::uint8_t *slot = StorageSlot(n);
    if (m_storeUndo) {
        // The old record must be saved before the copy below overwrites the slot, and storing over
        // data also drops edit undo. Storing into an empty entry leaves nothing to restore, so any
        // older store undo, which may name another entry, is withdrawn.
        if (HasValidData(n, false)) {
            std::memcpy(m_storeUndo, slot, m_slotSize);
            SetStatus(Lib::kLibStoreUndoNum, n, mask);
            PutStatus(Lib::kLibUndoStatus, StatusParam(Lib::kLibUndoStatus) | std::int32_t(kUndoStore));
            PostEvent(kEvUndoAvail, mask, n, 0, kUndoStore);
            ClearEditUndo();
        } else {
            ClearStoreUndo();
        }
    }

    // Replace the whole slot: nothing of a larger former variant stays behind the record.
    std::memcpy(slot, m_work, m_slotSize);
    SetValidCache(n, true);
    RunStoreProc(true, &rec, mask);

    // Recall undo is tied to kLibLast: a store that moves it, say from 5 to 7, clears that undo,
    // while storing to 5 again keeps it.
    if (StatusParam(Lib::kLibLast) != n) {
        SetStatus(Lib::kLibLast, n, mask);
        ClearRecallUndo();
    }
    SetStatus(Lib::kLibEditFlag, 0, mask);
    SetStatus(Lib::kLibEditTitleFlag, 0, mask);
    PostEvent(kEvStore, mask, word, variant, channel);
    m_mixer->SetRecalling(recalling);
    return kDone;
}

// Snapshots what a store changes outside the slot. It takes each status parameter on this
// library's channel of the library element with its dirty state for marks, the effect number of
// channel, copies of the undo buffers (left empty where a buffer is null) and the recall-undo
// selector. PutStoreState writes it back.
CLibraryBase::StoreState CLibraryBase::GetStoreState(std::uint16_t channel, std::uint32_t marks) const
{
    StoreState state;
    state.channel = channel;
    if (CElement *status = ElementAt(NS_LibMap::kBackupLibrary)) {
        for (std::uint32_t p = 0; p < status->GetNumParams(); ++p) {
            state.status.push_back(status->GetIndParamCore(m_number, p, kPreviewAutomatic));
            state.marked.push_back(status->GetIndParamDirty(m_number, p, marks, false) != 0);
        }
    }
    if (m_number == kLibEffect) {
        if (const CElement *fx = ElementAt(NS_LibMap::kBackupEffectLibrary))
            state.effectNumber = fx->GetIndParamCore(channel, 0, kPreviewAutomatic);
    }
    const auto buffers = UndoBuffers();
    for (std::size_t i = 0; i < buffers.size(); ++i)
        if (buffers[i])
            state.undo[i].assign(buffers[i], buffers[i] + m_slotSize);
    state.recallUndoSelect = m_recallUndoSelect;
    return state;
}

// Writes back only the status values that differ, marking them dirty for mask without marks. It
// stops at the shorter of the element's parameter count and the snapshot. An undo copy is restored
// only if it is exactly m_slotSize, so an empty copy leaves the current buffer as it is.
void CLibraryBase::PutStoreState(const StoreState &state, std::uint32_t mask, std::uint32_t marks)
{
    const bool recalling = m_mixer->GetRecalling();
    m_mixer->SetRecalling(true);
    if (CElement *status = ElementAt(NS_LibMap::kBackupLibrary)) {
        for (std::uint32_t p = 0; p < status->GetNumParams() && p < state.status.size(); ++p) {
            if (status->GetIndParamCore(m_number, p, kPreviewAutomatic) != state.status[p]) {
                status->SetIndParam(m_number, p, state.status[p], kAllConsumers, kPreviewAutomatic);
                status->SetIndParamDirty(m_number, p, mask & ~marks);
            }
            // Dirty bits in marks are cleared where the snapshot had none and are otherwise left
            // as they are.
            if (!state.marked[p])
                status->ResetIndParamDirty(m_number, p, marks);
        }
    }
    if (m_number == kLibEffect) {
        if (CElement *fx = ElementAt(NS_LibMap::kBackupEffectLibrary))
            fx->SetIndParam(state.channel, 0, state.effectNumber, kAllConsumers, kPreviewAutomatic);
    }
    const auto buffers = UndoBuffers();
    for (std::size_t i = 0; i < buffers.size(); ++i)
        if (buffers[i] && state.undo[i].size() == m_slotSize)
            std::memcpy(buffers[i], state.undo[i].data(), m_slotSize);
    m_recallUndoSelect = state.recallUndoSelect;
    m_mixer->SetRecalling(recalling);
}

// Maps the outside number to number - m_min + 1: with m_min 1, number 3 stores to entry 3; with
// m_min 0, number 0 goes to entry 1.
std::int32_t CLibraryBase::StoreWithNum(std::uint16_t variant, std::uint16_t channel, std::uint16_t number)
{
    if (!m_initialized)
        return kNotAvailable;
    return Store(variant, channel, std::uint16_t(number - m_min + 1), kAllConsumers);
}

std::int32_t CLibraryBase::StoreWithTitle(std::uint16_t variant, std::uint16_t channel, std::uint16_t word,
                                          const char *title, std::uint32_t mask)
{
    const std::int32_t res = Store(variant, channel, word, mask);
    // The title is applied only after a successful store; a null title keeps whatever the store
    // put in the record.
    if (res != kDone || !title)
        return res;
    SetTitle(word & kNumberMask, title, mask);
    SetCurrentTitle(title, mask);
    return kDone;
}

// Resolves and checks the target, then delivers the stored parameters with recalling,
// force-current and the scene edit-flag mask raised, each put back before returning. The answer is
// DeliverParams's result, but status, title and the finishing event are updated whatever it was.
// m_skipChecksum is reset on every exit that follows a point where it could be set.
std::int32_t CLibraryBase::Recall(std::uint16_t variant, std::uint16_t channel, std::uint16_t word, std::uint32_t mask,
                                  bool forceCurrent)
{
    if (!m_initialized)
        return kNotAvailable;
    m_skipChecksum = false;
    // Only the scene and effect libraries step with kNext or kPrevious, and they ignore other flag
    // bits; every other library refuses any flag but kLinked.
    const bool stepping = m_number == kLibScene || m_number == kLibEffect;
    const std::uint16_t flags = word & ~kNumberMask;

    std::uint16_t n = word & kNumberMask;
    // Stepping starts from kLibLast, or for effects from this channel's number. Next skips empty
    // entries and entry 0: with last 3, entry 4 empty and 5 valid, it gives 5, and with nothing
    // valid up to m_max it gives kOutOfRange. Previous never reaches 0: with last 3, entry 2 empty
    // and 1 valid, it gives 1, while last 1 gives kNotAvailable.
    if (stepping && (flags & (kNext | kPrevious))) {
        std::int32_t last = StatusParam(Lib::kLibLast);
        if (m_number == kLibEffect) {
            const CElement *fx = ElementAt(NS_LibMap::kBackupEffectLibrary);
            last = fx ? fx->GetIndParamCore(channel, 0, kPreviewAutomatic) : 0;
        }
        if (flags & kNext) {
            std::uint32_t k = std::uint32_t(last) + 1;
            while (k <= m_max && (k == 0 || !HasValidData(std::uint16_t(k), false)))
                ++k;
            if (k > m_max)
                return kOutOfRange;
            n = std::uint16_t(k);
        } else {
            if (last <= 0)
                return kNotAvailable;
            std::int32_t k = last - 1;
            while (k > 0 && !HasValidData(std::uint16_t(k), false))
                --k;
            if (k <= 0)
                return kNotAvailable;
            n = std::uint16_t(k);
        }
    } else if (!stepping && (flags & ~kLinked)) {
        return kOutOfRange;
    }
    if (n > m_max)
        return kOutOfRange;

    std::uint16_t stored = 0;
    const std::int32_t vres = GetVariant(n, &stored);
    // Entries above m_roMax must tell their stored variant. Output channel entries recall only
    // into the same variant. Output EQ crosses between variants 0 to 2: stored 0 into 2 checks the
    // checksum, stored 1 into 0 skips it, a stored 3 gives kDifferentKind and a requested 3
    // kOutOfRange. Entries up to m_roMax count as the requested variant.
    if (n > m_roMax) {
        if (vres != kDone)
            return vres;
        if (m_number == kLibOutChannel && stored != variant)
            return kDifferentKind;
        if (m_number == kLibOutEQ && stored != variant) {
            if (variant > 2)
                return kOutOfRange;
            if (stored > 2)
                return kDifferentKind;
            if (variant == 1 || stored == 1)
                m_skipChecksum = true;
        }
    } else {
        stored = variant;
    }
    if (const std::int32_t res = SetVariant(variant)) {
        m_skipChecksum = false;
        return res;
    }
    if (!HasValidData(n, false)) {
        m_skipChecksum = false;
        return kNoData;
    }

    const bool force = GetForceCurrent();
    if (forceCurrent)
        SetForceCurrent(true);
    const bool preview = InPreviewState();
    // preview is read once, so the start and finish events are always of the same kind.
    PostEvent(preview ? kEvRecallStartPreview : kEvRecallStart, mask, n, variant, channel);
    const bool libRecalling = m_recalling;
    const std::uint16_t libWord = m_recallingWord;
    m_recalling = true;
    m_recallingWord = word;
    const bool editMask = m_mixer->GetEditFlagMask();
    if (m_number == kLibScene)
        m_mixer->SetEditFlagMask(true);

    LibParamRec rec{variant, channel, n, stored, nullptr};
    // Delivery also leaves out bit 0x4 of mask, while status writes and events keep the full mask.
    const std::uint32_t deliverMask = mask & RecallExceptionMask() & ~0x4u;
    const bool recalling = m_mixer->GetRecalling();
    m_mixer->SetRecalling(true);
    SetStatus(Lib::kLibNow, n, mask);
    if (m_number == kLibEffect) {
        if (CElement *fx = ElementAt(NS_LibMap::kBackupEffectLibrary))
            fx->SetIndParam(channel, 0, n, kAllConsumers, kPreviewAutomatic);
    }
    // The parameters are captured before delivery and filed under the entry that was last until
    // now, so undo returns to it. This must come before DeliverParams and before kLibLast changes
    // below, and it is skipped while the preview switch is on.
    if (m_recallUndo[0] && !PreviewSwitch()) {
        CollectParamsToBuffer(variant, channel, m_recallUndo[m_recallUndoSelect], true);
        SetStatus(Lib::kLibRecallUndoNum, StatusParam(Lib::kLibLast), mask);
        PutStatus(Lib::kLibUndoStatus, StatusParam(Lib::kLibUndoStatus) | std::int32_t(kUndoRecall));
        SetStatus(Lib::kLibRecallUndoVariant, variant, mask);
        SetStatus(Lib::kLibRecallUndoCh, channel, mask);
    }
    RunRecallProc(false, &rec, mask, false, true);
    const std::int32_t result = DeliverParams(variant, channel, GetRawLibIndex(n), deliverMask);
    RunRecallProc(true, &rec, mask, false, true);

    // The title element receives the first kTitleSize bytes of the stored slot.
    if (const std::uint8_t *r = StorageSlot(n)) {
        std::uint8_t raw[kTitleSize];
        std::memcpy(raw, r, kTitleSize);
        if (CElement *t = ElementAt(NS_LibMap::kBackupLibraryTitle))
            t->SetString(m_number, 0, 3, reinterpret_cast<const char *>(raw), mask);
    }
    SetStatus(Lib::kLibNow, n, mask);
    SetStatus(Lib::kLibLast, n, mask);
    SetStatus(Lib::kLibEditFlag, 0, mask);
    SetStatus(Lib::kLibEditTitleFlag, 0, mask);

    m_mixer->SetRecalling(recalling);
    PostEvent(preview ? kEvRecallPreview : kEvRecall, mask, n, variant, channel);
    if (m_number == kLibScene)
        m_mixer->SetEditFlagMask(editMask);
    m_recalling = libRecalling;
    m_recallingWord = libWord;
    m_skipChecksum = false;
    if (forceCurrent)
        SetForceCurrent(force);
    return result;
}

std::int32_t CLibraryBase::RecallWithNum(std::uint16_t variant, std::uint16_t channel, std::uint16_t number,
                                         std::uint32_t mask)
{
    if (!m_initialized)
        return kNotAvailable;
    // Uses the same number - m_min + 1 mapping as StoreWithNum and never forces current values.
    return Recall(variant, channel, std::uint16_t(number - m_min + 1), mask, false);
}

// The checks run in order, so an empty preset answers kNoData rather than kReadOnly, and clearing
// is refused while edit support is on. Clear undo holds one entry: the slot is copied before
// FillZero, replacing what an earlier clear left.
std::int32_t CLibraryBase::Clear(std::uint16_t entry, std::uint32_t mask)
{
    if (!m_initialized || GetEditSupport())
        return kNotAvailable;
    if (entry > m_max)
        return kOutOfRange;
    if (!HasValidData(entry, false))
        return kNoData;
    if (IsPreset(entry))
        return kReadOnly;
    if (GetProtect(entry))
        return kProtected;
    if (m_clearUndo) {
        const bool recalling = m_mixer->GetRecalling();
        m_mixer->SetRecalling(true);
        std::memcpy(m_clearUndo, StorageSlot(entry), m_slotSize);
        SetStatus(Lib::kLibClearUndoNum, entry, mask);
        PutStatus(Lib::kLibUndoStatus, StatusParam(Lib::kLibUndoStatus) | std::int32_t(kUndoClear));
        PostEvent(kEvUndoAvail, mask, entry, 0, kUndoClear);
        m_mixer->SetRecalling(recalling);
    }
    const std::int32_t res = FillZero(GetRawLibIndex(entry));
    SetValidCache(entry, false);
    PostEvent(kEvClear, mask, entry);
    return res;
}

// Zeroes one entry with no undo, status or event, checking only range and presets; a skipped entry
// still answers kDone.
std::int32_t CLibraryBase::ClearSingle(std::uint16_t entry)
{
    if (!m_initialized || entry > m_max || IsPreset(entry))
        return kDone;
    std::memset(StorageSlot(entry), 0, m_slotSize);
    SetValidCache(entry, false);
    return kDone;
}

// Clears entries m_roMax + 1 to m_max; for example, m_roMax 0 and m_max 3 clear 1, 2 and 3. The
// 32-bit counter lets the loop end even when m_max is 65535.
std::int32_t CLibraryBase::ClearAll()
{
    std::int32_t res = kDone;
    for (std::uint32_t n = std::uint32_t(m_roMax) + 1; n <= m_max && res == kDone; ++n)
        res = ClearSingle(std::uint16_t(n));
    return res;
}

// Swaps the saved record with the slot instead of copying it, so a second call brings the store
// back; kUndoStore stays set for that.
std::int32_t CLibraryBase::StoreUndo(std::uint32_t mask)
{
    if (!m_storeUndo || !(GetUndoStatus() & kUndoStore))
        return kNotAvailable;
    const std::uint16_t n = std::uint16_t(StatusParam(Lib::kLibStoreUndoNum));
    if (n > m_max || IsPreset(n))
        return kNotAvailable;
    if (HasValidData(n, false) && GetProtect(n))
        return kProtected;
    PostEvent(kEvUndoStart, mask, n, 1, kUndoStore);
    mem_Exchange(m_storeUndo, StorageSlot(n), m_slotSize);
    SetValidCache(n, HasValidData(n, true));
    PostEvent(kEvUndoAvail, mask, n, 1, kUndoStore);
    return kDone;
}

// Toggles between two buffers: the current parameters go into the other buffer, the active one is
// delivered with m_filter off, then the selector flips. With kLibLast 5 and undo number 3, one
// call leaves now and last at 3 and the undo number at 5; a second call returns to 5.
std::int32_t CLibraryBase::RecallUndo(std::uint32_t mask, bool forceCurrent)
{
    if (!m_recallUndo[0] || !(GetUndoStatus() & kUndoRecall))
        return kNotAvailable;
    const bool force = GetForceCurrent();
    if (forceCurrent)
        SetForceCurrent(true);
    const std::uint16_t u = std::uint16_t(StatusParam(Lib::kLibRecallUndoNum));
    PostEvent(kEvUndoStart, mask, u, 1, kUndoRecall);
    const bool libRecalling = m_recalling;
    const std::uint16_t libWord = m_recallingWord;
    m_recalling = true;
    m_recallingWord = u;

    const std::uint16_t variant = std::uint16_t(StatusParam(Lib::kLibRecallUndoVariant));
    const std::uint16_t channel = std::uint16_t(StatusParam(Lib::kLibRecallUndoCh));
    LibParamRec rec{variant, channel, std::uint16_t(StatusParam(Lib::kLibLast)), 0, nullptr};
    std::uint8_t *active = m_recallUndo[m_recallUndoSelect];
    std::uint8_t *other = m_recallUndo[m_recallUndoSelect ^ 1];
    CollectParamsToBuffer(variant, channel, other, true);

    const bool recalling = m_mixer->GetRecalling();
    m_mixer->SetRecalling(true);
    RunRecallProc(false, &rec, mask, true, false);
    const DeliverFilter filter = m_filter;
    m_filter = nullptr;
    // The buffer may have come from outside (SetUndoData): read no further than its slot.
    DeliverParamsFromBuffer(variant, channel, mask & RecallExceptionMask(), active, m_slotSize, false);
    m_filter = filter;
    RunRecallProc(true, &rec, mask, true, false);

    SetStatus(Lib::kLibRecallUndoNum, StatusParam(Lib::kLibLast), mask);
    SetStatus(Lib::kLibNow, u, mask);
    SetStatus(Lib::kLibLast, u, mask);
    m_recallUndoSelect ^= 1;
    if (m_number == kLibEffect) {
        if (CElement *fx = ElementAt(NS_LibMap::kBackupEffectLibrary))
            fx->SetIndParam(channel, 0, u, kAllConsumers, kPreviewAutomatic);
    }
    m_mixer->SetRecalling(recalling);
    PostEvent(kEvUndoAvail, mask, std::uint32_t(StatusParam(Lib::kLibRecallUndoNum)), 1, kUndoRecall);
    m_recalling = libRecalling;
    m_recallingWord = libWord;
    if (forceCurrent)
        SetForceCurrent(force);
    return kDone;
}

// Swaps like StoreUndo, so a second call clears the entry again; unlike StoreUndo it does not
// check protection.
std::int32_t CLibraryBase::ClearUndo(std::uint32_t mask)
{
    if (!m_clearUndo || !(GetUndoStatus() & kUndoClear))
        return kNotAvailable;
    const std::uint16_t n = std::uint16_t(StatusParam(Lib::kLibClearUndoNum));
    if (n > m_max || IsPreset(n))
        return kNotAvailable;
    PostEvent(kEvUndoStart, mask, n, 1, kUndoClear);
    mem_Exchange(m_clearUndo, StorageSlot(n), m_slotSize);
    SetValidCache(n, HasValidData(n, true));
    PostEvent(kEvUndoAvail, mask, n, 1, kUndoClear);
    return kDone;
}

// With undo set, it runs RecallUndo without forcing current values. Otherwise it captures the
// current parameters into the active buffer under kLibLast, without setting kUndoRecall or the
// saved variant and channel.
std::int32_t CLibraryBase::CopyRecallUndoBuffer(std::uint16_t variant, std::uint16_t channel, bool undo,
                                                std::uint32_t mask)
{
    if (!m_recallUndo[0])
        return kNotAvailable;
    if (undo)
        return RecallUndo(mask, false);
    const std::int32_t res = CollectParamsToBuffer(variant, channel, m_recallUndo[m_recallUndoSelect], true);
    SetStatus(Lib::kLibRecallUndoNum, StatusParam(Lib::kLibLast), mask);
    return res;
}

// Maps each option bit to its undo kind; for example, kOptStoreUndo with kOptClearUndo gives
// kUndoStore | kUndoClear.
std::uint32_t CLibraryBase::GetUndoSupport() const
{
    const std::uint8_t o = GetOptions();
    return ((o & kOptStoreUndo) ? kUndoStore : 0) | ((o & kOptRecallUndo) ? kUndoRecall : 0)
           | ((o & kOptClearUndo) ? kUndoClear : 0) | ((o & kOptEdit) ? kUndoEdit : 0);
}

// Reports 0 when no undo kind is supported, and hides kUndoRecall while the preview switch is on
// without changing the stored status.
std::uint32_t CLibraryBase::GetUndoStatus() const
{
    const std::uint32_t support = GetUndoSupport();
    if (!support)
        return 0;
    std::uint32_t s = std::uint32_t(StatusParam(Lib::kLibUndoStatus));
    if ((support & kUndoRecall) && PreviewSwitch())
        s &= ~kUndoRecall;
    return s;
}

void CLibraryBase::ValidateStoreUndo(std::uint16_t entry)
{
    if (m_storeUndo && StatusParam(Lib::kLibStoreUndoNum) == entry)
        ClearStoreUndo();
}

// Withdraws store undo for all consumers; the buffer keeps its bytes but is no longer offered.
void CLibraryBase::ClearStoreUndo()
{
    if (!m_storeUndo)
        return;
    SetStatus(Lib::kLibStoreUndoNum, 0, kAllConsumers);
    SetStatus(Lib::kLibUndoStatus, StatusParam(Lib::kLibUndoStatus) & ~std::int32_t(kUndoStore), kAllConsumers);
}

// Resets the selector to buffer 0 and withdraws recall undo. With the preview switch on, the same
// writes are repeated with force-current raised, and the earlier setting is then restored.
void CLibraryBase::ClearRecallUndo()
{
    if (!m_recallUndo[0])
        return;
    m_recallUndoSelect = 0;
    SetStatus(Lib::kLibRecallUndoNum, 0, kAllConsumers);
    SetStatus(Lib::kLibUndoStatus, StatusParam(Lib::kLibUndoStatus) & ~std::int32_t(kUndoRecall), kAllConsumers);
    if (PreviewSwitch()) {
        const bool force = GetForceCurrent();
        SetForceCurrent(true);
        SetStatus(Lib::kLibRecallUndoNum, 0, kAllConsumers);
        SetStatus(Lib::kLibUndoStatus, StatusParam(Lib::kLibUndoStatus) & ~std::int32_t(kUndoRecall), kAllConsumers);
        SetForceCurrent(force);
    }
}

// Copies exactly m_slotSize bytes, so a larger buffer keeps its remaining bytes. Recall undo reads
// the active buffer, and edit undo is offered only while its status is nonzero.
std::int32_t CLibraryBase::GetUndoData(std::uint32_t kind, void *buffer, std::uint32_t size) const
{
    const std::uint8_t *src = nullptr;
    switch (kind) {
    case kUndoStore: src = m_storeUndo; break;
    case kUndoRecall: src = m_recallUndo[m_recallUndoSelect]; break;
    case kUndoClear: src = m_clearUndo; break;
    case kUndoEdit: src = StatusParam(Lib::kLibEditUndoStatus) ? m_edit[1] : nullptr; break;
    default: return kOutOfRange;
    }
    if (!src)
        return kNotAvailable;
    if (!buffer || size < m_slotSize)
        return kBufferTooSmall;
    std::memcpy(buffer, src, m_slotSize);
    return kDone;
}

// Fills the undo buffer of the given kind but changes no undo status, and the size must equal
// m_slotSize exactly. The record is decoded into m_work first, so a failed import returns before
// dst is touched.
std::int32_t CLibraryBase::SetUndoData(std::uint32_t kind, const void *buffer, std::uint32_t size)
{
    std::uint8_t *dst = nullptr;
    switch (kind) {
    case kUndoStore: dst = m_storeUndo; break;
    case kUndoRecall: dst = m_recallUndo[m_recallUndoSelect]; break;
    case kUndoClear: dst = m_clearUndo; break;
    case kUndoEdit: dst = m_edit[1]; break;
    default: return kOutOfRange;
    }
    if (!dst)
        return kNotAvailable;
    if (!buffer || size != m_slotSize)
        return kBufferTooSmall;
    // Outside data: an empty buffer, or a record of this library through the import (its codes),
    // the record's own variant telling its size; the buffer's bytes beyond it are not taken.
    const auto *b = static_cast<const std::uint8_t *>(buffer);
    if (std::none_of(b, b + m_slotSize, [](std::uint8_t x) { return x != 0; })) {
        std::memset(dst, 0, m_slotSize);
        return kDone;
    }
    const std::uint32_t own = RecordSizeOf(b);
    if (const std::int32_t res = ImportData(b, own ? own : size, m_work, m_workSize))
        return res;
    std::memcpy(dst, m_work, m_slotSize);
    return kDone;
}

// Recalls the mute, fader and name of one of eight DCAs from a stored scene; a recall-safe hook
// answering 0 skips this and still reports kDone. All three values are read before any is applied,
// so a failed extract changes nothing, and the edit flag is written back afterwards unchanged.
std::int32_t CLibraryBase::RecallDCAParams(std::uint16_t entry, std::uint16_t dca, std::uint32_t mask)
{
    if (!IsSceneStore() || !m_initialized)
        return kNotAvailable;
    if (entry > m_max || dca >= 8)
        return kOutOfRange;
    CElement **elements = m_mixer->GetElements();
    if (const RecallSafeCheck safe = g_recallSafe.load();
        safe && safe(elements, dca, NS_LibMap::kSetupRecallSafeDCA, NS_LibMap::kSceneRecallSafeDCA, false, 0) == 0)
        return kDone;
    const std::uint32_t source[3] = {NS_LibMap::kDCAMute, NS_LibMap::kDCAFader, NS_LibMap::kDCAName};
    std::int32_t values[3] = {};
    for (std::uint32_t i = 0; i < 3; ++i)
        if (const std::int32_t res = ExtractIndParam(entry, source[i], 0, dca, &values[i]))
            return res;
    const std::int32_t editFlag = StatusParam(Lib::kLibEditFlag);
    for (std::uint32_t i = 0; i < 3; ++i)
        elements[0]->SetRelatedParam(source[i], dca, 0, values[i], mask);
    SetStatus(Lib::kLibEditFlag, editFlag, mask);
    return kDone;
}

// Follows the DCA recall for one mute-master group, bounded by the mute-master element's channel
// count.
std::int32_t CLibraryBase::RecallMuteMasterParam(std::uint16_t entry, std::uint16_t group, std::uint32_t mask)
{
    if (!IsSceneStore() || !m_initialized)
        return kNotAvailable;
    const CElement *master = ElementAt(NS_LibMap::kSceneMuteMaster);
    if (entry > m_max || !master || group >= master->GetNumChannels())
        return kOutOfRange;
    CElement **elements = m_mixer->GetElements();
    if (const RecallSafeCheck safe = g_recallSafe.load();
        safe && safe(elements, 0, NS_LibMap::kSetupRecallSafeMuteMaster, NS_LibMap::kSceneRecallSafeMuteMaster, false, 0) == 0)
        return kDone;
    std::int32_t value = 0;
    if (const std::int32_t res = ExtractIndParam(entry, NS_LibMap::kSceneMuteMaster, 0, group, &value))
        return res;
    const std::int32_t editFlag = StatusParam(Lib::kLibEditFlag);
    elements[0]->SetRelatedParam(NS_LibMap::kSceneMuteMaster, group, 0, value, mask);
    SetStatus(Lib::kLibEditFlag, editFlag, mask);
    return kDone;
}
