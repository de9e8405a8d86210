// Real-time factors of the front pedals at 48 kHz: each unit alone at blocks of 64 and 512, and
// the whole processor with every front pedal on at the block sizes players use.

#include <functional>

#include "BenchmarkSupport.h"
#include "effects/AquaPussDelay.h"
#include "effects/BluesBreaker.h"
#include "effects/Compressor.h"
#include "effects/KatanaBoost.h"
#include "effects/KlonDrive.h"
#include "effects/NoiseGate.h"
#include "effects/PostAmpExpander.h"
#include "content/parameters/ParameterIds.h"
#include "ProcessorBenchmark.h"

namespace rigforge::bench
{
namespace
{
// Sizes the scratch buffers and the capacity passed to prepare; it stays above both block sizes
// timed (64 and 512).
constexpr int kCapacity = 4096;

/** Feeds `process` blocks of the test signal, refreshed each block so the unit sees real audio. */
void runUnit (benchmark::State& state, const std::function<void (float*, int)>& process)
{
    // The first benchmark argument is the block size.
    const int blockSize = (int) state.range (0);
    const auto signal = guitarLikeSignal ((int) kBenchSampleRate * 4);
    std::vector<float> block ((size_t) blockSize);
    timeBlockLoop (state, signal, blockSize, kBenchSampleRate, [&] (const float* input, int n) {
        // The block is refilled from the signal every time because the units work in place;
        // otherwise each call would process the previous output.
        std::copy_n (input, n, block.begin());
        process (block.data(), n);
        // Keeps the processed block observable so the compiler cannot discard the work.
        benchmark::DoNotOptimize (block.data());
    });
}

void BM_NoiseGate (benchmark::State& state)
{
    NoiseGate gate;
    gate.prepare (kBenchSampleRate);
    runUnit (state, [&] (float* s, int n) { gate.process (s, n, 0.5f); });
}

void BM_PostAmpExpander (benchmark::State& state)
{
    PostAmpExpander expander;
    expander.prepare (kBenchSampleRate);
    // A detector signal held at 0.001 for every sample, separate from the audio block, so the
    // expander always sees the same level.
    std::vector<float> detector ((size_t) kCapacity, 0.001f);
    runUnit (state, [&] (float* s, int n) { expander.process (s, detector.data(), n, -50.0f); });
}

void BM_Compressor (benchmark::State& state)
{
    Compressor compressor;
    compressor.prepare (kBenchSampleRate);
    std::vector<float> wet ((size_t) kCapacity), fade ((size_t) kCapacity, 1.0f);
    // The dry block stays in s while a copy in wet is compressed; mix then combines the two, with
    // the fade buffer at 1 for every sample.
    runUnit (state, [&] (float* s, int n) {
        std::copy_n (s, n, wet.begin());
        compressor.compress (wet.data(), n, 0.32f);
        Compressor::mix (s, wet.data(), fade.data(), n, 0.65f, 0.5f);
    });
}

void BM_KatanaBoost (benchmark::State& state)
{
    KatanaBoost katana;
    katana.prepare (kBenchSampleRate, kCapacity);
    // Each drive unit is prepared with kCapacity and given its settings as a brace list every
    // block.
    runUnit (state, [&] (float* s, int n) { katana.process (s, n, { 0.3f, 0.7f }); });
}

void BM_BluesBreaker (benchmark::State& state)
{
    BluesBreaker bluesBreaker;
    bluesBreaker.prepare (kBenchSampleRate, kCapacity);
    runUnit (state, [&] (float* s, int n) { bluesBreaker.process (s, n, { 0.3f, 0.5f, 0.5f }); });
}

void BM_KlonDrive (benchmark::State& state)
{
    KlonDrive klon;
    klon.prepare (kBenchSampleRate, kCapacity);
    runUnit (state, [&] (float* s, int n) { klon.process (s, n, { 0.3f, 0.5f, 0.5f }); });
}

void BM_AquaPussDelay (benchmark::State& state)
{
    AquaPussDelay delay;
    delay.prepare (kBenchSampleRate);
    std::vector<float> wet ((size_t) kCapacity), fade ((size_t) kCapacity, 1.0f);
    // Same pattern as the compressor: the delay runs on a copy, which mix blends back into the dry
    // block.
    runUnit (state, [&] (float* s, int n) {
        std::copy_n (s, n, wet.begin());
        delay.process (wet.data(), n, 0.2f, 0.3f);
        AquaPussDelay::mix (s, wet.data(), fade.data(), n, 0.35f);
    });
}

/** The whole processor with the gate and every front pedal on (the default tremolo and reverb too). */
void BM_ChainAllFrontPedalsOn (benchmark::State& state)
{
    // The lambda sets parameters on the whole processor before benchmarkProcessor times it.
    benchmarkProcessor (state, [] (RigforgeAudioProcessor& processor) {
        // Five front pedals are switched on by setting each switch to 1.
        for (const char* id : { ParamIDs::compOn, ParamIDs::katanaOn, ParamIDs::bbOn, ParamIDs::klonOn, ParamIDs::aquaOn })
            processor.setParameterValue (id, 1.0f);
        // The gate is set separately, to 0.3 rather than a plain on value.
        processor.setParameterValue (ParamIDs::noiseGate, 0.3f);
    });
}
} // namespace

// Each unit runs at 64 and 512 sample blocks.
BENCHMARK (BM_NoiseGate)->Arg (64)->Arg (512);
BENCHMARK (BM_PostAmpExpander)->Arg (64)->Arg (512);
BENCHMARK (BM_Compressor)->Arg (64)->Arg (512);
BENCHMARK (BM_KatanaBoost)->Arg (64)->Arg (512);
BENCHMARK (BM_BluesBreaker)->Arg (64)->Arg (512);
BENCHMARK (BM_KlonDrive)->Arg (64)->Arg (512);
BENCHMARK (BM_AquaPussDelay)->Arg (64)->Arg (512);
// The whole processor runs at four block sizes, from 32 to 512 samples.
BENCHMARK (BM_ChainAllFrontPedalsOn)->Arg (32)->Arg (64)->Arg (128)->Arg (512);
} // namespace rigforge::bench
