// FILTER2PEQ: one peaking band built around a second-order band-pass, boosting in parallel and cutting in a feedback loop.
#pragma once

#include "widgets/widgets_global.h"

#include <array>
#include <complex>
#include <cstdint>

// A boost is H = 1 + G*Hbp, a cut H = 1/(1 + G*Hbp), with Hbp(z) = b0 (1 - z^-2)/(1 + a1 z^-1 + a2 z^-2)
// of gain 1 at the band's frequency; boost and cut of the same size mirror each other in dB.
// The object offers the pieces of the per-sample loop (cal_cut, cal_boost, dlyupdate_bpf); the
// caller solves the cut loop over all its bands at once.
//
// Not thread-safe: one thread uses an object at a time. Nothing allocates: the storage is part
// of the object, so the order is always 2.
class KALO_WIDGETS_EXPORT FILTER2PEQ
{
public:
    enum Mode : std::int32_t {
        kModeUndesigned = 0,
        kModeCut = 1,   // gain < 0
        kModeBoost = 2, // gain > 0
        kModeFlat = 3,  // gain 0, or not a number: G = 0
    };

    FILTER2PEQ();
    ~FILTER2PEQ();

    // Order 2 whatever the argument; coefficients and delays zeroed.
    void _setOrder(long);

    // Designs the band; the delays keep their values. Above 2 kHz (4 kHz from 88.2 kHz) the
    // band-pass Q is reduced by a correction that depends on the sample rate, never below 0.1.
    // The frequency is limited to FILTER's usable band. A sample rate or Q that is not positive
    // and finite, an infinite gain or a frequency that is not a number changes nothing.
    void setCoefBPF_C(double f, double fs, double q, double gainDb);
    // Takes order, mode, G, direct loop gain and coefficients of other (null: nothing); the
    // delays stay this object's own.
    void setCoefByCopy(const FILTER2PEQ *other);

    // Band-pass output for input x, state unchanged; x itself for an order-0 object.
    double cal_boost(double x) const;
    // The part of the band-pass output that does not depend on the current input: the output
    // for input v is b0*v + cal_cut(). 0 for an order-0 object.
    double cal_cut() const;
    // Advances the band-pass by one sample with input x.
    void dlyupdate_bpf(double x);

    std::complex<double> response_bpf(double f, double fs) const;
    // 10*log10 |1 + G*Hbp|^2 and of its reciprocal; -100.0 when not positive (or not a number)
    // and for an order-0 object. G is the argument, not the object's own.
    double power_boost(double f, double fs, double G) const;
    double power_cut(double f, double fs, double G) const;

    long order() const { return m_order; }
    Mode mode() const { return m_mode; }
    double G() const { return m_g; }                           // 10^(|gain|/20) - 1
    double directLoopGain() const { return m_directLoopGain; } // b0 * G

private:
    FILTER2PEQ(const FILTER2PEQ &) = delete;
    FILTER2PEQ &operator=(const FILTER2PEQ &) = delete;

    std::array<double, 4> m_delay{}; // y[n-1], y[n-2], b0*x[n-1], b0*x[n-2]
    std::array<double, 3> m_coef{};  // a1, a2, b0
    std::int32_t m_order = 0;
    Mode m_mode = kModeUndesigned;
    double m_g = 0.0;
    double m_directLoopGain = 0.0;
};
