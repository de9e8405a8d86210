// The scene panel in the main window on a real (isolated) processor: what it shows for Custom, an
// empty user slot, a capture and a pending match, and saving, renaming and deleting a user scene
// through its buttons and the window's prompts, answered here without a display.

#include <gtest/gtest.h>

#include "content/parameters/ParameterIds.h"
#include "engine/RigforgeAudioProcessor.h"
#include "support/UiTestSupport.h"
#include "ui/RigforgeAudioProcessorEditor.h"

namespace rigforge
{
namespace
{
// Runs in the constructor body, after the members are built, so the editor exists. Each prompt is
// recorded and its callback kept in answer, so a test can answer later, as a user would, without a
// display. A new prompt replaces the previous callback.
class ScenePanelTest : public ::testing::Test
{
protected:
    ScenePanelTest()
    {
        editor.showPrompt = [this] (const PromptContent& prompt, PromptCallback callback) {
            prompts.push_back (prompt);
            answer = std::move (callback);
        };
    }

    RigforgeAudioProcessor processor { ProcessorOptions::isolated() };
    RigforgeAudioProcessorEditor editor { processor };
    SceneControlPanelComponent& panel = editor.getScenePanel();
    std::vector<PromptContent> prompts;
    PromptCallback answer;

    // Chooses a scene in three steps: set the preset, run the scene watchers so the processor acts
    // on it, then refresh so the panel reads the result.
    void select (int scene)
    {
        processor.setScenePreset (scene);
        processor.runSceneWatchers();
        panel.refreshScenePanel();
    }

    // Items are read by index, which is the scene number, while selected IDs are one higher (scene
    // 0 has ID 1, scene 9 has ID 10).
    juce::String selectorText (int scene) { return panel.getSelector().getItemText (scene); }

    struct Enabled { bool save, rename, del, match, reset; };
    // Takes a snapshot of the five buttons' enabled states in one struct, so a test can compare
    // them together.
    Enabled enabled()
    {
        return { panel.getSaveButton().isEnabled(), panel.getRenameButton().isEnabled(), panel.getDeleteButton().isEnabled(),
                 panel.getMatchButton().isEnabled(), panel.getResetButton().isEnabled() };
    }
};

// Fifteen items: Custom, six factory scenes at 1 to 6, and eight user slots at 7 to 14, with an
// empty slot's name framed by dashes.
TEST_F (ScenePanelTest, TheWindowHoldsThePanelInTheSceneBoxWithFifteenScenes)
{
    EXPECT_EQ (panel.getBounds(), editor.getLayout().sceneBox);
    EXPECT_EQ (panel.getTitle().getText(), "SCENE CONTROL");
    ASSERT_EQ (panel.getSelector().getNumItems(), 15);
    EXPECT_EQ (selectorText (0), "Custom");
    EXPECT_EQ (selectorText (1), "Duzerarazi Zarav");
    EXPECT_EQ (selectorText (6), "Lead Push");
    EXPECT_EQ (selectorText (7), "- User Scene 1 -");
    EXPECT_EQ (selectorText (14), "- User Scene 8 -");
}

TEST_F (ScenePanelTest, CustomShowsNoReferenceNorMatchAndDisablesTheButtons)
{
    select (0);
    EXPECT_EQ (panel.getSelector().getSelectedId(), 1);
    EXPECT_EQ (panel.getReferenceLabel().getText(), "Ref: -");
    EXPECT_EQ (panel.getMatchLabel().getText(), "Match: -");
    EXPECT_EQ (panel.getMatchButton().getLabel(), "Set Ref");
    const auto e = enabled();
    EXPECT_FALSE (e.save || e.rename || e.del || e.match || e.reset);
    EXPECT_LT (panel.getSaveButton().getAlpha(), 1.0f) << "a disabled pill is drawn faded";
}

TEST_F (ScenePanelTest, AnEmptyUserSlotCanBeSavedAndRenamedButNotDeleted)
{
    // Scene 9 is the third user slot, ID 10.
    select (9);
    EXPECT_EQ (panel.getSelector().getSelectedId(), 10);
    EXPECT_EQ (panel.getSelector().getText(), "- User Scene 3 -");
    const auto e = enabled();
    EXPECT_TRUE (e.save);
    EXPECT_TRUE (e.rename);
    EXPECT_FALSE (e.del);
    EXPECT_TRUE (e.match);

    // Delete on an empty slot opens no prompt. Rename does, with its field filled from the
    // selector's text, dashes included.
    panel.getDeleteButton().onClick();
    EXPECT_TRUE (prompts.empty()) << "no delete prompt for an empty slot";
    panel.getRenameButton().onClick();
    ASSERT_EQ (prompts.size(), 1u);
    EXPECT_EQ (prompts[0].fieldText, "- User Scene 3 -") << "the field starts with the selector's text";
}

TEST_F (ScenePanelTest, ACaptureDisablesTheMatchButtonAndSaysWhatItWaitsFor)
{
    select (3);
    panel.getMatchButton().onClick(); // no reference yet: a reference capture
    // Mode 1 is the reference capture. While it runs, the match button is off and the label says
    // what it waits for.
    EXPECT_EQ (processor.getLevelMatchStatus().mode, 1);
    EXPECT_EQ (panel.getReferenceLabel().getText(), "Waiting for reference...");
    EXPECT_EQ (panel.getMatchButton().getLabel(), "Set Ref");
    EXPECT_FALSE (panel.getMatchButton().isEnabled());

    panel.getResetButton().onClick(); // Reset stops the capture
    EXPECT_EQ (processor.getLevelMatchStatus().mode, 0);
    EXPECT_EQ (panel.getReferenceLabel().getText(), "Ref: -");
    EXPECT_TRUE (panel.getMatchButton().isEnabled());
}

TEST_F (ScenePanelTest, APendingMatchShowsOneDecimalAndTheMatchButtonSavesIt)
{
    select (3);
    const float sceneTrimBefore = processor.getSceneTrim (3);
    // Stores a match trim straight into the rig state, as a finished measurement would, then
    // refreshes so the panel shows the pending match.
    processor.getRigState().sceneTrims.matchTrim (3)->store (1.26f);
    panel.refreshScenePanel();
    EXPECT_EQ (panel.getMatchLabel().getText(), "Match: +1.3 dB");
    EXPECT_EQ (panel.getMatchButton().getLabel(), "Save");
    EXPECT_EQ (panel.getReferenceLabel().getText(), "Match ready to save");
    EXPECT_TRUE (panel.getResetButton().isEnabled());

    // Saving folds the pending 1.26 dB into the scene's trim and zeroes the match trim, so the
    // panel returns to Set Ref and +0.0 dB.
    panel.getMatchButton().onClick();
    EXPECT_NEAR (processor.getSceneTrim (3), sceneTrimBefore + 1.26f, 1.0e-4f);
    EXPECT_NEAR (processor.getSceneMatchTrim(), 0.0f, 1.0e-6f);
    EXPECT_EQ (panel.getMatchLabel().getText(), "Match: +0.0 dB");
    EXPECT_EQ (panel.getMatchButton().getLabel(), "Set Ref");
}

TEST_F (ScenePanelTest, TheSelectorSelectsTheSceneAndIgnoresItsOwnRebuild)
{
    select (2);
    // Choosing ID 6 writes scenePreset 5, the ID minus one.
    panel.getSelector().setSelectedId (6, juce::sendNotificationSync);
    EXPECT_EQ (juce::roundToInt (processor.getParameterTree().getRawParameterValue (ParamIDs::scenePreset)->load()), 5);
    // A refresh rebuilds the list but writes nothing back.
    processor.setScenePreset (4);
    panel.refreshScenePanel();
    EXPECT_EQ (juce::roundToInt (processor.getParameterTree().getRawParameterValue (ParamIDs::scenePreset)->load()), 4);
    // The list shows scene 4 as ID 5, and the parameter keeps 4.
    EXPECT_EQ (panel.getSelector().getSelectedId(), 5);
}

TEST_F (ScenePanelTest, SavingRenamingAndDeletingAUserSceneShowsInTheSceneBox)
{
    // Scene 8 is user slot 1 (scene number minus 7). Once saved, its name drops the dashes and
    // Delete turns on.
    select (8);
    panel.getSaveButton().onClick();
    EXPECT_TRUE (processor.getUserScene (1).hasData);
    EXPECT_EQ (selectorText (8), "User Scene 2");
    EXPECT_TRUE (panel.getDeleteButton().isEnabled());

    panel.getRenameButton().onClick();
    ASSERT_EQ (prompts.size(), 1u);
    EXPECT_EQ (prompts[0].title, "Rename Scene");
    EXPECT_EQ (prompts[0].fieldText, "User Scene 2");
    select (10); // the answer still goes to the slot the prompt opened for
    // Answer 1 confirms, and the name is trimmed of its surrounding spaces before it is stored.
    answer (1, "  Warm Lead ");
    EXPECT_EQ (selectorText (8), "Warm Lead");
    select (8);
    EXPECT_EQ (panel.getSelector().getText(), "Warm Lead");

    panel.getDeleteButton().onClick();
    ASSERT_EQ (prompts.size(), 2u);
    EXPECT_EQ (prompts[1].title, "Delete Scene");
    answer (0, {}); // Cancel
    EXPECT_TRUE (processor.getUserScene (1).hasData);
    // The delete callback is still held after a cancel and can be answered again. Confirming
    // clears the slot, restores its dashed name and, since it was selected, moves the selection to
    // Custom.
    answer (1, {});
    EXPECT_FALSE (processor.getUserScene (1).hasData);
    EXPECT_EQ (selectorText (8), "- User Scene 2 -");
    EXPECT_EQ (panel.getSelector().getSelectedId(), 1) << "deleting the selected scene selects Custom";
    EXPECT_FALSE (panel.getDeleteButton().isEnabled());
}

// The panel polls on its own 125 ms timer and also listens to the processor's level-match
// broadcaster. A request made elsewhere shows only once the pending messages are dispatched, done
// here synchronously.
TEST_F (ScenePanelTest, FollowsTheProcessorOnItsTimerAndOnEachLevelMatchReport)
{
    EXPECT_TRUE (panel.isTimerRunning());
    EXPECT_EQ (panel.getTimerInterval(), 125);

    select (3);
    processor.requestLevelMatch(); // from elsewhere than the panel
    EXPECT_EQ (panel.getReferenceLabel().getText(), "Ref: -");
    processor.getLevelMatchBroadcaster().dispatchPendingMessages();
    EXPECT_EQ (panel.getReferenceLabel().getText(), "Waiting for reference...");

    processor.setScenePreset (5); // a scene chosen elsewhere shows on the next tick
    // Calling timerCallback stands in for one tick, and scene 5 shows as ID 6.
    panel.timerCallback();
    EXPECT_EQ (panel.getSelector().getSelectedId(), 6);
}

// On factory scene 2, neither rename nor delete opens a prompt.
TEST_F (ScenePanelTest, PromptsOpenOnlyForAUserScene)
{
    select (2);
    editor.renameSelectedUserScene();
    editor.deleteSelectedUserScene();
    EXPECT_TRUE (prompts.empty());
}

TEST_F (ScenePanelTest, ResetUserScenesAsksFirstAndClearsEverySlotOnReset)
{
    // Scene 7 is user slot 0, and saving it gives the reset something to clear.
    select (7);
    panel.getSaveButton().onClick();
    ASSERT_TRUE (processor.getUserScene (0).hasData);

    editor.confirmResetUserScenes();
    ASSERT_EQ (prompts.size(), 1u);
    EXPECT_EQ (prompts[0].title, "Reset User Scenes");
    EXPECT_EQ (prompts[0].message, "This will clear all 8 user scene slots and cannot be undone.");
    // Answer 0 cancels and keeps the slot. Answer 1 clears it, and its name returns to the dashed
    // form.
    answer (0, {});
    EXPECT_TRUE (processor.getUserScene (0).hasData);
    answer (1, {});
    EXPECT_FALSE (processor.getUserScene (0).hasData);
    EXPECT_EQ (selectorText (7), "- User Scene 1 -");
}

TEST_F (ScenePanelTest, PaintsItsDarkCardWithAnOutline)
{
    // Renders the panel to an image so its pixels can be read. A distance of at most 2 per channel
    // allows for blending.
    const auto image = test::renderComponent (panel);
    // Beside the buttons, inside the 12 px margin: the card's fill.
    EXPECT_LE (test::channelDistance (image.getPixelAt (6, 120), juce::Colour (0xff181c25)), 2);
    // The middle of the left edge: the outline blended over the fill.
    const auto edge = image.getPixelAt (0, 120);
    EXPECT_GT (edge.getBrightness(), juce::Colour (0xff181c25).getBrightness());
}
} // namespace
} // namespace rigforge

namespace rigforge
{
namespace
{
// Compares text widths with the label's room rather than checking pixels. Each label's width,
// minus its left and right border, must hold the text's width scaled by the label's minimum
// horizontal scale.
TEST_F (ScenePanelTest, EveryStateTextIsShownWholeInItsLabel)
{
    // The longest texts the two labels show: drawn whole, at most as narrowed as the label allows.
    const char* texts[] = { "Waiting for reference...", "Capturing reference...", "Waiting for target...", "Capturing target...",
                            "Match ready to save", "Ref: Secret Slap Clean", "Match: -20.0 dB" };
    for (auto* label : { &panel.getReferenceLabel(), &panel.getMatchLabel() })
    {
        const auto font = label->getLookAndFeel().getLabelFont (*label);
        const auto available = (float) (label->getWidth() - label->getBorderSize().getLeftAndRight());
        for (auto* text : texts)
        {
            const float needed = font.getStringWidthFloat (text);
            EXPECT_LE (needed * label->getMinimumHorizontalScale(), available) << text << " needs " << needed << " px";
        }
    }
}
} // namespace
} // namespace rigforge
