// Tempo synchronisation arithmetic and the tempo relation table, expanded from fxtypes.def.
#include "console/procs/fxtempo.h"

#include "console/procs/cfxdisplay.h"
#include "console/procs/fxparamtypes.h"
#include "console/procs/fxtypes.h"

#include <algorithm>
#include <array>

namespace NS_Effect {

namespace {

// Rows in kRows; a tempoRow at or beyond this means the type has no relations.
constexpr int kTempoRows = 25;
// Kind 0 with related offset 255.
constexpr std::uint16_t kNoRelation = 0x00FF;
// Note lengths in ticks of 48 per beat, indexed by delay note; modulation note n uses entry n + 2.
// For example, 48 is one beat and 384 is eight beats.
constexpr std::uint32_t kTicks[15] = {0, 4, 8, 12, 16, 18, 24, 32, 36, 48, 72, 96, 144, 192, 384};

struct Relation
{
    int offset;
    int kind;
    int related;
};

using Row = std::array<std::uint16_t, kMaxParams>;

// The kind goes in the high byte and the related offset in the low byte; offsets no entry names
// keep kNoRelation, and a repeated offset keeps its last entry.
template<std::size_t N>
constexpr Row makeRow(const Relation (&entries)[N])
{
    Row row{};
    for (auto &e : row)
        e = kNoRelation;
    for (std::size_t i = 0; i < N; ++i)
        row[std::size_t(entries[i].offset)] = std::uint16_t((entries[i].kind << 8) | entries[i].related);
    return row;
}

#define R(o, k, r) Relation{o, k, r}
#define FX_TEMPO_LIST(...) {__VA_ARGS__}
#define FX_TEMPO_ROW(row, entries)                          \
    [] {                                                    \
        constexpr Relation e[] = FX_TEMPO_LIST entries;     \
        return makeRow(e);                                  \
    }(),
const Row kRows[] = {
#include "console/procs/fxtypes.def"
};
#undef FX_TEMPO_LIST
#undef R
static_assert(sizeof(kRows) / sizeof(kRows[0]) == kTempoRows, "fxtypes.def must list 25 tempo rows");

// Clamping keeps every divisor at 25 or more, and 64 bits keep products such as delay * bpm * 48
// from overflowing.
std::int64_t b(int bpm)
{
    return fx_clampBpm(bpm);
}

} // namespace

int fx_clampBpm(int bpm)
{
    return std::clamp(bpm, kMinBpm, kMaxBpm);
}

std::uint16_t fx_prmAdrTempo(int type, int offset)
{
    if (type < 0 || type >= kTypeCount || offset < 0 || offset >= kMaxParams)
        return kNoRelation;
    const int row = fx_type()[type].tempoRow;
    return row < kTempoRows ? kRows[row][std::size_t(offset)] : kNoRelation;
}

// Returns i + 1 for the first limit above t; each limit is one below kTicks[i + 2]. At 120 BPM a
// delay of 5000 (500 ms) gives t = 48, which is below 71, so the result is note 9 (48 ticks).
int dlyToNote(std::uint32_t delay, int bpm)
{
    if (delay == 0)
        return 0;
    const std::int64_t t = std::int64_t(delay) * b(bpm) * 48 / 600000;
    static const int limits[13] = {7, 11, 15, 17, 23, 31, 35, 47, 71, 95, 143, 191, 383};
    for (int i = 0; i < 13; ++i)
        if (t < limits[i])
            return i + 1;
    return 14;
}

// Rate 0 returns 12 before the division. At 120 BPM a rate word of 40 gives t = 48 and note 7,
// whose entry kTicks[9] is 48.
int modToNote(std::uint32_t rate, int bpm)
{
    if (rate == 0)
        return 12;
    const std::int64_t t = b(bpm) * 960 / (std::int64_t(rate) * 60);
    static const int limits[12] = {11, 15, 17, 23, 31, 35, 47, 71, 95, 143, 191, 383};
    for (int i = 0; i < 12; ++i)
        if (t < limits[i])
            return i;
    return 12;
}

// At 120 BPM note 9 gives 48 * 600000 / 5760 = 5000.
std::uint32_t noteToDelay(int note, int bpm)
{
    note = std::clamp(note, 0, kLastDelayNote);
    return std::uint32_t(kTicks[note] * 600000 / (b(bpm) * 48));
}

// Returns the word, one below the rate: at 120 BPM note 7 gives 40, so the result is 39.
std::uint32_t noteToMod(int note, int bpm)
{
    note = std::clamp(note, 0, kLastModNote);
    const std::int64_t r = b(bpm) * 960 / (std::int64_t(kTicks[note + 2]) * 60);
    return std::uint32_t(r != 0 ? r - 1 : 0);
}

std::uint32_t bpmToDelay(int newBpm, int baseBpm, std::uint32_t delay)
{
    // Multiplying by 10, adding 5 and dividing by 10 rounds to the nearest value: delay 5000 moved
    // from 120 to 100 BPM gives 6000.
    return std::uint32_t((std::int64_t(delay) * b(baseBpm) * 10 / b(newBpm) + 5) / 10);
}

std::uint32_t bpmToMod(int newBpm, int baseBpm, std::uint32_t rate)
{
    // Scales word + 1 and converts back to a word: rate 39 moved from 120 to 60 BPM gives 20, so
    // the result is 19.
    const std::int64_t r = ((std::int64_t(rate) + 1) * b(newBpm) * 10 / b(baseBpm) + 5) / 10;
    return std::uint32_t(r >= 1 ? r - 1 : r);
}

int dlyMaxToBpm(std::uint32_t maxDelay, int baseBpm, std::uint32_t delay)
{
    if (maxDelay == 0)
        return kMaxBpm;
    // The BPM at which the rescaled delay reaches maxDelay, truncated and not clamped: delay 6000
    // at 100 BPM with a maximum of 5000 gives 120.
    return int(std::int64_t(delay) * b(baseBpm) / maxDelay);
}

int freqMaxToBpm(std::uint32_t maxRate, int baseBpm, std::uint32_t rate)
{
    // The BPM at which the rescaled rate word reaches maxRate, truncated.
    return int((std::int64_t(maxRate) + 1) * b(baseBpm) / (std::int64_t(rate) + 1));
}

std::uint32_t compareDly(const std::uint32_t *delays, int n)
{
    std::uint32_t m = 0;
    for (int i = 0; i < n; ++i)
        m = std::max(m, delays[i]);
    return m;
}

int checkTempoRange(int mode, const FX_PRM &buf, int value, int bpm)
{
    if (buf.type >= kTypeCount)
        return value;
    const FX_TYPE &type = fx_type()[buf.type];
    const auto set = fx_prmTypeNum()[type.set];
    const FX_PRMCTL *ctl = fx_prmCtl();
    std::uint32_t delays[4] = {};
    int delayCount = 0;
    std::int64_t delayLimit = -1; // -1: unbounded
    std::uint32_t rate = 0;
    bool hasRate = false;
    std::int64_t rateLimit = -1;
    for (int off = 0; off < type.params; ++off) {
        if (set[off] == kLowWord)
            continue;
        const int kind = fx_prmAdrTempo(buf.type, off) >> 8;
        const std::uint32_t one = buf.prm[off] & 0x3FFF;
        // At offset 31 no next word exists, so the one-word value stands in.
        const std::uint32_t two = off + 1 < kMaxParams ? buf.prm[off] * 16384u + (buf.prm[off + 1] & 0x3FFF) : one;
        if (kind == 1 || kind == 2) {
            // Only four delays are kept, but each delay parameter updates the limit, so the last
            // one scanned sets it.
            if (delayCount < 4)
                delays[delayCount++] = kind == 2 ? two : one;
            delayLimit = ctl[set[off]].max;
        } else if (kind == 6 || kind == 7) {
            // The last rate parameter scanned wins.
            rate = kind == 7 ? two : one;
            hasRate = true;
            rateLimit = ctl[set[off]].max;
        }
    }
    if (mode == 0) {
        const std::uint32_t longest = compareDly(delays, delayCount);
        // A delayLimit of -1 means there is no delay parameter, so only the rate can limit the
        // BPM.
        if (delayLimit < 0 || bpmToDelay(value, bpm, longest) <= delayLimit) {
            if (hasRate && rateLimit >= 0 && bpmToMod(value, bpm, rate) > rateLimit)
                return freqMaxToBpm(std::uint32_t(rateLimit), bpm, rate);
            return value;
        }
        return delayCount ? dlyMaxToBpm(std::uint32_t(delayLimit), bpm, longest) : value;
    }
    // Note mode reads buf.bpm, not the bpm argument; a note that is too long falls back to
    // dlyToNote of the delay limit.
    if (mode == 1) {
        if (delayLimit < 0 || noteToDelay(value, buf.bpm) <= delayLimit)
            return value;
        return dlyToNote(std::uint32_t(delayLimit), buf.bpm);
    }
    return value;
}

} // namespace NS_Effect
