// Collection records on the console's own map: collecting, importing with validation, and delivering unchanged records.
#include "console/engine/ccollectionbase.h"
#include "console/engine/cmixermemory.h"
#include "console/engine/collectiondesc.h"

#include "benchmixer.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

struct Engine : BenchMixer
{
    CCollectionBase *col(std::uint32_t i) const { return mixer.GetCollections()[i]; }
};

// Collecting one record of the collection given as the argument (setup, event list, input EQ).
void BM_CollectRecord(benchmark::State &state)
{
    Engine e;
    CCollectionBase *c = e.col(std::uint32_t(state.range(0)));
    std::vector<std::uint8_t> r(c->GetDataSize());
    for (auto _ : state)
        benchmark::DoNotOptimize(c->GetCurrentData(0, 0, r.data(), std::uint32_t(r.size()), false));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(r.size()));
}
BENCHMARK(BM_CollectRecord)->Arg(NS_CollectionDesc::kSetup)->Arg(NS_CollectionDesc::kTCEvent)->Arg(NS_CollectionDesc::kInEQ);

// Validating a record from outside (import, checksum, every range) and delivering it unchanged.
void BM_ValidateAndDeliverUnchanged(benchmark::State &state)
{
    Engine e;
    CCollectionBase *c = e.col(std::uint32_t(state.range(0)));
    std::vector<std::uint8_t> r(c->GetDataSize());
    c->GetCurrentData(0, 0, r.data(), std::uint32_t(r.size()), false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(c->CheckSetDataValidity(r.data(), std::uint32_t(r.size())));
        benchmark::DoNotOptimize(c->SetCurrentData(0, 0, 0x1FFF, r.data(), std::uint32_t(r.size()), true));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(r.size()));
}
BENCHMARK(BM_ValidateAndDeliverUnchanged)->Arg(NS_CollectionDesc::kSetup)->Arg(NS_CollectionDesc::kTCEvent);

} // namespace

BENCHMARK_MAIN();
