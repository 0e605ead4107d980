// The value-text tables, expanded once from valuetables.def, and the conversions between values,
// texts and typed-in numbers.
#include "console/memapi/valuetables.h"

#include "console/engine/samplerate.h"
#include "console/procs/faderlaw.h"

#include <QtCore/QtGlobal>

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <vector>

namespace NS_ValueTables {

namespace {

// ---- The pieces a table is written in (see valuetables.def)

enum class PieceKind { Text, Empty, Run, LeftRight, Channels, Tenths, List, Gen };
// The generated scales that expand writes. genCount gives the entry count each is assumed to
// produce.
enum class Gen { LEVEL_A, LEVEL_B, LEVEL_C, SHORT_TIMES, LONG_TIMES, FREQUENCIES };
// ONE: only selector 0. FS: every selector. PAIR: selectors 0 and 1, where selector 1 lists the
// input channels in paired order (see the Tables constructor).
enum class Variants { ONE, FS, PAIR };

// What each field means depends on kind. Empty keeps its count in first. Run goes from first to
// last by step, counting down when last < first. Tenths covers first..last in tenths of a dB, and
// plus puts "+" before positive values. List points to listSize nested pieces. Gen picks a
// generator.
struct Piece
{
    PieceKind kind;
    const char *text = nullptr; // a text, or a printf format of one int
    int first = 0;
    int last = 0;
    int step = 1;
    bool plus = false;
    const Piece *list = nullptr;
    int listSize = 0;
    Gen gen = Gen::LEVEL_A;
};

constexpr int kInputChannels = 48;

// Level scales B and C: entries [from, to] run from startDb to endDb in even steps; the end of one
// range is the start of the next. Entries before the first range show "-InfdB". Level scale A is the
// fader law's dB table.
struct LevelRange
{
    int from;
    int to;
    int startDb;
    int endDb;
};
// For example, entry 0 reads "-InfdB", entry 1 reads -138 dB and entry 3 reads -134 dB, the start
// of the next range.
constexpr LevelRange kLevelB[] = {{1, 3, -138, -134},  {3, 35, -134, -102},  {35, 83, -102, -78},
                                  {83, 223, -78, -50}, {223, 423, -50, -30}, {423, 1023, -30, 0}};
// Entry 2 (-96 dB) is followed by a single 6 dB step to -90 dB.
constexpr LevelRange kLevelC[] = {{2, 3, -96, -90},    {3, 11, -90, -50},   {11, 23, -50, -40},
                                  {23, 43, -40, -30},  {43, 79, -30, -20},  {79, 105, -20, -15},
                                  {105, 179, -15, -5}, {179, 207, -5, 0},   {207, 255, 0, 10}};

// Checked at compile time: neighbouring ranges meet in both entry and dB, every range but the last
// is non-empty, and the last ends at lastEntry.
template <std::size_t N>
constexpr bool contiguous(const LevelRange (&ranges)[N], int lastEntry)
{
    for (std::size_t i = 0; i + 1 < N; ++i) {
        if (ranges[i].to != ranges[i + 1].from || ranges[i].endDb != ranges[i + 1].startDb)
            return false;
        if (ranges[i].to <= ranges[i].from)
            return false;
    }
    return ranges[N - 1].to == lastEntry;
}
static_assert(contiguous(kLevelB, 1023) && contiguous(kLevelC, 255),
              "level scale ranges must join and end at the last entry");

// countOf uses these counts to check each table against its entry count at compile time, and times
// and frequencies use them as their loop counts.
constexpr int genCount(Gen g)
{
    switch (g) {
    case Gen::LEVEL_A:
    case Gen::LEVEL_B:
        return 1024;
    case Gen::LEVEL_C:
        return 256;
    case Gen::SHORT_TIMES:
        return 216;
    case Gen::LONG_TIMES:
        return 160;
    case Gen::FREQUENCIES:
        return 128;
    }
    return 0;
}

// Declared ahead because a List piece counts its nested pieces.
constexpr int countOf(const Piece *pieces, int size);

constexpr int countOf(const Piece &p)
{
    // span ignores direction. For example, STEP(.., 0, 10, 3) counts 10 / 3 + 1 = 4 entries (0, 3,
    // 6, 9), and LR(.., 1, 3) counts 2 * 3 = 6 (1L, 1R, 2L, 2R, 3L, 3R).
    const int span = p.last >= p.first ? p.last - p.first : p.first - p.last;
    switch (p.kind) {
    case PieceKind::Text:
        return 1;
    case PieceKind::Empty:
        return p.first;
    case PieceKind::Run:
        return span / p.step + 1;
    case PieceKind::LeftRight:
        return 2 * (span + 1);
    case PieceKind::Channels:
        return kInputChannels;
    case PieceKind::Tenths:
        return span + 1;
    case PieceKind::List:
        return countOf(p.list, p.listSize);
    case PieceKind::Gen:
        return genCount(p.gen);
    }
    return 0;
}

constexpr int countOf(const Piece *pieces, int size)
{
    int n = 0;
    for (int i = 0; i < size; ++i)
        n += countOf(pieces[i]);
    return n;
}

// The words of valuetables.def.
namespace dsl {
// Each word builds a Piece, and fields it does not give keep their defaults.
constexpr Piece T(const char *text) { return {PieceKind::Text, text}; }
constexpr Piece EMPTY(int n) { return {PieceKind::Empty, nullptr, n}; }
constexpr Piece RUN(const char *format, int first, int last) { return {PieceKind::Run, format, first, last, 1}; }
constexpr Piece STEP(const char *format, int first, int last, int step)
{
    return {PieceKind::Run, format, first, last, step};
}
constexpr Piece LR(const char *format, int first, int last) { return {PieceKind::LeftRight, format, first, last}; }
constexpr Piece CH48(const char *format) { return {PieceKind::Channels, format, 1, kInputChannels}; }
constexpr Piece TENTHS(int first, int last, bool plus) { return {PieceKind::Tenths, nullptr, first, last, 1, plus}; }
template <std::size_t N>
constexpr Piece listPiece(const Piece (&pieces)[N])
{
    return {PieceKind::List, nullptr, 0, 0, 1, false, pieces, int(N)};
}
constexpr Piece genPiece(Gen g) { return {PieceKind::Gen, nullptr, 0, 0, 1, false, nullptr, 0, g}; }
// As a float table's entry0, NaN keeps the text table's own number for entry 0.
constexpr double KEEP = std::numeric_limits<double>::quiet_NaN();
} // namespace dsl
using namespace dsl;

#define VT_UNPAREN(...) __VA_ARGS__
#define LIST(name) listPiece(kList##name)
#define GEN(kind) genPiece(Gen::kind)

// VT_UNPAREN strips the parentheses around a piece list so that its commas become array
// initialisers. The static_assert ties each table's declared entry count to its pieces at compile
// time. Each inclusion of valuetables.def expands the macros defined just before it.
#define VT_LIST(name, pieces) constexpr Piece kList##name[] = {VT_UNPAREN pieces};
#define VT_TEXT_TABLE(id, entries, variants, pieces)                                                               \
    constexpr Piece kTable##id[] = {VT_UNPAREN pieces};                                                              \
    static_assert(countOf(kTable##id, int(std::size(kTable##id))) == (entries),                                     \
                  "valuetables.def: the pieces of table " #id " do not add up to its entry count");
#include "console/memapi/valuetables.def"

// One row per text table, pointing at its expanded piece array.
struct TextTableRow
{
    int id;
    int entries;
    Variants variants;
    const Piece *pieces;
    int size;
};
constexpr TextTableRow kTextTables[] = {
#define VT_TEXT_TABLE(id, entries, variants, pieces)                                                               \
    {id, entries, Variants::variants, kTable##id, int(std::size(kTable##id))},
#include "console/memapi/valuetables.def"
};

// After expansion, selects one table variant and replaces its first and last texts with the texts
// given here.
struct EndsRow
{
    int id;
    int selector;
    const char *first;
    const char *last;
};
constexpr EndsRow kEnds[] = {
#define VT_ENDS(id, selector, first, last) {id, selector, first, last},
#include "console/memapi/valuetables.def"
};

// Takes the numbers of variant 0 of textTable, up to entries of them. A non-NaN entry0 replaces
// the first number.
struct FloatTableRow
{
    int id;
    int textTable;
    int entries;
    double entry0;
};
constexpr FloatTableRow kFloatTables[] = {
#define VT_FLOAT_TABLE(id, textTable, entries, entry0) {id, textTable, entries, entry0},
#include "console/memapi/valuetables.def"
};

#undef LIST
#undef GEN
#undef VT_UNPAREN

// ---- Generators

// Rounds n / d (d > 0) to the nearest integer, halves away from zero.
constexpr long long roundDiv(long long n, long long d)
{
    // For example, roundDiv(5, 2) = (10 + 2) / 4 = 3 and roundDiv(-5, 2) = -3.
    return n >= 0 ? (2 * n + d) / (2 * d) : -((-2 * n + d) / (2 * d));
}

// "-12.30dB"-style text of hundredths; `decimals` 1 or 2 (hundredths then lie on tenths).
QString hundredthsText(long long h, int decimals, const char *unit)
{
    // With one decimal, the hundredths digit is dropped, not rounded: -10050 gives "-100.5dB", and
    // -1230 with two decimals gives "-12.30dB".
    const char *sign = h < 0 ? "-" : "";
    const long long a = h < 0 ? -h : h;
    if (decimals == 1)
        return QString::asprintf("%s%lld.%lld%s", sign, a / 100, (a % 100) / 10, unit);
    return QString::asprintf("%s%lld.%02lld%s", sign, a / 100, a % 100, unit);
}

struct Entry
{
    QString text;
    // NaN marks entries with no number, such as empty, left/right and channel texts.
    double number = std::numeric_limits<double>::quiet_NaN();
};

template <std::size_t N>
void levelScale(const LevelRange (&ranges)[N], bool twoDecimalsThroughout, std::vector<Entry> &out)
{
    // Entries below the first range read "-InfdB": one entry for scale B and two for scale C.
    for (int i = 0; i < ranges[0].from; ++i)
        out.push_back({QStringLiteral("-InfdB")});
    for (std::size_t r = 0; r < N; ++r) {
        const LevelRange &lr = ranges[r];
        // The end of a range is the start of the next, except for the last range.
        const int end = r + 1 < N ? lr.to - 1 : lr.to;
        for (int i = lr.from; i <= end; ++i) {
            // start + (i - from) * (end - start) / (to - from), in hundredths, halves away from zero.
            const long long span = lr.to - lr.from;
            // For example, in scale B's range {3, 35, -134, -102}, i = 19 gives (-134 * 32 + 16 *
            // 32) * 100 / 32 = -11800, so scale B shows "-118.0dB" (one decimal below -100 dB) and
            // stores -118.0.
            const long long h = roundDiv((lr.startDb * span + (i - lr.from) * (lr.endDb - lr.startDb)) * 100LL, span);
            // At -100 dB and below, one decimal is shown, except in scale C, which keeps two
            // throughout.
            const int decimals = twoDecimalsThroughout || h > -10000 ? 2 : 1;
            out.push_back({hundredthsText(h, decimals, "dB"), double(h) / 100.0});
        }
    }
}

// Level scale A: the fader law's level of each fader level; level 0 is no signal.
void faderScale(std::vector<Entry> &out)
{
    // The fader law's values are read as hundredths of a dB. Index 0 is replaced by "-InfdB".
    const std::int16_t *db = NS_FaderLaw::fad_p10dB();
    out.push_back({QStringLiteral("-InfdB")});
    for (int i = 1; i < NS_FaderLaw::kLevelCount; ++i)
        out.push_back({hundredthsText(db[i], db[i] > -10000 ? 2 : 1, "dB"), db[i] / 100.0});
}

using NS_SampleRate::kRates;
using NS_SampleRate::seriesCount;
// This keeps every selector a valid index into kRates.
static_assert(std::size(kRates) == kSelectorCount);

// A time of `samples` at `rate`: below 10 ms two decimals, below 100 ms one, below 1 s none, below
// 10 s two decimals of seconds, then one. Each bracket is judged by the value rounded to its own
// digits, so that no text reads "10.00ms".
QString timeText(long long samples, long long rate)
{
    // For example, 480 samples at 48000 give 1000 hundredths, which is not below 1000, so the next
    // bracket shows "10.0ms". 479 samples give 998 hundredths, shown as "9.98ms".
    const long long hundredthsMs = roundDiv(samples * 100000, rate);
    if (hundredthsMs < 1000)
        return QString::asprintf("%lld.%02lldms", hundredthsMs / 100, hundredthsMs % 100);
    const long long tenthsMs = roundDiv(samples * 10000, rate);
    if (tenthsMs < 1000)
        return QString::asprintf("%lld.%lldms", tenthsMs / 10, tenthsMs % 10);
    const long long ms = roundDiv(samples * 1000, rate);
    if (ms < 1000)
        return QString::asprintf("%lldms", ms);
    const long long hundredthsS = roundDiv(samples * 100, rate);
    if (hundredthsS < 1000)
        return QString::asprintf("%lld.%02lld s", hundredthsS / 100, hundredthsS % 100);
    const long long tenthsS = roundDiv(samples * 10, rate);
    return QString::asprintf("%lld.%lld s", tenthsS / 10, tenthsS % 10);
}

void times(int count, long long unit, int selector, std::vector<Entry> &out)
{
    // The selector picks the sample rate. Entry i lasts seriesCount(i) * unit samples, and its
    // number is in milliseconds.
    const long long rate = kRates[selector];
    for (int i = 0; i < count; ++i) {
        const long long samples = seriesCount(i) * unit;
        out.push_back({timeText(samples, rate), double(samples) * 1000.0 / double(rate)});
    }
}

// One decade in 40 steps (hundredths of the decade's first frequency).
constexpr int kDecade[40] = {100, 106, 112, 118, 125, 132, 140, 150, 160, 170, 180, 190, 200, 212,
                             224, 236, 250, 265, 280, 300, 315, 335, 355, 375, 400, 425, 450, 475,
                             500, 530, 560, 600, 630, 670, 710, 750, 800, 850, 900, 950};

// 16.0 Hz (step 8 of the decade from 10 Hz) upwards.
void frequencies(std::vector<Entry> &out)
{
    for (int e = 0; e < genCount(Gen::FREQUENCIES); ++e) {
        // Each 40 entries multiply by ten. Entry 0 uses k = 8 and gives 160 tenths, or "16.0Hz".
        // Entry 32 gives 1000 tenths, or "100Hz". Entry 127 gives 236 * 1000 tenths = 23600 Hz, or
        // "23.6kHz".
        const int k = e + 8;
        long long tenths = kDecade[k % 40]; // tenths of a Hz in the decade of 10 Hz
        for (int d = 0; d < k / 40; ++d)
            tenths *= 10;
        const long long hz = tenths / 10;
        QString text;
        if (tenths < 1000)
            text = QString::asprintf("%lld.%lldHz", tenths / 10, tenths % 10);
        else if (hz < 1000)
            text = QString::asprintf("%lldHz", hz);
        else if (hz < 10000)
            text = QString::asprintf("%lld.%02lldkHz", hz / 1000, (hz % 1000) / 10);
        else
            text = QString::asprintf("%lld.%lldkHz", hz / 1000, (hz % 1000) / 100);
        out.push_back({text, double(tenths) / 10.0});
    }
}

// Channel shown at position p (0-47) of a block of the input channels.
int channelAt(int p, bool paired)
{
    // In paired order, even positions run from channel 1 upward and odd positions from channel 25
    // upward: p = 0, 1, 2 give 1, 25, 2.
    if (!paired)
        return p + 1;
    return p % 2 == 0 ? p / 2 + 1 : kInputChannels / 2 + 1 + p / 2;
}

// A text that is a number gives it to the float tables.
double numberOf(const char *text)
{
    // A text that is not a finite number yields NaN, so only numeric texts give numbers to the
    // float tables.
    bool ok = false;
    const double v = QString::fromLatin1(text).toDouble(&ok);
    return ok && std::isfinite(v) ? v : std::numeric_limits<double>::quiet_NaN();
}

// Appends each piece's entries in order. Each kind appends the number countOf gives it, so the
// total equals the table's checked entry count. The selector and pairing pass down into nested
// lists.
void expand(const Piece *pieces, int size, int selector, bool paired, std::vector<Entry> &out)
{
    for (int n = 0; n < size; ++n) {
        const Piece &p = pieces[n];
        switch (p.kind) {
        case PieceKind::Text:
            out.push_back({QString::fromLatin1(p.text), numberOf(p.text)});
            break;
        case PieceKind::Empty:
            for (int i = 0; i < p.first; ++i)
                out.push_back({QStringLiteral("")});
            break;
        case PieceKind::Run: {
            // The step follows the direction. For example, STEP from 10 to 0 by 4 counts 3
            // entries: 10, 6, 2.
            const int step = p.last >= p.first ? p.step : -p.step;
            for (int c = p.first, i = 0; i < countOf(p); c += step, ++i)
                out.push_back({QString::asprintf(p.text, c), double(c)});
            break;
        }
        case PieceKind::LeftRight: {
            const int step = p.last >= p.first ? 1 : -1;
            for (int c = p.first;; c += step) {
                const QString base = QString::asprintf(p.text, c);
                // Left and right texts carry no number.
                out.push_back({base + QLatin1Char('L')});
                out.push_back({base + QLatin1Char('R')});
                if (c == p.last)
                    break;
            }
            break;
        }
        case PieceKind::Channels:
            for (int i = 0; i < kInputChannels; ++i)
                out.push_back({QString::asprintf(p.text, channelAt(i, paired))});
            break;
        case PieceKind::Tenths: {
            const int step = p.last >= p.first ? 1 : -1;
            for (int t = p.first;; t += step) {
                // For example, t = -15 gives "-1.5dB", t = 15 with plus gives "+1.5dB", and t = 0
                // has no sign.
                const char *sign = t < 0 ? "-" : (p.plus && t > 0 ? "+" : "");
                const int a = t < 0 ? -t : t;
                out.push_back({QString::asprintf("%s%d.%ddB", sign, a / 10, a % 10), t / 10.0});
                if (t == p.last)
                    break;
            }
            break;
        }
        case PieceKind::List:
            expand(p.list, p.listSize, selector, paired, out);
            break;
        case PieceKind::Gen:
            switch (p.gen) {
            case Gen::LEVEL_A:
                faderScale(out);
                break;
            case Gen::LEVEL_B:
                levelScale(kLevelB, false, out);
                break;
            case Gen::LEVEL_C:
                levelScale(kLevelC, true, out);
                break;
            case Gen::SHORT_TIMES:
                times(genCount(p.gen), 1, selector, out);
                break;
            case Gen::LONG_TIMES:
                times(genCount(p.gen), 256, selector, out);
                break;
            case Gen::FREQUENCIES:
                frequencies(out);
                break;
            }
            break;
        }
    }
}

// ---- The built tables

struct TextRecord
{
    std::array<std::vector<QString>, kSelectorCount> texts; // each ends in a null text
    std::array<bool, kSelectorCount> present{};
    // These point into texts, so texts must not grow once they are set.
    std::array<TTextVariant, kSelectorCount> variants{};
};

struct FloatRecord
{
    std::vector<float> values;
    TFloatVariant variant;
};

// Built once. It expands every text table for each selector it supports, applies the ends
// overrides, and closes each variant with a null text. It then fills the float tables from the
// selector-0 numbers of their text tables.
class Tables
{
public:
    Tables()
    {
        std::map<int, std::vector<Entry>> numbersSource; // variant 0 of each text table
        for (const TextTableRow &row : kTextTables) {
            TextRecord &rec = m_text[row.id];
            for (int s = 0; s < kSelectorCount; ++s) {
                const bool present = s == 0 || row.variants == Variants::FS
                                     || (row.variants == Variants::PAIR && s == 1);
                if (!present)
                    continue;
                std::vector<Entry> entries;
                entries.reserve(std::size_t(row.entries));
                expand(row.pieces, row.size, s, row.variants == Variants::PAIR && s == 1, entries);
                // This checks the runtime count, which includes the fader law's scale, whose
                // length comes from NS_FaderLaw::kLevelCount.
                Q_ASSERT(int(entries.size()) == row.entries);
                rec.present[std::size_t(s)] = true;
                auto &texts = rec.texts[std::size_t(s)];
                for (const Entry &e : entries)
                    texts.push_back(e.text);
                if (s == 0)
                    numbersSource[row.id] = std::move(entries);
            }
        }
        // Applied before the null terminator is added, so back() is still the last real text. at()
        // throws for an unknown table id.
        for (const EndsRow &row : kEnds) {
            auto &texts = m_text.at(row.id).texts[std::size_t(row.selector)];
            Q_ASSERT(!texts.empty());
            texts.front() = QString::fromLatin1(row.first);
            texts.back() = QString::fromLatin1(row.last);
        }
        for (auto &[id, rec] : m_text) {
            for (int s = 0; s < kSelectorCount; ++s) {
                auto &texts = rec.texts[std::size_t(s)];
                if (!rec.present[std::size_t(s)])
                    continue;
                const int count = int(texts.size());
                // The count given to the variant excludes this terminator.
                texts.push_back(QString()); // the null entry after the last text
                rec.variants[std::size_t(s)] = {texts.data(), count};
            }
        }
        for (const FloatTableRow &row : kFloatTables) {
            // Float tables follow selector 0 only, and the text table must exist or at() throws.
            const std::vector<Entry> &entries = numbersSource.at(row.textTable);
            FloatRecord &rec = m_float[row.id];
            for (int i = 0; i < row.entries && i < int(entries.size()); ++i)
                rec.values.push_back(float(i == 0 && !std::isnan(row.entry0) ? row.entry0 : entries[std::size_t(i)].number));
            rec.variant = {rec.values.data(), int(rec.values.size())};
        }
    }

    // An unknown id gives null. A selector the table lacks falls back to variant 0, so a ONE table
    // asked for selector 2 answers with selector 0.
    const TTextVariant *text(int id, int selector) const
    {
        const auto it = m_text.find(id);
        if (it == m_text.end())
            return nullptr;
        const TextRecord &rec = it->second;
        const bool valid = selector >= 0 && selector < kSelectorCount && rec.present[std::size_t(selector)];
        return &rec.variants[valid ? std::size_t(selector) : 0];
    }
    const TFloatVariant *floats(int id) const
    {
        const auto it = m_float.find(id);
        return it == m_float.end() ? nullptr : &it->second.variant;
    }

private:
    std::map<int, TextRecord> m_text;
    std::map<int, FloatRecord> m_float;
};

const Tables &tables()
{
    // A function-local static, built on first use; C++ makes that first construction run once,
    // even across threads.
    static const Tables built;
    return built;
}

} // namespace

const TTextVariant *StringTableForTableId(int tableId, int selector)
{
    return tables().text(tableId, selector);
}

const TFloatVariant *FloatTableForTableId(int tableId, int /*selector: the float tables have one variant*/)
{
    return tables().floats(tableId);
}

// Truncates toward zero and clamps to the int range: 2.9 gives 2, -2.9 gives -2, 3e9 gives
// INT_MAX, and NaN gives INT_MIN.
int truncateToInt(double number)
{
    if (std::isnan(number))
        return INT_MIN;
    if (number >= 2147483648.0)
        return INT_MAX;
    if (number <= -2147483649.0)
        return INT_MIN;
    return int(number);
}

// Negative ids are formats computed from the value, with no table. For example, -8 with 35 gives
// "+3dB", -5 with -35 gives "-3.5dB", -9 with -70 gives "-InfdB", and -3 with 4 and 12 gives
// "+6dB" and "-2dB". Any other id gives an empty string.
QString directFormatText(int tableId, int value)
{
    const char *plus = value > 0 ? "+" : "";
    switch (tableId) {
    case -10:
        return QString::asprintf("%d", value);
    case -9:
        return value == -70 ? QStringLiteral("-InfdB") : QString::asprintf("%ddB", value);
    case -8:
        return QString::asprintf("%s%ddB", plus, value / 10);
    case -7:
        return QString::asprintf("%s%2.1f", plus, double(float(value) / 10.0f));
    case -6:
        return QString::asprintf("%4.2fms", double(float(value) / 100.0f));
    case -5:
        return QString::asprintf("%s%2.1fdB", plus, double(float(value) / 10.0f));
    case -4:
        return QString::asprintf("%2.1fdB", double(float(value) / 10.0f));
    case -3: {
        const long long shown = 10LL - value; // 64 bits: no overflow at INT_MIN
        return QString::asprintf("%s%llddB", shown >= 0 ? "+" : "", shown);
    }
    case -2:
        return QString::asprintf("%dms", value);
    case -1:
        return QString::asprintf("%ddB", value);
    default:
        return QString();
    }
}

// Reverses the direct formats: -8, -7, -5 and -4 scale by ten, -6 by a hundred plus a small lift
// for float error, and -3 takes 10 - number. Any other id looks up the index whose float value is
// nearest. Without a table, the number is truncated.
int valueForNumber(int tableId, float number, int selector)
{
    switch (tableId) {
    case -8:
    case -7:
    case -5:
    case -4:
        return truncateToInt(number * 10.0f);
    case -6:
        return truncateToInt(number * 100.0f + 0.001f);
    case -3:
        return truncateToInt(10.0f - number);
    default:
        break;
    }
    const TFloatVariant *table = FloatTableForTableId(tableId, selector);
    if (!table || table->count <= 0)
        return truncateToInt(number);
    if (table->count == 1)
        return 0;
    // A table's value is always one of its indices: a number that is not a number counts as 0,
    // as the input fields read it.
    if (std::isnan(number))
        number = 0.0f;
    const float *v = table->values;
    const int n = table->count;
    const bool ascending = v[n - 1] >= v[0];
    int beyond = 0; // the first entry beyond the number in table order
    // For example, ascending values [0, 10, 20] with 14 give beyond 2 and before 1, and index 1 is
    // nearer. 15 ties and picks index 2. -5 picks 0, and 25 picks 2. With descending [20, 10, 0],
    // 15 ties and picks index 0, the entry whose value is greater.
    while (beyond < n && (ascending ? v[beyond] <= number : v[beyond] >= number))
        ++beyond;
    if (beyond == 0)
        return 0;
    if (beyond == n)
        return n - 1;
    const int before = beyond - 1;
    const double toBefore = std::fabs(double(number) - double(v[before]));
    const double toBeyond = std::fabs(double(v[beyond]) - double(number));
    if (toBefore < toBeyond)
        return before;
    if (toBeyond < toBefore)
        return beyond;
    return v[beyond] > v[before] ? beyond : before; // equal distance: the greater number
}

// Only the first "Inf" is replaced, matched in any case, by the single character with code point
// 0x20AC: "-InfdB" keeps its "-" and "dB" around that character.
void replaceInfinity(QString &text)
{
    const qsizetype at = text.indexOf(QLatin1String("Inf"), 0, Qt::CaseInsensitive);
    if (at >= 0)
        text.replace(at, 3, QChar(0x20AC));
}

} // namespace NS_ValueTables
