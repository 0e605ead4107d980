// Scene store and recall on the console's own map, and the checksum of one scene record.
#include "console/engine/celement.h"
#include "console/engine/clibrarybase.h"
#include "console/engine/cmixermemory.h"
#include "console/engine/librarymapnames_p.h"
#include "console/engine/memutilities.h"

#include "benchmixer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

struct Engine : BenchMixer
{
    Engine()
    {
        mixer.PowerOnReset(true);
    }
    CLibraryBase &scenes() { return *mixer.GetLibraries()[0]; }
    void setFader(std::int32_t v)
    {
        mixer.GetElement(NS_LibMap::kInputFader)->SetIndParamAndDirty(0, NS_LibMap::P_kInputFader::kFader, v, 0x1FFF,
                                                                      kPreviewCurrent);
    }
};

// Store over a scene holding data (store undo copies the former record each time).
void BM_SceneStore(benchmark::State &state)
{
    Engine e;
    e.scenes().Store(0, 0, 10, 0x1FFF);
    for (auto _ : state)
        benchmark::DoNotOptimize(e.scenes().Store(0, 0, 10, 0x1FFF));
}
BENCHMARK(BM_SceneStore)->Unit(benchmark::kMicrosecond);

// Recall alternating between two scenes that differ in every input fader.
void BM_SceneRecall(benchmark::State &state)
{
    Engine e;
    for (std::uint32_t ch = 0; ch < 64; ++ch)
        e.mixer.GetElement(NS_LibMap::kInputFader)->SetIndParamAndDirty(ch, NS_LibMap::P_kInputFader::kFader, 100,
                                                                        0x1FFF, kPreviewCurrent);
    e.scenes().Store(0, 0, 1, 0x1FFF);
    for (std::uint32_t ch = 0; ch < 64; ++ch)
        e.mixer.GetElement(NS_LibMap::kInputFader)->SetIndParamAndDirty(ch, NS_LibMap::P_kInputFader::kFader, 700,
                                                                        0x1FFF, kPreviewCurrent);
    e.scenes().Store(0, 0, 2, 0x1FFF);
    std::uint16_t n = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(e.scenes().Recall(0, 0, n, 0x1FFF, false));
        n = std::uint16_t(3 - n);
    }
}
BENCHMARK(BM_SceneRecall)->Unit(benchmark::kMicrosecond);

// Recall of a scene equal to the current settings (every block compares equal).
void BM_SceneRecallUnchanged(benchmark::State &state)
{
    Engine e;
    e.scenes().Store(0, 0, 1, 0x1FFF);
    for (auto _ : state)
        benchmark::DoNotOptimize(e.scenes().Recall(0, 0, 1, 0x1FFF, false));
}
BENCHMARK(BM_SceneRecallUnchanged)->Unit(benchmark::kMicrosecond);

void BM_SceneChecksum(benchmark::State &state)
{
    Engine e;
    e.scenes().Store(0, 0, 1, 0x1FFF);
    const std::uint8_t *r = e.scenes().GetAddress(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(mem_CalcCheckSumLong(r, 14476));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * 14476);
}
BENCHMARK(BM_SceneChecksum);

} // namespace

BENCHMARK_MAIN();
