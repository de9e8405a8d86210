#pragma once

// Rigforge's one audio processor. It is a facade: the parameter tree, the shared rig state and
// the housekeeping timer live here, and each operation delegates to the collaborator that owns
// it (the signal chain on the audio thread; loaders, scenes and saved state on the message thread).
//
// The rule for everything outside the engine (the window, the command-line tool, the tests and
// the benchmarks):
//  - act on the rig and read it through the processor's own operations below (loads, scenes,
//    saved state, tuner, level matching, and the read-outs: meters, status, user slots, load
//    outcomes);
//  - the host's parameters through getParameterTree();
//  - published state and settings that have no operation of their own (settings, trims, loaded
//    assets, the flags the audio thread reads) through getRigState(), the one collaborator that
//    is shared. The loaders, the scene manager, the signal chain and the state files stay
//    private: when a caller needs more of them, add an operation here.

#include <juce_audio_processors/juce_audio_processors.h>

#include "content/assets/AssetFileChoosers.h"
#include "content/assets/AssetLoader.h"
#include "content/assets/FolderStepper.h"
#include "content/scenes/SceneManager.h"
#include "content/state/StandaloneStateFiles.h"
#include "content/state/StateCodec.h"
#include "content/levelmatch/LevelMatcher.h"
#include "content/midi/MidiControl.h"
#include "content/RigState.h"
#include "engine/MidiInput.h"
#include "engine/SignalChain.h"
#include "engine/TunerReadout.h"
#include "online/Tone3000Client.h"
#include "online/Tone3000Downloader.h"
#include "online/Tone3000FeaturedList.h"
#include "online/Tone3000Login.h"
#include "online/Tone3000Search.h"

namespace rigforge
{
/** Where the processor keeps the player's files. The application uses the defaults; tests and
    the command-line tool use `isolated()`, which neither reads nor writes the saved state and
    never copies files into the library folders. */
struct ProcessorOptions
{
    bool useSavedState = true;
    bool useLibraryFolders = true;
    /** Folder of the standalone state files; empty for the user application-data folder. */
    juce::File stateDirectory;
    /** Folder holding "Models", "IRs" and "NAM Cabs"; empty for the user Music folder. */
    juce::File libraryDirectory;
    /** The standalone shell's settings file; empty for the shell's own (~/.config/Rigforge.settings
        on Linux). */
    juce::File shellSettingsFile;

    static ProcessorOptions isolated()
    {
        ProcessorOptions options;
        options.useSavedState = false;
        options.useLibraryFolders = false;
        return options;
    }
};
} // namespace rigforge

class RigforgeAudioProcessor : public juce::AudioProcessor, private juce::Timer
{
public:
    static constexpr int kHousekeepingIntervalMs = 50;

    explicit RigforgeAudioProcessor (rigforge::ProcessorOptions options = {});
    ~RigforgeAudioProcessor() override;

    const juce::String getName() const override { return "Rigforge"; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** The parameter tree (JUCE's own getParameters() lists the same parameters in host order). */
    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return parameters; }
    rigforge::RigState& getRigState() noexcept { return rigState; }
    const rigforge::ChainReadouts& getReadouts() const noexcept { return chain.readouts(); }
    const rigforge::ProcessorOptions& getOptions() const noexcept { return options; }

    /** Sets a parameter in natural units, as program logic does: range conversion, change
        gestures and host notification. */
    void setParameterValue (const juce::String& id, float naturalValue);

    juce::String getStatusMessage() const;
    void setStatusMessage (const juce::String& text);

    bool isDebugLoggingEnabled() const;
    void setDebugLoggingEnabled (bool enabled);

    /** One housekeeping tick: what the audio thread reported, the scene watchers, then the
        standalone save every fourth tick or at once when a save was requested. */
    void runHousekeepingTick();

    /** Writes the debug lines and shows the level-matching messages the audio thread has queued.
        The housekeeping tick does this; whoever plays blocks offline calls it after each block. */
    void tellAudioThreadNotices();

    //==============================================================================================
    // Asset loading: models, impulse responses and cabinet models load on worker threads and are
    // published under the state lock.

    void loadModelAsync (const juce::String& path, juce::MemoryBlock bookmark, bool restoring);
    void loadIrAsync (const juce::String& path, juce::MemoryBlock bookmark, bool restoring, bool activate);
    void loadCabNamAsync (const juce::String& path, juce::MemoryBlock bookmark, bool restoring, bool activate);
    void installDefaultCab();
    void loadDefaultModelIfNone();
    /** What the standalone does after restoring a state: a state saved while the default model
        played names no model file, only that flag, and the default model loads into the empty
        rig. */
    void loadDefaultModelIfRestoredSo();
    void setCabMode (int mode) { assetLoader.setCabMode (mode); }
    void clearCab() { assetLoader.clearCab(); }
    void resetRig() { assetLoader.resetRig(); }
    void showModelFileChooser() { fileChoosers.showModelFileChooser(); }
    void showIrFileChooser() { fileChoosers.showIrFileChooser(); }
    void showCabNamFileChooser() { fileChoosers.showCabNamFileChooser(); }
    /** The dialog the three choosers show (JUCE's chooser unless replaced; see AssetFileChoosers). */
    void setFileDialog (rigforge::FileDialog dialog) { fileChoosers.setFileDialog (std::move (dialog)); }
    /** The header bar's cabinet-load action: the chooser for the current cabinet type. */
    void showCabFileChooserForMode() { fileChoosers.showCabFileChooserForMode(); }
    /** The header's previous / next buttons: the neighbouring file in the playing model's folder
        (`direction` -1 or +1), loaded as the chooser loads it; refused files are skipped. */
    void stepModel (int direction) { folderStepper.step (rigforge::AssetKind::model, direction); }
    /** The same for the cabinet of the current cabinet type. */
    void stepCabinet (int direction) { folderStepper.stepCabinet (direction); }
    /** The Library window's files: the library folders in use. */
    const rigforge::LibraryFolders& getLibraryFolders() const noexcept { return assetLoader.libraryFolders(); }
    /** Loads a file the Library window lists, as the kind's chooser would. */
    void loadFromLibrary (rigforge::AssetKind kind, const juce::File& file) { fileChoosers.loadChosenFile (kind, file); }
    /** The Library window's sort and filter, kept with the settings. */
    std::pair<juce::String, juce::String> getLibraryWindowView();
    void setLibraryWindowView (juce::String sort, juce::String filter);
    /** Whether a previous / next step is still loading or trying files (tools and tests). */
    bool isSteppingThroughFolder() const noexcept { return folderStepper.isStepping(); }

    /** Waits until no asset load runs; false when `timeoutMs` passed first (tools and tests). */
    bool waitForAssetLoads (int timeoutMs) { return assetLoader.waitUntilIdle (timeoutMs); }
    /** How the kind's latest load ended; read it after waitForAssetLoads. */
    rigforge::LoadOutcome getLoadOutcome (rigforge::AssetKind kind) const noexcept { return assetLoader.lastOutcome (kind); }
    /** How the latest load of any kind ended (for a state restore, which may start several). */
    rigforge::LoadOutcome getLatestLoadOutcome() const noexcept { return assetLoader.latestOutcome(); }
    /** Replaced models and responses waiting for the housekeeping tick to release them. */
    int getRetiredObjectCount() const { return assetLoader.retiredObjectCount(); }
    const rigforge::CabNamTelemetry& getCabNamTelemetry() const noexcept { return chain.cabNamTelemetry(); }

    //==============================================================================================
    // Scenes and saved state.

    void applyScene (int sceneIndex) { scenes.applyScene (sceneIndex); }
    void applyEqPreset (int presetIndex) { scenes.applyEqPreset (presetIndex); }
    void flattenEq() { scenes.flattenEq(); }
    void setScenePreset (int sceneIndex) { scenes.setScenePreset (sceneIndex); }
    void saveCurrentUserScene();
    void renameUserScene (int slot, const juce::String& text);
    void deleteUserScene (int slot);
    void resetUserScenes();
    void toggleSwitchParameter (const juce::String& id) { scenes.toggleSwitchParameter (id); }
    juce::String getSceneDisplayName (int sceneIndex) const { return scenes.getSceneDisplayName (sceneIndex); }
    float getSceneTrim (int sceneIndex) const { return scenes.getSceneTrim (sceneIndex); }
    float getSceneMatchTrim() const { return scenes.getSceneMatchTrim(); }
    /** User slot 0..7 (scenes 7..14) as stored: name, whether it holds a saved rig, its values.
        An empty slot for other numbers. */
    rigforge::UserSceneSlot getUserScene (int slot) const;
    /** The scene the scene watcher holds as current; -1 before one is adopted and after it is forgotten. */
    int getCurrentScene() const noexcept { return scenes.sceneWatcherState().currentScene(); }

    /** The scene watcher and the EQ-preset watcher, in this order. */
    void runSceneWatchers();
    /** Writes the standalone state files when the state changed (not while restore loads run). */
    void saveStandaloneState();

    /** The model from the application resources (first existing candidate). */
    juce::File getDefaultModelFile() const;

    //==============================================================================================
    // MIDI: Program Change selects scenes 1..14, Control Changes drive the controls bound to them.

    using MidiTarget = rigforge::MidiTarget;
    /** The next Control Change binds to `target` (a control has at most one CC). */
    void learnMidiCc (MidiTarget target) { midiControl.learn (target); }
    void cancelMidiLearn() { midiControl.cancelLearn(); }
    /** The control waiting for a CC, if any. */
    std::optional<MidiTarget> getMidiLearnTarget() const { return midiControl.learningTarget(); }
    /** Binds a CC directly, as learn would (the command-line tool's --midi-map). */
    bool bindMidiCc (int controller, MidiTarget target, std::optional<bool> togglesOnPress = std::nullopt);
    bool forgetMidiCc (MidiTarget target);
    /** "Toggle on each press" for the target's binding; false when it has none. */
    bool setMidiToggleMode (MidiTarget target, bool toggles);
    const rigforge::MidiBindings& getMidiBindings() const noexcept { return midiControl.bindings(); }
    /** "MIDI channel": 0 Omni, 1..16. */
    void setMidiChannel (int channel);
    int getMidiChannel() const noexcept { return midiControl.channel(); }

    //==============================================================================================
    // Tuner and level matching.

    using TunerReadout = rigforge::TunerReadout;
    /** The tuner's switch and the pitch detector's latest published values, for the tuner display. */
    TunerReadout getTunerReadout() const;
    /** Counts the tuner's analysis moments since the processor was made. */
    int getTunerAnalysisCount() const;
    /** At the end of a stream played offline (no block being processed, none to come): ends the
        tuner's analysis still in progress and publishes its reading. In blocks shorter than 256
        samples an analysis ends three blocks after it starts, so the last ones of a file would
        otherwise be lost. */
    void finishTunerAnalysis();

    /** "Match Level" for the selected scene: capture a reference, or a target once another
        scene holds the reference. */
    void requestLevelMatch();
    /** Moves the selected scene's match trim into its scene trim. */
    void saveSceneMatch();
    /** Clears the selected scene's match trim (every scene's when none is selected) and the reference. */
    void resetSceneMatch();
    rigforge::LevelMatchStatus getLevelMatchStatus() const;
    /** Tells listeners (the scene panel) to refresh after each level-matching operation. */
    juce::ChangeBroadcaster& getLevelMatchBroadcaster() noexcept { return levelMatcher; }

    //==============================================================================================
    // Model auto-level.

    /** Recomputes and stores the auto-level gain for the current model and cabinet. */
    void rerunAutoLevel();

    /** Clears the post-amp expander's detector and gain (the audio thread does it next block). */
    void resetPostAmpExpander() { chain.resetExpander(); }

    //==============================================================================================
    // Online library (Tone3000): the API client, search, the featured list and downloads. Every
    // call that talks to the service blocks, and runs on a worker thread only.

    using Tone3000ModelInfo = rigforge::Tone3000ModelInfo;
    using Tone3000ResultGroupInfo = rigforge::Tone3000ResultGroupInfo;
    using Tone3000SearchRequest = rigforge::Tone3000SearchRequest;
    using Tone3000PageInfo = rigforge::Tone3000PageInfo;

    /** The service's site address (the API base is it + "/api/v1"); tests and tools point it at a
        stand-in, the application keeps the address it was built with. */
    void setTone3000SiteAddress (const juce::String& site) { tone3000Client.setSiteAddress (site); }
    juce::String getTone3000SiteAddress() const { return tone3000Client.siteAddress(); }
    /** The folder holding "featured.json" and the models it ships (tests; empty to locate it). */
    void setTone3000ResourceFolder (const juce::File& folder) { tone3000Featured.setResourceFolder (folder); }
    rigforge::Tone3000Client& getTone3000Client() noexcept { return tone3000Client; }

    bool exchangeTone3000ApiKey (const juce::String& key, juce::String& error) { return tone3000Client.exchangeTone3000ApiKey (key, error); }
    bool refreshTone3000Session (juce::String& error) { return tone3000Client.refreshTone3000Session (error); }
    bool getTone3000BearerToken (juce::String& token, juce::String& error) { return tone3000Client.getTone3000BearerToken (token, error); }
    bool getTone3000Authorised (const juce::String& path, const juce::StringPairArray& query, juce::String& response, int& status, juce::String& error)
    {
        return tone3000Client.getTone3000Authorised (path, query, response, status, error);
    }

    std::vector<Tone3000ModelInfo> searchTone3000 (const Tone3000SearchRequest& request, juce::String& error, Tone3000PageInfo& page)
    {
        return tone3000Search.searchTone3000 (request, error, page);
    }
    static std::vector<Tone3000ResultGroupInfo> buildTone3000ResultGroups (const std::vector<Tone3000ModelInfo>& models);
    std::vector<Tone3000ResultGroupInfo> loadTone3000FeaturedList (juce::String& error) { return tone3000Featured.loadTone3000FeaturedList (error); }

    void startTone3000Download (const Tone3000ModelInfo& model) { tone3000Downloader.startTone3000Download (model); }
    bool isTone3000DownloadInProgress() const noexcept { return tone3000Downloader.isInProgress(); }
    /** Waits until the download thread has handed over or failed; false on time-out (tools, tests). */
    bool waitForTone3000Download (int timeoutMs) const { return tone3000Downloader.waitUntilFinished (timeoutMs); }
    juce::File getTone3000DownloadFolder() const { return tone3000Downloader.tone3000DownloadFolder(); }

    /** "Connect to Network": opens the login page in the system browser and waits on a loopback
        port for the browser to bring the key back, on the login thread. Message thread. */
    void startTone3000Login() { tone3000Login.start(); }
    /** "Reset Login": stops a running login and forgets the key and the session. Message thread. */
    void resetTone3000Login() { tone3000Login.reset(); }
    bool isTone3000LoginInProgress() const noexcept { return tone3000Login.isInProgress(); }
    /** The window's part of the login: its message boxes and the search results it keeps, which
        Reset Login discards. Message thread; the window clears both when it closes. */
    void setTone3000LoginDesktop (std::function<void (const juce::String&, const juce::String&)> showMessage,
                                  std::function<void()> discardCachedResults)
    {
        tone3000Login.setDesktopServices (std::move (showMessage), std::move (discardCachedResults));
    }
    /** How the login opens its page (empty: the system browser); before a login starts (tools). */
    void setTone3000LoginBrowser (std::function<bool (const juce::URL& page)> openBrowser)
    {
        tone3000Login.setBrowser (std::move (openBrowser));
    }
    /** Waits until no login runs; false when `timeoutMs` passed first (tools, tests). */
    bool waitForTone3000Login (int timeoutMs) const { return tone3000Login.waitUntilFinished (timeoutMs); }

private:
    static BusesProperties stereoInAndOut();
    void timerCallback() override;

    // Scenes and saved state
    void restoreStandaloneState();
    void startFirstLaunch();
    rigforge::StateCodec::Contents gatherStateContents();
    juce::StringArray parameterIdsInHostOrder() const;
    void storeRestoredSettings (const rigforge::StateCodec::Restored& restored);
    void applyLegacyCabTrim (float legacyIrTrimDb);
    void startRestoreLoads (const rigforge::StateCodec::RestoreLoads& loads);
    bool isDefaultModelPath (const juce::String& path) const;
    void resetLevelMatchState();
    void dropPendingCabModel();
    void clearOnlineLoginStrings();

    // Tuner and level matching
    int selectedScene() const;

    rigforge::ProcessorOptions options;
    juce::AudioProcessorValueTreeState parameters;
    rigforge::RigState rigState;
    rigforge::SignalChain chain;

    // Asset loading
    rigforge::AssetHooks assetHooks();
    void selectFirstSceneForReset();
    void saveStandaloneStateNow();
    rigforge::AssetLoader assetLoader;
    rigforge::AssetFileChoosers fileChoosers { assetLoader };
    rigforge::FolderStepper folderStepper { assetLoader, fileChoosers };

    int housekeepingTicks = 0;
    rigforge::LevelMatcher levelMatcher { rigState };

    // Scenes and saved state
    rigforge::SceneManager scenes { parameters, rigState.sceneTrims };
    rigforge::StandaloneStateFiles stateFiles;
    rigforge::MidiControl midiControl { rigState, parameters, scenes };
    rigforge::MidiInput midiInput { rigState, parameters };
    std::atomic<bool> hasBeenPrepared { false };

    // Online library
    rigforge::Tone3000Client tone3000Client { rigState };
    rigforge::Tone3000Search tone3000Search { tone3000Client };
    rigforge::Tone3000FeaturedList tone3000Featured { tone3000Client };
    rigforge::Tone3000Downloader tone3000Downloader { tone3000Client, assetLoader, tone3000Featured, options.libraryDirectory };
    rigforge::Tone3000LoginServices tone3000LoginServices();
    rigforge::Tone3000Login tone3000Login { rigState, tone3000LoginServices() };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RigforgeAudioProcessor)
};
