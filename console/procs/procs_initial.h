// The factory procedures (factory state of parameters without a constant default) and the initial
// procedures (state derived from what the memory holds), and the output-source numbering converters.
#pragma once

#include "console/console_global.h"
#include "console/engine/enginetypes.h"

// Run by mem_FactoryProc and mem_InitialProc on the thread of CMixerMemory::Initialize or
// PowerOnReset, under the console memory API's lock. Factory procedures set through the full set
// path with flags 0x1FFF, initial procedures with flags 0x13; "write" below means a raw store
// through CElement::SetRelatedParam (no procedure runs).
namespace NS_Procs {

#define KALO_FACTORY_PROC(name) KALO_CONSOLE_EXPORT void name(CElement **e);
KALO_FACTORY_PROC(BackupInputPanFactoryProc)
KALO_FACTORY_PROC(BackupLibraryFactoryProc)
KALO_FACTORY_PROC(OperationLockFactoryProc)
KALO_FACTORY_PROC(PasteFilterFactoryProc)
KALO_FACTORY_PROC(PortNameFactoryProc)
KALO_FACTORY_PROC(PrefByteFactoryProc)
KALO_FACTORY_PROC(PrefFactoryProc)
KALO_FACTORY_PROC(SetupDCAAssignFactoryProc)
KALO_FACTORY_PROC(SetupDIOCascadeIOFactProc)
KALO_FACTORY_PROC(SurrBusAssignFactoryProc)

KALO_FACTORY_PROC(XR412HostInitialProc)
KALO_FACTORY_PROC(XR412InitialProc)
KALO_FACTORY_PROC(ActiveInputOnInitialProc)
KALO_FACTORY_PROC(ActiveMatrixOnInitialProc)
KALO_FACTORY_PROC(ActiveMixOnInitialProc)
KALO_FACTORY_PROC(ActiveStereoOnInitialProc)
KALO_FACTORY_PROC(BackupKeySelectInitialProc)
KALO_FACTORY_PROC(BackupLibraryInitialProc)
KALO_FACTORY_PROC(DCAFaderInitialProc)
KALO_FACTORY_PROC(EffectGEQInitialProc)
KALO_FACTORY_PROC(IndicatorInitialProc)
KALO_FACTORY_PROC(InputFaderInitialProc)
KALO_FACTORY_PROC(InputPanInitialProc)
KALO_FACTORY_PROC(LibraryTitleInitialProc)
KALO_FACTORY_PROC(LibraryVersionInitialProc)
KALO_FACTORY_PROC(MatrixFaderInitialProc)
KALO_FACTORY_PROC(MixFaderInitialProc)
KALO_FACTORY_PROC(PCCardInitialProc)
KALO_FACTORY_PROC(PatchAssignInInitialProc)
KALO_FACTORY_PROC(PatchAssignOutInitialProc)
KALO_FACTORY_PROC(RecallSafeInitialProc)
KALO_FACTORY_PROC(SelectiveRecallInitialProc)
KALO_FACTORY_PROC(StereoFaderInitialProc)
KALO_FACTORY_PROC(TCEventInitialProc)
KALO_FACTORY_PROC(UserDefineBankInitialProc)
#undef KALO_FACTORY_PROC

// The name after `name` in a port-name sequence (four characters, the first in the top byte).
KALO_CONSOLE_EXPORT std::uint32_t NextPortName(std::uint32_t name);

// Effect-source codes (below 25 unchanged, others + 68) and GEQ-source codes (0 unchanged, others
// + 92) in the common output-port numbering.
KALO_CONSOLE_EXPORT std::int32_t ConvertTBL16ToTBL17(std::int32_t value);
KALO_CONSOLE_EXPORT std::int32_t ConvertTBL18ToTBL17(std::int32_t value);

} // namespace NS_Procs
