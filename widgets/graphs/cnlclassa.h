// CNLClassA: the nonlinear stage of the vintage-equaliser model's class-A path.
#pragma once

#include "widgets/widgets_global.h"
#include "widgets/graphs/filter.h"

#include <cstdint>

// Pre-emphasis, soft saturation, de-emphasis, transistor curve and square mix, per sample.
// Not thread-safe; cal allocates nothing.
class KALO_WIDGETS_EXPORT CNLClassA
{
public:
    CNLClassA();
    ~CNLClassA();

    double cal(double x);
    double TrSat(double x) const;
    double Square(double x) const;

    // Lsv gain = gain; pre-emphasis a low shelf of -gain, de-emphasis one of +gain at f (form B).
    void setLsvCoef(double f, double gain, double fs);
    void setSqMix(double m) { m_sqMix = m; }
    void setTapeSw(short s) { m_tapeSw = s; }
    void setTrSw(short s) { m_trSw = s; }
    void setNLSampleRate(double fs) { m_fs = fs; }

private:
    CNLClassA(const CNLClassA &) = delete;
    CNLClassA &operator=(const CNLClassA &) = delete;

    double m_fs = 44100.0; // stored only
    FILTER m_preEmphasis;
    FILTER m_deEmphasis;
    double m_sqMix = 0.0;
    double m_lsvGain = 0.0;
    std::int16_t m_tapeSw = 0;
    std::int16_t m_trSw = 0;
};
