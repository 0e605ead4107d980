// RevLine: prototype envelopes of the three reverb families, the time warp and the knob conversions.
#include "widgets/graphs/revline.h"

#include "widgets/graphs/reverbutils.h"
#include "widgets/graphs/saturate_p.h"

#include <algorithm>
#include <cmath>

namespace {

// This is the length of each release segment in samples. SetEnvelope sizes the table with it, and
// CalcEnvelope picks the segment from it.
constexpr int kSegmentSamples = 4000;
constexpr short kMaxRoomSize = 31;
constexpr short kMaxDecay = 63;
// 20/ln 10: natural-log decay to decibels.
constexpr float kNepersToDb = 8.685889638f;

constexpr AttackCurve kHallAttack = {8199, 2.593975};
constexpr ReleaseCurve kHallRelease[] = {
    {21268, -8.585911e-05}, {15086, -5.561609e-05}, {12077, -3.675003e-05}, {10426, -2.859895e-05},
    {9299, -9.654691e-05},  {6320, -1.023373e-04},  {4197, -7.413425e-05},  {3120, -1.41996e-04},
    {1768, -1.444703e-04},  {992, -3.194689e-05},   {873, -8.717215e-05},   {616, -3.38471e-05},
    {538, -6.976134e-05},   {407, -6.090552e-05},   {319, -2.296696e-05},   {291, -5.450054e-05},
    {234, -1.770651e-05},   {218, -8.159232e-06},   {211, -2.620852e-05}};

constexpr AttackCurve kRoomAttack = {2808, 8.55235};
constexpr ReleaseCurve kRoomRelease[] = {
    {24015, -2.44e-04}, {9051, -3.23e-04}, {2489, -3.2e-04}, {691, -3.24e-04}, {189, -3.18e-04}};

constexpr AttackCurve kPlateAttack = {1219, 16.212469};
constexpr ReleaseCurve kPlateRelease[] = {
    {19763, -9.93e-05}, {13284, -9.64e-05}, {9033, -7.37e-05}, {6726, -6.61e-05}, {5162, -8.21e-05},
    {3716, -7.45e-05},  {2757, -5.86e-05},  {2180, -5.95e-05}, {1717, -4.51e-05}, {1433, -6.58e-05},
    {1101, -5.76e-05},  {874, -4.96e-05},   {716, -5.45e-05},  {575, -4.87e-05},  {473, -6.03e-05},
    {371, -3.59e-05},   {321, -5.68e-05},   {255, -3.09e-05},  {225, -4.64e-05},  {186, -1.49e-05},
    {175, -1.62e-05},   {163, -3.74e-05},   {140, -2.2e-05}};

// These counts reach RevPrototype::count through std::size, so they always match the arrays.
static_assert(std::size(kHallRelease) == 19 && std::size(kRoomRelease) == 5 && std::size(kPlateRelease) == 23);

// Smallest band ratio the warp accepts; a band set to zero reverb time dies away at once without
// making its slope infinite.
constexpr float kMinBandRatio = 1e-6f;

float positiveRatio(float r)
{
    // NaN fails the comparison and also takes the minimum.
    return r > kMinBandRatio ? r : kMinBandRatio; // also catches not-a-number
}

} // namespace

// The returned pointers point into the static tables above, so a RevLine may keep them for the
// program's lifetime.
RevPrototype revPrototype(short family)
{
    switch (std::clamp<short>(family, 0, 2)) {
    case 1: return {&kRoomAttack, kRoomRelease, short(std::size(kRoomRelease))};
    case 2: return {&kPlateAttack, kPlateRelease, short(std::size(kPlateRelease))};
    default: return {&kHallAttack, kHallRelease, short(std::size(kHallRelease))};
    }
}

void RevLine::SetEnvelope(const AttackCurve *attack, const ReleaseCurve *release, short count)
{
    m_attack = attack;
    m_release = release;
    // The count is zeroed unless both records exist, so later code (CalcEnvelope, SetReleaseRate)
    // tests m_releaseCount alone before dereferencing.
    m_releaseCount = (attack && release && count > 0) ? count : 0;
    // The old table is dropped first, so every early return leaves a line without a table;
    // GetEnvelope and tableEntry then give 0.
    m_table.reset();
    m_length = 0;
    if (m_releaseCount == 0 || !(m_sampleRate > 0.0f))
        return;

    const double samples = double(m_releaseCount) * kSegmentSamples + double(std::max(0, attack->length));
    // One entry per millisecond. For example, hall has 19 · 4000 + 8199 = 84199 samples, which at
    // 44100 Hz is 1909.27 ms, giving 1909 entries.
    m_length = Saturate::truncLimited(samples / m_sampleRate * 1000.0, 0, 1 << 24);
    if (m_length == 0)
        return;
    m_table = std::make_unique<float[]>(std::size_t(m_length));
    // Entries are computed with the sample rate held at this call.
    for (int i = 1; i < m_length; ++i)
        m_table[std::size_t(i)] = CalcEnvelope(i);
    // Entry 0 has no level of its own (the attack starts at silence): continue the first step backwards.
    if (m_length >= 3)
        m_table[0] = 2.0f * m_table[1] - m_table[2];
    else if (m_length == 2)
        m_table[0] = m_table[1];
}

void RevLine::SetSampleRate(float sampleRate)
{
    m_sampleRate = sampleRate;
}

void RevLine::SetAtkMaxAdress()
{
    const float length = m_attack ? float(m_attack->length) : 0.0f;
    // The attack length in ms. For example, hall gives 8199 / 44100 · 1000 ≈ 185.9 ms.
    m_attackTime = m_sampleRate > 0.0f ? length / m_sampleRate * 1000.0f : 0.0f;
    m_baseAttackTime = m_attackTime;
}

void RevLine::SetReleaseRate()
{
    // The last segment's per-sample natural-log rate, turned into a rate per ms. For example, hall
    // gives −2.620852e-05 · 44.1 ≈ −1.156e-03, which is about −0.01 dB per ms once GetEnvelope
    // scales it by kNepersToDb.
    m_releaseRate = m_releaseCount > 0
        ? float(m_release[m_releaseCount - 1].rate * double(m_sampleRate) * 0.001)
        : 0.0f;
}

void RevLine::SetBaseRevTime(short family, short roomSize, short revTimeIndex)
{
    m_family = std::clamp<short>(family, 0, 2);
    m_baseRoomSize = roomSize;
    m_baseRevTimeIndex = std::clamp<short>(revTimeIndex, 0, ReverbUtils::kReverbTimeCount - 1);
    // The value is stored in ms. The family is limited first, so ReferenceRoomSize never gives −1
    // for this line.
    m_baseRevTime = ReverbUtils::GetActualReverbTime(m_family, roomSize, m_baseRevTimeIndex) * 1000.0f;
}

void RevLine::SetBaseDecayInit(short decay)
{
    m_baseDecay = decay;
    // This reads m_attackTime and m_baseRevTime, so it must follow SetAtkMaxAdress and
    // SetBaseRevTime.
    m_baseDecayRatio = m_baseRevTime > 0.0f ? m_attackTime / m_baseRevTime : 0.0f;
}

float RevLine::CalcEnvelope(long i) const
{
    if (m_releaseCount == 0)
        return 0.0f;
    // Extrapolates linearly from the levels at 1 and 2 ms.
    if (i <= 0)
        return 2.0f * CalcEnvelope(1) - CalcEnvelope(2);

    // Milliseconds become a truncated sample index: 10 ms at 44100 Hz gives sample 441.
    const long long s = static_cast<long long>(std::trunc(double(i) * double(m_sampleRate) * 0.001));
    double amplitude;
    if (s < m_attack->length) {
        // The attack rises linearly from silence. For example, hall at sample 441 gives 441 ·
        // 2.593975 ≈ 1143.9, about 61.2 dB.
        amplitude = double(s) * m_attack->slope;
    } else {
        const long long k = s - m_attack->length;
        // The segment index is capped, so the last segment's exponential continues past its 4000
        // samples.
        const long long j = std::min<long long>(k / kSegmentSamples, m_releaseCount - 1);
        const ReleaseCurve &segment = m_release[j];
        amplitude = segment.amplitude * std::exp(segment.rate * double(k - kSegmentSamples * j));
    }
    // No amplitude has no level: its logarithm would be −∞; 0 dB (amplitude 1) is the scale's floor.
    return amplitude > 0.0 ? float(20.0 * std::log10(amplitude)) : 0.0f;
}

void RevLine::SetReverbTime(short revTimeIndex)
{
    m_revTimeIndex = std::clamp<short>(revTimeIndex, 0, ReverbUtils::kReverbTimeCount - 1);
    // Each setter recomputes the warp at once. SetBandRatios does not, so it needs a following
    // CalcRatio.
    CalcRatio();
}

void RevLine::SetRoomSize(short roomSize)
{
    m_roomSize = std::clamp<short>(roomSize, 0, kMaxRoomSize);
    CalcRatio();
}

void RevLine::SetDecayTime(short decay)
{
    m_decay = std::clamp<short>(decay, 0, kMaxDecay);
    CalcRatio();
}

void RevLine::SetBandRatios(float ratio100, float ratio1k, float ratio10k)
{
    m_ratio100 = positiveRatio(ratio100);
    m_ratio1k = positiveRatio(ratio1k);
    m_ratio10k = positiveRatio(ratio10k);
}

void RevLine::CalcRatio()
{
    const float t = reverbTimeMs(m_revTimeIndex);
    // Because m_decayStep is ln 16 / 63, moving decay by 63 steps multiplies the base ratio by 16.
    // For example, a base ratio of 0.1 at decay = base decay and T = 2000 ms puts the decay start
    // at 200 ms.
    float r = m_baseDecayRatio * std::exp(m_decayStep * float(m_decay - m_baseDecay));
    r = std::min(r, 0.4f);
    m_decayStart = r * t;
    // This stretch maps the warped release span (1 − r) · T onto the prototype's span (1 − base
    // ratio) · base time.
    const float k = (m_baseRevTime / t) * (1.0f - m_baseDecayRatio) / (1.0f - r);
    // Without base values (no prototype yet) there is no decay start: keep the prototype's own time.
    m_s0 = m_decayStart > 0.0f ? m_attackTime / m_decayStart : 1.0f;
    const float ratios[3] = {m_ratio100, m_ratio1k, m_ratio10k};
    for (int b = 0; b < 3; ++b) {
        m_slope[b] = k / ratios[b];
        // With this offset, u equals m_attackTime at t = m_decayStart, which is also where m_s0 ·
        // t lands. The two pieces of GetEnvelope therefore meet without a jump for every band.
        m_offset[b] = m_attackTime - m_slope[b] * m_decayStart;
    }
}

float RevLine::GetEnvelope(short band, float t) const
{
    if (m_length == 0)
        return 0.0f;
    const int b = std::clamp<int>(band, 0, 2);
    // u is the time in the prototype table. The pre-decay piece is the same for all bands; only
    // the release uses the band's slope.
    const float u = t <= m_decayStart ? m_s0 * t : m_slope[b] * t + m_offset[b];
    if (!(u >= 0.0f)) // before the prototype's start, or not a number
        return m_table[0];
    if (u >= float(m_length))
        return m_table[std::size_t(m_length - 1)] + m_releaseRate * kNepersToDb * (u - float(m_length));
    // Truncates to the entry at or before u; no interpolation between entries.
    return m_table[std::size_t(Saturate::truncLimited(u, 0, m_length - 1))];
}

float RevLine::reverbTimeMs(short index) const
{
    return ReverbUtils::GetActualReverbTime(m_family, m_roomSize, index) * 1000.0f;
}

float RevLine::GetInitialDelayEditNob() const
{
    return m_initialDelay;
}

float RevLine::GetReverbTimeEditNob() const
{
    return reverbTimeMs(m_revTimeIndex) + m_initialDelay;
}

float RevLine::GetIRoomSizeEditNob() const
{
    // The room-size knob sits at the base reverb-time index scaled by the current room size, so it
    // moves only with room size and initial delay.
    return reverbTimeMs(m_baseRevTimeIndex) + m_initialDelay;
}

float RevLine::GetDecayEditNob() const
{
    return m_decayStart + m_initialDelay;
}

float RevLine::GetHighRatioNob() const
{
    // Ratios are in tenths. For example, ratio 5 with T = 2000 ms puts the knob 1000 ms after the
    // initial delay.
    return reverbTimeMs(m_revTimeIndex) * float(m_highRatio) * 0.1f + m_initialDelay;
}

float RevLine::GetLowRatioNob() const
{
    return reverbTimeMs(m_revTimeIndex) * float(m_lowRatio) * 0.1f + m_initialDelay;
}

short RevLine::GetInitialDelayParam(float x) const
{
    return short(ReverbUtils::ConvDisptoHLIB_InitDly(x));
}

short RevLine::GetReverbTimeParam(float x) const
{
    const float d = x - m_initialDelay;
    // The room-size scale is undone first, so the search below compares against the unscaled table
    // in seconds.
    const float y = d / float(ReverbUtils::RoomSizeScale(m_family, m_roomSize)) / 1000.0f;
    if (std::isnan(y))
        return 0;
    int first = 0; // first entry above y
    while (first < ReverbUtils::kReverbTimeCount && !(ReverbUtils::ReverbTimeTableEntry(first) > y))
        ++first;
    const int lower = std::max(first - 1, 0);
    // Nearest entry; ties to the lower one. Between entries 0 and 1 as everywhere else.
    if (lower < ReverbUtils::kReverbTimeCount - 1
        && y - ReverbUtils::ReverbTimeTableEntry(lower) > ReverbUtils::ReverbTimeTableEntry(lower + 1) - y)
        return short(lower + 1);
    return short(lower);
}

float RevLine::GetRoomSizeParam_Float(float x) const
{
    const double d = double(x) - double(m_initialDelay);
    if (!(d > 0.0)) // at or before the initial delay: the shortest time there is
        return 0.0f;
    const double b = double(ReverbUtils::ReverbTimeTableEntry(m_baseRevTimeIndex)) * 1000.0;
    // This inverts RoomSizeScale against the unscaled base entry. For example, hall with base
    // index 7 (1000 ms) and d = 931 ms gives m ≈ 2.007, and size 30 − 2.007 ≈ 27.99.
    // GetRoomSizeParam rounds that to 28.
    const double m = b > d ? (std::log(d) - std::log(b)) / std::log(0.965)
                           : -(std::log(d) - std::log(b)) / std::log(1.035);
    const double size = ReverbUtils::ReferenceRoomSize(m_family) - m;
    return Saturate::limited(float(size), 0.0f, 31.0f);
}

short RevLine::GetRoomSizeParam(float x) const
{
    // Nearest size, not truncated: the knob of size r sits at a time rounded to the millisecond, which
    // can land a hair below r and would otherwise give r − 1 for a knob dragged back to where it was.
    return short(Saturate::truncLimited(std::floor(double(GetRoomSizeParam_Float(x)) + 0.5), 0, 31));
}

short RevLine::GetDecayParam(float x) const
{
    const double d = double(x) - double(m_initialDelay);
    const double t = reverbTimeMs(m_revTimeIndex);
    const double q = d / t / double(m_baseDecayRatio);
    if (!(q > 0.0)) // at or before the initial delay: no decay
        return 0;
    // This inverts the ratio formula of CalcRatio. The 0.4 cap is not undone, so times past that
    // cap give higher decays than CalcRatio can show. For example, q = 2 gives ln 2 / 0.04401 ≈
    // 15.75, which lands 16 above the base decay.
    return short(Saturate::truncLimited(std::log(q) / double(m_decayStep) + m_baseDecay + 0.5, 0, 63));
}

float RevLine::ratioFromTime(float x) const
{
    return (x - m_initialDelay) / reverbTimeMs(m_revTimeIndex) * 10.0f;
}

short RevLine::GetHighRatioParam(float x) const
{
    // Truncated, not rounded: 5.9 tenths of T gives ratio 5.
    return short(Saturate::truncLimited(ratioFromTime(x), 1, 10));
}

float RevLine::GetHighRatioParam_Float(float x) const
{
    return Saturate::limited(ratioFromTime(x), 1.0f, 10.0f);
}

short RevLine::GetLowRatioParam(float x) const
{
    // The low ratio allows up to 14, against 10 for the high ratio.
    return short(Saturate::truncLimited(ratioFromTime(x), 1, 14));
}

float RevLine::GetLowRatioParam_Float(float x) const
{
    return Saturate::limited(ratioFromTime(x), 1.0f, 14.0f);
}

float RevLine::tableEntry(int i) const
{
    if (m_length == 0)
        return 0.0f;
    // The index is clamped, so any integer reads a stored entry.
    return m_table[std::size_t(std::clamp(i, 0, m_length - 1))];
}

float RevLine::bandSlope(int band) const
{
    return m_slope[std::clamp(band, 0, 2)];
}

float RevLine::bandOffset(int band) const
{
    return m_offset[std::clamp(band, 0, 2)];
}
