// Real-time factors of the back-of-board units on their own, at 48 kHz, for short and long blocks.

#include <juce_audio_basics/juce_audio_basics.h>

#include "BenchmarkSupport.h"
#include "effects/BiampDoubler.h"
#include "effects/CabinetVoicing.h"
#include "effects/Chorus.h"
#include "effects/FourBandEq.h"
#include "effects/HeadphoneCrossfeed.h"
#include "effects/ToneSwitches.h"
#include "effects/VidovReverb.h"
#include "effects/VidovTremolo.h"

namespace rigforge::bench
{
namespace
{
// Passed as the reverb's capacity in prepare; it stays above both block sizes registered below (64
// and 512).
constexpr int kCapacity = 4096;

/** Feeds `process(left, right, n)` blocks of a guitar-like signal on both sides. */
template <typename Process>
void runStereo (benchmark::State& state, Process&& process)
{
    // The first benchmark argument is the block size, 64 or 512 samples per call.
    const int blockSize = (int) state.range (0);
    // Four seconds is 192000 samples, which timeBlockLoop wraps back to the start of: at 512
    // samples that is exactly 375 blocks before the wrap.
    const auto signal = guitarLikeSignal ((int) kBenchSampleRate * 4);
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    // Both sides are refilled from the test signal before every call because the units work in
    // place; without the copy, each block would feed the previous block's output back in instead
    // of guitar-like audio.
    timeBlockLoop (state, signal, blockSize, kBenchSampleRate, [&] (const float* input, int n) {
        std::copy_n (input, n, left.begin());
        std::copy_n (input, n, right.begin());
        process (left.data(), right.data(), n);
        // Keeping both buffers observable stops the compiler from dropping processing whose
        // results nothing else reads.
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    });
}

void BM_FourBandEq (benchmark::State& state)
{
    FourBandEq eq;
    eq.prepare (kBenchSampleRate);
    FourBandEq::Gains gains;
    gains.bandsDb = { 4.0f, -3.0f, 2.5f, -6.0f };
    gains.masterDb = 1.5f;
    // Only the left side is processed here; the right-side copy still runs, so every case in this
    // file pays the same copying cost inside the timing.
    runStereo (state, [&] (float* left, float*, int n) { eq.process (left, n, gains); });
}

void BM_CabinetVoicing (benchmark::State& state)
{
    CabinetVoicing voicing;
    voicing.prepare (kBenchSampleRate);
    runStereo (state, [&] (float* left, float*, int n) { voicing.process (left, n, 3.0f); });
}

void BM_BiampDoubler (benchmark::State& state)
{
    BiampDoubler doubler;
    doubler.prepare (kBenchSampleRate);
    // The doubler and the crossfeed read and write both sides, so both copies are in use here.
    runStereo (state, [&] (float* left, float* right, int n) { doubler.process (left, right, n, true); });
}

void BM_HeadphoneCrossfeed (benchmark::State& state)
{
    HeadphoneCrossfeed crossfeed;
    crossfeed.prepare (kBenchSampleRate);
    runStereo (state, [&] (float* left, float* right, int n) { crossfeed.process (left, right, n); });
}

void BM_ToneSwitches (benchmark::State& state)
{
    ToneSwitches tone;
    tone.prepare (kBenchSampleRate);
    const ToneSwitches::Settings settings { 0.6f, true, true };
    // The settings are built once outside the loop, so every block runs with the same fixed
    // values.
    runStereo (state, [&] (float* left, float* right, int n) { tone.process (left, right, n, settings); });
}

void BM_Chorus (benchmark::State& state)
{
    Chorus chorus;
    chorus.prepare (kBenchSampleRate);
    const Chorus::Settings settings { true, 0.3f, 0.4f };
    runStereo (state, [&] (float* left, float* right, int n) { chorus.process (left, right, n, settings); });
}

void BM_VidovTremolo (benchmark::State& state)
{
    VidovTremolo tremolo;
    tremolo.prepare (kBenchSampleRate);
    const VidovTremolo::Settings settings { true, 0.5f, 0.3f, 2.0f };
    runStereo (state, [&] (float* left, float* right, int n) { tremolo.process (left, right, n, settings); });
}

/** Argument 1 is the reverb mode: 0 Plate, 1 Hall, 2 Spring. */
void BM_VidovReverb (benchmark::State& state)
{
    VidovReverb reverb;
    reverb.prepare (kBenchSampleRate, kCapacity);
    // The fifth setting takes the reverb mode from the second benchmark argument, cast to float,
    // so each mode is its own case.
    const VidovReverb::Settings settings { true, 0.3f, 0.4f, 0.5f, (float) state.range (1) };
    runStereo (state, [&] (float* left, float* right, int n) { reverb.process (left, right, n, settings); });
}
} // namespace

BENCHMARK (BM_FourBandEq)->Arg (64)->Arg (512);
BENCHMARK (BM_CabinetVoicing)->Arg (64)->Arg (512);
BENCHMARK (BM_BiampDoubler)->Arg (64)->Arg (512);
BENCHMARK (BM_HeadphoneCrossfeed)->Arg (64)->Arg (512);
BENCHMARK (BM_ToneSwitches)->Arg (64)->Arg (512);
BENCHMARK (BM_Chorus)->Arg (64)->Arg (512);
BENCHMARK (BM_VidovTremolo)->Arg (64)->Arg (512);
// ArgsProduct gives 2 × 3 = 6 cases, with every block size paired with every mode: (64, 0), (64,
// 1) … (512, 2).
BENCHMARK (BM_VidovReverb)->ArgsProduct ({ { 64, 512 }, { 0, 1, 2 } });
} // namespace rigforge::bench
