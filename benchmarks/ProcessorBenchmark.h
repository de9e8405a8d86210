#pragma once

// Benchmarks the whole processor: configure it, prepare it at 48 kHz for the case's block size
// and time processBlock over a looping guitar-like signal.

#include <functional>

#include "BenchmarkSupport.h"
#include "engine/BlockRunner.h"
#include "engine/RigforgeAudioProcessor.h"

namespace rigforge::bench
{
/** Times processBlock on a prepared processor over a looping guitar-like signal. */
inline void runProcessorBlocks (benchmark::State& state, RigforgeAudioProcessor& processor, int blockSize,
                                double sampleRate = kBenchSampleRate)
{
    const auto signal = guitarLikeSignal ((int) sampleRate * 4, sampleRate);
    BlockRunner runner (processor, blockSize);
    timeBlockLoop (state, signal, blockSize, sampleRate, [&] (const float* input, int n) {
        benchmark::DoNotOptimize (runner.playBlock (input, n).getReadPointer (0));
    });
}

inline void benchmarkProcessor (benchmark::State& state, const std::function<void (RigforgeAudioProcessor&)>& configure)
{
    const int blockSize = (int) state.range (0);
    RigforgeAudioProcessor processor (ProcessorOptions::isolated());
    configure (processor);
    processor.prepareToPlay (kBenchSampleRate, blockSize);
    runProcessorBlocks (state, processor, blockSize);
}
} // namespace rigforge::bench
