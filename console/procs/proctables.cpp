// The parameter procedure tables, the console's table record, and the factory and initial runs.
#include "console/procs/proctables.h"

#include "console/engine/ccollectionbase.h"
#include "console/engine/celement.h"
#include "console/engine/cmixermemory.h"
#include "console/engine/librarymapnames_p.h"
#include "console/procs/fxunits.h"
#include "console/procs/relatedprocs.h"
#include "console/procs/sceneprocs.h"

namespace NS_Procs {

namespace {

// The dummies at index 0; the engine never calls them.
std::int32_t DummyExceptionProc(CElement **, ElemParamRec *, std::uint32_t) { return 0; }
std::int32_t DummyMinMaxProc(CElement **, ElemParamRec *, std::uint32_t) { return 0; }
std::int32_t DummyDefaultProc(CElement **, CLibraryBase **, std::uint32_t, std::uint32_t, std::uint32_t) { return 0; }
std::int32_t DummyGetProc(CElement **, ElemParamRec *) { return 1; }
std::int32_t DummyRelatedProc(CElement **, ElemParamRec *, std::uint32_t) { return 1; }
bool DummyDeliverFilter(CElement **, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) { return true; }
void DummyStoreProc(CElement **, LibParamRec *, std::uint32_t) {}
void DummyRecallProc(CElement **, LibParamRec *, std::uint32_t, bool, bool) {}

constexpr std::uint32_t kLibraries = 12;

// The engine bounds every index by these; the tables hold exactly that many entries.
static_assert(kExceptionProcCount == NS_Engine::kLastExceptionProc + 1);
static_assert(kMinMaxProcCount == NS_Engine::kLastMinMaxProc + 1);
static_assert(kDefaultProcCount == NS_Engine::kLastDefaultProc + 1);
static_assert(kGetProcCount == NS_Engine::kLastGetProc + 1);
static_assert(kRelatedProcCount == NS_Engine::kLastRelatedProc + 1);
static_assert(kDeliverFilterCount == NS_CollectionDesc::kLastDeliverFilter + 1);
static_assert(kPreStoreProcCount == NS_CollectionDesc::kLastPreStoreProc + 1);
static_assert(kPostStoreProcCount == NS_CollectionDesc::kLastPostStoreProc + 1);
static_assert(kPreRecallProcCount == NS_CollectionDesc::kLastPreRecallProc + 1);
static_assert(kPostRecallProcCount == NS_CollectionDesc::kLastPostRecallProc + 1);

} // namespace

// Entries left null are procedures of families not provided yet.
const ExceptionProc gExceptionProcTable[kExceptionProcCount] = {&DummyExceptionProc};
const MinMaxProc gMinMaxProcTable[kMinMaxProcCount + 1] = {
    &DummyMinMaxProc, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr,          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    &NS_Effect::EffParamMinMaxProc}; // 17; the entry after the last is null
const DefaultProc gDefaultProcTable[kDefaultProcCount] = {&DummyDefaultProc};
const GetProc gGetProcTable[kGetProcCount] = {&DummyGetProc};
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
const DeliverFilter gDeliverFilterTable[kDeliverFilterCount + 1] = {
    &DummyDeliverFilter,
    &SceneDeliverFilter, // 1
    &InChannelDeliverFilter, // 2
    &MixChannelDeliverFilter, // 3
    &MatrixChannelDeliverFilter, // 4
    &StereoChannelDeliverFilter, // 5
    &HADeliverFilter, // 6
}; // the entry after the last is null
const StoreProc gPreStoreProcTable[kPreStoreProcCount] = {&DummyStoreProc};
const StoreProc gPostStoreProcTable[kPostStoreProcCount] = {
    &DummyStoreProc,
    &ScenePostStoreProc, // 1
};
const RecallProc gPreRecallProcTable[kPreRecallProcCount] = {
    &DummyRecallProc,
    &ScenePreRecallProc, // 1
};
const RecallProc gPostRecallProcTable[kPostRecallProcCount] = {
    &DummyRecallProc,
    &ScenePostRecallProc, // 1
};
const FactoryProc gFactoryProcTable[kFactoryProcCount] = {};
const FactoryProc gInitialProcTable[kInitialProcCount] = {};

const TableGlobal &ConsoleTables()
{
    static const TableGlobal tables = [] {
        TableGlobal t = CMixerMemory::BuiltInTables();
        t.minMaxProcs = gMinMaxProcTable;
        t.defaultProcs = gDefaultProcTable;
        t.relatedProcs = gRelatedProcTable;
        t.exceptionProcs = gExceptionProcTable;
        t.getProcs = gGetProcTable;
        t.deliverFilters = gDeliverFilterTable;
        t.preStoreProcs = gPreStoreProcTable;
        t.postStoreProcs = gPostStoreProcTable;
        t.preRecallProcs = gPreRecallProcTable;
        t.postRecallProcs = gPostRecallProcTable;
        return t;
    }();
    return tables;
}

void mem_FactoryProc(CElement **elements)
{
    for (FactoryProc p : gFactoryProcTable)
        if (p)
            p(elements);
    CElement *lib = elements[NS_LibMap::kBackupLibrary];
    for (std::uint32_t ch = 0; ch < lib->GetNumChannels(); ++ch)
        lib->SetIndParamAndDirty(ch, NS_LibMap::P_kBackupLibrary::kLibEditFlag, 0, 0x1FFF, kPreviewAutomatic);
}

void mem_InitialProc(CElement **elements)
{
    CElement *lib = elements[NS_LibMap::kBackupLibrary];
    bool edited[kLibraries];
    for (std::uint32_t ch = 0; ch < kLibraries; ++ch)
        edited[ch] = lib->GetIndParam(ch, NS_LibMap::P_kBackupLibrary::kLibEditFlag, true, kPreviewAutomatic) != 0;
    for (FactoryProc p : gInitialProcTable)
        if (p)
            p(elements);
    for (std::uint32_t ch = 0; ch < kLibraries; ++ch)
        lib->SetIndParamAndDirty(ch, NS_LibMap::P_kBackupLibrary::kLibEditFlag, edited[ch] ? 1 : 0, 0x1FFF,
                                 kPreviewAutomatic);
}

} // namespace NS_Procs
