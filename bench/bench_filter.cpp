// Response curves of the filter maths: one drawn curve's worth of points per iteration, and the equaliser's sample path.
#include "widgets/graphs/cveq.h"
#include "widgets/graphs/filter.h"
#include "widgets/graphs/filter2peq.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kFs = 48000.0;

// Log-spaced points from 20 Hz to 20 kHz, as a curve of the given width would ask for.
std::vector<double> curvePoints(long count)
{
    std::vector<double> f(static_cast<std::size_t>(count));
    for (long i = 0; i < count; ++i)
        f[static_cast<std::size_t>(i)] = 20.0 * std::pow(1000.0, static_cast<double>(i) / static_cast<double>(count - 1));
    return f;
}

} // namespace

// FILTER::power of an order-8 band-stop (four sections) over a curve.
static void BM_FilterPowerCurve(benchmark::State &state)
{
    FILTER filter;
    filter.setCoefBEFChev(4, 500.0, 4000.0, 1.0, kFs);
    const auto points = curvePoints(state.range(0));
    for (auto _ : state) {
        for (double f : points)
            benchmark::DoNotOptimize(filter.power(f, kFs));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FilterPowerCurve)->Arg(256)->Arg(1024);

// One peaking band's boost curve.
static void BM_PeqPowerCurve(benchmark::State &state)
{
    FILTER2PEQ band;
    band.setCoefBPF_C(2500.0, kFs, 1.5, 6.0);
    const auto points = curvePoints(state.range(0));
    for (auto _ : state) {
        for (double f : points)
            benchmark::DoNotOptimize(band.power_boost(f, kFs, band.G()));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PeqPowerCurve)->Arg(256)->Arg(1024);

// The vintage equaliser's total curve and its seven per-band curves, as the response graph draws them.
static void BM_VeqGraphCurves(benchmark::State &state)
{
    CVEQ eq;
    eq.setSampleRate(kFs);
    eq.setParameter(1, 0.0f);
    eq.setParameter(8, 6.0f);
    eq.setParameter(12, -4.0f);
    eq.setParameter(5, 3.0f);
    const auto points = curvePoints(state.range(0));
    for (auto _ : state) {
        for (short band = 0; band <= 6; ++band)
            for (double f : points)
                benchmark::DoNotOptimize(eq.filterPower(f, band));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 7);
}
BENCHMARK(BM_VeqGraphCurves)->Arg(256)->Arg(1024);

// Stereo block processing on the analog and the class-A path (frames per second).
static void BM_VeqProcess(benchmark::State &state)
{
    CVEQ eq;
    eq.setSampleRate(kFs);
    eq.setParameter(1, 0.0f);
    eq.setParameter(8, 6.0f);
    eq.setParameter(12, -4.0f);
    eq.setParameter(0, static_cast<float>(state.range(0)));
    std::vector<float> l(512), r(512), outL(512), outR(512);
    for (std::size_t i = 0; i < l.size(); ++i)
        l[i] = r[i] = static_cast<float>(0.5 * std::sin(0.05 * static_cast<double>(i)));
    float *in[2] = {l.data(), r.data()};
    float *out[2] = {outL.data(), outR.data()};
    for (auto _ : state) {
        eq.DoProcess(in, out, 512);
        benchmark::DoNotOptimize(outL.data());
    }
    state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(BM_VeqProcess)->Arg(0)->Arg(1);
