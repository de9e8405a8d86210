#pragma once

// The Vidov tremolo: an LFO of 0.5 to 12 Hz swings both sides' gain in one of three shapes
// ("Photocell", "Harmonic", "Tube"); switching it on and off glides the depth over about 5 ms.

#include "dsp/TurningSine.h"

namespace rigforge
{
class VidovTremolo
{
public:
    enum Shape
    {
        photocell = 0,
        harmonic = 1,
        tube = 2,
    };

    struct Settings
    {
        bool on = true;
        float intensity = 0.5f; // `vidov_trem_intensity`, 0..1
        float rate = 0.3f;      // `vidov_trem_rate`, 0..1
        float mode = 2.0f;      // `vidov_trem_mode`, truncated to a Shape
    };

    static constexpr double kDepthGlideSeconds = 0.005;

    /** LFO rate in Hz for the rate knob: 0.5 to 12 Hz. */
    static double lfoRateHz (float rate) noexcept;

    void prepare (double sampleRate);
    void process (float* left, float* right, int numSamples, const Settings& settings) noexcept;

    double depth() const noexcept { return depthSmoothed; }

private:
    static double shapeValue (Shape shape, double sine, double cyclePosition, double intensity) noexcept;

    int sampleRate = 48000;
    double depthCoefficient = 0.0;
    double depthSmoothed = 0.0;
    SampleCountedSine lfo;
};
} // namespace rigforge
