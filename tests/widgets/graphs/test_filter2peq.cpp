// Tests of FILTER2PEQ: Q correction read back from the band-pass response, boost/cut mirror, the per-sample pieces against the responses.
#include "widgets/graphs/filter2peq.h"

#include "filterreference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace FilterReference;

namespace {

// The Q of a bilinear band-pass (t/Q)s/(s^2 + (t/Q)s + t^2) from its response at a frequency off its
// centre: 1/H = 1 - jQ(t^2 - W^2)/(W t) at s = jW.
double bandPassQ(const FILTER2PEQ &band, double f, double fs)
{
    // The probe sits an octave below the centre. At the centre t² − W² is zero, and the formula
    // below would divide by it.
    const double probe = 0.5 * f;
    const double w = axis(probe, fs), t = axis(f, fs);
    const Complex inv = 1.0 / band.response_bpf(probe, fs);
    // From 1/H = 1 − jQ(t² − W²)/(Wt), the imaginary part of 1/H is −Q(t² − W²)/(Wt). Solving that
    // for Q gives this line, with W and t taken from axis for the probe and the centre.
    return -inv.imag() * w * t / (t * t - w * w);
}

// expected is the Q that the band-pass must show after setCoefBPF_C has adjusted the requested q
// for this rate and centre frequency.
struct QCase
{
    double fs, f, q, expected;
};

std::ostream &operator<<(std::ostream &os, const QCase &c)
{
    return os << c.fs << " Hz, band at " << c.f << " Hz, Q " << c.q;
}

class PeqQCorrection : public ::testing::TestWithParam<QCase>
{
};

TEST_P(PeqQCorrection, BandPassHasTheCorrectedQ)
{
    const QCase &c = GetParam();
    FILTER2PEQ band;
    // Any nonzero gain designs the band. The checks below read only its band-pass part, through
    // response_bpf.
    band.setCoefBPF_C(c.f, c.fs, c.q, 6.0);
    // bandPassQ is called with the designed band, so this compares the Q it actually got with the
    // corrected value, not with c.q.
    EXPECT_NEAR(bandPassQ(band, c.f, c.fs), c.expected, 1e-9);
    EXPECT_NEAR(std::abs(band.response_bpf(c.f, c.fs)), 1.0, 1e-12); // gain 1 at the centre
    EXPECT_NEAR(std::arg(band.response_bpf(c.f, c.fs)), 0.0, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, PeqQCorrection,
    ::testing::Values(QCase{48000, 1000, 1, 1.0},                          // below the threshold
                      QCase{48000, 2000, 3, 3.0},                          // at the threshold
                      QCase{48000, 10000, 1, 0.84656},                     // 1.25686 - 0.4103
                      QCase{48000, 10000, 4, 4 * (1.25686 - 2 * 0.02143 - 0.4103)}, // 3.2148
                      QCase{48000, 12000, 0.5, 0.5 * (1.25686 + 0.02143 - 0.49236)},
                      QCase{88199, 15000, 8, 8 * (1.25686 - 3 * 0.02143 - 0.61545)},
                      QCase{44100, 20000, 8, 8 * (1.25513 - 0.0903 - 0.9634)}, // 1.61144
                      QCase{44100, 20000, 0.25, 0.1},                      // floor
                      QCase{47999, 10000, 1, 1.25513 - 0.4817},            // row of 44.1 kHz
                      QCase{88200, 3000, 2, 2.0},                          // threshold 4 kHz
                      QCase{88200, 10000, 2, 2.0},                         // k = 1.01696 > 1: unchanged
                      QCase{88200, 20000, 2, 2 * (1.29486 - 0.0317 - 0.4924)},
                      QCase{96000, 20000, 1, 1.21531 - 0.4008},
                      QCase{96000, 20000, 0.5, 0.5 * (1.21531 + 0.02382 - 0.4008)},
                      QCase{192000, 30000, 4, 4 * (1.21531 - 2 * 0.02382 - 0.6012)}));

struct MirrorCase
{
    double fs, f, q, gainDb;
};

std::ostream &operator<<(std::ostream &os, const MirrorCase &c)
{
    return os << c.fs << " Hz, band at " << c.f << " Hz, Q " << c.q << ", " << c.gainDb << " dB";
}

class PeqResponse : public ::testing::TestWithParam<MirrorCase>
{
};

// A boost and a cut of the same size in dB must share one G and be exact dB opposites at every
// frequency. In other words, the cut is 1/(1 + G·Hbp) where the boost is 1 + G·Hbp.
TEST_P(PeqResponse, BoostAndCutMirrorEachOther)
{
    const MirrorCase &c = GetParam();
    FILTER2PEQ boost, cut;
    boost.setCoefBPF_C(c.f, c.fs, c.q, c.gainDb);
    cut.setCoefBPF_C(c.f, c.fs, c.q, -c.gainDb);
    EXPECT_EQ(boost.mode(), FILTER2PEQ::kModeBoost);
    EXPECT_EQ(cut.mode(), FILTER2PEQ::kModeCut);
    EXPECT_DOUBLE_EQ(boost.G(), cut.G());
    // G is the linear gain minus one. For 6 dB that is 10^0.3 − 1 ≈ 0.9953.
    const double g = std::pow(10.0, c.gainDb / 20.0) - 1.0;
    EXPECT_NEAR(boost.G(), g, 1e-12);
    // There are 41 points from 20 Hz up to 0.48·fs, so every point stays below half the rate.
    for (double f : sweep(20.0, 0.48 * c.fs, 41)) {
        const double up = boost.power_boost(f, c.fs, boost.G());
        const double down = cut.power_cut(f, c.fs, cut.G());
        EXPECT_NEAR(up, -down, 1e-9) << f;
    }
    // At the centre the band-pass is 1, so the boost is 20·log10(1 + G), which is exactly the
    // requested gain.
    EXPECT_NEAR(boost.power_boost(c.f, c.fs, boost.G()), c.gainDb, 1e-9);
    EXPECT_NEAR(cut.power_cut(c.f, c.fs, cut.G()), -c.gainDb, 1e-9);
}

// power_boost against 1 + G*Hbp of the analog band-pass at s = j*tan(pi f/fs), with the expected Q.
TEST_P(PeqResponse, BoostMatchesTheAnalogBandPass)
{
    const MirrorCase &c = GetParam();
    FILTER2PEQ band;
    band.setCoefBPF_C(c.f, c.fs, c.q, c.gainDb);
    // The reference curve uses the Q read back from the band, so any Q correction is already part
    // of it.
    const double q = bandPassQ(band, c.f, c.fs);
    const double t = axis(c.f, c.fs);
    for (double f : sweep(20.0, 0.48 * c.fs, 41)) {
        const Complex s = jw(f, c.fs);
        // This is the band-pass (t/q)s/(s² + (t/q)s + t²) evaluated at the same s that power_boost
        // is judged at.
        const Complex hbp = (t / q) * s / poly({1, t / q, t * t}, s);
        EXPECT_NEAR(band.power_boost(f, c.fs, band.G()), dB(1.0 + band.G() * hbp), 1e-9) << f;
    }
}

// The per-sample pieces, used as the equaliser uses them, produce what the responses report.
TEST_P(PeqResponse, SamplePiecesMatchTheResponses)
{
    const MirrorCase &c = GetParam();
    FILTER2PEQ boost, cut;
    boost.setCoefBPF_C(c.f, c.fs, c.q, c.gainDb);
    cut.setCoefBPF_C(c.f, c.fs, c.q, -c.gainDb);
    // There are 16384 samples of impulse response. The 1e-6 dB agreement of their DFT with the
    // closed-form responses relies on the tails having died out by the end.
    std::vector<double> up(1 << 14), down(1 << 14);
    for (std::size_t n = 0; n < up.size(); ++n) {
        const double x = n == 0 ? 1.0 : 0.0;
        // cal_boost must read the delays before dlyupdate_bpf advances them with this sample.
        // Swapping the two calls would shift the band-pass by one sample.
        up[n] = x + boost.G() * boost.cal_boost(x);
        boost.dlyupdate_bpf(x);
        // The delay-free loop v = x - G*(b0*v + cut part), solved for v.
        const double v = (x - cut.G() * cut.cal_cut()) / (1.0 + cut.directLoopGain());
        down[n] = v;
        cut.dlyupdate_bpf(v);
    }
    for (double f : sweep(50.0, 0.45 * c.fs, 9)) {
        EXPECT_NEAR(dB(dft(up, f, c.fs)), boost.power_boost(f, c.fs, boost.G()), 1e-6) << f;
        EXPECT_NEAR(dB(dft(down, f, c.fs)), cut.power_cut(f, c.fs, cut.G()), 1e-6) << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Bands, PeqResponse,
                         ::testing::Values(MirrorCase{48000, 1000, 1, 6}, MirrorCase{48000, 10000, 1, 6},
                                           MirrorCase{44100, 100, 0.7, 15}, MirrorCase{44100, 18000, 4, 3},
                                           MirrorCase{96000, 8000, 2, 12}, MirrorCase{88200, 500, 8, 9}));

// Before any design, every gain, piece and response is zero. power_boost reports 0 dB even when it
// is handed G = 1.
TEST(Peq, NewBandIsUndesignedAndSilent)
{
    FILTER2PEQ band;
    EXPECT_EQ(band.order(), 2);
    EXPECT_EQ(band.mode(), FILTER2PEQ::kModeUndesigned);
    EXPECT_EQ(band.G(), 0.0);
    EXPECT_EQ(band.directLoopGain(), 0.0);
    EXPECT_EQ(band.cal_boost(1.0), 0.0);
    EXPECT_EQ(band.cal_cut(), 0.0);
    EXPECT_EQ(band.power_boost(1000, 48000, 1.0), 0.0);
}

// A 0 dB request is a valid design. It gives the flat mode with G and the loop gain at zero,
// rather than keeping an earlier state.
TEST(Peq, ZeroGainIsAFlatBand)
{
    FILTER2PEQ band;
    band.setCoefBPF_C(1000, 48000, 1, 0.0);
    EXPECT_EQ(band.mode(), FILTER2PEQ::kModeFlat);
    EXPECT_EQ(band.G(), 0.0);
    EXPECT_EQ(band.directLoopGain(), 0.0);
}

// copy and twin start from one design and one delay history, while source runs a different
// history. Afterwards copy takes source's design by copying and twin by redesigning. Both must
// then agree sample for sample, which shows that each kept its own delays.
TEST(Peq, CopyTakesTheDesignAndKeepsTheDelays)
{
    FILTER2PEQ source, copy, twin;
    source.setCoefBPF_C(3000, 48000, 2, -9);
    copy.setCoefBPF_C(500, 48000, 1, 4);
    twin.setCoefBPF_C(500, 48000, 1, 4);
    for (int n = 0; n < 20; ++n) {
        source.dlyupdate_bpf(std::sin(0.9 * n));
        copy.dlyupdate_bpf(std::cos(0.3 * n));
        twin.dlyupdate_bpf(std::cos(0.3 * n));
    }
    copy.setCoefByCopy(&source);
    twin.setCoefBPF_C(3000, 48000, 2, -9); // a redesign keeps the delays too
    EXPECT_EQ(copy.mode(), source.mode());
    EXPECT_EQ(copy.G(), source.G());
    EXPECT_EQ(copy.directLoopGain(), source.directLoopGain());
    for (int n = 0; n < 20; ++n) {
        ASSERT_EQ(copy.cal_cut(), twin.cal_cut()) << n;
        ASSERT_EQ(copy.cal_boost(0.5), twin.cal_boost(0.5)) << n;
        copy.dlyupdate_bpf(0.1 * n);
        twin.dlyupdate_bpf(0.1 * n);
    }
    // A null source leaves the current design as it is.
    copy.setCoefByCopy(nullptr);
    EXPECT_EQ(copy.G(), source.G());
}

struct PeqGuardCase
{
    const char *name;
    double f, fs, q, gainDb;
};

std::ostream &operator<<(std::ostream &os, const PeqGuardCase &c)
{
    return os << c.name;
}

class PeqGuard : public ::testing::TestWithParam<PeqGuardCase>
{
};

// The band first gets a usable design. The unusable request must then leave its mode, G, loop gain
// and responses exactly equal to the untouched twin's.
TEST_P(PeqGuard, UnusableDesignChangesNothing)
{
    const PeqGuardCase &c = GetParam();
    FILTER2PEQ band, kept;
    band.setCoefBPF_C(1000, 48000, 1, 6);
    kept.setCoefBPF_C(1000, 48000, 1, 6);
    band.setCoefBPF_C(c.f, c.fs, c.q, c.gainDb);
    EXPECT_EQ(band.mode(), kept.mode());
    EXPECT_EQ(band.G(), kept.G());
    EXPECT_EQ(band.directLoopGain(), kept.directLoopGain());
    for (double f : {100.0, 1000.0, 15000.0})
        EXPECT_EQ(band.power_boost(f, 48000, band.G()), kept.power_boost(f, 48000, kept.G())) << f;
}

// The cases cover Q that is zero, negative or infinite, a zero or negative rate, a frequency that
// is not a number, and an infinite cut. The last argument names each case after its name field.
INSTANTIATE_TEST_SUITE_P(Designs, PeqGuard,
                         ::testing::Values(PeqGuardCase{"ZeroQ", 1000, 48000, 0, 6},
                                           PeqGuardCase{"NegativeQ", 10000, 48000, -1, 6},
                                           PeqGuardCase{"InfiniteQ", 1000, 48000, INFINITY, 6},
                                           PeqGuardCase{"ZeroRate", 1000, 0, 1, 6},
                                           PeqGuardCase{"NegativeRate", 1000, -48000, 1, 6},
                                           PeqGuardCase{"FrequencyNotANumber", NAN, 48000, 1, 6},
                                           PeqGuardCase{"InfiniteCut", 1000, 48000, 1, -INFINITY}),
                         [](const auto &info) { return std::string(info.param.name); });

// Unlike a frequency that is not a number, a gain that is not a number is not refused. It yields
// the flat band, replacing any earlier design.
TEST(Peq, GainThatIsNotANumberIsAFlatBand)
{
    FILTER2PEQ band;
    band.setCoefBPF_C(1000, 48000, 1, NAN);
    EXPECT_EQ(band.mode(), FILTER2PEQ::kModeFlat);
    EXPECT_EQ(band.G(), 0.0);
    EXPECT_EQ(band.directLoopGain(), 0.0);
    EXPECT_EQ(band.power_boost(1000, 48000, band.G()), 0.0);
}

TEST(Peq, BandAtOrAboveHalfTheRateStaysStable)
{
    // 24 kHz is exactly half of 48 kHz, and the others lie above it. One impulse followed by
    // 100000 silent samples must leave the cut piece under 1e-9. Only the last sample's value is
    // kept in tail.
    for (double f : {24000.0, 30000.0, 96000.0}) {
        FILTER2PEQ band;
        band.setCoefBPF_C(f, 48000, 1, 6);
        band.dlyupdate_bpf(1.0);
        double tail = 0.0;
        for (int n = 0; n < 100000; ++n) {
            band.dlyupdate_bpf(0.0);
            tail = std::fabs(band.cal_cut());
        }
        EXPECT_LT(tail, 1e-9) << f;
        EXPECT_FALSE(std::isnan(band.power_boost(20000, 48000, band.G()))) << f;
    }
}

TEST(Peq, ResponseThatIsNotANumberIsTheFloor)
{
    FILTER2PEQ band;
    band.setCoefBPF_C(1000, 48000, 1, 6);
    // When G is not a number, or the rate is zero, the response reports the −100 dB floor instead
    // of a value that is not a number.
    EXPECT_EQ(band.power_boost(1000, 48000, NAN), -100.0);
    EXPECT_EQ(band.power_cut(1000, 48000, NAN), -100.0);
    EXPECT_EQ(band.power_boost(1000, 0.0, 1.0), -100.0);
}

} // namespace
