// The tuner's cost: one analysis (the correlation over the guitar's lag range) at 44.1, 48 and
// 96 kHz, and the detector's real-time factor at the block sizes players use.

#include "BenchmarkSupport.h"
#include "analysis/TunerDetector.h"
#include "analysis/TunerPitchAnalysis.h"

namespace rigforge::bench
{
namespace
{
/** One analysis of a 2048-sample window at half the host rate, as the tuner makes it. */
void BM_TunerAnalysis (benchmark::State& state)
{
    const double hostRate = (double) state.range (0);
    const auto signal = guitarLikeSignal (TunerPitchAnalysis::kWindowLength * 2, hostRate / 2.0);
    const std::vector<double> window (signal.begin() + TunerPitchAnalysis::kWindowLength, signal.end());
    TunerPitchAnalysis analysis;
    for (auto _ : state)
        benchmark::DoNotOptimize (analysis.analyse (window.data(), hostRate / 2.0));
}

/** The detector over a played signal: about 24 analyses per second plus the ring writes. */
void BM_TunerDetector (benchmark::State& state)
{
    const double hostRate = (double) state.range (0);
    const int blockSize = (int) state.range (1);
    const auto signal = guitarLikeSignal ((int) hostRate * 3, hostRate);
    TunerDetector detector;
    detector.prepare (hostRate, blockSize);
    timeBlockLoop (state, signal, blockSize, hostRate, [&] (const float* input, int n) {
        benchmark::DoNotOptimize (detector.process (input, nullptr, n));
    });
}
} // namespace

BENCHMARK (BM_TunerAnalysis)->Arg (44100)->Arg (48000)->Arg (96000)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_TunerDetector)->ArgsProduct ({ { 44100, 48000, 96000 }, { 32, 128, 512 } });
} // namespace rigforge::bench
