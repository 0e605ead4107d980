// CNLClassA: the class-A stage's curves and per-sample chain.
#include "widgets/graphs/cnlclassa.h"

#include <cmath>

// Runs one sample through optional pre-emphasis, soft tape saturation, matching de-emphasis, a
// transistor curve and a square blend; the setters choose which stages run, and cal reads those
// settings on every sample.
CNLClassA::CNLClassA() = default;

CNLClassA::~CNLClassA() = default;

double CNLClassA::cal(double x)
{
    double y = x;
    if (m_lsvGain != 0.0)
        y = m_preEmphasis.cal(y);
    if (m_tapeSw == 0)
        y = y / (1.0 + 0.5 * std::fabs(y));
    if (m_lsvGain != 0.0)
        y = m_deEmphasis.cal(y);
    if (m_trSw == 0)
        y = TrSat(y);
    return Square(y);
}

double CNLClassA::TrSat(double x) const
{
    // Halving the input places the knee of the curve at x = 2. For example, x = 1 gives u = 0.5
    // and 1 - 0.25 = 0.75, and any x beyond ±2 clamps to ±1.
    const double u = 0.5 * x;
    if (u > 1.0)
        return 1.0;
    if (u > 0.0)
        return 1.0 - (u - 1.0) * (u - 1.0);
    if (u > -1.0)
        return (u + 1.0) * (u + 1.0) - 1.0;
    return -1.0;
}

double CNLClassA::Square(double x) const
{
    if (x == 0.0)
        return 0.0;
    if (m_sqMix == 0.0)
        return x;
    double s;
    if (x < -1.0)
        s = 2.0 * x + 1.0;
    else if (x < 0.0)
        s = -x * x;
    else if (x < 1.0)
        s = x * x;
    else
        s = 2.0 * x - 1.0;
    return x + m_sqMix * s;
}

void CNLClassA::setLsvCoef(double f, double gain, double fs)
{
    m_lsvGain = gain;
    // The two shelves have opposite gains, so the de-emphasis undoes the pre-emphasis around the
    // saturation.
    m_preEmphasis.setCoefLOWS(f, -gain, fs);
    m_deEmphasis.setCoefLOWS(f, gain, fs);
}
