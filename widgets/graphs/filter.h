// FILTER: a cascade of biquads and one first-order section, its designs, per-sample filtering and response; the single-precision helpers beside it.
#pragma once

#include "widgets/widgets_global.h"

#include <cstdint>
#include <memory>

// A general IIR filter in double precision: E/2 second-order sections followed, for an odd
// order, by one first-order section. Designed with the bilinear transform and prewarping.
//
// Not thread-safe: one thread uses an object at a time. cal() allocates nothing; only a design
// that changes the order (or setOrder) allocates.
//
// Design arguments are checked. Frequencies are limited to kMinFreqFraction ... kMaxFreqFraction
// of the sample rate, so a corner at or above half the sample rate gives the filter nearest to it
// instead of an unstable one. A design whose arguments cannot give a filter at all (a sample rate
// or Q that is not positive and finite, a frequency or gain that is not a number, band edges
// that are not f1 < f2 after limiting, a Chebyshev ripple that is not positive, a stop band of
// 0 dB or less, an order above kMaxOrder) changes nothing: coefficients, order and delays stay.
class KALO_WIDGETS_EXPORT FILTER
{
public:
    static constexpr long kMaxOrder = 128;
    static constexpr double kMinFreqFraction = 1e-6;
    static constexpr double kMaxFreqFraction = 0.4999;

    FILTER();                  // order 2, all zero
    explicit FILTER(long n);   // order n, all zero
    ~FILTER();

    // Releases both arrays and makes them for order n, zeroed; the first-order fields stay.
    // An order below 0 or above kMaxOrder, or a failed allocation, leaves order 0 (no
    // second-order section, no first-order section: the filter passes its input and reports 0 dB).
    void setOrder(long n);
    long order() const { return m_order; }

    void clear();       // coefficients and delays of every section to 0
    void clearDelay();  // delays to 0, coefficients stay
    void setDelay(double v);

    // One sample through all sections; returns the output.
    double cal(double x);
    double cal(long x);
    // One sample through the first m/2 second-order sections (m limited to 0 ... E), then through
    // the first-order section when the order is odd.
    double cal(long m, double x);

    // |H|^2 in dB at f; -100.0 when |H|^2 is not positive (or not a number).
    double power(double f, double fs) const;
    // Phase in radians (-pi, pi] of the second-order sections only (the first-order one is left out).
    double phase(double f, double fs) const;

    // Peaking: gain V (boost) or 1/V (cut) at f, 1 far from it.
    void setCoefPDFPQ(double f, double fs, double gainDb, double q);
    void setCoef(double f, double fs, double gainDb, double q); // same as setCoefPDFPQ
    void setCoefPDFCQ(double f, double fs, double gainDb, double q);

    // Shelves. kind 1 selects form B, any other kind form A; the call without kind is form B.
    void setCoefLOWS_A(double f, double gainDb, double fs);
    void setCoefLOWS_B(double f, double gainDb, double fs);
    void setCoefLOWS(double f, double gainDb, double fs);
    void setCoefLOWS(double f, double gainDb, double fs, short kind);
    void setCoefLOWS_2A(double f, double gainDb, double fs);
    void setCoefLOWS_2B(double f, double gainDb, double fs);
    void setCoefLOWS_2(double f, double gainDb, double fs);
    void setCoefLOWS_2(double f, double gainDb, double fs, short kind);
    void setCoefHIGS_A(double f, double gainDb, double fs);
    void setCoefHIGS_B(double f, double gainDb, double fs);
    void setCoefHIGS(double f, double gainDb, double fs);
    void setCoefHIGS(double f, double gainDb, double fs, short kind);
    void setCoefHIGS_2A(double f, double gainDb, double fs);
    void setCoefHIGS_2B(double f, double gainDb, double fs);
    void setCoefHIGS_2(double f, double gainDb, double fs);
    void setCoefHIGS_2(double f, double gainDb, double fs, short kind);

    // High- and low-pass: Butterworth, Chebyshev type I (ripple in dB) and type II (stop band
    // 96 - sb/10 dB, f its edge).
    void setCoefHPF(double f, double fs);
    void setCoefHPF(long n, double f, double fs);
    void setCoefHPFChev(long n, double f, double rippleDb, double fs);
    void setCoefHPFIChev(long n, double f, double sb, double fs);
    void setCoefLPF(double f, double fs);
    void setCoefLPF(long n, double f, double fs);
    void setCoefLPFChev(long n, double f, double rippleDb, double fs);
    void setCoefLPFIChev(long n, double f, double sb, double fs);
    void setCoefLPFQfct(double f, double q, double fs);
    void setCoefBPFQfct(double f, double q, double fs); // gain Q at f
    void setCoefBPF_Q(double f, double q, double fs);   // gain 1 at f

    // Band-pass and band-stop between f1 < f2; order 2n.
    void setCoefBPF(long n, double f1, double f2, double fs);
    void setCoefBPFChev(long n, double f1, double f2, double rippleDb, double fs);
    void setCoefBPFIChev(long n, double f1, double f2, double sb, double fs);
    void setCoefBEF(long n, double f1, double f2, double fs);
    void setCoefBEFChev(long n, double f1, double f2, double rippleDb, double fs);
    void setCoefBEFIChev(long n, double f1, double f2, double sb, double fs);

    // One-pole smoothers (order 1). a = 1 - exp(-2 pi f / fs) in the (f, fs) forms.
    void setDcfLPF(double a);
    void setDcfLPF(double f, double fs);
    void setDcfHPF(double a);
    void setDcfHPF(double f, double fs);

private:
    Q_DISABLE_COPY(FILTER)

    // Makes the order n when it differs (then clears everything); false when n is refused.
    bool fitOrder(long n);
    // Section k from a*s^2 + b*s + c over d*s^2 + e*s + g through s = (1 - z^-1)/(1 + z^-1).
    void setSection(int k, double na, double nb, double nc, double da, double db, double dc);
    // The first-order section from a*s + b over c*s + d.
    void setFirstOrder(double na, double nb, double da, double db);
    void scaleNumerator(int k, double g);

    void designButterworth(long n, double f, double fs, bool highPass);
    void designChebyshev1(long n, double f, double rippleDb, double fs, bool highPass);
    void designChebyshev2(long n, double f, double sb, double fs, bool highPass);
    enum class Band { Butterworth, Cheb1, Cheb2 };
    void designBand(long n, double f1, double f2, double param, double fs, Band kind, bool stop);

    static void BpfCoefTrans(double b, double c, double w1, double w2,
                             double &B1, double &C1, double &B2, double &C2);
    static void BuboCoefTrans(double w1, double w2, double z, double &Z1, double &Z2);

    std::unique_ptr<double[]> m_delay; // 4 per section: x[n-1], x[n-2], y[n-1], y[n-2]
    std::unique_ptr<double[]> m_coef;  // 5 per section: c0, c1, c2, c3 = -a1, c4 = -a2
    double m_x1 = 0.0;                 // first-order section: x[n-1], y[n-1]
    double m_y1 = 0.0;
    double m_b0 = 0.0;                 // first-order section: b0, b1, f (feedback as added)
    double m_b1 = 0.0;
    double m_f = 0.0;
    std::int32_t m_even = 0;           // E = 2 * (n / 2)
    std::int32_t m_odd = 0;            // n - E
    std::int32_t m_order = 0;
};

// Supported sample rates, indexed by getFSid.
KALO_WIDGETS_EXPORT extern const float validFS[4];

// lo + (hi - lo) * x.
KALO_WIDGETS_EXPORT float float2lin(float x, float lo, float hi);
// min(n - 1, x * n truncated toward zero); not a number gives 0, values beyond int saturate.
KALO_WIDGETS_EXPORT int float2int(float x, int n);
// 0 -> 0 and 1 -> 1 along an exponential of range r dB; r = 0 gives x.
KALO_WIDGETS_EXPORT float float2expz(float x, float r);
// Piecewise-linear 2^(16x - 16) for x in 0 ... 1 (clamped; not a number counts as 0).
KALO_WIDGETS_EXPORT float ExpLinCoef(float x);
// Index 0 ... 3 of the supported rate nearest to fs (boundaries at the geometric means).
KALO_WIDGETS_EXPORT int getFSid(float fs);
