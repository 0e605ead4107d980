// The built-in default library records: ten shipped packed and unpacked at initialisation, the others plain.
#pragma once

#include "console/console_global.h"
#include "console/engine/cmixermemory.h"

#include <cstdint>

namespace NS_DefaultRecords {
inline constexpr std::uint32_t kPackedCount = 10;
inline constexpr std::uint32_t kDefaultTableEntries = 23;

// Scene, input patch, channel, channel EQ, graphic EQ, effect, head amp, control change, MIDI
// remote, program change: each packed table and the buffer it unpacks into.
extern KALO_CONSOLE_EXPORT const PackedDefaultRecord kPackedDefaults[kPackedCount];

// Unpacks the ten records into their buffers. Safe to call from several mixers: the buffers are
// written under a lock and always receive the same bytes. 0, or the first unpacking failure (a
// record that fails is left zeroed, so every record inside it is invalid).
KALO_CONSOLE_EXPORT std::int32_t UnpackAll();
} // namespace NS_DefaultRecords

// Entry 0 a placeholder; 1 scene, 2 input patch, 3 output patch, 4 channel, 5-7 mix, matrix and
// stereo channel, 8 channel EQ, 9-11 mix, matrix and stereo EQ, 12 gate, 13-16 channel, mix, matrix
// and stereo comp, 17 graphic EQ, 18 effect, 19 head amp, 20 MIDI remote, 21 program change,
// 22 control change. Preset images hold entry 0 and the presets back to back.
extern KALO_CONSOLE_EXPORT std::uint8_t *const gDefaultTable[NS_DefaultRecords::kDefaultTableEntries];
