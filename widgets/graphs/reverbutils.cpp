// Stateless conversions of the reverb graph: tables, axis positions, parameter ↔ physical values, display texts.
#include "widgets/graphs/reverbutils.h"

#include "widgets/graphs/saturate_p.h"

#include <array>
#include <cmath>

namespace ReverbUtils {

namespace {

// Ascending, which ConvDisptoHLIB_Freq relies on: its search stops at the first entry at or above
// a value. Index 34 is 1000 Hz, 52 is 8000 Hz and 60 is 20000 Hz.
constexpr std::array<float, kFrequencyCount> kFrequencies = {
    20, 22, 25, 28, 32, 36, 40, 45, 50, 56, 63, 70, 80, 90, 100, 110, 125, 140, 160, 180, 200,
    225, 250, 280, 315, 355, 400, 450, 500, 560, 630, 700, 800, 900, 1000, 1100, 1200, 1400, 1600,
    1800, 2000, 2200, 2500, 2800, 3200, 3600, 4000, 4500, 5000, 5600, 6300, 7000, 8000, 9000,
    10000, 11000, 12000, 14000, 16000, 18000, 20000};

// 0.3 … 5.0 s in steps of 0.1, 5.5 … 10 s in steps of 0.5, 11 … 20 s in steps of 1, then 25 and 30 s.
// Written out so that every entry is the float nearest its decimal value.
constexpr std::array<float, kReverbTimeCount> kReverbTimes = {
    0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f, 1.7f, 1.8f,
    1.9f, 2.0f, 2.1f, 2.2f, 2.3f, 2.4f, 2.5f, 2.6f, 2.7f, 2.8f, 2.9f, 3.0f, 3.1f, 3.2f, 3.3f, 3.4f,
    3.5f, 3.6f, 3.7f, 3.8f, 3.9f, 4.0f, 4.1f, 4.2f, 4.3f, 4.4f, 4.5f, 4.6f, 4.7f, 4.8f, 4.9f, 5.0f,
    5.5f, 6.0f, 6.5f, 7.0f, 7.5f, 8.0f, 8.5f, 9.0f, 9.5f, 10.0f,
    11.0f, 12.0f, 13.0f, 14.0f, 15.0f, 16.0f, 17.0f, 18.0f, 19.0f, 20.0f,
    25.0f, 30.0f};

// Frequency-table entry for an index given as a float parameter value, limited to lo … hi.
float frequencyIn(float x, int lo, int hi)
{
    // The index is limited to lo … hi before the lookup, so with the HPF limits a value of 60
    // reads entry 52 (8000 Hz).
    return kFrequencies[static_cast<std::size_t>(Saturate::truncLimited(x, lo, hi))];
}

// C's "%4dHz" / "%3.1fkHz" / "%3dkHz" choice of the three frequency texts.
QString frequencyText(float hz)
{
    // Examples: 125 Hz gives " 125Hz", 2500 Hz gives "2.5kHz", and 12000 Hz gives " 12kHz".
    if (hz < 1000.0f)
        return QString::asprintf("%4dHz", Saturate::truncShort(hz));
    if (hz < 10000.0f)
        return QString::asprintf("%3.1fkHz", double(hz / 1000.0f));
    return QString::asprintf("%3dkHz", Saturate::truncShort(hz / 1000.0f));
}

} // namespace

// An out-of-range index takes the nearest end: −5 gives 20 Hz and 99 gives 20000 Hz.
float FrequencyTableEntry(int i)
{
    return kFrequencies[static_cast<std::size_t>(Saturate::truncLimited(i, 0, kFrequencyCount - 1))];
}

// Index 47 is 5.0 s, 57 is 10 s and 69 is 30 s; higher indices read entry 69.
float ReverbTimeTableEntry(int i)
{
    return kReverbTimes[static_cast<std::size_t>(Saturate::truncLimited(i, 0, kReverbTimeCount - 1))];
}

int ReferenceRoomSize(short family)
{
    switch (family) {
    case 0: return 30;
    case 1: return 19;
    case 2: return 15;
    // A family of −1 makes RoomSizeScale use exponent 0, so its reverb times stay unscaled.
    default: return -1;
    }
}

double RoomSizeScale(short family, short roomSize)
{
    const int reference = ReferenceRoomSize(family);
    // e counts the steps below the reference. For example, hall (30) at size 28 gives e = 2 and
    // 0.965² = 0.931225; size 31 gives e = −1, which scales by 1.035.
    const int e = reference < 0 ? 0 : reference - roomSize;
    // Double precision: GetActualReverbTime rounds to the millisecond, and exact halves such as
    // 0.5 s · 1.035 = 0.5175 s must round up as they do in decimal.
    return e > 0 ? std::pow(0.965, e) : std::pow(1.035, -e);
}

int Float2Pos(float v, float lo, float hi, int p0, int p1)
{
    // This is checked first, so the division never sees a zero span and NaN never reaches the
    // integer conversion.
    if (hi == lo || std::isnan(v))
        return p0;
    float q = (v - lo) / (hi - lo) * float(p1 - p0) + float(p0);
    // The half is added away from zero before truncating. For example, v = 5 on 0 … 10 mapped to
    // pixels 0 … 101 gives 50.5, which becomes 51; −2.5 becomes −3.
    if (q < 0.0f)
        q -= 0.5f;
    else if (q > 0.0f)
        q += 0.5f;
    return Saturate::truncInt(q);
}

float Pos2Float(int p, float lo, float hi, int p0, int p1)
{
    if (p1 == p0)
        return lo;
    return lo + (hi - lo) * float(p - p0) / float(p1 - p0);
}

int Log2Pos(float v, float lo, float hi, int p0, int p1)
{
    if (!(lo > 0.0f) || !(hi > 0.0f) || hi == lo || p1 == p0 || !(v > 0.0f))
        return p0;
    // This is natural-log units per pixel. For example, lo 20, hi 20000 on pixels 0 … 300 gives
    // 0.023026, so 200 Hz maps to 100. Because the result is truncated, a value a hair below that
    // gives 99.
    const float perPixel = std::log(hi / lo) / float(p1 - p0);
    return Saturate::truncInt(std::log(v / lo) / perPixel + float(p0));
}

float Pos2Log(int p, float lo, float hi, int p0, int p1)
{
    if (!(lo > 0.0f) || !(hi > 0.0f) || p1 == p0)
        return lo;
    // This is the inverse of Log2Pos without truncation: pixel 100 on the same axis gives 200 Hz
    // back.
    return lo * std::exp(std::log(hi / lo) / float(p1 - p0) * float(p - p0));
}

float ConvHLIBtoDispLog(float x, float, float, short min, short max)
{
    // For example, 124.6 gives 125.1, which truncates to 125 and becomes 12.5.
    return float(Saturate::truncLimited(double(x) + 0.5, min, max)) / 10.0f;
}

float ConvHLIBtoDisp_InitDly(float x)
{
    return ConvHLIBtoDispLog(x, 0.1f, 125.0f, 0, 1250);
}

float ConvHLIBtoDisp_HPF(float x)
{
    return frequencyIn(x, kHpfMin, kHpfMax);
}

float ConvHLIBtoDisp_LPF(float x)
{
    return frequencyIn(x, kLpfMin, kLpfMax);
}

float ConvHLIBtoDisp_LowFreq(float x)
{
    return frequencyIn(x, kLowFreqMin, kLowFreqMax);
}

float GetActualReverbTime(short family, short roomSize, short index)
{
    const double t = double(ReverbTimeTableEntry(index)) * RoomSizeScale(family, roomSize);
    // For example, index 7 (1.0 s) for hall at size 28 gives 931.225 ms; 931.725 truncates to 931,
    // so the result is 0.931 s.
    return float(std::trunc(t * 1000.0 + 0.5) / 1000.0);
}

float ConvDisptoHLIBExp(float x, float lo, float hi, short min, short max)
{
    // Limit to lo … hi with hi winning when lo > hi (upper limit applied last); NaN takes lo.
    float v = (std::isnan(x) || x < lo) ? lo : x;
    if (v > hi)
        v = hi;
    const double whole = std::trunc(double(v));
    // With the InitDly limits, 12.7 ms keeps only its whole part: 12 gives 120.5, which truncates
    // to 120. An input of 200 ms is first limited to 125 and becomes 1250.
    return float(Saturate::truncLimited(whole * 10.0 + 0.5, min, max));
}

float ConvDisptoHLIB_InitDly(float ms)
{
    return ConvDisptoHLIBExp(ms, 0.1f, 125.0f, 0, 1250);
}

int ConvDisptoHLIB_Freq(float hz)
{
    int i = 0;
    // NaN never compares ≥, so for NaN the loop runs to the end and the next test returns 0.
    while (i < kFrequencyCount && !(kFrequencies[std::size_t(i)] >= hz))
        ++i;
    if (std::isnan(hz) || i == 0)
        return 0;
    if (i == kFrequencyCount)
        return kFrequencyCount;
    const float upper = kFrequencies[std::size_t(i)];
    const float lower = kFrequencies[std::size_t(i - 1)];
    // The nearest index is chosen by ratio. For example, 1050 Hz: 1050/1100 = 0.9545 exceeds
    // 1000/1050 = 0.9524, so 1100 Hz (index 35) is chosen. An exact geometric tie fails the strict
    // test and keeps the lower index.
    return hz / upper > lower / hz ? i : i - 1;
}

float ConvDisptoHLIB_HPF(float hz)
{
    // Values above 20 kHz give 61, which is limited here to 52 (8000 Hz).
    return float(Saturate::truncLimited(ConvDisptoHLIB_Freq(hz), kHpfMin, kHpfMax));
}

float ConvDisptoHLIB_LPF(float hz)
{
    return float(Saturate::truncLimited(ConvDisptoHLIB_Freq(hz), kLpfMin, kLpfMax));
}

float ConvDisptoHLIB_LowFreq(float hz)
{
    return float(Saturate::truncLimited(ConvDisptoHLIB_Freq(hz), kLowFreqMin, kLowFreqMax));
}

QString Float2RevTimeStr(float seconds)
{
    // Rounded, not truncated: reverb times are whole milliseconds, and 0.502 s is 501.99997 ms as a float.
    if (seconds < 1.0f)
        return QString::asprintf("%3dms", Saturate::truncShort(std::floor(double(seconds) * 1000.0 + 0.5)));
    // 1.5 s gives "1.50 s" and 12 s gives "12.0 s".
    if (seconds < 10.0f)
        return QString::asprintf("%4.2f s", double(seconds));
    return QString::asprintf("%4.1f s", double(seconds));
}

QString Float2InitDlyStr(float x)
{
    // Parameter 5 gives "0.500ms", 55 gives "5.50ms" and 1250 gives "125.0ms".
    const double ms = ConvHLIBtoDisp_InitDly(x);
    if (ms < 1.0)
        return QString::asprintf("%1.3fms", ms);
    if (ms < 10.0)
        return QString::asprintf("%2.2fms", ms);
    return QString::asprintf("%3.1fms", ms);
}

QString Float2HPFStr(float x)
{
    return frequencyText(ConvHLIBtoDisp_HPF(x));
}

QString Float2LPFStr(float x)
{
    return frequencyText(ConvHLIBtoDisp_LPF(x));
}

QString Float2LowFreqStr(float x)
{
    return frequencyText(ConvHLIBtoDisp_LowFreq(x));
}

QString Float2MixStr(float x)
{
    // Mix 1 … 127 shown as 0 … 100 with 64 at 50; the division is a real one.
    const float share = float(Saturate::truncShort(x) - 64) / 63.0f;
    // 1 gives 0, 127 gives 100, and 96 gives 32/63 · 50 + 50 = 75.4, shown as " 75".
    return QString::asprintf("%3d", Saturate::truncShort(share * 50.0f + 50.0f));
}

QString Float2TypeStr(float x)
{
    // Every value other than 1 and 2, including 0 and out-of-range ones, shows "Hall".
    switch (Saturate::truncShort(x)) {
    case 1: return QStringLiteral("Room");
    case 2: return QStringLiteral("Plate");
    default: return QStringLiteral("Hall");
    }
}

QString Float2RatioStr(float x)
{
    return QString::asprintf("%.1f", double(float(Saturate::truncShort(x)) / 10.0f));
}

QString Float2ApfStr(float x)
{
    // 1250 gives "0.250" and 750 gives "-0.250".
    return QString::asprintf("%.3f", double(float(Saturate::truncShort(x) - 1000) / 1000.0f));
}

QString Float2ApfDStr(float x)
{
    // 123.6 is rounded to 124 and shown as "1.24ms".
    return QString::asprintf("%.2fms", double(float(Saturate::truncShort(double(x) + 0.5)) / 100.0f));
}

QString Float2StrShort(float x)
{
    return QString::asprintf("%d", Saturate::truncShort(x));
}

} // namespace ReverbUtils
