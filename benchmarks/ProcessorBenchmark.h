#pragma once

// Benchmarks the whole processor: configure it, prepare it at 48 kHz for the case's block size
// and time processBlock over a looping guitar-like signal.

#include <functional>

#include "BenchmarkSupport.h"
#include "engine/RigforgeAudioProcessor.h"

namespace rigforge::bench
{
/** Times processBlock on a prepared processor over a looping guitar-like signal. */
inline void runProcessorBlocks (benchmark::State& state, RigforgeAudioProcessor& processor, int blockSize,
                                double sampleRate = kBenchSampleRate)
{
    const auto signal = guitarLikeSignal ((int) sampleRate * 4, sampleRate);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    size_t position = 0;
    double processed = 0.0;

    for (auto _ : state)
    {
        if (position + (size_t) blockSize > signal.size())
            position = 0;
        buffer.copyFrom (0, 0, signal.data() + position, blockSize);
        buffer.copyFrom (1, 0, signal.data() + position, blockSize);
        position += (size_t) blockSize;
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        processed += blockSize;
    }
    reportRealTimeFactor (state, processed, sampleRate);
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
