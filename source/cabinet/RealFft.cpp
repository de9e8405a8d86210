#include "cabinet/RealFft.h"

#include <fftw3.h>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

#include "nam/isa/InstructionSet.h"

namespace rigforge
{
namespace
{
struct PlanPair
{
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;
};

/** Estimated plans: measured ones run these sizes 1.3 to 2.3 times faster, but measuring takes
    seconds per size, paid again in every process, while the transforms are a small share of the
    convolution's cost either way (rigforge-bench, BM_Fftw*). */
constexpr unsigned kPlannerFlags = FFTW_ESTIMATE;

/** FFTW's planner is not thread-safe, and destroying a plan could make the audio thread wait for a
    loader that is planning. So plans are made under one lock, once per size, and live as long as
    the process; executing a plan on other (equally aligned) arrays is thread-safe. */
PlanPair plansForSize (int size)
{
    // Never destroyed: the plans stay reachable until the process ends, so a leak checker
    // (LeakSanitizer in the sanitizer build) does not take the cache for a leak at exit.
    static std::mutex plannerLock;
    static auto& plans = *new std::map<int, PlanPair>();

    const std::lock_guard<std::mutex> lock (plannerLock);
    if (auto found = plans.find (size); found != plans.end())
        return found->second;

    const int bins = size / 2 + 1;
    auto* time = fftwf_alloc_real ((size_t) size);
    auto* re = fftwf_alloc_real ((size_t) bins);
    auto* im = fftwf_alloc_real ((size_t) bins);
    fftw_iodim dimension { size, 1, 1 };

    PlanPair pair;
    pair.forward = fftwf_plan_guru_split_dft_r2c (1, &dimension, 0, nullptr, time, re, im,
                                                  kPlannerFlags | FFTW_PRESERVE_INPUT);
    pair.inverse = fftwf_plan_guru_split_dft_c2r (1, &dimension, 0, nullptr, re, im, time,
                                                  kPlannerFlags | FFTW_DESTROY_INPUT);
    fftwf_free (time);
    fftwf_free (re);
    fftwf_free (im);

    if (pair.forward == nullptr || pair.inverse == nullptr)
        throw std::runtime_error ("FFT plans of size " + std::to_string (size) + " could not be made");
    plans.emplace (size, pair);
    return pair;
}

bool isPowerOfTwo (int value) noexcept
{
    return value >= 2 && (value & (value - 1)) == 0;
}
} // namespace

RealFft::RealFft (int fftSize) : size (fftSize)
{
    if (! isPowerOfTwo (fftSize))
        throw std::invalid_argument ("FFT size must be a power of two: " + std::to_string (fftSize));
    const auto pair = plansForSize (fftSize);
    forwardPlan = pair.forward;
    inversePlan = pair.inverse;
}

void RealFft::forward (const float* time, float* re, float* im) const noexcept
{
    // FFTW takes a non-const input pointer, but the plan preserves it.
    fftwf_execute_split_dft_r2c (static_cast<fftwf_plan> (forwardPlan), const_cast<float*> (time), re, im);
}

void RealFft::inverse (float* re, float* im, float* time) const noexcept
{
    fftwf_execute_split_dft_c2r (static_cast<fftwf_plan> (inversePlan), re, im, time);
}

void multiplyAccumulate (const float* aRe, const float* aIm, const float* bRe, const float* bIm, float* accRe, float* accIm,
                         int count) noexcept
{
    nam::isa::kernels().spectrumMultiplyAdd (aRe, aIm, bRe, bIm, accRe, accIm, count);
}
} // namespace rigforge
