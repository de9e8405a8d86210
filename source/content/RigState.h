#pragma once

// State the processor's collaborators share: the state lock and what it guards (settings, the
// loaded assets, the status message), plus the atomics that the audio thread reads every block.

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

#include <juce_core/juce_core.h>

#include "content/AudioThreadNotices.h"
#include "content/SharedBlock.h"
#include "content/StateLock.h"
#include "content/autolevel/ModelAutoLevel.h"
#include "content/scenes/SceneTrims.h"
#include "content/levelmatch/LevelMatchState.h"
#include "content/midi/MidiShared.h"
#include "effects/PostAmpExpander.h"

namespace nam
{
class DSP;
}

namespace rigforge
{
class IRProcessor;

/** User settings saved with the plug-in state. Plain members are guarded by the state lock. */
struct RigSettings
{
    bool showQuickStartOnLaunch = true;
    bool loadDefaultModelOnLaunch = false;
    juce::String lastModelBrowseDir;
    juce::String lastCabNamBrowseDir;
    juce::String tone3000ApiToken;
    /** The Library window's sort ("name", or "-date" for newest first) and filter text. */
    juce::String libraryWindowSort, libraryWindowFilter;

    /** Read by the audio thread every block, so it needs no lock. */
    std::atomic<bool> debugLoggingEnabled { false };
    std::atomic<int> modelAutoLevelEnabled { 1 };
    std::atomic<int> postNamExpanderEnabled { 1 };
    std::atomic<float> noiseGateThresholdDb { PostAmpExpander::kDefaultThresholdDb };
    std::atomic<float> legacyIrTrimDb { 0.0f };
};

/** The cabinet modes of the cabinet stage. */
enum CabMode : int
{
    cabModeNone = 0,
    cabModeIr = 1,
    cabModeNam = 2,
};

/** The assets the loaders install and the audio thread plays, guarded by the state lock. Objects
    are published by replacing a shared pointer and never changed once published. */
struct AssetState
{
    std::shared_ptr<nam::DSP> ampModel;
    std::shared_ptr<nam::DSP> cabModel;
    std::shared_ptr<IRProcessor> impulseResponse;
    juce::String modelPath, irPath, cabNamPath;
    bool cabNamPresent = false;
    int cabMode = cabModeNone;
    bool cabChoiceExplicit = false;
    SharedBlock modelBookmark, irBookmark, cabNamBookmark; // copied by every save: shared, never copied under the lock
    juce::String statusMessage { "Ready" };
    int hostSampleRate = 48000;
    int hostBlockSize = 512;
    /** Counts prepareToPlay calls: an object built for an older count is prepared again before it
        is published. */
    std::uint32_t hostFormatGeneration = 0;
    /** The auto-level outcome of the last model load, as the status line and the tools report it. */
    AutoLevelResult lastAutoLevelResult;

    std::atomic<int> modelGearClass { 0 };
    std::atomic<float> autoLevelGainDb { 0.0f };
    std::atomic<float> cabNamInputTrimDb { 0.0f };
};

/** The online library's session, kept in memory only (the stored key lives in the settings).
    Both tokens are set together from one answer of the service. Guarded by the state lock. */
struct OnlineSession
{
    juce::String tone3000AccessToken;
    juce::String tone3000RefreshToken;
};

struct RigState
{
    /** Held only for copies and swaps, never across file or network access. */
    StateLock stateLock;
    RigSettings settings;
    AssetState assets;
    SceneTrims sceneTrims;
    LevelMatchState levelMatch;
    OnlineSession onlineSession;
    /** Counts changes of the stored key (guarded by the state lock): a session exchanged or
        renewed for an older count belongs to a key that is gone and is never stored. */
    std::uint64_t onlineKeyGeneration = 0;

    /** Under the state lock: the stored key becomes `key` (its old value comes back in it) and the
        session goes into `forgotten`, both to be freed after the lock, in one step. */
    void replaceOnlineKeyLocked (juce::String& key, OnlineSession& forgotten)
    {
        settings.tone3000ApiToken.swapWith (key);
        std::swap (onlineSession, forgotten);
        ++onlineKeyGeneration;
    }

    /** Asks the housekeeping timer to save the standalone state on its next tick. */
    std::atomic<bool> saveRequested { false };
    /** Loads started by a state restore that have not finished; saving waits for them. */
    std::atomic<int> restoreLoadsPending { 0 };
    /** MIDI bindings, channel, learn and scene plans (see MidiShared). */
    MidiShared midi;
    /** What the audio thread reports for the console and the status line, as numbers. */
    AudioThreadNotices notices;

    /** Replaces the status message; with debug logging on, also writes it to the console. */
    void setStatusMessage (const juce::String& text);
    /** Replaces the status message without the console copy (the loaders' success messages). */
    void setStatusMessageQuietly (const juce::String& text);
    juce::String getStatusMessage() const;
};
} // namespace rigforge
