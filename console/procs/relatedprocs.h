// Related-parameter procedures of gRelatedProcTable: faders and the channel strip.
#pragma once

#include "console/console_global.h"
#include "console/engine/enginetypes.h"

#include <cstdint>

// The contract of every related procedure: it runs inside CElement::SetIndParam of the element the
// record names, before the change is stored, on the caller's thread under the console memory API's
// lock. It may rewrite the record; a non-zero result stores the record, 0 drops the change (the set
// answers unchanged). Other parameters are written raw, without their own procedures, unless a
// procedure says it copies through the full set path.
namespace NS_Procs {

#define KALO_RELATED_PROC(name) \
    KALO_CONSOLE_EXPORT std::int32_t name(CElement **elements, ElemParamRec *rec, std::uint32_t mask);

// Faders: backup copy, partner, fader cue release, tracking-recall offset.
KALO_RELATED_PROC(InputFaderProc)
KALO_RELATED_PROC(MixFaderProc)
KALO_RELATED_PROC(MatrixFaderProc)
KALO_RELATED_PROC(StereoFaderProc)
KALO_RELATED_PROC(DCAFaderProc)

// Channel strip.
KALO_RELATED_PROC(PairProc)
KALO_RELATED_PROC(InputPairProc)
KALO_RELATED_PROC(MixPairProc)
KALO_RELATED_PROC(MatrixPairProc)
KALO_RELATED_PROC(StereoPairProc)
KALO_RELATED_PROC(InputCompPairProc)
KALO_RELATED_PROC(MixCompPairProc)
KALO_RELATED_PROC(MatrixCompPairProc)
KALO_RELATED_PROC(StereoCompPairProc)
KALO_RELATED_PROC(InputCompLinkProc)
KALO_RELATED_PROC(MixCompLinkProc)
KALO_RELATED_PROC(MatrixCompLinkProc)
KALO_RELATED_PROC(StereoCompLinkProc)
KALO_RELATED_PROC(InputCompProc)
KALO_RELATED_PROC(MixCompProc)
KALO_RELATED_PROC(MatrixCompProc)
KALO_RELATED_PROC(StereoCompProc)
KALO_RELATED_PROC(InputEQLinkProc)
KALO_RELATED_PROC(MixEQLinkProc)
KALO_RELATED_PROC(MatrixEQLinkProc)
KALO_RELATED_PROC(StereoEQLinkProc)
KALO_RELATED_PROC(InputHPFProc)
KALO_RELATED_PROC(InputEQProc)
KALO_RELATED_PROC(MixEQProc)
KALO_RELATED_PROC(MatrixEQProc)
KALO_RELATED_PROC(StereoEQProc)
KALO_RELATED_PROC(InputGatePairProc)
KALO_RELATED_PROC(InputGateProc)
KALO_RELATED_PROC(InputAttProc)
KALO_RELATED_PROC(DelayProc)
KALO_RELATED_PROC(BalanceProc)
KALO_RELATED_PROC(InputLCRProc)
KALO_RELATED_PROC(MixLCRProc)
KALO_RELATED_PROC(InputOnProc)
KALO_RELATED_PROC(MixOnProc)
KALO_RELATED_PROC(MatrixOnProc)
KALO_RELATED_PROC(StereoOnProc)
KALO_RELATED_PROC(InputMuteProc)
KALO_RELATED_PROC(MixGroupProc)
KALO_RELATED_PROC(MatrixGroupProc)
KALO_RELATED_PROC(StereoGroupProc)
KALO_RELATED_PROC(MuteMasterProc)
KALO_RELATED_PROC(InputDCAProc)
KALO_RELATED_PROC(MixDCAProc)
KALO_RELATED_PROC(MatrixDCAProc)
KALO_RELATED_PROC(StereoDCAProc)
KALO_RELATED_PROC(MixToMatrixProc)
KALO_RELATED_PROC(StereoToMatrixProc)
KALO_RELATED_PROC(MixTypeProc)
KALO_RELATED_PROC(MixMinusProc)

// Pan, surround and input-to-mix.
KALO_RELATED_PROC(InputPanProc)
KALO_RELATED_PROC(InputToMixPanProc)
KALO_RELATED_PROC(InputToMixProc)
KALO_RELATED_PROC(InputSurroundProc)
KALO_RELATED_PROC(SurrModeProc)
KALO_RELATED_PROC(SetupSurrBusGroupProc)
KALO_RELATED_PROC(SetupSurrBusAssignProc)

// Console surface: selection, layers, preview, short cuts, display pages, indicators, library status.
KALO_RELATED_PROC(KeySelectProc)
KALO_RELATED_PROC(BackupToMixProc)
KALO_RELATED_PROC(BackupToMatrixProc)
KALO_RELATED_PROC(BackupLCDProc)
KALO_RELATED_PROC(BackupIndicatorProc)
KALO_RELATED_PROC(BackupLibraryProc)

// Cues, cue stack and solo.
KALO_RELATED_PROC(SetupCueOnProc)
KALO_RELATED_PROC(SetupCueKeyInProc)
KALO_RELATED_PROC(SetupCueEffectProc)
KALO_RELATED_PROC(SetupCueExternalProc)
KALO_RELATED_PROC(SetupCueProc)
KALO_RELATED_PROC(SetupSoloSafeProc)
KALO_RELATED_PROC(BackupSoloProc)
KALO_RELATED_PROC(UseCueProc)

// Monitor, surround monitor, oscillator, talkback and meters.
KALO_RELATED_PROC(MonitorProc)
KALO_RELATED_PROC(MonCueDelayProc)
KALO_RELATED_PROC(SetupSurrMonitorProc)
KALO_RELATED_PROC(SetupSurrMoniBusProc)
KALO_RELATED_PROC(SetupOscSettingProc)
KALO_RELATED_PROC(SetupTalkbackProc)
KALO_RELATED_PROC(TalkbackDimmerProc)
KALO_RELATED_PROC(SetupMeterProc)

// Setup and system.
KALO_RELATED_PROC(CommentTitleProc)
KALO_RELATED_PROC(EditTitleProc)
KALO_RELATED_PROC(DateTimeProc)
KALO_RELATED_PROC(CurrentFsProc)
KALO_RELATED_PROC(ModelNameProc)
KALO_RELATED_PROC(OperationLockProc)
KALO_RELATED_PROC(RKXSetupProc)
KALO_RELATED_PROC(RKXComponentProc)
KALO_RELATED_PROC(RKXSceneProc)
KALO_RELATED_PROC(RKXMonSetupProc)
KALO_RELATED_PROC(MIDIRxTxProc)
KALO_RELATED_PROC(OrvantaPortProc)
KALO_RELATED_PROC(MIDIThruPortProc)
KALO_RELATED_PROC(PreferenceByteProc)
KALO_RELATED_PROC(PreferenceProc)
KALO_RELATED_PROC(PasteFilterInProc)
KALO_RELATED_PROC(PasteFilterOutProc)
KALO_RELATED_PROC(GlobalPasteChSelInProc)
KALO_RELATED_PROC(GlobalPasteChSelOutProc)
KALO_RELATED_PROC(SetupDIOCascadeIOProc)
KALO_RELATED_PROC(SetupDIOCascadeProc)
KALO_RELATED_PROC(SetupTCEventParamProc)
KALO_RELATED_PROC(SetupTCEventProc)
KALO_RELATED_PROC(OutPortTrimProc)
KALO_RELATED_PROC(RemoteFuncProc)
KALO_RELATED_PROC(SetupRemoteProc)

// GPI, fader start and user keys; recall safe and tracking recall.
KALO_RELATED_PROC(ExcludeTriggerProc)
KALO_RELATED_PROC(GPIInProc)
KALO_RELATED_PROC(SetupUserDefineProc)
KALO_RELATED_PROC(UserDefineBankProc)
KALO_RELATED_PROC(RecallSafeMasterProc)
KALO_RELATED_PROC(RecallSafeInProc)
KALO_RELATED_PROC(RecallSafeOutProc)
KALO_RELATED_PROC(SetupRecallSafeHAProc)
KALO_RELATED_PROC(SetupRecallSafeInProc)
KALO_RELATED_PROC(SetupRecallSafeOutProc)
KALO_RELATED_PROC(TrackingRecallProc)

// Effects, GEQs, patching, plug-in cards and external head amps.
KALO_RELATED_PROC(EffectProc)
KALO_RELATED_PROC(GEQProc)
KALO_RELATED_PROC(PatchAssignInProc)
KALO_RELATED_PROC(GEQSrcProc)
KALO_RELATED_PROC(EffectSrcProc)
KALO_RELATED_PROC(D2trSrcProc)
KALO_RELATED_PROC(SlotOutSrcProc)
KALO_RELATED_PROC(BackupEffectDstProc)
KALO_RELATED_PROC(PluginProc)
KALO_RELATED_PROC(XR412Proc)
KALO_RELATED_PROC(SetupXR412Proc)
KALO_RELATED_PROC(SetupXR412TypeProc)

#undef KALO_RELATED_PROC

// One channel's surround setting, as the partner transforms read it.
struct SurrParams
{
    int direction;
    int pattern; // kSurroundPattLink
    int x, y;
    int width, depth;
    int offsetX, offsetY;
};
// The partner's direction, position, and width, depth and offsets from the source channel c's
// setting by its pattern; patterns and directions outside the tables leave out unchanged.
KALO_CONSOLE_EXPORT void SurroudDirectionSet(const SurrParams &source, SurrParams *out);
KALO_CONSOLE_EXPORT void SurroudXYSet(std::uint32_t c, const SurrParams &source, SurrParams *out);
KALO_CONSOLE_EXPORT void SurroudWDOffsetXYSet(std::uint32_t c, const SurrParams &source, SurrParams *out);

// Recomputes the audible state of every channel of the four on-elements.
KALO_CONSOLE_EXPORT void SetActiveOnAll(CElement **elements, std::uint32_t mask);

} // namespace NS_Procs
