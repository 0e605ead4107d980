// The console's fader law: level to travel position and back, screen positions, fades, the dB table.
#pragma once

#include "console/console_global.h"
#include "utilities/hresult.h"

#include <cstdint>

namespace NS_FaderLaw {

// Travel of a fader in law units; levels are 0-1023.
inline constexpr std::uint32_t kTravel = 5046;
inline constexpr int kLevelCount = 1024;
// The level of 0 dB (unity gain) on the fader scale, of faders and send levels alike.
inline constexpr std::int32_t kUnityLevel = 823;

// Level (0-1023) to travel position (0-5046). Levels above 1023 are outside the law.
KALO_CONSOLE_EXPORT std::uint32_t FadIntDatToPointCalc(std::uint16_t level);
// Travel position with 14 fraction bits (position x 16384) to the level, rounding half up within
// the piece the position falls in; positions beyond the travel give 1023.
KALO_CONSOLE_EXPORT std::uint16_t FadPointToIntDatCalc(std::uint32_t position14);
// Screen position (0-height) of a level on a fader of the given height (1-255).
KALO_CONSOLE_EXPORT std::uint8_t ViewFadPointCalc(std::uint16_t level, std::uint8_t height);
// Level of a screen position on a fader of the given height. A height of 0 answers 0 (the law has
// no answer for it).
KALO_CONSOLE_EXPORT std::uint16_t DragFadIntDatCalc(std::uint8_t screenPosition, std::uint8_t height);
// Level during a fade from startLevel to targetLevel that began at startTime and lasts fadeTime
// (any time unit); the fader moves at an even speed along its travel. A time before the start
// answers the start level.
KALO_CONSOLE_EXPORT std::uint16_t NextFadPointCalc(std::uint16_t targetLevel, std::uint16_t startLevel,
                                                   std::int32_t startTime, std::int32_t fadeTime,
                                                   std::int32_t now);

// Fader dB table: the level of each fader level in hundredths of a dB (entry 0 -32768, no signal;
// entry 1 -13800 up to entry 1023 +1000). Constant, any thread.
KALO_CONSOLE_EXPORT const std::int16_t *fad_p10dB();

// Whether an element is one of the five fader elements (input, mix, matrix, stereo, DCA).
KALO_CONSOLE_EXPORT bool isFaderElement(int element);

// The fader conversions of the console memory API (its slots 66 and 67 call these). For a fader
// element: span holds the height in its low 8 bits on entry and receives the level (position from
// the low 8 bits of screenPosition) or the screen position (level from the low 16 bits of value);
// the parameter is not looked at; result S_OK. Any other element: E_FAIL and span unchanged.
KALO_CONSOLE_EXPORT HRes faderConvertLinearToNonLinear(int &span, short element, short parameter,
                                                      int screenPosition);
KALO_CONSOLE_EXPORT HRes faderConvertNonLinearToLinear(int &span, short element, short parameter, int value);

} // namespace NS_FaderLaw
