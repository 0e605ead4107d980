// Stateless conversions of the reverb graph: stored parameter values ↔ physical values ↔ pixel positions, and display texts.
#pragma once

#include "widgets/widgets_global.h"

#include <QtCore/QString>

// All functions are pure and may be called from any thread. Parameter values are the small integers the
// console stores; physical values are milliseconds, hertz or seconds. No function reads outside its tables:
// every index derived from a value is limited to the table, and a value that is not a number maps to the
// low limit of whatever it is converted to.
namespace ReverbUtils {

// The 61-entry frequency table (20 Hz … 20 kHz). The high-pass parameter uses indices 0 … 52, the
// low-pass 34 … 60, the low-shelf frequency 1 … 59.
inline constexpr int kFrequencyCount = 61;
inline constexpr int kHpfMin = 0, kHpfMax = 52;
inline constexpr int kLpfMin = 34, kLpfMax = 60;
inline constexpr int kLowFreqMin = 1, kLowFreqMax = 59;
// Entry i of the frequency table in Hz; i is limited to 0 … 60.
KALO_WIDGETS_EXPORT float FrequencyTableEntry(int i);

// The 70-entry reverb-time table in seconds (0.3 … 30 s).
inline constexpr int kReverbTimeCount = 70;
// Entry i of the reverb-time table in seconds; i is limited to 0 … 69.
KALO_WIDGETS_EXPORT float ReverbTimeTableEntry(int i);

// Reference room size of a reverb family (0 hall 30, 1 room 19, 2 plate 15); other families have none (−1).
KALO_WIDGETS_EXPORT int ReferenceRoomSize(short family);
// Factor by which a room size scales a family's reverb times: 0.965 per step below the family's
// reference size, 1.035 per step above; 1.0 for a family without a reference size.
KALO_WIDGETS_EXPORT double RoomSizeScale(short family, short roomSize);

// Axis positions. p0 and p1 are the pixel positions of the axis ends for lo and hi. A degenerate axis
// (lo = hi, p0 = p1, or a logarithmic axis with lo or hi not positive) maps everything to p0 or lo.
// Float2Pos rounds half away from zero; Log2Pos truncates toward zero; a logarithm of a value ≤ 0 gives p0.
KALO_WIDGETS_EXPORT int Float2Pos(float v, float lo, float hi, int p0, int p1);
KALO_WIDGETS_EXPORT float Pos2Float(int p, float lo, float hi, int p0, int p1);
KALO_WIDGETS_EXPORT int Log2Pos(float v, float lo, float hi, int p0, int p1);
KALO_WIDGETS_EXPORT float Pos2Log(int p, float lo, float hi, int p0, int p1);

// Parameter value → physical value.
// (x + 0.5) truncated, limited to min … max, divided by 10; the two float arguments are not used.
KALO_WIDGETS_EXPORT float ConvHLIBtoDispLog(float x, float unusedLo, float unusedHi, short min, short max);
// Initial delay in ms (0.0 … 125.0) from its parameter value in tenths of a millisecond (0 … 1250).
KALO_WIDGETS_EXPORT float ConvHLIBtoDisp_InitDly(float x);
// Frequency in Hz from a frequency-table index, the index limited to the parameter's range.
KALO_WIDGETS_EXPORT float ConvHLIBtoDisp_HPF(float x);
KALO_WIDGETS_EXPORT float ConvHLIBtoDisp_LPF(float x);
KALO_WIDGETS_EXPORT float ConvHLIBtoDisp_LowFreq(float x);
// Reverb time in seconds, rounded to the millisecond, of reverb-time index `index` (limited to 0 … 69)
// for a family (0 hall, 1 room, 2 plate) at a room size.
KALO_WIDGETS_EXPORT float GetActualReverbTime(short family, short roomSize, short index);

// Physical value → parameter value (whole numbers returned as float).
// x limited to lo … hi (hi wins when lo > hi), truncated to a whole number, ×10 + 0.5 truncated,
// limited to min … max.
KALO_WIDGETS_EXPORT float ConvDisptoHLIBExp(float x, float lo, float hi, short min, short max);
KALO_WIDGETS_EXPORT float ConvDisptoHLIB_InitDly(float ms);
// Nearest frequency-table index (geometrically; ties to the lower index): 0 … 60, or 61 above 20 kHz.
// 61 is not a table index: callers use the limited forms below.
KALO_WIDGETS_EXPORT int ConvDisptoHLIB_Freq(float hz);
KALO_WIDGETS_EXPORT float ConvDisptoHLIB_HPF(float hz);
KALO_WIDGETS_EXPORT float ConvDisptoHLIB_LPF(float hz);
KALO_WIDGETS_EXPORT float ConvDisptoHLIB_LowFreq(float hz);

// Display texts (C formatting rules; "(int)" is truncation toward zero, saturated to 16 bits).
KALO_WIDGETS_EXPORT QString Float2RevTimeStr(float seconds);
KALO_WIDGETS_EXPORT QString Float2InitDlyStr(float x);
KALO_WIDGETS_EXPORT QString Float2HPFStr(float x);
KALO_WIDGETS_EXPORT QString Float2LPFStr(float x);
KALO_WIDGETS_EXPORT QString Float2LowFreqStr(float x);
KALO_WIDGETS_EXPORT QString Float2MixStr(float x);
KALO_WIDGETS_EXPORT QString Float2TypeStr(float x);
KALO_WIDGETS_EXPORT QString Float2RatioStr(float x);
KALO_WIDGETS_EXPORT QString Float2ApfStr(float x);
KALO_WIDGETS_EXPORT QString Float2ApfDStr(float x);
KALO_WIDGETS_EXPORT QString Float2StrShort(float x);

} // namespace ReverbUtils
