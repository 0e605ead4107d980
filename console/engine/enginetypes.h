// Records, procedure signatures and table sets shared by the mixer memory engine and its procedures.
#pragma once

#include "console/console_global.h"
#include "console/engine/paramdesc.h"

#include <cstdint>

class CElement;
class CMixerMemory;
class CLibraryBase;
class CCollectionBase;
struct LibParamRec;

// Which image an operation works on. Odd values count as preview, even ones as current;
// automatic resolves to the element's preview state unless the mixer is initialising.
enum EPreviewState : std::uint32_t {
    kPreviewCurrent = 0,
    kPreviewPreview = 1,
    kPreviewAutomatic = 2,
};

// In/out record of the exception, related, min/max and get procedures. A procedure may rewrite
// any word; the caller continues with the rewritten record.
struct ElemParamRec
{
    std::uint32_t element;
    std::uint32_t channel;
    std::uint32_t param;
    std::int32_t value;
};

// A run of writes for SetBlockParamAndDirty: `count` entries at `entries` (native pointer).
struct BlockParamRec
{
    std::uint32_t count;
    const ElemParamRec *entries;
};

// What a callback receives. Word 2 and the element, parameter and channel words carry what
// each event code gives them; the mixer word is a native pointer.
struct CallbackParams
{
    std::uint32_t event = 0;
    CMixerMemory *mixer = nullptr;
    std::int32_t word2 = 0;
    std::uint32_t element = 0;
    std::uint32_t param = 0;
    std::uint32_t channel = 0;
    std::uint32_t word6 = 0;
    std::uint32_t word7 = 0;
};

using CallbackProc = void (*)(CallbackParams params);

// Procedure families reached through the tables. Entry 0 of every table and null entries mean
// "none"; indices above a family's last entry count as none as well.
using MinMaxProc = std::int32_t (*)(CElement **elements, ElemParamRec *rec, std::uint32_t selector);
using DefaultProc = std::int32_t (*)(CElement **elements, CLibraryBase **libraries, std::uint32_t element,
                                     std::uint32_t param, std::uint32_t channel);
using ExceptionProc = std::int32_t (*)(CElement **elements, ElemParamRec *rec, std::uint32_t mask);
using RelatedProc = std::int32_t (*)(CElement **elements, ElemParamRec *rec, std::uint32_t mask);
using GetProc = std::int32_t (*)(CElement **elements, ElemParamRec *rec);
using DeliverFilter = bool (*)(CElement **elements, std::uint32_t element, std::uint32_t param,
                               std::uint32_t channel, std::uint32_t unused);
using StoreProc = void (*)(CElement **elements, LibParamRec *rec, std::uint32_t mask);
using RecallProc = void (*)(CElement **elements, LibParamRec *rec, std::uint32_t mask, bool undo, bool second);

namespace NS_Engine {
// Last valid index of each procedure family.
inline constexpr std::uint32_t kLastMinMaxProc = 35;
inline constexpr std::uint32_t kLastDefaultProc = 3;
inline constexpr std::uint32_t kLastExceptionProc = 67;
inline constexpr std::uint32_t kLastRelatedProc = 133;
inline constexpr std::uint32_t kLastGetProc = 11;

// Exception procedure results.
inline constexpr std::int32_t kProcRefusedEvent = -18; // refused, engine event 44 is raised
inline constexpr std::int32_t kProcWritten = -19;      // the procedure did the write itself
inline constexpr std::int32_t kProcEffectType = -12;   // effect type not available on the unit

// Engine result codes.
inline constexpr std::int32_t kDone = 0;
inline constexpr std::int32_t kOutOfRange = -1;
inline constexpr std::int32_t kNoData = -2;
inline constexpr std::int32_t kNotAvailable = -3;
inline constexpr std::int32_t kUnchanged = -4;
inline constexpr std::int32_t kEditFlagSet = -10;
inline constexpr std::int32_t kBufferTooSmall = -16;

// Consumer masks.
inline constexpr std::uint32_t kAllConsumers = 0x1FFF;

// Engine events posted through the callback list.
inline constexpr std::uint32_t kEventPairMade = 26;
inline constexpr std::uint32_t kEventDirty = 27;
inline constexpr std::uint32_t kEventValue = 28;
inline constexpr std::uint32_t kEventDirtyForAnother = 30;
inline constexpr std::uint32_t kEventGroupPairEnable = 32;
inline constexpr std::uint32_t kEventPairBroken = 36;
inline constexpr std::uint32_t kEventRefused = 44;

// Elements the engine itself names.
inline constexpr std::uint32_t kPreviewSwitchElement = 270; // kBackupKeySelect
inline constexpr std::uint32_t kPreviewSwitchParam = 42;    // kKeySelectPreview
inline constexpr std::uint32_t kLibraryElement = 285;       // kBackupLibrary
inline constexpr std::uint32_t kLibEditFlagParam = 2;       // kLibEditFlag
inline constexpr std::uint32_t kLibUndoStatusParam = 4;     // kLibUndoStatus
} // namespace NS_Engine

// The sixteen engine tables, in their fixed order.
struct TableGlobal
{
    const std::uint32_t *elementDesc = nullptr;   // gElementDesc
    const ParamDesc *paramDesc = nullptr;         // gParamDesc
    const void *collectionDesc = nullptr;         // gCollectionDesc
    const void *libraryDesc = nullptr;            // gLibraryDesc
    const MinMaxProc *minMaxProcs = nullptr;      // gMinMaxProcTable
    const DefaultProc *defaultProcs = nullptr;    // gDefaultProcTable
    const RelatedProc *relatedProcs = nullptr;    // gRelatedProcTable
    const ExceptionProc *exceptionProcs = nullptr; // gExceptionProcTable
    const GetProc *getProcs = nullptr;            // gGetProcTable
    const DeliverFilter *deliverFilters = nullptr; // gDeliverFilterTable
    std::uint8_t *const *defaultTable = nullptr;  // gDefaultTable
    const void *versionTable = nullptr;           // gVersionTable
    const StoreProc *preStoreProcs = nullptr;     // gPreStoreProcTable
    const StoreProc *postStoreProcs = nullptr;    // gPostStoreProcTable
    const RecallProc *preRecallProcs = nullptr;   // gPreRecallProcTable
    const RecallProc *postRecallProcs = nullptr;  // gPostRecallProcTable
    // Beside the sixteen: the map's channel-range defaults (none when null).
    const ChannelDefault *channelDefaults = nullptr; // gChannelDefaults
    std::uint32_t channelDefaultCount = 0;
    // Recomputes every channel's audible state; run after a library applies current data (none when null).
    void (*activeOnProc)(CElement **elements, std::uint32_t mask) = nullptr;
};

// The four raw blocks the owner allocates and keeps alive as long as the mixer.
struct MemoryGlobal
{
    std::uint8_t *scene = nullptr;     // kSceneBlockSize bytes
    std::uint8_t *library = nullptr;   // kLibraryBlockSize bytes
    std::uint8_t *work = nullptr;      // kWorkBlockSize bytes
    std::uint8_t *overflow = nullptr;  // kOverflowCounterCount 32-bit big-endian words
};

namespace NS_Engine {
inline constexpr std::uint32_t kSceneBlockSize = 65664;
inline constexpr std::uint32_t kLibraryBlockSize = 7559368;
inline constexpr std::uint32_t kWorkBlockSize = 215724;
inline constexpr std::uint32_t kOverflowCounterCount = 18;
inline constexpr std::uint32_t kHeapOverflowTotalOffset = 215720; // in the work block
} // namespace NS_Engine
