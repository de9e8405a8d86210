#pragma once

// Shared helpers for the benchmarks: the real-time factor counter (seconds of audio processed per
// second of CPU), a quiet guitar-like test signal, and the one timed block loop every case runs.

#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

#include <juce_audio_basics/juce_audio_basics.h>

namespace rigforge::bench
{
inline constexpr double kBenchSampleRate = 48000.0;

/** Adds "rtf": seconds of audio per CPU second, from the samples processed so far. */
inline void reportRealTimeFactor (benchmark::State& state, double samplesProcessed, double sampleRate = kBenchSampleRate)
{
    state.counters["rtf"] = benchmark::Counter (samplesProcessed / sampleRate, benchmark::Counter::kIsRate);
}

/** Times `processBlock (input, blockSize)` over consecutive blocks of `signal` (a vector of
    samples), going back to its start when the next block would run past its end, and reports the
    real-time factor. Denormals are flushed throughout, as the audio thread flushes them, so no
    case is timed on the slow path a decaying tail would otherwise take. */
template <typename Signal, typename ProcessBlock>
void timeBlockLoop (benchmark::State& state, Signal& signal, int blockSize, double sampleRate, ProcessBlock&& processBlock)
{
    const juce::ScopedNoDenormals noDenormals;
    size_t position = 0;
    double processed = 0.0;
    for (auto _ : state)
    {
        if (position + (size_t) blockSize > signal.size())
            position = 0;
        processBlock (signal.data() + position, blockSize);
        position += (size_t) blockSize;
        processed += blockSize;
    }
    reportRealTimeFactor (state, processed, sampleRate);
}

/** A few seconds of decaying harmonic notes, repeated as needed. */
inline std::vector<float> guitarLikeSignal (int length, double sampleRate = kBenchSampleRate)
{
    std::vector<float> signal ((size_t) length);
    const double notes[] = { 82.41, 110.0, 146.83, 196.0, 246.94, 329.63 };
    const int noteLength = (int) (0.5 * sampleRate);
    for (int i = 0; i < length; ++i)
    {
        const double f = notes[(i / noteLength) % 6];
        const double t = (i % noteLength) / sampleRate;
        double x = 0.0;
        for (int h = 1; h <= 6; ++h)
            x += std::sin (2.0 * 3.14159265358979 * f * h * t) / h;
        signal[(size_t) i] = (float) (0.25 * std::exp (-3.0 * t) * x);
    }
    return signal;
}
} // namespace rigforge::bench
