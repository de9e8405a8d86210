#pragma once

// The voicing switches of the stereo section: "Sweeten" (`bloom`, 0..1) adds warmth, low-mid
// body, a gentle saturation and air; "Deep" and "Bright" add low and high emphasis.

#include <array>

#include "effects/CookbookBiquad.h"

namespace rigforge
{
class ToneSwitches
{
public:
    struct Settings
    {
        float sweeten = 0.0f; // `bloom`
        bool deep = false;
        bool bright = false;
    };

    /** The values one block's settings give, before the per-sample work. */
    struct Voicing
    {
        double drive = 1.0, mix = 0.0, gain = 1.0, lowPassCutoffHz = 0.0, lowPassPole = 0.0;
        std::array<CookbookBiquad::Coefficients, 4> filters;
    };

    /** Filter settings for `settings` at `sampleRate`: low shelf 175 Hz, bells at 360 Hz and
        2850 Hz, and a high shelf at 5.2 kHz (3.8 kHz with Bright). */
    static Voicing voicingFor (const Settings& settings, double sampleRate) noexcept;

    void prepare (double sampleRate);

    /** Both sides in place. With all three off the stage does nothing and keeps its memories. */
    void process (float* left, float* right, int numSamples, const Settings& settings) noexcept;

private:
    /** Both sides' values in one pair of doubles: left, right. The two sides run through the
        same filters in one loop, as one vector. */
    using Pair = double __attribute__ ((vector_size (16)));

    /** One filter's direct-form-I memories for both sides, in double precision: the 175 Hz
        shelf's poles lie within about 0.02 of the unit circle at 48 kHz, where a direct-form-I
        filter amplifies the rounding of its memories by roughly the inverse of that distance. */
    struct StereoMemories
    {
        Pair x1 {}, x2 {}, y1 {}, y2 {};
    };

    void runFilters (float* left, float* right, float* filteredLeft, float* filteredRight, int numSamples) noexcept;
    void runLowPassAndMix (float* left, float* right, const float* saturatedLeft, const float* saturatedRight,
                           int numSamples) noexcept;

    double sampleRate = 48000.0;
    Voicing current;
    /** The settings `current` was computed for; the voicing is designed again only when they change. */
    Settings designedFor;
    bool designed = false;
    std::array<StereoMemories, 4> memories;
    std::array<float, 2> lowPasses {};
};
} // namespace rigforge
