// Block-by-block timing of the whole rig with the tuner on: the median, 99.9th percentile and
// largest block time as a fraction of the block's duration, and the same for a fixed arithmetic
// workload of the rig's median cost timed the same way ("cal_" counters), which shows how much of
// the spread is this machine's own noise; the "cpu_" counters are the same from the thread's own
// CPU time, which leaves out preemption by other work. Run it pinned and undisturbed, for example:
//   taskset -c 1 build/rigforge-bench --benchmark_filter=BM_WholeRigBlockTimes
// The rig's own unevenness is max ÷ median against cal_max ÷ cal_median.

#include "BlockTimes.h"
#include "ProcessorBenchmark.h"
#include "WholeRig.h"

namespace rigforge::bench
{
namespace
{
constexpr double kTimedSeconds = 12.0;  // several full cycles of the slowest periodic work
constexpr double kWarmUpSeconds = 2.0; // past the model's fade-in and the first converter fill

void reportSummary (benchmark::State& state, const char* prefix, const BlockTimeSummary& summary)
{
    const std::string name (prefix);
    state.counters[name + "median"] = summary.median;
    state.counters[name + "p999"] = summary.p999;
    state.counters[name + "max"] = summary.maximum;
    state.counters[name + "max/median"] = summary.maximum / summary.median;
}

void BM_WholeRigBlockTimes (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    const double deviceRate = (double) state.range (1);
    auto rig = makeWholeRig (deviceRate, blockSize, true);
    if (rig.error.isNotEmpty())
    {
        state.SkipWithError (rig.error.toRawUTF8());
        return;
    }
    const auto signal = guitarLikeSignal ((int) (deviceRate * 4), deviceRate);
    BlockRunner runner (*rig.processor, blockSize);
    const int blocksInSignal = (int) signal.size() / blockSize;
    auto playBlock = [&] (int index) {
        benchmark::DoNotOptimize (runner.playBlock (signal.data() + (size_t) ((index % blocksInSignal) * blockSize), blockSize)
                                      .getReadPointer (0));
    };
    const double blockDuration = blockSize / deviceRate;
    const int timedBlocks = (int) (kTimedSeconds / blockDuration);

    const juce::ScopedNoDenormals noDenormals;
    for (auto _ : state)
    {
        timeEachBlock ((int) (kWarmUpSeconds / blockDuration), playBlock);
        const auto rigTimes = timeEachBlock (timedBlocks, playBlock);
        const auto rigCpu = summariseBlockTimes (rigTimes.cpu, blockDuration);

        const int steps = calibrateFixedWorkload (rigCpu.median * blockDuration);
        volatile float sink = 0.0f;
        const auto fixedTimes = timeEachBlock (timedBlocks, [&] (int) { sink = fixedWorkload (steps, sink); });

        reportSummary (state, "", summariseBlockTimes (rigTimes.wall, blockDuration));
        reportSummary (state, "cal_", summariseBlockTimes (fixedTimes.wall, blockDuration));
        reportSummary (state, "cpu_", rigCpu);
        reportSummary (state, "cpu_cal_", summariseBlockTimes (fixedTimes.cpu, blockDuration));
    }
}
} // namespace

BENCHMARK (BM_WholeRigBlockTimes)
    ->ArgsProduct ({ { 32, 64, 128 }, { 48000, 96000 } })
    ->ArgNames ({ "block", "rate" })
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond);
} // namespace rigforge::bench
