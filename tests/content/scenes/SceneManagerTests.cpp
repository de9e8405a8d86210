/*
 * Tests how the processor handles scenes and user slots. Applying a factory scene writes its whole
 * column of values and leaves every other parameter alone. Invalid indices and short or empty
 * slots change nothing. User slots can be saved, renamed, deleted and reset, and their trims are
 * cleared with them. The EQ preset falls back to Custom once the bands move away from it. The
 * Scenes fixture gives each test a fresh isolated processor and reads and writes parameters by id.
 * Tests that depend on a new scene_preset set it and then tick before going on.
 */
#include <gtest/gtest.h>

#include "content/ContentTestSupport.h"
#include "content/scenes/UserSceneSlots.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
// Fixture giving each test its own processor, with helpers that read and write parameters by id.
class Scenes : public testing::Test
{
protected:
    float value (const char* id) { return parameterValue (*processor, id); }
    // The parameter is read as a float, so it is rounded to the nearest index, for example 6.0 to
    // 6.
    int scenePreset() { return (int) std::lround (value ("scene_preset")); }
    void set (const char* id, float v) { processor->setParameterValue (id, v); }

    // Built anew for every test, so slots, trims and parameters never carry over between tests.
    std::unique_ptr<RigforgeAudioProcessor> processor = makeIsolatedProcessor();
};

// The list also holds deep and bright, which are not among the scene table ids, so it checks that
// applying the scene sets them too.
TEST_F (Scenes, leadPushWritesItsWholeColumnAndItsEqPreset)
{
    // The "Lead Push" scene as players know it, with EQ preset 6 "Corvex Warm Dark".
    const std::pair<const char*, float> expected[] = {
        { "eq_on", 1 },          { "eq_position", 0 },       { "drive_order", 1 },       { "eq_preset", 6 },
        { "eq_low", 1.4f },      { "eq_lowmid", 0.9f },      { "eq_highmid", 2.1f },     { "eq_high", -1.4f },
        { "eq_master", 0 },      { "comp_on", 1 },           { "comp_sustain", 0.52f },  { "comp_blend", 0.6f },
        { "comp_level", 0.49f }, { "katana_on", 1 },         { "katana_boost", 0.31f },  { "katana_volume", 0.62f },
        { "bb_on", 1 },          { "bb_gain", 0.21f },       { "bb_tone", 0.41f },       { "bb_volume", 0.58f },
        { "klon_on", 1 },        { "klon_gain", 0.16f },     { "klon_treble", 0.5f },    { "klon_output", 0.64f },
        { "aqua_on", 1 },        { "aqua_delay", 0.12f },    { "aqua_feedback", 0.16f }, { "aqua_mix", 0.14f },
        { "chorus_on", 0 },      { "chorus_rate", 0.3f },    { "chorus_depth", 0.4f },   { "vidov_trem_on", 0 },
        { "vidov_trem_rate", 0.3f }, { "vidov_trem_intensity", 0.5f }, { "vidov_trem_mode", 2 },
        { "vidov_reverb_on", 1 }, { "vidov_reverb_decay", 0.36f }, { "vidov_reverb_mix", 0.18f },
        { "vidov_reverb_tone", 0.45f }, { "vidov_reverb_mode", 2 }, { "bloom", 0.32f }, { "deep", 1 }, { "bright", 0 },
    };
    // eq_master and drive_order are first set away from Lead Push's values (3 against 0, 0 against
    // 1), so passing shows applyScene overwrote them rather than that they already matched.
    set ("eq_master", 3.0f);
    set ("drive_order", 0.0f);
    // applyScene writes the values at once; no tick is needed before reading them.
    processor->applyScene (6);
    for (const auto& [id, v] : expected)
        EXPECT_NEAR (value (id), v, 1e-5f) << id;
}

TEST_F (Scenes, aSceneLeavesTheParametersOutsideItsTableAlone)
{
    const std::pair<const char*, float> outside[] = { { "input", 3.0f },   { "output", -2.0f },    { "noise_gate", 0.4f },
                                                      { "model_trim", 1.0f }, { "cab_trim", -3.0f }, { "cab_voice", 2 },
                                                      { "tuner_on", 1 },    { "biamp_on", 1 },     { "hp_mode", 1 } };
    for (const auto& [id, v] : outside)
        set (id, v);
    // Applies every factory scene 1 to 6 in turn, so a change by any one of them to these
    // parameters would show.
    for (int scene = 1; scene <= 6; ++scene)
        processor->applyScene (scene);
    for (const auto& [id, v] : outside)
        EXPECT_NEAR (value (id), v, 1e-5f) << id;
}

TEST_F (Scenes, indicesOutsideTheScenesAndEmptySlotsChangeNothing)
{
    const auto before = stateOf (*processor);
    // Index 0 is Custom, 7 and 14 are the first and last user slots, still empty in a fresh
    // processor, and -1, 15 and 99 lie outside every scene.
    for (const int index : { -1, 0, 7, 14, 15, 99 })
        processor->applyScene (index);
    // stateOf captures the whole processor state, so any change anywhere fails the comparison.
    EXPECT_EQ (stateOf (*processor), before);
}

TEST_F (Scenes, aSlotWithAnythingButFortyOneValuesIsNotApplied)
{
    // Works on SceneParameters and UserSceneSlots directly over the processor's parameter tree,
    // without the processor's scene selection.
    SceneParameters parameters (processor->getParameterTree());
    UserSceneSlots slots;
    auto values = parameters.takeSnapshot();
    // comp_level is moved to 0.9 so that a slot which did get applied would show up; pop_back then
    // leaves 40 values instead of 41.
    values[(size_t) SceneParameters::indexOf ("comp_level")] = 0.9f;
    values.pop_back();
    slots.store (0, values);

    // applyTo reports false, and comp_level keeps its 0.5 instead of taking the slot's 0.9.
    EXPECT_FALSE (slots.applyTo (parameters, 0));
    EXPECT_NEAR (value ("comp_level"), 0.5f, 1e-6f);
}

TEST_F (Scenes, aSavedUserSceneComesBackWithSwitchesAndChoicesRounded)
{
    set ("scene_preset", 9); // user slot 3
    tick (*processor);
    set ("comp_level", 0.83f);
    set ("aqua_on", 1.0f);
    set ("vidov_reverb_mode", 1.0f);
    processor->saveCurrentUserScene();

    // getUserScene takes a zero-based slot, so scene index 9 is slot 2, while the default name
    // counts from one.
    const auto slot = processor->getUserScene (2);
    EXPECT_TRUE (slot.hasData);
    EXPECT_EQ (slot.name, "User Scene 3");
    EXPECT_EQ (processor->getSceneDisplayName (9), "User Scene 3");

    // Switching to scene 1 and letting it settle overwrites the edited values, so finding them
    // again after going back shows they came from slot 3.
    set ("scene_preset", 1);
    tickUntilSceneSettled (*processor);
    set ("scene_preset", 9);
    tick (*processor);
    EXPECT_NEAR (value ("comp_level"), 0.83f, 1e-6f);
    EXPECT_FLOAT_EQ (value ("aqua_on"), 1.0f);
    EXPECT_FLOAT_EQ (value ("vidov_reverb_mode"), 1.0f);
}

TEST_F (Scenes, savingOutsideAUserSceneDoesNothing)
{
    set ("scene_preset", 2);
    tick (*processor);
    processor->saveCurrentUserScene();
    // Scene 2 is a factory scene, so none of the eight slots may gain data.
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_FALSE (processor->getUserScene (slot).hasData);
}

TEST_F (Scenes, renamingTrimsTheNameAndFallsBackToTheDefault)
{
    // Leading and trailing spaces are dropped from the stored name.
    processor->renameUserScene (4, "  Solo Boost ");
    EXPECT_EQ (processor->getUserScene (4).name, "Solo Boost");
    // Scene index 11 is slot 4 (11 minus 7), and the display name wraps a slot's name in dashes.
    EXPECT_EQ (processor->getSceneDisplayName (11), "- Solo Boost -");
    // A name made only of spaces falls back to the slot's default name.
    processor->renameUserScene (4, "   ");
    EXPECT_EQ (processor->getUserScene (4).name, "User Scene 5");
    processor->renameUserScene (8, "Nowhere"); // no such slot
    // For a slot index out of range, getUserScene returns an empty slot with no name, no data and
    // no values, which also shows the rename to slot 8 left nothing behind.
    for (const int noSlot : { -1, 8 })
    {
        EXPECT_TRUE (processor->getUserScene (noSlot).name.isEmpty()) << noSlot;
        EXPECT_FALSE (processor->getUserScene (noSlot).hasData) << noSlot;
        EXPECT_TRUE (processor->getUserScene (noSlot).values.empty()) << noSlot;
    }
}

TEST_F (Scenes, deletingTheSelectedUserSceneSelectsCustomAndClearsItsTrims)
{
    set ("scene_preset", 7);
    tick (*processor);
    processor->saveCurrentUserScene();
    // A reference into the processor's rig state, so stores here are seen by the processor.
    auto& trims = processor->getRigState().sceneTrims;
    trims.sceneTrim (7)->store (5.0f);
    trims.matchTrim (7)->store (1.5f);

    processor->deleteUserScene (0);

    // Deleting the selected slot moves the selection to 0, Custom.
    EXPECT_EQ (scenePreset(), 0);
    EXPECT_FALSE (processor->getUserScene (0).hasData);
    // The emptied slot shows its default name again.
    EXPECT_EQ (processor->getSceneDisplayName (7), "- User Scene 1 -");
    EXPECT_FLOAT_EQ (trims.sceneTrim (7)->load(), 0.0f);
    EXPECT_FLOAT_EQ (trims.matchTrim (7)->load(), 0.0f);
}

TEST_F (Scenes, resettingClearsEverySlotAndItsTrims)
{
    auto& trims = processor->getRigState().sceneTrims;
    // Fills all eight user scenes, 7 to 14, with data, a custom name and a 2 dB trim, so the reset
    // has something to clear in each.
    for (int scene = 7; scene <= 14; ++scene)
    {
        set ("scene_preset", (float) scene);
        tick (*processor);
        processor->saveCurrentUserScene();
        processor->renameUserScene (scene - 7, "Mine");
        trims.sceneTrim (scene)->store (2.0f);
    }
    // Scene 3 is a factory scene, used to show the reset leaves factory trims alone.
    trims.sceneTrim (3)->store (-1.0f);

    processor->resetUserScenes();

    for (int slot = 0; slot < 8; ++slot)
    {
        EXPECT_FALSE (processor->getUserScene (slot).hasData);
        EXPECT_EQ (processor->getUserScene (slot).name, UserSceneSlots::defaultName (slot));
        EXPECT_FLOAT_EQ (trims.sceneTrim (slot + 7)->load(), 0.0f);
    }
    EXPECT_FLOAT_EQ (trims.sceneTrim (3)->load(), -1.0f); // factory trims are not the player's slots
}

TEST_F (Scenes, displayNamesAndTrimsCoverEveryIndex)
{
    auto& trims = processor->getRigState().sceneTrims;
    // 35 and -25 dB are stored, and the checks below expect 20 and -20, so getSceneTrim clamps to
    // ±20 dB.
    trims.sceneTrim (2)->store (35.0f);
    trims.sceneTrim (12)->store (-25.0f);
    const struct
    {
        int index;
        const char* name;
        float trim;
    } cases[] = { { -2, "Custom", 0.0f },           { 0, "Custom", 0.0f },       { 1, "Duzerarazi Zarav", 4.8f },
                  { 2, "Secret Slap Clean", 20.0f }, { 3, "BB Edge Rhythm", 1.8f }, { 4, "Funk Swirl", 9.3f },
                  { 5, "Continuum", 3.0f },          { 6, "Lead Push", 0.9f },      { 7, "- User Scene 1 -", 0.0f },
                  { 12, "- User Scene 6 -", -20.0f }, { 14, "- User Scene 8 -", 0.0f }, { 15, "", 0.0f } };
    // Indices -2 and 0 show Custom, and index 15 shows an empty name; all three report a 0 dB
    // trim. Empty user slots still show their default names in dashes.
    for (const auto& c : cases)
    {
        EXPECT_EQ (processor->getSceneDisplayName (c.index), c.name) << c.index;
        EXPECT_NEAR (processor->getSceneTrim (c.index), c.trim, 1e-5f) << c.index;
    }
}

TEST_F (Scenes, theMatchTrimIsTheSelectedScenesClamped)
{
    auto& trims = processor->getRigState().sceneTrims;
    trims.matchTrim (3)->store (-27.0f);
    EXPECT_FLOAT_EQ (processor->getSceneMatchTrim(), 0.0f); // "Custom"
    set ("scene_preset", 3);
    // Selecting scene 3 is enough, without a tick; its stored -27 dB is reported clamped to -20.
    EXPECT_FLOAT_EQ (processor->getSceneMatchTrim(), -20.0f);
}

TEST_F (Scenes, toggleSwitchFlipsAroundTheMiddle)
{
    set ("hp_mode", 0.0f);
    // hp_mode is outside the scene table; each toggle flips it between 0 and 1.
    processor->toggleSwitchParameter ("hp_mode");
    EXPECT_FLOAT_EQ (value ("hp_mode"), 1.0f);
    processor->toggleSwitchParameter ("hp_mode");
    EXPECT_FLOAT_EQ (value ("hp_mode"), 0.0f);
}

// Selects EQ preset 2 and ticks, so the bands hold that preset's values before each test. The
// assertion stops the test if the preset was not applied.
class EqPresets : public Scenes
{
protected:
    void SetUp() override
    {
        set ("eq_preset", 2); // Dance Edge: -0.5, 1.5, 2.0, -1.5
        tick (*processor);
        ASSERT_NEAR (value ("eq_highmid"), 2.0f, 1e-6f);
    }
};

TEST_F (EqPresets, smallMovesKeepThePresetLargerOnesShowCustom)
{
    // The preset's lowmid is 1.5: 1.54 (0.04 away) keeps preset 2 and 1.56 (0.06 away) drops to
    // Custom, so the tolerance lies between the two.
    set ("eq_lowmid", 1.54f);
    tick (*processor);
    EXPECT_FLOAT_EQ (value ("eq_preset"), 2.0f);

    set ("eq_lowmid", 1.56f);
    tick (*processor);
    EXPECT_FLOAT_EQ (value ("eq_preset"), 0.0f);
    // Dropping to Custom keeps the edited band value rather than restoring the preset's.
    EXPECT_NEAR (value ("eq_lowmid"), 1.56f, 1e-6f);
    EXPECT_EQ (scenePreset(), 0); // no scene was selected, none is touched
}

TEST_F (EqPresets, theMasterMustStayFlatForThePreset)
{
    // Moving eq_master only 0.1 away from 0 is already enough to drop to Custom.
    set ("eq_master", 0.1f);
    tick (*processor);
    EXPECT_FLOAT_EQ (value ("eq_preset"), 0.0f);
}

TEST_F (EqPresets, choosingAPresetOrCustomAppliesOrKeepsTheBands)
{
    set ("eq_preset", 4); // Vultures Funk Clean
    tick (*processor);
    EXPECT_NEAR (value ("eq_low"), -1.5f, 1e-6f);
    EXPECT_NEAR (value ("eq_lowmid"), -2.0f, 1e-6f);
    EXPECT_NEAR (value ("eq_highmid"), 0.5f, 1e-6f);
    EXPECT_NEAR (value ("eq_high"), 1.5f, 1e-6f);

    // Choosing Custom leaves the bands at the last preset's values instead of resetting them.
    set ("eq_preset", 0);
    tick (*processor);
    EXPECT_NEAR (value ("eq_low"), -1.5f, 1e-6f);
}
} // namespace
