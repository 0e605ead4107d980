// The root of the console model: memory areas, element construction, shared switches and callbacks.
#include "console/engine/cmixermemory.h"

#include "console/engine/ccollectionbase.h"
#include "console/engine/cchcopy.h"
#include "console/engine/cglobalpaste.h"
#include "console/engine/ccollectiondescparser.h"
#include "console/engine/celement.h"
#include "console/engine/collectiondesc.h"
#include "console/engine/celementdescparser.h"
#include "console/engine/clh5decomp.h"
#include "console/engine/clibrarybase.h"
#include "console/engine/clibrarydescparser.h"
#include "console/engine/defaultrecords.h"
#include "console/engine/libraryitemlists.h"
#include "console/engine/cstackedcallback.h"
#include "utilities/bigendian.h"

#include <cstring>
#include <new>

using NS_Utilities::getItem32;
using NS_Utilities::setItem32;

namespace NS_Engine {

namespace {
// Areas are laid back to back in three blocks (0 scene, 1 library, 2 work, as AreaParams picks
// them). Each row gives its kind, block, 4-byte used counter offset, capacity and overflow counter
// index, and the data follows its counter. Area 0 keeps its counter at 0 and its data at 4 to
// 14595, so area 1's counter sits at 14596.
constexpr AreaLayout kAreas[kAreaCount] = {
    {0x00000000u, 0, 0, 14592, 0},        {0x10000000u, 0, 14596, 640, 1},
    {0x20000000u, 0, 15240, 640, 2},      {0x30000000u, 0, 15884, 384, 3},
    {0x40000000u, 0, 16272, 40224, 4},    {0x50000000u, 0, 56500, 7104, 5},
    {0x60000000u, 0, 63608, 1024, 6},     {0x70000000u, 0, 64636, 1024, 7},
    {0x80000000u, 1, 0, 7253440, 8},      {0x90000000u, 1, 7253444, 305920, 9},
    {0xA0000000u, 2, 0, 39808, 10},       {0xC0000000u, 2, 39812, 32, 11},
    {0xB0000000u, 2, 39848, 18400, 12},   {0xD0000000u, 2, 58252, 1536, 13},
    {0xE0000000u, 2, 59792, 128, 14},     {0xF0000000u, 2, 59924, 128, 15},
    {0x08000000u, 2, 60056, 116608, 16},  {0x18000000u, 2, 176668, 39048, 17},
};

// Area index by kind >> 27, -1 for kinds without an area.
constexpr std::int8_t kAreaByKind[32] = {
    0, 16, 1, 17, 2, -1, 3, -1, 4, -1, 5, -1, 6, -1, 7, -1,
    8, -1, 9, -1, 10, -1, 12, -1, 11, -1, 13, -1, 14, -1, 15, -1,
};

// Kinds with bits outside the memory-kind mask have no area; otherwise the top five bits pick the
// row, e.g. 0xB0000000 >> 27 is 22, giving row 12.
std::int32_t areaIndex(std::uint32_t kind)
{
    if (kind & ~NS_ElementDesc::kMemoryKindMask)
        return -1;
    return kAreaByKind[kind >> 27];
}
} // namespace

const AreaLayout *areaLayout(std::uint32_t kind)
{
    const std::int32_t i = areaIndex(kind);
    return i < 0 ? nullptr : &kAreas[i];
}

// An index past the table falls back to area 0 instead of failing.
const AreaLayout &areaLayoutAt(std::uint32_t index)
{
    return kAreas[index < kAreaCount ? index : 0];
}

} // namespace NS_Engine

using namespace NS_Engine;

// Built once on first use by a function-local static and shared from then on; Initialize takes it
// when the caller's tables carry no element descriptors.
const TableGlobal &CMixerMemory::BuiltInTables()
{
    // The console's own map. The procedure tables, library and collection descriptors and the
    // default records join this record as they are built; until then their entries mean "none".
    static const TableGlobal tables = [] {
        TableGlobal t;
        t.elementDesc = gElementDesc;
        t.paramDesc = gParamDesc;
        t.collectionDesc = gCollectionDesc;
        t.libraryDesc = gLibraryDesc;
        t.defaultTable = gDefaultTable;
        t.versionTable = gVersionTable;
        t.channelDefaults = gChannelDefaults;
        t.channelDefaultCount = gChannelDefaultCount;
        return t;
    }();
    return tables;
}

// Each record is unpacked on its own with one decoder. It counts as good only if exactly outSize
// bytes came out without reading past the input; otherwise its output is zeroed. Every record is
// still tried after a failure, and the first error is returned. Without a decoder, every record
// fails with kErrNullPointer.
std::int32_t CMixerMemory::UnpackPackedRecords(const PackedDefaultRecord *records, std::size_t count)
{
    if (!records || !count)
        return kDone;
    std::int32_t first = kDone;
    std::unique_ptr<CLH5Decomp> decoder(new (std::nothrow) CLH5Decomp);
    for (std::size_t i = 0; i < count; ++i) {
        const PackedDefaultRecord &r = records[i];
        if (!r.out)
            continue;
        std::int32_t res = decoder ? decoder->Lh5Decomp(r.packed, r.packedSize, r.out, r.outSize)
                                   : CLH5Base::kErrNullPointer;
        if (res >= 0 && (std::uint32_t(res) != r.outSize || decoder->InputOverrun()))
            res = -6;
        if (res < 0) {
            std::memset(r.out, 0, r.outSize);
            if (first == kDone)
                first = res;
        }
    }
    return first;
}

void CMixerMemory::UnpackDefaultRecords()
{
    // Scene, input patch, channel, channel EQ, graphic EQ, effect, head amp, control, MIDI remote,
    // program: a record that fails to unpack stays zeroed and so reads as holding no data.
    NS_DefaultRecords::UnpackAll();
}

// A pair range with first -1 counts as empty, which WidenPairKindRange relies on.
CMixerMemory::CMixerMemory()
{
    for (PairRange &r : m_pairRange)
        r = {-1, 0};
    m_contextCount = 1;
}

CMixerMemory::~CMixerMemory()
{
    DestroyObjects();
}

// Callbacks are switched off first so nothing is reported while objects go away. The copy objects
// go before the collections, libraries and elements, library 0 stops its callbacks before
// deletion, and heap blocks from AllocateMemoryCommon are freed last.
void CMixerMemory::DestroyObjects()
{
    m_callbackEnable = 0;
    m_callbacks.reset();
    m_globalPaste.reset();
    m_chCopy.reset();
    if (m_collections) {
        for (std::uint32_t i = 0; i < m_collectionCount; ++i)
            delete m_collections[i];
    }
    if (m_libraries) {
        if (m_libraryCount && m_libraries[0]) {
            m_libraries[0]->SetRecallPlayBufOnly(false);
            m_libraries[0]->SetCallbackEnable(false);
        }
        for (std::uint32_t i = 0; i < m_libraryCount; ++i)
            delete m_libraries[i];
    }
    if (m_elements) {
        for (std::uint32_t i = 0; i < m_elementCount; ++i)
            delete m_elements[i];
    }
    m_elements.reset();
    m_elementCount = 0;
    m_previewSwitch = nullptr;
    // Libraries and collections are created by later layers; their arrays hold null so far.
    m_libraries.reset();
    m_collections.reset();
    m_libraryCount = m_collectionCount = 0;
    m_heapBlocks.clear();
}

// The data starts 4 bytes after the used counter, and the overflow counter is word overflowWord of
// the overflow block.
AllocMemPrm CMixerMemory::AreaParams(std::uint32_t index) const
{
    const AreaLayout &a = kAreas[index];
    std::uint8_t *block = a.block == 0 ? m_blocks.scene : a.block == 1 ? m_blocks.library : m_blocks.work;
    return {block + a.counterAt, block + a.counterAt + 4, a.capacity, m_blocks.overflow + 4 * a.overflowWord};
}

// Aligns the used counter for 2- and 4-byte units and writes it back even when the request then
// goes to the heap. For used 5, sizeCode 2 and count 3, used becomes 8 with 12 bytes, which fit
// only if 20 is below capacity. A request reaching capacity gets a zeroed heap block counted in
// both overflow totals, and a count of 0 still gets one byte.
void *CMixerMemory::AllocateMemoryCommon(std::uint32_t count, std::uint32_t sizeCode, const AllocMemPrm &area)
{
    std::uint32_t used = getItem32(area.used);
    std::uint64_t bytes;
    switch (sizeCode) {
    case 0:
        bytes = count;
        break;
    case 1:
        used = (used + 1) & ~1u;
        bytes = 2ull * count;
        break;
    case 2:
        used = (used + 3) & ~3u;
        bytes = 4ull * count;
        break;
    default:
        return nullptr;
    }
    setItem32(area.used, used);
    if (used + bytes < area.capacity) {
        setItem32(area.used, std::uint32_t(used + bytes));
        return area.data + used;
    }
    if (bytes > 0xFFFFFFFFull)
        return nullptr;
    std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[bytes ? bytes : 1]());
    if (!block)
        return nullptr;
    void *p = block.get();
    try {
        m_heapBlocks.push_back(std::move(block));
    } catch (...) {
        return nullptr; // the block is released again; nothing leaves the engine as an exception
    }
    std::uint8_t *total = m_blocks.work + kHeapOverflowTotalOffset;
    setItem32(total, getItem32(total) + std::uint32_t(bytes));
    setItem32(area.overflow, getItem32(area.overflow) + std::uint32_t(bytes));
    return p;
}

// Bounded by kMaxLibraries rather than the created count: unused slots are null, and a library
// whose Initialize failed is hidden as null too.
CLibraryBase *CMixerMemory::GetLibrary(std::uint32_t index) const
{
    CLibraryBase *lib = m_libraries && index < kMaxLibraries ? m_libraries[index] : nullptr;
    return lib && lib->IsInitialized() ? lib : nullptr;
}

void *CMixerMemory::AllocateMemory(std::uint32_t count, std::uint32_t sizeCode, std::uint32_t kind)
{
    const std::int32_t i = areaIndex(kind);
    if (i < 0 || !m_blocks.work)
        return nullptr;
    return AllocateMemoryCommon(count, sizeCode, AreaParams(std::uint32_t(i)));
}

// Frees nothing: area space comes back only when Initialize zeroes the counters, and heap blocks
// only in DestroyObjects.
std::int32_t CMixerMemory::DeallocateMemory(void *)
{
    return 0;
}

// kHeapOverflowKind reports the heap total. An area reports its used counter, padding included,
// and an unknown kind gives 0.
std::uint32_t CMixerMemory::GetMemorySize(std::uint32_t kind) const
{
    if (!m_blocks.work)
        return 0;
    if (kind == kHeapOverflowKind)
        return getItem32(m_blocks.work + kHeapOverflowTotalOffset);
    const std::int32_t i = areaIndex(kind);
    return i < 0 ? 0 : getItem32(AreaParams(std::uint32_t(i)).used);
}

std::uint8_t *CMixerMemory::GetMemoryAddress(std::uint32_t kind) const
{
    const std::int32_t i = areaIndex(kind);
    return i < 0 || !m_blocks.work ? nullptr : AreaParams(std::uint32_t(i)).data;
}

namespace {
// Initialises a library or collection. Sizing its item lists takes heap memory; when that fails the
// object stays uninitialised (every operation on it then answers "not available") and nothing is
// thrown out of the engine.
template <typename Store>
void initializeStore(Store *store, const std::uint32_t *descriptor, std::uint16_t number, CMixerMemory *mixer)
{
    try {
        store->Initialize(mixer, descriptor, number);
    } catch (const std::bad_alloc &) {
    }
}
} // namespace

// Rebuilds the whole model. Old objects are destroyed before the new blocks are taken, and all
// counters are zeroed. Then elements, libraries, collections and copy objects are created in that
// order. Callbacks stay off and m_initializing stays 1 until the initial procedures have run, and
// sort tables and valid caches are built last.
std::int32_t CMixerMemory::Initialize(const TableGlobal &tables, const MemoryGlobal &blocks,
                                      std::uint8_t contextCount, std::uint8_t (*contextSelector)())
{
    if (!blocks.scene || !blocks.library || !blocks.work || !blocks.overflow)
        return kNotAvailable;
    // The caller's tables count only if they carry element descriptors; otherwise the built-in map
    // replaces them whole.
    const TableGlobal &t = tables.elementDesc ? tables : BuiltInTables();
    if (!t.elementDesc || !t.paramDesc)
        return kNotAvailable;

    DestroyObjects();
    m_blocks = blocks;
    UnpackDefaultRecords();
    m_tables = t;

    m_callbackEnable = 0;
    m_callbacks.reset(new (std::nothrow) CStackedCallback);
    m_initializing = 1;
    m_elementCount = 0;
    m_fadDBTable = nullptr;
    m_sceneBase = m_playBufferBase = m_previewBase = nullptr;
    for (PairRange &r : m_pairRange)
        r = {-1, 0};
    m_libraryCount = m_collectionCount = 0;

    for (std::uint32_t i = 0; i < kAreaCount; ++i)
        setItem32(AreaParams(i).used, 0);
    setItem32(m_blocks.work + kHeapOverflowTotalOffset, 0);
    std::memset(m_blocks.overflow, 0, 4 * kOverflowCounterCount);

    // Context records hold native pointers and live beside the areas.
    m_contextCount = contextCount ? contextCount : 1;
    m_contextSelector = contextSelector;
    m_contexts.reset();
    m_context = &m_ownContext;
    if (m_contextCount > 1) {
        m_contexts.reset(new (std::nothrow) ContextRecord[m_contextCount]);
        if (m_contexts)
            m_context = m_contexts.get();
        else
            m_contextCount = 1; // keep the mixer's own record
    }
    for (std::uint32_t i = 0; i < m_contextCount; ++i)
        m_context[i] = ContextRecord{nullptr, nullptr, kAllConsumers, kAllConsumers, kCtxEditFlagMask};

    {
        CElementDescParser parser(m_tables.elementDesc);
        const std::uint32_t n = parser.GetNumElementDesc();
        // Construction stops at the first failed element, and m_elementCount counts only the built
        // ones, so later loops never meet a null element.
        m_elements.reset(new (std::nothrow) CElement *[n ? n : 1]());
        for (std::uint32_t i = 0; m_elements && i < n; ++i) {
            m_elements[i] = new (std::nothrow) CElement(parser.GetIndElementDescPtr(i), this, i);
            if (!m_elements[i])
                break;
            m_elementCount = i + 1;
        }
    }

    m_previewSwitch = nullptr;
    // The buffer is taken only when the preview switch element has channels; otherwise
    // m_previewSwitch stays null.
    if (CElement *sw = GetElement(kPreviewSwitchElement); sw && sw->GetNumChannels() > 0) {
        m_previewSwitch = sw->GetOwnBuffer(kPreviewSwitchParam);
        m_previewSwitchSize = sw->GetIndParamSize(kPreviewSwitchParam);
    }

    // Every context takes the scene and preview base addresses as its alternatives; only context 0
    // gets preview dirty flag 0x12.
    m_sceneBase = GetMemoryAddress(0x00000000u);
    m_previewBase = GetMemoryAddress(0xB0000000u);
    for (std::uint32_t i = 0; i < m_contextCount; ++i) {
        m_context[i].sceneAlternative = m_sceneBase;
        m_context[i].previewAlternative = m_previewBase;
    }
    m_playBufferBase = GetMemoryAddress(0xC0000000u);
    m_context[0].previewDirtyFlag = 0x12;

    // Libraries, collections and the copy objects come with the library store; until then their
    // arrays exist and hold null.
    m_libraries.reset(new (std::nothrow) CLibraryBase *[kMaxLibraries]());
    m_collections.reset(new (std::nothrow) CCollectionBase *[kMaxCollections]());
    // One library per library descriptor: the scene store and the eleven libraries.
    if (m_libraries && m_tables.libraryDesc) {
        CLibraryDescParser parser(static_cast<const std::uint32_t *>(m_tables.libraryDesc));
        for (std::uint32_t i = 0; i < parser.GetNumLibraryDesc() && i < kMaxLibraries; ++i) {
            CLibraryBase *l = new (std::nothrow) CLibraryBase;
            if (!l)
                break;
            m_libraries[m_libraryCount++] = l;
            initializeStore(l, parser.GetIndLibraryDescPtr(i), std::uint16_t(i), this);
        }
        if (m_libraryCount)
            m_libraries[0]->SetRecallDirtyFlagException(0x268);
    }
    // One collection per descriptor (memory API library ids -1 ... -19).
    if (m_collections && m_tables.collectionDesc) {
        CCollectionDescParser parser(static_cast<const std::uint32_t *>(m_tables.collectionDesc));
        for (std::uint32_t i = 0; i < parser.GetNumCollectionDesc() && i < kMaxCollections; ++i) {
            CCollectionBase *c = new (std::nothrow) CCollectionBase;
            if (!c)
                break;
            m_collections[m_collectionCount++] = c;
            initializeStore(c, parser.GetIndCollectionDescPtr(i), std::uint16_t(i), this);
        }
    }
    // The channel-copy and global-paste objects (they take their buffers from the areas and need
    // the libraries above).
    m_chCopy.reset(new (std::nothrow) CChCopy);
    if (m_chCopy)
        m_chCopy->Initialize(this);
    m_globalPaste.reset(new (std::nothrow) CGlobalPaste);
    if (m_globalPaste)
        m_globalPaste->Initialize(this);

    // A preview switch left at 1 is reset to 0 and marked dirty before the initial procedures run.
    if (CElement *e = GetElement(kPreviewSwitchElement); e && e->GetNumParams() > kPreviewSwitchParam) {
        if (e->GetIndParam(0, kPreviewSwitchParam, false, kPreviewAutomatic) == 1)
            e->SetIndParamAndDirty(0, kPreviewSwitchParam, 0, kAllConsumers, kPreviewAutomatic);
    }
    SetGroupPairEnableAll(true);
    for (std::uint32_t i = 0; i < m_elementCount; ++i)
        m_elements[i]->SetAllParamDirty(0x13);
    RunInitialProcs();
    if (m_libraryCount) {
        m_libraries[0]->SetCallbackEnable(true);
        m_libraries[0]->SetRecallPlayBufOnly(false);
    }
    m_callbackEnable = 1;
    SetEditFlagMaskAll(false);
    SetRecallingAll(false);
    m_initializing = 0;
    // Every sort table is built before any valid cache.
    for (std::uint32_t i = 0; i < m_libraryCount; ++i)
        m_libraries[i]->InitSortTable();
    for (std::uint32_t i = 0; i < m_libraryCount; ++i)
        m_libraries[i]->InitValidCache();
    return kDone;
}

// Zeroes the eight scene-block areas and rebuilds each library's sort table; with full set, it
// also clears user entries and valid caches. Elements in the 0x40000000, 0x50000000 and 0x70000000
// areas get their defaults, scene 0 is recalled, and collection factory data is reloaded.
// Callbacks and group pairing stay off until the factory and initial procedures have run.
void CMixerMemory::PowerOnReset(bool full)
{
    if (!m_blocks.scene)
        return;
    for (std::uint32_t i = 0; i < 8; ++i) {
        const AllocMemPrm a = AreaParams(i);
        std::memset(a.data, 0, a.capacity);
    }
    for (std::uint32_t i = 0; i < m_libraryCount; ++i) {
        m_libraries[i]->InitSortTable();
        if (full) {
            m_libraries[i]->ClearAll();
            m_libraries[i]->InitValidCache();
        }
    }
    if (m_libraryCount)
        m_libraries[0]->SetCallbackEnable(false);
    m_callbackEnable = 0;
    SetGroupPairEnableAll(false);
    m_initializing = 1;
    for (std::uint32_t i = 0; i < m_elementCount; ++i) {
        CElement *e = m_elements[i];
        const std::uint32_t kind = e->GetMemoryKind();
        if (kind != 0x40000000u && kind != 0x50000000u && kind != 0x70000000u)
            continue;
        // Check pass is on only while the defaults are written.
        e->SetCheckPass(true);
        for (std::uint32_t p = 0; p < e->GetNumParams(); ++p) {
            const std::int32_t def = e->GetIndParamDefault(p);
            for (std::uint32_t ch = 0; ch < e->GetNumChannels(); ++ch)
                e->SetIndParam(ch, p, def, 0, kPreviewAutomatic);
        }
        e->SetCheckPass(false);
    }
    // Scene 0 (the initial data) becomes the current scene.
    if (m_libraryCount)
        m_libraries[0]->Recall(0, 0, 0, 3, false);
    if (CElement *lib = GetElement(kLibraryElement); lib && lib->GetNumParams() > kLibUndoStatusParam) {
        for (std::uint32_t ch : {0u, 1u, 2u, 11u})
            lib->SetIndParam(ch, kLibUndoStatusParam, 0, kAllConsumers, kPreviewAutomatic);
    }
    for (std::uint32_t i = 0; i < m_collectionCount; ++i)
        m_collections[i]->DeliverFactoryData(0);
    RunFactoryProcs();
    RunInitialProcs();
    m_initializing = 0;
    SetGroupPairEnableAll(true);
    m_callbackEnable = 1;
    if (m_libraryCount)
        m_libraries[0]->SetCallbackEnable(true);
}

// The address setters and single-flag calls here change context 0 only, and the getters read it;
// each ...All call visits every context, counting down from the last.
void CMixerMemory::SetSceneAlternativeAddress(void *p)
{
    m_context[0].sceneAlternative = static_cast<std::uint8_t *>(p);
}

void *CMixerMemory::GetSceneAlternativeAddress() const
{
    return m_context[0].sceneAlternative;
}

void CMixerMemory::SetPreviewAlternativeAddress(void *p)
{
    m_context[0].previewAlternative = static_cast<std::uint8_t *>(p);
}

void CMixerMemory::SetGroupPairEnableAll(bool on)
{
    for (std::uint32_t i = m_contextCount; i-- > 0;)
        m_context[i].SetFlag(kCtxGroupPairEnable, on);
}

bool CMixerMemory::GetGroupPairEnable() const
{
    return m_context[0].flags & kCtxGroupPairEnable;
}

void CMixerMemory::SetRecalling(bool on)
{
    m_context[0].SetFlag(kCtxRecalling, on);
}

void CMixerMemory::SetRecallingAll(bool on)
{
    for (std::uint32_t i = m_contextCount; i-- > 0;)
        m_context[i].SetFlag(kCtxRecalling, on);
}

bool CMixerMemory::GetRecalling() const
{
    return m_context[0].flags & kCtxRecalling;
}

void CMixerMemory::SetEditFlagMask(bool on)
{
    m_context[0].SetFlag(kCtxEditFlagMask, on);
}

void CMixerMemory::SetEditFlagMaskAll(bool on)
{
    for (std::uint32_t i = m_contextCount; i-- > 0;)
        m_context[i].SetFlag(kCtxEditFlagMask, on);
}

bool CMixerMemory::GetEditFlagMask() const
{
    return m_context[0].flags & kCtxEditFlagMask;
}

void CMixerMemory::SetRedirectAll(bool on)
{
    for (std::uint32_t i = m_contextCount; i-- > 0;)
        m_context[i].SetFlag(kCtxRedirect, on);
}

void CMixerMemory::SetInputDirtyFlagAll(std::uint32_t mask)
{
    for (std::uint32_t i = m_contextCount; i-- > 0;)
        m_context[i].inputDirtyFlag = mask;
}

// Kinds at or above kPairKindCount are ignored. From the empty {-1, 0}, element 5 gives {5, 5},
// and element 3 then gives {3, 5}.
void CMixerMemory::WidenPairKindRange(std::uint32_t kind, std::uint32_t element)
{
    if (kind >= kPairKindCount)
        return;
    PairRange &r = m_pairRange[kind];
    if (r.first < 0 || std::int32_t(element) < r.first)
        r.first = std::int32_t(element);
    if (std::int32_t(element) > r.last)
        r.last = std::int32_t(element);
}

// Posts only when the callback object exists; m_callbackEnable is not consulted here.
void CMixerMemory::PostEvent(std::uint32_t mask, CallbackParams params)
{
    params.mixer = this;
    if (m_callbacks)
        m_callbacks->CallCallbacks(mask, params);
}
