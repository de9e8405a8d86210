/*
 * Runs one amplifier model load, from request to publication. runModelLoad resolves the file,
 * builds the model for the host format, classifies its gear type, plans the cabinet and, when
 * enabled, measures auto-level through that planned cabinet. It then checks the slot number twice,
 * once before importing and again under the publication lock, so a newer load, a clear or a reset
 * wins. Publication swaps the new values into shared state through ReplacedObjects while the lock
 * is held, and retires the displaced objects afterwards. LoadCompletion ends the load on every
 * return path and records it as failed unless marked otherwise.
 */
#include "content/assets/ModelLoadJob.h"

#include <cmath>

#include "cabinet/SyntheticCabIr.h"
#include "content/assets/CabinetDecision.h"
#include "content/assets/DefaultModel.h"
#include "content/assets/GearClass.h"
#include "content/assets/HostModelBuilder.h"
#include "content/assets/LoadCompletion.h"
#include "content/autolevel/ModelAutoLevel.h"
#include "content/assets/ReplacedObjects.h"
#include "content/autolevel/SyntheticCabLevelling.h"
#include "content/assets/RequestFile.h"
#include "platform/Bookmarks.h"

namespace rigforge
{
namespace
{
/** The cabinet the rig will have once this model is published, as auto-level measures it. */
struct CabinetPlan
{
    // keep leaves the installed cabinet as it is.
    CabinetDecision decision = CabinetDecision::keep;
    /** A newly built synthetic cabinet to install (when the decision asks for one and none is installed). */
    std::shared_ptr<IRProcessor> syntheticCabinet;
    // These fields start as a snapshot of the state and are then adjusted by the decision; they
    // are what auto-level measures through.
    int cabModeAfterLoad = cabModeNone;
    juce::String irPath, cabNamPath;
    bool synthetic = false;
};

/** A models-folder copy of the default model plays the one from the application's resources. */
void redirectDefaultModelCopy (LoadRequest& request, const LibraryFolders& library)
{
    const auto requested = fileAtPath (request.path);
    const auto defaultModel = getDefaultModelFile();
    const auto copyInModels = library.root().getChildFile (LibraryFolders::folderName (LibraryKind::models))
                                  .getChildFile (kDefaultModelFileName);
    // Only an existing file that is exactly the models-folder copy is redirected; the resource
    // file itself and any other file pass through unchanged.
    if (requested.existsAsFile() && requested != defaultModel && requested == copyInModels)
        request.path = defaultModel.getFullPathName();
}

/** The "gear_type" from the metadata reader, or from the document the loader already parsed when
    the reader gives none. */
juce::String gearTypeOf (const juce::String& path, const nam::ModelRecord& record)
{
    // The reader takes precedence; the record's parsed metadata is only a fallback.
    const auto fromReader = readModelMetadata (path).gearType;
    if (fromReader.isNotEmpty())
        return fromReader;
    const auto& metadata = record.metadata;
    // The object, key and string checks come first, so the lookup and the reference read only
    // touch a string value.
    if (metadata.is_object() && metadata.contains ("gear_type") && metadata["gear_type"].is_string())
        return juce::String::fromUTF8 (metadata["gear_type"].get_ref<const std::string&>().c_str());
    return {};
}

CabinetPlan planCabinet (AssetServices& services, int gearClass, bool isDefault, const HostFormat& host)
{
    CabinetPlan plan;
    bool syntheticInstalled = false;
    bool cabNamReady = false;
    {
        // The state is read under the lock, but the decision is applied and any synthetic cabinet
        // is built after the lock is released.
        const StateLock::ScopedLockType lock (services.state.stateLock);
        const auto& assets = services.state.assets;
        plan.decision = decideCabinet (gearClass, isDefault, assets.cabChoiceExplicit);
        plan.cabModeAfterLoad = assets.cabMode;
        plan.irPath = assets.irPath;
        plan.cabNamPath = assets.cabNamPath;
        cabNamReady = assets.cabNamPresent;
        // A synthetic cabinet counts as installed only when the marker path is set and a response
        // object actually exists.
        syntheticInstalled = assets.irPath == kSyntheticCabMarker && assets.impulseResponse != nullptr;
    }

    switch (plan.decision)
    {
        case CabinetDecision::useSyntheticCabinet:
            // An installed synthetic cabinet is reused, so a new one is built only when none
            // exists; it is rebuilt under the publication lock for the format current at that
            // time.
            if (! syntheticInstalled)
                plan.syntheticCabinet = makeSyntheticCabIr (host.blockSize, host.sampleRate);
            plan.cabModeAfterLoad = cabModeIr;
            plan.irPath = kSyntheticCabMarker;
            plan.cabNamPath = {};
            break;
        case CabinetDecision::clearCabinet:
            plan.cabModeAfterLoad = cabModeNone;
            plan.irPath = plan.cabNamPath = {};
            break;
        case CabinetDecision::keep:
            // When no cabinet model is loaded, the path is cleared so levelling does not measure
            // through a cabinet that is absent.
            if (! cabNamReady)
                plan.cabNamPath = {};
            break;
    }
    // This also holds for keep when the rig already plays the synthetic cabinet.
    plan.synthetic = plan.cabModeAfterLoad == cabModeIr && plan.irPath == kSyntheticCabMarker;
    return plan;
}

AutoLevelResult levelModel (AssetServices& services, nam::DSP& model, const juce::String& path, const CabinetPlan& plan,
                            const HostFormat& host)
{
    // A synthetic cabinet has no file, so its IR path is empty and its samples are passed instead.
    const juce::String irPath = plan.cabModeAfterLoad == cabModeIr && ! plan.synthetic ? plan.irPath : juce::String();
    const juce::String cabNamPath = plan.cabModeAfterLoad == cabModeNam ? plan.cabNamPath : juce::String();
    // The same response, at the host rate, as a re-run for this rig measures through.
    const auto syntheticSamples = plan.synthetic ? autolevel::syntheticCabSamplesForLevelling (host.sampleRate) : std::vector<float>();
    return computeAutoLevel ((double) host.sampleRate, model, path, irPath, cabNamPath, host.blockSize,
                             plan.synthetic ? &syntheticSamples : nullptr, services.cabTrimDb());
}

/** Under the state lock: the cabinet part of the publication. */
void applyCabinetPlan (AssetState& assets, CabinetPlan& plan, const juce::String& syntheticMarker, ReplacedObjects& replaced)
{
    if (plan.decision == CabinetDecision::clearCabinet)
    {
        assets.cabMode = cabModeNone;
        replaced.dropImpulseResponse (assets);
        replaced.dropCabinetModel (assets);
    }
    else if (plan.decision == CabinetDecision::useSyntheticCabinet)
    {
        assets.cabMode = cabModeIr;
        replaced.dropCabinetModel (assets);
        if (plan.syntheticCabinet != nullptr)
            replaced.replaceImpulseResponse (assets, std::move (plan.syntheticCabinet));
        replaced.replaceText (assets.irPath, syntheticMarker);
        replaced.replaceBookmark (assets.irBookmark, {});
    }
}
} // namespace

juce::String autoLevelSuffix (const AutoLevelResult& result)
{
    // A measured level takes precedence over one from metadata; with neither, the suffix is empty.
    if (! result.measured && ! result.metadata)
        return {};
    return juce::String (result.measured ? " (Model cal " : " (Auto level ") + formatGainDb (result.finalGainDb) + ")";
}

void runModelLoad (AssetServices& services, LoadRequest request)
{
    // Constructed first, so that its destructor ends the load on every return below.
    LoadCompletion completion (services, AssetKind::model, request.restoring);
    const auto& words = wordsFor (AssetKind::model);

    // The redirect happens before resolving, so the resolved path names the resource file and
    // isDefault below holds for the copy too.
    redirectDefaultModelCopy (request, services.library);
    const auto file = resolveRequestFile (request, words, true, services.library.allFolders());
    // This returns with the outcome still failed; the status message tells the user why.
    if (file.failed())
        return services.state.setStatusMessage (file.failure);
    const auto modelFile = fileAtPath (request.path);
    const bool isDefault = modelFile == getDefaultModelFile();

    const auto host = services.hostFormat();
    auto built = buildModelForHost (request.path, words, host);
    if (built.model == nullptr)
        return services.state.setStatusMessage (built.failure);

    const int gearClass = classifyGearType (gearTypeOf (request.path, built.record), isDefault);
    auto plan = planCabinet (services, gearClass, isDefault, host);

    const bool levelling = services.autoLevelEnabled();
    // Measuring happens before the staleness check, so a load that turns out stale still measures
    // but publishes nothing.
    const auto level = levelling ? levelModel (services, *built.model, request.path, plan, host) : AutoLevelResult {};
    const auto status = juce::String (words.loadedPrefix) + modelFile.getFileName() + (levelling ? autoLevelSuffix (level) : juce::String());
    if (levelling && services.debugLogging())
        logAutoLevel (request.path, level, plan.cabModeAfterLoad, plan.synthetic);

    // This first check comes before import, so a stale load copies nothing into the library.
    if (! services.modelSlot.isCurrent (request.number))
        return completion.superseded(); // a newer load, a clear or a reset came after this one

    // The default model is never copied; a failed copy leaves the original path.
    const auto finalPath = services.library.import (LibraryKind::models, modelFile, isDefault);
    const SharedBlock bookmark (security::createBookmark (finalPath));
    const auto browseFolder = fileAtPath (finalPath).getParentDirectory().getFullPathName();
    const juce::String syntheticMarker (kSyntheticCabMarker);
    std::shared_ptr<nam::DSP> model (std::move (built.model));
    ReplacedObjects replaced;
    {
        // The callback prepares the model for the format the lock passes as `now`, and rebuilds a
        // newly built synthetic cabinet for that format, so both match it rather than the format
        // read at the start.
        const PublicationLock lock (services.state, host, [&] (const HostFormat& now) {
            prepareModelForHost (*model, now);
            if (plan.syntheticCabinet != nullptr)
                plan.syntheticCabinet = makeSyntheticCabIr (now.blockSize, now.sampleRate);
        });
        // The check is repeated under the lock, so a clear or newer load that arrived since the
        // first check still wins.
        if (! services.modelSlot.isCurrent (request.number))
            return completion.superseded();
        auto& assets = services.state.assets;
        // Each replace keeps the displaced value in `replaced`, so nothing is freed while the lock
        // is held.
        replaced.replaceAmpModel (assets, std::move (model));
        replaced.replaceText (assets.modelPath, finalPath);
        replaced.replaceBookmark (assets.modelBookmark, bookmark);
        replaced.replaceText (services.state.settings.lastModelBrowseDir, browseFolder);
        applyCabinetPlan (assets, plan, syntheticMarker, replaced);
        assets.autoLevelGainDb.store (level.finalGainDb);
        assets.lastAutoLevelResult = level;
        assets.modelGearClass.store (gearClass);
        // Once any model has been loaded, the default model is no longer loaded at launch.
        services.state.settings.loadDefaultModelOnLaunch = false;
        replaced.replaceText (assets.statusMessage, status);
    }
    // Old objects are retired after the lock is released; old texts and bookmarks are freed when
    // `replaced` goes out of scope.
    replaced.retireInto (services.retired);
    services.state.assets.cabNamInputTrimDb.store (0.0f);
    // The save is requested before loaded(), so the recorded outcome means the model was published
    // and a save was asked for.
    services.requestSave();
    completion.loaded();
}
} // namespace rigforge
