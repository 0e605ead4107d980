// RevShape: parameter setters, band ratios from the shelving filters, and the three curves of the reverb graph.
#include "widgets/graphs/revshape.h"

#include "widgets/graphs/reverbutils.h"
#include "widgets/graphs/saturate_p.h"

#include <algorithm>
#include <cmath>

namespace {

// Base values for each family, indexed by the Family value (Hall 0, Room 1, Plate 2); the
// constructor hands them to each line's SetBaseRevTime and SetBaseDecayInit.
struct FamilyBase
{
    short roomSize;      // reference room size
    short revTimeIndex;  // base reverb-time index
    short decay;         // base decay
};

// hall 2.9 s, room 0.5 s, plate 2.8 s at their reference sizes.
constexpr FamilyBase kFamilyBase[3] = {{30, 26, 51}, {19, 2, 26}, {15, 25, 0}};

// Lowest value the filter curve reports, and the offset every envelope point gets: an envelope
// value of 0 lands at −96 dB plus the cut filters' magnitude.
constexpr float kFloorDb = -96.0f;
constexpr double kHighShelfHz = 4000.0;
// Index equals the band number of GetEnvelopeLine and the argument order of SetBandRatios.
constexpr double kBandHz[3] = {100.0, 1000.0, 10000.0};

// Shelf gain in dB of a ratio in tenths (1 … 14): 20·log10(ratio/10). A ratio below 1 counts as 1, so the
// logarithm never sees 0.
double ratioGainDb(short ratio)
{
    // Examples: ratio 10 gives log10(1) = 0 dB, ratio 5 about −6.02 dB, ratio 1 gives −20 dB and
    // ratio 14 about +2.92 dB; 0 or a negative ratio gives −20 dB, as 1 does.
    return 20.0 * std::log10(std::max<short>(ratio, 1) * 0.1);
}

// 10^(g/20), or 0 where the two filters report no response at all (exactly −100 dB together).
float gainOf(double g)
{
    // The argument is a sum of two dB values, so 0 dB gives 1.0 and −20 dB gives 0.1; the test is
    // made after rounding to float.
    return float(g) == -100.0f ? 0.0f : float(std::pow(10.0, g / 20.0));
}

} // namespace

RevShape::RevShape()
{
    // Hall … Plate are 0 … 2, the indices of both m_lines and kFamilyBase.
    for (short family = Hall; family <= Plate; ++family) {
        RevLine &line = m_lines[family];
        const RevPrototype p = revPrototype(family);
        line.SetEnvelope(p.attack, p.release, p.count);
        line.SetSampleRate(float(m_sampleRate));
        line.SetAtkMaxAdress();
        line.SetReleaseRate();
        const FamilyBase &base = kFamilyBase[family];
        line.SetBaseRevTime(family, base.roomSize, base.revTimeIndex);
        line.SetBaseDecayInit(base.decay);
    }
}

RevShape::~RevShape() = default;

const RevLine &RevShape::line(short family) const
{
    // A family outside 0 … 2 is clamped, so line(5) is the plate line and line(−1) the hall line.
    return m_lines[std::clamp<short>(family, Hall, Plate)];
}

void RevShape::SetReverbType(short type)
{
    // m_curLine must point at the new line before the setters below run, because each of them
    // writes through it.
    m_sType = std::clamp<short>(type, Hall, Plate);
    m_curLine = &m_lines[m_sType];
    // Every stored value goes through its setter again, so the new line receives the whole current
    // state. Diffusion, cut filters and mix are not replayed: they never reach a line.
    SetReverbTime_param(m_sRevTime);
    SetInitialDelay_param(m_sInitDly);
    SetRoomSize(m_sRoomSize);
    SetDecay(m_sDecay);
    SetHighRatio_param(m_sHighRatio);
    SetLowRatio_param(m_sLowRatio);
    SetLowFreq_param(m_sLowFreq);
}

void RevShape::SetReverbTime_param(short index)
{
    m_sRevTime = std::clamp<short>(index, 0, ReverbUtils::kReverbTimeCount - 1);
    m_curLine->SetReverbTime(m_sRevTime);
}

void RevShape::SetInitialDelay_param(short tenths)
{
    m_sInitDly = std::clamp<short>(tenths, 0, 1250);
    // The stored value is in tenths of a millisecond; the conversion divides by ten (1000 → 100 ms).
    m_initialDelayMs = ReverbUtils::ConvHLIBtoDisp_InitDly(m_sInitDly);
    m_curLine->SetInitialDelay(m_initialDelayMs);
}

// Only stored; nothing in the model reads it.
void RevShape::SetDiffusion(short value)
{
    m_sDiffusion = std::clamp<short>(value, 0, 10);
}

void RevShape::SetRoomSize(short value)
{
    m_sRoomSize = std::clamp<short>(value, 0, 31);
    m_curLine->SetRoomSize(m_sRoomSize);
}

void RevShape::SetDecay(short value)
{
    m_sDecay = std::clamp<short>(value, 0, 63);
    m_curLine->SetDecayTime(m_sDecay);
}

void RevShape::SetHPF_param(short index)
{
    m_sHPF = std::clamp<short>(index, ReverbUtils::kHpfMin, ReverbUtils::kHpfMax);
    m_hpfHz = ReverbUtils::ConvHLIBtoDisp_HPF(m_sHPF);
    // Changes only cutPower, so only the filter curve and the envelope offsets move, not the line.
    m_hpf.setDcfHPF(double(m_hpfHz), m_sampleRate);
}

void RevShape::SetLPF_param(short index)
{
    m_sLPF = std::clamp<short>(index, ReverbUtils::kLpfMin, ReverbUtils::kLpfMax);
    m_lpfHz = ReverbUtils::ConvHLIBtoDisp_LPF(m_sLPF);
    m_lpf.setDcfLPF(double(m_lpfHz), m_sampleRate);
}

void RevShape::SetHighRatio_param(short ratio)
{
    m_sHighRatio = std::clamp<short>(ratio, 1, 10);
    m_curLine->SetHighRatio(m_sHighRatio);
    // The new shelf gain is followed by SetRevTimeRatio so the line's band ratios match it.
    m_highShelf.setCoefHIGS(kHighShelfHz, ratioGainDb(m_sHighRatio), m_sampleRate);
    SetRevTimeRatio();
}

void RevShape::SetLowRatio_param(short ratio)
{
    m_sLowRatio = std::clamp<short>(ratio, 1, 14);
    m_curLine->SetLowRatio(m_sLowRatio);
    // The shelf frequency comes from m_lowShelfHz. SetLowFreq_param rebuilds the same shelf with
    // the current ratio, so either order of the two setters ends in the same shelf.
    m_lowShelf.setCoefLOWS_A(double(m_lowShelfHz), ratioGainDb(m_sLowRatio), m_sampleRate);
    SetRevTimeRatio();
}

void RevShape::SetLowFreq_param(short index)
{
    m_sLowFreq = std::clamp<short>(index, ReverbUtils::kLowFreqMin, ReverbUtils::kLowFreqMax);
    m_lowShelfHz = ReverbUtils::ConvHLIBtoDisp_LowFreq(m_sLowFreq);
    m_lowShelf.setCoefLOWS_A(double(m_lowShelfHz), ratioGainDb(m_sLowRatio), m_sampleRate);
    SetRevTimeRatio();
}

void RevShape::SetMix(short value)
{
    // Only stored.
    m_sMix = std::clamp<short>(value, 1, 127);
}

double RevShape::shelfPower(double f) const
{
    // Adding the two dB values multiplies the two magnitudes.
    return m_highShelf.power(f, m_sampleRate) + m_lowShelf.power(f, m_sampleRate);
}

double RevShape::cutPower(double f) const
{
    return m_lpf.power(f, m_sampleRate) + m_hpf.power(f, m_sampleRate);
}

void RevShape::SetRevTimeRatio()
{
    // Each band's combined shelf magnitude becomes a linear factor. For example, a high ratio of 5
    // (about −6 dB) with a 0 dB low shelf gives close to 0.5 at 10 kHz. CalcRatio runs only after
    // all three are set.
    m_curLine->SetBandRatios(gainOf(shelfPower(kBandHz[0])), gainOf(shelfPower(kBandHz[1])),
                             gainOf(shelfPower(kBandHz[2])));
    m_curLine->CalcRatio();
}

double RevShape::curveFrequency(long i, long n)
{
    // 20 Hz · 1000^(i/n): i = 0 gives 20 Hz and i = n/2 about 632 Hz. The callers' loops stop at n
    // − 1, so 20 kHz itself is never reached and n ≤ 0 never gets here.
    return 20.0 * std::exp(std::log(1000.0) / double(n) * double(i));
}

void RevShape::GetFilterCurve(float *out, long n) const
{
    if (!out)
        return;
    for (long i = 0; i < n; ++i) {
        const float g = float(cutPower(curveFrequency(i, n)));
        // A NaN fails the comparison and is floored too.
        out[i] = g >= kFloorDb ? g : kFloorDb;
    }
}

void RevShape::GetReverbTimeCurve(float *out, long n) const
{
    if (!out)
        return;
    // Scaled by 1000 below, so this is the base reverb time in seconds.
    const float t = ReverbUtils::GetActualReverbTime(m_sType, m_sRoomSize, m_sRevTime);
    const float delay = m_curLine->initialDelay();
    for (long i = 0; i < n; ++i)
        out[i] = gainOf(shelfPower(curveFrequency(i, n))) * t * 1000.0f + delay;
}

float RevShape::GetDecayEditNob() const
{
    // Grid step: 800 ms over 1024 points is 0.78125 ms by default.
    const float dt = m_envelopeSpan / float(m_pointCount);
    const float d = m_curLine->GetDecayEditNob();
    const int a = Saturate::truncInt(d / dt);
    // Example with dt = 0.78125 and a 20 ms delay: 20/dt = 25.6 truncates to 25, plus 3 gives 28.
    // A knob at 10 ms gives only 12, so the result is 28 · dt = 21.875 ms.
    const int b = Saturate::truncInt(m_initialDelayMs / dt) + 3;
    return float(std::max(a, b)) * dt;
}

void RevShape::GetEnvelopeLine(float *out, long band) const
{
    // Both two-argument forms forward with the point count as capacity; they differ only in
    // argument order.
    GetEnvelopeLine(band, out, m_pointCount);
}

void RevShape::GetEnvelopeLine(long band, float *out) const
{
    GetEnvelopeLine(band, out, m_pointCount);
}

long RevShape::GetEnvelopeLine(long band, float *out, long capacity) const
{
    if (!out || capacity <= 0)
        return 0;
    const short b = short(std::clamp<long>(band, 0, 2));
    // dt still divides the whole span by m_pointCount, so a smaller buffer gets the start of the
    // line, not a coarser line.
    const long count = std::min(capacity, m_pointCount);
    const float dt = m_envelopeSpan / float(m_pointCount);
    const float d = m_curLine->GetDecayEditNob();
    // The part of the decay knob's time between two grid points: the line is shifted by it so that the
    // decay start falls on the grid.
    const float phi = d - dt * std::trunc(d / dt);
    // One offset for the whole line: the cut filters' magnitude at the band frequency.
    const float c = float(cutPower(kBandHz[b]));
    for (long i = 0; i < count; ++i) {
        const float t = float(i) * dt;
        float e = 0.0f;
        // Points before the initial delay keep e = 0 and so sit at −96 dB plus c.
        if (!(t < m_initialDelayMs)) {
            e = m_curLine->GetEnvelope(b, t - m_initialDelayMs + phi);
            // A negative or NaN envelope value counts as 0.
            if (!(e >= 0.0f))
                e = 0.0f;
        }
        out[i] = e + kFloorDb + c;
    }
    return count;
}

void RevShape::setEnvelopeSpan(float ms)
{
    // Zero, negative, NaN and infinite spans are refused.
    if (ms > 0.0f && std::isfinite(ms))
        m_envelopeSpan = ms;
}

void RevShape::setEnvelopePointCount(long n)
{
    // A count of at least 1 keeps every span / count division defined.
    if (n >= 1)
        m_pointCount = n;
}
