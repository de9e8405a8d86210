#pragma once

// The Vidov reverb: "Plate" and "Hall" share a comb-and-allpass network, "Spring" has its own.
// All three share one wet fade and an equal-power dry/wet law. Switching mode keeps the other
// network's state, so its tail is still there when it is selected again.

#include <vector>

#include "effects/PlateHallReverb.h"
#include "effects/SpringReverb.h"

namespace rigforge
{
class VidovReverb
{
public:
    enum Mode
    {
        plate = 0,
        hall = 1,
        spring = 2,
    };

    struct Settings
    {
        bool on = true;
        float mix = 0.3f;   // `vidov_reverb_mix`
        float decay = 0.4f; // `vidov_reverb_decay`
        float tone = 0.5f;  // `vidov_reverb_tone`
        float mode = 0.0f;  // `vidov_reverb_mode`, truncated to a Mode
    };

    static constexpr double kFadeSeconds = 0.005;

    /** Computes every line length for `sampleRate`, sizes the wet buffers for `capacity` samples
        and clears everything. */
    void prepare (double sampleRate, int capacity);

    void process (float* left, float* right, int numSamples, const Settings& settings) noexcept;

    /** The wet fade (0..1), which moves one step per sample. */
    double wetFade() const noexcept { return fade; }
    const PlateHallReverb& plateHallNetwork() const noexcept { return plateHall; }

private:
    double stepFade (double value, double target) const noexcept;
    /** How many of the next samples a fade towards `target` (0) leaves sounding. */
    int samplesBeforeSilence (int numSamples, double target) const noexcept;
    void runNetwork (Mode mode, const float* left, const float* right, int numSamples, const Settings& settings) noexcept;

    int rate = 48000;
    double fadeCoefficient = 0.0;
    double fade = 0.0;
    std::vector<float> wetLeft, wetRight;
    PlateHallReverb plateHall;
    SpringReverb springNetwork;
};
} // namespace rigforge
