// Independent evaluation of analog prototypes on the bilinear frequency axis, for checking digital filter responses.
#pragma once

#include <cmath>
#include <complex>
#include <initializer_list>
#include <vector>

namespace FilterReference {

using Complex = std::complex<double>;

inline constexpr double kPi = 3.14159265358979323846;

// The bilinear transform s = (1 - z^-1)/(1 + z^-1) maps z = exp(j 2 pi f/fs) to s = j*tan(pi f/fs).
inline double axis(double f, double fs)
{
    return std::tan(kPi * f / fs);
}

inline Complex jw(double f, double fs)
{
    return {0.0, axis(f, fs)};
}

// Polynomial with coefficients from the highest power down, at s.
inline Complex poly(std::initializer_list<double> c, Complex s)
{
    Complex v(0.0, 0.0);
    for (double k : c)
        v = v * s + k;
    return v;
}

inline double dB(double magnitude2)
{
    return 10.0 * std::log10(magnitude2);
}

inline double dB(Complex h)
{
    return dB(std::norm(h));
}

// T_n(x)^2 of the Chebyshev polynomial, for any real x.
inline double chebT2(int n, double x)
{
    const double a = std::fabs(x);
    const double t = a <= 1.0 ? std::cos(n * std::acos(a)) : std::cosh(n * std::acosh(a));
    return t * t;
}

// Frequency-response sum H(f) = sum h[k] exp(-j 2 pi f k / fs) of an impulse response.
inline Complex dft(const std::vector<double> &h, double f, double fs)
{
    Complex sum(0.0, 0.0);
    const double w = 2.0 * kPi * f / fs;
    for (std::size_t k = 0; k < h.size(); ++k)
        sum += h[k] * std::polar(1.0, -w * static_cast<double>(k));
    return sum;
}

// Frequencies from lo to hi, spaced evenly on a log axis.
inline std::vector<double> sweep(double lo, double hi, int count)
{
    std::vector<double> f;
    for (int i = 0; i < count; ++i)
        f.push_back(lo * std::pow(hi / lo, static_cast<double>(i) / (count - 1)));
    return f;
}

} // namespace FilterReference
