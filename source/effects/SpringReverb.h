#pragma once

// The "Spring" reverb network: a high-passed mono feed diffused by three allpasses into two
// modulated, saturating delay lines that feed each other, then one output allpass per side.

#include <array>
#include <vector>

#include "dsp/TurningSine.h"
#include "effects/ReverbAllpass.h"

namespace rigforge
{
class SpringReverb
{
public:
    /** The values a block's knobs give. */
    struct Settings
    {
        double selfFeedback = 0.0, crossFeedback = 0.0, depthA = 0.0, depthB = 0.0, drive = 1.0;
        double lineCutoffHz = 0.0, outputCutoffHz = 0.0, tone = 0.0;
    };

    static Settings settingsFor (double decay, double tone) noexcept;

    /** Sizes and clears every line for the integer sample rate. */
    void prepare (int sampleRate);

    void process (const float* left, const float* right, float* wetLeft, float* wetRight, int numSamples,
                  const Settings& settings) noexcept;

private:
    struct ModulatedLine
    {
        std::vector<float> buffer = std::vector<float> (64, 0.0f);
        int write = 0;
        double centre = 1.0;
        SampleCountedSine lfo;
        float lowPass = 0.0f;

        void prepare (int length, double centreDelay, double lfoRateHz, int sampleRate);
        /** Linear read `delay` samples behind the write index as it will be `ahead` pushes on
            (clamped to the line); valid while `ahead` stays below shortestRead(). */
        float read (double delay, int ahead = 0) const noexcept;
        /** The fewest samples behind the write index a read modulated by `depth` reaches. */
        int shortestRead (double depth) const noexcept;
        void pushAll (const float* values, int count) noexcept;
    };

    int rate = 48000;
    double highPassPole = 0.0;
    float highPassed = 0.0f, previousMid = 0.0f;
    std::array<ReverbAllpass, 3> inputDiffusers;
    ReverbAllpass outputLeft, outputRight;
    ModulatedLine lineA, lineB;
    float smoothLeft = 0.0f, smoothRight = 0.0f;
    /** The cut-offs the two low-pass poles were computed for; computed again only when they move. */
    double lineCutoffHz = -1.0, outputCutoffHz = -1.0;
    float linePole = 0.0f, outputPole = 0.0f;
};
} // namespace rigforge
