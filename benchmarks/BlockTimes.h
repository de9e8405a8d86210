#pragma once

// Block-by-block timing: what a player hears is the slowest block, not the average. Each block's
// time is taken on the monotonic clock and summarised as a fraction of the block's own duration.

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace rigforge::bench
{
/** Median, 99.9th percentile and maximum of a set of block times, each as a fraction of the
    block's duration (1 = the whole budget). */
struct BlockTimeSummary
{
    double median = 0.0, p999 = 0.0, maximum = 0.0;
};

inline BlockTimeSummary summariseBlockTimes (std::vector<double> seconds, double blockDuration)
{
    BlockTimeSummary summary;
    if (seconds.empty())
        return summary;
    std::sort (seconds.begin(), seconds.end());
    auto at = [&] (double quantile) {
        const auto index = (size_t) std::min ((double) seconds.size() - 1.0, quantile * (double) (seconds.size() - 1) + 0.5);
        return seconds[index] / blockDuration;
    };
    summary.median = at (0.5);
    summary.p999 = at (0.999);
    summary.maximum = seconds.back() / blockDuration;
    return summary;
}

/** Each call's duration in seconds: on the monotonic clock (what the deadline sees) and in the
    thread's own CPU time (which leaves out the time the thread was preempted by other work on a
    shared machine, though not the caches that work disturbed). */
struct BlockTimes
{
    std::vector<double> wall, cpu;
};

inline double threadCpuSeconds() noexcept
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1e-9 * (double) now.tv_nsec;
}

/** Runs `block (index)` `count` times and times each call. */
template <typename Block>
BlockTimes timeEachBlock (int count, Block&& block)
{
    using Clock = std::chrono::steady_clock;
    BlockTimes times { std::vector<double> ((size_t) count), std::vector<double> ((size_t) count) };
    for (int index = 0; index < count; ++index)
    {
        const double cpuStart = threadCpuSeconds();
        const auto start = Clock::now();
        block (index);
        times.wall[(size_t) index] = std::chrono::duration<double> (Clock::now() - start).count();
        times.cpu[(size_t) index] = threadCpuSeconds() - cpuStart;
    }
    return times;
}

/** A fixed arithmetic workload of `iterations` dependent steps: the same work every call, so its
    spread of times is the machine's own scheduling and cache noise. */
inline float fixedWorkload (int iterations, float seed) noexcept
{
    float x = seed;
    for (int i = 0; i < iterations; ++i)
        x = x * 0.999f + 0.5f;
    return x;
}

/** How many steps of fixedWorkload take about `targetSeconds` on this machine. */
inline int calibrateFixedWorkload (double targetSeconds)
{
    constexpr int kProbe = 1 << 16;
    volatile float sink = 0.0f;
    std::vector<double> probes;
    for (int run = 0; run < 21; ++run)
        probes.push_back (timeEachBlock (1, [&] (int) { sink = fixedWorkload (kProbe, sink); }).cpu[0]);
    std::sort (probes.begin(), probes.end());
    const double perStep = probes[probes.size() / 2] / kProbe;
    return std::max (1, (int) (targetSeconds / perStep));
}
} // namespace rigforge::bench
