// The parameter procedure tables handed to the mixer memory, and the factory and initial procedure runs.
#pragma once

#include "console/console_global.h"
#include "console/engine/enginetypes.h"

#include <cstdint>

// Every procedure runs on the thread of the engine call that triggers it, under the console memory
// API's lock. Index 0 of every indexed table is a dummy the engine never calls; a null entry is a
// procedure not provided, which the engine treats as none.
namespace NS_Procs {

using FactoryProc = void (*)(CElement **elements);

inline constexpr int kExceptionProcCount = 68;
inline constexpr int kMinMaxProcCount = 36; // followed by a null entry
inline constexpr int kDefaultProcCount = 4;
inline constexpr int kGetProcCount = 12;
inline constexpr int kRelatedProcCount = 134;
inline constexpr int kDeliverFilterCount = 7; // followed by a null entry
inline constexpr int kPreStoreProcCount = 8;
inline constexpr int kPostStoreProcCount = 2;
inline constexpr int kPreRecallProcCount = 6;
inline constexpr int kPostRecallProcCount = 15;
inline constexpr int kFactoryProcCount = 10;
inline constexpr int kInitialProcCount = 25;

// Min/max index of the effect parameters (kEffectParam1-32 of kEffect).
inline constexpr int kEffParamMinMaxIndex = 17;

KALO_CONSOLE_EXPORT extern const ExceptionProc gExceptionProcTable[kExceptionProcCount];
KALO_CONSOLE_EXPORT extern const MinMaxProc gMinMaxProcTable[kMinMaxProcCount + 1];
KALO_CONSOLE_EXPORT extern const DefaultProc gDefaultProcTable[kDefaultProcCount];
KALO_CONSOLE_EXPORT extern const GetProc gGetProcTable[kGetProcCount];
KALO_CONSOLE_EXPORT extern const RelatedProc gRelatedProcTable[kRelatedProcCount];
KALO_CONSOLE_EXPORT extern const DeliverFilter gDeliverFilterTable[kDeliverFilterCount + 1];
KALO_CONSOLE_EXPORT extern const StoreProc gPreStoreProcTable[kPreStoreProcCount];
KALO_CONSOLE_EXPORT extern const StoreProc gPostStoreProcTable[kPostStoreProcCount];
KALO_CONSOLE_EXPORT extern const RecallProc gPreRecallProcTable[kPreRecallProcCount];
KALO_CONSOLE_EXPORT extern const RecallProc gPostRecallProcTable[kPostRecallProcCount];
KALO_CONSOLE_EXPORT extern const FactoryProc gFactoryProcTable[kFactoryProcCount];
KALO_CONSOLE_EXPORT extern const FactoryProc gInitialProcTable[kInitialProcCount];

// The console's tables: the engine's built-in map and descriptors with the procedure tables above.
KALO_CONSOLE_EXPORT const TableGlobal &ConsoleTables();

// Runs the factory procedures in order, then clears kLibEditFlag of every library channel (flags
// 0x1FFF). Called after the factory data have been delivered, before mem_InitialProc.
KALO_CONSOLE_EXPORT void mem_FactoryProc(CElement **elements);
// Runs the initial procedures in order with kLibEditFlag of libraries 0-11 saved around them.
KALO_CONSOLE_EXPORT void mem_InitialProc(CElement **elements);

} // namespace NS_Procs
