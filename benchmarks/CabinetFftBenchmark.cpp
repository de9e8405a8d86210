// The measurement behind the cabinet stage's FFT layer: one forward and one inverse real transform
// at the sizes the convolution uses, through JUCE's own FFT (what juce::dsp::FFT is on this
// platform) and through FFTW with a quickly estimated and with a measured plan. The layer uses
// FFTW with estimated plans (see RealFft.cpp).

#include <fftw3.h>
#include <juce_dsp/juce_dsp.h>

#include "BenchmarkSupport.h"
#include "cabinet/AlignedFloats.h"
#include "cabinet/RealFft.h"

namespace rigforge::bench
{
namespace
{
void fillWithSignal (float* data, int size)
{
    const auto signal = guitarLikeSignal (size);
    std::copy (signal.begin(), signal.end(), data);
}

void BM_FftJuce (benchmark::State& state)
{
    const int size = (int) state.range (0);
    juce::dsp::FFT fft ((int) std::log2 (size));
    std::vector<float> data ((size_t) (2 * size));
    fillWithSignal (data.data(), size);
    for (auto _ : state)
    {
        fft.performRealOnlyForwardTransform (data.data(), true);
        fft.performRealOnlyInverseTransform (data.data());
        benchmark::DoNotOptimize (data.data());
    }
}

void runFftw (benchmark::State& state, unsigned flags)
{
    const int size = (int) state.range (0);
    AlignedFloats time ((size_t) size), re ((size_t) (size / 2 + 1)), im ((size_t) (size / 2 + 1));
    fftw_iodim dimension { size, 1, 1 };
    auto forward = fftwf_plan_guru_split_dft_r2c (1, &dimension, 0, nullptr, time.data(), re.data(), im.data(), flags | FFTW_PRESERVE_INPUT);
    auto inverse = fftwf_plan_guru_split_dft_c2r (1, &dimension, 0, nullptr, re.data(), im.data(), time.data(), flags | FFTW_DESTROY_INPUT);
    fillWithSignal (time.data(), size);
    for (auto _ : state)
    {
        fftwf_execute (forward);
        fftwf_execute (inverse);
        benchmark::DoNotOptimize (time.data());
    }
    fftwf_destroy_plan (forward);
    fftwf_destroy_plan (inverse);
}

void BM_FftwEstimate (benchmark::State& state) { runFftw (state, FFTW_ESTIMATE); }
void BM_FftwMeasure (benchmark::State& state) { runFftw (state, FFTW_MEASURE); }

void BM_FftRigforgeLayer (benchmark::State& state)
{
    const int size = (int) state.range (0);
    const RealFft fft (size);
    AlignedFloats time ((size_t) size), re ((size_t) fft.getNumBins()), im ((size_t) fft.getNumBins());
    fillWithSignal (time.data(), size);
    for (auto _ : state)
    {
        fft.forward (time.data(), re.data(), im.data());
        fft.inverse (re.data(), im.data(), time.data());
        benchmark::DoNotOptimize (time.data());
    }
}
} // namespace

BENCHMARK (BM_FftJuce)->Arg (1024)->Arg (4096)->Arg (16384);
BENCHMARK (BM_FftwEstimate)->Arg (1024)->Arg (4096)->Arg (16384);
BENCHMARK (BM_FftwMeasure)->Arg (1024)->Arg (4096)->Arg (16384);
BENCHMARK (BM_FftRigforgeLayer)->Arg (1024)->Arg (4096)->Arg (16384);
} // namespace rigforge::bench
