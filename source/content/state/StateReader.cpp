/*
 * Turns a parsed state document into StateCodec::Restored. Every value gets a default when its
 * attribute is absent, and text that is not of the expected kind is refused. read fills
 * parameters, assets, settings, scenes and MIDI bindings from the same root; their order does not
 * matter. Numbers go through number and isFloatText, and free text is trimmed and then checked as
 * a printable line, an existing folder or header text. Where an element may repeat, lastChildNamed
 * makes the last one win.
 */
#include "content/state/StateReader.h"

#include <cmath>
#include <limits>

#include "content/state/Base64Block.h"
#include "content/scenes/SceneTrims.h"
#include "content/state/StateKeys.h"
#include "content/scenes/UserSceneSlots.h"
#include "content/parameters/ParameterTable.h"
#include "effects/PostAmpExpander.h"
#include "platform/UntrustedText.h"

namespace rigforge
{
namespace
{
// Every root attribute toXml can write; any one of them is enough for looksLikeState to accept a
// document.
constexpr const char* kRootAttributes[] = {
    StateKeys::modelPath,           StateKeys::irPath,                  StateKeys::modelBookmarkData,
    StateKeys::irBookmarkData,      StateKeys::cabMode,                 StateKeys::cabChoiceExplicit,
    StateKeys::cabNamPath,          StateKeys::cabNamBookmarkData,      StateKeys::showQuickStartOnLaunch,
    StateKeys::debugLoggingEnabled, StateKeys::modelAutoLevelEnabled,   StateKeys::postNamExpanderEnabled,
    StateKeys::loadDefaultModelOnLaunch, StateKeys::realIrTrimDb,       StateKeys::lastModelBrowseDir,
    StateKeys::lastCabNamBrowseDir, StateKeys::tone3000ApiToken,        StateKeys::noiseGateThresholdDb,
    StateKeys::scenePresetsVersion, StateKeys::midiChannel,         StateKeys::libraryWindowSort,
    StateKeys::libraryWindowFilter,
};

/** The Library window's words are shown and compared, never sent anywhere; a block from
    elsewhere could still hold anything, so only a short line of printable text is kept. */
constexpr int kMostLibraryWindowText = 200;
// Text over 200 characters, or text that fails isHeaderSafeText, comes back empty rather than cut
// short.
juce::String shortPrintableLine (const juce::String& text)
{
    return text.length() <= kMostLibraryWindowText && isHeaderSafeText (text) ? text : juce::String();
}

juce::String existingFolderOrEmpty (const juce::String& path)
{
    // Relative paths and paths to folders that no longer exist both come back empty, so the browse
    // folder is dropped rather than kept pointing at nothing.
    return juce::File::isAbsolutePath (path) && juce::File (path).isDirectory() ? path : juce::String();
}

/** Whether text reads as a number a float holds: JUCE reads "nan" or "1e999" as non-finite
    numbers (which would reach the audio thread as gains), overflows on a long exponent, and a
    double beyond a float's range does not convert to one. */
bool isFloatText (const juce::String& text)
{
    const auto value = readUntrustedDouble (text);
    // For example, 3e38 passes, while 1e39 fits a double but exceeds the float maximum and fails.
    return std::isfinite (value) && std::abs (value) <= (double) std::numeric_limits<float>::max();
}

/** A PARAM child with its value made safe: a value that is no float falls back to the default.
    JUCE keeps every copy of an attribute given twice, so all are dropped and the first is put
    back only when it is a float. */
juce::ValueTree safeParameter (const juce::XmlElement& element)
{
    auto parameter = juce::ValueTree::fromXml (element);
    const auto value = parameter.getProperty ("value");
    while (parameter.hasProperty ("value"))
        parameter.removeProperty ("value", nullptr);
    if (! value.isVoid() && isFloatText (value.toString()))
        parameter.setProperty ("value", value, nullptr);
    return parameter;
}
} // namespace

// Only references are kept, so the document and valuesBeforeRestore must outlive this reader and
// its read call.
StateReader::StateReader (const juce::XmlElement& document, const std::vector<float>& valuesBeforeRestore)
    : root (document), valuesBefore (valuesBeforeRestore)
{
}

bool StateReader::looksLikeState (const juce::XmlElement& root)
{
    // The root tag alone is enough, and so is any known child; the PARAM test accepts roots with
    // other tag names.
    if (root.hasTagName (StateKeys::parametersTag) || root.getChildByName (StateKeys::parameterTag) != nullptr
        || root.getChildByName (StateKeys::userScenes) != nullptr || root.getChildByName (StateKeys::sceneTrims) != nullptr
        || root.getChildByName (MidiBindings::kElementTag) != nullptr)
        return true;
    for (const auto* name : kRootAttributes)
        if (root.hasAttribute (name))
            return true;
    return false;
}

StateCodec::Restored StateReader::read() const
{
    StateCodec::Restored restored;
    restored.parameters = readParameters();
    readAssets (restored);
    readSettings (restored.settings);
    restored.scenes = readScenes();
    // lastChildNamed returns null when the block has no bindings element.
    restored.midiBindings = MidiBindings::fromXml (lastChildNamed (root, MidiBindings::kElementTag));
    return restored;
}

juce::ValueTree StateReader::readParameters() const
{
    juce::ValueTree tree (StateKeys::parametersTag);
    // Only PARAM children are taken, in document order; root attributes and other children stay
    // out of the parameter tree.
    for (const auto* child : root.getChildWithTagNameIterator (StateKeys::parameterTag))
        tree.appendChild (safeParameter (*child), nullptr);
    return tree;
}

void StateReader::readAssets (StateCodec::Restored& restored) const
{
    using namespace StateKeys;
    auto& assets = restored.assets;
    assets.modelPath = root.getStringAttribute (modelPath);
    assets.irPath = root.getStringAttribute (irPath);
    // The cabinet-model path is trimmed, while the model and IR paths are read exactly as stored.
    assets.cabNamPath = trimmedText (cabNamPath);
    assets.modelBookmark = bookmark (modelBookmarkData);
    assets.irBookmark = bookmark (irBookmarkData);
    assets.cabNamBookmark = bookmark (cabNamBookmarkData);

    // The unclamped value is kept for planLoads, which activates the cabinet model for any mode
    // above 1: a stored 7 becomes cabMode 2 and still activates it.
    restored.unclampedCabMode = readUntrustedInt (root.getStringAttribute (cabMode));
    assets.cabMode = std::clamp (restored.unclampedCabMode, 0, 2);
    const bool cabinetFileNamed = assets.irPath.isNotEmpty() || assets.cabNamPath.isNotEmpty();
    // Blocks without this flag count the cabinet choice as explicit when an IR or cabinet-model
    // path is named.
    assets.cabChoiceExplicit = root.getBoolAttribute (cabChoiceExplicit, cabinetFileNamed);
}

void StateReader::readSettings (SavedSettings& settings) const
{
    using namespace StateKeys;
    settings.showQuickStartOnLaunch = root.getBoolAttribute (showQuickStartOnLaunch, true);
    settings.debugLoggingEnabled = root.getBoolAttribute (debugLoggingEnabled, false);
    settings.modelAutoLevelEnabled = root.getBoolAttribute (modelAutoLevelEnabled, true);
    settings.postNamExpanderEnabled = root.getBoolAttribute (postNamExpanderEnabled, true);
    settings.loadDefaultModelOnLaunch = root.getBoolAttribute (loadDefaultModelOnLaunch, false);
    // A stored -9.5 becomes -12; a missing or non-float value gives 0, which stays 0.
    settings.realIrTrimDb = StateCodec::snapLegacyIrTrim (number (root, realIrTrimDb, 0.0f));
    settings.noiseGateThresholdDb = number (root, noiseGateThresholdDb, PostAmpExpander::kDefaultThresholdDb);
    const int channel = readUntrustedInt (root.getStringAttribute (midiChannel));
    settings.midiChannel = channel >= 1 && channel <= 16 ? channel : 0; // anything else listens to every channel
    settings.lastModelBrowseDir = existingFolderOrEmpty (trimmedText (lastModelBrowseDir));
    settings.lastCabNamBrowseDir = existingFolderOrEmpty (trimmedText (lastCabNamBrowseDir));
    settings.libraryWindowSort = shortPrintableLine (trimmedText (libraryWindowSort));
    settings.libraryWindowFilter = shortPrintableLine (trimmedText (libraryWindowFilter));
    // A key with control characters would become extra request headers: it is refused.
    settings.tone3000ApiToken = trimmedText (tone3000ApiToken);
    if (! isHeaderSafeText (settings.tone3000ApiToken))
        settings.tone3000ApiToken = {};
}

SavedScenes StateReader::readScenes() const
{
    using namespace StateKeys;
    SavedScenes scenes;
    // Every slot starts with its default name, no data, a 0 dB trim and the pre-restore values, so
    // slots the block lacks keep the rig's current values.
    for (int slot = 0; slot < kNumUserSceneSlots; ++slot)
        scenes.slots[(size_t) slot] = { UserSceneSlots::defaultName (slot), false, 0.0f, valuesBefore };
    std::copy (SceneTrims::kDefaultFactoryTrimsDb.begin(), SceneTrims::kDefaultFactoryTrimsDb.end(),
               scenes.factoryTrimsDb.begin());

    // Only the last userScenes element is read. Slots are placed by index, not by order; a later
    // slot with the same index replaces an earlier one, and indices that isValidSlot refuses are
    // skipped.
    if (const auto* slots = lastChildNamed (root, userScenes))
    {
        for (const auto* element : slots->getChildWithTagNameIterator (slot))
        {
            const int index = readUntrustedInt (element->getStringAttribute (slotIndex));
            if (UserSceneSlots::isValidSlot (index))
                scenes.slots[(size_t) index] = readSlot (*element, index);
        }
    }

    const auto* trims = lastChildNamed (root, sceneTrims);
    // Factory trims are read only when scenePresetsVersion is above 10; older blocks keep the
    // default trims copied above.
    if (trims != nullptr && readUntrustedDouble (root.getStringAttribute (scenePresetsVersion)) > kLastVersionWithoutFactoryTrims)
    {
        for (size_t k = 0; k < scenes.factoryTrimsDb.size(); ++k)
        {
            // factory_1 fills index 0; a missing or non-float trim reads 0, and every trim is
            // clamped to plus or minus kTrimLimitDb.
            const float trim = number (*trims, (factoryTrimPrefix + juce::String (k + 1)).toRawUTF8(), 0.0f);
            scenes.factoryTrimsDb[k] = std::clamp (trim, -SceneTrims::kTrimLimitDb, SceneTrims::kTrimLimitDb);
        }
    }
    return scenes;
}

SavedSceneSlot StateReader::readSlot (const juce::XmlElement& element, int slot) const
{
    SavedSceneSlot result;
    const auto name = element.getStringAttribute (StateKeys::slotName).trim();
    // A blank or whitespace-only name falls back to the slot's default name.
    result.name = name.isNotEmpty() ? name : UserSceneSlots::defaultName (slot);
    result.hasData = element.getBoolAttribute (StateKeys::slotHasData, false);
    result.trimDb = number (element, StateKeys::slotTrimDb, 0.0f);
    // A slot with data overwrites only the values whose ids its element carries; the rest keep the
    // pre-restore values.
    result.values = valuesBefore;
    if (! result.hasData)
        return result;

    for (size_t i = 0; i < std::min (result.values.size(), kSceneParameterIds.size()); ++i)
        result.values[i] = number (element, kSceneParameterIds[i], result.values[i]);
    return result;
}

float StateReader::number (const juce::XmlElement& element, const char* name, float fallback) const
{
    // Malformed text reads as 0, as JUCE converts it; values that are no float keep the fallback.
    if (! element.hasAttribute (name))
        return fallback;
    const auto text = element.getStringAttribute (name);
    return isFloatText (text) ? (float) readUntrustedDouble (text) : fallback;
}

juce::String StateReader::trimmedText (const char* name) const
{
    return root.getStringAttribute (name).trim();
}

juce::MemoryBlock StateReader::bookmark (const char* name) const
{
    juce::MemoryBlock block;
    // An absent attribute gives an empty block, which planLoads and writeAssets treat as no
    // bookmark.
    if (root.hasAttribute (name))
        decodeBase64Block (root.getStringAttribute (name), block);
    return block;
}

const juce::XmlElement* StateReader::lastChildNamed (const juce::XmlElement& parent, const char* tag)
{
    const juce::XmlElement* last = nullptr;
    // Keeps the last match, so the final element wins when a tag repeats; the result is null when
    // there is none.
    for (const auto* child : parent.getChildWithTagNameIterator (tag))
        last = child;
    return last;
}
} // namespace rigforge
