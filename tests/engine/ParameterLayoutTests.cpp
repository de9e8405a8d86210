/*
 * Checks the processor's parameter layout against a hand-written table, in the order the host
 * receives the parameters. For each one it checks the ID, name, version hint, empty label, linear
 * range, default, and either the step or the number of choices. It also checks that each parameter
 * has the matching JUCE class. A second test checks the names in the choice lists. A third test
 * checks that the scene ID list names 41 distinct parameters of the tree and leaves out the listed
 * global ones. Each test builds its own processor from isolated options and only reads from it.
 */
#include <gtest/gtest.h>

#include "content/parameters/ParameterIds.h"
#include "engine/RigforgeAudioProcessor.h"

namespace
{
// Picks the JUCE class an entry must cast to and which extra field is compared: step for floating,
// choiceCount for choice, nothing extra for boolean.
enum class Kind
{
    floating,
    boolean,
    choice
};

// One row of the expected layout; min, max and def are in plain units, not the normalised 0 to 1
// the host sees.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    Kind kind;
    // For a choice, max is the count minus one, so cab_voice runs 0 to 3 over 4 choices; step is
    // zero wherever it is not compared.
    float min, max, step, def;
    // Zero for every kind but choice, where it must equal the length of the choices array.
    int choiceCount;
};

// The parameter table as players and hosts see it, in host order.
const ExpectedParameter expectedTable[] = {
    { "input", "Input", Kind::floating, -24, 24, 0.01f, 0, 0 },
    { "output", "Output", Kind::floating, -24, 24, 0.01f, 0, 0 },
    { "noise_gate", "Noise Gate", Kind::floating, 0, 1, 0.01f, 0, 0 },
    { "model_trim", "Model Trim", Kind::floating, -12, 12, 0.1f, 0, 0 },
    { "cab_trim", "Cab Trim", Kind::floating, -18, 12, 0.1f, 0, 0 },
    { "bloom", "Sweeten", Kind::floating, 0, 1, 0.01f, 0, 0 },
    { "deep", "Deep", Kind::boolean, 0, 1, 0, 0, 0 },
    { "bright", "Bright", Kind::boolean, 0, 1, 0, 0, 0 },
    { "cab_voice", "Cab Voice", Kind::choice, 0, 3, 0, 0, 4 },
    { "scene_preset", "Scene Preset", Kind::choice, 0, 14, 0, 0, 15 },
    { "tuner_on", "Tuner On", Kind::boolean, 0, 1, 0, 0, 0 },
    { "tuner_mute_when_on", "Tuner Mute When On", Kind::boolean, 0, 1, 0, 1, 0 },
    { "comp_on", "Compressor On", Kind::boolean, 0, 1, 0, 0, 0 },
    { "comp_sustain", "Compressor Sustain", Kind::floating, 0, 1, 0.01f, 0.32f, 0 },
    { "comp_blend", "Compressor Blend", Kind::floating, 0, 1, 0.01f, 0.65f, 0 },
    { "comp_level", "Compressor Level", Kind::floating, 0, 1, 0.01f, 0.5f, 0 },
    { "katana_on", "Katana On", Kind::boolean, 0, 1, 0, 0, 0 },
    { "katana_boost", "Katana Boost", Kind::floating, 0, 1, 0.01f, 0.3f, 0 },
    { "katana_volume", "Katana Volume", Kind::floating, 0, 1, 0.01f, 0.7f, 0 },
    { "bb_on", "BluesBreaker On", Kind::boolean, 0, 1, 0, 0, 0 },
    { "bb_gain", "BluesBreaker Gain", Kind::floating, 0, 1, 0.01f, 0.3f, 0 },
    { "bb_tone", "BluesBreaker Tone", Kind::floating, 0, 1, 0.01f, 0.5f, 0 },
    { "bb_volume", "BluesBreaker Volume", Kind::floating, 0, 1, 0.01f, 0.5f, 0 },
    { "klon_on", "Klon On", Kind::boolean, 0, 1, 0, 0, 0 },
    { "klon_gain", "Klon Gain", Kind::floating, 0, 1, 0.01f, 0.3f, 0 },
    { "klon_treble", "Klon Treble", Kind::floating, 0, 1, 0.01f, 0.5f, 0 },
    { "klon_output", "Klon Output", Kind::floating, 0, 1, 0.01f, 0.5f, 0 },
    { "aqua_on", "AquaPuss On", Kind::boolean, 0, 1, 0, 0, 0 },
    { "aqua_delay", "AquaPuss Delay", Kind::floating, 0, 1, 0.01f, 0.2f, 0 },
    { "aqua_feedback", "AquaPuss Feedback", Kind::floating, 0, 0.8f, 0.01f, 0.3f, 0 },
    { "aqua_mix", "AquaPuss Mix", Kind::floating, 0, 1, 0.01f, 0.35f, 0 },
    { "chorus_on", "Chorus On", Kind::boolean, 0, 1, 0, 0, 0 },
    { "chorus_rate", "Chorus Rate", Kind::floating, 0, 1, 0.01f, 0.3f, 0 },
    { "chorus_depth", "Chorus Depth", Kind::floating, 0, 1, 0.01f, 0.4f, 0 },
    { "eq_on", "EQ On", Kind::boolean, 0, 1, 0, 1, 0 },
    { "eq_preset", "EQ Preset", Kind::choice, 0, 6, 0, 0, 7 },
    { "eq_low", "EQ Low", Kind::floating, -20, 20, 0.01f, 0, 0 },
    { "eq_lowmid", "EQ LowMid", Kind::floating, -20, 20, 0.01f, 0, 0 },
    { "eq_highmid", "EQ HighMid", Kind::floating, -20, 20, 0.01f, 0, 0 },
    { "eq_high", "EQ High", Kind::floating, -20, 20, 0.01f, 0, 0 },
    { "eq_master", "EQ Master", Kind::floating, -10, 10, 0.01f, 0, 0 },
    { "eq_position", "EQ Position", Kind::choice, 0, 1, 0, 0, 2 },
    { "drive_order", "Drive Order", Kind::choice, 0, 1, 0, 1, 2 },
    { "biamp_on", "Stereo (Bi-Amp)", Kind::boolean, 0, 1, 0, 0, 0 },
    { "hp_mode", "Headphone Mode", Kind::boolean, 0, 1, 0, 0, 0 },
    { "vidov_trem_on", "Vidov Tremolo On", Kind::boolean, 0, 1, 0, 1, 0 },
    { "vidov_trem_intensity", "Vidov Tremolo Intensity", Kind::floating, 0, 1, 0.01f, 0.5f, 0 },
    { "vidov_trem_rate", "Vidov Tremolo Rate", Kind::floating, 0, 1, 0.01f, 0.3f, 0 },
    { "vidov_trem_mode", "Vidov Tremolo Mode", Kind::choice, 0, 2, 0, 2, 3 },
    { "vidov_reverb_on", "Vidov Reverb On", Kind::boolean, 0, 1, 0, 1, 0 },
    { "vidov_reverb_mix", "Vidov Reverb Mix", Kind::floating, 0, 1, 0.01f, 0.3f, 0 },
    { "vidov_reverb_decay", "Vidov Reverb Decay", Kind::floating, 0, 1, 0.01f, 0.4f, 0 },
    { "vidov_reverb_tone", "Vidov Reverb Tone", Kind::floating, 0, 1, 0.01f, 0.5f, 0 },
    { "vidov_reverb_mode", "Vidov Reverb Mode", Kind::choice, 0, 2, 0, 0, 3 },
};

TEST (ParameterLayout, HasTheTableInHostOrder)
{
    RigforgeAudioProcessor processor (rigforge::ProcessorOptions::isolated());
    const auto& parameters = processor.getParameters();
    // Asserting the count first keeps the indexed loop inside the table, so an added or removed
    // parameter fails here rather than as a shifted run of mismatches.
    ASSERT_EQ (parameters.size(), (int) std::size (expectedTable));

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& expected = expectedTable[i];
        // Tags every failure below with the ID of the row being checked.
        SCOPED_TRACE (expected.id);
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        // Stops this row before any dereference if the parameter is not ranged.
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), expected.id);
        // Asks for up to 100 characters, so the longest name, "Vidov Tremolo Intensity", comes
        // back whole.
        EXPECT_EQ (parameter->getName (100), expected.name);
        EXPECT_EQ (parameter->getVersionHint(), 0);
        EXPECT_TRUE (parameter->getLabel().isEmpty());

        const auto& range = parameter->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, expected.min);
        EXPECT_FLOAT_EQ (range.end, expected.max);
        // A skew of 1 means the mapping between normalised and plain values is linear.
        EXPECT_FLOAT_EQ (range.skew, 1.0f);
        // The default is stored normalised; converting it back gives plain units. For example,
        // model_trim's 0.5 in -12 to 12 maps back to 0, and eq_on's 1 stays 1.
        EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getDefaultValue()), expected.def, 1e-6);

        switch (expected.kind)
        {
            case Kind::floating:
                EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (parameter), nullptr);
                // The interval is the step a host snaps to: 0.01 for most, 0.1 for the two trims.
                EXPECT_FLOAT_EQ (range.interval, expected.step);
                break;
            case Kind::boolean:
                EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (parameter), nullptr);
                break;
            case Kind::choice:
            {
                auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter);
                // Asserted, not expected, because the next line reads the choices through this
                // pointer.
                ASSERT_NE (choice, nullptr);
                EXPECT_EQ (choice->choices.size(), expected.choiceCount);
                break;
            }
        }
    }
}

TEST (ParameterLayout, ChoiceListsNameTheScenesAndPresets)
{
    RigforgeAudioProcessor processor (rigforge::ProcessorOptions::isolated());
    auto& tree = processor.getParameterTree();
    auto choices = [&] (const char* id) { return dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (id))->choices; };

    // Index 0 is not checked; indexes 1 to 6 are named scenes, and the fifteen entries match the
    // choice count in the table.
    EXPECT_EQ (choices ("scene_preset")[1], "Duzerarazi Zarav");
    EXPECT_EQ (choices ("scene_preset")[6], "Lead Push");
    // Indexes 7 to 14 are the eight numbered user scenes.
    EXPECT_EQ (choices ("scene_preset")[7], "User Scene 1");
    EXPECT_EQ (choices ("scene_preset")[14], "User Scene 8");
    EXPECT_EQ (choices ("eq_preset").joinIntoString ("|"),
               "Custom|Grav Clean|Dance Edge|Belief Attack|Vultures Funk Clean|Lead Push|Corvex Warm Dark");
    EXPECT_EQ (choices ("drive_order").joinIntoString ("|"), "KAT->BB->KLON|KAT->KLON->BB");
    EXPECT_EQ (choices ("vidov_trem_mode").joinIntoString ("|"), "Photocell|Harmonic|Tube");
    EXPECT_EQ (choices ("cab_voice").joinIntoString ("|"), "Flat|1x12|2x12|4x12");
}

TEST (ParameterLayout, SceneTableNamesFortyOneParametersOfTheLayout)
{
    RigforgeAudioProcessor processor (rigforge::ProcessorOptions::isolated());
    std::set<std::string> unique;
    // Every ID in the scene list must resolve in this processor's tree, or the failure names it.
    for (const auto* id : rigforge::kSceneParameterIds)
    {
        EXPECT_NE (processor.getParameterTree().getParameter (id), nullptr) << id;
        unique.insert (id);
    }
    // Counting through a set catches duplicates: an ID listed twice leaves fewer than 41 distinct
    // entries.
    EXPECT_EQ (unique.size(), 41u);
    // These layout parameters are not part of a scene, so none of them may appear in the scene
    // list.
    for (const auto* outside : { "input", "output", "noise_gate", "model_trim", "cab_trim", "deep", "bright", "cab_voice",
                                 "scene_preset", "tuner_on", "tuner_mute_when_on", "biamp_on", "hp_mode" })
        EXPECT_EQ (unique.count (outside), 0u) << outside;
}
} // namespace
