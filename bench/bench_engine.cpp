// Hot paths of the mixer memory engine on the console's own map: parameter writes and reads, the dirty scan.
#include "console/engine/celement.h"
#include "console/engine/cmixermemory.h"

#include "benchmixer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Fixture shared by every benchmark here through engine(): one instance holds the whole mixer, so
// any dirty marks one benchmark leaves are still there for the next.
struct Engine : BenchMixer
{
    Engine()
    {
        // Start with no marks, so the first scan measures the case where nothing changed.
        clearDirty();
    }
    void clearDirty()
    {
        // Clears every element's parameter marks with the same 0x1FFF mask that the writes below
        // use.
        for (std::uint32_t i = 0; i < mixer.GetElementCount(); ++i)
            mixer.GetElement(i)->ResetAllParamDirty(0x1FFF);
    }
    // First element and parameter of 16-bit kind with a range of at least 0..1023.
    std::pair<CElement *, std::uint32_t> sixteenBit()
    {
        for (std::uint32_t i = 0; i < mixer.GetElementCount(); ++i) {
            CElement *e = mixer.GetElement(i);
            for (std::uint32_t p = 0; e->HasStorage() && p < e->GetNumParams(); ++p) {
                // The low seven bits of the kind must equal 2, and the core range must span at
                // least 1023, so lo + v with v in 0..1023 stays inside it (min 0 gives values
                // 0..1023).
                if ((e->GetIndParamKind(p) & 0x7F) == 2 && e->GetIndParamMaxCore(p) - e->GetIndParamMinCore(p) >= 1023)
                    return {e, p};
            }
        }
        // Fallback when no parameter matches: the benchmarks still run, but on element 0,
        // parameter 0, whatever its kind.
        return {mixer.GetElement(0), 0};
    }
};

Engine &engine()
{
    // Function-local static, so the mixer is built on the first call only and then shared.
    static Engine e;
    return e;
}

void BM_SetIndParamAndDirty16(benchmark::State &state)
{
    auto [e, p] = engine().sixteenBit();
    const std::int32_t lo = e->GetIndParamMinCore(p);
    std::int32_t v = 0;
    for (auto _ : state) {
        // Writes channel 0 and sets marks that stay behind, which is why each scan benchmark calls
        // clearDirty first.
        benchmark::DoNotOptimize(e->SetIndParamAndDirty(0, p, lo + v, 0x1FFF, kPreviewAutomatic));
        // Masking wraps the offset, so after 1023 it goes back to 0; consecutive writes always
        // differ by one value.
        v = (v + 1) & 1023;
    }
    state.SetLabel("element " + std::to_string(e->GetNumber()) + " param " + std::to_string(p));
}
BENCHMARK(BM_SetIndParamAndDirty16);

void BM_GetIndParam(benchmark::State &state)
{
    auto [e, p] = engine().sixteenBit();
    std::uint32_t ch = 0;
    const std::uint32_t channels = e->GetNumChannels();
    for (auto _ : state) {
        benchmark::DoNotOptimize(e->GetIndParam(ch, p, false, kPreviewAutomatic));
        // Steps through the element's channels in turn, so reads are not all served from one
        // channel.
        if (++ch == channels)
            ch = 0;
    }
}
BENCHMARK(BM_GetIndParam);

// What a consumer does when nothing changed: ask every element whether it holds a mark.
void BM_DirtyScanElements(benchmark::State &state)
{
    Engine &en = engine();
    // Earlier benchmarks may have left marks; clearing them keeps the scan on the nothing-changed
    // path.
    en.clearDirty();
    CMixerMemory &m = en.mixer;
    for (auto _ : state) {
        std::uint32_t dirty = 0;
        for (std::uint32_t i = 0; i < m.GetElementCount(); ++i)
            dirty += std::uint32_t(m.GetElement(i)->GetElementDirty(0x20));
        benchmark::DoNotOptimize(dirty);
    }
}
BENCHMARK(BM_DirtyScanElements);

// The same scan asking every (channel, parameter) of the whole memory.
void BM_DirtyScanAllParameters(benchmark::State &state)
{
    Engine &en = engine();
    en.clearDirty();
    CMixerMemory &m = en.mixer;
    std::int64_t items = 0;
    for (auto _ : state) {
        std::uint32_t dirty = 0;
        for (std::uint32_t i = 0; i < m.GetElementCount(); ++i) {
            CElement *e = m.GetElement(i);
            for (std::uint32_t ch = 0; ch < e->GetNumChannels(); ++ch)
                for (std::uint32_t p = 0; p < e->GetNumParams(); ++p)
                    dirty += std::uint32_t(e->GetIndParamDirty(ch, p, 0x20, false));
            // Adds every element's channels × params on each iteration, so the total reported
            // below covers all iterations.
            items += std::int64_t(e->GetNumChannels()) * e->GetNumParams();
        }
        benchmark::DoNotOptimize(dirty);
    }
    state.SetItemsProcessed(items);
}
BENCHMARK(BM_DirtyScanAllParameters);

} // namespace
