/*
 * Starts background loads of each asset kind through that kind's slot. The slot refuses a second
 * load while one runs, numbers each request, and joins the previous worker thread before starting
 * the next. Actions taken on the message thread follow one pattern. Slots whose running loads must
 * publish nothing are invalidated first. Changes are made under the state lock through
 * ReplacedObjects, so old values only move aside. After the lock, the replaced objects are
 * retired, and auto-level, saving and scene watchers follow. Retired objects are released as the
 * audio thread lets go of them, and all of them on destruction once the threads are joined.
 */
#include "content/assets/AssetLoader.h"

#include "cabinet/SyntheticCabIr.h"
#include "content/assets/CabinetLoadJobs.h"
#include "content/assets/DefaultModel.h"
#include "content/assets/ModelLoadJob.h"
#include "content/assets/ReplacedObjects.h"

namespace rigforge
{
namespace
{
// Interval between polls of the three slots in waitUntilIdle.
constexpr int kIdlePollMs = 2;

// Any other mode value gives an empty message.
juce::String cabModeMessage (int mode)
{
    switch (mode)
    {
        case cabModeIr: return "Cab Type set to IR.";
        case cabModeNam: return "Cab Type set to NAM.";
        case cabModeNone: return "Cab Type set to None. Cab stage bypassed.";
        default: return {};
    }
}
} // namespace

AssetLoader::AssetLoader (RigState& state, LibraryFolders library, AssetHooks hooks)
    : services (state, std::move (library), std::move (hooks))
{
    // Called for its effect only: asking for the models folder creates it when the library is in
    // use, and the result is discarded.
    services.library.folder (LibraryKind::models);
}

AssetLoader::~AssetLoader()
{
    // Threads are joined first, so no load can retire objects while they are being released.
    joinThreads();
    services.retired.releaseAll();
}

void AssetLoader::joinThreads()
{
    services.modelSlot.join();
    services.impulseResponseSlot.join();
    services.cabinetModelSlot.join();
}

void AssetLoader::loadModelAsync (const juce::String& path, juce::MemoryBlock bookmark, bool restoring)
{
    // The number 0 is a placeholder that startLoad replaces; model loads never switch the cabinet
    // mode.
    startLoad (AssetKind::model, { path, std::move (bookmark), 0, restoring, false });
}

void AssetLoader::loadIrAsync (const juce::String& path, juce::MemoryBlock bookmark, bool restoring, bool activate)
{
    startLoad (AssetKind::impulseResponse, { path, std::move (bookmark), 0, restoring, activate });
}

void AssetLoader::loadCabNamAsync (const juce::String& path, juce::MemoryBlock bookmark, bool restoring, bool activate)
{
    startLoad (AssetKind::cabinetModel, { path, std::move (bookmark), 0, restoring, activate });
}

void AssetLoader::startLoad (AssetKind kind, LoadRequest request)
{
    auto& slot = services.slotFor (kind);
    const auto& words = wordsFor (kind);
    // A request that arrives while the kind is busy is refused and recorded as alreadyInProgress,
    // not queued.
    if (! slot.tryBegin())
    {
        services.state.setStatusMessage (words.alreadyInProgress); // dropped, not queued
        services.recordOutcome (kind, LoadOutcome::alreadyInProgress);
        return;
    }
    // Counted before the thread starts, so a save that waits on pending restore loads cannot slip
    // in between.
    if (request.restoring)
        ++services.state.restoreLoadsPending;
    // Numbered after the slot is taken, so this request becomes the latest, and any earlier load
    // still finishing publishes nothing.
    request.number = slot.nextNumber();
    // Joins the previous, finished worker thread before its slot is reused.
    slot.join();
    services.state.setStatusMessage (words.loading);

    // Kept in a local for the catch path below.
    const bool restoring = request.restoring;
    try
    {
        // The request is copied into the task and moved into runLoad on the worker thread.
        slot.start ([this, kind, request]() mutable { runLoad (services, kind, std::move (request)); });
    }
    catch (const std::exception& error)
    {
        // The thread could not start. The slot is released and the restore count is undone, so
        // that neither stays held by a load that never ran.
        services.recordOutcome (kind, LoadOutcome::failed);
        slot.finish();
        if (restoring)
            --services.state.restoreLoadsPending;
        services.state.setStatusMessage (juce::String (words.failurePrefix) + error.what());
    }
}

void AssetLoader::runLoad (AssetServices& services, AssetKind kind, LoadRequest request)
{
    try
    {
        // Each case returns, so exceptions from any job reach the catch below.
        switch (kind)
        {
            case AssetKind::model: return runModelLoad (services, std::move (request));
            case AssetKind::impulseResponse: return runImpulseResponseLoad (services, std::move (request));
            case AssetKind::cabinetModel: return runCabinetModelLoad (services, std::move (request));
        }
    }
    catch (...)
    {
        // The jobs turn their expected failures into messages; this catches what nothing
        // expected (memory, for one), so that it never ends the program.
        services.state.setStatusMessage (juce::String (wordsFor (kind).failurePrefix) + "unknown error");
    }
}

LoadOutcome AssetLoader::latestOutcome() const noexcept
{
    // The slot whose load ended last wins. Because the comparison is strict, a tie keeps the
    // earlier slot in the order model, IR, cabinet model.
    const LoadSlot* latest = &services.modelSlot;
    for (const auto* slot : { &services.impulseResponseSlot, &services.cabinetModelSlot })
        if (slot->lastEnding() > latest->lastEnding())
            latest = slot;
    return latest->outcome();
}

bool AssetLoader::waitUntilIdle (int timeoutMs)
{
    // With a timeout of 0, this returns true at once when idle and false at the first check
    // otherwise.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (isLoading (AssetKind::model) || isLoading (AssetKind::impulseResponse) || isLoading (AssetKind::cabinetModel))
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        juce::Thread::sleep (kIdlePollMs);
    }
    return true;
}

void AssetLoader::installDefaultCab()
{
    const auto host = services.hostFormat();
    auto synthetic = makeSyntheticCabIr (host.blockSize, host.sampleRate);
    // When the synthetic cabinet cannot be built, nothing is replaced and no message is set.
    if (synthetic == nullptr)
        return;

    const juce::String marker (kSyntheticCabMarker), status ("Cab sim: Default");
    ReplacedObjects replaced;
    {
        // The lock is given a callback that rebuilds the cabinet for the host format passed to it.
        // The build before the lock used the format read earlier.
        const PublicationLock lock (services.state, host, [&synthetic] (const HostFormat& now) {
            synthetic = makeSyntheticCabIr (now.blockSize, now.sampleRate);
        });
        auto& assets = services.state.assets;
        // The old response, path, bookmark and message move into replaced, to be freed after the
        // lock.
        replaced.replaceImpulseResponse (assets, std::move (synthetic));
        replaced.replaceText (assets.irPath, marker);
        replaced.replaceBookmark (assets.irBookmark, {});
        replaced.replaceText (assets.statusMessage, status);
    }
    // The old objects are retired, not freed: the audio thread may still hold the old response.
    replaced.retireInto (services.retired);
    services.rerunAutoLevelIfEnabled();
    services.runSceneWatchers();
}

void AssetLoader::setCabMode (int mode)
{
    bool installSynthetic = false;
    {
        const StateLock::ScopedLockType lock (services.state.stateLock);
        auto& assets = services.state.assets;
        // The choice is marked explicit even when the mode is unchanged and the method returns
        // early.
        assets.cabChoiceExplicit = true;
        if (mode == assets.cabMode)
            return;
        assets.cabMode = mode;
        // IR mode with no response gets the synthetic cabinet, which sets its own status, so the
        // mode message is skipped.
        installSynthetic = mode == cabModeIr && assets.irPath.isEmpty();
    }
    if (installSynthetic)
    {
        installDefaultCab();
        services.requestSave();
        return;
    }
    services.state.setStatusMessage (cabModeMessage (mode));
    // Every real mode change resets the cabinet model's input trim.
    services.state.assets.cabNamInputTrimDb.store (0.0f);
    services.rerunAutoLevelIfEnabled();
    services.requestSave();
    services.runSceneWatchers();
}

void AssetLoader::clearCab()
{
    // Done before the lock, so a cabinet-model load that finishes while the cabinet is being
    // cleared cannot bring the model back.
    services.cabinetModelSlot.invalidate(); // a running cabinet-model load publishes nothing

    enum class Outcome { cabModelCleared, irCleared, syntheticStays, alreadyClear };
    Outcome outcome = Outcome::alreadyClear;
    const juce::String irCleared ("IR cleared");
    ReplacedObjects replaced;
    {
        const StateLock::ScopedLockType lock (services.state.stateLock);
        auto& assets = services.state.assets;
        // Mode none counts as cabinet-model mode, so a cabinet model left from NAM mode is cleared
        // first.
        const bool cabModelMode = assets.cabMode == cabModeNone || assets.cabMode == cabModeNam;
        if (cabModelMode && (assets.cabModel != nullptr || assets.cabNamPath.isNotEmpty()))
        {
            replaced.dropCabinetModel (assets);
            outcome = Outcome::cabModelCleared;
        }
        else if (assets.irPath == kSyntheticCabMarker)
        {
            outcome = Outcome::syntheticStays;
        }
        else if (assets.irPath.isNotEmpty())
        {
            services.impulseResponseSlot.invalidate();
            replaced.dropImpulseResponse (assets);
            // Set under the lock without the console copy; the cabinet-model branch sets its
            // message after the lock through setStatusMessage.
            replaced.replaceText (assets.statusMessage, irCleared);
            outcome = Outcome::irCleared;
        }
    }
    replaced.retireInto (services.retired);

    switch (outcome)
    {
        case Outcome::cabModelCleared:
            services.state.setStatusMessage ("Cab NAM cleared");
            // Clearing the cabinet model also re-runs auto-level and saves, as clearing an IR
            // does.
            [[fallthrough]];
        case Outcome::irCleared:
            services.rerunAutoLevelIfEnabled();
            services.requestSave();
            break;
        case Outcome::syntheticStays:
            services.state.setStatusMessage ("Bundled default cab stays active in IR mode. Choose None to bypass it.");
            break;
        case Outcome::alreadyClear:
            services.state.setStatusMessage ("Cab stage already clear");
            break;
    }
    services.runSceneWatchers();
}

void AssetLoader::resetRig()
{
    // All three slots are invalidated first, so no running load publishes into the reset rig.
    services.modelSlot.invalidate();
    services.impulseResponseSlot.invalidate();
    services.cabinetModelSlot.invalidate();

    if (services.hooks.selectFirstScene)
        services.hooks.selectFirstScene();

    const juce::String status ("Model and cab state cleared");
    ReplacedObjects replaced;
    {
        const StateLock::ScopedLockType lock (services.state.stateLock);
        auto& assets = services.state.assets;
        replaced.dropAmpModel (assets);
        replaced.dropCabinetModel (assets);
        replaced.dropImpulseResponse (assets);
        assets.cabMode = cabModeNone;
        assets.cabChoiceExplicit = false;
        assets.autoLevelGainDb.store (0.0f);
        assets.lastAutoLevelResult = {};
        assets.modelGearClass.store (0);
        // The next launch loads the default model again.
        services.state.settings.loadDefaultModelOnLaunch = true;
        replaced.replaceText (assets.statusMessage, status);
    }
    replaced.retireInto (services.retired);

    services.runSceneWatchers();
    // The cleared state is saved before the default model load begins.
    if (services.hooks.saveStateNow)
        services.hooks.saveStateNow();
    loadDefaultModelIfNone();
}

void AssetLoader::loadDefaultModelIfNone()
{
    // A running model load is left alone, so a second request is not refused with an
    // already-in-progress message.
    if (isLoading (AssetKind::model))
        return;
    {
        const StateLock::ScopedLockType lock (services.state.stateLock);
        if (services.state.assets.modelPath.isNotEmpty())
            return;
    }
    const auto defaultModel = getDefaultModelFile();
    // No bookmark is passed for the bundled default model.
    if (defaultModel.existsAsFile())
        loadModelAsync (defaultModel.getFullPathName(), {}, false);
}
} // namespace rigforge
