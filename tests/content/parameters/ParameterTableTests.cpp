// The parameter table's scene order and footswitches, the row lookup, and the values a block
// starts from.

#include <gtest/gtest.h>

#include "content/parameters/ParameterTable.h"
#include "content/scenes/SceneParameters.h"

namespace
{
using namespace rigforge;

// Checks both directions: the id stored at each position, and that SceneParameters::indexOf maps
// that id back to the same position, so the stored order and the lookup cannot drift apart.
TEST (ParameterTable, SceneTableKeepsItsStoredOrder)
{
    // User slots and saved states store scene values in this order, so it can never change.
    const char* const expected[] = {
        "eq_on",         "eq_preset",          "eq_low",           "eq_lowmid",         "eq_highmid",
        "eq_high",       "eq_master",          "bloom",            "eq_position",       "drive_order",
        "comp_on",       "comp_sustain",       "comp_blend",       "comp_level",        "katana_on",
        "katana_boost",  "katana_volume",      "bb_on",            "bb_gain",           "bb_tone",
        "bb_volume",     "klon_on",            "klon_gain",        "klon_treble",       "klon_output",
        "aqua_on",       "aqua_delay",         "aqua_feedback",    "aqua_mix",          "chorus_on",
        "chorus_rate",   "chorus_depth",       "vidov_trem_on",    "vidov_trem_rate",   "vidov_trem_intensity",
        "vidov_trem_mode", "vidov_reverb_on",  "vidov_reverb_decay", "vidov_reverb_mix", "vidov_reverb_tone",
        "vidov_reverb_mode",
    };
    // The size check is fatal, so the loop never indexes kSceneParameterIds past its end; the list
    // below holds 41 ids, and a table of any other length stops here.
    ASSERT_EQ (std::size (expected), kSceneParameterIds.size());
    for (size_t i = 0; i < std::size (expected); ++i)
    {
        EXPECT_STREQ (kSceneParameterIds[i], expected[i]) << i;
        EXPECT_EQ (SceneParameters::indexOf (expected[i]), (int) i);
    }
}

// comp_on and chorus_on sit in the scene table yet are not in this set, so they must not count as
// switches.
TEST (ParameterTable, SwitchParametersAreTheSevenFootswitches)
{
    const std::set<std::string> footswitches { "eq_on",  "katana_on",     "bb_on",          "klon_on",
                                               "aqua_on", "vidov_trem_on", "vidov_reverb_on" };
    // Walks every scene index and expects isSwitchParameter to be true exactly when the id at that
    // index is one of the seven in the set.
    for (int i = 0; i < kNumSceneParameters; ++i)
        EXPECT_EQ (SceneParameters::isSwitchParameter (i), footswitches.count (kSceneParameterIds[(size_t) i]) == 1)
            << kSceneParameterIds[(size_t) i];
    // The indices one below the first and one past the last must report false rather than be
    // looked up in the table.
    EXPECT_FALSE (SceneParameters::isSwitchParameter (-1));
    EXPECT_FALSE (SceneParameters::isSwitchParameter (kNumSceneParameters));
}

TEST (ParameterTable, FindsARowByItsId)
{
    // Looks a row up by its exact id and checks its display name, value range and target member
    // together.
    const auto* cabTrim = findParameter ("cab_trim");
    ASSERT_NE (cabTrim, nullptr);
    EXPECT_STREQ (cabTrim->name, "Cab Trim");
    EXPECT_EQ (cabTrim->value.minimum, -18.0f);
    EXPECT_EQ (cabTrim->value.maximum, 12.0f);
    // field is a pointer to member, so this ties the row to the ChainParameters member it writes.
    EXPECT_EQ (cabTrim->field, &ChainParameters::cabTrim);

    EXPECT_EQ (findParameter ("vidov_trem_mode")->value.choices.size(), 3u);
    // The lookup is exact and case-sensitive: a different capitalisation or an empty id yields
    // nullptr.
    EXPECT_EQ (findParameter ("Cab_Trim"), nullptr);
    EXPECT_EQ (findParameter (""), nullptr);
    EXPECT_EQ (findParameter ("modelAutoLevelEnabled"), nullptr); // a saved setting, not a parameter
}

TEST (ParameterTable, ABlockStartsFromTheDefaults)
{
    // A default-constructed ChainParameters holds the values a new block starts from.
    const ChainParameters p;
    const struct
    {
        const char* what;
        float value, expected;
    } cases[] = {
        { "input", p.input, 0.0f },
        { "cab_trim", p.cabTrim, 0.0f },
        { "deep", p.deep, 0.0f },
        { "tuner_mute_when_on", p.tunerMuteWhenOn, 1.0f },
        { "comp_on", p.compOn, 0.0f },
        { "comp_sustain", p.compSustain, 0.32f },
        { "comp_blend", p.compBlend, 0.65f },
        { "katana_volume", p.katanaVolume, 0.7f },
        { "aqua_mix", p.aquaMix, 0.35f },
        { "chorus_depth", p.chorusDepth, 0.4f },
        { "eq_on", p.eqOn, 1.0f },
        { "drive_order", p.driveOrder, 1.0f },
        { "vidov_trem_on", p.tremOn, 1.0f },
        { "vidov_trem_intensity", p.tremIntensity, 0.5f },
        { "vidov_trem_rate", p.tremRate, 0.3f },
        { "vidov_trem_mode", p.tremMode, 2.0f },
        { "vidov_reverb_on", p.reverbOn, 1.0f },
        { "vidov_reverb_mix", p.reverbMix, 0.3f },
        { "vidov_reverb_decay", p.reverbDecay, 0.4f },
        { "vidov_reverb_mode", p.reverbMode, 0.0f },
    };
    // EXPECT_EQ compares floats exactly, so each default must equal its literal, and the label
    // names the failing field.
    for (const auto& c : cases)
        EXPECT_EQ (c.value, c.expected) << c.what;
}
} // namespace
