/*
 * Builds a cabinet object on a load thread, either an impulse response from an audio file or a
 * second .nam model, and publishes it into the shared rig state. Each load resolves the file and
 * builds and prepares the object for the host format outside the state lock. It then checks that
 * its request is still the slot's current one, both before and inside a PublicationLock. Replaced
 * objects are gathered in a ReplacedObjects and retired after the lock is released, followed by
 * auto-level, a save request and the completion's loaded call.
 */
#include "content/assets/CabinetLoadJobs.h"

#include "cabinet/IRProcessor.h"
#include "content/assets/HostModelBuilder.h"
#include "content/assets/LoadCompletion.h"
#include "content/assets/ReplacedObjects.h"
#include "content/assets/RequestFile.h"
#include "platform/Bookmarks.h"

namespace rigforge
{
void runImpulseResponseLoad (AssetServices& services, LoadRequest request)
{
    // Created before any early return; the paths below call superseded() or loaded() on it, while
    // failures return with only a status message.
    LoadCompletion completion (services, AssetKind::impulseResponse, request.restoring);
    const auto& words = wordsFor (AssetKind::impulseResponse);

    // Passing true asks for the file check that the cabinet-model load leaves to the engine.
    const auto file = resolveRequestFile (request, words, true, services.library.allFolders());
    if (file.failed())
        return services.state.setStatusMessage (file.failure);

    // Imported before reading, so the stored irPath, the bookmark and the status name the library
    // copy.
    const auto finalPath = services.library.import (LibraryKind::impulseResponses, fileAtPath (request.path));
    auto response = std::make_shared<IRProcessor>();
    if (! response->loadWav (finalPath))
        return services.state.setStatusMessage (juce::String (words.failurePrefix) + "unreadable or unsupported file");

    const auto host = services.hostFormat();
    // Prepared for the format read just now; if the host is prepared again before publication, the
    // PublicationLock prepares it anew.
    response->prepare (host.blockSize, (double) host.sampleRate);
    // A newer request on this slot makes this result obsolete, so it stops before creating a
    // bookmark or taking the lock.
    if (! services.impulseResponseSlot.isCurrent (request.number))
        return completion.superseded();

    const SharedBlock bookmark (security::createBookmark (finalPath));
    const auto status = juce::String (words.loadedPrefix) + fileAtPath (finalPath).getFileName();
    ReplacedObjects replaced;
    {
        const PublicationLock lock (services.state, host, [&response] (const HostFormat& now) {
            response->prepare (now.blockSize, (double) now.sampleRate);
        });
        // Checked again under the lock, because a newer request may have arrived while the lock
        // was awaited or the response was being prepared again.
        if (! services.impulseResponseSlot.isCurrent (request.number))
            return completion.superseded();
        auto& assets = services.state.assets;
        replaced.replaceImpulseResponse (assets, std::move (response));
        replaced.replaceText (assets.irPath, finalPath);
        // Only an activating request switches the cab mode, and a restoring load leaves
        // cabChoiceExplicit as saved, so a restore does not count as the player choosing.
        if (request.activate)
            assets.cabMode = cabModeIr;
        if (! request.restoring)
            assets.cabChoiceExplicit = true;
        replaced.replaceBookmark (assets.irBookmark, bookmark);
        replaced.replaceText (assets.statusMessage, status);
    }
    // The old objects reach the retired list only after the state lock is released.
    replaced.retireInto (services.retired);
    services.rerunAutoLevelIfEnabled();
    services.requestSave();
    completion.loaded();
}

void runCabinetModelLoad (AssetServices& services, LoadRequest request)
{
    LoadCompletion completion (services, AssetKind::cabinetModel, request.restoring);
    const auto& words = wordsFor (AssetKind::cabinetModel);

    // No file check here: the engine refuses a missing file with its own message.
    const auto file = resolveRequestFile (request, words, false, services.library.allFolders());
    if (file.failed())
        return services.state.setStatusMessage (file.failure);

    const auto host = services.hostFormat();
    // Loads the model, refuses anything that is not one channel in and one out, and prepares it;
    // any error comes back as failure text with a null model.
    auto built = buildModelForHost (request.path, words, host);
    if (built.model == nullptr)
        return services.state.setStatusMessage (built.failure);
    if (! services.cabinetModelSlot.isCurrent (request.number))
        return completion.superseded();

    // Unlike the IR load, the import comes after the build and the current-request check, so a
    // refused or superseded file is not copied into the library.
    const auto finalPath = services.library.import (LibraryKind::cabinetModels, fileAtPath (request.path));
    const SharedBlock bookmark (security::createBookmark (finalPath));
    // The library copy's folder becomes lastCabNamBrowseDir, where stepping and the chooser look
    // next.
    const auto browseFolder = fileAtPath (finalPath).getParentDirectory().getFullPathName();
    const auto status = juce::String (words.loadedPrefix) + fileAtPath (finalPath).getFileName();
    std::shared_ptr<nam::DSP> model (std::move (built.model));
    ReplacedObjects replaced;
    {
        const PublicationLock lock (services.state, host, [&model] (const HostFormat& now) { prepareModelForHost (*model, now); });
        if (! services.cabinetModelSlot.isCurrent (request.number))
            return completion.superseded();
        auto& assets = services.state.assets;
        replaced.replaceCabModel (assets, std::move (model));
        assets.cabNamInputTrimDb.store (0.0f);
        replaced.replaceText (assets.cabNamPath, finalPath);
        assets.cabNamPresent = true;
        replaced.replaceBookmark (assets.cabNamBookmark, bookmark);
        replaced.replaceText (services.state.settings.lastCabNamBrowseDir, browseFolder);
        if (request.activate)
            assets.cabMode = cabModeNam;
        if (! request.restoring)
            assets.cabChoiceExplicit = true;
        replaced.replaceText (assets.statusMessage, status);
    }
    replaced.retireInto (services.retired);
    // The input trim is zeroed again after the lock is released, before auto-level runs.
    services.state.assets.cabNamInputTrimDb.store (0.0f);
    services.rerunAutoLevelIfEnabled();
    services.requestSave();
    completion.loaded();
}
} // namespace rigforge
