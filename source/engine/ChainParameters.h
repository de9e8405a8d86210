#pragma once

// The parameter values one block works with, read once at the start of the block through the
// parameter tree's raw value pointers (natural units; switches are 0 or 1, choices are indices).

#include <atomic>
#include <juce_audio_processors/juce_audio_processors.h>

namespace rigforge
{
struct ChainParameters
{
    float input = 0, output = 0, noiseGate = 0, modelTrim = 0, cabTrim = 0;
    float bloom = 0, deep = 0, bright = 0, cabVoice = 0, scenePreset = 0;
    float tunerOn = 0, tunerMuteWhenOn = 1;
    float compOn = 0, compSustain = 0.32f, compBlend = 0.65f, compLevel = 0.5f;
    float katanaOn = 0, katanaBoost = 0.3f, katanaVolume = 0.7f;
    float bbOn = 0, bbGain = 0.3f, bbTone = 0.5f, bbVolume = 0.5f;
    float klonOn = 0, klonGain = 0.3f, klonTreble = 0.5f, klonOutput = 0.5f;
    float aquaOn = 0, aquaDelay = 0.2f, aquaFeedback = 0.3f, aquaMix = 0.35f;
    float chorusOn = 0, chorusRate = 0.3f, chorusDepth = 0.4f;
    float eqOn = 1, eqPreset = 0, eqLow = 0, eqLowMid = 0, eqHighMid = 0, eqHigh = 0, eqMaster = 0;
    float eqPosition = 0, driveOrder = 1, biampOn = 0, hpMode = 0;
    float tremOn = 1, tremIntensity = 0.5f, tremRate = 0.3f, tremMode = 2;
    float reverbOn = 1, reverbMix = 0.3f, reverbDecay = 0.4f, reverbTone = 0.5f, reverbMode = 0;

    /** A switch counts as on above 0.5. */
    static bool isOn (float switchValue) noexcept { return switchValue > 0.5f; }
    /** A choice parameter's index. */
    static int choiceIndex (float value) noexcept { return (int) std::lround (value); }
};

/** Holds the tree's raw value pointers and copies all 54 values into a ChainParameters. */
class ChainParameterReader
{
public:
    explicit ChainParameterReader (juce::AudioProcessorValueTreeState& tree);

    /** Reads every parameter once; lock-free and allocation-free. */
    void read (ChainParameters& into) const noexcept;

private:
    struct Binding
    {
        std::atomic<float>* source;
        float ChainParameters::*field;
    };
    std::vector<Binding> bindings;
};
} // namespace rigforge
