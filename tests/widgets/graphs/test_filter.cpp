// Tests of FILTER: every design against the closed form or analog prototype it stands for, filtering against the response, guards.
#include "widgets/graphs/filter.h"

#include "filterreference.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace FilterReference;

namespace {

// Default sample rate for most cases; cases at 44100 or 96000 Hz carry their own rate in
// DesignCase::fs so that the sweep and power() use the matching rate.
constexpr double kFs = 48000.0;

// ---- designs against independent evaluations ----

struct DesignCase
{
    std::string name;
    double fs;
    // Sets coefficients on a freshly built FILTER; both tests call it once before any sample is
    // filtered.
    std::function<void(FILTER &)> design;
    std::function<double(double f)> referenceDb; // the analog prototype's |H|^2 in dB at f
};

// Lets gtest print a parameter by its case name when an expectation fails.
std::ostream &operator<<(std::ostream &os, const DesignCase &c)
{
    return os << c.name;
}

// Butterworth, Chebyshev I and II magnitudes of a low-pass prototype at normalised frequency x.
double butterDb(int n, double x)
{
    // Prototype power 1/(1 + x^(2n)): at x = 1 it is one half (about -3.01 dB) for every order,
    // and beyond the corner it falls by 20n dB per decade of x.
    return dB(1.0 / (1.0 + std::pow(x * x, n)));
}
double cheb1Db(int n, double rippleDb, double x)
{
    // Ripple of 1 dB gives eps2 of about 0.259; where chebT2 is 1 (the corner, and DC for even
    // orders) the power is 1/(1 + eps2), exactly -rippleDb.
    const double eps2 = std::pow(10.0, rippleDb / 10.0) - 1.0;
    return dB(1.0 / (1.0 + eps2 * chebT2(n, x)));
}
double cheb2Db(int n, double sb, double x)
{
    // The stop-band argument is in tenths of a dB taken off 96: sb = 0 gives a -96 dB stop band,
    // sb = 200 gives -76 dB, 400 gives -56 dB. At x = 1 chebT2 is 1, so the power there is exactly
    // -(96 - sb/10) dB.
    const double u2 = std::pow(10.0, (96.0 - sb / 10.0) / 10.0) - 1.0;
    return dB(1.0 / (1.0 + u2 / chebT2(n, 1.0 / x)));
}
// Low-pass prototype frequency of the band-pass (and band-stop) transforms between f1 and f2.
double bandX(double f, double f1, double f2, double fs)
{
    const double w = axis(f, fs), w1 = axis(f1, fs), w2 = axis(f2, fs);
    // At w = w1 this is (w1^2 - w1 w2)/(w1 (w2 - w1)) = -1, and at w = w2 it is +1, so both band
    // edges land on the prototype corner; at w = sqrt(w1 w2) it is 0, the prototype's DC.
    return (w * w - w1 * w2) / (w * (w2 - w1));
}
double stopX(double f, double f1, double f2, double fs)
{
    // The reciprocal turns the band-pass centre (x = 0) into an infinite prototype frequency, the
    // notch, while both edges stay at |x| = 1.
    return 1.0 / bandX(f, f1, f2, fs);
}

// Builds one case per design method and order, each paired with an independent formula for the
// power it should give.
std::vector<DesignCase> designCases()
{
    std::vector<DesignCase> cases;
    // Butterworth high- and low-pass of orders 1 to 6.
    for (int n = 1; n <= 6; ++n) {
        // A low-pass prototype is evaluated at the ratio of the pre-warped frequencies, so the
        // corner maps to x = 1 at any sample rate.
        cases.push_back({"ButterworthLowPass" + std::to_string(n), kFs,
                         [n](FILTER &f) { f.setCoefLPF(n, 1000.0, kFs); },
                         [n](double f) { return butterDb(n, axis(f, kFs) / axis(1000.0, kFs)); }});
        // For the high-pass the ratio is inverted, the usual low-pass to high-pass substitution.
        cases.push_back({"ButterworthHighPass" + std::to_string(n), 44100.0,
                         [n](FILTER &f) { f.setCoefHPF(n, 300.0, 44100.0); },
                         [n](double f) { return butterDb(n, axis(300.0, 44100.0) / axis(f, 44100.0)); }});
    }
    // The overloads with no order argument are checked against a second-order Butterworth.
    cases.push_back({"ButterworthLowPassOrder2Overload", kFs, [](FILTER &f) { f.setCoefLPF(5000.0, kFs); },
                     [](double f) { return butterDb(2, axis(f, kFs) / axis(5000.0, kFs)); }});
    cases.push_back({"ButterworthHighPassOrder2Overload", kFs, [](FILTER &f) { f.setCoefHPF(80.0, kFs); },
                     [](double f) { return butterDb(2, axis(80.0, kFs) / axis(f, kFs)); }});
    // Chebyshev type I and II.
    for (int n : {2, 3, 4, 5}) {
        const std::string o = std::to_string(n);
        cases.push_back({"Cheb1LowPass" + o, kFs, [n](FILTER &f) { f.setCoefLPFChev(n, 2000.0, 1.0, kFs); },
                         [n](double f) { return cheb1Db(n, 1.0, axis(f, kFs) / axis(2000.0, kFs)); }});
        cases.push_back({"Cheb1HighPass" + o, kFs, [n](FILTER &f) { f.setCoefHPFChev(n, 500.0, 0.5, kFs); },
                         [n](double f) { return cheb1Db(n, 0.5, axis(500.0, kFs) / axis(f, kFs)); }});
        cases.push_back({"Cheb2LowPass" + o, 96000.0,
                         [n](FILTER &f) { f.setCoefLPFIChev(n, 3000.0, 400.0, 96000.0); },
                         [n](double f) { return cheb2Db(n, 400.0, axis(f, 96000.0) / axis(3000.0, 96000.0)); }});
        cases.push_back({"Cheb2HighPass" + o, kFs, [n](FILTER &f) { f.setCoefHPFIChev(n, 400.0, 200.0, kFs); },
                         [n](double f) { return cheb2Db(n, 200.0, axis(400.0, kFs) / axis(f, kFs)); }});
    }
    // Band-pass and band-stop: the low-pass prototype at the transformed frequency.
    for (int n : {1, 2, 3, 4}) {
        const std::string o = std::to_string(n);
        cases.push_back({"ButterworthBandPass" + o, kFs, [n](FILTER &f) { f.setCoefBPF(n, 400.0, 3000.0, kFs); },
                         [n](double f) { return butterDb(n, bandX(f, 400.0, 3000.0, kFs)); }});
        cases.push_back({"ButterworthBandStop" + o, kFs, [n](FILTER &f) { f.setCoefBEF(n, 400.0, 3000.0, kFs); },
                         [n](double f) { return butterDb(n, stopX(f, 400.0, 3000.0, kFs)); }});
        cases.push_back({"Cheb1BandPass" + o, kFs,
                         [n](FILTER &f) { f.setCoefBPFChev(n, 700.0, 1500.0, 1.0, kFs); },
                         [n](double f) { return cheb1Db(n, 1.0, bandX(f, 700.0, 1500.0, kFs)); }});
        cases.push_back({"Cheb1BandStop" + o, kFs,
                         [n](FILTER &f) { f.setCoefBEFChev(n, 700.0, 1500.0, 2.0, kFs); },
                         [n](double f) { return cheb1Db(n, 2.0, stopX(f, 700.0, 1500.0, kFs)); }});
        if (n == 1)
            continue; // a first-order type II prototype has no zeros: one very narrow real pole, no stop band
        cases.push_back({"Cheb2BandPass" + o, kFs,
                         [n](FILTER &f) { f.setCoefBPFIChev(n, 500.0, 4000.0, 300.0, kFs); },
                         [n](double f) { return cheb2Db(n, 300.0, bandX(f, 500.0, 4000.0, kFs)); }});
        cases.push_back({"Cheb2BandStop" + o, kFs,
                         [n](FILTER &f) { f.setCoefBEFIChev(n, 500.0, 4000.0, 300.0, kFs); },
                         [n](double f) { return cheb2Db(n, 300.0, stopX(f, 500.0, 4000.0, kFs)); }});
    }

    // Peaking and shelving designs: their analog transfer functions evaluated at s = j*tan(pi f/fs).
    const double t = axis(1000.0, kFs);
    // Used in the second-order shelves as the prototype's sqrt(2) damping.
    const double r2 = std::sqrt(2.0);
    // Linear amplitude of |g| dB: 9 dB gives about 2.818; cuts use the same factor with numerator
    // and denominator swapped.
    auto gain = [](double g) { return std::pow(10.0, std::fabs(g) / 20.0); };
    for (double g : {9.0, -9.0}) {
        const double v = gain(g);
        const std::string s = g > 0 ? "Boost" : "Cut";
        const double q = 2.0;
        // poly lists coefficients from the highest power of s: at s = j*t the t^2 terms cancel and
        // p/d = v, so the centre sits at +9 dB, or -9 dB once inverted for a cut.
        cases.push_back({"PeakingPQ" + s, kFs, [g](FILTER &f) { f.setCoefPDFPQ(1000.0, kFs, g, 2.0); },
                         [=](double f) {
                             const Complex p = poly({1, v * t / q, t * t}, jw(f, kFs));
                             const Complex d = poly({1, t / q, t * t}, jw(f, kFs));
                             return g > 0 ? dB(p / d) : dB(d / p);
                         }});
        // setCoef is expected to give the same response as setCoefPDFPQ with the same arguments.
        cases.push_back({"PeakingSetCoef" + s, kFs, [g](FILTER &f) { f.setCoef(1000.0, kFs, g, 2.0); },
                         [=](double f) {
                             const Complex p = poly({1, v * t / q, t * t}, jw(f, kFs));
                             const Complex d = poly({1, t / q, t * t}, jw(f, kFs));
                             return g > 0 ? dB(p / d) : dB(d / p);
                         }});
        // Here the denominator's damping is divided by v instead of the numerator's multiplied, so
        // the centre gain is again (t/q)/(t/(q v)) = v but the bandwidth differs between boost and
        // cut.
        cases.push_back({"PeakingCQ" + s, kFs, [g](FILTER &f) { f.setCoefPDFCQ(1000.0, kFs, g, 2.0); },
                         [=](double f) {
                             const Complex p = poly({1, t / q, t * t}, jw(f, kFs));
                             const Complex d = poly({1, t / (q * v), t * t}, jw(f, kFs));
                             return g > 0 ? dB(p / d) : dB(d / p);
                         }});
        cases.push_back({"LowShelfA" + s, kFs, [g](FILTER &f) { f.setCoefLOWS_A(1000.0, g, kFs); },
                         [=](double f) {
                             // (s + v t)/(s + t): gain v at DC falling to 1 at high frequencies;
                             // the cut is the same curve negated in dB.
                             const Complex x = poly({1, v * t}, jw(f, kFs)) / poly({1, t}, jw(f, kFs));
                             return g > 0 ? dB(x) : -dB(x);
                         }});
        cases.push_back({"LowShelfB" + s, kFs, [g](FILTER &f) { f.setCoefLOWS_B(1000.0, g, kFs); },
                         [=](double f) {
                             // Boost: zero at f, DC gain V; cut: pole at f, DC gain 1/V.
                             const Complex x = g > 0 ? poly({v, v * t}, jw(f, kFs)) / poly({v, t}, jw(f, kFs))
                                                     : poly({1, t / v}, jw(f, kFs)) / poly({1, t}, jw(f, kFs));
                             return dB(x);
                         }});
        cases.push_back({"HighShelfA" + s, kFs, [g](FILTER &f) { f.setCoefHIGS_A(1000.0, g, kFs); },
                         [=](double f) {
                             // Boost (v s + t)/(s + t) goes from 1 at DC to v at high frequencies;
                             // the cut puts the pole at t/v so its step sits below the corner.
                             const Complex x = g > 0 ? poly({v, t}, jw(f, kFs)) / poly({1, t}, jw(f, kFs))
                                                     : poly({1, t}, jw(f, kFs)) / poly({v, t}, jw(f, kFs));
                             return dB(x);
                         }});
        cases.push_back({"HighShelfB" + s, kFs, [g](FILTER &f) { f.setCoefHIGS_B(1000.0, g, kFs); },
                         [=](double f) {
                             // (v s + v t)/(s + v t) rises from 1 at DC to v, with the pole moved
                             // to v*t; the cut uses the reciprocal.
                             const Complex x = poly({v, v * t}, jw(f, kFs)) / poly({1, v * t}, jw(f, kFs));
                             return g > 0 ? dB(x) : dB(poly({1, v * t}, jw(f, kFs)) / poly({v, v * t}, jw(f, kFs)));
                         }});
        cases.push_back({"LowShelf2A" + s, kFs, [g](FILTER &f) { f.setCoefLOWS_2A(1000.0, g, kFs); },
                         [=](double f) {
                             // Gain v at DC and 1 at high frequencies, with Butterworth damping
                             // sqrt(2) in the denominator.
                             const Complex x = poly({1, std::sqrt(2 * v) * t, v * t * t}, jw(f, kFs))
                                             / poly({1, r2 * t, t * t}, jw(f, kFs));
                             return g > 0 ? dB(x) : -dB(x);
                         }});
        cases.push_back({"LowShelf2B" + s, kFs, [g](FILTER &f) { f.setCoefLOWS_2B(1000.0, g, kFs); },
                         [=](double f) {
                             // Keeps the Butterworth numerator and scales the denominator by 1/v,
                             // so the DC gain is again v.
                             const Complex x = poly({1, r2 * t, t * t}, jw(f, kFs))
                                             / poly({1, std::sqrt(2 / v) * t, t * t / v}, jw(f, kFs));
                             return g > 0 ? dB(x) : -dB(x);
                         }});
        cases.push_back({"HighShelf2A" + s, kFs, [g](FILTER &f) { f.setCoefHIGS_2A(1000.0, g, kFs); },
                         [=](double f) {
                             // Mirror of LowShelf2A: 1 at DC, v at high frequencies.
                             const Complex x = poly({v, std::sqrt(2 * v) * t, t * t}, jw(f, kFs))
                                             / poly({1, r2 * t, t * t}, jw(f, kFs));
                             return g > 0 ? dB(x) : -dB(x);
                         }});
        cases.push_back({"HighShelf2B" + s, kFs, [g](FILTER &f) { f.setCoefHIGS_2B(1000.0, g, kFs); },
                         [=](double f) {
                             // Gain 1 at DC and v at high frequencies, with the Butterworth
                             // damping in the numerator instead of the denominator.
                             const Complex x = poly({v, v * r2 * t, v * t * t}, jw(f, kFs))
                                             / poly({1, std::sqrt(2 * v) * t, v * t * t}, jw(f, kFs));
                             return g > 0 ? dB(x) : -dB(x);
                         }});
    }
    // DC gain 1; at s = j*t the response is t^2/(j t^2/4), magnitude 4, about +12.04 dB at the
    // corner.
    cases.push_back({"LowPassQ", kFs, [](FILTER &f) { f.setCoefLPFQfct(1000.0, 4.0, kFs); },
                     [=](double f) { return dB(t * t / poly({1, t / 4.0, t * t}, jw(f, kFs))); }});
    // The numerator t*s makes the centre gain equal Q, here 4.
    cases.push_back({"BandPassPeakQ", kFs, [](FILTER &f) { f.setCoefBPFQfct(1000.0, 4.0, kFs); },
                     [=](double f) { return dB(t * jw(f, kFs) / poly({1, t / 4.0, t * t}, jw(f, kFs))); }});
    // The numerator (t/Q)*s cancels the denominator at the centre, giving 0 dB there.
    cases.push_back({"BandPassUnity", kFs, [](FILTER &f) { f.setCoefBPF_Q(1000.0, 4.0, kFs); },
                     [=](double f) { return dB((t / 4.0) * jw(f, kFs) / poly({1, t / 4.0, t * t}, jw(f, kFs))); }});
    // One-pole designs, evaluated directly in z.
    auto onePole = [](double b0, double b1, double fb) {
        return [=](double f) {
            const Complex zi = std::polar(1.0, -2.0 * kPi * f / kFs);
            return dB((b0 + b1 * zi) / (1.0 - fb * zi));
        };
    };
    // A coefficient of 0.01 is expected to give b0 = 0.01 and feedback 0.99, so the DC gain is
    // 0.01/(1 - 0.99) = 1.
    cases.push_back({"SmootherLowPass", kFs, [](FILTER &f) { f.setDcfLPF(0.01); }, onePole(0.01, 0.0, 0.99)});
    // Expected form (1 + 0.99)/2 * (1 - z^-1)/(1 - 0.995 z^-1): zero at DC, gain near 1 towards
    // Nyquist.
    cases.push_back({"SmootherHighPass", kFs, [](FILTER &f) { f.setDcfHPF(0.01); }, onePole(0.995, -0.995, 0.995)});
    // One-pole coefficient for a 50 Hz corner at 48 kHz, about 0.006524.
    const double a = 1.0 - std::exp(-2.0 * kPi * 50.0 / kFs);
    cases.push_back({"SmootherLowPassAtFrequency", kFs, [](FILTER &f) { f.setDcfLPF(50.0, kFs); },
                     onePole(a, 0.0, 1.0 - a)});
    // Same pole as the coefficient form with a/2 in place of 0.01/2, so the two high-pass cases
    // share one formula.
    cases.push_back({"SmootherHighPassAtFrequency", kFs, [](FILTER &f) { f.setDcfHPF(50.0, kFs); },
                     onePole(1.0 - a / 2, a / 2 - 1.0, 1.0 - a / 2)});
    return cases;
}

class FilterDesign : public ::testing::TestWithParam<DesignCase>
{
};

// Sweeps 61 frequencies from 10 Hz to 0.47 of the rate, short of Nyquist where the pre-warped axis
// grows without bound.
TEST_P(FilterDesign, ResponseMatchesThePrototype)
{
    const DesignCase &c = GetParam();
    FILTER filter;
    c.design(filter);
    for (double f : sweep(10.0, 0.47 * c.fs, 61)) {
        const double expected = c.referenceDb(f);
        const double actual = filter.power(f, c.fs);
        // Near a zero the reference goes towards minus infinity and rounding decides the exact
        // value, so only depth is required there.
        if (expected < -150.0)
            EXPECT_LT(actual, -140.0) << "at " << f << " Hz";
        else
            EXPECT_NEAR(actual, expected, 1e-6 * std::max(1.0, std::fabs(expected))) << "at " << f << " Hz";
    }
}

// What cal() does to an impulse is what power() reports: the response sum of the impulse response.
TEST_P(FilterDesign, FilteringMatchesTheResponse)
{
    const DesignCase &c = GetParam();
    FILTER filter;
    c.design(filter);
    // 65536 samples, long enough for each case's impulse response to have decayed before its DFT
    // is taken.
    std::vector<double> h(1 << 16);
    h[0] = filter.cal(1.0);
    for (std::size_t k = 1; k < h.size(); ++k)
        h[k] = filter.cal(0.0);
    // Nine frequencies between 100 Hz and 0.45 of the rate.
    for (double f : sweep(100.0, 0.45 * c.fs, 9)) {
        const double reference = dB(dft(h, f, c.fs));
        // Below -100 dB the truncated DFT is dominated by rounding, so only the depth is compared.
        if (reference < -100.0)
            EXPECT_LT(filter.power(f, c.fs), -90.0) << "at " << f << " Hz";
        else
            EXPECT_NEAR(filter.power(f, c.fs), reference, 1e-5) << "at " << f << " Hz";
    }
}

// gtest test names must be alphanumeric, which every case name here is.
INSTANTIATE_TEST_SUITE_P(AllDesigns, FilterDesign, ::testing::ValuesIn(designCases()),
                         [](const auto &info) { return info.param.name; });

// ---- fixed values ----

struct ValueCase
{
    const char *name;
    std::function<double()> value;
    double expected;
    // An absolute bound for EXPECT_NEAR; 0 demands the exact value.
    double tolerance;
};

std::ostream &operator<<(std::ostream &os, const ValueCase &c)
{
    return os << c.name;
}

// Designs a fresh filter and returns its power in dB at f.
double designed(const std::function<void(FILTER &)> &design, double f, double fs = kFs)
{
    FILTER filter;
    design(filter);
    return filter.power(f, fs);
}

// About -3.0103 dB, the power of a Butterworth at its corner and at the edges of its band designs.
const double kHalfPower = -10.0 * std::log10(2.0);

const ValueCase kValueCases[] = {
    {"ButterworthLowPass3AtCorner", [] { return designed([](FILTER &f) { f.setCoefLPF(3, 1000.0, kFs); }, 1000.0); },
     kHalfPower, 1e-9},
    {"Cheb2LowPass4StopBand0AtEdge",
     [] { return designed([](FILTER &f) { f.setCoefLPFIChev(4, 1000.0, 0.0, kFs); }, 1000.0); }, -96.0, 1e-6},
    {"Cheb2LowPass4StopBand0AtDC",
     [] { return designed([](FILTER &f) { f.setCoefLPFIChev(4, 1000.0, 0.0, kFs); }, 0.0); }, 0.0, 1e-9},
    {"Cheb2LowPass4StopBand200AtEdge",
     [] { return designed([](FILTER &f) { f.setCoefLPFIChev(4, 1000.0, 200.0, kFs); }, 1000.0); }, -76.0, 1e-6},
    {"Cheb1LowPass4Ripple1AtDC",
     [] { return designed([](FILTER &f) { f.setCoefLPFChev(4, 1000.0, 1.0, kFs); }, 0.0); }, -1.0, 1e-9},
    {"Cheb1LowPass4Ripple1AtCorner",
     [] { return designed([](FILTER &f) { f.setCoefLPFChev(4, 1000.0, 1.0, kFs); }, 1000.0); }, -1.0, 1e-9},
    {"ButterworthBandPassLowerEdge",
     [] { return designed([](FILTER &f) { f.setCoefBPF(3, 500.0, 2000.0, kFs); }, 500.0); }, kHalfPower, 1e-9},
    {"ButterworthBandPassUpperEdge",
     [] { return designed([](FILTER &f) { f.setCoefBPF(3, 500.0, 2000.0, kFs); }, 2000.0); }, kHalfPower, 1e-9},
    {"ButterworthBandStopLowerEdge",
     [] { return designed([](FILTER &f) { f.setCoefBEF(2, 500.0, 2000.0, kFs); }, 500.0); }, kHalfPower, 1e-9},
    {"ButterworthBandStopUpperEdge",
     [] { return designed([](FILTER &f) { f.setCoefBEF(2, 500.0, 2000.0, kFs); }, 2000.0); }, kHalfPower, 1e-9},
    {"NewFilterIsSilent", [] { return FILTER().power(1000.0, kFs); }, -100.0, 0.0},
    {"OrderZeroIsUnity", [] { return FILTER(0).power(1000.0, kFs); }, 0.0, 0.0},
    {"FsIdJustBelowFirstBoundary", [] { return double(getFSid(46008.6f)); }, 0.0, 0.0},
    {"FsIdJustAboveFirstBoundary", [] { return double(getFSid(46008.7f)); }, 1.0, 0.0},
    {"FsId88200", [] { return double(getFSid(88200.0f)); }, 2.0, 0.0},
    {"FsId96000", [] { return double(getFSid(96000.0f)); }, 3.0, 0.0},
    {"FsIdOfItsOwnRates", [] { return double(getFSid(validFS[1])); }, 1.0, 0.0},
    {"Float2IntTopIsLastIndex", [] { return double(float2int(1.0f, 8)); }, 7.0, 0.0},
    {"Float2IntTruncatesTowardZero", [] { return double(float2int(-0.5f, 8)); }, -4.0, 0.0},
    {"Float2IntNotANumber", [] { return double(float2int(NAN, 8)); }, 0.0, 0.0},
    {"Float2IntHugeSaturates", [] { return double(float2int(-1e30f, 8)); }, double(INT_MIN), 0.0},
    {"Float2Lin", [] { return double(float2lin(0.25f, 10.0f, 20.0f)); }, 12.5, 0.0},
    {"Float2ExpzZero", [] { return double(float2expz(0.0f, 40.0f)); }, 0.0, 1e-7},
    {"Float2ExpzOne", [] { return double(float2expz(1.0f, 40.0f)); }, 1.0, 1e-7},
    {"Float2ExpzHalf", [] { return double(float2expz(0.5f, 40.0f)); }, (0.1 - 0.01) / 0.99, 1e-6},
    {"Float2ExpzNoRange", [] { return double(float2expz(0.3f, 0.0f)); }, double(0.3f), 0.0},
    {"ExpLinCoefHalf", [] { return double(ExpLinCoef(0.5f)); }, 1.0 / 256.0, 0.0},
    {"ExpLinCoefZero", [] { return double(ExpLinCoef(0.0f)); }, 1.0 / 65536.0, 0.0},
    {"ExpLinCoefBetweenSteps", [] { return double(ExpLinCoef(17.0f / 32.0f)); }, 1.5 / 256.0, 0.0},
    {"ExpLinCoefAboveOne", [] { return double(ExpLinCoef(2.0f)); }, 1.0, 0.0},
    {"ExpLinCoefNotANumber", [] { return double(ExpLinCoef(NAN)); }, 1.0 / 65536.0, 0.0},
};

class FilterValue : public ::testing::TestWithParam<ValueCase>
{
};

TEST_P(FilterValue, IsExpected)
{
    // Each row supplies its own tolerance, so exact rows pass only on bit-equal results.
    EXPECT_NEAR(GetParam().value(), GetParam().expected, GetParam().tolerance);
}

INSTANTIATE_TEST_SUITE_P(Values, FilterValue, ::testing::ValuesIn(kValueCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- structure and state ----

TEST(Filter, PhaseLeavesOutTheFirstOrderSection)
{
    FILTER filter;
    filter.setCoefLPF(3, 1000.0, kFs);
    // The pre-warped corner of 1000 Hz at 48 kHz, as used by the design cases.
    const double t = axis(1000.0, kFs);
    for (double f : {100.0, 1000.0, 5000.0}) {
        // The one second-order section of a third-order Butterworth low-pass: t^2/(s^2 + t s + t^2).
        const Complex section = t * t / poly({1, t, t * t}, jw(f, kFs));
        // phase() reports the argument of that second-order section only, so the first-order
        // pole's lag is absent.
        EXPECT_NEAR(filter.phase(f, kFs), std::arg(section), 1e-9) << f;
    }
}

TEST(Filter, PhaseOfASectionIsThatOfItsImpulseResponse)
{
    FILTER filter;
    // A single peaking section, so its phase can be compared to the DFT of the impulse response.
    filter.setCoefPDFPQ(2000.0, kFs, 12.0, 0.7);
    // A separate twin is filtered so that filter's own state does not enter the comparison.
    FILTER twin;
    twin.setCoefPDFPQ(2000.0, kFs, 12.0, 0.7);
    // 4096 samples suffice because a Q of 0.7 decays quickly.
    std::vector<double> h(4096);
    h[0] = twin.cal(1.0);
    for (std::size_t k = 1; k < h.size(); ++k)
        h[k] = twin.cal(0.0);
    for (double f : {300.0, 1900.0, 2100.0, 15000.0})
        EXPECT_NEAR(filter.phase(f, kFs), std::arg(dft(h, f, kFs)), 1e-9) << f;
}

TEST(Filter, BandDesignsDoubleTheOrder)
{
    FILTER filter;
    filter.setCoefBPF(3, 500.0, 2000.0, kFs);
    // A band design of order 3 reports order 6, since each prototype pole becomes a pair.
    EXPECT_EQ(filter.order(), 6);
    filter.setCoefBEFIChev(2, 500.0, 2000.0, 0.0, kFs);
    EXPECT_EQ(filter.order(), 4);
    filter.setCoefLPF(3, 1000.0, kFs);
    EXPECT_EQ(filter.order(), 3);
    filter.setDcfLPF(0.5);
    EXPECT_EQ(filter.order(), 1);
    // setCoefLOWS with no form argument gives a second-order filter.
    filter.setCoefLOWS(1000.0, 3.0, kFs);
    EXPECT_EQ(filter.order(), 2);
}

TEST(Filter, ShelfKindSelectsTheForm)
{
    // Collects exact powers at four frequencies; vector equality then demands identical
    // coefficients, not merely close ones.
    auto powerOf = [](const std::function<void(FILTER &)> &design) {
        std::vector<double> p;
        FILTER filter;
        design(filter);
        for (double f : {50.0, 700.0, 1000.0, 3000.0})
            p.push_back(filter.power(f, kFs));
        return p;
    };
    for (double g : {6.0, -6.0}) {
        const auto formA = powerOf([g](FILTER &f) { f.setCoefLOWS_A(1000.0, g, kFs); });
        const auto formB = powerOf([g](FILTER &f) { f.setCoefLOWS_B(1000.0, g, kFs); });
        // Stops the loop iteration if the two forms coincide, since the kind checks below would
        // then prove nothing.
        ASSERT_NE(formA, formB);
        // Kinds 0 and 2 select form A, kind 1 and the default select form B.
        EXPECT_EQ(powerOf([g](FILTER &f) { f.setCoefLOWS(1000.0, g, kFs, 0); }), formA);
        EXPECT_EQ(powerOf([g](FILTER &f) { f.setCoefLOWS(1000.0, g, kFs, 2); }), formA);
        EXPECT_EQ(powerOf([g](FILTER &f) { f.setCoefLOWS(1000.0, g, kFs, 1); }), formB);
        EXPECT_EQ(powerOf([g](FILTER &f) { f.setCoefLOWS(1000.0, g, kFs); }), formB);

        const auto highA = powerOf([g](FILTER &f) { f.setCoefHIGS_2A(1000.0, g, kFs); });
        const auto highB = powerOf([g](FILTER &f) { f.setCoefHIGS_2B(1000.0, g, kFs); });
        ASSERT_NE(highA, highB);
        // For the second-order high shelf, kind 3 selects form A and the default form B.
        EXPECT_EQ(powerOf([g](FILTER &f) { f.setCoefHIGS_2(1000.0, g, kFs, 3); }), highA);
        EXPECT_EQ(powerOf([g](FILTER &f) { f.setCoefHIGS_2(1000.0, g, kFs); }), highB);
    }
}

// Runs the same samples through two filters and tells whether their outputs agree.
bool sameOutputs(FILTER &a, FILTER &b, int count)
{
    for (int i = 0; i < count; ++i) {
        // A sine at 0.37 rad per sample with an extra 0.5 every seventh sample, starting at sample
        // 0, so the input is never periodic and touches every state.
        const double x = std::sin(0.37 * i) + (i % 7 == 0 ? 0.5 : 0.0);
        // Bit-exact comparison: any difference in coefficients or held delay values shows up.
        if (a.cal(x) != b.cal(x))
            return false;
    }
    return true;
}

TEST(Filter, RedesignOfTheSameOrderKeepsTheDelays)
{
    FILTER filter;
    filter.setCoefLPF(4, 1000.0, kFs);
    // Fifty unit samples leave nonzero values in the delays.
    for (int i = 0; i < 50; ++i)
        filter.cal(1.0);
    // Same order, new corner: the coefficients change but the delay contents stay.
    filter.setCoefLPF(4, 2000.0, kFs);
    EXPECT_NE(filter.cal(0.0), 0.0); // the signal held in the delays keeps ringing

    filter.setCoefLPF(3, 2000.0, kFs);
    EXPECT_EQ(filter.cal(0.0), 0.0); // another order starts from silence
}

TEST(Filter, ClearDelayKeepsTheCoefficients)
{
    FILTER a, b;
    a.setCoefLPF(3, 1000.0, kFs);
    b.setCoefLPF(3, 1000.0, kFs);
    for (int i = 0; i < 30; ++i)
        a.cal(1.0);
    // Only the delays are zeroed, so a matches the untouched b sample for sample.
    a.clearDelay();
    EXPECT_TRUE(sameOutputs(a, b, 100));
    // setDelay puts the same state into both filters, so their outputs must still agree.
    a.setDelay(0.25);
    b.setDelay(0.25);
    EXPECT_TRUE(sameOutputs(a, b, 100));
    // clear() also removes the coefficients: the filter then reports the -100 dB floor and outputs
    // 0, like a newly built FILTER.
    a.clear();
    EXPECT_EQ(a.power(1000.0, kFs), -100.0);
    EXPECT_EQ(a.cal(1.0), 0.0);
}

// ---- guards ----

TEST(FilterGuard, PartialCascadeStaysWithinTheSections)
{
    FILTER whole, partial, firstOrderOnly, reference;
    whole.setCoefLPF(3, 1000.0, kFs);
    partial.setCoefLPF(3, 1000.0, kFs);
    firstOrderOnly.setCoefLPF(3, 1000.0, kFs);
    reference.setCoefLPF(1, 1000.0, kFs); // the same first-order section alone
    for (int i = 0; i < 200; ++i) {
        const double x = std::cos(0.1 * i);
        // A section count of 100 exceeds the two sections a third-order design has and is expected
        // to run the whole cascade.
        EXPECT_EQ(partial.cal(100L, x), whole.cal(x));
        // A negative count is expected to run only the first-order section, matching an order-1
        // design of the same corner.
        EXPECT_EQ(firstOrderOnly.cal(-5L, x), reference.cal(x));
    }
}

TEST(FilterGuard, UnusableOrdersLeaveAnOrderZeroFilter)
{
    // Negative values, one past kMaxOrder and both extremes of long are all rejected.
    for (long n : {-3L, -1L, FILTER::kMaxOrder + 1, LONG_MAX, LONG_MIN}) {
        FILTER filter(n);
        EXPECT_EQ(filter.order(), 0) << n;
        EXPECT_EQ(filter.power(1000.0, kFs), 0.0) << n;
        // An order-zero filter passes the sample through unchanged and reports 0 dB.
        EXPECT_EQ(filter.cal(0.75), 0.75) << n;
        // Setting a usable order first shows that an unusable one resets to order 0 instead of
        // keeping 3.
        filter.setOrder(3);
        filter.setOrder(n);
        EXPECT_EQ(filter.order(), 0) << n;
    }
    FILTER largest(FILTER::kMaxOrder);
    EXPECT_EQ(largest.order(), FILTER::kMaxOrder);
}

TEST(FilterGuard, CornersAtOrAboveHalfTheRateGiveTheNearestStableFilter)
{
    FILTER nearest;
    // Reference filter at the largest corner fraction allowed, which every higher or infinite
    // corner is expected to reproduce.
    nearest.setCoefLPF(4, FILTER::kMaxFreqFraction * kFs, kFs);
    for (double f : {0.5 * kFs, 0.6 * kFs, 0.75 * kFs, kFs, 3.0 * kFs, double(INFINITY)}) {
        FILTER filter;
        filter.setCoefLPF(4, f, kFs);
        for (double probe : {100.0, 10000.0, 20000.0})
            EXPECT_DOUBLE_EQ(filter.power(probe, kFs), nearest.power(probe, kFs)) << f;
        // Stable: the impulse response dies away (slowly: the poles sit close to z = -1).
        double tail = 0.0;
        filter.cal(1.0);
        for (int i = 0; i < 100000; ++i)
            tail = std::max(i < 99000 ? 0.0 : tail, std::fabs(filter.cal(0.0)));
        EXPECT_LT(tail, 1e-9) << f;
    }
    // A negative corner is the lowest one.
    FILTER lowest, negative;
    // Every negative corner is expected to behave as the smallest allowed corner fraction of the
    // rate.
    lowest.setCoefHPF(2, FILTER::kMinFreqFraction * kFs, kFs);
    negative.setCoefHPF(2, -1000.0, kFs);
    EXPECT_DOUBLE_EQ(negative.power(1000.0, kFs), lowest.power(1000.0, kFs));
}

TEST(FilterGuard, ResponseAtAnUnusableRateIsTheFloor)
{
    FILTER filter;
    filter.setCoefLPF(2, 1000.0, kFs);
    // A zero rate or a NaN frequency gives the -100 dB floor instead of NaN.
    EXPECT_EQ(filter.power(1000.0, 0.0), -100.0);
    EXPECT_EQ(filter.power(NAN, kFs), -100.0);
    EXPECT_EQ(filter.phase(1000.0, 0.0), 0.0);
}

struct GuardCase
{
    const char *name;
    // Design applied to both filters first; it must be usable.
    std::function<void(FILTER &)> good;
    // Design applied afterwards to one filter only; each is refused by the filter.
    std::function<void(FILTER &)> bad;
};

std::ostream &operator<<(std::ostream &os, const GuardCase &c)
{
    return os << c.name;
}

// Examples of refused arguments: a Chebyshev II stop band of 960 makes 96 - 960/10 = 0 dB of
// attenuation and 2000 gives -104; a band design at kMaxOrder would need twice that order; edges
// of 30000 and 40000 Hz both lie above 24000. Several bad designs also use another order, showing
// that a refused design keeps the delays it would otherwise clear.
const GuardCase kGuardCases[] = {
    {"PeakingZeroQ", [](FILTER &f) { f.setCoefPDFPQ(1000, kFs, 6, 1); }, [](FILTER &f) { f.setCoefPDFPQ(1000, kFs, 6, 0); }},
    {"PeakingNegativeQ", [](FILTER &f) { f.setCoefPDFCQ(1000, kFs, 6, 1); }, [](FILTER &f) { f.setCoefPDFCQ(1000, kFs, 6, -2); }},
    {"PeakingGainNotANumber", [](FILTER &f) { f.setCoef(1000, kFs, 6, 1); }, [](FILTER &f) { f.setCoef(1000, kFs, NAN, 1); }},
    {"PeakingGainInfinite", [](FILTER &f) { f.setCoef(1000, kFs, 6, 1); }, [](FILTER &f) { f.setCoef(1000, kFs, -INFINITY, 1); }},
    {"PeakingZeroRate", [](FILTER &f) { f.setCoefPDFPQ(1000, kFs, 6, 1); }, [](FILTER &f) { f.setCoefPDFPQ(1000, 0, 6, 1); }},
    {"ShelfNegativeRate", [](FILTER &f) { f.setCoefLOWS_A(1000, 6, kFs); }, [](FILTER &f) { f.setCoefLOWS_A(1000, 6, -kFs); }},
    {"ShelfFrequencyNotANumber", [](FILTER &f) { f.setCoefHIGS_2B(1000, 6, kFs); }, [](FILTER &f) { f.setCoefHIGS_2B(NAN, 6, kFs); }},
    {"ShelfGainNotANumber", [](FILTER &f) { f.setCoefLOWS(1000, 6, kFs); }, [](FILTER &f) { f.setCoefLOWS(1000, NAN, kFs); }},
    {"Cheb1ZeroRipple", [](FILTER &f) { f.setCoefLPFChev(4, 1000, 1, kFs); }, [](FILTER &f) { f.setCoefLPFChev(4, 1000, 0, kFs); }},
    {"Cheb1NegativeRippleOtherOrder", [](FILTER &f) { f.setCoefHPFChev(4, 1000, 1, kFs); }, [](FILTER &f) { f.setCoefHPFChev(5, 1000, -1, kFs); }},
    {"Cheb2NoStopBand", [](FILTER &f) { f.setCoefLPFIChev(4, 1000, 0, kFs); }, [](FILTER &f) { f.setCoefLPFIChev(4, 1000, 960, kFs); }},
    {"Cheb2NegativeStopBand", [](FILTER &f) { f.setCoefHPFIChev(3, 1000, 0, kFs); }, [](FILTER &f) { f.setCoefHPFIChev(3, 1000, 2000, kFs); }},
    {"BandEdgesEqual", [](FILTER &f) { f.setCoefBEFIChev(2, 500, 2000, 0, kFs); }, [](FILTER &f) { f.setCoefBEFIChev(2, 1000, 1000, 0, kFs); }},
    {"BandEdgesReversed", [](FILTER &f) { f.setCoefBPF(2, 500, 2000, kFs); }, [](FILTER &f) { f.setCoefBPF(2, 2000, 500, kFs); }},
    {"BandEdgesBothAboveHalfTheRate", [](FILTER &f) { f.setCoefBEF(2, 500, 2000, kFs); }, [](FILTER &f) { f.setCoefBEF(3, 30000, 40000, kFs); }},
    {"BandRippleZero", [](FILTER &f) { f.setCoefBPFChev(2, 500, 2000, 1, kFs); }, [](FILTER &f) { f.setCoefBPFChev(2, 500, 2000, 0, kFs); }},
    {"BandOrderAboveTheMaximum", [](FILTER &f) { f.setCoefBPF(2, 500, 2000, kFs); }, [](FILTER &f) { f.setCoefBPF(FILTER::kMaxOrder, 500, 2000, kFs); }},
    {"OrderAboveTheMaximum", [](FILTER &f) { f.setCoefHPF(4, 1000, kFs); }, [](FILTER &f) { f.setCoefHPF(1000000, 1000, kFs); }},
    {"NegativeOrder", [](FILTER &f) { f.setCoefHPF(4, 1000, kFs); }, [](FILTER &f) { f.setCoefHPF(-4, 1000, kFs); }},
    {"QualityZero", [](FILTER &f) { f.setCoefLPFQfct(1000, 2, kFs); }, [](FILTER &f) { f.setCoefLPFQfct(1000, 0, kFs); }},
    {"SmootherZeroRate", [](FILTER &f) { f.setDcfLPF(50, kFs); }, [](FILTER &f) { f.setDcfLPF(50, 0.0); }},
    {"SmootherNotANumber", [](FILTER &f) { f.setDcfHPF(0.1); }, [](FILTER &f) { f.setDcfHPF(NAN); }},
};

class FilterGuard : public ::testing::TestWithParam<GuardCase>
{
};

// A refused design must leave order, response, phase and delay contents exactly as they were.
TEST_P(FilterGuard, UnusableDesignChangesNothing)
{
    FILTER kept, refused;
    GetParam().good(kept);
    GetParam().good(refused);
    // Both filters are advanced by the same 40 samples, so refused holds nonzero delays that a
    // wrongful reset would lose.
    ASSERT_TRUE(sameOutputs(kept, refused, 40));
    // Applied to refused only; kept stays the control.
    GetParam().bad(refused);
    EXPECT_EQ(refused.order(), kept.order());
    for (double f : {20.0, 1000.0, 20000.0}) {
        EXPECT_EQ(refused.power(f, kFs), kept.power(f, kFs)) << f;
        EXPECT_EQ(refused.phase(f, kFs), kept.phase(f, kFs)) << f;
    }
    EXPECT_TRUE(sameOutputs(kept, refused, 200)); // coefficients and delays as they were
}

// Names the instances after the table rows.
INSTANTIATE_TEST_SUITE_P(Designs, FilterGuard, ::testing::ValuesIn(kGuardCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
