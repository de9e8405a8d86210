#include "engine/ParameterLayout.h"

#include "content/ParameterIds.h"

namespace rigforge
{
namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

void addFloat (Layout& layout, const char* id, const char* name, float min, float max, float step, float def)
{
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 0 }, name,
                                                             juce::NormalisableRange<float> (min, max, step, 1.0f),
                                                             def));
}

void addBool (Layout& layout, const char* id, const char* name, bool def)
{
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 0 }, name, def));
}

void addChoice (Layout& layout, const char* id, const char* name, const juce::StringArray& choices, int def)
{
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 0 }, name, choices, def));
}
} // namespace

juce::StringArray scenePresetChoices()
{
    juce::StringArray choices { "Custom",        "Duzerarazi Zarav", "Secret Slap Clean", "BB Edge Rhythm",
                                "Funk Swirl",    "Continuum",        "Lead Push" };
    for (int slot = 1; slot <= 8; ++slot)
        choices.add ("User Scene " + juce::String (slot));
    return choices;
}

juce::StringArray eqPresetChoices()
{
    return { "Custom", "Grav Clean", "Dance Edge", "Belief Attack", "Vultures Funk Clean", "Lead Push",
             "Corvex Warm Dark" };
}

juce::AudioProcessorValueTreeState::ParameterLayout buildParameterLayout()
{
    using namespace ParamIDs;
    Layout layout;

    addFloat (layout, input, "Input", -24.0f, 24.0f, 0.01f, 0.0f);
    addFloat (layout, output, "Output", -24.0f, 24.0f, 0.01f, 0.0f);
    addFloat (layout, noiseGate, "Noise Gate", 0.0f, 1.0f, 0.01f, 0.0f);
    addFloat (layout, modelTrim, "Model Trim", -12.0f, 12.0f, 0.1f, 0.0f);
    addFloat (layout, cabTrim, "Cab Trim", -18.0f, 12.0f, 0.1f, 0.0f);
    addFloat (layout, bloom, "Sweeten", 0.0f, 1.0f, 0.01f, 0.0f);
    addBool (layout, deep, "Deep", false);
    addBool (layout, bright, "Bright", false);
    addChoice (layout, cabVoice, "Cab Voice", { "Flat", "1x12", "2x12", "4x12" }, 0);
    addChoice (layout, scenePreset, "Scene Preset", scenePresetChoices(), 0);
    addBool (layout, tunerOn, "Tuner On", false);
    addBool (layout, tunerMuteWhenOn, "Tuner Mute When On", true);
    addBool (layout, compOn, "Compressor On", false);
    addFloat (layout, compSustain, "Compressor Sustain", 0.0f, 1.0f, 0.01f, 0.32f);
    addFloat (layout, compBlend, "Compressor Blend", 0.0f, 1.0f, 0.01f, 0.65f);
    addFloat (layout, compLevel, "Compressor Level", 0.0f, 1.0f, 0.01f, 0.5f);
    addBool (layout, katanaOn, "Katana On", false);
    addFloat (layout, katanaBoost, "Katana Boost", 0.0f, 1.0f, 0.01f, 0.3f);
    addFloat (layout, katanaVolume, "Katana Volume", 0.0f, 1.0f, 0.01f, 0.7f);
    addBool (layout, bbOn, "BluesBreaker On", false);
    addFloat (layout, bbGain, "BluesBreaker Gain", 0.0f, 1.0f, 0.01f, 0.3f);
    addFloat (layout, bbTone, "BluesBreaker Tone", 0.0f, 1.0f, 0.01f, 0.5f);
    addFloat (layout, bbVolume, "BluesBreaker Volume", 0.0f, 1.0f, 0.01f, 0.5f);
    addBool (layout, klonOn, "Klon On", false);
    addFloat (layout, klonGain, "Klon Gain", 0.0f, 1.0f, 0.01f, 0.3f);
    addFloat (layout, klonTreble, "Klon Treble", 0.0f, 1.0f, 0.01f, 0.5f);
    addFloat (layout, klonOutput, "Klon Output", 0.0f, 1.0f, 0.01f, 0.5f);
    addBool (layout, aquaOn, "AquaPuss On", false);
    addFloat (layout, aquaDelay, "AquaPuss Delay", 0.0f, 1.0f, 0.01f, 0.2f);
    addFloat (layout, aquaFeedback, "AquaPuss Feedback", 0.0f, 0.8f, 0.01f, 0.3f);
    addFloat (layout, aquaMix, "AquaPuss Mix", 0.0f, 1.0f, 0.01f, 0.35f);
    addBool (layout, chorusOn, "Chorus On", false);
    addFloat (layout, chorusRate, "Chorus Rate", 0.0f, 1.0f, 0.01f, 0.3f);
    addFloat (layout, chorusDepth, "Chorus Depth", 0.0f, 1.0f, 0.01f, 0.4f);
    addBool (layout, eqOn, "EQ On", true);
    addChoice (layout, eqPreset, "EQ Preset", eqPresetChoices(), 0);
    addFloat (layout, eqLow, "EQ Low", -20.0f, 20.0f, 0.01f, 0.0f);
    addFloat (layout, eqLowMid, "EQ LowMid", -20.0f, 20.0f, 0.01f, 0.0f);
    addFloat (layout, eqHighMid, "EQ HighMid", -20.0f, 20.0f, 0.01f, 0.0f);
    addFloat (layout, eqHigh, "EQ High", -20.0f, 20.0f, 0.01f, 0.0f);
    addFloat (layout, eqMaster, "EQ Master", -10.0f, 10.0f, 0.01f, 0.0f);
    addChoice (layout, eqPosition, "EQ Position", { "Post-IR", "Pre-NAM" }, 0);
    addChoice (layout, driveOrder, "Drive Order", { "KAT->BB->KLON", "KAT->KLON->BB" }, 1);
    addBool (layout, biampOn, "Stereo (Bi-Amp)", false);
    addBool (layout, hpMode, "Headphone Mode", false);
    addBool (layout, tremOn, "Vidov Tremolo On", true);
    addFloat (layout, tremIntensity, "Vidov Tremolo Intensity", 0.0f, 1.0f, 0.01f, 0.5f);
    addFloat (layout, tremRate, "Vidov Tremolo Rate", 0.0f, 1.0f, 0.01f, 0.3f);
    addChoice (layout, tremMode, "Vidov Tremolo Mode", { "Photocell", "Harmonic", "Tube" }, 2);
    addBool (layout, reverbOn, "Vidov Reverb On", true);
    addFloat (layout, reverbMix, "Vidov Reverb Mix", 0.0f, 1.0f, 0.01f, 0.3f);
    addFloat (layout, reverbDecay, "Vidov Reverb Decay", 0.0f, 1.0f, 0.01f, 0.4f);
    addFloat (layout, reverbTone, "Vidov Reverb Tone", 0.0f, 1.0f, 0.01f, 0.5f);
    addChoice (layout, reverbMode, "Vidov Reverb Mode", { "Plate", "Hall", "Spring" }, 0);

    return layout;
}
} // namespace rigforge
