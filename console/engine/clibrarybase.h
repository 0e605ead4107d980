// The scene store and the libraries: entry records, checksums, titles, store, recall, clear, undo, editing and scene attributes.
#pragma once

#include "console/console_global.h"
#include "console/engine/ccollectionbase.h"
#include "console/engine/enginetypes.h"
#include "console/engine/libraryitemlists.h"

#include <QtCore/qglobal.h>
#include <array>
#include <cstdint>
#include <vector>

// Six bytes of a scene's store time: year - 2000, month - 1, day - 1, hour, minute, second.
struct DateTimeRecord
{
    std::uint8_t b[6];
};

namespace NS_LibraryStore {
// Entry-number word of store and recall.
inline constexpr std::uint16_t kNumberMask = 0x0FFF;
inline constexpr std::uint16_t kNext = 0x1000;
inline constexpr std::uint16_t kPrevious = 0x2000;
inline constexpr std::uint16_t kLinked = 0x8000;
inline constexpr std::uint16_t kCurrentData = 0xFFFF;

// Result codes of the store beyond those of the engine.
inline constexpr std::int32_t kReadOnly = -5;
using NS_Collection::kWrongSize;
using NS_Collection::kDifferentKind;
using NS_Collection::kWrongVersion;
inline constexpr std::int32_t kProtected = -11;

// Store events (word 2 library index, word 3 entry, words 4-6 event words, word 7 the mask).
enum StoreEvent : std::uint32_t {
    kEvStore = 0, kEvRecall = 1, kEvSetData = 2, kEvClear = 3, kEvUndoAvail = 4, kEvTitle = 5, kEvProtect = 7,
    kEvEditCut = 8, kEvEditCopy = 9, kEvEditPaste = 10, kEvEditClear = 11, kEvEditInsert = 12, kEvEditUndo = 13,
    kEvInPatch = 15, kEvOutPatch = 16, kEvHALink = 17, kEvComment = 18, kEvMIDIMessage = 19, kEvDateTime = 20,
    kEvGPIOut = 21, kEvRemoteTransport = 22, kEvRecallSafeMaster = 23, kEvRecallStart = 29, kEvEditCutStart = 31,
    kEvUndoStart = 33, kEvEditUndoStart = 34, kEvEditInsertStart = 35, kEvCurrentData = 38,
    kEvRecallPreview = 39, kEvRecallStartPreview = 40, kEvSortTable = 50,
};

// Undo kinds (bits of kLibUndoStatus and of GetUndoSupport).
inline constexpr std::uint32_t kUndoStore = 1, kUndoRecall = 2, kUndoClear = 4, kUndoEdit = 8;
// Edit undo kinds (kLibEditUndoStatus).
inline constexpr std::uint32_t kEditCut = 1, kEditClear = 2, kEditInsert = 3, kEditPaste = 4;

inline constexpr std::uint32_t kHeaderSize = 20;
inline constexpr std::uint32_t kTitleSize = 16;
} // namespace NS_LibraryStore

// One library kind (the scene store is library 0). Built by the mixer memory from one library
// descriptor; its buffers come from the mixer's areas and live as long as the mixer.
//
// No lock and no thread of its own: the console memory API holds its lock around every call, and
// store events reach the mixer's callbacks synchronously inside that lock. Nothing throws.
// Results: 0 done, -1 out of range, -2 no data or wrong checksum, -3 not available, -4 unchanged,
// -5 read only, -6 wrong size, -7 different kind, -9 wrong version, -11 protected, -16 buffer
// too small. A call refused by a check changes nothing.
//
// Entry numbers are library numbers (min ... max); a storage index is where a number's record
// lives (through the sort table of a library with edit support).
//
// A library is a collection whose records are kept: sizing, collecting, delivering, importing and
// single-value access are those of CCollectionBase, over the item list of the current variant
// (the collection descriptor of that variant; the record number of a collection is the channel).
class KALO_CONSOLE_EXPORT CLibraryBase : public CCollectionBase
{
    Q_DISABLE_COPY(CLibraryBase)

public:
    CLibraryBase();
    ~CLibraryBase() override;

    // --- Layout -------------------------------------------------------------------------------
    std::int32_t Initialize(CMixerMemory *mixer, const std::uint32_t *descriptor, std::uint16_t index) override;
    std::int32_t AllocateMemory() override;
    std::uint16_t GetLibraryIndex() const { return m_number; }
    std::uint16_t GetLibNumMin() const { return m_min; }
    std::uint16_t GetLibNumMax() const { return m_max; }
    std::uint16_t GetReadOnlyMax() const { return m_roMax; }
    std::uint32_t GetNumVariant() const override { return std::uint32_t(m_variants.size()); }
    std::uint16_t GetNumLibrary() const { return std::uint16_t(m_max - m_min + 1); }
    // The slot size: the largest record size over the variants.
    std::uint32_t GetDataSize() const override { return m_slotSize; }
    std::uint32_t GetDataSize(std::uint16_t variant) const;
    std::uint16_t GetVariant() const { return m_variant; }
    // Switches the current variant and with it the collection descriptor, item list and offsets.
    std::int32_t SetVariant(std::uint16_t variant) override;
    std::int32_t GetVariant(std::uint16_t entry, std::uint16_t *variant) const;
    static std::uint8_t GetVariantFromBuffer(const void *record);
    std::uint8_t GetOptions() const;
    // Start offset of each item of a variant's list (header items included).
    const std::vector<std::uint32_t> &GetItemOffsets(std::uint16_t variant) const;

    bool IsPreset(std::uint16_t n) const { return (n & 0x0FFF) <= m_roMax; }
    bool IsReadOnly(std::uint16_t n) const { return n >= m_min && n <= m_roMax; }
    std::uint16_t MemblockIndex(std::uint16_t n) const { return std::uint16_t(n + m_min - m_roMax - 1); }
    std::uint16_t GetRawLibIndex(std::uint16_t n) const;
    std::int32_t GetIndLibAddress(std::uint16_t index, std::uint8_t **record) const;
    std::int32_t GetIndLibAddress(std::uint16_t entry, std::uintptr_t *address) const;
    std::uint8_t *GetAddress(std::uint16_t entry) const;

    // --- Records ------------------------------------------------------------------------------
    std::int32_t GetData(std::uint16_t entry, void *buffer, std::uint32_t size) const;
    std::int32_t GetData(std::uint16_t entry, std::uint16_t variant, void *buffer, std::uint32_t size);
    // Takes a record from outside through the import (ImportData: its codes -6, -7, -9, -2);
    // nothing is written before it has passed. The slot is replaced whole (zero beyond the
    // record). The stored copy carries the one correction validation makes (a module count above
    // its maximum becomes the maximum); the caller's record is never written.
    std::int32_t SetData(std::uint16_t entry, const void *record, std::uint32_t size, std::uint32_t mask, bool force);
    // The import's checks alone (CCollectionBase::CheckImport): 0 when the record may be stored.
    std::int32_t CheckRecord(const void *record, std::uint32_t size) const;
    std::int32_t FillZero(std::uint16_t index);
    std::int32_t CopyLibrary(std::uint16_t from, std::uint16_t to);
    std::uint32_t CalcCheckSum(std::uint16_t index, std::uint32_t size) const;
    std::int32_t SetCheckSum(std::uint16_t index, std::uint32_t sum, std::uint32_t size);
    std::int32_t SetCheckSum(std::uint16_t entry);
    std::uint32_t GetCheckSum(std::uint16_t index, std::uint32_t size) const;
    bool CheckCheckSum(std::uint16_t index, std::uint32_t size) const;
    bool HasValidData(std::uint16_t entry, bool full) const;
    void InitValidCache();
    void CalcValidCache();
    bool GetValidCache(std::uint16_t entry) const;
    void SetValidCache(std::uint16_t entry, bool valid);
    std::uint16_t GetLeastAvailableLibIndex() const;

    bool GetProtect(std::uint16_t entry) const;
    std::int32_t SetProtect(std::uint16_t entry, bool on, std::uint32_t mask);
    // `out` takes 17 bytes (16 characters and a NUL).
    std::int32_t GetTitle(std::uint16_t entry, char *out) const;
    std::int32_t SetTitle(std::uint16_t entry, const char *title, std::uint32_t mask);
    std::int32_t SetTitleWithNum(std::uint16_t number, const char *title);
    // Titles the record in the store-undo buffer; -3 for a library without store undo.
    std::int32_t SetUndoTitle(const char *title, std::uint32_t mask);
    std::int32_t GetVersion(std::uint16_t index, std::uint16_t *out) const;
    std::int32_t SetVersion(std::uint16_t index, std::uint16_t value);
    std::int32_t GetLibAttribute(std::uint16_t index, std::uint8_t *out) const;
    std::int32_t SetLibAttribute(std::uint16_t index, std::uint8_t value);
    // `out` takes 5 bytes: three digits (leading blanks), "." and a NUL.
    std::int32_t GetNumberString(std::uint16_t entry, char *out) const;
    void GetCurrentTitle(char *out) const;
    void SetCurrentTitle(const char *title, std::uint32_t mask);

    std::int32_t GetCurrentData(std::uint16_t variant, std::uint16_t channel, void *buffer, std::uint32_t size,
                                bool withNumbers) override;
    std::int32_t SetCurrentData(std::uint16_t variant, std::uint16_t channel, std::uint32_t mask, const void *record,
                                std::uint32_t size, bool useFilter) override;
    std::int32_t ExtractIndParam(std::uint16_t entry, std::uint32_t element, std::uint32_t param,
                                 std::uint32_t channel, std::int32_t *value);
    std::int32_t ReplaceIndParam(std::uint16_t entry, std::uint32_t element, std::uint32_t param,
                                 std::uint32_t channel, std::int32_t value);
    // Collects `channel` into the slot at storage `index` (the current variant's list).
    std::int32_t CollectParams(std::uint16_t variant, std::uint16_t channel, std::uint16_t index) override;
    std::int32_t DeliverParams(std::uint16_t variant, std::uint16_t channel, std::uint16_t index,
                               std::uint32_t mask) override;
    // Delivers the slot at storage `index` to `channel`; -2 when its checksum is wrong.
    std::int32_t DeliverParamsWithEnable(std::uint16_t channel, std::uint16_t index, std::uint32_t mask,
                                         bool enable) override;
    void SetLibParamDirty(std::uint16_t channel, std::uint32_t mask);

    // --- Mixer-wide switches (kept by the scene store, library 0) ----------------------------
    void SetCallbackEnable(bool on);
    bool GetCallbackEnable() const;
    bool SetCallbackProc(std::uint32_t mask, CallbackProc proc);
    void SetRecallPlayBufOnly(bool on);
    bool GetRecallPlayBufOnly() const;
    void SetRecallDirtyFlagException(std::uint32_t bits);
    std::uint32_t GetRecallDirtyFlagException() const;
    using CCollectionBase::GetDeliverFilter;
    DeliverFilter GetDeliverFilter() const { return m_filter; }
    bool GetLibRecalling(std::uint16_t *word) const;

    // --- Store, recall, clear, undo -------------------------------------------------------------
    std::int32_t Store(std::uint16_t variant, std::uint16_t channel, std::uint16_t word, std::uint32_t mask);
    // What Store answers before it changes anything (read only, protected, out of range ...):
    // 0 when the store goes ahead. Lets a caller that acts before the store (a scene's linked
    // stores) learn first that the library refuses it.
    std::int32_t CheckStore(std::uint16_t variant, std::uint16_t word) const;
    std::int32_t StoreWithNum(std::uint16_t variant, std::uint16_t channel, std::uint16_t number);
    std::int32_t StoreWithTitle(std::uint16_t variant, std::uint16_t channel, std::uint16_t word, const char *title,
                                std::uint32_t mask);
    std::int32_t Recall(std::uint16_t variant, std::uint16_t channel, std::uint16_t word, std::uint32_t mask,
                        bool forceCurrent);
    std::int32_t RecallWithNum(std::uint16_t variant, std::uint16_t channel, std::uint16_t number, std::uint32_t mask);
    std::int32_t Clear(std::uint16_t entry, std::uint32_t mask);
    std::int32_t ClearSingle(std::uint16_t entry);
    std::int32_t ClearAll();
    // What a store or a clear changes besides its entry: the library's status values (current and
    // last number, edit flags, undo numbers and states) with which of them carried `marks` (dirty
    // marks) before, the effect library's number of the store's channel, and the store, recall,
    // clear and edit undo buffers. Taken before a store or clear (GetStoreState) and put back when
    // it did not happen after all (PutStoreState): each value put back is marked for the consumers
    // of `mask`, and the marks of `marks` the store or clear set where there were none before are
    // taken back, so nothing of what did not happen reaches those consumers.
    struct StoreState
    {
        std::uint16_t channel = 0;
        std::vector<std::int32_t> status;
        std::vector<bool> marked;
        std::int32_t effectNumber = 0;
        std::vector<std::uint8_t> undo[5]; // as UndoBuffers() lists them; empty for one the library lacks
        std::uint8_t recallUndoSelect = 0;
    };
    StoreState GetStoreState(std::uint16_t channel, std::uint32_t marks) const;
    void PutStoreState(const StoreState &state, std::uint32_t mask, std::uint32_t marks);
    std::int32_t StoreUndo(std::uint32_t mask);
    std::int32_t RecallUndo(std::uint32_t mask, bool forceCurrent);
    std::int32_t ClearUndo(std::uint32_t mask);
    std::int32_t CopyRecallUndoBuffer(std::uint16_t variant, std::uint16_t channel, bool undo, std::uint32_t mask);
    std::uint32_t GetUndoSupport() const;
    std::uint32_t GetUndoStatus() const;
    void ValidateStoreUndo(std::uint16_t entry);
    void ClearStoreUndo();
    void ClearRecallUndo();
    std::int32_t GetUndoData(std::uint32_t kind, void *buffer, std::uint32_t size) const;
    // Recalls one DCA's mute, fader and name, or one mute group's master, from a stored scene,
    // unless the channel is recall-safe.
    std::int32_t RecallDCAParams(std::uint16_t entry, std::uint16_t dca, std::uint32_t mask);
    std::int32_t RecallMuteMasterParam(std::uint16_t entry, std::uint16_t group, std::uint32_t mask);
    // Answers non-zero when a recall may change `channel` under the setup's and the scene's
    // recall-safe elements, 0 when the channel is recall-safe. Set by the owner of the parameter
    // procedures; without it no channel is recall-safe.
    using RecallSafeCheck = std::int32_t (*)(CElement **elements, std::uint32_t channel, std::uint32_t setupElement,
                                             std::uint32_t sceneElement, bool partial, std::uint32_t mask);
    static void SetRecallSafeCheck(RecallSafeCheck check);
    std::int32_t SetUndoData(std::uint32_t kind, const void *buffer, std::uint32_t size);

    // --- Editing (libraries with edit support) ------------------------------------------------
    std::uint32_t GetEditSupport() const;
    std::int32_t EditCopy(std::uint16_t entry, std::uint32_t mask);
    std::int32_t EditPaste(std::uint16_t entry, std::uint32_t mask);
    std::int32_t EditClear(std::uint16_t entry, bool force, std::uint32_t mask);
    std::int32_t EditCut(std::uint16_t entry, bool force, std::uint32_t mask);
    std::int32_t EditInsert(std::uint16_t entry, std::uint32_t mask);
    std::int32_t EditUndo(std::uint32_t mask);
    void ValidateEditUndo(std::uint16_t entry);
    void ClearEditUndo();
    void InitSortTable();
    std::int32_t GetSortTable(void *buffer, std::uint32_t size) const;
    const std::uint8_t *GetSortTableAddress() const { return m_sort; }
    std::uint32_t GetSortTableSize() const;
    std::uint16_t GetIndSortTableData(std::uint16_t entry) const;
    // A table from outside: -6 wrong size, -1 not a permutation with the presets in place (nothing
    // changed). An accepted table ends the store undo and the edit undo.
    std::int32_t SetSortTable(const void *buffer, std::uint32_t size, std::uint32_t mask);
    virtual void EditTableChangeProc(bool after, std::uint16_t entry, std::uint16_t kind);

    // --- Scene attributes (library with scene storage) ----------------------------------------
    std::int32_t SetInPatch(std::uint16_t entry, std::uint16_t number, bool on, std::uint32_t mask);
    std::int32_t GetInPatch(std::uint16_t entry, std::uint16_t *number, bool *on);
    std::int32_t SetOutPatch(std::uint16_t entry, std::uint16_t number, bool on, std::uint32_t mask);
    std::int32_t GetOutPatch(std::uint16_t entry, std::uint16_t *number, bool *on);
    std::int32_t SetHALink(std::uint16_t entry, std::uint16_t number, bool on, std::uint32_t mask);
    std::int32_t GetHALink(std::uint16_t entry, std::uint16_t *number, bool *on);
    std::int32_t SetComment(std::uint16_t entry, const char *text, std::uint32_t length, std::uint32_t mask);
    std::int32_t GetComment(std::uint16_t entry, char *out);
    std::int32_t SetMIDIMessage(std::uint16_t entry, const std::uint16_t *words, bool transmitOn, std::uint32_t mask);
    std::int32_t GetMIDIMessage(std::uint16_t entry, std::uint16_t *words, bool *transmitOn);
    std::int32_t SetDateTime(std::uint16_t entry, const DateTimeRecord &dt, std::uint32_t mask);
    std::int32_t GetDateTime(std::uint16_t entry, DateTimeRecord *dt);
    std::int32_t SetGPIOutControl(std::uint16_t entry, std::uint16_t port, std::uint16_t value, std::uint32_t mask);
    std::int32_t GetGPIOutControl(std::uint16_t entry, std::uint16_t port, std::uint16_t *value);
    std::int32_t SetRemoteTransport(std::uint16_t entry, std::uint16_t assign, std::uint16_t transport,
                                    std::uint32_t mask);
    std::int32_t GetRemoteTransport(std::uint16_t entry, std::uint16_t *assign, std::uint16_t *transport);
    std::int32_t SetRecallSafeMaster(std::uint16_t entry, bool on, std::uint32_t mask);
    std::int32_t GetRecallSafeMaster(std::uint16_t entry, bool *on);
    std::int32_t GetRecallSafeMaster(std::uint16_t entry, bool *on, bool *mode);

    std::int32_t SetBufferInPatch(void *record, std::uint16_t number, bool on);
    std::int32_t GetBufferInPatch(void *record, std::uint16_t *number, bool *on);
    std::int32_t SetBufferOutPatch(void *record, std::uint16_t number, bool on);
    std::int32_t GetBufferOutPatch(void *record, std::uint16_t *number, bool *on);
    std::int32_t SetBufferHALink(void *record, std::uint16_t number, bool on);
    std::int32_t GetBufferHALink(void *record, std::uint16_t *number, bool *on);
    std::int32_t SetBufferComment(void *record, const char *text, std::uint32_t length);
    std::int32_t GetBufferComment(void *record, char *out);
    std::int32_t SetBufferMIDIMessage(void *record, const std::uint16_t *words, bool transmitOn, std::uint32_t mask);
    std::int32_t GetBufferMIDIMessage(void *record, std::uint16_t *words, bool *transmitOn);
    std::int32_t SetBufferDateTime(void *record, const DateTimeRecord &dt);
    std::int32_t GetBufferDateTime(void *record, DateTimeRecord *dt);
    std::int32_t SetBufferGPIOutControl(void *record, std::uint16_t port, std::uint16_t value);
    std::int32_t GetBufferGPIOutControl(void *record, std::uint16_t port, std::uint16_t *value);
    std::int32_t SetBufferRemoteTransport(void *record, std::uint16_t assign, std::uint16_t transport);
    std::int32_t GetBufferRemoteTransport(void *record, std::uint16_t *assign, std::uint16_t *transport);
    std::int32_t SetBufferRecallSafeMaster(void *record, bool on);
    std::int32_t GetBufferRecallSafeMaster(void *record, bool *on);
    std::int32_t GetBufferRecallSafeMaster(void *record, bool *on, bool *mode);

    // Sized forms of the buffer attributes: `size` is the caller's buffer length; a buffer that
    // cannot hold a scene record answers -6 before anything is read or written.
    std::int32_t SetBufferInPatch(void *record, std::uint32_t size, std::uint16_t number, bool on);
    std::int32_t GetBufferInPatch(void *record, std::uint32_t size, std::uint16_t *number, bool *on);
    std::int32_t SetBufferOutPatch(void *record, std::uint32_t size, std::uint16_t number, bool on);
    std::int32_t GetBufferOutPatch(void *record, std::uint32_t size, std::uint16_t *number, bool *on);
    std::int32_t SetBufferHALink(void *record, std::uint32_t size, std::uint16_t number, bool on);
    std::int32_t GetBufferHALink(void *record, std::uint32_t size, std::uint16_t *number, bool *on);
    std::int32_t SetBufferComment(void *record, std::uint32_t size, const char *text, std::uint32_t length);
    std::int32_t GetBufferComment(void *record, std::uint32_t size, char *out);
    std::int32_t SetBufferMIDIMessage(void *record, std::uint32_t size, const std::uint16_t *words, bool transmitOn,
                                      std::uint32_t mask);
    std::int32_t GetBufferMIDIMessage(void *record, std::uint32_t size, std::uint16_t *words, bool *transmitOn);
    std::int32_t SetBufferDateTime(void *record, std::uint32_t size, const DateTimeRecord &dt);
    std::int32_t GetBufferDateTime(void *record, std::uint32_t size, DateTimeRecord *dt);
    std::int32_t SetBufferGPIOutControl(void *record, std::uint32_t size, std::uint16_t port, std::uint16_t value);
    std::int32_t GetBufferGPIOutControl(void *record, std::uint32_t size, std::uint16_t port, std::uint16_t *value);
    std::int32_t SetBufferRemoteTransport(void *record, std::uint32_t size, std::uint16_t assign,
                                          std::uint16_t transport);
    std::int32_t GetBufferRemoteTransport(void *record, std::uint32_t size, std::uint16_t *assign,
                                          std::uint16_t *transport);
    std::int32_t SetBufferRecallSafeMaster(void *record, std::uint32_t size, bool on);
    std::int32_t GetBufferRecallSafeMaster(void *record, std::uint32_t size, bool *on, bool *mode);

    // --- Records in caller buffers ------------------------------------------------------------
    // A record must be 4-byte aligned (-3). The record size is that of the variant its byte 19
    // names; a variant this library lacks answers -1 to a write and -2 to a check or read. The
    // sized forms take the buffer's length and answer -6 when it cannot hold the header or the
    // record, before anything is read past the header or written; every refusal leaves the buffer
    // as it was. The unsized forms trust the buffer to hold the record its header names.
    std::int32_t SetBufferCheckSum(void *record) const;
    std::int32_t SetBufferCheckSum(void *record, std::uint32_t size) const;
    std::int32_t CheckBufferCheckSum(const void *record) const;
    std::int32_t CheckBufferCheckSum(const void *record, std::uint32_t size) const;
    std::int32_t SetBufferTitle(void *record, const char *title) const;
    std::int32_t SetBufferTitle(void *record, std::uint32_t size, const char *title) const;
    // `out` takes 17 bytes; -2 when the checksum is wrong.
    std::int32_t GetBufferTitle(const void *record, char *out) const;
    std::int32_t GetBufferTitle(const void *record, std::uint32_t size, char *out) const;
    std::int32_t SetBufferProtect(void *record, bool on) const;
    std::int32_t SetBufferProtect(void *record, std::uint32_t size, bool on) const;
    bool GetBufferProtect(const void *record) const;
    bool GetBufferProtect(const void *record, std::uint32_t size) const;

    // Position of one value in a record of the current variant: byte offset, bit (bit kinds) and
    // the parameter's kind. -1 when the list holds no such value.
    using CCollectionBase::GetIndParamOffset;
    std::int32_t GetIndParamOffset(std::uint32_t element, std::uint32_t param, std::uint32_t channel,
                                   std::uint32_t *offset, std::uint32_t *bit, std::uint32_t *kind) const;

protected:
    std::uint32_t RecordSizeOfVariant(std::uint8_t variant) const override;
    const std::uint32_t *DescriptorOfVariant(std::uint8_t variant) const override;
    void StampRecord(std::uint8_t *record) override;

private:
    struct Variant
    {
        const std::uint32_t *desc = nullptr; // its collection descriptor words
        std::uint32_t size = 0;               // record size
        std::vector<std::uint32_t> offsets;   // start of each item of its memory version's list
    };
    struct Shared
    {
        bool recallPlayBufOnly = false;
    };

    NS_LibraryStore::CollectionDescView Desc() const { return {m_desc}; }
    Shared &shared();
    const Shared &shared() const;
    std::uint32_t RecallExceptionMask() const;
    std::uint8_t *Slot(std::uint16_t index) const;
    std::uint8_t *StorageSlot(std::uint16_t entry) const { return Slot(GetRawLibIndex(entry)); }
    // The store, both recall, the clear and the edit undo buffers (null where the library has none).
    std::array<std::uint8_t *, 5> UndoBuffers() const
    {
        return {m_storeUndo, m_recallUndo[0], m_recallUndo[1], m_clearUndo, m_edit[1]};
    }
    // Stored record of `entry` for reading: kOutOfRange past the last entry, kNoData while it holds nothing.
    std::int32_t StoredRecord(std::uint16_t entry, const std::uint8_t **record) const;
    // Header fields of slot `index`: a read gives 0 for a missing slot; a write refuses a preset slot
    // (kNotAvailable) and reseals the record's checksum.
    template <typename T, typename Read>
    std::int32_t ReadSlotHeader(std::uint16_t index, T *out, Read read) const;
    template <typename Write>
    std::int32_t WriteSlotHeader(std::uint16_t index, Write write);
    std::uint32_t RecordSizeOf(const std::uint8_t *record) const { return record ? RecordSizeOfVariant(record[19]) : 0; }
    // The record a caller's buffer of `size` bytes holds: -3 null or unaligned, -6 too short for a
    // header, `unknownVariant` for a variant this library lacks, -6 too short for the record.
    std::int32_t BufferRecordSize(const void *record, std::uint32_t size, std::int32_t unknownVariant,
                                  std::uint32_t *recordSize) const;
    void PostEvent(std::uint32_t code, std::uint32_t mask, std::uint32_t entry, std::uint32_t w4 = 0,
                   std::uint32_t w5 = 0, std::uint32_t w6 = 0);
    std::int32_t StatusParam(std::uint32_t param) const;
    void PutStatus(std::uint32_t param, std::int32_t value);
    void SetStatus(std::uint32_t param, std::int32_t value, std::uint32_t mask);
    void SetForceCurrent(bool on);
    bool GetForceCurrent() const;
    bool PreviewSwitch() const;
    bool InPreviewState() const;
    std::uint16_t SortAt(std::uint32_t i) const;
    void SetSortAt(std::uint32_t i, std::uint16_t v);
    void RotateUp(std::uint16_t from);   // sort[i] = sort[i + 1] for i = from .. max - 1, sort[max] = old sort[from]
    void RotateDown(std::uint16_t to);   // sort[i] = sort[i - 1] for i = max .. to + 1, sort[to] = old sort[max]
    // Scene attributes: redirect the scene elements to a stored scene or a buffer record.
    bool IsSceneStore() const { return GetOptions() & NS_LibraryStore::kOptSceneArea; }
    struct AttrWrite
    {
        std::uint32_t element, param, channel;
        std::int32_t value;
    };
    std::int32_t SetAttribute(std::uint16_t entry, const AttrWrite *writes, std::uint32_t count, std::uint32_t mask,
                              std::uint32_t event, std::uint32_t w4, std::uint32_t w5, bool readOnlyTest = true);
    std::int32_t GetAttribute(std::uint16_t entry, AttrWrite *reads, std::uint32_t count, bool presetFromRecord);
    // `size`: the buffer's length (kLengthAsHeaderSays from the unsized forms); -6 below a scene record.
    std::int32_t SetBufferAttribute(void *record, std::uint32_t size, const AttrWrite *writes, std::uint32_t count,
                                    std::uint32_t mask);
    std::int32_t GetBufferAttribute(void *record, std::uint32_t size, AttrWrite *reads, std::uint32_t count);
    // Where a scene attribute is read or written: a stored entry, or a buffer record. Put and Fetch
    // pass to SetAttribute/GetAttribute or SetBufferAttribute/GetBufferAttribute; the event words
    // and `presetFromRecord` serve an entry only.
    struct AttrPlace
    {
        std::uint16_t entry;
        void *record;
        std::uint32_t size;
        bool buffer;
        static AttrPlace Entry(std::uint16_t entry) { return {entry, nullptr, 0, false}; }
        static AttrPlace Buffer(void *record, std::uint32_t size = NS_Collection::kLengthAsHeaderSays)
        {
            return {0, record, size, true};
        }
    };
    std::int32_t PutAttribute(AttrPlace at, const AttrWrite *writes, std::uint32_t count, std::uint32_t mask,
                              std::uint32_t event, std::uint32_t w4, std::uint32_t w5, bool readOnlyTest = true);
    std::int32_t FetchAttribute(AttrPlace at, AttrWrite *reads, std::uint32_t count, bool presetFromRecord);
    std::int32_t PutLink(AttrPlace at, std::uint32_t element, std::uint16_t lib, std::uint16_t number, bool on,
                         std::uint32_t mask, std::uint32_t event);
    std::int32_t FetchLink(AttrPlace at, std::uint32_t element, std::uint16_t *number, bool *on);
    std::int32_t PutComment(AttrPlace at, const char *text, std::uint32_t length, std::uint32_t mask);
    std::int32_t FetchComment(AttrPlace at, char *out);
    std::int32_t PutMIDIMessage(AttrPlace at, const std::uint16_t *words, bool transmitOn, std::uint32_t mask);
    std::int32_t FetchMIDIMessage(AttrPlace at, std::uint16_t *words, bool *transmitOn);
    std::int32_t PutDateTime(AttrPlace at, const DateTimeRecord &dt, std::uint32_t mask);
    std::int32_t FetchDateTime(AttrPlace at, DateTimeRecord *dt);
    std::int32_t PutGPIOut(AttrPlace at, std::uint16_t port, std::uint16_t value, std::uint32_t mask);
    std::int32_t FetchGPIOut(AttrPlace at, std::uint16_t port, std::uint16_t *value);
    std::int32_t PutRemoteTransport(AttrPlace at, std::uint16_t assign, std::uint16_t transport, std::uint32_t mask);
    std::int32_t FetchRemoteTransport(AttrPlace at, std::uint16_t *assign, std::uint16_t *transport);
    std::int32_t PutRecallSafeMaster(AttrPlace at, bool on, std::uint32_t mask);
    std::int32_t FetchRecallSafeMaster(AttrPlace at, bool *on, bool *mode);

    const std::uint32_t *m_descriptor = nullptr;
    std::uint16_t m_min = 0, m_max = 0, m_roMax = 0;
    std::vector<Variant> m_variants;
    std::uint32_t m_slotSize = 0;

    std::uint8_t *m_storage = nullptr;   // (max - read-only max + 1) slots
    std::uint8_t *m_storeUndo = nullptr; // one slot
    std::uint8_t *m_recallUndo[2] = {};  // two slots
    std::uint8_t m_recallUndoSelect = 0;
    std::uint8_t *m_clearUndo = nullptr;
    std::uint8_t *m_edit[2] = {};        // clipboard, edit-undo buffer
    std::uint8_t *m_sort = nullptr;      // big-endian 16-bit storage indexes, one per entry number
    std::uint8_t *m_valid = nullptr;
    bool m_recalling = false;
    std::uint16_t m_recallingWord = 0;
    bool m_skipChecksum = false;
    Shared m_shared;
};
