// Calc_EQGain and Calc_GEQGain: equaliser responses for display, read from response tables computed from the band shapes.
#pragma once

#include "widgets/widgets_global.h"

#include <cstdint>

// The response buffer; the caller owns the values. Value p belongs to frequency position
// freqMin + p·(freqMax − freqMin)/(count − 1), on a scale of 24 positions per octave (0 ... 254).
struct T_EQ_GAIN_BUFFER
{
    std::int32_t *values; // 1/512 dB
    std::int32_t count;
    std::uint16_t freqMin;
    std::uint16_t freqMax;
};

// One band. Types: 0 none, 1 peaking (series), 2 high-pass, 3 low-pass, 4 high shelf, 5 low shelf,
// 6 notch, 7 peaking (parallel). Gain in hundredths of a dB.
struct T_EQ_BAND
{
    std::uint8_t group;
    std::uint8_t type;
    std::int32_t gain;
    std::uint16_t freq;
    std::uint8_t q;
    std::uint8_t tableSet;
    std::uint8_t anchor;
    std::uint8_t on;
    std::uint8_t bypass;
};

struct T_EQ_DATASET
{
    std::uint8_t count; // 0 ... 16
    std::uint8_t absolute;
    T_EQ_BAND bands[16];
};

struct T_GEQ_DATASET
{
    std::uint8_t bandCode; // 7, 15, anything else 31
    std::uint8_t notchCount;
    std::uint8_t bandBypass[32];
    std::int32_t bandGain[31];
    std::uint16_t notchFreq[4];
    std::uint8_t notchQ[4];
    std::uint8_t notchBypass[4];
    std::uint16_t hpfFreq;
    std::uint16_t lpfFreq;
    std::uint8_t hpfBypass;
    std::uint8_t lpfBypass;
    std::uint8_t changeMarker;
};

namespace NS_EQResponse {
// Columns the parallel-group scratch holds: Calc_EQGain refuses a larger buffer.
inline constexpr int kMaxColumns = 571;
// The Q value of a Q code (codes 2k and 2k + 1 share one shape): the console's Q steps, twenty per
// decade from 0.10 (k = 0) over 0.70 (k = 17) and 10 (k = 40) to 16 (k = 44) and on.
KALO_WIDGETS_EXPORT double qOfCode(int code);
// Magnitudes in dB of the band shapes the rows hold, at w = frequency / centre (or corner):
// peaking of gain V at w = 1 with the bandwidth of Q (a cut mirrors the boost), notch of Q,
// second-order high-pass of Q (its low-pass is the mirror w -> 1/w), first-order low shelf and
// second-order low shelf (the narrower corner) of full gain below the corner.
KALO_WIDGETS_EXPORT double peakingDb(double gainDb, double q, double w);
KALO_WIDGETS_EXPORT double notchDb(double q, double w);
KALO_WIDGETS_EXPORT double highPassDb(double q, double w);
KALO_WIDGETS_EXPORT double lowShelfDb(double gainDb, double w);
KALO_WIDGETS_EXPORT double lowShelf2Db(double gainDb, double w);
// The row of a table (null when there is none). Tables are built from the band shapes on first
// use (GUI thread). Row layout: two header words, then the values (see the tables' description).
enum class Table { Peq, BpfParallel, Notch, Hpf, LowShelving, LowShelving2 };
KALO_WIDGETS_EXPORT const std::int16_t *row(Table table, int index);
KALO_WIDGETS_EXPORT int qFromGain(int bands, int gain);
} // namespace NS_EQResponse

// GUI thread only (static scratch). 1 on success; 0 for a band type above 7 (what was computed up
// to it stays) and for a count above kMaxColumns or below 0 (the buffer is left untouched). A
// buffer of one column, or with freqMin = freqMax, is cleared and nothing is added.
KALO_WIDGETS_EXPORT int Calc_EQGain(T_EQ_GAIN_BUFFER *out, const T_EQ_DATASET *ds);
// GUI thread only. Keeps the graphic equaliser's response up to date from `previous` to `current`;
// 1 when the buffer changed or the change marker differs. The buffer is cleared whenever the full
// path is taken (full = 1, no previous record, or a different band count).
KALO_WIDGETS_EXPORT int Calc_GEQGain(T_EQ_GAIN_BUFFER *out, T_GEQ_DATASET *previous, const T_GEQ_DATASET *current,
                                     int full);
