// The core's measured peak of multiply-adds at each instruction-set level, the figure the model
// engine's speed is compared with: many independent chains of fused multiply-adds (of plain
// multiplies and adds at the baseline level, which has no FMA) in registers, with no memory
// traffic. Reports FLOP per second (a multiply-add counts as two).

#include <benchmark/benchmark.h>

#include "nam/isa/InstructionSet.h"

namespace
{
constexpr int kChains = 12;       // enough independent sums to cover the FMA latency on two ports
constexpr long kStepsPerRun = 4096;

using V4 = float __attribute__ ((vector_size (16)));
using V8 = float __attribute__ ((vector_size (32)));
using V16 = float __attribute__ ((vector_size (64)));

/** kChains independent sums s ← s·a + b of vectors for kStepsPerRun steps. The compiler fuses each
    into one instruction where the calling function's target has FMA. */
template <typename Vec>
__attribute__ ((always_inline)) inline float peak() noexcept
{
    Vec sums[kChains];
    for (int c = 0; c < kChains; ++c)
        sums[c] = Vec {} + 0.001f * (float) c;
    const Vec a = Vec {} + 0.999f, b = Vec {} + 0.0001f;
    for (long step = 0; step < kStepsPerRun; ++step)
        for (int c = 0; c < kChains; ++c)
            sums[c] = sums[c] * a + b;
    float total = 0.0f;
    for (int c = 0; c < kChains; ++c)
        total += sums[c][0];
    return total;
}

float peakBaseline()
{
    return peak<V4>();
}

__attribute__ ((target ("avx2,fma"))) float peakAvx2()
{
    return peak<V8>();
}

__attribute__ ((target ("avx512f,fma"))) float peakAvx512()
{
    return peak<V16>();
}

void BM_Peak (benchmark::State& state, nam::isa::Level level, float (*run)(), int lanes)
{
    if (! nam::isa::cpuSupports (level))
    {
        state.SkipWithError ("this CPU lacks the level");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize (run());
    const double flops = 2.0 * lanes * kChains * (double) kStepsPerRun * (double) state.iterations();
    state.counters["FLOP/s"] = benchmark::Counter (flops, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK_CAPTURE (BM_Peak, baseline, nam::isa::Level::baseline, peakBaseline, 4);
BENCHMARK_CAPTURE (BM_Peak, avx2, nam::isa::Level::avx2, peakAvx2, 8);
BENCHMARK_CAPTURE (BM_Peak, avx512, nam::isa::Level::avx512, peakAvx512, 16);
