// FILTER: designs by the bilinear transform, per-sample filtering, response; the single-precision helpers.
#include "widgets/graphs/filter.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <new>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

// Rejects NaN, both infinities, zero and negative values.
bool positiveFinite(double v)
{
    return std::isfinite(v) && v > 0.0;
}

// The prewarped corner tan(pi f / fs), with f limited to the usable band. False when fs is not
// positive and finite or f is not a number: no design can be made from them.
bool prewarp(double f, double fs, double &t)
{
    if (!positiveFinite(fs) || std::isnan(f))
        return false;
    // Only NaN is refused above: a negative, too high or infinite f is moved to the nearest limit
    // of the band, so every accepted call yields a corner.
    const double r = std::clamp(f / fs, FILTER::kMinFreqFraction, FILTER::kMaxFreqFraction);
    t = std::tan(kPi * r);
    return true;
}

// Band edges as prewarped values; false unless 0 < t1 < t2 after limiting.
bool prewarpBand(double f1, double f2, double fs, double &t1, double &t2)
{
    // The short-circuit leaves t2 unset when t1 fails; equal or swapped edges, including two edges
    // clamped to the same limit, are refused.
    return prewarp(f1, fs, t1) && prewarp(f2, fs, t2) && t1 < t2;
}

// The Chebyshev pole of index k (odd) of an order-n prototype with parameter mu.
struct ChebPole
{
    double theta, sigma, p;
};

// theta = k·pi/(2n); sigma is the negative real part and p the squared magnitude of the pole. For
// example, n = 2 and k = 1 give theta = pi/4, sigma = −0.707·sinh(mu) and omega = 0.707·cosh(mu).
ChebPole chebPole(long k, long n, double mu)
{
    const double theta = static_cast<double>(k) * kPi / (2.0 * static_cast<double>(n));
    const double sigma = -std::sinh(mu) * std::sin(theta);
    const double omega = std::cosh(mu) * std::cos(theta);
    return {theta, sigma, sigma * sigma + omega * omega};
}

// Ripple r dB of a type I design: eps, or 0 when r cannot give one.
double chebEpsilon(double rippleDb)
{
    if (!positiveFinite(rippleDb))
        return 0.0;
    // For example, 1 dB gives sqrt(1.2589 − 1) ≈ 0.509.
    return std::sqrt(std::pow(10.0, rippleDb / 10.0) - 1.0);
}

// u of a type II design with stop band 96 - sb/10 dB, or 0 when that is not above 0 dB.
double chebStopU(double sb)
{
    // sb is in tenths of a dB of reduction from 96 dB: sb = 360 gives a = 60 dB and u ≈ 1000. From
    // sb = 960 upward, a is not positive and the design is refused.
    const double a = 96.0 - sb / 10.0;
    if (!positiveFinite(a))
        return 0.0;
    return std::sqrt(std::pow(10.0, a / 10.0) - 1.0);
}

// For n = 2, j = 0: theta = 3pi/4, so beta = 2·0.707 ≈ 1.414, the familiar s² + 1.414 s + 1.
double butterworthBeta(long j, long n)
{
    const double theta = static_cast<double>(n + 1 + 2 * j) * kPi / (2.0 * static_cast<double>(n));
    return -2.0 * std::cos(theta);
}

bool gainUsable(double g)
{
    // Only the gain is tested here; NaN and both infinities are refused.
    return std::isfinite(g);
}

} // namespace

// getFSid returns an index into this order of rates.
const float validFS[4] = {44100.0f, 48000.0f, 88200.0f, 96000.0f};

namespace {
// 2^(i - 16) for i = 0 ... 16, read by ExpLinCoef.
const float kPow2Table[17] = {
    1.0f / 65536, 1.0f / 32768, 1.0f / 16384, 1.0f / 8192, 1.0f / 4096, 1.0f / 2048,
    1.0f / 1024,  1.0f / 512,   1.0f / 256,   1.0f / 128,  1.0f / 64,   1.0f / 32,
    1.0f / 16,    1.0f / 8,     1.0f / 4,     1.0f / 2,    1.0f};
} // namespace

FILTER::FILTER()
{
    // The default is one biquad section and no first-order stage.
    setOrder(2);
}

FILTER::FILTER(long n)
{
    // An n outside 0 ... kMaxOrder is stored as order 0.
    setOrder(n);
}

FILTER::~FILTER() = default;

void FILTER::setOrder(long n)
{
    // Both arrays are released first, so even a refused order loses the previous design; m_b0,
    // m_b1 and m_f are left as they were until clear().
    m_delay.reset();
    m_coef.reset();
    if (n < 0 || n > kMaxOrder)
        n = 0;
    // The even part becomes biquads: each has 5 coefficients and 4 delay words. The remainder
    // m_odd is 0 or 1 and uses the scalar first-order stage. For example, n = 5 gives 2 sections,
    // 10 coefficients, 8 delay words and m_odd = 1.
    const std::int32_t even = static_cast<std::int32_t>(2 * (n / 2));
    if (even > 0) {
        m_delay.reset(new (std::nothrow) double[2 * even]());
        m_coef.reset(new (std::nothrow) double[(even / 2) * 5]());
        if (!m_delay || !m_coef) {
            // Without its arrays the object is an order-0 filter until a later setOrder succeeds.
            m_delay.reset();
            m_coef.reset();
            m_even = m_odd = m_order = 0;
            return;
        }
    }
    m_even = even;
    m_odd = static_cast<std::int32_t>(n) - even;
    m_order = static_cast<std::int32_t>(n);
}

void FILTER::clear()
{
    // With all coefficients zero, every stage outputs 0, so a cleared filter of nonzero order
    // produces silence rather than passing the input. Order 0 still returns x.
    if (m_even != 0) {
        std::fill_n(m_coef.get(), (m_even / 2) * 5, 0.0);
        std::fill_n(m_delay.get(), 2 * m_even, 0.0);
    }
    m_b0 = m_b1 = m_f = 0.0;
    m_x1 = m_y1 = 0.0;
}

void FILTER::clearDelay()
{
    setDelay(0.0);
}

void FILTER::setDelay(double v)
{
    // Every stored past input and output of each section, and of the first-order stage, takes the
    // value v.
    if (m_even != 0)
        std::fill_n(m_delay.get(), 2 * m_even, v);
    m_x1 = m_y1 = v;
}

double FILTER::cal(double x)
{
    // Runs every biquad and then the first-order stage.
    return cal(static_cast<long>(m_even), x);
}

double FILTER::cal(long x)
{
    // Here the long is a sample value, not a section count: it is converted and filtered by all
    // stages.
    return cal(static_cast<double>(x));
}

double FILTER::cal(long m, double x)
{
    // m counts orders and is clamped to 0 ... m_even, so only the first m/2 biquads run. For
    // example, m = 3 with m_even = 4 runs one section. The first-order stage runs in every case.
    // With no stages at all, the input is returned unchanged.
    const long sections = std::clamp(m, 0L, static_cast<long>(m_even)) / 2;
    double y = x;
    for (long k = 0; k < sections; ++k) {
        const double *c = m_coef.get() + 5 * k;
        double *d = m_delay.get() + 4 * k;
        // Delay layout: d[0], d[1] hold the last two inputs and d[2], d[3] the last two outputs.
        // c[3] and c[4] are added, so setSection stores them already negated.
        y = c[0] * x + c[1] * d[0] + c[2] * d[1] + c[3] * d[2] + c[4] * d[3];
        d[1] = d[0];
        d[0] = x;
        d[3] = d[2];
        d[2] = y;
        x = y;
    }
    if (m_odd != 0) {
        y = m_b0 * x + m_b1 * m_x1 + m_f * m_y1;
        m_x1 = x;
        m_y1 = y;
    }
    return y;
}

double FILTER::power(double f, double fs) const
{
    // fs is not checked: fs = 0 makes w infinite, the response NaN, and the result the −100 floor.
    const double w = kTwoPi * f / fs;
    const std::complex<double> zi(std::cos(w), -std::sin(w));
    const std::complex<double> zi2 = zi * zi;
    std::complex<double> h(1.0, 0.0);
    for (int k = 0; k < m_even / 2; ++k) {
        const double *c = m_coef.get() + 5 * k;
        // The denominator uses 1 − c3·z⁻¹ − c4·z⁻², matching the added feedback terms in cal.
        h *= (c[0] + c[1] * zi + c[2] * zi2) / (1.0 - c[3] * zi - c[4] * zi2);
    }
    if (m_odd != 0)
        h *= (m_b0 + m_b1 * zi) / (1.0 - m_f * zi);
    const double p = std::norm(h);
    // Written so that a response that is not a number also takes the floor.
    if (!(p > 0.0))
        return -100.0;
    // The result is in dB of |H|². For example, a magnitude of 2 gives p = 4, about 6.02 dB.
    return 10.0 * std::log10(p);
}

double FILTER::phase(double f, double fs) const
{
    const double w = kTwoPi * f / fs;
    const std::complex<double> zi(std::cos(w), -std::sin(w));
    const std::complex<double> zi2 = zi * zi;
    std::complex<double> h(1.0, 0.0);
    // Only the biquad sections are multiplied here; the first-order stage does not enter the
    // phase.
    for (int k = 0; k < m_even / 2; ++k) {
        const double *c = m_coef.get() + 5 * k;
        h *= (c[0] + c[1] * zi + c[2] * zi2) / (1.0 - c[3] * zi - c[4] * zi2);
    }
    // The phase is in radians, within −pi ... pi.
    const double a = std::arg(h);
    return std::isnan(a) ? 0.0 : a;
}

bool FILTER::fitOrder(long n)
{
    if (n < 0 || n > kMaxOrder)
        return false;
    // Reallocation and clearing happen only when the order changes. A redesign at the same order
    // keeps the delay state, so coefficients can be changed while audio is running without zeroing
    // the history.
    if (n != m_order) {
        setOrder(n);
        clear();
        // setOrder falls back to order 0 when allocation fails, so this detects it.
        if (m_order != n)
            return false;
    }
    return true;
}

void FILTER::setSection(int k, double na, double nb, double nc, double da, double db, double dc)
{
    // This is the bilinear transform with s = (1 − z⁻¹)/(1 + z⁻¹) of (na s² + nb s + nc)/(da s² +
    // db s + dc). The designs pass their corners as t = tan(pi f/fs). d0 is not checked for zero.
    const double d0 = da + db + dc;
    const double d1 = 2.0 * (dc - da);
    const double d2 = da - db + dc;
    double *c = m_coef.get() + 5 * k;
    // The constant term nc enters c[1] with a plus sign and the s² term na with a minus sign.
    c[0] = (na + nb + nc) / d0;
    c[1] = 2.0 * (nc - na) / d0;
    c[2] = (na - nb + nc) / d0;
    // The feedback terms are stored negated so that cal can add them.
    c[3] = -d1 / d0;
    c[4] = -d2 / d0;
}

// This is the same transform for (na s + nb)/(da s + db). For example, (1, 0, 1, t) is the
// high-pass s/(s + t) and (0, t, 1, t) the low-pass t/(s + t).
void FILTER::setFirstOrder(double na, double nb, double da, double db)
{
    const double d0 = da + db;
    m_b0 = (na + nb) / d0;
    m_b1 = (nb - na) / d0;
    m_f = -(db - da) / d0;
}

// A first-order shelf written into section 0 with c2 = c4 = 0.
static void linearSection(double *c, double na, double nb, double da, double db)
{
    // The caller must already hold an order-2 filter; every shelf calls fitOrder(2) first.
    const double d0 = da + db;
    c[0] = (na + nb) / d0;
    c[1] = (nb - na) / d0;
    c[2] = 0.0;
    c[3] = -(db - da) / d0;
    c[4] = 0.0;
}

// Scales only the feed-forward terms of section k, changing its gain without moving any pole.
void FILTER::scaleNumerator(int k, double g)
{
    double *c = m_coef.get() + 5 * k;
    c[0] *= g;
    c[1] *= g;
    c[2] *= g;
}

// ---- peaking ----

void FILTER::setCoefPDFPQ(double f, double fs, double gainDb, double q)
{
    double t;
    if (!prewarp(f, fs, t) || !gainUsable(gainDb) || !positiveFinite(q) || !fitOrder(2))
        return;
    // Boost (s² + v·t/q·s + t²)/(s² + t/q·s + t²) has gain v at s = jt. A cut swaps numerator and
    // denominator, so it exactly mirrors the boost.
    const double v = std::pow(10.0, std::fabs(gainDb) / 20.0);
    if (gainDb >= 0.0)
        setSection(0, 1.0, v * t / q, t * t, 1.0, t / q, t * t);
    else
        setSection(0, 1.0, t / q, t * t, 1.0, v * t / q, t * t);
}

void FILTER::setCoef(double f, double fs, double gainDb, double q)
{
    setCoefPDFPQ(f, fs, gainDb, q);
}

void FILTER::setCoefPDFCQ(double f, double fs, double gainDb, double q)
{
    double t;
    if (!prewarp(f, fs, t) || !gainUsable(gainDb) || !positiveFinite(q) || !fitOrder(2))
        return;
    // Here the gain narrows the denominator bandwidth to t/(q·v) while the numerator keeps t/q.
    // The ratio at the centre is still v, but the boost and cut shapes are no longer mirrors.
    const double v = std::pow(10.0, std::fabs(gainDb) / 20.0);
    if (gainDb >= 0.0)
        setSection(0, 1.0, t / q, t * t, 1.0, t / (q * v), t * t);
    else
        setSection(0, 1.0, t / (q * v), t * t, 1.0, t / q, t * t);
}

// ---- first-order shelves ----

void FILTER::setCoefLOWS_A(double f, double gainDb, double fs)
{
    double t;
    if (!prewarp(f, fs, t) || !gainUsable(gainDb) || !fitOrder(2))
        return;
    // Boost (s + v·t)/(s + t) has DC gain v and high-frequency gain 1. A cut is the reciprocal,
    // with its pole moved to v·t.
    const double v = std::pow(10.0, std::fabs(gainDb) / 20.0);
    if (gainDb >= 0.0)
        linearSection(m_coef.get(), 1.0, v * t, 1.0, t);
    else
        linearSection(m_coef.get(), 1.0, t, 1.0, v * t);
}

void FILTER::setCoefLOWS_B(double f, double gainDb, double fs)
{
    double t;
    if (!prewarp(f, fs, t) || !gainUsable(gainDb) || !fitOrder(2))
        return;
    // The gain keeps its sign here, so v < 1 for a cut. Boost (s + t)/(s + t/v) gives DC gain v
    // with the pole at t/v; a cut (s + v·t)/(s + t) gives DC gain v with the pole at t.
    const double v = std::pow(10.0, gainDb / 20.0);
    if (gainDb >= 0.0)
        linearSection(m_coef.get(), v, v * t, v, t);
    else
        linearSection(m_coef.get(), 1.0, v * t, 1.0, t);
}

void FILTER::setCoefLOWS(double f, double gainDb, double fs)
{
    setCoefLOWS_B(f, gainDb, fs);
}

void FILTER::setCoefLOWS(double f, double gainDb, double fs, short kind)
{
    if (kind == 1)
        setCoefLOWS_B(f, gainDb, fs);
    else
        setCoefLOWS_A(f, gainDb, fs);
}

void FILTER::setCoefHIGS_A(double f, double gainDb, double fs)
{
    double t;
    if (!prewarp(f, fs, t) || !gainUsable(gainDb) || !fitOrder(2))
        return;
    // The gain keeps its sign. Both branches have DC gain 1 and high-frequency gain v; the cut
    // moves the pole to v·t.
    const double v = std::pow(10.0, gainDb / 20.0);
    if (gainDb >= 0.0)
        linearSection(m_coef.get(), v, t, 1.0, t);
    else
        linearSection(m_coef.get(), v, v * t, 1.0, v * t);
}

void FILTER::setCoefHIGS_B(double f, double gainDb, double fs)
{
    double t;
    if (!prewarp(f, fs, t) || !gainUsable(gainDb) || !fitOrder(2))
        return;
    // Boost (v s + v t)/(s + v t) gives high-frequency gain v. A cut (s/v + t)/(s + t) gives 1/v.
    // Both have DC gain 1.
    const double v = std::pow(10.0, std::fabs(gainDb) / 20.0);
    if (gainDb >= 0.0)
        linearSection(m_coef.get(), v, v * t, 1.0, v * t);
    else
        linearSection(m_coef.get(), 1.0 / v, t, 1.0, t);
}

void FILTER::setCoefHIGS(double f, double gainDb, double fs)
{
    setCoefHIGS_B(f, gainDb, fs);
}

void FILTER::setCoefHIGS(double f, double gainDb, double fs, short kind)
{
    if (kind == 1)
        setCoefHIGS_B(f, gainDb, fs);
    else
        setCoefHIGS_A(f, gainDb, fs);
}

// ---- second-order shelves ----

void FILTER::setCoefLOWS_2A(double f, double gainDb, double fs)
{
    double t;
    if (!prewarp(f, fs, t) || !gainUsable(gainDb) || !fitOrder(2))
        return;
    const double v = std::pow(10.0, std::fabs(gainDb) / 20.0);
    // Boost (s² + √(2v)·t·s + v·t²)/(s² + √2·t·s + t²) has DC gain v and high-frequency gain 1. A
    // cut is its reciprocal.
    const double r2 = std::sqrt(2.0), r2v = std::sqrt(2.0 * v);
    if (gainDb >= 0.0)
        setSection(0, 1.0, r2v * t, v * t * t, 1.0, r2 * t, t * t);
    else
        setSection(0, 1.0, r2 * t, t * t, 1.0, r2v * t, v * t * t);
}

void FILTER::setCoefLOWS_2B(double f, double gainDb, double fs)
{
    double t;
    if (!prewarp(f, fs, t) || !gainUsable(gainDb) || !fitOrder(2))
        return;
    const double v = std::pow(10.0, std::fabs(gainDb) / 20.0);
    // The boost denominator corner is t/√v, below the numerator's t, with DC gain v. A cut swaps
    // the two.
    const double r2 = std::sqrt(2.0), r2v = std::sqrt(2.0 / v);
    if (gainDb >= 0.0)
        setSection(0, 1.0, r2 * t, t * t, 1.0, r2v * t, t * t / v);
    else
        setSection(0, 1.0, r2v * t, t * t / v, 1.0, r2 * t, t * t);
}

void FILTER::setCoefLOWS_2(double f, double gainDb, double fs)
{
    setCoefLOWS_2B(f, gainDb, fs);
}

void FILTER::setCoefLOWS_2(double f, double gainDb, double fs, short kind)
{
    if (kind == 1)
        setCoefLOWS_2B(f, gainDb, fs);
    else
        setCoefLOWS_2A(f, gainDb, fs);
}

void FILTER::setCoefHIGS_2A(double f, double gainDb, double fs)
{
    double t;
    if (!prewarp(f, fs, t) || !gainUsable(gainDb) || !fitOrder(2))
        return;
    const double v = std::pow(10.0, std::fabs(gainDb) / 20.0);
    // Boost (v s² + √(2v)·t·s + t²)/(s² + √2·t·s + t²) has high-frequency gain v and DC gain 1.
    const double r2 = std::sqrt(2.0), r2v = std::sqrt(2.0 * v);
    if (gainDb >= 0.0)
        setSection(0, v, r2v * t, t * t, 1.0, r2 * t, t * t);
    else
        setSection(0, 1.0, r2 * t, t * t, v, r2v * t, t * t);
}

void FILTER::setCoefHIGS_2B(double f, double gainDb, double fs)
{
    double t;
    if (!prewarp(f, fs, t) || !gainUsable(gainDb) || !fitOrder(2))
        return;
    const double v = std::pow(10.0, std::fabs(gainDb) / 20.0);
    // The boost has high-frequency gain v and DC gain (v·t²)/(v·t²) = 1; its poles sit at corner
    // √v·t. A cut swaps numerator and denominator.
    const double r2 = std::sqrt(2.0), r2v = std::sqrt(2.0 * v);
    if (gainDb >= 0.0)
        setSection(0, v, v * r2 * t, v * t * t, 1.0, r2v * t, v * t * t);
    else
        setSection(0, 1.0, r2v * t, v * t * t, v, v * r2 * t, v * t * t);
}

void FILTER::setCoefHIGS_2(double f, double gainDb, double fs)
{
    setCoefHIGS_2B(f, gainDb, fs);
}

void FILTER::setCoefHIGS_2(double f, double gainDb, double fs, short kind)
{
    if (kind == 1)
        setCoefHIGS_2B(f, gainDb, fs);
    else
        setCoefHIGS_2A(f, gainDb, fs);
}

// ---- high-pass and low-pass ----

void FILTER::designButterworth(long n, double f, double fs, bool highPass)
{
    double t;
    // n = 0 leaves an order-0 filter that passes the input.
    if (!prewarp(f, fs, t) || !fitOrder(n))
        return;
    const long m = n / 2;
    for (long j = 0; j < m; ++j) {
        const double b = butterworthBeta(j, n) * t;
        if (highPass)
            setSection(static_cast<int>(j), 1.0, 0.0, 0.0, 1.0, b, t * t);
        else
            setSection(static_cast<int>(j), 0.0, 0.0, t * t, 1.0, b, t * t);
    }
    // An odd order adds one real pole at t through the first-order stage.
    if (n % 2 != 0) {
        if (highPass)
            setFirstOrder(1.0, 0.0, 1.0, t);
        else
            setFirstOrder(0.0, t, 1.0, t);
    }
}

void FILTER::designChebyshev1(long n, double f, double rippleDb, double fs, bool highPass)
{
    double t;
    const double eps = chebEpsilon(rippleDb);
    // fitOrder runs before the n == 0 test, so n = 0 still resets the filter to order 0.
    if (!prewarp(f, fs, t) || eps <= 0.0 || !fitOrder(n) || n == 0)
        return;
    // mu = asinh(1/eps)/n. Each pole pair k = 1, 3, ... fills section (k − 1)/2. The low-pass
    // sections have DC gain p·t²/(p·t²) = 1, and the high-pass uses the reciprocal pole.
    const double mu = std::log(1.0 / eps + std::sqrt(1.0 / (eps * eps) + 1.0)) / static_cast<double>(n);
    const double sh = std::sinh(mu);
    for (long k = 1; k <= n - 1; k += 2) {
        const ChebPole pole = chebPole(k, n, mu);
        const int section = static_cast<int>((k - 1) / 2);
        if (highPass)
            setSection(section, 1.0, 0.0, 0.0, 1.0, -(2.0 * pole.sigma / pole.p) * t, t * t / pole.p);
        else
            setSection(section, 0.0, 0.0, pole.p * t * t, 1.0, -2.0 * pole.sigma * t, pole.p * t * t);
    }
    if (n % 2 != 0) {
        if (highPass)
            setFirstOrder(1.0, 0.0, 1.0, t / sh);
        else
            setFirstOrder(0.0, sh * t, 1.0, sh * t);
    } else {
        scaleNumerator(0, 1.0 / std::sqrt(1.0 + eps * eps));
    }
}

void FILTER::designChebyshev2(long n, double f, double sb, double fs, bool highPass)
{
    double t;
    const double u = chebStopU(sb);
    if (!prewarp(f, fs, t) || u <= 0.0 || !fitOrder(n) || n == 0)
        return;
    // mu = asinh(u)/n. The zeros at cos²(theta) (high-pass) or 1/cos²(theta) (low-pass) set the
    // stop band.
    const double mu = std::log(u + std::sqrt(u * u + 1.0)) / static_cast<double>(n);
    const double sh = std::sinh(mu);
    for (long k = 1; k <= n - 1; k += 2) {
        const ChebPole pole = chebPole(k, n, mu);
        const double cos2 = std::cos(pole.theta) * std::cos(pole.theta);
        const int section = static_cast<int>((k - 1) / 2);
        if (highPass) {
            setSection(section, 1.0, 0.0, cos2 * t * t, 1.0, -2.0 * pole.sigma * t, pole.p * t * t);
        } else {
            const double w = 1.0 / cos2;
            // g makes the low-pass DC gain g·w·t²/(t²/p) = 1.
            const double g = 1.0 / (pole.p * w);
            setSection(section, g, 0.0, g * w * t * t, 1.0, -(2.0 * pole.sigma / pole.p) * t, t * t / pole.p);
        }
    }
    if (n % 2 != 0) {
        if (highPass)
            setFirstOrder(1.0, 0.0, 1.0, t * sh);
        else
            setFirstOrder(0.0, t / sh, 1.0, t / sh);
    }
}

void FILTER::setCoefHPF(double f, double fs)
{
    designButterworth(2, f, fs, true);
}

void FILTER::setCoefHPF(long n, double f, double fs)
{
    designButterworth(n, f, fs, true);
}

void FILTER::setCoefHPFChev(long n, double f, double rippleDb, double fs)
{
    designChebyshev1(n, f, rippleDb, fs, true);
}

void FILTER::setCoefHPFIChev(long n, double f, double sb, double fs)
{
    designChebyshev2(n, f, sb, fs, true);
}

void FILTER::setCoefLPF(double f, double fs)
{
    designButterworth(2, f, fs, false);
}

void FILTER::setCoefLPF(long n, double f, double fs)
{
    designButterworth(n, f, fs, false);
}

void FILTER::setCoefLPFChev(long n, double f, double rippleDb, double fs)
{
    designChebyshev1(n, f, rippleDb, fs, false);
}

void FILTER::setCoefLPFIChev(long n, double f, double sb, double fs)
{
    designChebyshev2(n, f, sb, fs, false);
}

void FILTER::setCoefLPFQfct(double f, double q, double fs)
{
    double t;
    if (!prewarp(f, fs, t) || !positiveFinite(q) || !fitOrder(2))
        return;
    // Numerator t², so the gain at DC is 1 and at the corner is q.
    setSection(0, 0.0, 0.0, t * t, 1.0, t / q, t * t);
}

void FILTER::setCoefBPFQfct(double f, double q, double fs)
{
    double t;
    if (!prewarp(f, fs, t) || !positiveFinite(q) || !fitOrder(2))
        return;
    // Numerator t·s: at s = jt the gain is q, not 1.
    setSection(0, 0.0, t, 0.0, 1.0, t / q, t * t);
}

void FILTER::setCoefBPF_Q(double f, double q, double fs)
{
    double t;
    if (!prewarp(f, fs, t) || !positiveFinite(q) || !fitOrder(2))
        return;
    // Numerator (t/q)·s equals the s-term of the denominator, so the peak gain at the centre is 1
    // whatever q is.
    setSection(0, 0.0, t / q, 0.0, 1.0, t / q, t * t);
}

// ---- band-pass and band-stop ----

void FILTER::BpfCoefTrans(double b, double c, double w1, double w2,
                          double &B1, double &C1, double &B2, double &C2)
{
    // Splits a prototype pair s² + b·s + c under the low-pass-to-band-pass map into two sections
    // s² + B·s + C about the geometric centre w0. For example, b = √2, c = 1, w1 = 1, w2 = 4 give
    // B1 ≈ 3.21, C1 ≈ 12.39, B2 ≈ 1.04, C2 ≈ 1.29, with C1·C2 = w0⁴ = 16.
    const double w0 = std::sqrt(w1 * w2);
    const double rho = (w2 - w1) / w0;
    const double alpha = b * rho / 2.0;
    // A real-pole pair (b² > 4c) is clamped to beta = 0, which treats it as a double pole.
    const double beta = rho * std::sqrt(std::max(0.0, 4.0 * c - b * b)) / 2.0;
    const double s = beta * beta + 4.0 - alpha * alpha;
    const double r = std::sqrt(s / 2.0 + std::sqrt(s * s / 4.0 + alpha * alpha * beta * beta));
    const double delta = alpha * beta / r;
    B1 = w0 * (alpha + delta);
    C1 = w0 * w0 * ((alpha + delta) * (alpha + delta) + (beta + r) * (beta + r)) / 4.0;
    B2 = w0 * (alpha - delta);
    C2 = w0 * w0 * ((alpha - delta) * (alpha - delta) + (beta - r) * (beta - r)) / 4.0;
}

void FILTER::BuboCoefTrans(double w1, double w2, double z, double &Z1, double &Z2)
{
    // Maps a prototype zero at s² + z to two band zeros with Z1·Z2 = (w1·w2)².
    const double q = 2.0 * w1 * w2 / ((w2 - w1) * (w2 - w1));
    const double a = std::sqrt(z + 2.0 * q);
    const double sz = std::sqrt(z);
    const double u = (a + sz) / 2.0;
    const double v = (a - sz) / 2.0;
    Z1 = u * w1 * w2 / v;
    Z2 = v * w1 * w2 / u;
}

void FILTER::designBand(long n, double f1, double f2, double param, double fs, Band kind, bool stop)
{
    double t1, t2;
    // n is the prototype order; the filter gets order 2n, so n is limited to kMaxOrder/2.
    if (!prewarpBand(f1, f2, fs, t1, t2) || n < 0 || n > kMaxOrder / 2)
        return;
    double eps = 0.0, mu = 0.0;
    if (kind == Band::Cheb1) {
        eps = chebEpsilon(param);
        if (eps <= 0.0)
            return;
        if (n > 0)
            mu = std::log(1.0 / eps + std::sqrt(1.0 / (eps * eps) + 1.0)) / static_cast<double>(n);
    } else if (kind == Band::Cheb2) {
        const double u = chebStopU(param);
        if (u <= 0.0)
            return;
        if (n > 0)
            mu = std::log(u + std::sqrt(u * u + 1.0)) / static_cast<double>(n);
    }
    // The parameters are checked before this, so a refused design leaves the previous one in
    // place.
    if (!fitOrder(2 * n))
        return;

    const double bw = t2 - t1;
    const double w02 = t1 * t2;
    // Each complex pair i fills sections 2i and 2i + 1; an odd n adds one more section at 2m. For
    // example, n = 3 uses sections 0, 1 and 2 of an order-6 filter.
    const long m = n / 2;
    for (long i = 0; i < m; ++i) {
        // The prototype pole pair s^2 + b s + c, already in the form the band transform takes.
        double b = 0.0, c = 1.0, theta = 0.0, p = 1.0;
        if (kind == Band::Butterworth) {
            b = butterworthBeta(i, n);
        } else {
            const ChebPole pole = chebPole(2 * i + 1, n, mu);
            theta = pole.theta;
            p = pole.p;
            const bool direct = (kind == Band::Cheb1) != stop; // BPF type I, BEF type II
            b = direct ? -2.0 * pole.sigma : -2.0 * pole.sigma / pole.p;
            c = direct ? pole.p : 1.0 / pole.p;
        }
        double B1, C1, B2, C2;
        BpfCoefTrans(b, c, t1, t2, B1, C1, B2, C2);
        const int s0 = static_cast<int>(2 * i), s1 = s0 + 1;
        if (kind == Band::Cheb2) {
            const double cos2 = std::cos(theta) * std::cos(theta);
            double Z1, Z2;
            if (stop) {
                BuboCoefTrans(t1, t2, cos2, Z1, Z2);
                setSection(s0, 1.0, 0.0, Z1, 1.0, B1, C1);
            } else {
                const double w = 1.0 / cos2;
                BuboCoefTrans(t1, t2, w, Z1, Z2);
                const double g = 1.0 / (p * w);
                setSection(s0, g, 0.0, g * Z1, 1.0, B1, C1);
            }
            setSection(s1, 1.0, 0.0, Z2, 1.0, B2, C2);
        } else if (stop) {
            setSection(s0, 1.0, 0.0, w02, 1.0, B1, C1);
            setSection(s1, 1.0, 0.0, w02, 1.0, B2, C2);
        } else {
            // The numerator s² factors are shared between the two sections: bw² (times p for type
            // I) and 1, giving the pair its unit passband scale.
            setSection(s0, 0.0, bw * bw * (kind == Band::Cheb1 ? p : 1.0), 0.0, 1.0, B1, C1);
            setSection(s1, 0.0, 1.0, 0.0, 1.0, B2, C2);
        }
    }
    if (n % 2 != 0) {
        // The real prototype pole s + a: a = 1, sinh(mu) or 1/sinh(mu).
        const double a = kind == Band::Butterworth ? 1.0
                       : kind == Band::Cheb1       ? std::sinh(mu)
                                                   : 1.0 / std::sinh(mu);
        const int s = static_cast<int>(2 * m);
        if (stop)
            setSection(s, 1.0, 0.0, w02, 1.0, bw / a, w02);
        else
            setSection(s, 0.0, a * bw, 0.0, 1.0, a * bw, w02);
    } else if (kind == Band::Cheb1 && n > 0) {
        // This is the same even-order ripple scaling as in designChebyshev1.
        scaleNumerator(0, 1.0 / std::sqrt(1.0 + eps * eps));
    }
}

void FILTER::setCoefBPF(long n, double f1, double f2, double fs)
{
    designBand(n, f1, f2, 0.0, fs, Band::Butterworth, false);
}

void FILTER::setCoefBPFChev(long n, double f1, double f2, double rippleDb, double fs)
{
    designBand(n, f1, f2, rippleDb, fs, Band::Cheb1, false);
}

void FILTER::setCoefBPFIChev(long n, double f1, double f2, double sb, double fs)
{
    designBand(n, f1, f2, sb, fs, Band::Cheb2, false);
}

void FILTER::setCoefBEF(long n, double f1, double f2, double fs)
{
    designBand(n, f1, f2, 0.0, fs, Band::Butterworth, true);
}

void FILTER::setCoefBEFChev(long n, double f1, double f2, double rippleDb, double fs)
{
    designBand(n, f1, f2, rippleDb, fs, Band::Cheb1, true);
}

void FILTER::setCoefBEFIChev(long n, double f1, double f2, double sb, double fs)
{
    designBand(n, f1, f2, sb, fs, Band::Cheb2, true);
}

// ---- one-pole smoothers ----

void FILTER::setDcfLPF(double a)
{
    // fitOrder(1) leaves no biquads, only the first-order stage, so y = a·x + (1 − a)·y1. a = 1
    // passes the input, a = 0 holds the last output, and the DC gain is 1.
    if (std::isnan(a) || !fitOrder(1))
        return;
    m_b0 = a;
    m_b1 = 0.0;
    m_f = 1.0 - a;
}

void FILTER::setDcfLPF(double f, double fs)
{
    if (!positiveFinite(fs) || std::isnan(f))
        return;
    // A negative f is treated as 0, giving a = 0. For example, 100 Hz at 48000 gives a ≈ 1 −
    // e^(−0.01309) ≈ 0.0130.
    setDcfLPF(1.0 - std::exp(-kTwoPi * std::max(f, 0.0) / fs));
}

void FILTER::setDcfHPF(double a)
{
    if (std::isnan(a) || !fitOrder(1))
        return;
    // b0 = −b1, so the DC gain is 0: y = (1 − a/2)·(x − x1 + y1).
    m_b0 = 1.0 - a / 2.0;
    m_b1 = a / 2.0 - 1.0;
    m_f = 1.0 - a / 2.0;
}

void FILTER::setDcfHPF(double f, double fs)
{
    if (!positiveFinite(fs) || std::isnan(f))
        return;
    setDcfHPF(1.0 - std::exp(-kTwoPi * std::max(f, 0.0) / fs));
}

// ---- single-precision helpers ----

float float2lin(float x, float lo, float hi)
{
    // x is not limited, so values outside 0 ... 1 extrapolate beyond lo ... hi.
    return lo + (hi - lo) * x;
}

int float2int(float x, int n)
{
    // Truncates toward zero and saturates at the int range, then caps the result at n − 1. For
    // example, x = 1 and n = 10 give 9, and x = 0.55 gives 5. There is no lower cap, so negative x
    // below −1/n gives negative results.
    const float v = x * static_cast<float>(n);
    if (std::isnan(v))
        return 0;
    int i;
    if (v >= 2147483648.0f)
        i = std::numeric_limits<int>::max();
    else if (v <= -2147483648.0f)
        i = std::numeric_limits<int>::min();
    else
        i = static_cast<int>(v);
    return std::min(n - 1, i);
}

float float2expz(float x, float r)
{
    // r = 0 would make the formula 0/0; x itself is the linear case.
    if (r == 0.0f)
        return x;
    // The curve gives 0 at x = 0 and 1 at x = 1. For example, r = 40 and x = 0.5 give v = 0.01, p
    // = 0.1, and a result of about 0.0909.
    const float v = static_cast<float>(std::pow(10.0f, -r / 20.0f));
    const float p = static_cast<float>(std::pow(10.0f, r * (x - 1.0f) / 20.0f));
    return (p - v) / (1.0f - v);
}

float ExpLinCoef(float x)
{
    float v;
    // NaN and negative x take 0, and x above 1 takes 16, so i always indexes 0 ... 16 and i = 16
    // always has r = 0.
    if (!(x >= 0.0f))
        v = 0.0f;
    else if (x > 1.0f)
        v = 16.0f;
    else
        v = 16.0f * x;
    const int i = static_cast<int>(v);
    const float r = v - static_cast<float>(i);
    // Linear interpolation between powers of two of 2^(16x − 16). For example, x = 1 gives 1, x =
    // 0.5 gives 1/256, and x = 0.53125 gives 1.5/256 against the exact value of about 1.414/256.
    return kPow2Table[i] * (1.0f + r);
}

int getFSid(float fs)
{
    // The boundaries are the geometric means of neighbouring validFS rates, so the nearest rate on
    // a log scale wins. For example, b1 ≈ 46009, so 47000 returns 1. They are computed once, at
    // first call.
    static const double b1 = std::sqrt(44100.0 * 48000.0);
    static const double b2 = std::sqrt(48000.0 * 88200.0);
    static const double b3 = std::sqrt(88200.0 * 96000.0);
    const double v = fs;
    if (v < b1)
        return 0;
    if (v < b2)
        return 1;
    if (v < b3)
        return 2;
    // This is also reached by any rate above b3 and by NaN, since every comparison with NaN is
    // false.
    return 3;
}
