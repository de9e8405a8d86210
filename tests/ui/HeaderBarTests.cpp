// The header bar on a real (isolated) processor: what its information area reads, its badge by
// model kind, the cabinet-type box and its actions, and a model loaded end to end.

#include <gtest/gtest.h>

#include "content/assets/AssetKind.h"
#include "content/assets/DefaultModel.h"
#include "engine/RigforgeAudioProcessor.h"
#include "support/TemporaryFolder.h"
#include "ui/HeaderBar.h"
#include "support/Waits.h"

namespace rigforge
{
namespace
{
// The processor is isolated and the bar is laid out as in the main window. The settings callback
// records the component it receives in settingsAnchor, so the cog test can see what was passed.
class HeaderBarTest : public ::testing::Test
{
protected:
    HeaderBarTest()
    {
        bar.setBounds (0, 0, 933, 122);
        bar.setInfoAreaRight (631);
    }

    // Writes the model path, gear class, cab mode and both cab paths under the state lock without
    // loading anything; the bar only shows them after refreshHeaderBar. Cab paths that are left
    // out default to empty, so every call clears any cab path it is not given.
    void setAssets (const juce::String& modelPath, int gearClass, int cabMode, const juce::String& irPath = {},
                    const juce::String& cabNamPath = {})
    {
        auto& state = processor.getRigState();
        const StateLock::ScopedLockType lock (state.stateLock);
        state.assets.modelPath = modelPath;
        state.assets.modelGearClass = gearClass;
        state.assets.cabMode = cabMode;
        state.assets.irPath = irPath;
        state.assets.cabNamPath = cabNamPath;
    }

    // processor and settingsAnchor are declared before bar, so both exist when the bar is built
    // with a reference to the processor and a callback that writes settingsAnchor.
    RigforgeAudioProcessor processor { ProcessorOptions::isolated() };
    juce::Component* settingsAnchor = nullptr;
    HeaderBar bar { processor, processor.getParameterTree(), [this] (juce::Component* c) { settingsAnchor = c; }, {} };
};

TEST_F (HeaderBarTest, WithNoModelItSaysSoAndShowsNoCalibrationOrBadge)
{
    // Gear class 1 would normally show a badge, but with an empty model path there is no badge and
    // no calibration.
    setAssets ({}, 1, cabModeNone);
    bar.refreshHeaderBar();
    EXPECT_EQ (bar.getModelLabel().getText(), "No model loaded");
    EXPECT_FALSE (bar.getCalibrationLabel().isVisible());
    EXPECT_FALSE (bar.getBadge().isVisible());
    EXPECT_EQ (bar.getCabLabel().getText(), "Cab loaded: None");
    // The box ids are the cab mode plus one, so mode none selects id 1.
    EXPECT_EQ (bar.getCabTypeBox().getSelectedId(), 1);
}

TEST_F (HeaderBarTest, BadgeFollowsTheModelKind)
{
    // Kinds 1 to 7 each get a badge text; kinds 2 and 5 share one colour pair and the others share
    // a second pair. Kinds 0 and 8 are out of range and give an empty, hidden badge. A fill of 0
    // marks those cases.
    struct Case { int kind; const char* text; juce::uint32 fill, textColour; };
    const Case cases[] = {
        { 1, "AMP HEAD", 0xffa6824c, 0xfff5ead4 }, { 2, "FULL RIG", 0xff40958d, 0xffe1f7f4 },
        { 3, "PEDAL", 0xffa6824c, 0xfff5ead4 },    { 4, "PEDAL/AMP", 0xffa6824c, 0xfff5ead4 },
        { 5, "FULL RIG", 0xff40958d, 0xffe1f7f4 }, { 6, "PREAMP", 0xffa6824c, 0xfff5ead4 },
        { 7, "STUDIO", 0xffa6824c, 0xfff5ead4 },   { 0, "", 0, 0 }, { 8, "", 0, 0 },
    };
    for (const auto& c : cases)
    {
        setAssets ("/tmp/Plexi Crunch.nam", c.kind, cabModeNone);
        bar.refreshHeaderBar();
        EXPECT_EQ (bar.getBadge().getText(), juce::String (c.text)) << c.kind;
        EXPECT_EQ (bar.getBadge().isVisible(), juce::String (c.text).isNotEmpty()) << c.kind;
        // The colour and position checks only apply where a badge is shown.
        if (c.fill != 0)
        {
            EXPECT_EQ (bar.getBadge().getFillColour(), juce::Colour (c.fill)) << c.kind;
            EXPECT_EQ (bar.getBadge().getTextColour(), juce::Colour (c.textColour)) << c.kind;
            EXPECT_EQ (bar.getBadge().getX(), bar.getInfoArea().getX());
            // The model name starts after the badge's right edge, so the two never overlap.
            EXPECT_GT (bar.getModelLabel().getX(), bar.getBadge().getRight());
        }
        // The shown name is the file name without its extension, whatever the kind.
        EXPECT_EQ (bar.getModelLabel().getText(), "Plexi Crunch");
    }
}

TEST_F (HeaderBarTest, CalibrationReadsTheGainOrOffInGrey)
{
    setAssets ("/tmp/Plexi.nam", 1, cabModeNone);
    auto& state = processor.getRigState();
    state.assets.autoLevelGainDb = 2.5f;
    bar.refreshHeaderBar();
    // The label text carries a leading " | " separator, and the gain is written with one decimal
    // and an explicit sign.
    EXPECT_EQ (bar.getCalibrationLabel().getText(), " | Cal +2.5 dB");
    EXPECT_TRUE (bar.getCalibrationLabel().isVisible());
    EXPECT_EQ (bar.getCalibrationLabel().findColour (juce::Label::textColourId), juce::Colour (0xff6ecdff));
    EXPECT_EQ (bar.getCalibrationLabel().getTooltip(), "Automatic per-model calibration applied on load.");

    state.assets.autoLevelGainDb = -3.6f;
    bar.refreshHeaderBar();
    EXPECT_EQ (bar.getCalibrationLabel().getText(), " | Cal -3.6 dB");
    state.assets.autoLevelGainDb = 0.0f;
    bar.refreshHeaderBar();
    // Zero counts as non-negative, so it reads +0.0 rather than 0.0.
    EXPECT_EQ (bar.getCalibrationLabel().getText(), " | Cal +0.0 dB");

    // Turning auto-level off shows "Off" in place of the stored gain, in a different colour and
    // with a different tooltip.
    state.settings.modelAutoLevelEnabled = 0;
    bar.refreshHeaderBar();
    EXPECT_EQ (bar.getCalibrationLabel().getText(), " | Cal Off");
    EXPECT_EQ (bar.getCalibrationLabel().findColour (juce::Label::textColourId), juce::Colour (0xff919cb0));
    EXPECT_EQ (bar.getCalibrationLabel().getTooltip(), "Model auto-level is currently disabled.");
}

TEST_F (HeaderBarTest, CabinetTextByCabType)
{
    struct Case { int mode; const char* ir; const char* cabNam; const char* expected; };
    // An IR path equal to kSyntheticCabMarker reads as Default. Real paths show the file name with
    // its extension. A NAM mode with no path, or mode none even when an IR path is set, reads
    // None.
    const Case cases[] = {
        { cabModeIr, kSyntheticCabMarker, "", "Cab loaded: Default" },
        { cabModeIr, "/tmp/cabs/Greenback 4x12.wav", "", "Cab loaded: Greenback 4x12.wav" },
        { cabModeNam, "", "/tmp/cabs/V30.nam", "Cab loaded: V30.nam" },
        { cabModeNam, "", "", "Cab loaded: None" },
        { cabModeNone, "/tmp/cabs/Greenback 4x12.wav", "", "Cab loaded: None" },
    };
    for (const auto& c : cases)
    {
        setAssets ("/tmp/Plexi.nam", 1, c.mode, c.ir, c.cabNam);
        bar.refreshHeaderBar();
        EXPECT_EQ (bar.getCabinetText(), juce::String (c.expected)) << c.mode;
        EXPECT_EQ (bar.getCabLabel().getText(), juce::String (c.expected)) << c.mode;
        EXPECT_EQ (bar.getCabTypeBox().getSelectedId(), c.mode + 1);
    }
}

// The debug line appears only when debug logging is on and the cab type is NAM. When it is shown
// it takes the status label's place, so exactly one of the two is visible.
TEST_F (HeaderBarTest, DebugLineOnlyWithDebugLoggingInNamMode)
{
    setAssets ("/tmp/Plexi.nam", 1, cabModeNam);
    bar.refreshHeaderBar();
    EXPECT_EQ (bar.getDebugLine(), juce::String());
    EXPECT_FALSE (bar.getDebugLabel().isVisible());
    EXPECT_TRUE (bar.getStatusLabel().isVisible());

    {
        auto& state = processor.getRigState();
        const StateLock::ScopedLockType lock (state.stateLock);
        state.settings.debugLoggingEnabled = true;
    }
    bar.refreshHeaderBar();
    EXPECT_EQ (bar.getDebugLine(), "CabDbg: no NAM cab loaded");
    EXPECT_TRUE (bar.getDebugLabel().isVisible());
    EXPECT_FALSE (bar.getStatusLabel().isVisible());

    setAssets ("/tmp/Plexi.nam", 1, cabModeNam, {}, "/tmp/V30.nam");
    bar.refreshHeaderBar();
    // Setting only the path, with nothing loaded, is enough to switch from the fixed "no NAM cab"
    // text to the pre/post diagnostic line.
    EXPECT_TRUE (bar.getDebugLine().startsWith ("CabDbg pre ")) << bar.getDebugLine();
    EXPECT_TRUE (bar.getDebugLine().contains (" | rs off | post ")) << bar.getDebugLine();
}

TEST_F (HeaderBarTest, LoadCabWithCabTypeNoneOnlyAsksForACabType)
{
    setAssets ("/tmp/Plexi.nam", 1, cabModeNone);
    // With cab type none no chooser is involved: the press only sets the processor's status, and
    // the bar's status label shows it after a refresh.
    bar.getLoadCabButton().onClick();
    EXPECT_EQ (processor.getStatusMessage(), "Choose Cab Type IR or NAM before loading a cab.");
    bar.refreshHeaderBar();
    EXPECT_EQ (bar.getStatusLabel().getText(), "Choose Cab Type IR or NAM before loading a cab.");
}

TEST_F (HeaderBarTest, ChoosersOpenInTheLastFolderUsedAndRememberItAcrossARestore)
{
    const test::TemporaryFolder folder;
    const auto amps = folder.file ("Amps"), cabs = folder.file ("Cabs");
    amps.createDirectory();
    cabs.createDirectory();
    const auto notAModel = folder.write ("Amps/Broken.nam", "not a model");
    const auto notACab = folder.write ("Cabs/Broken.nam", "not a model");

    std::vector<FileChoice> asked;
    juce::File nextPick;
    // Installs a recording dialog on any processor. asked and nextPick are captured by reference
    // and outlive every call, so the restored processor's requests are appended after the first
    // processor's.
    auto pickWith = [&] (RigforgeAudioProcessor& p) {
        p.setFileDialog ([&] (const FileChoice& choice, auto onChosen) {
            asked.push_back (choice);
            onChosen (nextPick);
        });
    };
    pickWith (processor);

    // A file chosen (even one that then fails to load) makes its folder the next start folder.
    nextPick = notAModel;
    bar.getLoadModelButton().onClick();
    // Cab type NAM makes Load Cab open the cabinet NAM chooser instead of refusing; the title
    // check confirms this.
    setAssets ({}, 0, cabModeNam);
    nextPick = notACab;
    bar.getLoadCabButton().onClick();
    ASSERT_TRUE (processor.waitForAssetLoads (rigforge::test::kLoadWaitMs));
    ASSERT_EQ (asked.size(), 2u);
    EXPECT_EQ (asked[1].title, "Select a cabinet NAM");

    // An empty file stands for a cancelled chooser: nothing loads, yet each press still opens a
    // chooser, at indexes 2 and 3.
    nextPick = juce::File(); // cancelled
    bar.getLoadModelButton().onClick();
    bar.getLoadCabButton().onClick();
    ASSERT_EQ (asked.size(), 4u);
    EXPECT_EQ (asked[2].startFolder, amps);
    EXPECT_EQ (asked[3].startFolder, cabs);

    // The folders travel with the saved state; a folder deleted meanwhile is forgotten.
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    RigforgeAudioProcessor restored { ProcessorOptions::isolated() };
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    restored.waitForAssetLoads (rigforge::test::kLoadWaitMs);
    pickWith (restored);
    // The cab folder is deleted after the restore but before the choosers open, and the restored
    // cab chooser no longer starts in it.
    cabs.deleteRecursively();
    restored.showModelFileChooser();
    restored.showCabNamFileChooser();
    ASSERT_EQ (asked.size(), 6u);
    EXPECT_EQ (asked[4].startFolder, amps);
    EXPECT_NE (asked[5].startFolder, cabs);
}

TEST_F (HeaderBarTest, CabTypeBoxSetsTheModeAndRefreshingDoesNot)
{
    setAssets ({}, 0, cabModeNone);
    bar.refreshHeaderBar();
    // Id 3 is cab mode NAM plus one. The synchronous notification runs the box's handler before
    // setSelectedId returns, so the mode and status can be checked immediately.
    bar.getCabTypeBox().setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (processor.getRigState().assets.cabMode, (int) cabModeNam);
    EXPECT_EQ (processor.getStatusMessage(), "Cab Type set to NAM.");

    processor.setStatusMessage ("untouched");
    setAssets ({}, 0, cabModeIr, "/tmp/a.wav");
    // A refresh moves the box to id 2 to match IR mode without triggering the change handler, so
    // the status stays "untouched".
    bar.refreshHeaderBar();
    EXPECT_EQ (bar.getCabTypeBox().getSelectedId(), 2);
    EXPECT_EQ (processor.getStatusMessage(), "untouched");
}

TEST_F (HeaderBarTest, CogCallsTheSettingsCallbackWithItself)
{
    bar.getSettingsButton().onClick();
    // The cog passes itself as the anchor for the settings view.
    EXPECT_EQ (settingsAnchor, &bar.getSettingsButton());
}

TEST_F (HeaderBarTest, HiddenChildrenHaveNoRoom)
{
    // Hidden children are also given empty bounds, so they take up no room in the layout.
    EXPECT_FALSE (bar.getSceneBox().isVisible());
    EXPECT_TRUE (bar.getSceneBox().getBounds().isEmpty());
    EXPECT_FALSE (bar.getToolsButton().isVisible());
    EXPECT_TRUE (bar.getToolsButton().getBounds().isEmpty());
    EXPECT_TRUE (bar.getTone3000Button().isVisible());
    EXPECT_FALSE (bar.getTone3000Button().getBounds().isEmpty());
}

TEST_F (HeaderBarTest, ALoadedModelShowsInTheHeaderAndClearAllResetsIt)
{
    const auto defaultModel = getDefaultModelFile();
    // The test needs the bundled default model as a real file and skips itself where there is
    // none.
    if (! defaultModel.existsAsFile())
        GTEST_SKIP() << "no default model";
    const test::TemporaryFolder folder;
    const auto file = folder.file ("Amps/My Plexi.nam");
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (defaultModel.copyFileTo (file));

    // Load NAM opens the model chooser; the player picks the file.
    FileChoice asked;
    processor.setFileDialog ([&] (const FileChoice& choice, auto onChosen) {
        asked = choice;
        onChosen (file);
    });
    bar.getLoadModelButton().onClick();
    EXPECT_EQ (asked.title, "Select a NAM model");
    EXPECT_EQ (asked.patterns, "*.nam;*.json");

    ASSERT_TRUE (processor.waitForAssetLoads (rigforge::test::kLoadWaitMs));
    int gearClass = 0;
    float gain = 0.0f;
    {
        auto& state = processor.getRigState();
        const StateLock::ScopedLockType lock (state.stateLock);
        // The fields are read with load() under the lock and copied to locals, so the expectations
        // below do not need the lock.
        gearClass = state.assets.modelGearClass.load();
        gain = state.assets.autoLevelGainDb.load();
    }
    bar.refreshHeaderBar();
    EXPECT_EQ (bar.getModelName(), file.getFileNameWithoutExtension());
    // getCalibrationText has no " | " prefix, unlike the label's text.
    EXPECT_EQ (bar.getCalibrationText(), "Cal " + juce::String (gain >= 0.0f ? "+" : "") + juce::String (gain, 1) + " dB");
    EXPECT_TRUE (bar.getCalibrationLabel().isVisible());
    // Whether the badge shows depends on whether the loaded file's gear class falls in the 1 to 7
    // range.
    EXPECT_EQ (bar.getBadge().isVisible(), gearClass >= 1 && gearClass <= 7);

    // A user's IR, then Clear All: the header no longer names it.
    setAssets (file.getFullPathName(), gearClass, cabModeIr, "/tmp/cabs/Mine.wav");
    bar.refreshHeaderBar();
    EXPECT_EQ (bar.getCabinetText(), "Cab loaded: Mine.wav");
    bar.getClearAllButton().onClick();
    processor.waitForAssetLoads (rigforge::test::kLoadWaitMs);
    bar.refreshHeaderBar();
    // Clear All may leave some model playing, so the name check below follows whatever model path
    // remains: either "No model loaded" or that file's name.
    EXPECT_NE (bar.getCabinetText(), "Cab loaded: Mine.wav");
    juce::String modelPath;
    {
        auto& state = processor.getRigState();
        const StateLock::ScopedLockType lock (state.stateLock);
        modelPath = state.assets.modelPath;
    }
    EXPECT_EQ (bar.getModelName(), modelPath.isEmpty() ? juce::String ("No model loaded")
                                                        : juce::File (modelPath).getFileNameWithoutExtension());
    EXPECT_EQ (bar.getCalibrationText().isEmpty(), modelPath.isEmpty());
}
} // namespace
} // namespace rigforge

namespace rigforge
{
namespace
{
TEST_F (HeaderBarTest, PaintsItsPanelAndTheBadgeInTheirColours)
{
    setAssets ("/tmp/Plexi.nam", 2, cabModeNone);
    bar.refreshHeaderBar();
    const auto image = bar.createComponentSnapshot (bar.getLocalBounds(), true, 1.0f);
    // Between the left buttons' columns and the information area nothing else is drawn.
    EXPECT_EQ (image.getPixelAt (205, 60).getARGB(), 0xff14171fu);

    const auto badge = bar.getBadge().getBounds();
    ASSERT_FALSE (badge.isEmpty());
    // The badge's left end, inside its outline and clear of the centred text.
    EXPECT_EQ (image.getPixelAt (badge.getX() + 3, badge.getCentreY()).getARGB(), 0xff40958du);
}
} // namespace
} // namespace rigforge
