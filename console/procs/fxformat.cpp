// Value texts of the effect parameters: the formatters, label lists and numeric tables they use.
#include "console/procs/fxparamtypes.h"

#include "console/engine/samplerate.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace NS_Effect {

namespace {

// ---- Text assembly: every text is 8 characters; a piece that would overflow is cut.

class Text8
{
public:
    void add(const char *s, int n) { m_s.append(s, std::size_t(n)); }
    void add(const char *s) { m_s.append(s); }
    void add(const std::string &s) { m_s += s; }
    void spaces(int n) { m_s.append(std::size_t(n), ' '); }
    // Writes exactly 8 characters, space-padded or cut, plus a NUL at out[8], so out needs 9
    // bytes.
    void store(char *out) const
    {
        for (int i = 0; i < 8; ++i)
            out[i] = i < int(m_s.size()) ? m_s[std::size_t(i)] : ' ';
        out[8] = 0;
    }

private:
    std::string m_s;
};

// Right-aligns n in 6 characters and keeps only the rightmost 6 when the number is wider;
// hrw_decimal then places the point, so 125 with 1 decimal becomes "  12.5".
std::string number6(std::int32_t n, int decimals, bool sign)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, sign ? "%+6d" : "%6d", int(n));
    std::string s(buf);
    if (s.size() > 6)
        s.erase(0, s.size() - 6);
    hrw_decimal(6, decimals, s.data());
    return s;
}

std::string signedBlankZero(std::int32_t n, int decimals)
{
    std::string s = number6(n, decimals, true);
    // Blanks the '+' that %+6d puts on zero, so 0 with 1 decimal shows "   0.0" rather than "
    // +0.0".
    if (n == 0)
        for (char &c : s)
            if (c == '+')
                c = ' ';
    return s;
}

// Full 8-character texts, added without a unit.
const char *const kOff = "   OFF  ";
const char *const kThru = "  Thru  ";

// ---- Frequency series

// Series A: the R40 numbers from 16 Hz (label 0) to 40 kHz (label 136), in tenths of a hertz.
constexpr int kR40[40] = {100, 106, 112, 118, 125, 132, 140, 150, 160, 170, 180, 190, 200, 212,
                          224, 236, 250, 265, 280, 300, 315, 335, 355, 375, 400, 425, 450, 475,
                          500, 530, 560, 600, 630, 670, 710, 750, 800, 850, 900, 950};
// There are 137 labels; label 136 is R40 index 144, which is 400 tenths times 10^3.
constexpr int kSeriesACount = 137;

// Texts are 5 characters: below 100 Hz one decimal, below 1 kHz whole hertz, below 10 kHz
// kilohertz with two decimals, and above that one decimal; 12500 tenths gives "1.25k".
std::string frequencyLabel(long tenths)
{
    char buf[16];
    if (tenths < 1000)
        std::snprintf(buf, sizeof buf, "%2ld.%ld ", tenths / 10, tenths % 10);
    else if (tenths < 10000)
        std::snprintf(buf, sizeof buf, "%4ld ", tenths / 10);
    else if (tenths < 100000)
        std::snprintf(buf, sizeof buf, "%ld.%02ldk", tenths / 10000, (tenths / 100) % 100);
    else
        std::snprintf(buf, sizeof buf, "%2ld.%ldk", tenths / 10000, (tenths / 1000) % 10);
    return buf;
}

std::string seriesA(int index)
{
    if (index < 0 || index >= kSeriesACount)
        return "     ";
    // The +8 makes label 0 start at R40 entry 8 (160 tenths), and k / 40 counts decades above the
    // first. Label 20 gives k = 28 and 500 tenths, shown as "50.0 ".
    const int k = index + 8;
    long f = kR40[k % 40];
    for (int d = 0; d < k / 40; ++d)
        f *= 10;
    return frequencyLabel(f);
}

constexpr const char *kSeriesB[61] = {
    "20.0 ", "22.0 ", "25.0 ", "28.0 ", "32.0 ", "36.0 ", "40.0 ", "45.0 ", "50.0 ", "56.0 ", "63.0 ",
    "70.0 ", "80.0 ", "90.0 ", " 100 ", " 110 ", " 125 ", " 140 ", " 160 ", " 180 ", " 200 ", " 225 ",
    " 250 ", " 280 ", " 315 ", " 355 ", " 400 ", " 450 ", " 500 ", " 560 ", " 630 ", " 700 ", " 800 ",
    " 900 ", "1.00k", "1.10k", "1.20k", "1.40k", "1.60k", "1.80k", "2.00k", "2.20k", "2.50k", "2.80k",
    "3.20k", "3.60k", "4.00k", "4.50k", "5.00k", "5.60k", "6.30k", "7.00k", "8.00k", "9.00k", "10.0k",
    "11.0k", "12.0k", "14.0k", "16.0k", "18.0k", "20.0k"};

// An out-of-range index gives 5 spaces, the width of the series texts.
std::string seriesB(int index)
{
    return index >= 0 && index < 61 ? kSeriesB[index] : "     ";
}

// ---- Label lists (6 characters each)

constexpr const char *kList6[] = {"S-Hall", "L-Hall", "Random", "Revers", " Plate", "Spring", "Type-A", "Type-B"};
constexpr const char *kList7[] = {"   OFF", "    ON"};
constexpr const char *kList9[] = {"  Sine", "   Tri", "Square"};
constexpr const char *kList16[] = {"     2", "     4", "     6", "     8", "    10", "    12", "    14", "    16"};
constexpr const char *kList17[] = {" L<->R", " L-->R", " L<--R", "Turn L", "Turn R"};
constexpr const char *kList18[] = {"    UP", "  DOWN"};
constexpr const char *kList20[] = {"  STOP", " START"};
constexpr const char *kList21[] = {"  SLOW", "  FAST"};
constexpr const char *kList22[] = {"   OSC", "  SELF"};
constexpr const char *kList23[] = {" INPUT", "  MIDI"};
constexpr const char *kList24[] = {"   LPF", "   HPF", "   BPF"};
constexpr const char *kList25[] = {"  DST1", "  DST2", "  OVD1", "  OVD2", "CRUNCH"};
constexpr const char *kList26[] = {"STK-M1", "STK-M2", "THRASH", "MIDBST", "CMB-PG",
                                   "CMB-VR", "CMB-DX", "CMB-TW", "  MINI", "  FLAT"};
constexpr const char *kList29[] = {"MANUAL", " INPUT"};
constexpr const char *kList30[] = {"MOMENT", "CONTI.", " INPUT"};
constexpr const char *kList32[] = {"  Hall", "  Room", " Stage", " Plate"};
constexpr const char *kList34[] = {"   OFF", "NORMAL", "INVERT"};
constexpr const char *kList35[] = {"   OFF", "  HOLD", "INPUT1", "INPUT2", "INPUT3", "INPUT4", "INPUT5", "INPUT6", "  MIDI"};
constexpr const char *kList36[] = {"   1:1", " 1.1:1", " 1.3:1", " 1.5:1", " 1.7:1", "   2:1", " 2.5:1", "   3:1",
                                   " 3.5:1", "   4:1", "   5:1", "   6:1", "   8:1", "  10:1", "  20:1",
                                   "  \x10\x11:1"};
constexpr const char *kList37[] = {"   5.1", "   5.0", "   3+2", "   2+2"};
constexpr const char *kList38[] = {"  -6dB", " -12dB"};
constexpr const char *kList40[] = {"  Soft", "  Hard"};
constexpr const char *kList47[] = {"   2:1", "   4:1", "   8:1", "  12:1", "  20:1"};
constexpr const char *kList50[] = {"Swss70", "Swss78", "Swss85", "Amer70"};
constexpr const char *kList52[] = {"   15i", "   30i"};
constexpr const char *kList53[] = {"   Old", "   New"};
constexpr const char *kList54[] = {" HPF-2", " HPF-1", " LSH-1", " LSH-2"};
constexpr const char *kList55[] = {" LPF-2", " LPF-1", " HSH-1", " HSH-2"};
constexpr const char *kList59[] = {"  SOFT", "MEDIUM", "  HARD"};
constexpr const char *kQLabels[] = {"  10.0", "   9.0", "   8.0", "   7.0", "   6.3", "   5.6", "   5.0", "   4.5",
                                    "   4.0", "   3.5", "   3.2", "   2.8", "   2.5", "   2.2", "   2.0", "   1.8",
                                    "   1.6", "   1.4", "   1.2", "   1.1", "   1.0", "  0.90", "  0.80", "  0.70",
                                    "  0.63", "  0.56", "  0.50", "  0.45", "  0.40", "  0.35", "  0.32", "  0.28",
                                    "  0.25", "  0.22", "  0.20", "  0.18", "  0.16", "  0.14", "  0.12", "  0.11",
                                    "  0.10"};

// Indexes v into a fixed list; out of range gives 6 spaces, so the text keeps its width.
template<std::size_t N>
std::string pick(const char *const (&list)[N], std::int32_t v)
{
    return v >= 0 && std::size_t(v) < N ? list[v] : "      ";
}

// Pads on the left to 6 characters or keeps the last 6.
std::string rightAligned6(const std::string &s)
{
    return s.size() >= 6 ? s.substr(s.size() - 6) : std::string(6 - s.size(), ' ') + s;
}

// "L63" ... "L1", "CENTER", "R1" ... "R63" (or "F63" ... for front/rear), right-aligned.
std::string panLabel(char left, std::int32_t v)
{
    // Valid v is 0-126 with 63 as centre; v = 60 gives "    L3" and v = 66 gives "    R3". Only
    // the left letter varies; the right side is always R.
    if (v < 0 || v > 126)
        return "      ";
    if (v == 63)
        return "CENTER";
    const int n = v < 63 ? 63 - v : v - 63;
    return rightAligned6(std::string(1, v < 63 ? left : 'R') + std::to_string(n));
}

// "   OFF", the 61 notes C1 ... C6, "   ALL".
std::string midiNoteLabel(std::int32_t v)
{
    static const char *const names[12] = {"C ", "C#", "D ", "D#", "E ", "F ", "F#", "G ", "G#", "A ", "A#", "B "};
    if (v == 0)
        return "   OFF";
    if (v == 62)
        return "   ALL";
    if (v < 0 || v > 62)
        return "      ";
    // v = 1 is C1, and the octave digit counts up from '1' every 12 notes, so v = 61 gives "   C
    // 6".
    const int n = v - 1;
    return std::string("   ") + names[n % 12] + char('1' + n / 12);
}

// 0.5 x 2^(k/12), two decimals.
std::string qLabel57(std::int32_t k)
{
    if (k < 0 || k > 60)
        return "      ";
    // Hundredths of 0.5 x 2^(k/12): k = 12 gives 100, shown "  1.00"; k = 60 gives 1600, shown "
    // 16.00".
    const long h = std::lround(50.0 * std::pow(2.0, k / 12.0));
    char buf[16];
    std::snprintf(buf, sizeof buf, "%3ld.%02ld", h / 100, h % 100);
    return rightAligned6(buf);
}

// Note n: two spaces, the two-byte symbol of note n, two spaces; note 0 " ---- ".
std::string noteLabel(std::int32_t n, int count)
{
    // Valid notes are 1 to count - 1; a negative or too-large n gives 6 spaces.
    if (n <= 0 || n >= count)
        return n == 0 ? " ---- " : "      ";
    std::string s = "  ";
    s += char(0x80 + 2 * n);
    s += char(0x81 + 2 * n);
    s += "  ";
    return s;
}

// ---- Numeric tables (generated once; the console holds the same numbers)

using NS_SampleRate::rateOf;
using NS_SampleRate::seriesCount;

// Hold time in hundredths of a millisecond (0-215); from entry 180 on in steps of a tenth.
long holdTime(int v, int fs)
{
    const long rate = rateOf(fs);
    const long samples = seriesCount(v);
    // From entry 180 on, the result is computed in tenths and multiplied by 10, so its last digit
    // is always 0.
    if (v <= 179)
        return samples * 100000 / rate;
    return (samples * 10000 / rate) * 10;
}

// Decay time in milliseconds (0-159): units of 256 samples.
long decayTime(int v, int fs)
{
    // seriesCount(v) is taken in units of 256 samples, converted with rateOf(fs) and rounded to
    // the nearest millisecond.
    const double ms = double(seriesCount(v)) * 256.0 * 1000.0 / rateOf(fs);
    return long(ms + 0.5);
}

// Value table 0: reverb time in tenths of a second.
struct ReverbTimes
{
    int t[84];
    // Tenths of a second: 0.3-5.0 s by 0.1 (48 entries), to 10 s by 0.5 (10), to 20 s by 1 (10),
    // 25-95 s by 5 (15), then 99.0 s; together these fill exactly 84 entries.
    ReverbTimes()
    {
        int i = 0;
        for (int v = 3; v <= 50; ++v)
            t[i++] = v;
        for (int v = 55; v <= 100; v += 5)
            t[i++] = v;
        for (int v = 110; v <= 200; v += 10)
            t[i++] = v;
        for (int v = 250; v <= 950; v += 50)
            t[i++] = v;
        t[i++] = 990;
    }
};
const ReverbTimes &reverbTimes()
{
    // Built once, on the first call.
    static const ReverbTimes t;
    return t;
}

// A geometric series from first to last over count entries, rounded.
struct Geometric
{
    std::vector<long> t;
    Geometric(double first, double last, int count)
    {
        t.resize(std::size_t(count));
        // Dividing by count - 1 makes entry 0 equal first and the last entry equal last; count
        // must be at least 2.
        for (int i = 0; i < count; ++i)
            t[std::size_t(i)] = std::lround(first * std::pow(last / first, double(i) / (count - 1)));
    }
};

// Times whose unit changes at `switchAt`: thousandths of a millisecond below it, hundredths above.
struct SwitchedTimes
{
    std::vector<long> t;
    SwitchedTimes(double firstMs, double lastMs, int count, int switchAt)
    {
        t.resize(std::size_t(count));
        for (int i = 0; i < count; ++i) {
            const double ms = firstMs * std::pow(lastMs / firstMs, double(i) / (count - 1));
            // Entries below switchAt count thousandths of a millisecond and those at or above it
            // count hundredths, so the unit changes between adjacent entries.
            t[std::size_t(i)] = std::lround(ms * (i < switchAt ? 1000.0 : 100.0));
        }
    }
};

// Value table 49 (hundredths of a millisecond), value table 61 (tenths), the attack tables of
// formatters 48 and 60.
const Geometric &release49()
{
    // Runs from 10.88 ms to 544.22 ms in 201 geometric steps.
    static const Geometric t(1088, 54422, 201);
    return t;
}
const Geometric &release61()
{
    static const Geometric t(62, 9990, 301);
    return t;
}
const SwitchedTimes &attack48()
{
    // The switch indexes 105 and 214 match where cases 48 and 60 of fxPrmFunc change from 3 to 2
    // decimals.
    static const SwitchedTimes t(0.022, 50.40, 201, 105);
    return t;
}
const SwitchedTimes &attack60()
{
    static const SwitchedTimes t(0.010, 80.00, 284, 214);
    return t;
}

// Gain of formatter 46 (attenuation, shown negative): tenths of a dB for entries 0-4, hundredths
// from 5 on, down to 0 at 200.
long gain46(int v)
{
    static const long low[5] = {1800, 1200, 900, 700, 600};
    // Entries 0-4 are listed steps; from entry 5 on, each entry is 0.25 dB less attenuation, so
    // entry 100 gives 2500, shown as -25.00.
    if (v < 5)
        return low[v];
    return (200 - v) * 25;
}

// Ratio of formatter 62: hundredths to entry 85, tenths to 114, whole numbers, 3000 for infinity.
long ratio62(int v)
{
    static const long top[6] = {20, 25, 30, 40, 50, 3000};
    // There are three pieces: 1.00-5.25 by 0.05 (hundredths), 5.5-19.5 by 0.5 (tenths), then top[]
    // from entry 115, for which case 62 checks v below 121.
    if (v <= 85)
        return 100 + 5 * v;
    if (v <= 114)
        return 55 + 5 * (v - 86);
    return top[v - 115];
}

template<typename Table>
long entry(const Table &table, std::int32_t v)
{
    // An out-of-range v gives 0 rather than reading past the table.
    return v >= 0 && std::size_t(v) < table.t.size() ? table.t[std::size_t(v)] : 0;
}

std::string holdText(long t)
{
    char buf[16];
    // t is in hundredths of a millisecond: 250 gives "2.50m", 1234 gives "12.3m", 12345 gives "
    // 123m", and 150000 is shown in seconds as " 1.50".
    if (t < 1000)
        std::snprintf(buf, sizeof buf, "%ld.%02ldm", t / 100, t % 100);
    else if (t < 10000)
        std::snprintf(buf, sizeof buf, "%2ld.%ldm", t / 100, (t / 10) % 10);
    else if (t < 100000)
        std::snprintf(buf, sizeof buf, " %3ldm", t / 100);
    else
        std::snprintf(buf, sizeof buf, " %ld.%02ld", t / 100000, (t / 1000) % 100);
    return buf;
}

std::string decayText(long t)
{
    char buf[16];
    // t is in milliseconds: up to 999 it shows as "nnnm", then as seconds with two decimals, then
    // one; 4560 gives "4.56".
    if (t <= 999)
        std::snprintf(buf, sizeof buf, "%3ldm", t);
    else if (t < 10000)
        std::snprintf(buf, sizeof buf, "%ld.%02ld", t / 1000, (t / 10) % 100);
    else
        std::snprintf(buf, sizeof buf, "%2ld.%ld", t / 1000, (t / 100) % 10);
    return buf;
}

bool inRange(std::int32_t v, int n)
{
    return v >= 0 && v < n;
}

} // namespace

void hrw_decimal(int width, int decimals, char *text)
{
    // Nothing is done without decimals, or when the field cannot hold a digit, the point and the
    // decimals.
    if (decimals <= 0 || width <= decimals + 1)
        return;
    // Read the right-aligned integer, then write it again as a fixed-point number in the same width.
    std::string field(text, std::size_t(width));
    long n = 0;
    char sign = 0;
    bool digits = false;
    // Spaces are skipped and a sign counts only before the first digit; every digit is accumulated
    // wherever it stands.
    for (char c : field) {
        if ((c == '-' || c == '+') && !digits)
            sign = c;
        else if (c >= '0' && c <= '9') {
            n = n * 10 + (c - '0');
            digits = true;
        }
    }
    long scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    std::string s;
    if (sign)
        s += sign;
    // The whole part, the point, then the remainder zero-padded to the decimal count: "    -5"
    // with 1 decimal becomes "-0.5", then "  -0.5".
    s += std::to_string(n / scale);
    s += '.';
    std::string frac = std::to_string(n % scale);
    s += std::string(std::size_t(decimals) - frac.size(), '0') + frac;
    // A result that is too wide keeps its rightmost characters and a shorter one is padded on the
    // left, so exactly width characters are written, with no NUL.
    if (int(s.size()) > width)
        s.erase(0, s.size() - std::size_t(width));
    else
        s.insert(0, std::size_t(width) - s.size(), ' ');
    std::memcpy(text, s.data(), std::size_t(width));
}

// Formats by ctl.table, and every text except OFF and Thru gets the two unit characters after its
// label. An unknown table returns kFxBadPosition before store, leaving text as the caller set it.
std::int32_t fxPrmFunc(std::int32_t v, char *text, const FX_PRMCTL &ctl, int fs)
{
    Text8 out;
    const int dec = ctl.decimals();
    auto unit = [&] { out.add(ctl.unit, 2); };
    auto label = [&](const std::string &s) {
        out.add(s);
        unit();
    };
    switch (ctl.table) {
    case 1:
        // v = 0 is OFF; other values show v - 61, so v = 61 shows 0.
        if (v == 0)
            out.add(kOff);
        else
            label(number6(v - 61, 0, false));
        break;
    case 2:
        // v equal to ctl.max shows Thru; other values are series A frequencies from label 20 up.
        if (v == ctl.max)
            out.add(kThru);
        else
            label(" " + seriesA(20 + v));
        break;
    case 3:
        if (v == 0)
            out.add(kThru);
        else
            label(" " + seriesA(4 + v));
        break;
    case 4:
        // Out-of-range entries fall back to 0 rather than indexing the hold or decay series.
        label(" " + holdText(inRange(v, 216) ? holdTime(v, fs) : 0));
        break;
    case 5:
        label("  " + decayText(inRange(v, 160) ? decayTime(v, fs) : 0));
        break;
    case 6: label(pick(kList6, v)); break;
    case 7: label(pick(kList7, v)); break;
    case 8: label(number6(v * 5, dec, false)); break;
    case 9: label(pick(kList9, v)); break;
    case 10: label(" " + seriesA(32 + v)); break;
    case 11:
    case 51: label(signedBlankZero(v * 5, dec)); break;
    case 12: label(pick(kQLabels, v)); break;
    case 13: label(" " + seriesA(5 + v)); break;
    case 14: label(" " + seriesA(20 + v)); break;
    // v x 562.5, rounded: v = 1 gives (5625 + 5) / 10 = 563.
    case 15: label(number6((v * 5625 + 5) / 10, dec, false)); break;
    case 16: label(pick(kList16, v)); break;
    case 17: label(pick(kList17, v)); break;
    case 18: label(pick(kList18, v)); break;
    case 19: label(panLabel('L', v)); break;
    case 20: label(pick(kList20, v)); break;
    case 21: label(pick(kList21, v)); break;
    case 22: label(pick(kList22, v)); break;
    case 23: label(pick(kList23, v)); break;
    case 24: label(pick(kList24, v)); break;
    case 25: label(pick(kList25, v)); break;
    case 26: label(pick(kList26, v)); break;
    case 27: label(" " + seriesA(10 + v)); break;
    case 28: {
        // v x 10000 / rateOf(fs), rounded half up by adding 0.5 before truncation.
        const double t = double(v) * 10000.0 / rateOf(fs) + 0.5;
        label(number6(std::int32_t(t), dec, false));
        break;
    }
    case 29: label(pick(kList29, v)); break;
    case 30: label(pick(kList30, v)); break;
    case 31: label(midiNoteLabel(v)); break;
    case 32: label(pick(kList32, v)); break;
    case 33: label(panLabel('F', v)); break;
    case 34: label(pick(kList34, v)); break;
    case 35: label(pick(kList35, v)); break;
    case 36: label(pick(kList36, v)); break;
    case 37: label(pick(kList37, v)); break;
    case 38: label(pick(kList38, v)); break;
    case 39: label(" " + seriesA(5 + v)); break;
    case 40: label(pick(kList40, v)); break;
    case 41:
        // Here v = 1 is OFF, not v = 0.
        if (v == 1)
            out.add(kOff);
        else
            label(signedBlankZero(v, dec));
        break;
    case 42:
        if (v == 0)
            out.add(kThru);
        else
            label(" " + seriesB(v));
        break;
    case 43:
        if (v == 60)
            out.add(kThru);
        else
            label(" " + seriesB(v));
        break;
    case 44: label(" " + seriesB(v)); break;
    case 46: {
        // An out-of-range v shows entry 200, which is 0. Decimals follow gain46's units: 1 for
        // entries 0-4, 2 for 5-199, and none for the zero at 200.
        const int g = inRange(v, 201) ? v : 200;
        label(number6(-gain46(g), g < 200 ? (g < 5 ? 1 : 2) : 0, false));
        break;
    }
    case 47: label(pick(kList47, v)); break;
    // 3 decimals below entry 105, where attack48 switches to hundredths.
    case 48: label(number6(entry(attack48(), v), v < 105 ? 3 : 2, false)); break;
    case 50: label(pick(kList50, v)); break;
    case 52: label(pick(kList52, v)); break;
    case 53: label(pick(kList53, v)); break;
    case 54: label(pick(kList54, v)); break;
    case 55: label(pick(kList55, v)); break;
    case 56: label(" " + seriesA(v)); break;
    case 57: label(qLabel57(v)); break;
    case 58: label(number6(v * 2 - 600, dec, false)); break;
    case 59: label(pick(kList59, v)); break;
    case 60: label(number6(entry(attack60(), v), v < 214 ? 3 : 2, false)); break;
    case 62: {
        // An out-of-range v takes r = 100. Decimals follow ratio62's units, and the value 3000 is
        // drawn with the same two bytes as the last kList36 entry instead of a number.
        const long r = inRange(v, 121) ? ratio62(v) : 100;
        if (r == 3000)
            label("    \x10\x11");
        else
            label(number6(r, v <= 85 ? 2 : (v <= 114 ? 1 : 0), false));
        break;
    }
    case 63: label(number6(v * 2 - 200, dec, false)); break;
    case 64:
    case 66: label(noteLabel(v, 15)); break;
    case 65: label(noteLabel(v, 14)); break;
    // Tables with no case here return kFxBadPosition, among them 0, 49 and 61, which
    // fx_formatValueOf handles, and 45, which fxPrmFunc2 handles.
    default:
        return kFxBadPosition;
    }
    out.store(text);
    return kFxOk;
}

std::int32_t fxPrmFunc2(std::int32_t v, char *text, const FX_PRMCTL &ctl, int effectType, int roomSize)
{
    if (ctl.table != 45)
        return kFxBadPosition;
    static const int base[3] = {30, 19, 15};
    // Effect types 58, 59 and 60 use bases 30, 19 and 15, and any other type uses 30; n is how far
    // the room size lies below the base.
    const int n = base[effectType >= 58 && effectType <= 60 ? effectType - 58 : 0] - roomSize;
    // v is limited to entries 0-69 (up to 30.0 s); beyond that, entry 0 is used.
    const double b = reverbTimes().t[inRange(v, 70) ? v : 0];
    // Each room-size step below the base shrinks the time by 3.5 % and each step above grows it by
    // 3.5 %: effect 58 at room size 28 gives n = 2, so 0.3 s x 0.965^2 = 0.28 s.
    const double t = n > 0 ? b * std::pow(0.965, n) : b * std::pow(1.035, -n);
    Text8 out;
    // t is in tenths of a second; multiplying by 10 and adding 0.5 rounds it to hundredths.
    out.add(number6(std::int32_t(t * 10.0 + 0.5), ctl.decimals(), false));
    out.add(ctl.unit, 2);
    out.store(text);
    return kFxOk;
}

std::int32_t fx_formatValue(int paramType, std::int32_t value, char *text, int fs, int effectType, int roomSize)
{
    // An unknown type leaves text as 9 NULs.
    if (paramType < 0 || paramType >= kParamTypeCount) {
        std::memset(text, 0, 9);
        return kFxBadPosition;
    }
    return fx_formatValueOf(fx_prmCtl()[paramType], value, text, fs, effectType, roomSize);
}

std::int32_t fx_formatValueOf(const FX_PRMCTL &ctl, std::int32_t value, char *text, int fs, int effectType,
                              int roomSize)
{
    std::memset(text, 0, 9);
    // value is clamped to 0..ctl.max first, then ctl.offset shifts it onto the table index, so the
    // formatters see v = value + offset.
    if (value > ctl.max)
        value = ctl.max;
    if (value < 0)
        value = 0;
    const std::int32_t v = value + ctl.offset;
    switch (ctl.kind()) {
    case kKindNumber: {
        std::int32_t n = v;
        // Tables 0, 49 and 61 turn the index into a stored time; any other table number shows v
        // itself.
        if (ctl.usesValueTable()) {
            if (ctl.table == 0)
                n = inRange(v, 84) ? reverbTimes().t[v] : 0;
            else if (ctl.table == 49)
                n = std::int32_t(entry(release49(), v));
            else if (ctl.table == 61)
                n = std::int32_t(entry(release61(), v));
        }
        Text8 out;
        out.add(number6(n, ctl.decimals(), false));
        out.add(ctl.unit, 2);
        out.store(text);
        return kFxOk;
    }
    case kKindSigned: {
        Text8 out;
        out.add(signedBlankZero(v, ctl.decimals()));
        out.add(ctl.unit, 2);
        out.store(text);
        return kFxOk;
    }
    case kKindLabel:
    case kKindFormat:
        return fxPrmFunc(v, text, ctl, fs);
    case kKindNote: {
        const std::int32_t r = fxPrmFunc(v, text, ctl, fs);
        // A result with the low bit clear is passed on. With the bit set, max 12 maps to
        // kFxModNote and max 13 or 14 maps to kFxDelayNote.
        if (!(r & 1))
            return r;
        if (ctl.max == 12)
            return kFxModNote;
        if (ctl.max == 13 || ctl.max == 14)
            return kFxDelayNote;
        return r;
    }
    case kKindNone:
        // The text stays all NULs.
        return kFxNoText;
    case kKindFunc2:
        return fxPrmFunc2(v, text, ctl, effectType, roomSize);
    }
    return kFxBadPosition;
}

namespace {

// Extreme texts by sampling rate (index 0-3) and by room size (types 58-60, index 0-28).
const char *const kHoldMax[4] = {"2.13", "1.96", "1.06", "981m"};
const char *const kHoldMin[4] = {"0.02m", "0.02m", "0.01m", "0.01m"};
const char *const kDecayMax[4] = {"46.0", "42.3", "23.0", "21.1"};
const char *const kDecayMin[4] = {"6m", "5m", "3m", "3m"};
const char *const kSampleMax[4] = {"5941m", "5458m", "2970m", "2729m"};
const char *const kEqFreqMax[4] = {"20.0k", "20.0k", "40.0k", "40.0k"};
const char *const kEqHiFreqMin[4] = {"16.0", "16.0", "1.0k", "1.0k"};

// The room-size reverb time of the first (minimum) or last (maximum) table entry, "%.2f".
struct RoomTimeLabels
{
    char text[3][2][29][8];
    RoomTimeLabels()
    {
        // Uses the same bases and 3.5 % steps as fxPrmFunc2; b is 0.3 s or 30.0 s, entries 0 and
        // 69 of the reverb times, which is the range fxPrmFunc2 reads.
        static const int base[3] = {30, 19, 15};
        for (int t = 0; t < 3; ++t)
            for (int m = 0; m < 2; ++m)
                for (int r = 0; r < 29; ++r) {
                    const int n = base[t] - r;
                    const double b = m ? 300.0 : 3.0;
                    const double time = n > 0 ? b * std::pow(0.965, n) : b * std::pow(1.035, -n);
                    // Hundredths of a second: effect 58 at room size 28 gives 3 x 0.965^2 x 10 +
                    // 0.5, so h = 28 and the text is "0.28".
                    const long h = long(time * 10.0 + 0.5);
                    std::snprintf(text[t][m][r], 8, "%ld.%02ld", h / 100, h % 100);
                }
    }
};

} // namespace

// The lists are indexed by index 0-3 and the room labels by room size 0-28; label may be null,
// which only checks that a text exists.
std::int32_t fx_GetPrmMaxMinStr(int paramType, int effectType, int index, const char **label, bool isMax)
{
    const char *const *list = nullptr;
    switch (paramType) {
    case 12: list = isMax ? kHoldMax : kHoldMin; break;
    case 13:
    case 173:
    case 174:
    case 175:
    case 296: list = isMax ? kDecayMax : kDecayMin; break;
    case 139:
    case 140:
    case 141:
        // These types have no minimum text, so they return kFxOk and leave label untouched.
        if (!isMax)
            return kFxOk;
        list = kSampleMax;
        break;
    case 246:
    case 250:
    case 254:
    case 258:
    case 262:
        if (!isMax)
            return kFxOk;
        list = kEqFreqMax;
        break;
    case 266: list = isMax ? kEqFreqMax : kEqHiFreqMin; break;
    case 206: {
        // Built on the first request for type 206.
        static const RoomTimeLabels room;
        if (effectType < 58 || effectType > 60 || index < 0 || index > 28)
            return kFxBadPosition;
        if (label)
            *label = room.text[effectType - 58][isMax ? 1 : 0][index];
        return kFxOk;
    }
    default:
        return kFxBadPosition;
    }
    if (index < 0 || index > 3)
        return kFxBadPosition;
    if (label)
        *label = list[index];
    return kFxOk;
}

} // namespace NS_Effect
