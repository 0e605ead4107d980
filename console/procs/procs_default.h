// The default procedures (defaults that are not constants) and the get procedures (what a read reports).
#pragma once

#include "console/console_global.h"
#include "console/engine/enginetypes.h"

// Called on the engine call's thread under the console memory API's lock; they read only.
// A get procedure answers 0 and leaves the value to report in rec->value.
namespace NS_Procs {

KALO_CONSOLE_EXPORT std::int32_t EffParamDefaultProc(CElement **e, CLibraryBase **libs, std::uint32_t element,
                                                     std::uint32_t param, std::uint32_t channel);
KALO_CONSOLE_EXPORT std::int32_t InputAttGangDefaultProc(CElement **e, CLibraryBase **libs, std::uint32_t element,
                                                         std::uint32_t param, std::uint32_t channel);
KALO_CONSOLE_EXPORT std::int32_t MIDIMessageDefaultProc(CElement **e, CLibraryBase **libs, std::uint32_t element,
                                                        std::uint32_t param, std::uint32_t channel);

#define KALO_GET_PROC(name) KALO_CONSOLE_EXPORT std::int32_t name(CElement **e, ElemParamRec *r);
KALO_GET_PROC(ActiveOnGetProc)
KALO_GET_PROC(BackupDCAFaderGetProc)
KALO_GET_PROC(BackupInputFaderGetProc)
KALO_GET_PROC(BackupInputPanGetProc)
KALO_GET_PROC(BackupLibraryGetProc)
KALO_GET_PROC(BackupMatrixFaderGetProc)
KALO_GET_PROC(BackupMixFaderGetProc)
KALO_GET_PROC(BackupStereoFaderGetProc)
KALO_GET_PROC(GEQFaderAssignGetProc)
KALO_GET_PROC(InputToMixPanGetProc)
KALO_GET_PROC(UndoStatusGetProc)
#undef KALO_GET_PROC

} // namespace NS_Procs
