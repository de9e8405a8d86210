/*
 * Builds and parses the plug-in's state block. toXml starts from a copy of the parameter tree and
 * strips everything but its PARAM children. It then adds file paths and bookmarks, settings, the
 * user scene slots, the scene format version, factory trims and any MIDI bindings, and write wraps
 * that XML in the binary block. read and isStateBlock unwrap a block and pass it to StateReader
 * only when it looks like a state. planLoads turns what was read into the loads a restore starts.
 */
#include "content/state/StateCodec.h"

#include <limits>

#include "content/assets/AssetKind.h"
#include "content/parameters/ParameterTable.h"
#include "content/state/StateBlockXml.h"
#include "content/state/StateKeys.h"
#include "content/state/StateReader.h"

namespace rigforge
{
namespace
{
// Booleans are stored as 1 or 0, which getBoolAttribute reads back on restore.
int flag (bool value) noexcept
{
    return value ? 1 : 0;
}

bool isSyntheticCab (const juce::String& irPath)
{
    // A marker path stands for the synthetic cabinet; it is never written as a file path, and
    // planLoads reinstates that cabinet from an empty irPath with cab mode 1.
    return irPath == kSyntheticCabMarker;
}

void removeEverythingButParameters (juce::XmlElement& root)
{
    // The parameter tree's own content is its PARAM children; anything else a restored tree may
    // have carried (old attributes, scene children) would otherwise be written again, stale.
    while (root.getNumAttributes() > 0)
        root.removeAttribute (root.getAttributeName (0));
    root.deleteAllChildElementsWithTagName (StateKeys::userScenes);
    root.deleteAllChildElementsWithTagName (StateKeys::sceneTrims);
    // Bindings are added back by toXml only when there are any, so an old bindings element must
    // not survive here.
    root.deleteAllChildElementsWithTagName (MidiBindings::kElementTag);
}

void writeAssets (juce::XmlElement& root, const StateCodec::Contents& contents)
{
    using namespace StateKeys;
    const auto& assets = contents.assets;
    // Only a named file that is not the synthetic marker counts as a real IR, and only its
    // bookmark is kept.
    const bool realIr = assets.irPath.isNotEmpty() && ! isSyntheticCab (assets.irPath);

    // A default model is saved as an empty path; writeSettings forces loadDefaultModelOnLaunch on
    // instead, so a restore reaches the same model again.
    root.setAttribute (modelPath, contents.modelIsDefault ? juce::String() : assets.modelPath);
    // The synthetic marker is saved as an empty irPath; with cabMode 1, planLoads installs the
    // synthetic cabinet from that.
    root.setAttribute (irPath, isSyntheticCab (assets.irPath) ? juce::String() : assets.irPath);
    if (! assets.modelBookmark.isEmpty() && ! contents.modelIsDefault)
        root.setAttribute (modelBookmarkData, assets.modelBookmark.toBase64Encoding());
    if (! assets.irBookmark.isEmpty() && realIr)
        root.setAttribute (irBookmarkData, assets.irBookmark.toBase64Encoding());
    root.setAttribute (cabMode, assets.cabMode);
    root.setAttribute (cabChoiceExplicit, flag (assets.cabChoiceExplicit));
    if (assets.cabNamPath.isNotEmpty())
        root.setAttribute (cabNamPath, assets.cabNamPath);
    // A cabinet-model bookmark is written only beside its path, since planLoads starts that load
    // from the path.
    if (! assets.cabNamBookmark.isEmpty() && assets.cabNamPath.isNotEmpty())
        root.setAttribute (cabNamBookmarkData, assets.cabNamBookmark.toBase64Encoding());
}

void writeSettings (juce::XmlElement& root, const StateCodec::Contents& contents)
{
    using namespace StateKeys;
    const auto& settings = contents.settings;
    root.setAttribute (showQuickStartOnLaunch, flag (settings.showQuickStartOnLaunch));
    root.setAttribute (debugLoggingEnabled, flag (settings.debugLoggingEnabled));
    root.setAttribute (modelAutoLevelEnabled, flag (settings.modelAutoLevelEnabled));
    root.setAttribute (postNamExpanderEnabled, flag (settings.postNamExpanderEnabled));
    root.setAttribute (loadDefaultModelOnLaunch, flag (settings.loadDefaultModelOnLaunch || contents.modelIsDefault));
    // Written as given; the reader snaps it to the nearest 6 dB step.
    root.setAttribute (realIrTrimDb, (double) settings.realIrTrimDb);
    if (settings.lastModelBrowseDir.isNotEmpty())
        root.setAttribute (lastModelBrowseDir, settings.lastModelBrowseDir);
    if (settings.lastCabNamBrowseDir.isNotEmpty())
        root.setAttribute (lastCabNamBrowseDir, settings.lastCabNamBrowseDir);
    if (settings.libraryWindowSort.isNotEmpty())
        root.setAttribute (libraryWindowSort, settings.libraryWindowSort);
    if (settings.libraryWindowFilter.isNotEmpty())
        root.setAttribute (libraryWindowFilter, settings.libraryWindowFilter);
    // Written when set; the reader empties it again if it fails isHeaderSafeText.
    if (settings.tone3000ApiToken.isNotEmpty())
        root.setAttribute (tone3000ApiToken, settings.tone3000ApiToken);
    root.setAttribute (noiseGateThresholdDb, (double) settings.noiseGateThresholdDb);
    if (settings.midiChannel != 0)
        root.setAttribute (midiChannel, settings.midiChannel);
}

std::unique_ptr<juce::XmlElement> userScenesElement (const SavedScenes& scenes)
{
    using namespace StateKeys;
    auto element = std::make_unique<juce::XmlElement> (userScenes);
    // Every slot is written, with or without data, and carries its index, so the reader places
    // slots by index rather than by element order.
    for (size_t index = 0; index < scenes.slots.size(); ++index)
    {
        const auto& source = scenes.slots[index];
        auto* slotElement = element->createNewChildElement (slot);
        slotElement->setAttribute (slotIndex, (int) index);
        slotElement->setAttribute (slotName, source.name);
        slotElement->setAttribute (slotHasData, flag (source.hasData));
        slotElement->setAttribute (slotTrimDb, (double) source.trimDb);
        // Slots without data keep only name, flag and trim; the reader fills their values from the
        // rig's values before the restore.
        if (! source.hasData)
            continue;
        // Writes only as many values as both lists hold, each named by its parameter id: 40 values
        // and 36 ids give 36 attributes.
        const auto count = std::min (source.values.size(), kSceneParameterIds.size());
        for (size_t i = 0; i < count; ++i)
            slotElement->setAttribute (kSceneParameterIds[i], (double) source.values[i]);
    }
    return element;
}

std::unique_ptr<juce::XmlElement> sceneTrimsElement (const SavedScenes& scenes)
{
    auto element = std::make_unique<juce::XmlElement> (StateKeys::sceneTrims);
    for (size_t k = 0; k < scenes.factoryTrimsDb.size(); ++k)
        element->setAttribute (StateKeys::factoryTrimPrefix + juce::String (k + 1), (double) scenes.factoryTrimsDb[k]);
    return element;
}
} // namespace

juce::ValueTree StateCodec::inParameterOrder (const juce::ValueTree& tree, const juce::StringArray& idsInOrder)
{
    juce::ValueTree ordered (tree.getType());
    // Children are moved out of a deep copy, so the caller's tree keeps all of its children.
    auto remaining = tree.createCopy();
    for (const auto& id : idsInOrder)
    {
        // A child is matched by its id property, and an id with no child is skipped. Removing the
        // match from the copy keeps a repeated id from matching the same child twice.
        auto child = remaining.getChildWithProperty ("id", id);
        if (! child.isValid())
            continue;
        remaining.removeChild (child, nullptr);
        ordered.appendChild (child, nullptr);
    }
    // Children that no id in idsInOrder matched follow in their original relative order.
    while (remaining.getNumChildren() > 0)
    {
        auto child = remaining.getChild (0);
        remaining.removeChild (0, nullptr);
        ordered.appendChild (child, nullptr);
    }
    return ordered;
}

std::unique_ptr<juce::XmlElement> StateCodec::toXml (const Contents& contents)
{
    auto root = contents.parameters.isValid() ? contents.parameters.createXml() : nullptr;
    // Without a valid parameter tree an empty PARAMETERS element becomes the root, so the block
    // still passes looksLikeState.
    if (root == nullptr)
        root = std::make_unique<juce::XmlElement> (StateKeys::parametersTag);
    removeEverythingButParameters (*root);

    writeAssets (*root, contents);
    writeSettings (*root, contents);
    root->addChildElement (userScenesElement (contents.scenes).release());
    // The reader takes factory trims from sceneTrims only when this version is above 10.
    root->setAttribute (StateKeys::scenePresetsVersion, juce::String (StateKeys::kScenePresetsVersion));
    root->addChildElement (sceneTrimsElement (contents.scenes).release());
    if (! contents.midiBindings.isEmpty()) // a rig without bindings saves the bytes it always did
        root->addChildElement (contents.midiBindings.toXml().release());
    return root;
}

void StateCodec::write (const Contents& contents, juce::MemoryBlock& block)
{
    writeStateBlockXml (*toXml (contents), block);
}

std::optional<StateCodec::Restored> StateCodec::read (const void* data, int sizeInBytes,
                                                      const std::vector<float>& valuesBeforeRestore)
{
    // A missing or empty block yields nothing rather than a default state.
    if (data == nullptr || sizeInBytes <= 0)
        return std::nullopt;
    const auto xml = readStateBlockXml (data, (std::size_t) sizeInBytes);
    // XML that parses but has none of the state's tags or attributes is not taken as a state.
    if (xml == nullptr || ! StateReader::looksLikeState (*xml))
        return std::nullopt;
    return StateReader (*xml, valuesBeforeRestore).read();
}

bool StateCodec::isStateBlock (const juce::MemoryBlock& block)
{
    // Sizes above the int range are refused, so a block accepted here has a size that fits read's
    // int parameter.
    if (block.isEmpty() || block.getSize() > (size_t) std::numeric_limits<int>::max())
        return false;
    const auto xml = readStateBlockXml (block.getData(), block.getSize());
    return xml != nullptr && StateReader::looksLikeState (*xml);
}

StateCodec::RestoreLoads StateCodec::planLoads (const Restored& restored)
{
    const auto& assets = restored.assets;
    RestoreLoads loads;

    // toXml sets this flag for a default model and leaves its path empty, so no model path is
    // loaded when it is set.
    if (! restored.settings.loadDefaultModelOnLaunch)
    {
        // A bookmark is preferred; without one the path alone is loaded with an empty bookmark.
        if (! assets.modelBookmark.isEmpty())
            loads.model = AssetLoad { assets.modelPath, assets.modelBookmark, false };
        else if (assets.modelPath.isNotEmpty())
            loads.model = AssetLoad { assets.modelPath, {}, false };
    }

    // The IR load keeps the restored cabinet mode; only the cabinet model may switch it.
    if (assets.irPath.isNotEmpty())
        loads.impulseResponse = AssetLoad { assets.irPath, assets.irBookmark, false };
    else if (restored.unclampedCabMode == 1)
        loads.installSyntheticCab = true;

    // The cabinet model is activated when the unclamped mode is above 1: mode 2 or 7 loads it
    // active, while mode 0 or 1 loads it inactive.
    if (assets.cabNamPath.isNotEmpty())
        loads.cabModel = AssetLoad { assets.cabNamPath, assets.cabNamBookmark, restored.unclampedCabMode > 1 };

    return loads;
}

float StateCodec::snapLegacyIrTrim (float dB) noexcept
{
    constexpr float steps[] = { 0.0f, -6.0f, -12.0f, -18.0f, -24.0f };
    float nearest = steps[0];
    // The strict comparison keeps the earlier step on a tie: -3 stays 0, -9 stays -6, -20 snaps to
    // -18 and -40 to -24.
    for (const float step : steps)
        if (std::abs (dB - step) < std::abs (dB - nearest))
            nearest = step;
    return nearest;
}
} // namespace rigforge
