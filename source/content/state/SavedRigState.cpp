#include "content/state/SavedRigState.h"

namespace rigforge
{
void SavedRigState::capture (RigState& state, SavedAssets& assets, SavedSettings& saved)
{
    {
        const juce::SpinLock::ScopedLockType lock (state.stateLock);
        const auto& current = state.assets;
        assets = { current.modelPath,  current.irPath,         current.cabNamPath, current.modelBookmark,
                   current.irBookmark, current.cabNamBookmark, current.cabMode,    current.cabChoiceExplicit };
        const auto& settings = state.settings;
        saved.showQuickStartOnLaunch = settings.showQuickStartOnLaunch;
        saved.debugLoggingEnabled = settings.debugLoggingEnabled;
        saved.loadDefaultModelOnLaunch = settings.loadDefaultModelOnLaunch;
        saved.lastModelBrowseDir = settings.lastModelBrowseDir;
        saved.lastCabNamBrowseDir = settings.lastCabNamBrowseDir;
        saved.tone3000ApiToken = settings.tone3000ApiToken;
    }
    const auto& settings = state.settings;
    saved.modelAutoLevelEnabled = settings.modelAutoLevelEnabled.load() != 0;
    saved.postNamExpanderEnabled = settings.postNamExpanderEnabled.load() != 0;
    saved.noiseGateThresholdDb = settings.noiseGateThresholdDb.load();
    saved.realIrTrimDb = settings.legacyIrTrimDb.load();
}

void SavedRigState::store (RigState& state, const StateCodec::Restored& restored)
{
    const auto& saved = restored.settings;
    {
        const juce::SpinLock::ScopedLockType lock (state.stateLock);
        auto& assets = state.assets;
        assets.modelBookmark = restored.assets.modelBookmark;
        assets.irBookmark = restored.assets.irBookmark;
        assets.cabNamBookmark = restored.assets.cabNamBookmark;
        assets.cabNamPath = restored.assets.cabNamPath;
        assets.cabNamPresent = restored.assets.cabNamPath.isNotEmpty();
        assets.cabMode = restored.assets.cabMode;
        assets.cabChoiceExplicit = restored.assets.cabChoiceExplicit;
        auto& settings = state.settings;
        settings.showQuickStartOnLaunch = saved.showQuickStartOnLaunch;
        settings.debugLoggingEnabled = saved.debugLoggingEnabled;
        settings.loadDefaultModelOnLaunch = saved.loadDefaultModelOnLaunch;
        settings.lastModelBrowseDir = saved.lastModelBrowseDir;
        settings.lastCabNamBrowseDir = saved.lastCabNamBrowseDir;
        settings.tone3000ApiToken = saved.tone3000ApiToken;
    }
    auto& settings = state.settings;
    settings.modelAutoLevelEnabled = saved.modelAutoLevelEnabled ? 1 : 0;
    settings.postNamExpanderEnabled = saved.postNamExpanderEnabled ? 1 : 0;
    settings.legacyIrTrimDb = saved.realIrTrimDb;
    settings.noiseGateThresholdDb = saved.noiseGateThresholdDb; // stored as read; the gate clamps it where it is used
}
} // namespace rigforge
