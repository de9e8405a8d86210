// Block-by-block timing of the whole rig with the tuner on: the median, 99.9th percentile and
// largest block time as a fraction of the block's duration, and the same for a fixed arithmetic
// workload of the rig's median cost timed the same way ("cal_" counters), which shows how much of
// the spread is this machine's own noise; the "cpu_" counters are the same from the thread's own
// CPU time, which leaves out preemption by other work. Run it pinned and undisturbed, for example:
//   taskset -c 1 build/rigforge-bench --benchmark_filter=BM_WholeRigBlockTimes
// The rig's own unevenness is max ÷ median against cal_max ÷ cal_median.
//
// The "own_" counters separate the rig's own uneven work from the machine's noise: the same
// stretch of blocks is played by kPasses fresh rigs, each from the same start, so block i does the
// same work in every pass; a block's own CPU time is its least over the passes, since noise only
// ever adds time. "cal_own_" is the same for the fixed workload, whose own max ÷ median shows
// what is left of the noise after taking the least (ideally 1).

#include <optional>

#include "BlockTimes.h"
#include "ProcessorBenchmark.h"
#include "WholeRig.h"

namespace rigforge::bench
{
namespace
{
constexpr double kTimedSeconds = 12.0;  // several full cycles of the slowest periodic work
constexpr double kWarmUpSeconds = 2.0; // past the model's fade-in and the first converter fill
constexpr int kPasses = 5;             // fresh rigs playing the same blocks, for the "own_" counters

void reportSummary (benchmark::State& state, const char* prefix, const BlockTimeSummary& summary)
{
    const std::string name (prefix);
    state.counters[name + "median"] = summary.median;
    state.counters[name + "p999"] = summary.p999;
    state.counters[name + "max"] = summary.maximum;
    state.counters[name + "max/median"] = summary.maximum / summary.median;
}

/** A fresh rig warmed up and then timed block by block over the same stretch of the signal. */
std::optional<BlockTimes> timeFreshRig (double deviceRate, int blockSize, const std::vector<float>& signal, int timedBlocks,
                                        juce::String& error)
{
    auto rig = makeWholeRig (deviceRate, blockSize, true);
    if (rig.error.isNotEmpty())
    {
        error = rig.error;
        return std::nullopt;
    }
    BlockRunner runner (*rig.processor, blockSize);
    const int blocksInSignal = (int) signal.size() / blockSize;
    auto playBlock = [&] (int index) {
        benchmark::DoNotOptimize (runner.playBlock (signal.data() + (size_t) ((index % blocksInSignal) * blockSize), blockSize)
                                      .getReadPointer (0));
    };
    const double blockDuration = blockSize / deviceRate;
    const juce::ScopedNoDenormals noDenormals;
    timeEachBlock ((int) (kWarmUpSeconds / blockDuration), playBlock);
    return timeEachBlock (timedBlocks, playBlock);
}

/** Each block's least time over the passes. */
void keepLeast (std::vector<double>& least, const std::vector<double>& times)
{
    if (least.empty())
        least = times;
    for (size_t i = 0; i < least.size(); ++i)
        least[i] = std::min (least[i], times[i]);
}

void BM_WholeRigBlockTimes (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    const double deviceRate = (double) state.range (1);
    const auto signal = guitarLikeSignal ((int) (deviceRate * 4), deviceRate);
    const double blockDuration = blockSize / deviceRate;
    const int timedBlocks = (int) (kTimedSeconds / blockDuration);

    for (auto _ : state)
    {
        juce::String error;
        BlockTimes firstPass;
        std::vector<double> ownCpu;
        for (int pass = 0; pass < kPasses; ++pass)
        {
            const auto times = timeFreshRig (deviceRate, blockSize, signal, timedBlocks, error);
            if (! times)
            {
                state.SkipWithError (error.toRawUTF8());
                return;
            }
            if (pass == 0)
                firstPass = *times;
            keepLeast (ownCpu, times->cpu);
        }
        const auto rigCpu = summariseBlockTimes (firstPass.cpu, blockDuration);

        const int steps = calibrateFixedWorkload (rigCpu.median * blockDuration);
        volatile float sink = 0.0f;
        BlockTimes fixedFirstPass;
        std::vector<double> fixedOwnCpu;
        for (int pass = 0; pass < kPasses; ++pass)
        {
            const auto fixedTimes = timeEachBlock (timedBlocks, [&] (int) { sink = fixedWorkload (steps, sink); });
            if (pass == 0)
                fixedFirstPass = fixedTimes;
            keepLeast (fixedOwnCpu, fixedTimes.cpu);
        }

        reportSummary (state, "", summariseBlockTimes (firstPass.wall, blockDuration));
        reportSummary (state, "cal_", summariseBlockTimes (fixedFirstPass.wall, blockDuration));
        reportSummary (state, "cpu_", rigCpu);
        reportSummary (state, "cpu_cal_", summariseBlockTimes (fixedFirstPass.cpu, blockDuration));
        reportSummary (state, "own_", summariseBlockTimes (ownCpu, blockDuration));
        reportSummary (state, "cal_own_", summariseBlockTimes (fixedOwnCpu, blockDuration));
    }
}
} // namespace

BENCHMARK (BM_WholeRigBlockTimes)
    ->ArgsProduct ({ { 32, 64, 128 }, { 48000, 96000 } })
    ->ArgNames ({ "block", "rate" })
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond);
} // namespace rigforge::bench
