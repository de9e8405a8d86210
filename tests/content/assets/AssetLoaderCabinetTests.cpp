// What loading does to the cabinet, and the cabinet actions of the header bar: the automatic
// choice from a model's gear type, the cabinet type selector, clearing, and the clear-all action.

#include <gtest/gtest.h>

#include "cabinet/IRProcessor.h"
#include "content/assets/AssetTestSupport.h"
#include "content/assets/CabinetDecision.h"
#include "content/assets/GearClass.h"
#include "content/autolevel/ModelAutoLevel.h"
#include "support/Signals.h"

namespace
{
using namespace rigforge;
using namespace rigforge::test;

// Writes a model with the given gear type under "in/", starts an asynchronous load and returns the
// status message that settle reports.
juce::String loadModel (LoaderFixture& f, const std::string& name, const std::string& gearType)
{
    const auto file = writeModel (f.folder.file ("in/" + name), identityModelDocument ({}, gearType));
    f.loader.loadModelAsync (file.getFullPathName(), {}, false);
    return f.settle();
}

// With restoring set, the load counts as a restore rather than the player's choice, which the
// full-rig test relies on.
void loadIr (LoaderFixture& f, const std::string& name, bool restoring = false)
{
    const auto file = writeFloatWav (f.folder.file ("in/" + name), impulse (32), 48000);
    f.loader.loadIrAsync (file.getFullPathName(), {}, restoring, true);
    f.settle();
}

void loadCabModel (LoaderFixture& f, const std::string& name)
{
    const auto file = writeModel (f.folder.file ("in/" + name), identityModelDocument());
    f.loader.loadCabNamAsync (file.getFullPathName(), {}, false, true);
    f.settle();
}

TEST (CabinetDecision, FollowsTheGearUntilThePlayerChooses)
{
    // Reading the table: gear without a cabinet gets the synthetic one, gear with a cabinet clears
    // it, and unknown gear keeps what is there. The default flag turns an amp-with-cab into the
    // synthetic cabinet. Every row with an explicit choice expects keep, whatever the gear or the
    // default flag.
    const struct
    {
        int gearClass;
        bool isDefault, explicitChoice;
        CabinetDecision expected;
    } cases[] = {
        { gearAmp, false, false, CabinetDecision::useSyntheticCabinet },
        { gearPedal, false, false, CabinetDecision::useSyntheticCabinet },
        { gearStudio, false, false, CabinetDecision::useSyntheticCabinet },
        { gearAmpWithCab, false, false, CabinetDecision::clearCabinet },
        { gearPedalAmpAndCab, false, false, CabinetDecision::clearCabinet },
        { gearUnknown, false, false, CabinetDecision::keep },
        { gearAmpWithCab, true, false, CabinetDecision::useSyntheticCabinet },
        { gearAmp, false, true, CabinetDecision::keep },
        { gearAmpWithCab, false, true, CabinetDecision::keep },
        { gearAmp, true, true, CabinetDecision::keep },
    };
    for (const auto& c : cases)
        EXPECT_EQ (decideCabinet (c.gearClass, c.isDefault, c.explicitChoice), c.expected)
            << "class " << c.gearClass << " default " << c.isDefault << " explicit " << c.explicitChoice;
}

TEST (AssetLoaderCabinet, AnAmpHeadGetsTheBuiltInCabinetInIrMode)
{
    LoaderFixture f;
    // The status carries the gain levelled with the built-in cabinet.
    const auto status = loadModel (f, "head.nam", "amp_head");
    // The status quotes the auto-level gain stored by this load, so it is read back rather than
    // written as a fixed number.
    EXPECT_EQ (status, "Model loaded: head.nam (Model cal " + formatGainDb (f.state.assets.autoLevelGainDb.load()) + ")");

    // All four fields are read in one locked call, so they describe the same moment.
    const auto [mode, irPath, response, bookmarkEmpty] =
        f.locked ([] (AssetState& a) { return std::tuple { a.cabMode, a.irPath, a.impulseResponse, a.irBookmark.isEmpty() }; });
    EXPECT_EQ (mode, (int) cabModeIr);
    EXPECT_EQ (irPath, kSyntheticCabMarker);
    ASSERT_NE (response, nullptr);
    EXPECT_TRUE (response->isSynthetic());
    // The built-in cabinet has no file, so there is no bookmark to store.
    EXPECT_TRUE (bookmarkEmpty);
    EXPECT_EQ (f.state.assets.modelGearClass.load(), (int) gearAmp);

    // A second head keeps the synthetic cabinet that is already there.
    loadModel (f, "head2.nam", "head");
    // Comparing pointers shows the response object was not rebuilt for the second head.
    EXPECT_EQ (f.locked ([] (AssetState& a) { return a.impulseResponse; }), response);
}

TEST (AssetLoaderCabinet, AFullRigCaptureClearsTheCabinet)
{
    LoaderFixture f;
    loadIr (f, "cab.wav", true); // restored, so not the player's choice
    loadCabModel (f, "cab.nam");
    // The cabinet model load marks the choice as explicit, so it is reset here. Without this the
    // full-rig model would leave the cabinet alone.
    f.locked ([] (AssetState& a) { return a.cabChoiceExplicit = false; });

    loadModel (f, "rig.nam", "full_rig");
    f.locked ([] (AssetState& a) {
        EXPECT_EQ (a.cabMode, (int) cabModeNone);
        EXPECT_EQ (a.impulseResponse, nullptr);
        EXPECT_TRUE (a.irPath.isEmpty());
        EXPECT_EQ (a.cabModel, nullptr);
        EXPECT_TRUE (a.cabNamPath.isEmpty());
        EXPECT_FALSE (a.cabNamPresent);
        return 0;
    });
    EXPECT_EQ (f.state.assets.modelGearClass.load(), (int) gearAmpWithCab);
}

TEST (AssetLoaderCabinet, OnceThePlayerChoseACabinetModelsLeaveItAlone)
{
    LoaderFixture f;
    // Setting the cab type is itself an explicit choice, which is why later models leave None in
    // place.
    f.loader.setCabMode (cabModeNone);
    for (const auto* gear : { "amp_head", "full_rig" })
    {
        loadModel (f, std::string (gear) + ".nam", gear);
        EXPECT_EQ (f.locked ([] (AssetState& a) { return a.cabMode; }), (int) cabModeNone) << gear;
        EXPECT_EQ (f.locked ([] (AssetState& a) { return a.impulseResponse; }), nullptr) << gear;
    }

    LoaderFixture g;
    // A fresh fixture, so the IR load here is the only choice made. The full-rig model then keeps
    // it instead of clearing it.
    loadIr (g, "chosen.wav"); // picking a file is a choice too
    loadModel (g, "rig.nam", "full_rig");
    EXPECT_EQ (g.locked ([] (AssetState& a) { return a.cabMode; }), (int) cabModeIr);
    EXPECT_TRUE (g.locked ([] (AssetState& a) { return a.irPath; }).endsWith ("chosen.wav"));
}

TEST (AssetLoaderCabinet, UnknownGearLeavesTheCabinetAsItIs)
{
    LoaderFixture f;
    // "toaster" matches no gear class, so it maps to unknown and the cabinet is kept; here that
    // means still None.
    loadModel (f, "mystery.nam", "toaster");
    EXPECT_EQ (f.locked ([] (AssetState& a) { return a.cabMode; }), (int) cabModeNone);
    EXPECT_EQ (f.locked ([] (AssetState& a) { return a.impulseResponse; }), nullptr);
    EXPECT_EQ (f.state.assets.modelGearClass.load(), (int) gearUnknown);
}

TEST (AssetLoaderCabinet, CabTypeSelectorSaysWhatItDid)
{
    LoaderFixture f;
    f.loader.setCabMode (cabModeNam);
    EXPECT_EQ (f.state.getStatusMessage(), "Cab Type set to NAM.");
    f.loader.setCabMode (cabModeNone);
    EXPECT_EQ (f.state.getStatusMessage(), "Cab Type set to None. Cab stage bypassed.");

    // IR with no response chosen yet installs the built-in cabinet.
    f.loader.setCabMode (cabModeIr);
    EXPECT_EQ (f.state.getStatusMessage(), "Cab sim: Default");
    EXPECT_EQ (f.locked ([] (AssetState& a) { return a.irPath; }), kSyntheticCabMarker);
    EXPECT_NE (f.locked ([] (AssetState& a) { return a.impulseResponse; }), nullptr);

    f.loader.setCabMode (cabModeNone);
    f.loader.setCabMode (cabModeIr);
    // A response is already present now, so only the type change is reported.
    EXPECT_EQ (f.state.getStatusMessage(), "Cab Type set to IR.");

    f.state.setStatusMessage ("unchanged");
    f.loader.setCabMode (cabModeIr); // the same type again says nothing
    EXPECT_EQ (f.state.getStatusMessage(), "unchanged");
    EXPECT_TRUE (f.locked ([] (AssetState& a) { return a.cabChoiceExplicit; }));
    // The mode changes above reach the scene watcher, which must run at least four times.
    EXPECT_GE (f.sceneWatcherRuns.load(), 4);
}

TEST (AssetLoaderCabinet, ClearCabSaysWhatItClearedOrWhyNot)
{
    LoaderFixture f;
    // Nothing has been loaded yet, so there is nothing to clear.
    f.loader.clearCab();
    EXPECT_EQ (f.state.getStatusMessage(), "Cab stage already clear");

    f.loader.setCabMode (cabModeIr); // the built-in cabinet
    f.loader.clearCab();
    // In IR mode the built-in cabinet is not removed; the message points to None instead.
    EXPECT_EQ (f.state.getStatusMessage(), "Bundled default cab stays active in IR mode. Choose None to bypass it.");
    EXPECT_NE (f.locked ([] (AssetState& a) { return a.impulseResponse; }), nullptr);

    loadIr (f, "cab.wav");
    f.loader.clearCab();
    EXPECT_EQ (f.state.getStatusMessage(), "IR cleared");
    f.locked ([] (AssetState& a) {
        EXPECT_EQ (a.impulseResponse, nullptr);
        EXPECT_TRUE (a.irPath.isEmpty());
        EXPECT_TRUE (a.irBookmark.isEmpty());
        return 0;
    });

    loadCabModel (f, "cab.nam");
    // A non-zero trim is stored so the test can see that clearing the cabinet model also resets it
    // to 0 dB.
    f.state.assets.cabNamInputTrimDb.store (-3.0f);
    f.loader.clearCab();
    EXPECT_EQ (f.state.getStatusMessage(), "Cab NAM cleared");
    f.locked ([] (AssetState& a) {
        EXPECT_EQ (a.cabModel, nullptr);
        EXPECT_TRUE (a.cabNamPath.isEmpty());
        EXPECT_FALSE (a.cabNamPresent);
        EXPECT_TRUE (a.cabNamBookmark.isEmpty());
        return 0;
    });
    EXPECT_EQ (f.state.assets.cabNamInputTrimDb.load(), 0.0f);
}

TEST (AssetLoaderCabinet, ResetRigClearsEverything)
{
    LoaderFixture f (false);
    loadModel (f, "head.nam", "amp_head");
    loadCabModel (f, "cab.nam");
    f.state.assets.autoLevelGainDb.store (4.0f);

    // A model load still running keeps the default model from loading, so the cleared rig stays.
    HeldFile held (f.folder.file ("slow.nam"));
    f.loader.loadModelAsync (held.file.getFullPathName(), {}, false);
    f.loader.resetRig();
    // Releasing after the reset lets the stale load finish. The checks below show its model is not
    // installed.
    held.release (identityModelDocument().dump());

    EXPECT_EQ (f.settle(), "Model and cab state cleared");
    f.locked ([] (AssetState& a) {
        EXPECT_EQ (a.ampModel, nullptr);
        EXPECT_EQ (a.cabModel, nullptr);
        EXPECT_EQ (a.impulseResponse, nullptr);
        EXPECT_TRUE (a.modelPath.isEmpty() && a.irPath.isEmpty() && a.cabNamPath.isEmpty());
        EXPECT_TRUE (a.modelBookmark.isEmpty() && a.irBookmark.isEmpty() && a.cabNamBookmark.isEmpty());
        EXPECT_EQ (a.cabMode, (int) cabModeNone);
        EXPECT_FALSE (a.cabChoiceExplicit);
        EXPECT_FALSE (a.cabNamPresent);
        return 0;
    });
    EXPECT_EQ (f.state.assets.autoLevelGainDb.load(), 0.0f);
    EXPECT_EQ (f.state.assets.modelGearClass.load(), 0);
    // Reset turns loading the default model on launch back on.
    EXPECT_TRUE (f.state.settings.loadDefaultModelOnLaunch);
    // The reset selects the first scene exactly once and asks for exactly one immediate save.
    EXPECT_EQ (f.firstSceneSelections.load(), 1);
    EXPECT_EQ (f.immediateSaves.load(), 1);
}

TEST (AssetLoaderCabinet, CabinetChangesRerunAutoLevelOnlyWhileItIsOn)
{
    for (const int enabled : { 1, 0 })
    {
        LoaderFixture f;
        f.state.settings.modelAutoLevelEnabled.store (enabled);
        loadIr (f, "cab.wav");
        loadCabModel (f, "cab.nam");
        f.loader.setCabMode (cabModeIr);
        f.loader.clearCab();
        f.loader.installDefaultCab();
        // Five cabinet actions run here: IR load, cabinet model load, IR mode, clear and default
        // cabinet. Each reruns auto-level only while it is enabled, so 1 gives 5 runs and 0 gives
        // none.
        EXPECT_EQ (f.autoLevelRuns.load(), enabled * 5) << "auto-level " << enabled;
    }
}
} // namespace
