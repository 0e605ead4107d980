// The root of the console model: memory areas, the elements built from the map, shared switches and callbacks.
#pragma once

#include "console/console_global.h"
#include "console/engine/enginetypes.h"

#include <QtCore/qglobal.h>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CChCopy;
class CGlobalPaste;
class CStackedCallback;

// Where an allocation goes: the area's big-endian used counter, its data, its capacity and its
// big-endian overflow counter.
struct AllocMemPrm
{
    std::uint8_t *used;
    std::uint8_t *data;
    std::uint32_t capacity;
    std::uint8_t *overflow;
};

// One built-in default library record: its packed table and the buffer it unpacks into.
struct PackedDefaultRecord
{
    const std::uint8_t *packed;
    std::size_t packedSize;
    std::uint8_t *out;
    std::uint32_t outSize;
};

// Switches and alternative addresses that every element reads; element operations use record 0.
struct ContextRecord
{
    std::uint8_t *sceneAlternative = nullptr;
    std::uint8_t *previewAlternative = nullptr;
    std::uint32_t relatedDirtyFlag = NS_Engine::kAllConsumers;
    std::uint32_t previewDirtyFlag = NS_Engine::kAllConsumers;
    std::uint32_t flags = 0;
    // The marks any write may set: narrowed while console input is applied, so that what the
    // console sent, and every write it causes, reaches the editor's own consumers but is never
    // sent back.
    std::uint32_t inputDirtyFlag = ~0u;

    // Sets or clears the bits of `bit` in flags.
    void SetFlag(std::uint32_t bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }
};

namespace NS_Engine {
// Bits of ContextRecord::flags.
inline constexpr std::uint32_t kCtxForceCurrent = 1u << 31;
inline constexpr std::uint32_t kCtxGroupPairEnable = 1u << 30;
inline constexpr std::uint32_t kCtxRecalling = 1u << 29;
inline constexpr std::uint32_t kCtxEditFlagMask = 1u << 28;
inline constexpr std::uint32_t kCtxDirty = 1u << 27;
inline constexpr std::uint32_t kCtxRedirect = 1u << 26;
inline constexpr std::uint32_t kCtxSentEvent = 1u << 25;
// Mixer-wide switches of the collections and libraries (CCollectionBase reads and writes them).
inline constexpr std::uint32_t kCtxFlipBalance = 1u << 24;
inline constexpr std::uint32_t kCtxLibraryCallbacks = 1u << 23;
inline constexpr std::uint32_t kCtxRecallDirtyExceptionMask = 0x1FFFu; // bits 12-0: marks a recall must not set

inline constexpr std::uint32_t kAreaCount = 18;
inline constexpr std::uint32_t kPairKindCount = 13;
// Room of the library and collection pointer arrays (their areas hold 32 words each).
inline constexpr std::uint32_t kMaxLibraries = 32;
inline constexpr std::uint32_t kMaxCollections = 32;
// GetMemorySize(kHeapOverflowKind) answers the bytes ever taken from the heap.
inline constexpr std::uint32_t kHeapOverflowKind = 1;

// Static layout of one memory area inside its block.
struct AreaLayout
{
    std::uint32_t kind;
    std::uint8_t block;        // 0 scene, 1 library, 2 work
    std::uint32_t counterAt;   // byte position of the used counter in the block
    std::uint32_t capacity;    // data bytes (data follows the counter)
    std::uint8_t overflowWord; // index into the overflow-counter block
};
KALO_CONSOLE_EXPORT const AreaLayout *areaLayout(std::uint32_t kind); // null for an unknown kind
KALO_CONSOLE_EXPORT const AreaLayout &areaLayoutAt(std::uint32_t index);
} // namespace NS_Engine

// No thread and no lock of its own; the console memory API holds its lock around every call.
// Never throws: failures are result codes or null buffers.
class KALO_CONSOLE_EXPORT CMixerMemory
{
    Q_DISABLE_COPY(CMixerMemory)

public:
    CMixerMemory();
    virtual ~CMixerMemory();

    // Builds the areas and elements from `tables` (the built-in tables when tables.elementDesc is
    // null) inside `blocks`. 0, or -3 when there is no element table or a block is missing.
    // Builds the libraries, the collections and the channel-copy and global-paste objects too.
    virtual std::int32_t Initialize(const TableGlobal &tables, const MemoryGlobal &blocks,
                                    std::uint8_t contextCount, std::uint8_t (*contextSelector)());
    // Returns the memory to factory state (setup, backup and engine elements to their defaults).
    virtual void PowerOnReset(bool full);

    // A buffer of `count` items (size code 0 bytes, 1 16-bit, 2 32-bit) from the area of `kind`;
    // null for an unknown kind or size code. A request that does not fit strictly inside the area
    // comes from the heap (owned by the mixer) and is counted.
    virtual void *AllocateMemory(std::uint32_t count, std::uint32_t sizeCode, std::uint32_t kind);
    virtual void *AllocateMemoryCommon(std::uint32_t count, std::uint32_t sizeCode, const AllocMemPrm &area);
    virtual std::int32_t DeallocateMemory(void *p);
    virtual std::uint32_t GetMemorySize(std::uint32_t kind) const;
    virtual std::uint8_t *GetMemoryAddress(std::uint32_t kind) const;

    virtual void SetSceneAlternativeAddress(void *p);
    virtual void *GetSceneAlternativeAddress() const;
    virtual void SetPreviewAlternativeAddress(void *p);
    virtual void SetGroupPairEnableAll(bool on);
    virtual bool GetGroupPairEnable() const;
    virtual void SetRecalling(bool on);
    virtual void SetRecallingAll(bool on);
    virtual bool GetRecalling() const;
    virtual void SetEditFlagMask(bool on);
    virtual void SetEditFlagMaskAll(bool on);
    virtual bool GetEditFlagMask() const;
    void SetRedirectAll(bool on);
    // Narrows the marks of every write to `mask` (~0u: all of them again).
    void SetInputDirtyFlagAll(std::uint32_t mask);

    // Engine state read by the elements and by the layers above.
    CElement **GetElements() const { return m_elements.get(); }
    std::uint32_t GetElementCount() const { return m_elementCount; }
    CElement *GetElement(std::uint32_t i) const { return i < m_elementCount ? m_elements[i] : nullptr; }
    CLibraryBase **GetLibraries() const { return m_libraries.get(); }
    // The one lookup of a library by index: null out of range, before Initialize, and for a
    // library that is not initialised.
    CLibraryBase *GetLibrary(std::uint32_t index) const;
    std::uint32_t GetLibraryCount() const { return m_libraryCount; }
    CCollectionBase **GetCollections() const { return m_collections.get(); }
    // The channel-copy and global-paste objects; null before Initialize.
    CChCopy *GetChCopy() const { return m_chCopy.get(); }
    CGlobalPaste *GetGlobalPaste() const { return m_globalPaste.get(); }
    std::uint32_t GetCollectionCount() const { return m_collectionCount; }
    const TableGlobal &GetTables() const { return m_tables; }
    ContextRecord &Context() { return m_context[0]; }
    const ContextRecord &Context() const { return m_context[0]; }
    std::uint32_t GetContextCount() const { return m_contextCount; }
    CStackedCallback *GetCallbacks() const { return m_callbacks.get(); }
    bool GetCallbackEnable() const { return m_callbackEnable != 0; }
    void SetCallbackEnable(bool on) { m_callbackEnable = on ? 1 : 0; }
    bool GetInitializing() const { return m_initializing != 0; }
    void SetInitializing(bool on) { m_initializing = on ? 1 : 0; }
    std::uint8_t *GetSceneBase() const { return m_sceneBase; }
    void SetSceneBase(std::uint8_t *p) { m_sceneBase = p; }
    std::uint8_t *GetPreviewBase() const { return m_previewBase; }
    void SetPreviewBase(std::uint8_t *p) { m_previewBase = p; }
    std::uint8_t *GetPlayBufferBase() const { return m_playBufferBase; }
    void SetPlayBufferBase(std::uint8_t *p) { m_playBufferBase = p; }
    const std::int16_t *GetFadDBTable() const { return m_fadDBTable; }
    void SetFadDBTable(const std::int16_t *table) { m_fadDBTable = table; }
    // First and last element holding a parameter of pair-copy kind `kind` (first -1 when none).
    std::int32_t GetPairKindFirst(std::uint32_t kind) const { return kind < NS_Engine::kPairKindCount ? m_pairRange[kind].first : -1; }
    std::int32_t GetPairKindLast(std::uint32_t kind) const { return kind < NS_Engine::kPairKindCount ? m_pairRange[kind].last : 0; }
    void WidenPairKindRange(std::uint32_t kind, std::uint32_t element);
    // Whether the preview switch (element 270 parameter 42, channel 0, current memory) is on; false
    // when the map has no such parameter.
    bool PreviewSwitchOn() const
    {
        if (!m_previewSwitch)
            return false;
        if (m_previewSwitchSize == 0)
            return m_previewSwitch[0] & 1;
        for (std::uint32_t i = 0; i < m_previewSwitchSize; ++i)
            if (m_previewSwitch[i])
                return true;
        return false;
    }
    // Posts an event to the callbacks whose mask shares a bit with `mask`.
    void PostEvent(std::uint32_t mask, CallbackParams params);

    // Identity of the two exception procedures that relative changes step one unit at a time.
    // Set by the owner of the procedure tables; null until then.
    void SetStepExceptionProcs(ExceptionProc gain, ExceptionProc mul10) { m_gainProc = gain; m_mul10Proc = mul10; }
    bool IsStepExceptionProc(ExceptionProc p) const { return p && (p == m_gainProc || p == m_mul10Proc); }

    // Unpacks each record into its buffer with one decoder. A record that does not decode to
    // exactly its buffer's size leaves that buffer zeroed. 0, or the first failure (a decoder code,
    // or -6 for a wrong length).
    static std::int32_t UnpackPackedRecords(const PackedDefaultRecord *records, std::size_t count);

    // The tables used when Initialize is given none.
    static const TableGlobal &BuiltInTables();

protected:
    // Hooks for the parameter procedures (initial and factory procedures over the element array).
    // They do nothing until the procedures are built.
    virtual void RunInitialProcs() {}
    virtual void RunFactoryProcs() {}
    // Unpacks the built-in default library records (the list is empty until they are built).
    virtual void UnpackDefaultRecords();

private:
    void DestroyObjects();
    AllocMemPrm AreaParams(std::uint32_t index) const;

    struct PairRange
    {
        std::int32_t first;
        std::int32_t last;
    };

    PairRange m_pairRange[NS_Engine::kPairKindCount];
    std::uint32_t m_elementCount = 0;
    const std::int16_t *m_fadDBTable = nullptr;
    std::uint8_t *m_sceneBase = nullptr;
    std::uint8_t *m_playBufferBase = nullptr;
    std::uint32_t m_initializing = 0;
    std::uint8_t *m_previewBase = nullptr;
    std::uint32_t m_libraryCount = 0;
    std::uint32_t m_collectionCount = 0;
    TableGlobal m_tables;
    std::unique_ptr<CElement *[]> m_elements;
    std::unique_ptr<CLibraryBase *[]> m_libraries;
    std::unique_ptr<CCollectionBase *[]> m_collections;
    std::unique_ptr<CChCopy> m_chCopy;
    std::unique_ptr<CGlobalPaste> m_globalPaste;
    std::unique_ptr<CStackedCallback> m_callbacks;
    std::uint32_t m_callbackEnable = 0;
    MemoryGlobal m_blocks;
    std::uint8_t (*m_contextSelector)() = nullptr;
    std::uint8_t m_contextCount = 0;
    ContextRecord m_ownContext;                 // the only record unless more are asked for
    std::unique_ptr<ContextRecord[]> m_contexts; // more than one record
    ContextRecord *m_context = &m_ownContext;    // record 0 of whichever array is in use
    std::vector<std::unique_ptr<std::uint8_t[]>> m_heapBlocks;
    const std::uint8_t *m_previewSwitch = nullptr;
    std::uint32_t m_previewSwitchSize = 0;
    ExceptionProc m_gainProc = nullptr;
    ExceptionProc m_mul10Proc = nullptr;
};
