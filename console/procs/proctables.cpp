// The parameter procedure tables, the console's table record, and the factory and initial runs.
#include "console/procs/proctables.h"

#include "console/engine/ccollectionbase.h"
#include "console/engine/celement.h"
#include "console/engine/cmixermemory.h"
#include "console/engine/librarymapnames_p.h"
#include "console/procs/fxunits.h"
#include "console/procs/procs_default.h"
#include "console/procs/procs_exception.h"
#include "console/procs/procs_initial.h"
#include "console/procs/procs_library.h"
#include "console/procs/procs_minmax.h"
#include "console/procs/relatedprocs.h"
#include "console/procs/sceneprocs.h"

namespace NS_Procs {

namespace {

// The dummies at index 0; the engine never calls them.
std::int32_t DummyExceptionProc(CElement **, ElemParamRec *, std::uint32_t) { return 0; }
// The dummies' return values differ by family: 0 for the exception, min/max and default dummies, 1
// for the get and related dummies, and true for the deliver filter. The store and recall dummies
// do nothing.
std::int32_t DummyMinMaxProc(CElement **, ElemParamRec *, std::uint32_t) { return 0; }
std::int32_t DummyDefaultProc(CElement **, CLibraryBase **, std::uint32_t, std::uint32_t, std::uint32_t) { return 0; }
std::int32_t DummyGetProc(CElement **, ElemParamRec *) { return 1; }
std::int32_t DummyRelatedProc(CElement **, ElemParamRec *, std::uint32_t) { return 1; }
bool DummyDeliverFilter(CElement **, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) { return true; }
void DummyStoreProc(CElement **, LibParamRec *, std::uint32_t) {}
void DummyRecallProc(CElement **, LibParamRec *, std::uint32_t, bool, bool) {}

// This is the number of backup-library channels whose kLibEditFlag mem_InitialProc saves and
// restores, and it sizes that function's edited array. mem_FactoryProc instead asks the element
// for its channel count.
constexpr std::uint32_t kLibraries = 12;

// The engine bounds every index by these; the tables hold exactly that many entries.
static_assert(kExceptionProcCount == NS_Engine::kLastExceptionProc + 1);
// The min/max count leaves out the trailing null, so gMinMaxProcTable is one entry longer than the
// engine's index range.
static_assert(kMinMaxProcCount == NS_Engine::kLastMinMaxProc + 1);
static_assert(kDefaultProcCount == NS_Engine::kLastDefaultProc + 1);
static_assert(kGetProcCount == NS_Engine::kLastGetProc + 1);
static_assert(kRelatedProcCount == NS_Engine::kLastRelatedProc + 1);
// The deliver-filter count also leaves out the trailing null that gDeliverFilterTable carries
// after index 6.
static_assert(kDeliverFilterCount == NS_CollectionDesc::kLastDeliverFilter + 1);
static_assert(kPreStoreProcCount == NS_CollectionDesc::kLastPreStoreProc + 1);
static_assert(kPostStoreProcCount == NS_CollectionDesc::kLastPostStoreProc + 1);
static_assert(kPreRecallProcCount == NS_CollectionDesc::kLastPreRecallProc + 1);
static_assert(kPostRecallProcCount == NS_CollectionDesc::kLastPostRecallProc + 1);

} // namespace

// Entries left null are procedures of families not provided yet.
const ExceptionProc gExceptionProcTable[kExceptionProcCount] = {
    &DummyExceptionProc,
    &XR412ExceptionProc, // 1
    &XR412GainExceptionProc, // 2
    &XR412HostIDExceptionProc, // 3
    &BackupFaderExceptionProc, // 4
    &BackupPanExceptionProc, // 5
    &BalanceExceptionProc, // 6
    &CueDCAExceptionProc, // 7
    &CueInputExceptionProc, // 8
    &CueKeyInExceptionProc, // 9
    &CueMatrixExceptionProc, // 10
    &CueMixExceptionProc, // 11
    &CueStereoExceptionProc, // 12
    &DCAMuteOnExceptionProc, // 13
    &RKXInPortExceptionProc, // 14
    &RKXMoniPortExceptionProc, // 15
    &RKXPageExceptionProc, // 16
    &RKXParamExceptionProc, // 17
    &DitherExceptionProc, // 18
    nullptr, // 19: no procedure
    &EffectDstExceptionProc, // 20
    &EffectSrcExceptionProc, // 21
    &EffectTypeExceptionProc, // 22
    &FxReturnExceptionProc, // 23
    &GEQSrcExceptionProc, // 24
    &GPICalibSelExceptionProc, // 25
    &GainExceptionProc, // 26
    &InChOnExceptionProc, // 27
    &InD2trSrcExceptionProc, // 28
    &InEffectSrcExceptionProc, // 29
    &InGEQSrcExceptionProc, // 30
    &InPatchExceptionProc, // 31
    &InPatchInExceptionProc, // 32
    &InSlotOutSrcExceptionProc, // 33
    &InhibitExceptionProc, // 34
    &InputCompPairExceptionProc, // 35
    &InputPairExceptionProc, // 36
    &InputPanExceptionProc, // 37
    &MIDIMessageExceptionProc, // 38
    &MatrixCompPairExceptionProc, // 39
    &MixCompPairExceptionProc, // 40
    &MixPanExceptionProc, // 41
    &MixSendExceptionProc, // 42
    &MixToStOnExceptionProc, // 43
    &MixTypeExceptionProc, // 44
    &MixerSetupExceptionProc, // 45
    &Mul10ExceptionProc, // 46
    &OutChOnExceptionProc, // 47
    &OutD2trSrcExceptionProc, // 48
    &OutDCAExceptionProc, // 49
    &OutEQExceptionProc, // 50
    &OutEffectSrcExceptionProc, // 51
    &OutGEQSrcExceptionProc, // 52
    &OutPatchExceptionProc, // 53
    &OutSlotOutSrcExceptionProc, // 54
    &PasteFilterExceptionProc, // 55
    &PatchInInsertExceptionProc, // 56
    &PreviewExceptionProc, // 57
    &RecallSafeHAExceptionProc, // 58
    &RecallSafeInExceptionProc, // 59
    &SetupXR412ExceptionProc, // 60
    &SoloSafeExceptionProc, // 61
    &StereoCompPairExceptionProc, // 62
    &StereoMonoExceptionProc, // 63
    &SurrBusAssignExceptionProc, // 64
    &TimeCodeExceptionProc, // 65
    &TrackingRecallExceptionProc, // 66
    &WCExceptionProc, // 67
};
// The index is the min/max procedure number. Entry 17, NS_Effect::EffParamMinMaxProc, is the slot
// kEffParamMinMaxIndex names. The extra slot after index 35 holds null.
const MinMaxProc gMinMaxProcTable[kMinMaxProcCount + 1] = {
    &DummyMinMaxProc,
    &ActiveNumInputMinMaxProc, // 1
    &CascadeInPortSelMinMaxProc, // 2
    &CascadeToMinMaxProc, // 3
    &ClearUndoMinMaxProc, // 4
    &CompMinMaxProc, // 5
    &RKXCueNowLastMinMaxProc, // 6
    &RKXInPortMinMaxProc, // 7
    &RKXMatrixSelChMinMaxProc, // 8
    &RKXMonListMinMaxProc, // 9
    &RKXMoniPortMinMaxProc, // 10
    &RKXNowLastMinMaxProc, // 11
    &RKXOutPortMinMaxProc, // 12
    &RKXParamMinMaxProc, // 13
    &RKXPropertyMinMaxProc, // 14
    &DateTimeMinMaxProc, // 15
    &EditUndoMinMaxProc, // 16
    &NS_Effect::EffParamMinMaxProc, // 17
    &ExcludeMinMaxProc, // 18
    &FaderStartMinMaxProc, // 19
    &FormInMinMaxProc, // 20
    &FormOutMinMaxProc, // 21
    &GEQMinMaxProc, // 22
    &GPIInputMinMaxProc, // 23
    &LibExtraMinMaxProc, // 24
    &LibNumMinMaxProc, // 25
    &LibVersionMinMaxProc, // 26
    &LocTime422MinMaxProc, // 27
    &PrefByteMinMaxProc, // 28
    &PrefMinMaxProc, // 29
    &RecallUndoChMinMaxProc, // 30
    &RecallUndoMinMaxProc, // 31
    &RecallUndoVariantMinMaxProc, // 32
    &StoreUndoMinMaxProc, // 33
    &TCEventTimeMinMaxProc, // 34
    &UserDefineMinMaxProc, // 35
    nullptr, // the entry after the last is null
};
// Only indices 1 to 3 name real default procedures; index 0 is the dummy.
const DefaultProc gDefaultProcTable[kDefaultProcCount] = {
    &DummyDefaultProc,
    &EffParamDefaultProc, // 1
    &InputAttGangDefaultProc, // 2
    &MIDIMessageDefaultProc, // 3
};
// A get procedure's index is its position here. Index 0 is DummyGetProc, which returns 1.
const GetProc gGetProcTable[kGetProcCount] = {
    &DummyGetProc,
    &ActiveOnGetProc, // 1
    &BackupDCAFaderGetProc, // 2
    &BackupInputFaderGetProc, // 3
    &BackupInputPanGetProc, // 4
    &BackupLibraryGetProc, // 5
    &BackupMatrixFaderGetProc, // 6
    &BackupMixFaderGetProc, // 7
    &BackupStereoFaderGetProc, // 8
    &GEQFaderAssignGetProc, // 9
    &InputToMixPanGetProc, // 10
    &UndoStatusGetProc, // 11
};
// Indices 1 to 133 are the related procedures, and index 0 is DummyRelatedProc. The trailing
// number on each line must stay equal to the array position, because the engine indexes by
// position.
const RelatedProc gRelatedProcTable[kRelatedProcCount] = {
    &DummyRelatedProc,
    &BackupEffectDstProc, // 1
    &BackupIndicatorProc, // 2
    &BackupLCDProc, // 3
    &BackupLibraryProc, // 4
    &BackupSoloProc, // 5
    &BackupToMatrixProc, // 6
    &BackupToMixProc, // 7
    &BalanceProc, // 8
    &CommentTitleProc, // 9
    &CurrentFsProc, // 10
    &D2trSrcProc, // 11
    &DCAFaderProc, // 12
    &DateTimeProc, // 13
    &DelayProc, // 14
    &EditTitleProc, // 15
    &EffectProc, // 16
    &EffectSrcProc, // 17
    &ExcludeTriggerProc, // 18
    &GEQProc, // 19
    &GEQSrcProc, // 20
    &GPIInProc, // 21
    &GlobalPasteChSelInProc, // 22
    &GlobalPasteChSelOutProc, // 23
    &InputAttProc, // 24
    &InputCompLinkProc, // 25
    &InputCompPairProc, // 26
    &InputCompProc, // 27
    &InputDCAProc, // 28
    &InputEQLinkProc, // 29
    &InputEQProc, // 30
    &InputFaderProc, // 31
    &InputGatePairProc, // 32
    &InputGateProc, // 33
    &InputHPFProc, // 34
    &InputLCRProc, // 35
    &InputMuteProc, // 36
    &InputOnProc, // 37
    &InputPairProc, // 38
    &InputPanProc, // 39
    &InputSurroundProc, // 40
    &InputToMixPanProc, // 41
    &InputToMixProc, // 42
    &KeySelectProc, // 43
    &MIDIRxTxProc, // 44
    &MIDIThruPortProc, // 45
    &MatrixCompLinkProc, // 46
    &MatrixCompPairProc, // 47
    &MatrixCompProc, // 48
    &MatrixDCAProc, // 49
    &MatrixEQLinkProc, // 50
    &MatrixEQProc, // 51
    &MatrixFaderProc, // 52
    &MatrixGroupProc, // 53
    &MatrixOnProc, // 54
    &MatrixPairProc, // 55
    &MixCompLinkProc, // 56
    &MixCompPairProc, // 57
    &MixCompProc, // 58
    &MixDCAProc, // 59
    &MixEQLinkProc, // 60
    &MixEQProc, // 61
    &MixFaderProc, // 62
    &MixGroupProc, // 63
    &MixLCRProc, // 64
    &MixMinusProc, // 65
    &MixOnProc, // 66
    &MixPairProc, // 67
    &MixToMatrixProc, // 68
    &MixTypeProc, // 69
    &ModelNameProc, // 70
    &MonCueDelayProc, // 71
    &MonitorProc, // 72
    &MuteMasterProc, // 73
    &OperationLockProc, // 74
    &OrvantaPortProc, // 75
    &OutPortTrimProc, // 76
    &PairProc, // 77
    &PasteFilterInProc, // 78
    &PasteFilterOutProc, // 79
    &PatchAssignInProc, // 80
    &PluginProc, // 81
    &PreferenceByteProc, // 82
    &PreferenceProc, // 83
    &RKXComponentProc, // 84
    &RKXMonSetupProc, // 85
    &RKXSceneProc, // 86
    &RKXSetupProc, // 87
    &RecallSafeInProc, // 88
    &RecallSafeMasterProc, // 89
    &RecallSafeOutProc, // 90
    &RemoteFuncProc, // 91
    &SetupCueEffectProc, // 92
    &SetupCueExternalProc, // 93
    &SetupCueKeyInProc, // 94
    &SetupCueOnProc, // 95
    &SetupCueProc, // 96
    &SetupDIOCascadeIOProc, // 97
    &SetupDIOCascadeProc, // 98
    &SetupMeterProc, // 99
    &SetupOscSettingProc, // 100
    &SetupRecallSafeHAProc, // 101
    &SetupRecallSafeInProc, // 102
    &SetupRecallSafeOutProc, // 103
    &SetupRemoteProc, // 104
    &SetupSoloSafeProc, // 105
    &SetupSurrBusAssignProc, // 106
    &SetupSurrBusGroupProc, // 107
    &SetupSurrMoniBusProc, // 108
    &SetupSurrMonitorProc, // 109
    &SetupTCEventParamProc, // 110
    &SetupTCEventProc, // 111
    &SetupTalkbackProc, // 112
    &SetupUserDefineProc, // 113
    &SetupXR412Proc, // 114
    &SetupXR412TypeProc, // 115
    &SlotOutSrcProc, // 116
    &StereoCompLinkProc, // 117
    &StereoCompPairProc, // 118
    &StereoCompProc, // 119
    &StereoDCAProc, // 120
    &StereoEQLinkProc, // 121
    &StereoEQProc, // 122
    &StereoFaderProc, // 123
    &StereoGroupProc, // 124
    &StereoOnProc, // 125
    &StereoPairProc, // 126
    &StereoToMatrixProc, // 127
    &SurrModeProc, // 128
    &TalkbackDimmerProc, // 129
    &TrackingRecallProc, // 130
    &UseCueProc, // 131
    &UserDefineBankProc, // 132
    &XR412Proc, // 133
};
// The initializer lists seven entries for eight slots, so the language value-initializes the last
// slot to null.
const DeliverFilter gDeliverFilterTable[kDeliverFilterCount + 1] = {
    &DummyDeliverFilter,
    &SceneDeliverFilter, // 1
    &InChannelDeliverFilter, // 2
    &MixChannelDeliverFilter, // 3
    &MatrixChannelDeliverFilter, // 4
    &StereoChannelDeliverFilter, // 5
    &HADeliverFilter, // 6
}; // the entry after the last is null
// Pre-store procedures run through the StoreProc signature. The seven real ones sit at indices 1
// to 7.
const StoreProc gPreStoreProcTable[kPreStoreProcCount] = {
    &DummyStoreProc,
    &InChPreStoreProc, // 1
    &OutChPreStoreProc, // 2
    &OutEQPreStoreProc, // 3
    &CompPreStoreProc, // 4
    &EffectPreStoreProc, // 5
    &HAPreStoreProc, // 6
    &MIDIRemotePreStoreProc, // 7
};
// Only index 1 names a real post-store procedure.
const StoreProc gPostStoreProcTable[kPostStoreProcCount] = {
    &DummyStoreProc,
    &ScenePostStoreProc, // 1
};
// These share the RecallProc signature with the post-recall table below. Indices 1 to 5 name real
// procedures.
const RecallProc gPreRecallProcTable[kPreRecallProcCount] = {
    &DummyRecallProc,
    &ScenePreRecallProc, // 1
    &InChPreRecallProc, // 2
    &OutChPreRecallProc, // 3
    &HAPreRecallProc, // 4
    &SetupPreRecallProc, // 5
};
// Fourteen real post-recall procedures sit at indices 1 to 14 behind the dummy.
const RecallProc gPostRecallProcTable[kPostRecallProcCount] = {
    &DummyRecallProc,
    &ScenePostRecallProc, // 1
    &InPatchPostRecallProc, // 2
    &OutPatchPostRecallProc, // 3
    &InChPostRecallProc, // 4
    &OutChPostRecallProc, // 5
    &OutEQPostRecallProc, // 6
    &EffectPostRecallProc, // 7
    &HAPostRecallProc, // 8
    &TCEventPostRecallProc, // 9
    &InEQColPostRecallProc, // 10
    &MixEQColPostRecallProc, // 11
    &MatrixEQColPostRecallProc, // 12
    &StereoEQColPostRecallProc, // 13
    &EffectColPostRecallProc, // 14
};
// This table has no dummy at index 0, so an entry's array index is one less than its trailing
// number. mem_FactoryProc calls each entry in array order.
const FactoryProc gFactoryProcTable[kFactoryProcCount] = {
    &BackupInputPanFactoryProc, // 1
    &BackupLibraryFactoryProc, // 2
    &OperationLockFactoryProc, // 3
    &PasteFilterFactoryProc, // 4
    &PortNameFactoryProc, // 5
    &PrefByteFactoryProc, // 6
    &PrefFactoryProc, // 7
    &SetupDCAAssignFactoryProc, // 8
    &SetupDIOCascadeIOFactProc, // 9
    &SurrBusAssignFactoryProc, // 10
};
// The initial procedures are FactoryProc-typed and, like the factory table, start at index 0.
// mem_InitialProc runs all 25 in this order.
const FactoryProc gInitialProcTable[kInitialProcCount] = {
    &XR412HostInitialProc, // 1
    &XR412InitialProc, // 2
    &ActiveInputOnInitialProc, // 3
    &ActiveMatrixOnInitialProc, // 4
    &ActiveMixOnInitialProc, // 5
    &ActiveStereoOnInitialProc, // 6
    &BackupKeySelectInitialProc, // 7
    &BackupLibraryInitialProc, // 8
    &DCAFaderInitialProc, // 9
    &EffectGEQInitialProc, // 10
    &IndicatorInitialProc, // 11
    &InputFaderInitialProc, // 12
    &InputPanInitialProc, // 13
    &LibraryTitleInitialProc, // 14
    &LibraryVersionInitialProc, // 15
    &MatrixFaderInitialProc, // 16
    &MixFaderInitialProc, // 17
    &PCCardInitialProc, // 18
    &PatchAssignInInitialProc, // 19
    &PatchAssignOutInitialProc, // 20
    &RecallSafeInitialProc, // 21
    &SelectiveRecallInitialProc, // 22
    &StereoFaderInitialProc, // 23
    &TCEventInitialProc, // 24
    &UserDefineBankInitialProc, // 25
};

// The returned reference is to a function-local static. C++ builds it once, on the first call,
// even when first calls race, and every later call gets the same object.
const TableGlobal &ConsoleTables()
{
    // The lambda lets the record be built with assignments and still end up const.
    static const TableGlobal tables = [] {
        // The record starts as a copy of the engine's built-in tables. Any field not assigned
        // below, such as the map and descriptors, keeps its built-in value.
        TableGlobal t = CMixerMemory::BuiltInTables();
        t.minMaxProcs = gMinMaxProcTable;
        t.defaultProcs = gDefaultProcTable;
        t.relatedProcs = gRelatedProcTable;
        t.exceptionProcs = gExceptionProcTable;
        t.getProcs = gGetProcTable;
        // The engine receives the deliver-filter table with its null slot after index 6 intact.
        t.deliverFilters = gDeliverFilterTable;
        t.preStoreProcs = gPreStoreProcTable;
        t.postStoreProcs = gPostStoreProcTable;
        t.preRecallProcs = gPreRecallProcTable;
        t.postRecallProcs = gPostRecallProcTable;
        // Unlike the other fields, activeOnProc takes a single procedure rather than a table.
        t.activeOnProc = &SetActiveOnRecalled;
        return t;
    }();
    return tables;
}

// The function requires elements to be indexed by NS_LibMap element IDs and
// elements[kBackupLibrary] to be non-null, because it is dereferenced without a check.
void mem_FactoryProc(CElement **elements)
{
    // A null entry is skipped, so a factory procedure can be removed by nulling its slot.
    for (FactoryProc p : gFactoryProcTable)
        if (p)
            p(elements);
    // The clearing runs after every factory procedure. Any kLibEditFlag those procedures set
    // therefore ends at 0 on every library channel, with mask 0x1FFF.
    CElement *lib = elements[NS_LibMap::kBackupLibrary];
    for (std::uint32_t ch = 0; ch < lib->GetNumChannels(); ++ch)
        lib->SetIndParamAndDirty(ch, NS_LibMap::P_kBackupLibrary::kLibEditFlag, 0, 0x1FFF, kPreviewAutomatic);
}

// The flags are read before the initial procedures and written back after them. Anything those
// procedures do to kLibEditFlag on channels 0 to 11 is therefore undone.
void mem_InitialProc(CElement **elements)
{
    CElement *lib = elements[NS_LibMap::kBackupLibrary];
    // The fixed size assumes the backup library has at least kLibraries channels.
    bool edited[kLibraries];
    // Only zero versus nonzero is kept. A stored flag of 3, for example, is written back as 1.
    for (std::uint32_t ch = 0; ch < kLibraries; ++ch)
        edited[ch] = lib->GetIndParam(ch, NS_LibMap::P_kBackupLibrary::kLibEditFlag, true, kPreviewAutomatic) != 0;
    for (FactoryProc p : gInitialProcTable)
        if (p)
            p(elements);
    // Every one of the twelve channels is written, even those whose flag the procedures left
    // unchanged.
    for (std::uint32_t ch = 0; ch < kLibraries; ++ch)
        lib->SetIndParamAndDirty(ch, NS_LibMap::P_kBackupLibrary::kLibEditFlag, edited[ch] ? 1 : 0, 0x1FFF,
                                 kPreviewAutomatic);
}

} // namespace NS_Procs
