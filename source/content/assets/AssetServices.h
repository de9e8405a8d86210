#pragma once

// What the asset load threads and the cabinet actions share: the rig state they publish into, the
// library folders, the three load slots, the retired list, and the processor's operations they
// call (auto-level, scene watchers, saving). Each hook may be left empty.

#include <functional>

#include "content/assets/AssetKind.h"
#include "content/assets/LibraryFolders.h"
#include "content/assets/LoadSlot.h"
#include "content/assets/RetiredObjects.h"
#include "content/RigState.h"

namespace rigforge
{
struct AssetHooks
{
    /** Recomputes the auto-level gain for the current model and cabinet. */
    std::function<void()> rerunAutoLevel;
    /** The scene watcher and the EQ-preset watcher. */
    std::function<void()> runSceneWatchers;
    /** Selects and applies the first factory scene (the clear-all action). */
    std::function<void()> selectFirstScene;
    /** Forgets the last saved state and saves the standalone state at once. */
    std::function<void()> saveStateNow;
    /** The current `cab_trim`, clamped to its range. */
    std::function<float()> cabTrimDb;
};

/** The host rate and block size stored by prepareToPlay, as the loaders build for them. */
struct HostFormat
{
    int sampleRate = 48000;
    int blockSize = 512;
    std::uint32_t generation = 0;
};

/** Holds the state lock for a load's publication once what it built suits the host's current
    format: when the host was prepared again since the load read the format, the lock is let go,
    `prepareAgain` prepares the object for the new format, and the check repeats. So a load that
    overlaps a rate change never publishes an object prepared for the old rate. */
class PublicationLock
{
public:
    PublicationLock (RigState& rigState, HostFormat builtFor, const std::function<void (const HostFormat&)>& prepareAgain)
        : state (rigState)
    {
        for (;;)
        {
            state.stateLock.enter();
            if (state.assets.hostFormatGeneration == builtFor.generation)
                return;
            builtFor = { state.assets.hostSampleRate, state.assets.hostBlockSize, state.assets.hostFormatGeneration };
            state.stateLock.exit();
            prepareAgain (builtFor);
        }
    }
    ~PublicationLock() { state.stateLock.exit(); }

    PublicationLock (const PublicationLock&) = delete;
    PublicationLock& operator= (const PublicationLock&) = delete;

private:
    RigState& state;
};

struct AssetServices
{
    AssetServices (RigState& rigState, LibraryFolders folders, AssetHooks assetHooks)
        : state (rigState), library (std::move (folders)), hooks (std::move (assetHooks))
    {
    }

    RigState& state;
    const LibraryFolders library;
    const AssetHooks hooks;
    RetiredObjects retired;
    LoadSlot modelSlot, impulseResponseSlot, cabinetModelSlot;

    LoadSlot& slotFor (AssetKind kind) noexcept
    {
        switch (kind)
        {
            case AssetKind::impulseResponse: return impulseResponseSlot;
            case AssetKind::cabinetModel: return cabinetModelSlot;
            case AssetKind::model: break;
        }
        return modelSlot;
    }
    const LoadSlot& slotFor (AssetKind kind) const noexcept { return const_cast<AssetServices&> (*this).slotFor (kind); }

    HostFormat hostFormat() const
    {
        const StateLock::ScopedLockType lock (state.stateLock);
        return { state.assets.hostSampleRate, state.assets.hostBlockSize, state.assets.hostFormatGeneration };
    }

    bool autoLevelEnabled() const noexcept { return state.settings.modelAutoLevelEnabled.load() != 0; }

    bool debugLogging() const { return state.settings.debugLoggingEnabled.load(); }

    float cabTrimDb() const { return hooks.cabTrimDb ? hooks.cabTrimDb() : 0.0f; }

    void rerunAutoLevelIfEnabled() const
    {
        if (autoLevelEnabled() && hooks.rerunAutoLevel)
            hooks.rerunAutoLevel();
    }

    void runSceneWatchers() const
    {
        if (hooks.runSceneWatchers)
            hooks.runSceneWatchers();
    }

    void requestSave() noexcept { state.saveRequested.store (true); }

    /** Records how one of the kind's loads ended, before its in-progress flag comes down. */
    void recordOutcome (AssetKind kind, LoadOutcome outcome) noexcept { slotFor (kind).recordOutcome (outcome, ++loadsEnded); }

    std::atomic<int> loadsEnded { 0 };
};
} // namespace rigforge
