// The exception procedures: values corrected, redirected or refused before the engine stores them.
#pragma once

#include "console/console_global.h"
#include "console/engine/enginetypes.h"

// Each runs inside CElement::SetIndParam on the engine call's thread, under the console memory API's
// lock, with the record of the change in progress; results: 0 store the (possibly rewritten) record,
// -1/-3 refuse, -4 refuse as unchanged, -12 no such effect type, -18 refused by the operation lock
// (the engine posts event 44), -19 the procedure made the change itself.
namespace NS_Procs {

#define KALO_EXCEPTION_PROC(name) KALO_CONSOLE_EXPORT std::int32_t name(CElement **e, ElemParamRec *r, std::uint32_t mask);
KALO_EXCEPTION_PROC(XR412ExceptionProc)
KALO_EXCEPTION_PROC(XR412GainExceptionProc)
KALO_EXCEPTION_PROC(XR412HostIDExceptionProc)
KALO_EXCEPTION_PROC(BackupFaderExceptionProc)
KALO_EXCEPTION_PROC(BackupPanExceptionProc)
KALO_EXCEPTION_PROC(BalanceExceptionProc)
KALO_EXCEPTION_PROC(CueDCAExceptionProc)
KALO_EXCEPTION_PROC(CueInputExceptionProc)
KALO_EXCEPTION_PROC(CueKeyInExceptionProc)
KALO_EXCEPTION_PROC(CueMatrixExceptionProc)
KALO_EXCEPTION_PROC(CueMixExceptionProc)
KALO_EXCEPTION_PROC(CueStereoExceptionProc)
KALO_EXCEPTION_PROC(DCAMuteOnExceptionProc)
KALO_EXCEPTION_PROC(RKXInPortExceptionProc)
KALO_EXCEPTION_PROC(RKXMoniPortExceptionProc)
KALO_EXCEPTION_PROC(RKXPageExceptionProc)
KALO_EXCEPTION_PROC(RKXParamExceptionProc)
KALO_EXCEPTION_PROC(DitherExceptionProc)
KALO_EXCEPTION_PROC(EffectDstExceptionProc)
KALO_EXCEPTION_PROC(EffectSrcExceptionProc)
KALO_EXCEPTION_PROC(EffectTypeExceptionProc)
KALO_EXCEPTION_PROC(FxReturnExceptionProc)
KALO_EXCEPTION_PROC(GEQSrcExceptionProc)
KALO_EXCEPTION_PROC(GPICalibSelExceptionProc)
KALO_EXCEPTION_PROC(GainExceptionProc)
KALO_EXCEPTION_PROC(InChOnExceptionProc)
KALO_EXCEPTION_PROC(InD2trSrcExceptionProc)
KALO_EXCEPTION_PROC(InEffectSrcExceptionProc)
KALO_EXCEPTION_PROC(InGEQSrcExceptionProc)
KALO_EXCEPTION_PROC(InPatchExceptionProc)
KALO_EXCEPTION_PROC(InPatchInExceptionProc)
KALO_EXCEPTION_PROC(InSlotOutSrcExceptionProc)
KALO_EXCEPTION_PROC(InhibitExceptionProc)
KALO_EXCEPTION_PROC(InputCompPairExceptionProc)
KALO_EXCEPTION_PROC(InputPairExceptionProc)
KALO_EXCEPTION_PROC(InputPanExceptionProc)
KALO_EXCEPTION_PROC(MIDIMessageExceptionProc)
KALO_EXCEPTION_PROC(MatrixCompPairExceptionProc)
KALO_EXCEPTION_PROC(MixCompPairExceptionProc)
KALO_EXCEPTION_PROC(MixPanExceptionProc)
KALO_EXCEPTION_PROC(MixSendExceptionProc)
KALO_EXCEPTION_PROC(MixToStOnExceptionProc)
KALO_EXCEPTION_PROC(MixTypeExceptionProc)
KALO_EXCEPTION_PROC(MixerSetupExceptionProc)
KALO_EXCEPTION_PROC(Mul10ExceptionProc)
KALO_EXCEPTION_PROC(OutChOnExceptionProc)
KALO_EXCEPTION_PROC(OutD2trSrcExceptionProc)
KALO_EXCEPTION_PROC(OutDCAExceptionProc)
KALO_EXCEPTION_PROC(OutEQExceptionProc)
KALO_EXCEPTION_PROC(OutEffectSrcExceptionProc)
KALO_EXCEPTION_PROC(OutGEQSrcExceptionProc)
KALO_EXCEPTION_PROC(OutPatchExceptionProc)
KALO_EXCEPTION_PROC(OutSlotOutSrcExceptionProc)
KALO_EXCEPTION_PROC(PasteFilterExceptionProc)
KALO_EXCEPTION_PROC(PatchInInsertExceptionProc)
KALO_EXCEPTION_PROC(PreviewExceptionProc)
KALO_EXCEPTION_PROC(RecallSafeHAExceptionProc)
KALO_EXCEPTION_PROC(RecallSafeInExceptionProc)
KALO_EXCEPTION_PROC(SetupXR412ExceptionProc)
KALO_EXCEPTION_PROC(SoloSafeExceptionProc)
KALO_EXCEPTION_PROC(StereoCompPairExceptionProc)
KALO_EXCEPTION_PROC(StereoMonoExceptionProc)
KALO_EXCEPTION_PROC(SurrBusAssignExceptionProc)
KALO_EXCEPTION_PROC(TimeCodeExceptionProc)
KALO_EXCEPTION_PROC(TrackingRecallExceptionProc)
KALO_EXCEPTION_PROC(WCExceptionProc)
#undef KALO_EXCEPTION_PROC

// The value stepped by k from the stored value s towards v: it moves away from s in whole steps
// and reaches or passes v.
KALO_CONSOLE_EXPORT std::int32_t StepFrom(std::int32_t s, std::int32_t v, std::int32_t k);

} // namespace NS_Procs
