/*
 * Tests SceneWatcher in two ways. First, the static classifyEdit judges the difference between a
 * scene's baseline values and the current ones, given whether a footswitch was pressed. Second,
 * the processor reacts tick by tick while a factory scene is selected. The parameterised cases
 * start every scene value at 0.5 and add small offsets, so each case isolates one rule. The
 * SceneWatcherOnTick fixture selects Funk Swirl and ticks until it has settled before each test
 * edits parameters and ticks again.
 */
#include <gtest/gtest.h>

#include "content/ContentTestSupport.h"
#include "content/scenes/SceneWatcher.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
constexpr int kFunkSwirl = 4;
// The factory trim array is zero-based, so entry 3 holds the trim of scene 4, Funk Swirl.
constexpr float kFunkSwirlTrimDb = SceneTrims::kDefaultFactoryTrimsDb[3];

int indexOf (const char* id)
{
    return SceneParameters::indexOf (id);
}

struct EditCase
{
    const char* what;
    std::vector<std::pair<int, float>> moves; // scene table index, amount added
    // True when the player pressed a footswitch; false when the values changed some other way,
    // such as host automation.
    bool switchPressed;
    SceneWatcher::Edit expected;
};

class SceneEditClassification : public testing::TestWithParam<EditCase>
{
};

TEST_P (SceneEditClassification, judgesTheEdit)
{
    const auto& edit = GetParam();
    // Every baseline value is 0.5, so a move of ±0.5 puts a switch fully on or off.
    const std::vector<float> baseline (kNumSceneParameters, 0.5f);
    auto moved = baseline;
    for (const auto& [index, amount] : edit.moves)
        moved[(size_t) index] += amount;
    EXPECT_EQ (SceneWatcher::classifyEdit (baseline, moved, edit.switchPressed), edit.expected) << edit.what;
}

// 0.005 is still no edit and 0.0052 is one, so the tolerance lies between them. A switch moved
// alongside drive_order is kept even without a press, unlike bb_on moved alone. comp_on and
// chorus_on count as knobs even when pressed.
INSTANTIATE_TEST_SUITE_P (
    Edits, SceneEditClassification,
    testing::Values (
        EditCase { "nothing moved", {}, false, SceneWatcher::Edit::none },
        EditCase { "0.005 is rounding noise", { { indexOf ("comp_level"), 0.005f } }, false, SceneWatcher::Edit::none },
        EditCase { "just above the tolerance", { { indexOf ("comp_level"), 0.0052f } }, false, SceneWatcher::Edit::leavesScene },
        EditCase { "switch moved by automation", { { indexOf ("bb_on"), 0.5f } }, false, SceneWatcher::Edit::switchesByAutomation },
        EditCase { "footswitch pressed", { { indexOf ("bb_on"), 0.5f } }, true, SceneWatcher::Edit::keepsScene },
        EditCase { "drive order alone", { { indexOf ("drive_order"), 0.5f } }, false, SceneWatcher::Edit::keepsScene },
        EditCase { "switch and drive order", { { indexOf ("aqua_on"), 0.5f }, { indexOf ("drive_order"), -0.5f } }, false,
                   SceneWatcher::Edit::keepsScene },
        EditCase { "comp_on is a knob to scenes", { { indexOf ("comp_on"), 0.5f } }, true, SceneWatcher::Edit::leavesScene },
        EditCase { "chorus_on is a knob to scenes", { { indexOf ("chorus_on"), 0.5f } }, false, SceneWatcher::Edit::leavesScene },
        EditCase { "switch plus a knob", { { indexOf ("eq_on"), -0.5f }, { indexOf ("bloom"), 0.1f } }, true,
                   SceneWatcher::Edit::leavesScene }));

/** A processor with Funk Swirl selected and settled. */
class SceneWatcherOnTick : public testing::Test
{
protected:
    void SetUp() override
    {
        // setScenePreset only selects the scene; the ticks that follow apply it and let it settle.
        processor->setScenePreset (kFunkSwirl);
        tickUntilSceneSettled (*processor);
        ASSERT_EQ (scenePreset(), kFunkSwirl);
    }

    int scenePreset() { return (int) std::lround (parameterValue (*processor, "scene_preset")); }
    float value (const char* id) { return parameterValue (*processor, id); }
    SceneTrims& trims() { return processor->getRigState().sceneTrims; }

    std::unique_ptr<RigforgeAudioProcessor> processor = makeIsolatedProcessor();
};

TEST_F (SceneWatcherOnTick, selectingAFactorySceneAppliesItOnTheNextTick)
{
    // The new scene is not applied yet, so klon_on still shows Funk Swirl's 0 until the next tick.
    processor->setScenePreset (5); // Continuum
    EXPECT_FLOAT_EQ (value ("klon_on"), 0.0f);
    tick (*processor);
    EXPECT_FLOAT_EQ (value ("klon_on"), 1.0f);
    EXPECT_NEAR (value ("comp_sustain"), 0.6f, 1e-6f);
    EXPECT_FLOAT_EQ (value ("vidov_reverb_mode"), 0.0f);
}

TEST_F (SceneWatcherOnTick, aKnobEditDropsToCustomKeepingTheOutputLevel)
{
    const float levelBefore = trims().outputTrimDb (kFunkSwirl);
    ASSERT_NEAR (levelBefore, kFunkSwirlTrimDb, 1e-5f);

    // A knob edit outside the scene's values makes the next tick leave the scene for Custom,
    // keeping the edited value.
    processor->setParameterValue ("comp_level", 0.9f);
    tick (*processor);

    EXPECT_EQ (scenePreset(), 0);
    EXPECT_NEAR (value ("comp_level"), 0.9f, 1e-6f);
    // Custom's output trim takes over the level Funk Swirl had, so leaving the scene does not
    // change the volume.
    EXPECT_NEAR (trims().outputTrimDb (0), levelBefore, 1e-5f);
    EXPECT_EQ (processor->getSceneDisplayName (scenePreset()), "Custom");
}

TEST_F (SceneWatcherOnTick, droppingToCustomAlsoKeepsAMatchedLevel)
{
    trims().matchTrim (kFunkSwirl)->store (-3.0f);
    processor->setParameterValue ("bloom", 0.5f);
    tick (*processor);

    EXPECT_EQ (scenePreset(), 0);
    // The level kept is the factory trim plus the match trim; for example, a factory trim of 9 dB
    // gives 6 dB.
    EXPECT_NEAR (trims().outputTrimDb (0), kFunkSwirlTrimDb - 3.0f, 1e-5f);
}

TEST_F (SceneWatcherOnTick, aFootswitchTogglePressedByThePlayerKeepsTheScene)
{
    // toggleSwitchParameter counts as a player press. Three ticks show the scene is still kept
    // after more than one pass.
    processor->toggleSwitchParameter ("bb_on");
    tick (*processor, 3);

    EXPECT_EQ (scenePreset(), kFunkSwirl);
    EXPECT_FLOAT_EQ (value ("bb_on"), 1.0f);
}

TEST_F (SceneWatcherOnTick, theSameSwitchMovedByHostAutomationIsRestored)
{
    // setParameterValue on a switch counts as automation: the next tick puts bb_on back to the
    // scene's 0 and keeps the scene selected.
    processor->setParameterValue ("bb_on", 1.0f);
    tick (*processor);

    EXPECT_EQ (scenePreset(), kFunkSwirl);
    EXPECT_FLOAT_EQ (value ("bb_on"), 0.0f);
}

TEST_F (SceneWatcherOnTick, changingTheDriveOrderAloneKeepsTheScene)
{
    // drive_order alone never leaves the scene, and its new value survives three ticks.
    processor->setParameterValue ("drive_order", 0.0f);
    tick (*processor, 3);

    EXPECT_EQ (scenePreset(), kFunkSwirl);
    EXPECT_FLOAT_EQ (value ("drive_order"), 0.0f);
}

TEST_F (SceneWatcherOnTick, editsDuringTheSettlingRunsAreOverwrittenByTheReapplication)
{
    // After a new scene is selected, the following ticks apply it again. An edit made between them
    // is overwritten with Lead Push's comp_level of 0.49, and the scene stays selected.
    processor->setScenePreset (6); // Lead Push
    tick (*processor);             // applied
    processor->setParameterValue ("comp_level", 0.1f);
    tick (*processor);             // applied once more

    EXPECT_EQ (scenePreset(), 6);
    EXPECT_NEAR (value ("comp_level"), 0.49f, 1e-6f);
}

TEST_F (SceneWatcherOnTick, editsOfAUserSceneAreFollowedWithoutLeavingIt)
{
    // Scene 8 is user slot 2, which holds no data. Editing while it is selected keeps the scene,
    // and nothing is stored in the slot.
    processor->setScenePreset (8);
    tick (*processor);
    processor->setParameterValue ("comp_level", 0.2f);
    tick (*processor, 2);

    EXPECT_EQ (scenePreset(), 8);
    EXPECT_FALSE (processor->getUserScene (1).hasData); // only a save stores the edit
}
} // namespace
