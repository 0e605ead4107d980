// FILTER2PEQ: design with the sample-rate dependent Q correction, the per-sample pieces and the band's responses.
#include "widgets/graphs/filter2peq.h"

#include "widgets/graphs/filter.h"

#include <algorithm>
#include <cmath>

namespace {

// Both constants hold π and 2π to full double precision, for the prewarp in setCoefBPF_C and the
// unit-circle angle in response_bpf.
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

// above is the frequency in Hz beyond which the Q correction applies; a, b and c are the terms of
// the factor k = a - b*log2(q) - c*f.
struct QCorrection
{
    double above, a, b, c;
};

// Rows by sample rate: below 48000, below 88200, below 96000, from 96000.
QCorrection correctionFor(double fs)
{
    if (fs < 48000.0)
        return {2000.0, 1.25513, 0.0301, 4.817e-5};
    if (fs < 88200.0)
        return {2000.0, 1.25686, 0.02143, 4.103e-5};
    if (fs < 96000.0)
        return {4000.0, 1.29486, 0.0317, 2.462e-5};
    return {4000.0, 1.21531, 0.02382, 2.004e-5};
}

double toDb(double p)
{
    // Written so that a value that is not a number also takes the floor.
    return p > 0.0 ? 10.0 * std::log10(p) : -100.0;
}

} // namespace

FILTER2PEQ::FILTER2PEQ()
{
    _setOrder(2);
}

FILTER2PEQ::~FILTER2PEQ() = default;

void FILTER2PEQ::_setOrder(long)
{
    m_order = 2;
    m_coef.fill(0.0);
    m_delay.fill(0.0);
}

void FILTER2PEQ::setCoefBPF_C(double f, double fs, double q, double gainDb)
{
    if (!(std::isfinite(fs) && fs > 0.0) || !(std::isfinite(q) && q > 0.0) || std::isnan(f)
        || std::isinf(gainDb))
        return;
    // The frequency is limited as a fraction of fs, so tan(pi f/fs) below stays finite and
    // positive; at fs = 48000 a request for 30000 Hz becomes 23995.2 Hz.
    f = fs * std::clamp(f / fs, FILTER::kMinFreqFraction, FILTER::kMaxFreqFraction);

    // A gain that is not a number is neither below nor above 0, so it falls through to kModeFlat.
    m_mode = gainDb < 0.0 ? kModeCut : gainDb > 0.0 ? kModeBoost : kModeFlat;

    const QCorrection corr = correctionFor(fs);
    double qc = q;
    if (f > corr.above) {
        // At fs 48000, q 1 and f 10000 the factor is 1.25686 - 0 - 0.4103 = 0.84656, so Q becomes
        // 0.847; a factor above 1 keeps q, so the correction only ever narrows Q.
        const double k = corr.a - corr.b * std::log2(q) - corr.c * f;
        if (k <= 1.0)
            qc = std::max(q * k, 0.1);
    }

    // Boost and cut share the same G from |gain|; the mode alone decides the direction. 6 dB gives
    // G of about 0.995.
    m_g = m_mode == kModeFlat ? 0.0 : std::pow(10.0, std::fabs(gainDb) / 20.0) - 1.0;

    // The prewarped bilinear transform of (s/Q)/(s^2 + s/Q + 1), scaled by d: m_coef[0] is a1,
    // m_coef[1] a2 and m_coef[2] b0, with gain 1 at f.
    const double t = std::tan(kPi * f / fs);
    const double tq = t / qc;
    const double d = 1.0 + tq + t * t;
    m_coef[0] = 2.0 * (t * t - 1.0) / d;
    m_coef[1] = (1.0 - tq + t * t) / d;
    m_coef[2] = tq / d;
    // b0*G is the part of the band's output that depends on the current input, which the caller
    // needs to solve its cut loop for that input.
    m_directLoopGain = m_coef[2] * m_g;
}

void FILTER2PEQ::setCoefByCopy(const FILTER2PEQ *other)
{
    if (!other || other == this)
        return;
    m_order = other->m_order;
    m_mode = other->m_mode;
    m_g = other->m_g;
    m_directLoopGain = other->m_directLoopGain;
    m_coef = other->m_coef;
}

double FILTER2PEQ::cal_boost(double x) const
{
    if (m_order == 0)
        return x;
    // m_delay[3] holds b0*x[n-2], so subtracting it from b0*x forms the numerator b0(1 - z^-2)
    // with a single multiply.
    return m_coef[2] * x - m_coef[0] * m_delay[0] - m_coef[1] * m_delay[1] - m_delay[3];
}

double FILTER2PEQ::cal_cut() const
{
    if (m_order == 0)
        return 0.0;
    // The same sum as cal_boost without the b0*x term, which the caller adds once it knows the
    // loop's input.
    return -(m_coef[0] * m_delay[0] + m_coef[1] * m_delay[1] + m_delay[3]);
}

void FILTER2PEQ::dlyupdate_bpf(double x)
{
    if (m_order == 0)
        return;
    // b0*x is stored instead of x, and each slot is shifted before it is overwritten; swapping the
    // assignments would lose y[n-2] and b0*x[n-2].
    const double bx = m_coef[2] * x;
    const double y = bx - m_coef[0] * m_delay[0] - m_coef[1] * m_delay[1] - m_delay[3];
    m_delay[1] = m_delay[0];
    m_delay[0] = y;
    m_delay[3] = m_delay[2];
    m_delay[2] = bx;
}

std::complex<double> FILTER2PEQ::response_bpf(double f, double fs) const
{
    if (m_order == 0)
        return {1.0, 0.0};
    const double w = kTwoPi * f / fs;
    // zi is z^-1 on the unit circle at angle 2πf/fs.
    const std::complex<double> zi(std::cos(w), -std::sin(w));
    const std::complex<double> zi2 = zi * zi;
    return m_coef[2] * (1.0 - zi2) / (1.0 + m_coef[0] * zi + m_coef[1] * zi2);
}

double FILTER2PEQ::power_boost(double f, double fs, double G) const
{
    if (m_order == 0)
        return -100.0;
    return toDb(std::norm(1.0 + G * response_bpf(f, fs)));
}

double FILTER2PEQ::power_cut(double f, double fs, double G) const
{
    if (m_order == 0)
        return -100.0;
    const double p = std::norm(1.0 + G * response_bpf(f, fs));
    // The reciprocal is the boost's value negated in dB; a zero denominator takes the -100 floor
    // rather than dividing.
    return p > 0.0 ? toDb(1.0 / p) : -100.0;
}
