// The block our writer produces, checked against the documented byte layout and key order, and
// read back by a second processor.

#include <gtest/gtest.h>

#include "content/ContentTestSupport.h"
#include "content/state/StateCodec.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
// Reads four bytes starting at offset with the lowest byte first, so the bytes 0x10 0x00 0x00 0x00
// give 16; the caller must leave at least four bytes after offset.
juce::uint32 littleEndianAt (const juce::MemoryBlock& block, size_t offset)
{
    const auto* bytes = static_cast<const unsigned char*> (block.getData()) + offset;
    return (juce::uint32) bytes[0] | ((juce::uint32) bytes[1] << 8) | ((juce::uint32) bytes[2] << 16) | ((juce::uint32) bytes[3] << 24);
}

std::string xmlTextOf (const juce::MemoryBlock& block)
{
    // Skips the 8 header bytes (the 4-byte tag and the 4-byte length) and drops the final
    // terminator byte, hence size minus 9; the block must hold at least those 9 bytes.
    return std::string (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9);
}

std::unique_ptr<juce::XmlElement> documentOf (const juce::MemoryBlock& block)
{
    // Returns null when the text is not well-formed XML, which is why the tests that parse a block
    // assert the document is non-null before using it.
    return juce::parseXML (juce::String::fromUTF8 (xmlTextOf (block).c_str()));
}

juce::StringArray attributeNames (const juce::XmlElement& element)
{
    // Names are collected in the element's stored order, so comparing with a StringArray checks
    // their order as well as their presence.
    juce::StringArray names;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.add (element.getAttributeName (i));
    return names;
}

/** A processor with every kind of saved value set to something other than its default. */
class FullyConfiguredRig : public testing::Test
{
protected:
    // The scene_preset value 10 selects the slot that saveCurrentUserScene fills; the later tests
    // find it at userScenes index 3 with hasData 1, and its name comes from renameUserScene (3,
    // ...).
    void SetUp() override
    {
        auto& p = *source;
        p.setParameterValue ("output", -4.25f);
        p.setParameterValue ("cab_trim", -2.5f);
        p.setParameterValue ("vidov_reverb_mode", 1.0f);
        p.setParameterValue ("scene_preset", 10.0f); // user slot 4
        tick (p);
        p.setParameterValue ("comp_on", 1.0f);
        p.saveCurrentUserScene();
        p.renameUserScene (3, "Crunch & \"Bite\"");
        p.renameUserScene (6, "Spare");

        auto& rig = p.getRigState();
        // Scene 10 shows up as the trimDb of user slot index 3, scene 14 as that of index 7, and
        // scene 5 as factory_5, so user scene numbers run seven above their slot index.
        rig.sceneTrims.sceneTrim (10)->store (-6.0f);
        rig.sceneTrims.sceneTrim (14)->store (0.3f);
        rig.sceneTrims.sceneTrim (5)->store (-7.75f);
        {
            // The paths, bookmarks and string settings are written while stateLock is held; the
            // three settings after this block are set outside it.
            const StateLock::ScopedLockType lock (rig.stateLock);
            rig.assets.modelPath = "/amps/Plexi.nam";
            rig.assets.irPath = "/irs/V30.wav";
            rig.assets.cabNamPath = "/cabs/Greenback.nam";
            rig.assets.modelBookmark = juce::MemoryBlock ("model-mark", 10);
            rig.assets.irBookmark = juce::MemoryBlock ("ir-mark", 7);
            rig.assets.cabNamBookmark = juce::MemoryBlock ("cab-mark", 8);
            rig.assets.cabMode = 2;
            rig.assets.cabChoiceExplicit = true;
            rig.settings.showQuickStartOnLaunch = false;
            rig.settings.debugLoggingEnabled = true;
            rig.settings.loadDefaultModelOnLaunch = false;
            rig.settings.lastModelBrowseDir = browseFolder.path().getFullPathName();
            rig.settings.lastCabNamBrowseDir = browseFolder.path().getFullPathName();
            rig.settings.tone3000ApiToken = "token-abc";
        }
        rig.settings.modelAutoLevelEnabled = 0;
        rig.settings.postNamExpanderEnabled = 1;
        rig.settings.noiseGateThresholdDb = -44.5f;
        // Preparing the processor is what makes the saved realIrTrimDb follow cab_trim (-2.5); an
        // unprepared processor writes its stored legacy trim instead, as the legacy-trim test
        // shows.
        p.prepareToPlay (48000.0, 256);
    }

    // Declared before source, so the folder exists before the processor is made and outlives it on
    // teardown.
    TemporaryFolder browseFolder;
    std::unique_ptr<RigforgeAudioProcessor> source = makeIsolatedProcessor();
};

TEST_F (FullyConfiguredRig, theBlockHasTheDocumentedHeaderAndASingleLineDocument)
{
    const auto block = stateOf (*source);
    // The 39 bytes are the XML declaration plus the space that follows it, so anything past this
    // size must include a root element.
    ASSERT_GT (block.getSize(), 9u + 39u);
    EXPECT_EQ (std::memcmp (block.getData(), "VC2!", 4), 0);
    // The length field counts only the XML text: a 509-byte block carries 500, leaving out the
    // tag, the length field itself and the terminator.
    EXPECT_EQ (littleEndianAt (block, 4), (juce::uint32) (block.getSize() - 9));
    EXPECT_EQ (static_cast<const char*> (block.getData())[block.getSize() - 1], 0);

    const auto text = xmlTextOf (block);
    // Searching only from position 0 turns rfind into a starts-with check: the declaration and the
    // root tag are separated by a single space rather than a line break.
    EXPECT_EQ (text.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS ", 0), 0u);
    EXPECT_EQ (text.find ('\n'), std::string::npos);
}

TEST_F (FullyConfiguredRig, rootAttributesComeInTheirDocumentedOrder)
{
    const auto document = documentOf (stateOf (*source));
    ASSERT_NE (document, nullptr);
    const juce::StringArray expected { "modelPath", "irPath", "modelBookmarkData", "irBookmarkData", "cabMode",
                                       "cabChoiceExplicit", "cabNamPath", "cabNamBookmarkData", "showQuickStartOnLaunch",
                                       "debugLoggingEnabled", "modelAutoLevelEnabled", "postNamExpanderEnabled",
                                       "loadDefaultModelOnLaunch", "realIrTrimDb", "lastModelBrowseDir",
                                       "lastCabNamBrowseDir", "tone3000ApiToken", "noiseGateThresholdDb",
                                       "scenePresetsVersion" };
    // Compared as an ordered list, so a reader that depends on this key order would notice any
    // attribute that moves.
    EXPECT_EQ (attributeNames (*document), expected);

    EXPECT_EQ (document->getStringAttribute ("cabMode"), "2");
    EXPECT_EQ (document->getStringAttribute ("debugLoggingEnabled"), "1");
    EXPECT_EQ (document->getStringAttribute ("modelAutoLevelEnabled"), "0");
    // cab_trim was set to -2.5 in SetUp and is saved here because the fixture prepared the
    // processor.
    EXPECT_NEAR (document->getDoubleAttribute ("realIrTrimDb"), -2.5, 1e-6);
    EXPECT_EQ (document->getStringAttribute ("noiseGateThresholdDb"), "-44.5");
    // The version is written as the plain integer 11.
    EXPECT_EQ (document->getStringAttribute ("scenePresetsVersion"), "11");
    juce::MemoryBlock decoded;
    // Bookmarks are stored as base64 text; decoding must give back the exact raw bytes set in
    // SetUp.
    ASSERT_TRUE (decoded.fromBase64Encoding (document->getStringAttribute ("irBookmarkData")));
    EXPECT_EQ (decoded, juce::MemoryBlock ("ir-mark", 7));
}

TEST_F (FullyConfiguredRig, childrenAreTheParametersThenTheSlotsThenTheFactoryTrims)
{
    const auto document = documentOf (stateOf (*source));
    ASSERT_NE (document, nullptr);
    // The 54 parameter elements come first, then the userScenes and sceneTrims groups, in that
    // order.
    ASSERT_EQ (document->getNumChildElements(), 54 + 2);
    EXPECT_EQ (document->getChildElement (0)->getStringAttribute ("id"), "input");
    EXPECT_EQ (document->getChildElement (53)->getStringAttribute ("id"), "vidov_reverb_mode");

    const auto* slots = document->getChildElement (54);
    ASSERT_TRUE (slots->hasTagName ("userScenes"));
    ASSERT_EQ (slots->getNumChildElements(), 8);
    // Index 3 is the slot SetUp saved into and renamed, so it has both a name and parameter
    // values.
    const auto* saved = slots->getChildElement (3);
    auto names = attributeNames (*saved);
    // Four fixed attributes are followed by 41 parameter values; removing those 41 leaves the
    // fixed names, which must come first.
    EXPECT_EQ (names.size(), 4 + 41);
    names.removeRange (4, 41);
    EXPECT_EQ (names, (juce::StringArray { "index", "name", "hasData", "trimDb" }));
    EXPECT_EQ (saved->getStringAttribute ("index"), "3");
    EXPECT_EQ (saved->getStringAttribute ("name"), "Crunch & \"Bite\"");
    EXPECT_EQ (saved->getStringAttribute ("hasData"), "1");
    // A whole-number trim keeps one decimal place, giving -6.0 rather than -6.
    EXPECT_EQ (saved->getStringAttribute ("trimDb"), "-6.0");
    // Scene 14's trim was stored as the float 0.3f, so its exact double value is what gets
    // written.
    EXPECT_EQ (slots->getChildElement (7)->getStringAttribute ("trimDb"), "0.300000011920929"); // a float widened to double
    EXPECT_EQ (saved->getStringAttribute ("eq_on"), "1.0");
    // Slot 6 was only renamed and never saved, so it carries no parameter values.
    EXPECT_EQ (attributeNames (*slots->getChildElement (6)), (juce::StringArray { "index", "name", "hasData", "trimDb" }));

    const auto* trims = document->getChildElement (55);
    ASSERT_TRUE (trims->hasTagName ("sceneTrims"));
    // Only six factory trims are written, keyed factory_1 to factory_6; scene 5's -7.75 appears as
    // factory_5.
    EXPECT_EQ (attributeNames (*trims), (juce::StringArray { "factory_1", "factory_2", "factory_3", "factory_4", "factory_5", "factory_6" }));
    EXPECT_EQ (trims->getStringAttribute ("factory_5"), "-7.75");
}

TEST_F (FullyConfiguredRig, emptyOptionalValuesAreLeftOut)
{
    auto& rig = source->getRigState();
    {
        const StateLock::ScopedLockType lock (rig.stateLock);
        // The marker path is written so that irPath reads empty and its bookmark is dropped, even
        // though irBookmark still holds bytes from SetUp.
        rig.assets.irPath = "__synthetic-default-cab-ir__";
        rig.assets.cabNamPath = {};
        rig.settings.lastModelBrowseDir = {};
        rig.settings.lastCabNamBrowseDir = {};
        rig.settings.tone3000ApiToken = {};
    }
    const auto document = documentOf (stateOf (*source));
    const auto names = attributeNames (*document);
    EXPECT_EQ (document->getStringAttribute ("irPath"), "");
    // A cleared path also takes its bookmark with it: cabNamBookmarkData is left out although
    // cabNamBookmark is still set.
    for (const auto* absent : { "irBookmarkData", "cabNamPath", "cabNamBookmarkData", "lastModelBrowseDir", "lastCabNamBrowseDir", "tone3000ApiToken" })
        EXPECT_FALSE (names.contains (absent)) << absent;
}

TEST_F (FullyConfiguredRig, theDefaultModelIsSavedAsAnEmptyPathThatLoadsItOnLaunch)
{
    auto& rig = source->getRigState();
    {
        const StateLock::ScopedLockType lock (rig.stateLock);
        // The model path is set to the processor's own default model file, while SetUp had turned
        // loadDefaultModelOnLaunch off.
        rig.assets.modelPath = source->getDefaultModelFile().getFullPathName();
    }
    const auto document = documentOf (stateOf (*source));
    EXPECT_EQ (document->getStringAttribute ("modelPath"), "");
    EXPECT_FALSE (document->hasAttribute ("modelBookmarkData"));
    // Saving the default model turns the launch flag back to 1, so the empty path means that the
    // default model is loaded.
    EXPECT_EQ (document->getStringAttribute ("loadDefaultModelOnLaunch"), "1");
}

TEST_F (FullyConfiguredRig, beforeTheDeviceStartsTheStoredLegacyTrimIsWritten)
{
    auto fresh = makeIsolatedProcessor();
    fresh->getRigState().settings.legacyIrTrimDb = -12.0f;
    fresh->setParameterValue ("cab_trim", 3.0f);
    // This processor is never prepared, so the stored legacy value -12.0 is written instead of the
    // cab_trim value 3.0.
    EXPECT_EQ (documentOf (stateOf (*fresh))->getStringAttribute ("realIrTrimDb"), "-12.0");
}

TEST_F (FullyConfiguredRig, aSecondProcessorRestoresEverythingAndWritesTheSameBlock)
{
    const auto block = stateOf (*source);
    // The 41 zeros match the count of per-slot parameter values seen in the slot test.
    const auto restored = StateCodec::read (block.getData(), (int) block.getSize(), std::vector<float> (41, 0.0f));
    ASSERT_TRUE (restored.has_value());
    const auto loads = StateCodec::planLoads (*restored);
    ASSERT_TRUE (loads.model && loads.impulseResponse && loads.cabModel);
    EXPECT_EQ (loads.model->path, "/amps/Plexi.nam");
    EXPECT_EQ (loads.model->bookmark, juce::MemoryBlock ("model-mark", 10));
    EXPECT_EQ (loads.impulseResponse->path, "/irs/V30.wav");
    EXPECT_EQ (loads.cabModel->path, "/cabs/Greenback.nam");
    // The cab model load is marked to activate, following the explicit cab choice made in SetUp.
    EXPECT_TRUE (loads.cabModel->activate);

    auto target = makeIsolatedProcessor();
    restore (*target, block);
    {
        // The model and IR paths come back through the loads, as the loaders publish them.
        auto& rig = target->getRigState();
        const StateLock::ScopedLockType lock (rig.stateLock);
        rig.assets.modelPath = loads.model->path;
        rig.assets.irPath = loads.impulseResponse->path;
    }
    // Prepared like the source, so realIrTrimDb is derived the same way and the byte comparison
    // can hold.
    target->prepareToPlay (48000.0, 256);
    // Compared byte for byte, so a difference in key order, number formatting or omitted keys
    // fails here.
    EXPECT_EQ (stateOf (*target), block);
    EXPECT_EQ (target->getUserScene (3).values, source->getUserScene (3).values);
    // Renamed slot 6 is scene 13, displayed with the dashes around its name.
    EXPECT_EQ (target->getSceneDisplayName (13), "- Spare -");
}

TEST_F (FullyConfiguredRig, clearedValuesDoNotComeBackFromAnEarlierRestore)
{
    auto target = makeIsolatedProcessor();
    restore (*target, stateOf (*source));
    {
        auto& rig = target->getRigState();
        const StateLock::ScopedLockType lock (rig.stateLock);
        rig.assets.cabNamPath = {};
        rig.settings.tone3000ApiToken = {}; // logged out
    }
    // A save must reflect the state at the time it is written and not reuse the values that were
    // read at restore.
    const auto names = attributeNames (*documentOf (stateOf (*target)));
    EXPECT_FALSE (names.contains ("tone3000ApiToken"));
    EXPECT_FALSE (names.contains ("cabNamPath"));
}
} // namespace

namespace
{
// An older or hand-made block that holds only some parameters: whatever the others hold after
// the restore must survive a save and a second restore.
TEST (PartialStateBlock, aSaveAfterRestoringSomeParametersCarriesEveryParameterValue)
{
    auto first = makeIsolatedProcessor();
    // These two values are set before the restore so that the test does not depend on whether the
    // restore keeps them or resets them.
    first->setParameterValue ("comp_sustain", 0.9f);
    first->setParameterValue ("vidov_reverb_mode", 2.0f);
    restore (*first, handBuiltBlock ("<PARAMETERS><PARAM id=\"input\" value=\"4.5\"/><PARAM id=\"eq_low\" value=\"-6.0\"/></PARAMETERS>"));
    // The values are recorded as they stand after the restore; the test only requires that they
    // survive the save and the second restore.
    const float sustainAfterRestore = parameterValue (*first, "comp_sustain");
    const float reverbModeAfterRestore = parameterValue (*first, "vidov_reverb_mode");

    const auto saved = stateOf (*first);
    const auto document = documentOf (saved);
    ASSERT_NE (document, nullptr);
    int withoutValue = 0, parameterChildren = 0;
    for (auto* child : document->getChildWithTagNameIterator ("PARAM"))
    {
        ++parameterChildren;
        if (! child->hasAttribute ("value"))
            ADD_FAILURE() << child->getStringAttribute ("id") << " was saved without a value", ++withoutValue;
    }
    // Every one of the 54 parameters is written, including the two that were missing from the
    // hand-built block.
    EXPECT_EQ (parameterChildren, 54);
    EXPECT_EQ (withoutValue, 0);

    auto second = makeIsolatedProcessor();
    // The second processor starts from different values, so a match below can only come from the
    // saved block.
    second->setParameterValue ("comp_sustain", 0.1f);
    second->setParameterValue ("vidov_reverb_mode", 1.0f);
    restore (*second, saved);
    EXPECT_FLOAT_EQ (parameterValue (*second, "input"), 4.5f);
    EXPECT_FLOAT_EQ (parameterValue (*second, "eq_low"), -6.0f);
    EXPECT_FLOAT_EQ (parameterValue (*second, "comp_sustain"), sustainAfterRestore);
    EXPECT_FLOAT_EQ (parameterValue (*second, "vidov_reverb_mode"), reverbModeAfterRestore);
}
} // namespace
