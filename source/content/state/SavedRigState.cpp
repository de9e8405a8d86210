#include "content/state/SavedRigState.h"

namespace rigforge
{
void SavedRigState::capture (RigState& state, SavedAssets& assets, SavedSettings& saved)
{
    // Under the lock only counted references are copied; the bookmarks' bytes are copied after.
    SharedBlock modelBookmark, irBookmark, cabNamBookmark;
    {
        const StateLock::ScopedLockType lock (state.stateLock);
        const auto& current = state.assets;
        assets.modelPath = current.modelPath;
        assets.irPath = current.irPath;
        assets.cabNamPath = current.cabNamPath;
        modelBookmark = current.modelBookmark;
        irBookmark = current.irBookmark;
        cabNamBookmark = current.cabNamBookmark;
        assets.cabMode = current.cabMode;
        assets.cabChoiceExplicit = current.cabChoiceExplicit;
        const auto& settings = state.settings;
        saved.showQuickStartOnLaunch = settings.showQuickStartOnLaunch;
        saved.loadDefaultModelOnLaunch = settings.loadDefaultModelOnLaunch;
        saved.lastModelBrowseDir = settings.lastModelBrowseDir;
        saved.lastCabNamBrowseDir = settings.lastCabNamBrowseDir;
        saved.tone3000ApiToken = settings.tone3000ApiToken;
        saved.libraryWindowSort = settings.libraryWindowSort;
        saved.libraryWindowFilter = settings.libraryWindowFilter;
    }
    assets.modelBookmark = modelBookmark.bytes();
    assets.irBookmark = irBookmark.bytes();
    assets.cabNamBookmark = cabNamBookmark.bytes();
    const auto& settings = state.settings;
    saved.debugLoggingEnabled = settings.debugLoggingEnabled.load();
    saved.modelAutoLevelEnabled = settings.modelAutoLevelEnabled.load() != 0;
    saved.postNamExpanderEnabled = settings.postNamExpanderEnabled.load() != 0;
    saved.noiseGateThresholdDb = settings.noiseGateThresholdDb.load();
    saved.midiChannel = state.midi.channel.load();
    saved.realIrTrimDb = settings.legacyIrTrimDb.load();
}

void SavedRigState::store (RigState& state, const StateCodec::Restored& restored)
{
    const auto& saved = restored.settings;
    // Everything is made before the lock and swapped in under it; the values it replaces are
    // freed with these locals, after the lock.
    SharedBlock modelBookmark (restored.assets.modelBookmark), irBookmark (restored.assets.irBookmark),
        cabNamBookmark (restored.assets.cabNamBookmark);
    auto cabNamPath = restored.assets.cabNamPath;
    auto lastModelBrowseDir = saved.lastModelBrowseDir, lastCabNamBrowseDir = saved.lastCabNamBrowseDir;
    auto apiToken = saved.tone3000ApiToken;
    auto librarySort = saved.libraryWindowSort, libraryFilter = saved.libraryWindowFilter;
    OnlineSession forgottenSession;
    {
        const StateLock::ScopedLockType lock (state.stateLock);
        auto& assets = state.assets;
        assets.modelBookmark.swapWith (modelBookmark);
        assets.irBookmark.swapWith (irBookmark);
        assets.cabNamBookmark.swapWith (cabNamBookmark);
        assets.cabNamPath.swapWith (cabNamPath);
        assets.cabNamPresent = assets.cabNamPath.isNotEmpty();
        assets.cabMode = restored.assets.cabMode;
        assets.cabChoiceExplicit = restored.assets.cabChoiceExplicit;
        auto& settings = state.settings;
        settings.showQuickStartOnLaunch = saved.showQuickStartOnLaunch;
        settings.loadDefaultModelOnLaunch = saved.loadDefaultModelOnLaunch;
        settings.lastModelBrowseDir.swapWith (lastModelBrowseDir);
        settings.lastCabNamBrowseDir.swapWith (lastCabNamBrowseDir);
        settings.libraryWindowSort.swapWith (librarySort);
        settings.libraryWindowFilter.swapWith (libraryFilter);
        // The key and the session change in one step: no worker can pair the restored key
        // with the old session, or store a session exchanged for the old key.
        state.replaceOnlineKeyLocked (apiToken, forgottenSession);
    }
    auto& settings = state.settings;
    settings.debugLoggingEnabled = saved.debugLoggingEnabled;
    settings.modelAutoLevelEnabled = saved.modelAutoLevelEnabled ? 1 : 0;
    settings.postNamExpanderEnabled = saved.postNamExpanderEnabled ? 1 : 0;
    settings.legacyIrTrimDb = saved.realIrTrimDb;
    settings.noiseGateThresholdDb = saved.noiseGateThresholdDb; // stored as read; the gate clamps it where it is used
    state.midi.channel = saved.midiChannel;
}
} // namespace rigforge
