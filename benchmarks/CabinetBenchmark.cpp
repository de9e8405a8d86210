// The cabinet convolution's real-time factor against juce::dsp::Convolution at zero latency, with
// the same responses (0.1, 0.5 and 1 s at 48 kHz) and block sizes, in the same run.

#include <chrono>
#include <random>
#include <thread>

#include <juce_dsp/juce_dsp.h>

#include "BenchmarkSupport.h"
#include "cabinet/HybridConvolver.h"

namespace rigforge::bench
{
namespace
{
/** Noise under an exponential decay, a stand-in for a measured cabinet response. */
std::vector<float> decayingResponse (int length)
{
    // A fixed seed gives the same response on every run and to both convolvers, so the two cases
    // convolve identical data.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    std::vector<float> response ((size_t) length);
    for (int i = 0; i < length; ++i)
        response[(size_t) i] = noise (random) * std::exp (-6.0f * (float) i / (float) length);
    return response;
}

int responseLength (benchmark::State& state)
{
    // The second argument is in milliseconds: 500 ms gives 48000 × 500 / 1000 = 24000 samples.
    return (int) (kBenchSampleRate * (double) state.range (1) / 1000.0);
}

void BM_CabinetConvolution (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    const auto response = decayingResponse (responseLength (state));
    HybridConvolver convolver;
    // Preparing happens before the timed loop, so its cost stays out of the real-time factor.
    convolver.prepare (response.data(), (int) response.size(), blockSize);

    const auto signal = guitarLikeSignal ((int) kBenchSampleRate * 4);
    // Input is read straight from the signal and written to a separate buffer, so this case does
    // no per-block copy.
    std::vector<float> output ((size_t) blockSize);
    timeBlockLoop (state, signal, blockSize, kBenchSampleRate, [&] (const float* input, int n) {
        convolver.process (input, output.data(), n);
        benchmark::DoNotOptimize (output.data());
    });
}

/** JUCE loads responses on its own thread and cross-fades to them: play until the response is in
    and the fade is over. */
void waitUntilLoaded (juce::dsp::Convolution& convolution, juce::AudioBuffer<float>& buffer, int length)
{
    juce::dsp::AudioBlock<float> block (buffer);
    // Polls at most 500 times with a 10 ms sleep each, about 5 s in all, processing a block every
    // time so the convolution can pick up the new response.
    for (int attempt = 0; attempt < 500 && convolution.getCurrentIRSize() != length; ++attempt)
    {
        convolution.process (juce::dsp::ProcessContextReplacing<float> (block));
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    // A further second of audio, 48000 samples, is played so the cross-fade is over before timing
    // starts: at 512 samples that is 94 calls.
    for (int played = 0; played < (int) kBenchSampleRate; played += buffer.getNumSamples())
        convolution.process (juce::dsp::ProcessContextReplacing<float> (block));
}

void BM_JuceConvolutionZeroLatency (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    const int length = responseLength (state);
    const auto response = decayingResponse (length);

    juce::dsp::Convolution convolution;
    // Mono, with the largest block equal to the block size timed.
    convolution.prepare ({ kBenchSampleRate, (juce::uint32) blockSize, 1 });
    juce::AudioBuffer<float> responseBuffer (1, length);
    responseBuffer.copyFrom (0, 0, response.data(), length);
    // Trimming and normalising are both off, so JUCE convolves the same unaltered response that
    // HybridConvolver gets.
    convolution.loadImpulseResponse (std::move (responseBuffer), kBenchSampleRate, juce::dsp::Convolution::Stereo::no,
                                     juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);

    juce::AudioBuffer<float> buffer (1, blockSize);
    waitUntilLoaded (convolution, buffer, length);
    // If the response never arrived within the polling limit, the case is skipped instead of
    // timing a convolution that does not hold it.
    if (convolution.getCurrentIRSize() != length)
    {
        state.SkipWithError ("juce::dsp::Convolution did not load the response");
        return;
    }

    const auto signal = guitarLikeSignal ((int) kBenchSampleRate * 4);
    juce::dsp::AudioBlock<float> block (buffer);
    timeBlockLoop (state, signal, blockSize, kBenchSampleRate, [&] (const float* input, int n) {
        // JUCE processes the buffer in place, so each block's input is copied in first.
        buffer.copyFrom (0, 0, input, n);
        convolution.process (juce::dsp::ProcessContextReplacing<float> (block));
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    });
}

void cabinetArguments (benchmark::internal::Benchmark* benchmark)
{
    // 3 lengths × 4 block sizes gives 12 cases, named by block and ms.
    benchmark->ArgNames ({ "block", "ms" });
    for (const int milliseconds : { 100, 500, 1000 })
        for (const int blockSize : { 32, 64, 128, 512 })
            benchmark->Args ({ blockSize, milliseconds });
}
} // namespace

// Both convolvers get the same argument list, so their results line up case by case.
BENCHMARK (BM_CabinetConvolution)->Apply (cabinetArguments);
BENCHMARK (BM_JuceConvolutionZeroLatency)->Apply (cabinetArguments);
} // namespace rigforge::bench
