// Throughput of CircularBuffer writes and reads for message-sized blocks.
#include "utilities/circularbuffer.h"

#include <benchmark/benchmark.h>

#include <vector>

// A 16384-byte ring in which each iteration writes a block and reads the same length back, so the
// buffer never fills across iterations.
static void BM_WriteRead(benchmark::State &state)
{
    CircularBuffer ring(16384);
    const auto length = std::int32_t(state.range(0));
    std::vector<unsigned char> in(std::size_t(length), 0x5A);
    std::vector<unsigned char> out(in.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(ring.write(in.data(), length));
        benchmark::DoNotOptimize(ring.read(out.data(), length));
    }
    state.SetBytesProcessed(state.iterations() * length);
}
// Block sizes 3, 64 and 1024 bytes.
BENCHMARK(BM_WriteRead)->Arg(3)->Arg(64)->Arg(1024);
