// Calc_EQGain and Calc_GEQGain with their response tables, computed once from the analogue band shapes.
#include "widgets/graphs/eqresponse.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace NS_EQResponse {

namespace {

// Rows are the magnitudes of the analogue prototypes of the filter designs (s = j·w, w the frequency
// relative to the centre or corner): no sample rate bends or folds them. Index i of a row lies
// (i - 240)/24 octaves from the centre or corner.
constexpr int kPeqRows = 89 * 24;
// One-sided rows are scanned only up to index 479, ten octaves above the corner at 240.
constexpr int kLastOneSidedIndex = 480;

// Index 240 gives w = 1 (the centre or corner), 264 gives 2, 216 gives 0.5 and 0 gives 2^-10.
double wAt(int index) { return std::pow(2.0, (index - 240) / 24.0); }

std::int16_t toWord(double db)
{
    if (std::isnan(db))
        return 0;
    // Table words hold 512 per dB, so 3 dB becomes 1536; a response zero (-infinity) clamps to
    // -32768 and a NaN becomes 0.
    return std::int16_t(std::clamp(std::round(db * 512.0), -32768.0, 32767.0));
}

using Row = std::vector<std::int16_t>;

// Half a symmetric curve: header 0, start; values start ... 240 with `centre` at 240.
template <class Response>
Row symmetricRow(Response response, std::int16_t centre)
{
    // Only indexes 0 … 240, the half below the centre, are evaluated; applyBand mirrors it to the
    // other side.
    std::array<std::int16_t, 241> v{};
    for (int i = 0; i <= 240; ++i)
        v[std::size_t(i)] = toWord(response(wAt(i)));
    // The centre word is set exactly rather than computed, so peaking step s peaks at precisely (s
    // + 1)·512 and a notch bottoms at -32768.
    v[240] = centre;
    int start = 0;
    // Leading zero words are dropped and `start` records how many: a row whose first nonzero word
    // is at index 100 stores 141 values after the header {0, 100}.
    while (start < 240 && v[std::size_t(start)] == 0)
        ++start;
    Row row{0, std::int16_t(start)};
    row.insert(row.end(), v.begin() + start, v.end());
    return row;
}

// A one-sided curve: header 2, end; values 0 ... end - 1, where end is the first index past the
// corner at which the response is back to 0 (at most 480).
template <class Response>
Row oneSidedRow(Response response)
{
    Row values;
    for (int i = 0; i < kLastOneSidedIndex; ++i) {
        const std::int16_t w = toWord(response(wAt(i)));
        // Zeros below the corner are kept, but the first zero past index 240 ends the row, because
        // only there does the curve settle back to 0.
        if (i > 240 && w == 0)
            break;
        values.push_back(w);
    }
    Row row{2, std::int16_t(values.size())};
    row.insert(row.end(), values.begin(), values.end());
    return row;
}

// Built once through tables(). peq holds 24 gain steps for each of 89 Q codes at index code·24 +
// step, and hpf holds 178 rows: 89 copies of one fixed slope, then 89 by Q. notch holds 113 rows
// and each shelf set 36.
struct Tables
{
    std::vector<Row> peq, bpf, notch, hpf, shelf, shelf2;

    Tables()
    {
        peq.reserve(kPeqRows);
        for (int code = 0; code < 89; ++code) {
            const double q = qOfCode(code);
            for (int s = 0; s < 24; ++s)
                peq.push_back(symmetricRow([&](double w) { return peakingDb(s + 1, q, w); },
                                           std::int16_t((s + 1) * 512)));
            // The band-pass row is a 1 dB peak, which applyBand later scales by the band's gain.
            bpf.push_back(symmetricRow([&](double w) { return peakingDb(1.0, q, w); }, 512));
        }
        for (int code = 0; code < 113; ++code) {
            const double q = qOfCode(code);
            notch.push_back(symmetricRow([&](double w) { return notchDb(q, w); }, -32768));
        }
        // Set 0: one Butterworth slope for every Q code; set 1: the high-pass of the code's Q.
        const Row fixed = oneSidedRow([](double w) { return highPassDb(1.0 / std::numbers::sqrt2, w); });
        hpf.assign(89, fixed);
        for (int code = 0; code < 89; ++code) {
            const double q = qOfCode(code);
            hpf.push_back(oneSidedRow([&](double w) { return highPassDb(q, w); }));
        }
        for (int s = 0; s < 36; ++s) {
            // Shelf row s is (s + 1)/2 dB, so row 5 is a 3 dB shelf.
            const double gain = 0.5 * (s + 1);
            shelf.push_back(oneSidedRow([&](double w) { return lowShelfDb(gain, w); }));
            shelf2.push_back(oneSidedRow([&](double w) { return lowShelf2Db(gain, w); }));
        }
    }
};

const Tables &tables()
{
    // As a function-local static, the tables are built on first use and only once.
    static const Tables t;
    return t;
}

const std::int16_t *rowOf(const std::vector<Row> &rows, int index)
{
    // The pointer is to the two-word header, not to the values; an index outside the set gives
    // null, which applyBand treats as nothing to draw.
    return index >= 0 && index < int(rows.size()) ? rows[std::size_t(index)].data() : nullptr;
}

} // namespace

double qOfCode(int code)
{
    // The console's Q steps: twenty per decade, 0.10 at k = 0, 0.70 at 17, 10 at 40, 16 at 44.
    static constexpr double kDecade[20] = {1.0, 1.1, 1.2, 1.4, 1.6, 1.8, 2.0, 2.2, 2.5, 2.8,
                                           3.2, 3.5, 4.0, 4.5, 5.0, 5.6, 6.3, 7.0, 8.0, 9.0};
    // Codes are halved, so each pair shares one Q (34 and 35 both give 0.70) and negative codes
    // give 0.10; code 112, the notch limit, gives 6.3·10 = 63.
    const int k = std::max(code, 0) / 2;
    return kDecade[k % 20] * std::pow(10.0, k / 20 - 1);
}

namespace {

// 10·log10 |N(jw)/D(jw)|² for N = n2·s² + n1·s + n0 and D = d2·s² + d1·s + d0; -infinity at a zero.
double biquadDb(double n2, double n1, double n0, double d2, double d1, double d0, double w)
{
    const double w2 = w * w;
    // With s = j·w, s² = -w², so the real part is the constant minus the s² term and the imaginary
    // part is the s term.
    const double nr = n0 - n2 * w2, ni = n1 * w;
    const double dr = d0 - d2 * w2, di = d1 * w;
    return 10.0 * std::log10((nr * nr + ni * ni) / (dr * dr + di * di));
}

} // namespace

double peakingDb(double gainDb, double q, double w)
{
    // Boost and cut are mirror images; the poles (boost) or zeros (cut) set the bandwidth.
    const double v = std::pow(10.0, std::abs(gainDb) / 20.0);
    // At w = 1 the real parts cancel and the ratio is (v/q)²/(1/q)² = v², exactly |gainDb|; far
    // from the centre the curve tends to 0 dB.
    const double db = biquadDb(1.0, v / q, 1.0, 1.0, 1.0 / q, 1.0, w);
    return gainDb < 0.0 ? -db : db;
}

// At w = 1 the numerator is zero, so the centre is -infinity, which toWord clamps.
double notchDb(double q, double w) { return biquadDb(1.0, 0.0, 1.0, 1.0, 1.0 / q, 1.0, w); }

// The curve tends to 0 dB for large w and falls without bound toward w = 0, which is why one-sided
// rows keep their whole low end.
double highPassDb(double q, double w) { return biquadDb(1.0, 0.0, 0.0, 1.0, 1.0 / q, 1.0, w); }

double lowShelfDb(double gainDb, double w)
{
    // First order: V·(s + 1) over V·s + 1 for a boost; a cut mirrors it.
    const double v = std::pow(10.0, std::abs(gainDb) / 20.0);
    // At w = 0 the ratio is v² (the full gain); for large w it tends to 1 (0 dB).
    const double db = biquadDb(0.0, v, v, 0.0, v, 1.0, w);
    return gainDb < 0.0 ? -db : db;
}

double lowShelf2Db(double gainDb, double w)
{
    // Second order: s² + √2·s + 1 over s² + √(2/V)·s + 1/V for a boost; a cut mirrors it.
    const double v = std::pow(10.0, std::abs(gainDb) / 20.0);
    // At w = 0 the ratio is 1/(1/v)² = v², the full gain; for large w it tends to 1, as in the
    // first-order shelf.
    const double db = biquadDb(1.0, std::numbers::sqrt2, 1.0, 1.0, std::sqrt(2.0 / v), 1.0 / v, w);
    return gainDb < 0.0 ? -db : db;
}

const std::int16_t *row(Table table, int index)
{
    const Tables &t = tables();
    switch (table) {
    case Table::Peq: return rowOf(t.peq, index);
    case Table::BpfParallel: return rowOf(t.bpf, index);
    case Table::Notch: return rowOf(t.notch, index);
    case Table::Hpf: return rowOf(t.hpf, index);
    case Table::LowShelving: return rowOf(t.shelf, index);
    case Table::LowShelving2: return rowOf(t.shelf2, index);
    }
    return nullptr;
}

int qFromGain(int bands, int gain)
{
    static constexpr int kLimits[7] = {100, 350, 600, 850, 1600, 1700, 1800};
    const int first = bands == 7 ? 42 : bands == 15 ? 54 : 66;
    const int g = std::abs(gain);
    int k = 0;
    // Each limit that |gain| passes raises the code by two (one Q step): with 15 bands a gain of
    // 700 passes three, giving 54 + 6 = 60, a Q of 3.2.
    while (k < 7 && g > kLimits[k])
        ++k;
    return first + 2 * k;
}

} // namespace NS_EQResponse

namespace {

using NS_EQResponse::Table;

// Adds (direction 1) or subtracts (0) the band's curve to `values` laid out as `out` says.
void applyBand(std::int32_t *values, const T_EQ_GAIN_BUFFER &out, const T_EQ_BAND &band, int direction)
{
    if (band.bypass == 1 || band.on == 0)
        return;
    // freq, freqMin and freqMax share one unit, one table index (1/24 octave) per unit, so 31
    // bands spaced 8 apart sit a third of an octave apart.
    const int N = out.count - 1;
    const int span = int(out.freqMax) - int(out.freqMin);
    if (N < 1 || span == 0)
        return;
    int g = band.gain;
    const bool gainBearing = band.type == 1 || band.type == 4 || band.type == 5 || band.type == 7;
    if (gainBearing) {
        // Zero gain draws nothing for these types; negative gain draws the positive curve with the
        // direction inverted, which the mirrored boost and cut shapes allow.
        if (g == 0)
            return;
        if (g < 0) {
            direction = 1 - direction;
            g = -g;
        }
    }
    // Q codes are capped at the last row of their set: 112 for the notch rows, 88 for the others.
    const int q = std::min<int>(band.q, band.type == 6 ? 112 : 88);
    const std::int16_t *row = nullptr;
    int step = 0;
    switch (band.type) {
    case 1:
        // Gains count hundredths of a dB. step picks the next whole-dB row up and scaled()
        // multiplies it by g/((step + 1)·100): g = 250 takes the 3 dB row at 250/300, a 2.5 dB
        // peak of 1280 words.
        step = std::clamp((g - 1) / 100, 0, 23);
        row = NS_EQResponse::row(Table::Peq, q * 24 + step);
        break;
    case 7: row = NS_EQResponse::row(Table::BpfParallel, q); break;
    case 6: row = NS_EQResponse::row(Table::Notch, q); break;
    case 2:
    case 3: row = NS_EQResponse::row(Table::Hpf, (band.tableSet == 1 ? 89 : 0) + q); break;
    case 4:
    case 5:
        row = NS_EQResponse::row(band.tableSet == 1 ? Table::LowShelving2 : Table::LowShelving,
                                 std::clamp((g - 1) / 50, 0, 35));
        break;
    default: return;
    }
    if (!row)
        return;
    const auto scaled = [&](std::int16_t v) -> int {
        if (band.type == 1)
            return std::int16_t(std::trunc(float(v) * (float(g) / float((step + 1) * 100)) + 0.5f));
        if (band.type == 7)
            return std::int16_t(std::trunc(float(v) * (float(g) / 100.0f) + 0.5f));
        return v;
    };
    // c is the centre or corner column. Column c ± k reads index 240 - stepPerColumn·k: with 480
    // units over 240 columns, each column steps two indexes, 1/12 octave.
    const int c = (N * (int(band.freq) - int(out.freqMin))) / span;
    const float stepPerColumn = float(span) / float(N);
    const auto t = [&](int k) { return int(std::trunc(240.0f - stepPerColumn * float(k))); };
    const auto add = [&](int column, int v) {
        // Columns outside 0 … N are skipped, so a band near an edge is drawn only in part.
        if (column >= 0 && column <= N)
            values[column] += direction ? v : -v;
    };
    const std::int16_t *v = row + 2;
    if (band.type == 1 || band.type == 6 || band.type == 7) {
        const int start = row[1];
        for (int k = 0; k <= N; ++k) {
            const int index = t(k);
            // Below `start` the dropped words were zero, so neither side needs more.
            if (index < start)
                break;
            const int value = scaled(v[index - start]);
            add(c - k, value);
            if (k >= 1)
                add(c + k, value);
        }
        return;
    }
    const int end = row[1];
    // Types 2 and 5 lay the row's low side (indexes 240 down to 0, held at v[0] beyond) below the
    // corner; types 3 and 4 lay it above, mirroring the curve.
    const bool fullBelow = band.type == 2 || band.type == 5;
    const int sign = fullBelow ? -1 : 1; // the full side
    const int fullCount = fullBelow ? c : N - c;
    const int otherCount = fullBelow ? N - c : c;
    for (int k = 0; k <= fullCount; ++k) {
        const int index = t(k);
        add(c + sign * k, index >= 0 ? v[index] : v[0]);
    }
    for (int k = 1; k <= otherCount; ++k) {
        // 480 - t(k) mirrors t(k) about 240, reading upward from the corner until the row's end.
        const int index = 480 - t(k);
        if (index >= end)
            break;
        add(c - sign * k, v[index]);
    }
}

float linearOf(std::int32_t x)
{
    static const std::array<float, 1801> table = [] {
        std::array<float, 1801> a{};
        for (int v = 0; v <= 1800; ++v)
            a[std::size_t(v)] = float(std::pow(2.0, v / 600.0));
        return a;
    }();
    // 0.1953125 is 100/512, turning words into hundredths of a dB; the table maps 0 … 18 dB to
    // amplitude 2^(dB/6), and negative values take the reciprocal.
    const int v = int(std::trunc(float(x) * 0.1953125f));
    if (v >= 0 && v <= 1800)
        return table[std::size_t(v)];
    if (v < 0 && v >= -1800)
        return 1.0f / table[std::size_t(-v)];
    // Beyond ±18 dB the same 2^(dB/6) is computed directly, at 3072 words per 6 dB.
    return float(std::pow(2.0, x / 3072.0));
}

} // namespace

int Calc_EQGain(T_EQ_GAIN_BUFFER *out, const T_EQ_DATASET *ds)
{
    // The static buffers below rely on the count limit checked here.
    if (!out || !ds || !out->values || out->count < 0 || out->count > NS_EQResponse::kMaxColumns)
        return 0;
    std::fill(out->values, out->values + out->count, 0);
    if (out->count < 2 || out->freqMax == out->freqMin)
        return 1;
    static std::int32_t scratch[NS_EQResponse::kMaxColumns];
    static float sum[NS_EQResponse::kMaxColumns];
    // Groups: runs of consecutive bands with one group number; a later run replaces an earlier one.
    std::array<std::array<int, 16>, 16> members{};
    std::array<int, 16> sizes{};
    const int n = std::min<int>(ds->count, 16);
    for (int b = 0; b < n;) {
        const int group = ds->bands[b].group & 15;
        // A group number seen again starts its member list over, so only its last run of bands
        // counts.
        sizes[std::size_t(group)] = 0;
        while (b < n && (ds->bands[b].group & 15) == group)
            members[std::size_t(group)][std::size_t(sizes[std::size_t(group)]++)] = b++;
    }
    const int count = out->count;
    // The walk ends at the first group number with no members, so groups after a gap are not
    // drawn.
    for (int group = 0; group < 16 && sizes[std::size_t(group)] > 0; ++group) {
        const auto &m = members[std::size_t(group)];
        const int size = sizes[std::size_t(group)];
        for (int i = 0; i < size; ++i)
            if (ds->bands[m[std::size_t(i)]].type > 7)
                return 0;
        if (size == 1) {
            applyBand(out->values, *out, ds->bands[m[0]], 1);
            continue;
        }
        // Bands of one group add as linear amplitudes. An anchor band adds its full amplitude and
        // any other only its deviation from 1: an anchor at 0 dB (1.0) plus a 6 dB band (about
        // 2.0) gives 2.0, 6 dB.
        std::fill(sum, sum + count, 0.0f);
        for (int i = 0; i < size; ++i) {
            const T_EQ_BAND &band = ds->bands[m[std::size_t(i)]];
            std::fill(scratch, scratch + count, 0);
            applyBand(scratch, *out, band, 1);
            for (int col = 0; col < count; ++col) {
                // A band that draws nothing (bypassed, off or type 0) still reads as amplitude 1,
                // so as anchor it supplies the unity path.
                sum[col] += linearOf(scratch[col]);
                if (!band.anchor)
                    sum[col] -= 1.0f;
            }
        }
        for (int col = 0; col < count; ++col) {
            float a = sum[col];
            if (ds->absolute == 1 && a <= 0.0f)
                a = -a;
            if (a > 0.0f)
                out->values[col] += std::int32_t(std::lround(3072.0 * std::log10(double(a)) / std::log10(2.0)));
            else
                out->values[col] = -65536;
        }
    }
    return 1;
}

int Calc_GEQGain(T_EQ_GAIN_BUFFER *out, T_GEQ_DATASET *previous, const T_GEQ_DATASET *current, int full)
{
    if (!out || !current || !out->values || out->count < 0)
        return 0;
    static T_GEQ_DATASET internal;
    // Without a previous dataset, a zeroed internal one is used and everything is redrawn; it
    // keeps this call's state for the next.
    if (!previous) {
        std::memset(&internal, 0, sizeof internal);
        previous = &internal;
        full = 1;
    }
    const auto bandsOf = [](int code) { return code == 7 ? 7 : code == 15 ? 15 : 31; };
    const int B = bandsOf(current->bandCode);
    // A change of band count forces a full redraw, as the old bands sat at other frequencies.
    if (B != bandsOf(previous->bandCode))
        full = 1;
    previous->bandCode = current->bandCode;
    int changed = 0;
    // Otherwise only changed bands are updated, by subtracting the old curve and adding the new
    // one, which works because curves add in words.
    if (full) {
        std::fill(out->values, out->values + out->count, 0);
        changed = 1;
    }
    const int spacing = B == 7 ? 32 : B == 15 ? 16 : 8;
    const auto bandOf = [&](int i, int gain, std::uint8_t bypass) {
        // Band i is a type-1 band at spacing·(i + 1), whose Q code rises with its |gain| through
        // qFromGain.
        return T_EQ_BAND{0, 1, gain, std::uint16_t(spacing * (i + 1)), std::uint8_t(NS_EQResponse::qFromGain(B, gain)),
                         0, 0, 1, bypass};
    };
    for (int i = 0; i < B; ++i) {
        const int gain = current->bandGain[i];
        const std::uint8_t bypass = current->bandBypass[i];
        if (full) {
            applyBand(out->values, *out, bandOf(i, gain, bypass), 1);
        } else if (gain != previous->bandGain[i] || bypass != previous->bandBypass[i]) {
            applyBand(out->values, *out, bandOf(i, previous->bandGain[i], previous->bandBypass[i]), 0);
            applyBand(out->values, *out, bandOf(i, gain, bypass), 1);
            changed = 1;
        }
        // previous becomes a copy of current, so the next call compares against this one.
        previous->bandGain[i] = gain;
        previous->bandBypass[i] = bypass;
    }
    const auto filter = [&](std::uint8_t type, std::uint16_t freq, std::uint8_t bypass) {
        return T_EQ_BAND{0, type, 0, freq, 0, 0, 0, 1, bypass};
    };
    if (full) {
        // Types 2 and 3 share the high-pass rows; their gain is unused.
        applyBand(out->values, *out, filter(2, current->hpfFreq, current->hpfBypass), 1);
    } else if (current->hpfFreq != previous->hpfFreq || current->hpfBypass != previous->hpfBypass) {
        applyBand(out->values, *out, filter(2, previous->hpfFreq, previous->hpfBypass), 0);
        applyBand(out->values, *out, filter(2, current->hpfFreq, current->hpfBypass), 1);
        changed = 1;
    }
    if (full) {
        applyBand(out->values, *out, filter(3, current->lpfFreq, current->lpfBypass), 1);
    } else if (current->lpfFreq != previous->lpfFreq || current->lpfBypass != previous->lpfBypass) {
        applyBand(out->values, *out, filter(3, previous->lpfFreq, previous->lpfBypass), 0);
        applyBand(out->values, *out, filter(3, current->lpfFreq, current->lpfBypass), 1);
        changed = 1;
    }
    previous->hpfFreq = current->hpfFreq;
    previous->hpfBypass = current->hpfBypass;
    previous->lpfFreq = current->lpfFreq;
    previous->lpfBypass = current->lpfBypass;
    const int notches = std::min<int>(current->notchCount, 4);
    for (int j = 0; j < notches; ++j) {
        const T_EQ_BAND now{0, 6, 0, current->notchFreq[j], current->notchQ[j], 0, 0, 1, current->notchBypass[j]};
        if (full) {
            applyBand(out->values, *out, now, 1);
        } else if (current->notchFreq[j] != previous->notchFreq[j] || current->notchQ[j] != previous->notchQ[j]
                   || current->notchBypass[j] != previous->notchBypass[j]) {
            const T_EQ_BAND before{0, 6, 0, previous->notchFreq[j], previous->notchQ[j], 0, 0, 1,
                                   previous->notchBypass[j]};
            applyBand(out->values, *out, before, 0);
            applyBand(out->values, *out, now, 1);
            changed = 1;
        }
        previous->notchFreq[j] = current->notchFreq[j];
        previous->notchQ[j] = current->notchQ[j];
        previous->notchBypass[j] = current->notchBypass[j];
    }
    previous->notchCount = current->notchCount;
    // A different changeMarker reports a change even when no curve moved.
    if (previous->changeMarker != current->changeMarker)
        changed = 1;
    previous->changeMarker = current->changeMarker;
    return changed;
}
