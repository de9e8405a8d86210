// Blocks built by hand from the documented layout and keys, not by our writer, restored into a
// processor.

#include <gtest/gtest.h>

#include "content/ContentTestSupport.h"
#include "content/state/StateCodec.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
// Runs only the codec's read, with no processor. `before` holds one value per scene parameter (41,
// the slot size checked below), all 0.25, so entries a slot leaves out can be recognised.
std::optional<StateCodec::Restored> readBody (const std::string& body, const std::vector<float>& before = std::vector<float> (41, 0.25f))
{
    const auto block = handBuiltBlock (body);
    return StateCodec::read (block.getData(), (int) block.getSize(), before);
}

// Fixture that restores hand-built XML bodies into an isolated processor and reads back its
// parameters and rig state.
class HandBuiltState : public testing::Test
{
protected:
    void restoreBody (const std::string& body) { restore (*processor, handBuiltBlock (body)); }
    float value (const char* id) { return parameterValue (*processor, id); }
    RigState& rig() { return processor->getRigState(); }

    std::unique_ptr<RigforgeAudioProcessor> processor = makeIsolatedProcessor();
};

TEST_F (HandBuiltState, aFullBlockRestoresParametersSettingsAndCabinet)
{
    TemporaryFolder folder;
    const auto browse = folder.path().getFullPathName().toStdString();
    // The attributes include padded paths, a padded key, a browse folder that exists (the
    // temporary folder) and one that does not. Version 11 makes the six factory trims be read.
    restoreBody ("<PARAMETERS modelPath=\"/amps/a.nam\" irPath=\"\" cabMode=\"2\" cabChoiceExplicit=\"0\""
                 " cabNamPath=\"  /cabs/c.nam \" showQuickStartOnLaunch=\"0\" debugLoggingEnabled=\"0\""
                 " modelAutoLevelEnabled=\"0\" postNamExpanderEnabled=\"0\" loadDefaultModelOnLaunch=\"1\""
                 " realIrTrimDb=\"0.0\" lastModelBrowseDir=\" " + browse + " \" lastCabNamBrowseDir=\"/no/such/folder\""
                 " tone3000ApiToken=\" tok-123 \" noiseGateThresholdDb=\"-72.5\" scenePresetsVersion=\"11\">"
                 "<PARAM id=\"output\" value=\"-3.5\"/><PARAM id=\"comp_on\" value=\"1.0\"/><PARAM id=\"cab_voice\" value=\"3.0\"/>"
                 "<userScenes/><sceneTrims factory_1=\"1.0\" factory_2=\"2.0\" factory_3=\"3.0\" factory_4=\"4.0\""
                 " factory_5=\"5.0\" factory_6=\"6.0\"/></PARAMETERS>");

    EXPECT_FLOAT_EQ (value ("output"), -3.5f);
    EXPECT_FLOAT_EQ (value ("comp_on"), 1.0f);
    EXPECT_FLOAT_EQ (value ("cab_voice"), 3.0f);
    EXPECT_FLOAT_EQ (value ("vidov_trem_mode"), 2.0f); // absent from the block: its default

    const StateLock::ScopedLockType lock (rig().stateLock);
    // Surrounding spaces are trimmed from the path.
    EXPECT_EQ (rig().assets.cabNamPath, "/cabs/c.nam");
    EXPECT_TRUE (rig().assets.cabNamPresent);
    EXPECT_EQ (rig().assets.cabMode, 2);
    // An explicit 0 wins over the default, which would be true because a cabinet file is named.
    EXPECT_FALSE (rig().assets.cabChoiceExplicit);
    EXPECT_FALSE (rig().settings.showQuickStartOnLaunch);
    EXPECT_TRUE (rig().settings.loadDefaultModelOnLaunch);
    EXPECT_EQ (rig().settings.modelAutoLevelEnabled.load(), 0);
    EXPECT_EQ (rig().settings.postNamExpanderEnabled.load(), 0);
    EXPECT_FLOAT_EQ (rig().settings.noiseGateThresholdDb.load(), -72.5f); // stored as read
    // The folder exists, so it is kept with its padding trimmed.
    EXPECT_EQ (rig().settings.lastModelBrowseDir, juce::String (browse));
    EXPECT_EQ (rig().settings.lastCabNamBrowseDir, ""); // forgotten: the folder is gone
    EXPECT_EQ (rig().settings.tone3000ApiToken, "tok-123");
    // Each factory trim k was stored as k.
    for (int k = 1; k <= 6; ++k)
        EXPECT_FLOAT_EQ (rig().sceneTrims.sceneTrim (k)->load(), (float) k);
}

// Every value is first set away from its default. Defaults after the restore then prove that
// absent attributes reset values rather than leave them.
TEST_F (HandBuiltState, missingAttributesTakeTheirDefaults)
{
    {
        const StateLock::ScopedLockType lock (rig().stateLock);
        rig().settings.showQuickStartOnLaunch = false;
        rig().settings.debugLoggingEnabled = true;
        rig().settings.tone3000ApiToken = "old";
        rig().assets.cabMode = 2;
    }
    // The atomic settings are set outside the lock.
    rig().settings.modelAutoLevelEnabled = 0;
    rig().settings.noiseGateThresholdDb = -40.0f;

    // An empty PARAMETERS element is still accepted as a state.
    restoreBody ("<PARAMETERS/>");

    const StateLock::ScopedLockType lock (rig().stateLock);
    EXPECT_TRUE (rig().settings.showQuickStartOnLaunch);
    EXPECT_FALSE (rig().settings.debugLoggingEnabled);
    EXPECT_EQ (rig().settings.modelAutoLevelEnabled.load(), 1);
    EXPECT_EQ (rig().settings.postNamExpanderEnabled.load(), 1);
    EXPECT_FALSE (rig().settings.loadDefaultModelOnLaunch);
    EXPECT_FLOAT_EQ (rig().settings.noiseGateThresholdDb.load(), -50.0f);
    EXPECT_EQ (rig().settings.tone3000ApiToken, "");
    EXPECT_EQ (rig().assets.cabMode, 0);
    EXPECT_FALSE (rig().assets.cabChoiceExplicit);
}

TEST_F (HandBuiltState, theLibraryWindowsSortAndFilterAreKeptOnlyAsAShortPrintableLine)
{
    struct Case
    {
        std::string stored;
        juce::String kept;
    };
    // The cases are: padding trimmed; 200 characters kept; 201 characters dropped entirely; a
    // value holding a line break (the &#10; entity) dropped; empty stays empty.
    const Case cases[] = {
        { " -date ", "-date" },
        { std::string (200, 'a'), juce::String (std::string (200, 'a')) },
        { std::string (201, 'a'), "" },
        { "plexi&#10;Host: evil", "" }, // a line break inside
        { "", "" },
    };
    for (const auto& c : cases)
    {
        // The same text goes into both attributes, so sort and filter are held to the same rule.
        restoreBody ("<PARAMETERS libraryWindowSort=\"" + c.stored + "\" libraryWindowFilter=\"" + c.stored + "\"/>");
        const StateLock::ScopedLockType lock (rig().stateLock);
        EXPECT_EQ (rig().settings.libraryWindowSort, c.kept) << c.stored;
        EXPECT_EQ (rig().settings.libraryWindowFilter, c.kept) << c.stored;
    }
}

struct LegacyTrimCase
{
    const char* text;
    float snapped;
};

class LegacyIrTrim : public HandBuiltState, public testing::WithParamInterface<LegacyTrimCase>
{
};

// Legacy trims snap to the nearest of 0, -6, -12, -18 and -24, with halves going toward 0 and
// values beyond that range clamped. For example, -3 gives 0, -9 gives -6, -21.5 gives -24, -30
// gives -24, and junk gives 0.
TEST_P (LegacyIrTrim, snapsToTheOldStepsAndBecomesTheUntouchedCabTrim)
{
    restoreBody (std::string ("<PARAMETERS realIrTrimDb=\"") + GetParam().text + "\"/>");
    EXPECT_FLOAT_EQ (rig().settings.legacyIrTrimDb.load(), GetParam().snapped);
    // The cab trim only reaches down to -18 dB.
    EXPECT_NEAR (value ("cab_trim"), std::max (GetParam().snapped, -18.0f), 1e-5f);
}

INSTANTIATE_TEST_SUITE_P (Examples, LegacyIrTrim,
                          testing::Values (LegacyTrimCase { "3.1", 0.0f }, LegacyTrimCase { "-3.1", -6.0f },
                                           LegacyTrimCase { "-9", -6.0f }, LegacyTrimCase { "-3", 0.0f },
                                           LegacyTrimCase { "-15", -12.0f }, LegacyTrimCase { "-30", -24.0f },
                                           LegacyTrimCase { "-21.5", -24.0f }, LegacyTrimCase { "junk", 0.0f }));

// A cab_trim present in the block wins, yet the legacy trim is still stored as read.
TEST_F (HandBuiltState, aCabTrimThePlayerSetIsNotReplacedByTheLegacyTrim)
{
    restoreBody ("<PARAMETERS realIrTrimDb=\"-12.0\"><PARAM id=\"cab_trim\" value=\"2.0\"/></PARAMETERS>");
    EXPECT_FLOAT_EQ (value ("cab_trim"), 2.0f);
    EXPECT_FLOAT_EQ (rig().settings.legacyIrTrimDb.load(), -12.0f);
}

struct FactoryTrimCase
{
    const char* what;
    const char* versionAttribute;
    std::array<float, 6> expected;
};

class FactoryTrims : public HandBuiltState, public testing::WithParamInterface<FactoryTrimCase>
{
};

// Trim 2 is set to 9 beforehand. From version 11 on, the block replaces all six: a missing
// factory_2 gives 0, 35 clamps to 20, -21 clamps to -20, and "x" gives 0. Before version 11, the
// block is ignored and every trim, including trim 2's 9, takes the listed values.
TEST_P (FactoryTrims, comeFromTheBlockOnlyFromVersionElevenOn)
{
    rig().sceneTrims.sceneTrim (2)->store (9.0f);
    restoreBody (std::string ("<PARAMETERS ") + GetParam().versionAttribute
                 + "><sceneTrims factory_1=\"1.5\" factory_3=\"35\" factory_4=\"-21\" factory_5=\"x\" factory_6=\"-2.25\"/></PARAMETERS>");
    for (int k = 1; k <= 6; ++k)
        EXPECT_NEAR (rig().sceneTrims.sceneTrim (k)->load(), GetParam().expected[(size_t) k - 1], 1e-5f) << GetParam().what << " " << k;
}

INSTANTIATE_TEST_SUITE_P (
    Versions, FactoryTrims,
    testing::Values (FactoryTrimCase { "no version", "", { 4.8f, 5.4f, 1.8f, 9.3f, 3.0f, 0.9f } },
                     FactoryTrimCase { "version 10", "scenePresetsVersion=\"10\"", { 4.8f, 5.4f, 1.8f, 9.3f, 3.0f, 0.9f } },
                     FactoryTrimCase { "version 11", "scenePresetsVersion=\"11\"", { 1.5f, 0.0f, 20.0f, -20.0f, 0.0f, -2.25f } }));

TEST_F (HandBuiltState, userSlotsAreReadByIndexOnTopOfTheValuesBeforeTheRestore)
{
    // Parameters set before the restore are the base that each slot's values are read over.
    processor->setParameterValue ("comp_level", 0.77f);
    processor->setParameterValue ("bloom", 0.4f);
    // Slot 9 is out of range and must leave no trace. Slot 2 has an empty name and a trim past
    // -20. Slot 5 has no data but does have a name and a trim.
    restoreBody ("<PARAMETERS scenePresetsVersion=\"11\"><userScenes>"
                 "<slot index=\"9\" name=\"Ghost\" hasData=\"1\" trimDb=\"3.0\" comp_level=\"0.1\"/>"
                 "<slot index=\"2\" name=\"\" hasData=\"1\" trimDb=\"-25.0\" eq_on=\"0.0\" comp_sustain=\"0.9\"/>"
                 "<slot index=\"5\" name=\"  Chorus Bed \" hasData=\"0\" trimDb=\"1.25\" comp_level=\"0.3\"/>"
                 "</userScenes></PARAMETERS>");

    const auto slot2 = processor->getUserScene (2);
    EXPECT_EQ (slot2.name, "User Scene 3");
    EXPECT_TRUE (slot2.hasData);
    ASSERT_EQ (slot2.values.size(), 41u);
    EXPECT_FLOAT_EQ (slot2.values[(size_t) SceneParameters::indexOf ("eq_on")], 0.0f);
    EXPECT_FLOAT_EQ (slot2.values[(size_t) SceneParameters::indexOf ("comp_sustain")], 0.9f);
    EXPECT_FLOAT_EQ (slot2.values[(size_t) SceneParameters::indexOf ("comp_level")], 0.77f); // from before the restore
    EXPECT_FLOAT_EQ (slot2.values[(size_t) SceneParameters::indexOf ("bloom")], 0.4f);
    // The user trims are stored as read. Factory trims, by contrast, are clamped to ±20 on
    // reading, as FactoryTrims shows.
    EXPECT_FLOAT_EQ (processor->getRigState().sceneTrims.sceneTrim (9)->load(), -25.0f); // stored unclamped
    // getSceneTrim clamps -25 to -20 when reading.
    EXPECT_FLOAT_EQ (processor->getSceneTrim (9), -20.0f);

    const auto slot5 = processor->getUserScene (5);
    // A slot without data still keeps its trimmed name and its trim.
    EXPECT_EQ (slot5.name, "Chorus Bed");
    EXPECT_FALSE (slot5.hasData);
    EXPECT_FLOAT_EQ (slot5.values[(size_t) SceneParameters::indexOf ("comp_level")], 0.77f);
    EXPECT_FLOAT_EQ (processor->getRigState().sceneTrims.sceneTrim (12)->load(), 1.25f);

    for (const int untouched : { 0, 1, 3, 4, 6, 7 })
    {
        EXPECT_EQ (processor->getUserScene (untouched).name, "User Scene " + juce::String (untouched + 1));
        EXPECT_FALSE (processor->getUserScene (untouched).hasData);
    }
}

TEST_F (HandBuiltState, theLastUserScenesElementWins)
{
    restoreBody ("<PARAMETERS><userScenes><slot index=\"0\" name=\"First\" hasData=\"0\"/></userScenes>"
                 "<userScenes><slot index=\"1\" name=\"Second\" hasData=\"0\"/></userScenes></PARAMETERS>");
    // Slot 0 was named only in the first userScenes element, so it keeps its default name.
    EXPECT_EQ (processor->getUserScene (0).name, "User Scene 1");
    EXPECT_EQ (processor->getUserScene (1).name, "Second");
}

// Scene 8 is user slot 1, and it is applied as soon as the restore ends.
TEST_F (HandBuiltState, aSelectedSceneIsAppliedFromTheRestoredSlot)
{
    restoreBody ("<PARAMETERS><PARAM id=\"scene_preset\" value=\"8.0\"/><PARAM id=\"comp_level\" value=\"0.2\"/>"
                 "<userScenes><slot index=\"1\" name=\"Lead\" hasData=\"1\" comp_level=\"0.66\" aqua_on=\"0.8\"/></userScenes>"
                 "</PARAMETERS>");
    // The slot's 0.66 wins over the PARAM's 0.2.
    EXPECT_NEAR (value ("comp_level"), 0.66f, 1e-6f);
    // 0.8 reads back as 1.
    EXPECT_FLOAT_EQ (value ("aqua_on"), 1.0f);
    EXPECT_EQ (processor->getCurrentScene(), 8);
    // Six ticks later the restored selection is still 8.
    tick (*processor, 6);
    EXPECT_FLOAT_EQ (value ("scene_preset"), 8.0f);
}

struct CabModeCase
{
    const char* attributes;
    int storedMode;
    bool expectIrLoad, expectSynthetic, expectCabLoad, cabActivates;
};

class CabModes : public testing::TestWithParam<CabModeCase>
{
};

// The stored mode is clamped to 0 to 2, but loads are planned from the raw value. For example, 7
// is stored as 2 and the cabinet loads and activates, while -1 is stored as 0 and the cabinet
// loads without activating. Mode 1 with no IR installs the synthetic cabinet.
TEST_P (CabModes, areClampedForStorageButDecideTheLoadsUnclamped)
{
    const auto& c = GetParam();
    const auto restored = readBody (std::string ("<PARAMETERS ") + c.attributes + "/>");
    ASSERT_TRUE (restored.has_value());
    EXPECT_EQ (restored->assets.cabMode, c.storedMode);
    const auto loads = StateCodec::planLoads (*restored);
    EXPECT_EQ (loads.impulseResponse.has_value(), c.expectIrLoad);
    EXPECT_EQ (loads.installSyntheticCab, c.expectSynthetic);
    EXPECT_EQ (loads.cabModel.has_value(), c.expectCabLoad);
    if (loads.cabModel)
    {
        EXPECT_EQ (loads.cabModel->activate, c.cabActivates);
    }
    if (loads.impulseResponse)
    {
        EXPECT_FALSE (loads.impulseResponse->activate); // the IR load keeps the restored mode
    }
}

INSTANTIATE_TEST_SUITE_P (
    Examples, CabModes,
    testing::Values (CabModeCase { "cabMode=\"7\" cabNamPath=\"/c.nam\"", 2, false, false, true, true },
                     CabModeCase { "cabMode=\"-1\" cabNamPath=\"/c.nam\"", 0, false, false, true, false },
                     CabModeCase { "cabMode=\"1\"", 1, false, true, false, false },
                     CabModeCase { "cabMode=\"1\" irPath=\"/r.wav\"", 1, true, false, false, false },
                     CabModeCase { "cabMode=\"2\" irPath=\"/r.wav\" cabNamPath=\"/c.nam\"", 2, true, false, true, true },
                     CabModeCase { "cabMode=\"0\"", 0, false, false, false, false }));

TEST (StateLoads, theModelLoadsFromItsBookmarkOrPathUnlessTheDefaultModelIsWanted)
{
    // The bookmark is four bytes in JUCE's count-dot-Base64 form.
    juce::MemoryBlock bookmark ("mark", 4);
    const auto mark = bookmark.toBase64Encoding().toStdString();

    auto loads = StateCodec::planLoads (*readBody ("<PARAMETERS modelPath=\"/m.nam\" modelBookmarkData=\"" + mark + "\"/>"));
    ASSERT_TRUE (loads.model.has_value());
    EXPECT_EQ (loads.model->path, "/m.nam");
    EXPECT_EQ (loads.model->bookmark, bookmark);

    loads = StateCodec::planLoads (*readBody ("<PARAMETERS modelBookmarkData=\"" + mark + "\"/>"));
    ASSERT_TRUE (loads.model.has_value()); // a bookmark alone still resolves the file
    EXPECT_EQ (loads.model->path, "");

    loads = StateCodec::planLoads (*readBody ("<PARAMETERS modelPath=\"/m.nam\"/>"));
    ASSERT_TRUE (loads.model.has_value());
    EXPECT_TRUE (loads.model->bookmark.isEmpty());

    // Asking for the default model at launch drops the saved model load, even when a path is
    // given.
    EXPECT_FALSE (StateCodec::planLoads (*readBody ("<PARAMETERS modelPath=\"/m.nam\" loadDefaultModelOnLaunch=\"1\"/>")).model);
    EXPECT_FALSE (StateCodec::planLoads (*readBody ("<PARAMETERS/>")).model);
}

// The choice defaults to explicit when irPath or a non-blank cabNamPath is present. A path of only
// spaces counts as none, and an explicit 0 always wins.
TEST (StateLoads, theCabinetChoiceIsExplicitByDefaultWhenACabinetFileIsNamed)
{
    EXPECT_TRUE (readBody ("<PARAMETERS irPath=\"/r.wav\"/>")->assets.cabChoiceExplicit);
    EXPECT_TRUE (readBody ("<PARAMETERS cabNamPath=\"/c.nam\"/>")->assets.cabChoiceExplicit);
    EXPECT_FALSE (readBody ("<PARAMETERS cabNamPath=\"   \"/>")->assets.cabChoiceExplicit);
    EXPECT_FALSE (readBody ("<PARAMETERS irPath=\"/r.wav\" cabChoiceExplicit=\"0\"/>")->assets.cabChoiceExplicit);
}

// The root tag's name is not checked, so RigforgeState is accepted, while a document with only
// foreign content is refused.
TEST (StateLoads, theRootTagIsIgnoredButForeignDocumentsAreNotStates)
{
    EXPECT_TRUE (readBody ("<RigforgeState cabMode=\"1\"/>").has_value());
    EXPECT_FALSE (readBody ("<html lang=\"en\"><body/></html>").has_value());
}
} // namespace
