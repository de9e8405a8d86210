#include "analysis/WindowAutocorrelation.h"

#include <algorithm>
#include <cstdint>
#include <fftw3.h>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

namespace rigforge
{
namespace
{
constexpr std::size_t kAlignmentBytes = 64;
constexpr std::size_t kAlignmentDoubles = kAlignmentBytes / sizeof (double);

double* aligned (std::vector<double>& storage) noexcept
{
    auto address = reinterpret_cast<std::uintptr_t> (storage.data());
    address = (address + kAlignmentBytes - 1) / kAlignmentBytes * kAlignmentBytes;
    return reinterpret_cast<double*> (address);
}

/** Plans live as long as the process, made once per size under one lock: FFTW's planner is not
    thread-safe, while executing a plan on other equally aligned arrays is. */
std::pair<fftw_plan, fftw_plan> plansForSize (int size)
{
    // Never destroyed: the plans stay reachable until the process ends, so a leak checker
    // (LeakSanitizer in the sanitizer build) does not take them for a leak at exit.
    static std::mutex plannerLock;
    static auto& plans = *new std::map<int, std::pair<fftw_plan, fftw_plan>>();

    const std::lock_guard<std::mutex> lock (plannerLock);
    if (auto found = plans.find (size); found != plans.end())
        return found->second;

    auto* time = fftw_alloc_real ((size_t) size);
    auto* spectrum = fftw_alloc_complex ((size_t) (size / 2 + 1));
    const auto pair = std::make_pair (fftw_plan_dft_r2c_1d (size, time, spectrum, FFTW_ESTIMATE | FFTW_PRESERVE_INPUT),
                                      fftw_plan_dft_c2r_1d (size, spectrum, time, FFTW_ESTIMATE | FFTW_DESTROY_INPUT));
    fftw_free (time);
    fftw_free (spectrum);
    if (pair.first == nullptr || pair.second == nullptr)
        throw std::runtime_error ("autocorrelation plans of size " + std::to_string (size) + " could not be made");
    plans.emplace (size, pair);
    return pair;
}
} // namespace

WindowAutocorrelation::WindowAutocorrelation (int length)
    : windowLength (std::max (1, length)),
      fftSize (1),
      timeStorage(),
      spectrumStorage()
{
    // Twice the window at least, so that the circular correlation never wraps onto itself.
    while (fftSize < 2 * windowLength)
        fftSize *= 2;
    timeStorage.assign ((size_t) fftSize + kAlignmentDoubles, 0.0);
    spectrumStorage.assign ((size_t) (fftSize + 2) + kAlignmentDoubles, 0.0);
    const auto plans = plansForSize (fftSize);
    forwardPlan = plans.first;
    inversePlan = plans.second;
}

void WindowAutocorrelation::compute (const double* window, double* cross) noexcept
{
    load (window);
    transformForward();
    transformInverse (cross);
}

void WindowAutocorrelation::load (const double* window) noexcept
{
    double* time = aligned (timeStorage);
    std::copy (window, window + windowLength, time);
    std::fill (time + windowLength, time + fftSize, 0.0);
}

void WindowAutocorrelation::transformForward() noexcept
{
    double* time = aligned (timeStorage);
    auto* spectrum = reinterpret_cast<fftw_complex*> (aligned (spectrumStorage));
    fftw_execute_dft_r2c (static_cast<fftw_plan> (forwardPlan), time, spectrum);
    // |X|² transforms back to fftSize times the autocorrelation.
    const double scale = 1.0 / fftSize;
    for (int k = 0; k <= fftSize / 2; ++k)
    {
        spectrum[k][0] = (spectrum[k][0] * spectrum[k][0] + spectrum[k][1] * spectrum[k][1]) * scale;
        spectrum[k][1] = 0.0;
    }
}

void WindowAutocorrelation::transformInverse (double* cross) noexcept
{
    double* time = aligned (timeStorage);
    auto* spectrum = reinterpret_cast<fftw_complex*> (aligned (spectrumStorage));
    fftw_execute_dft_c2r (static_cast<fftw_plan> (inversePlan), spectrum, time);
    std::copy (time, time + windowLength, cross);
}
} // namespace rigforge
