// The min/max procedures: parameter ranges that depend on other parameters.
#pragma once

#include "console/console_global.h"
#include "console/engine/enginetypes.h"

// Each answers one bound of (element, channel, param): the minimum for isMax 0, the maximum
// otherwise; rec->value carries the descriptor's bound on entry. Called on the engine call's thread
// under the console memory API's lock; reads only.
namespace NS_Procs {

#define KALO_MINMAX_PROC(name) KALO_CONSOLE_EXPORT std::int32_t name(CElement **e, ElemParamRec *r, std::uint32_t isMax);
KALO_MINMAX_PROC(ActiveNumInputMinMaxProc)
KALO_MINMAX_PROC(CascadeInPortSelMinMaxProc)
KALO_MINMAX_PROC(CascadeToMinMaxProc)
KALO_MINMAX_PROC(ClearUndoMinMaxProc)
KALO_MINMAX_PROC(CompMinMaxProc)
KALO_MINMAX_PROC(RKXCueNowLastMinMaxProc)
KALO_MINMAX_PROC(RKXInPortMinMaxProc)
KALO_MINMAX_PROC(RKXMatrixSelChMinMaxProc)
KALO_MINMAX_PROC(RKXMonListMinMaxProc)
KALO_MINMAX_PROC(RKXMoniPortMinMaxProc)
KALO_MINMAX_PROC(RKXNowLastMinMaxProc)
KALO_MINMAX_PROC(RKXOutPortMinMaxProc)
KALO_MINMAX_PROC(RKXParamMinMaxProc)
KALO_MINMAX_PROC(RKXPropertyMinMaxProc)
KALO_MINMAX_PROC(DateTimeMinMaxProc)
KALO_MINMAX_PROC(EditUndoMinMaxProc)
KALO_MINMAX_PROC(ExcludeMinMaxProc)
KALO_MINMAX_PROC(FaderStartMinMaxProc)
KALO_MINMAX_PROC(FormInMinMaxProc)
KALO_MINMAX_PROC(FormOutMinMaxProc)
KALO_MINMAX_PROC(GEQMinMaxProc)
KALO_MINMAX_PROC(GPIInputMinMaxProc)
KALO_MINMAX_PROC(LibExtraMinMaxProc)
KALO_MINMAX_PROC(LibNumMinMaxProc)
KALO_MINMAX_PROC(LibVersionMinMaxProc)
KALO_MINMAX_PROC(LocTime422MinMaxProc)
KALO_MINMAX_PROC(PrefByteMinMaxProc)
KALO_MINMAX_PROC(PrefMinMaxProc)
KALO_MINMAX_PROC(RecallUndoChMinMaxProc)
KALO_MINMAX_PROC(RecallUndoMinMaxProc)
KALO_MINMAX_PROC(RecallUndoVariantMinMaxProc)
KALO_MINMAX_PROC(StoreUndoMinMaxProc)
KALO_MINMAX_PROC(TCEventTimeMinMaxProc)
KALO_MINMAX_PROC(UserDefineMinMaxProc)
#undef KALO_MINMAX_PROC

} // namespace NS_Procs
