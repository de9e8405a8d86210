#pragma once

// The speaker voicing used whenever no cabinet model runs: a fixed 80 Hz–7 kHz band-limit, then
// the `cab_voice` colouring ("Flat", "1x12", "2x12", "4x12") of four shelf and bell filters.

#include <array>

#include <juce_dsp/juce_dsp.h>

#include "dsp/BiquadSection.h"

namespace rigforge
{
class CabinetVoicing
{
public:
    static constexpr double kHighPassHz = 80.0;
    static constexpr double kLowPassHz = 7000.0;
    static constexpr int kNumVoices = 4;

    /** One voicing filter: gain (dB), frequency (Hz) and, for the bells, Q. */
    struct FilterSetting
    {
        double gainDb, frequency, q;
    };

    /** One `cab_voice` row: low shelf, bell 1, bell 2, high shelf. */
    using Voice = std::array<FilterSetting, 4>;

    static const std::array<Voice, kNumVoices>& voices() noexcept;

    /** Builds the band-limit for `sampleRate` and returns to "Flat" with cleared memories. */
    void prepare (double sampleRate);

    /** Band-limits the block, then applies the voice `cabVoice` (rounded, clamped to 0..3). */
    void process (float* samples, int numSamples, float cabVoice) noexcept;

    int currentVoice() const noexcept { return voice; }

private:
    using Section = BiquadSection;

    /** Runs the first `Count` sections in series, sample by sample in one loop, so each
        section's recurrence overlaps the others' instead of each waiting on its own previous
        sample. */
    template <int Count>
    inline void runSections (float* samples, int numSamples) noexcept;

    void selectVoice (int newVoice) noexcept;

    double sampleRate = 0.0;
    /** The 80 Hz high-pass and the 7 kHz low-pass, then the voice's low shelf, two bells and
        high shelf. */
    static constexpr int kBandLimitSections = 2;
    std::array<Section, kBandLimitSections + 4> sections;
    int voice = 0;
};
} // namespace rigforge
