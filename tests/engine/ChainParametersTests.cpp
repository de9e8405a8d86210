// The per-block reader: each named field takes its own parameter's value.

#include <gtest/gtest.h>

#include "engine/ChainParameters.h"
#include "engine/RigforgeAudioProcessor.h"

namespace
{
using namespace rigforge;

// One read fills every field at once. Checking each field through its own accessor catches a field
// wired to another parameter or to the wrong id. Most values differ from one another, so such a
// swap shows up. The 1e-5 tolerance absorbs small float differences.
TEST (ChainParameterReader, EachFieldReadsItsOwnParameter)
{
    RigforgeAudioProcessor processor (ProcessorOptions::isolated());
    // The reader is built before any value is set, yet the read below must return the new values.
    // It therefore reads the parameters' live values and does not keep a copy taken at
    // construction.
    const ChainParameterReader reader (processor.getParameterTree());

    const struct
    {
        const char* id;
        float value;
        // Captureless lambdas convert to this plain function pointer, which lets every case sit in
        // one array.
        float (*field) (const ChainParameters&);
    } cases[] = {
        { "input", -6.5f, [] (const ChainParameters& p) { return p.input; } },
        { "output", 3.25f, [] (const ChainParameters& p) { return p.output; } },
        { "model_trim", -4.0f, [] (const ChainParameters& p) { return p.modelTrim; } },
        { "cab_trim", -17.5f, [] (const ChainParameters& p) { return p.cabTrim; } },
        { "bloom", 0.61f, [] (const ChainParameters& p) { return p.bloom; } },
        { "cab_voice", 3.0f, [] (const ChainParameters& p) { return p.cabVoice; } },
        { "scene_preset", 12.0f, [] (const ChainParameters& p) { return p.scenePreset; } },
        { "tuner_mute_when_on", 0.0f, [] (const ChainParameters& p) { return p.tunerMuteWhenOn; } },
        { "comp_level", 0.83f, [] (const ChainParameters& p) { return p.compLevel; } },
        { "katana_boost", 0.91f, [] (const ChainParameters& p) { return p.katanaBoost; } },
        { "bb_tone", 0.12f, [] (const ChainParameters& p) { return p.bbTone; } },
        { "klon_treble", 0.27f, [] (const ChainParameters& p) { return p.klonTreble; } },
        { "aqua_feedback", 0.79f, [] (const ChainParameters& p) { return p.aquaFeedback; } },
        { "chorus_rate", 0.66f, [] (const ChainParameters& p) { return p.chorusRate; } },
        { "eq_preset", 5.0f, [] (const ChainParameters& p) { return p.eqPreset; } },
        { "eq_highmid", -13.0f, [] (const ChainParameters& p) { return p.eqHighMid; } },
        { "eq_master", 7.5f, [] (const ChainParameters& p) { return p.eqMaster; } },
        { "eq_position", 1.0f, [] (const ChainParameters& p) { return p.eqPosition; } },
        { "biamp_on", 1.0f, [] (const ChainParameters& p) { return p.biampOn; } },
        { "hp_mode", 1.0f, [] (const ChainParameters& p) { return p.hpMode; } },
        { "vidov_trem_intensity", 0.14f, [] (const ChainParameters& p) { return p.tremIntensity; } },
        { "vidov_trem_rate", 0.86f, [] (const ChainParameters& p) { return p.tremRate; } },
        { "vidov_reverb_mix", 0.72f, [] (const ChainParameters& p) { return p.reverbMix; } },
        { "vidov_reverb_decay", 0.09f, [] (const ChainParameters& p) { return p.reverbDecay; } },
        { "vidov_reverb_mode", 2.0f, [] (const ChainParameters& p) { return p.reverbMode; } },
    };
    // Every parameter is set before the single read, so a field that reads another case's
    // parameter gets that case's value and fails.
    for (const auto& c : cases)
        processor.setParameterValue (c.id, c.value);

    ChainParameters read;
    reader.read (read);
    for (const auto& c : cases)
        EXPECT_NEAR (c.field (read), c.value, 1e-5f) << c.id;
}
} // namespace
