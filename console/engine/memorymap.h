// Names and counts of the console's memory map (the tables themselves are declared in paramdesc.h).
#pragma once

#include "console/console_global.h"

#include <cstdint>

namespace NS_MemoryMap {

inline constexpr int kElementCount = 379;
inline constexpr int kParamDescCount = 454;
inline constexpr int kRelatedProcCount = 133;

// Memory kinds as they stand in bits 31-27 of an element descriptor's first word.
inline constexpr std::uint32_t kMemScene = 0x00000000u;
inline constexpr std::uint32_t kMemInputPatch = 0x10000000u;
inline constexpr std::uint32_t kMemOutputPatch = 0x20000000u;
inline constexpr std::uint32_t kMemHeadAmp = 0x30000000u;
inline constexpr std::uint32_t kMemSetup = 0x40000000u;
inline constexpr std::uint32_t kMemBackup = 0x50000000u;
inline constexpr std::uint32_t kMemEngine = 0x70000000u;
inline constexpr std::uint32_t kMemNoStorage = 0xF8000000u;

// The map's name of an element (0-378), or nullptr out of range. Element 261 carries a name of the
// map's own ("kSetupUnused"); every other name is the console's symbolic name.
KALO_CONSOLE_EXPORT const char *elementName(int element);
// The parameter names of an element in parameter order, ending with nullptr; nullptr out of range.
KALO_CONSOLE_EXPORT const char *const *parameterNames(int element);
// The name of related procedure index (1-133) of gRelatedProcTable, or nullptr.
KALO_CONSOLE_EXPORT const char *relatedProcName(int index);
// The name of a parameter descriptor (0-453) as the map gives it, or nullptr.
KALO_CONSOLE_EXPORT const char *paramDescName(int index);

} // namespace NS_MemoryMap
