#pragma once

// Loads the rig's assets (the amplifier model, the cabinet impulse response, the cabinet model)
// on one worker thread per kind and publishes each under the state lock; also the cabinet type
// selector, the clear actions and the default model.

#include "content/assets/AssetServices.h"

namespace rigforge
{
class AssetLoader
{
public:
    /** Creates the library's models folder when the library is in use. */
    AssetLoader (RigState& state, LibraryFolders library, AssetHooks hooks = {});
    /** Joins the load threads and releases the retired objects. */
    ~AssetLoader();

    AssetLoader (const AssetLoader&) = delete;
    AssetLoader& operator= (const AssetLoader&) = delete;

    // Loads: each returns at once; the outcome arrives as the status message, and as a
    // LoadOutcome once the load has ended.
    void loadModelAsync (const juce::String& path, juce::MemoryBlock bookmark, bool restoring);
    void loadIrAsync (const juce::String& path, juce::MemoryBlock bookmark, bool restoring, bool activate);
    void loadCabNamAsync (const juce::String& path, juce::MemoryBlock bookmark, bool restoring, bool activate);

    /** Builds the synthetic cabinet and installs it as the impulse response (the mode is the
        caller's business). */
    void installDefaultCab();

    /** The cabinet type selector: 0 none, 1 impulse response, 2 cabinet model. */
    void setCabMode (int mode);

    /** The header bar's cabinet clear action. */
    void clearCab();

    /** The header bar's clear-all action: no model, no cabinet, the first scene, then the default model. */
    void resetRig();

    /** Loads the default model when no model is set and none is loading. */
    void loadDefaultModelIfNone();

    /** Joins the threads in the order model, impulse response, cabinet model. */
    void joinThreads();

    /** Releases replaced objects that the audio thread no longer holds; returns how many. */
    int releaseRetiredObjects() { return services.retired.releaseUnused(); }
    int retiredObjectCount() const { return services.retired.size(); }

    bool isLoading (AssetKind kind) { return services.slotFor (kind).isInProgress(); }

    /** How the kind's latest load ended (a refused request ends at once); `none` before any. */
    LoadOutcome lastOutcome (AssetKind kind) const noexcept { return services.slotFor (kind).outcome(); }
    /** How the latest load of any kind ended; `none` before any. */
    LoadOutcome latestOutcome() const noexcept;

    /** Waits until no load runs; false when `timeoutMs` passed first. For tools and tests. */
    bool waitUntilIdle (int timeoutMs);

    const LibraryFolders& libraryFolders() const noexcept { return services.library; }
    RigState& rigState() noexcept { return services.state; }
    void runSceneWatchers() const { services.runSceneWatchers(); }

private:
    void startLoad (AssetKind kind, LoadRequest request);
    static void runLoad (AssetServices& services, AssetKind kind, LoadRequest request);

    AssetServices services;
};
} // namespace rigforge
