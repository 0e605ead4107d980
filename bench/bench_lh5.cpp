// Throughput of LH5 unpacking (the default records at start-up) and packing (the build-time packer).
#include "console/engine/clh5comp.h"
#include "console/engine/clh5decomp.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// Record-like bytes: names, zero padding, repeated parameter blocks and a little noise.
std::vector<unsigned char> recordLike(std::size_t n)
{
    static const char block[] = "Input   \0\0\x03\xff\x00\x40Mix 01  \0\0\0\0\x7f\x10    Scene   ";
    // Fixed seed, so every run builds the same input.
    std::mt19937 rng(1);
    std::vector<unsigned char> b;
    b.reserve(n);
    while (b.size() < n) {
        // Two draws in three add one noise byte below 64; the third inserts a slice of block that
        // starts 0..15 bytes in and ends 0..15 bytes before the array's terminating zero.
        if (rng() % 3 != 0)
            b.push_back(static_cast<unsigned char>(rng() % 64));
        else
            b.insert(b.end(), block + rng() % 16, block + sizeof block - 1 - rng() % 16);
    }
    // The last slice can run past n; this trims the buffer to exactly n bytes.
    b.resize(n);
    return b;
}

std::vector<unsigned char> randomBytes(std::size_t n)
{
    // A different fixed seed from recordLike, so the inputs are repeatable and not the same byte
    // stream.
    std::mt19937 rng(2);
    std::vector<unsigned char> b(n);
    for (auto &c : b)
        c = static_cast<unsigned char>(rng());
    return b;
}

std::vector<unsigned char> packed(const std::vector<unsigned char> &in)
{
    // The buffer is sized by the packer's bound, then shrunk to the length Lh5Comp returns.
    std::vector<unsigned char> out(CLH5Comp::Lh5CompBound(in.size()));
    CLH5Comp comp;
    out.resize(std::size_t(comp.Lh5Comp(in.data(), std::int32_t(in.size()), out.data(), out.size())));
    return out;
}

void decode(benchmark::State &state, const std::vector<unsigned char> &in)
{
    // Packed once, outside the timed loop, so only unpacking is measured.
    const std::vector<unsigned char> table = packed(in);
    std::vector<unsigned char> out(in.size());
    CLH5Decomp decomp;
    for (auto _ : state) {
        benchmark::DoNotOptimize(decomp.Lh5Decomp(table.data(), table.size(), out.data(), out.size()));
        // Makes the writes into out count as observed, so the unpacking cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(in.size()));
    // Packed length over unpacked length; for example, 7238 packed bytes from 14476 give 0.5.
    state.counters["ratio"] = double(table.size()) / double(in.size());
}

void encode(benchmark::State &state, const std::vector<unsigned char> &in)
{
    std::vector<unsigned char> out(CLH5Comp::Lh5CompBound(in.size()));
    CLH5Comp comp;
    for (auto _ : state) {
        benchmark::DoNotOptimize(comp.Lh5Comp(in.data(), std::int32_t(in.size()), out.data(), out.size()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(in.size()));
}

// Unpacked bytes per second; the argument is the unpacked length.
void BM_Lh5DecodeRecordLike(benchmark::State &state) { decode(state, recordLike(std::size_t(state.range(0)))); }
void BM_Lh5DecodeRandom(benchmark::State &state) { decode(state, randomBytes(std::size_t(state.range(0)))); }
void BM_Lh5DecodeSpaces(benchmark::State &state)
{
    // A buffer of spaces only, the most repetitive input.
    decode(state, std::vector<unsigned char>(std::size_t(state.range(0)), 0x20));
}
void BM_Lh5EncodeRecordLike(benchmark::State &state) { encode(state, recordLike(std::size_t(state.range(0)))); }
void BM_Lh5EncodeRandom(benchmark::State &state) { encode(state, randomBytes(std::size_t(state.range(0)))); }

} // namespace

// Each argument is the unpacked length in bytes.
BENCHMARK(BM_Lh5DecodeRecordLike)->Arg(88)->Arg(14476)->Arg(1 << 20);
BENCHMARK(BM_Lh5DecodeRandom)->Arg(14476)->Arg(1 << 20);
BENCHMARK(BM_Lh5DecodeSpaces)->Arg(14872);
BENCHMARK(BM_Lh5EncodeRecordLike)->Arg(14476)->Arg(1 << 20);
BENCHMARK(BM_Lh5EncodeRandom)->Arg(14476);
