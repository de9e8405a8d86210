#include "effects/DriveOversampler.h"

#include <algorithm>

#include <juce_dsp/juce_dsp.h>

#include "nam/isa/FmaCopies.h"

namespace rigforge
{
namespace
{
using Cascade = DriveOversampler::Cascade;

// The first (and only) 2x stage of juce::dsp::Oversampling at maximum quality: normalised
// transition widths 0.10 and 0.12, halved for the first stage, and stop bands of -90 dB up and
// -75 dB down. These give 7 sections up (4 direct, 3 delayed) and 6 down (3 and 3).
constexpr float kUpTransitionWidth = 0.10f * 0.5f;
constexpr float kUpStopbandDb = -90.0f;
constexpr float kDownTransitionWidth = 0.12f * 0.5f;
constexpr float kDownStopbandDb = -75.0f;

Cascade design (float transitionWidth, float stopbandDb)
{
    const auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionWidth, stopbandDb);
    Cascade cascade;
    const auto add = [&cascade] (float alpha) {
        jassert (cascade.total < DriveOversampler::kMaxStages);
        if (cascade.total < DriveOversampler::kMaxStages)
            cascade.alphas[(size_t) cascade.total++] = alpha;
    };
    for (const auto* allpass : structure.directPath)
        add (allpass->coefficients[0]);
    cascade.direct = cascade.total;
    // The delayed path's first entry is the one-sample delay between the paths, not a section.
    for (int i = 1; i < structure.delayedPath.size(); ++i)
        add (structure.delayedPath.getObjectPointer (i)->coefficients[0]);
    return cascade;
}

/** One first-order allpass section: y = α·x + m, m ← x − α·y. */
RIGFORGE_ALWAYS_INLINE float section (float alpha, float& memory, float input) noexcept
{
    const float output = alpha * input + memory;
    memory = input - alpha * output;
    return output;
}

/** Runs `x` through sections first..last-1 of the working copies. */
template <typename Array>
RIGFORGE_ALWAYS_INLINE float path (const Array& alphas, Array& memories, int first, int last, float x) noexcept
{
    for (int n = first; n < last; ++n)
        x = section (alphas[(size_t) n], memories[(size_t) n], x);
    return x;
}

/** The section counts of the designs above, known when compiling: the loops unroll and the
    memories stay in registers for the whole block. */
template <int Direct, int Total>
struct FixedLayout
{
    static constexpr int size = Total;
    static constexpr int direct (const Cascade&) noexcept { return Direct; }
    static constexpr int total (const Cascade&) noexcept { return Total; }
};

/** Any other design (another JUCE version): the counts are read at run time. */
struct AnyLayout
{
    static constexpr int size = DriveOversampler::kMaxStages;
    static int direct (const Cascade& c) noexcept { return c.direct; }
    static int total (const Cascade& c) noexcept { return c.total; }
};

template <typename Layout>
RIGFORGE_ALWAYS_INLINE void upsampleWith (Cascade& cascade, const float* input, float* output, int numSamples) noexcept
{
    std::array<float, Layout::size> alphas, memories;
    std::copy_n (cascade.alphas.begin(), Layout::size, alphas.begin());
    std::copy_n (cascade.memories.begin(), Layout::size, memories.begin());
    const int direct = Layout::direct (cascade);
    const int total = Layout::total (cascade);
    for (int i = 0; i < numSamples; ++i)
    {
        output[2 * i] = path (alphas, memories, 0, direct, input[i]);
        output[2 * i + 1] = path (alphas, memories, direct, total, input[i]);
    }
    std::copy_n (memories.begin(), Layout::size, cascade.memories.begin());
}

template <typename Layout>
RIGFORGE_ALWAYS_INLINE void downsampleWith (Cascade& cascade, float& delay, const float* input, float* output, int numSamples) noexcept
{
    std::array<float, Layout::size> alphas, memories;
    std::copy_n (cascade.alphas.begin(), Layout::size, alphas.begin());
    std::copy_n (cascade.memories.begin(), Layout::size, memories.begin());
    const int direct = Layout::direct (cascade);
    const int total = Layout::total (cascade);
    float delayed = delay;
    for (int i = 0; i < numSamples; ++i)
    {
        const float directOut = path (alphas, memories, 0, direct, input[2 * i]);
        output[i] = (delayed + directOut) * 0.5f;
        delayed = path (alphas, memories, direct, total, input[2 * i + 1]);
    }
    delay = delayed;
    std::copy_n (memories.begin(), Layout::size, cascade.memories.begin());
}

/** Memories that have decayed to almost nothing become zero, as JUCE's stage does after each
    block, so a silent input never leaves them denormal. */
void snapMemoriesToZero (Cascade& cascade) noexcept
{
    for (int n = 0; n < cascade.total; ++n)
        juce::dsp::util::snapToZero (cascade.memories[(size_t) n]);
}

bool hasLayout (const Cascade& cascade, int direct, int total) noexcept
{
    return cascade.direct == direct && cascade.total == total;
}
} // namespace

void DriveOversampler::prepare (int capacity)
{
    jassert (capacity > 0);
    up = design (kUpTransitionWidth, kUpStopbandDb);
    down = design (kDownTransitionWidth, kDownStopbandDb);
    upsampled.assign ((size_t) (kFactor * std::max (1, capacity)), 0.0f);
    maximumBlock = std::max (0, capacity);
    reset();
}

void DriveOversampler::reset() noexcept
{
    up.memories.fill (0.0f);
    down.memories.fill (0.0f);
    downDelay = 0.0f;
    std::fill (upsampled.begin(), upsampled.end(), 0.0f);
}

float* DriveOversampler::upsample (const float* samples, int numSamples) noexcept
{
    jassert (numSamples <= maximumBlock);
    // The cascades are chains of multiply-adds, sample after sample.
    if (hasLayout (up, 4, 7))
        nam::isa::runBestCopy ([&] () RIGFORGE_LOOP_BODY { upsampleWith<FixedLayout<4, 7>> (up, samples, upsampled.data(), numSamples); });
    else
        upsampleWith<AnyLayout> (up, samples, upsampled.data(), numSamples);
    snapMemoriesToZero (up);
    return upsampled.data();
}

void DriveOversampler::downsample (float* samples, int numSamples) noexcept
{
    jassert (numSamples <= maximumBlock);
    if (hasLayout (down, 3, 6))
        nam::isa::runBestCopy ([&] () RIGFORGE_LOOP_BODY {
            downsampleWith<FixedLayout<3, 6>> (down, downDelay, upsampled.data(), samples, numSamples);
        });
    else
        downsampleWith<AnyLayout> (down, downDelay, upsampled.data(), samples, numSamples);
    snapMemoriesToZero (down);
}
} // namespace rigforge
