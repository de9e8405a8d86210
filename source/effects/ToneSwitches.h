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
    struct Side
    {
        std::array<CookbookBiquad, 4> filters;
        float lowPass = 0.0f;
    };

    void processSide (Side& side, float* samples, int numSamples) noexcept;

    double sampleRate = 48000.0;
    Voicing current;
    std::array<Side, 2> sides;
};
} // namespace rigforge
