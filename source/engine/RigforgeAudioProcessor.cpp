/*
 * Implements the one audio processor as a facade that wires the signal chain, asset loader, scene
 * manager, MIDI control, level matcher, state files and online client to a single parameter tree
 * and a single shared rig state. Audio enters processBlock, where incoming MIDI is handled before
 * the chain runs. A 50 ms timer drives housekeeping: it handles audio-thread notices, releases
 * retired assets, runs the scene watchers and makes a throttled standalone save, which a set
 * saveRequested flag brings forward. Saved state goes out through gatherStateContents and
 * StateCodec::write. It comes back in through StateCodec::read and a fixed sequence of restore
 * steps that ends in asynchronous asset loads. Many operations that change saved settings set
 * saveRequested instead of writing files at once.
 */
#include "engine/RigforgeAudioProcessor.h"

#include "content/assets/DefaultModel.h"
#include "content/autolevel/AutoLevelRerun.h"
#include "engine/AudioThreadNoticeText.h"
#include "engine/DebugLines.h"
#include "engine/EditorFactory.h"
#include "engine/InstanceRole.h"
#include "engine/ModelLatency.h"
#include "content/parameters/ParameterIds.h"
#include "engine/ParameterLayout.h"
#include "content/state/SavedRigState.h"
#include "online/Tone3000Grouping.h"

using namespace rigforge;

namespace
{
// Only plain mono and stereo pass; any other channel set is rejected.
bool isMonoOrStereo (const juce::AudioChannelSet& set)
{
    return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
}

// When both locations are empty, the user defaults are used outright. Otherwise each empty
// location falls back on its own: a given state folder with no shell file keeps the shell's
// default settings file, and a given shell file with no folder keeps the user state folder.
StandaloneStateFiles::Locations stateFileLocations (const ProcessorOptions& options)
{
    if (options.stateDirectory == juce::File() && options.shellSettingsFile == juce::File())
        return StandaloneStateFiles::Locations::forUser();
    const auto folder = options.stateDirectory != juce::File()
                            ? options.stateDirectory
                            : StandaloneStateFiles::Locations::forUser().stateFile.getParentDirectory();
    const auto shellFile = options.shellSettingsFile != juce::File() ? options.shellSettingsFile : ShellSettings::defaultFile();
    return StandaloneStateFiles::Locations::inFolder (folder, shellFile);
}
} // namespace

// Stereo in and out, both enabled, is only the default layout; isBusesLayoutSupported also accepts
// mono on either side.
juce::AudioProcessor::BusesProperties RigforgeAudioProcessor::stereoInAndOut()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

// Members are built in the order the class declares them, not the order listed here. options,
// parameters and rigState come before chain and assetLoader, so those constructors receive
// finished objects, and assetLoader reads options after optionsForWrapper has adjusted them.
RigforgeAudioProcessor::RigforgeAudioProcessor (ProcessorOptions processorOptions)
    : juce::AudioProcessor (stereoInAndOut()),
      options (optionsForWrapper (std::move (processorOptions), wrapperType)),
      parameters (*this, nullptr, "PARAMETERS", createParameterLayout()),
      chain (rigState, parameters),
      assetLoader (rigState, LibraryFolders (options.libraryDirectory, options.useLibraryFolders), assetHooks()),
      stateFiles (stateFileLocations (options))
{
    // A standalone with saved state restores the newest state file, and a host-owned instance
    // starts fresh and lets the host's state follow. When neither applies, neither path runs.
    if (options.useSavedState)
        restoreStandaloneState();
    else if (hostOwnsState (wrapperType))
        startFirstLaunch(); // the host's saved state, when it has one, follows through setStateInformation
    // Scene plans are published once here, then again whenever user slots change or a state is
    // restored.
    midiControl.publishScenePlans();
    startTimer (kHousekeepingIntervalMs);
    // Runs the watchers now instead of waiting for the first timer tick.
    runSceneWatchers();
}

RigforgeAudioProcessor::~RigforgeAudioProcessor()
{
    // No housekeeping tick, and so no save or watcher run, can start while the threads below are
    // being joined.
    stopTimer();
    // Every network request ends now, so the joins below never wait on the network.
    tone3000Client.cancelTransfers();
    tone3000Login.cancelAndJoin();
    tone3000Downloader.join(); // its hand-off starts a model load
    // The asset loader is joined after the downloader, because the downloader's hand-off can still
    // start a load.
    assetLoader.joinThreads();
    // The final save runs once every worker has stopped; saveStandaloneState still skips it when
    // saved state is off or restore loads are pending.
    saveStandaloneState();
}

juce::AudioProcessorValueTreeState::ParameterLayout RigforgeAudioProcessor::createParameterLayout()
{
    return buildParameterLayout();
}

bool RigforgeAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();
    // The input must be enabled and mono or stereo, and the output mono or stereo, so mono in with
    // stereo out is accepted.
    return ! input.isDisabled() && isMonoOrStereo (input) && isMonoOrStereo (output);
}

void RigforgeAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // The chain is sized for the largest expected block and the current output channel count;
    // processBlock passes the actual counts on every block.
    chain.prepare (sampleRate, maximumExpectedSamplesPerBlock, getTotalNumOutputChannels());
    midiInput.prepare (sampleRate);
    // Set only after the chain is prepared. gatherStateContents reads it to decide whether the cab
    // trim parameter replaces the captured legacy IR trim.
    hasBeenPrepared = true;
    // Latency is reported here and again on every housekeeping tick.
    reportRigLatency (*this, rigState);
}

void RigforgeAudioProcessor::releaseResources()
{
    chain.release();
}

void RigforgeAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Denormals are flushed to zero for this block only; the previous mode returns when the guard
    // leaves scope.
    juce::ScopedNoDenormals noDenormals;
    // MIDI first, so the block that brings a change plays with it.
    midiInput.process (midi, buffer.getNumSamples());
    // Clearing after reading means the host gets no MIDI back, which matches producesMidi()
    // returning false.
    midi.clear(); // the rig makes no MIDI of its own
    chain.process (buffer, getTotalNumInputChannels(), getTotalNumOutputChannels());
}

juce::AudioProcessorEditor* RigforgeAudioProcessor::createEditor()
{
    return createRigforgeEditor (*this);
}

void RigforgeAudioProcessor::setParameterValue (const juce::String& id, float naturalValue)
{
    // An unknown id is ignored. The natural value is mapped through the parameter's range to 0..1,
    // and the begin/end pair shows the host one completed gesture.
    if (auto* parameter = parameters.getParameter (id))
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (naturalValue));
        parameter->endChangeGesture();
    }
}

juce::String RigforgeAudioProcessor::getStatusMessage() const
{
    return rigState.getStatusMessage();
}

void RigforgeAudioProcessor::setStatusMessage (const juce::String& text)
{
    rigState.setStatusMessage (text);
}

bool RigforgeAudioProcessor::isDebugLoggingEnabled() const
{
    return rigState.settings.debugLoggingEnabled.load();
}

void RigforgeAudioProcessor::setDebugLoggingEnabled (bool enabled)
{
    rigState.settings.debugLoggingEnabled = enabled;
}

void RigforgeAudioProcessor::timerCallback()
{
    runHousekeepingTick();
}

void RigforgeAudioProcessor::runHousekeepingTick()
{
    tellAudioThreadNotices();
    assetLoader.releaseRetiredObjects();
    runSceneWatchers();
    reportRigLatency (*this, rigState);

    // exchange(false) both reads and clears a pending request, so one request causes one save.
    // Without a request, the counter lets ticks at 0, 1 and 2 return, and the fourth tick (counter
    // at 3) falls through: at 50 ms per tick that is a save attempt about every 200 ms.
    if (! rigState.saveRequested.exchange (false))
    {
        if (housekeepingTicks++ < 3)
            return;
    }
    // Resetting here also restarts the count after a requested save, so the next unrequested
    // attempt comes four ticks later.
    housekeepingTicks = 0;
    saveStandaloneState();
}

void RigforgeAudioProcessor::tellAudioThreadNotices()
{
    // The qualified call reaches the free function of the same name instead of recursing into this
    // member.
    rigforge::tellAudioThreadNotices (rigState);
    midiControl.takeAudioThreadNews();
}

//==================================================================================================
// MIDI

bool RigforgeAudioProcessor::bindMidiCc (int controller, MidiTarget target, std::optional<bool> togglesOnPress)
{
    const bool bound = midiControl.bind (controller, target, togglesOnPress);
    // An earlier pending request is kept, and a new one is added only when the bind succeeded; a
    // refused bind leaves the flag as it was. forgetMidiCc and setMidiToggleMode follow the same
    // rule.
    rigState.saveRequested = rigState.saveRequested || bound;
    return bound;
}

bool RigforgeAudioProcessor::forgetMidiCc (MidiTarget target)
{
    const bool forgotten = midiControl.forget (target);
    rigState.saveRequested = rigState.saveRequested || forgotten;
    return forgotten;
}

bool RigforgeAudioProcessor::setMidiToggleMode (MidiTarget target, bool toggles)
{
    const bool set = midiControl.setTogglesOnPress (target, toggles);
    rigState.saveRequested = rigState.saveRequested || set;
    return set;
}

void RigforgeAudioProcessor::setMidiChannel (int channel)
{
    midiControl.setChannel (channel);
    // A save is requested even when the channel did not change.
    rigState.saveRequested = true;
}

std::pair<juce::String, juce::String> RigforgeAudioProcessor::getLibraryWindowView()
{
    // Both texts are read under one lock, so the pair comes from the same moment.
    const StateLock::ScopedLockType lock (rigState.stateLock);
    return { rigState.settings.libraryWindowSort, rigState.settings.libraryWindowFilter };
}

void RigforgeAudioProcessor::setLibraryWindowView (juce::String sort, juce::String filter)
{
    {
        // sort and filter are by-value parameters, so after the swaps they hold the old texts
        // until the function returns.
        const StateLock::ScopedLockType lock (rigState.stateLock);
        rigState.settings.libraryWindowSort.swapWith (sort); // the old texts are freed after the lock
        rigState.settings.libraryWindowFilter.swapWith (filter);
    }
    // The save request is raised once the lock has been released.
    rigState.saveRequested = true;
}

//==================================================================================================
// Asset loading

void RigforgeAudioProcessor::loadModelAsync (const juce::String& path, juce::MemoryBlock bookmark, bool restoring)
{
    assetLoader.loadModelAsync (path, std::move (bookmark), restoring);
}

void RigforgeAudioProcessor::loadIrAsync (const juce::String& path, juce::MemoryBlock bookmark, bool restoring, bool activate)
{
    assetLoader.loadIrAsync (path, std::move (bookmark), restoring, activate);
}

void RigforgeAudioProcessor::loadCabNamAsync (const juce::String& path, juce::MemoryBlock bookmark, bool restoring, bool activate)
{
    assetLoader.loadCabNamAsync (path, std::move (bookmark), restoring, activate);
}

void RigforgeAudioProcessor::installDefaultCab()
{
    assetLoader.installDefaultCab();
}

void RigforgeAudioProcessor::loadDefaultModelIfNone()
{
    assetLoader.loadDefaultModelIfNone();
}

AssetHooks RigforgeAudioProcessor::assetHooks()
{
    AssetHooks hooks;
    // Each hook captures this. The loader's threads are joined in the destructor body, before any
    // member is destroyed.
    hooks.rerunAutoLevel = [this] { rerunAutoLevel(); };
    hooks.runSceneWatchers = [this] { runSceneWatchers(); };
    hooks.selectFirstScene = [this] { selectFirstSceneForReset(); };
    hooks.saveStateNow = [this] { saveStandaloneStateNow(); };
    hooks.cabTrimDb = [this] {
        // The cab trim is read live at each call and clamped to kCabTrimMinDb..kCabTrimMaxDb.
        return juce::jlimit (kCabTrimMinDb, kCabTrimMaxDb,
                             parameters.getRawParameterValue (ParamIDs::cabTrim)->load());
    };
    return hooks;
}

void RigforgeAudioProcessor::selectFirstSceneForReset()
{
    // Scene 1 is the first factory scene. Unlike startFirstLaunch, this selects it through the
    // scene manager, not through setParameterValue.
    constexpr int firstFactoryScene = 1;
    scenes.setScenePreset (firstFactoryScene);
    scenes.adoptSelectedScene();
}

void RigforgeAudioProcessor::saveStandaloneStateNow()
{
    // Used by the asset loader's saveStateNow hook; resetUserScenes runs the same two steps.
    stateFiles.forgetLastSaved();
    saveStandaloneState();
}

//==================================================================================================
// Scenes and saved state

namespace
{
/** Below this a cab trim counts as untouched, above it a legacy IR trim counts as set. */
constexpr float kLegacyTrimThresholdDb = 0.05f;

/** After a restore from a block that lacked some parameters, the tree holds PARAM children without
    a value until those parameters next change, and a block saved from it would bring them back at
    their defaults; and a value MIDI set on the audio thread reaches the tree only when the host is
    told of it. Every saved PARAM carries the value the parameter holds now. */
juce::ValueTree withEveryParameterValue (juce::ValueTree tree, juce::AudioProcessorValueTreeState& parameters)
{
    // The identifiers are built once and reused on every save.
    static const juce::Identifier id ("id"), value ("value");
    // The tree is the copy made by copyState, so these writes never reach the live parameter
    // state. Children whose id names no parameter are left alone, and a value is written only when
    // it is missing or differs. For example, a child with no value for a parameter now at 0.25
    // gets 0.25.
    for (auto child : tree)
        if (const auto* current = parameters.getRawParameterValue (child[id].toString()))
            if (! child.hasProperty (value) || (float) child[value] != current->load())
                child.setProperty (value, current->load(), nullptr);
    return tree;
}

/** A state saved while the default model played names no model file, only that the default
    model plays. The standalone restores it into an empty rig at launch; inside a host the state
    may arrive while the instance plays another model, which would otherwise stay. */
bool restoresDefaultModelOverAnother (const StateCodec::Restored& restored, const StateCodec::RestoreLoads& loads,
                                      juce::AudioProcessor::WrapperType wrapper)
{
    // True only inside a host, when the state says the default model played and no model load is
    // planned; setStateInformation also checks that the model in use is not already the default.
    return hostOwnsState (wrapper) && restored.settings.loadDefaultModelOnLaunch && ! loads.model;
}

juce::String modelPathInUse (RigState& state)
{
    const StateLock::ScopedLockType lock (state.stateLock);
    return state.assets.modelPath; // shares the text: nothing is allocated under the lock
}
} // namespace

void RigforgeAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Both the host's save and the standalone save take this path.
    StateCodec::write (gatherStateContents(), destData);
}

juce::StringArray RigforgeAudioProcessor::parameterIdsInHostOrder() const
{
    // Only parameters that carry an ID are listed, in getParameters() order, which is the order
    // the host sees.
    juce::StringArray ids;
    for (const auto* parameter : getParameters())
        if (const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameter))
            ids.add (withId->paramID);
    return ids;
}

StateCodec::Contents RigforgeAudioProcessor::gatherStateContents()
{
    StateCodec::Contents contents;
    // Every PARAM child gets its current value before the list is put in host order.
    contents.parameters = StateCodec::inParameterOrder (withEveryParameterValue (parameters.copyState(), parameters), // copyState takes the tree's lock
                                                        parameterIdsInHostOrder());
    SavedRigState::capture (rigState, contents.assets, contents.settings);
    // Until the audio device starts, the cab trim may not have taken over a legacy IR trim yet.
    if (hasBeenPrepared)
        contents.settings.realIrTrimDb = juce::jlimit (kCabTrimMinDb, kCabTrimMaxDb, parameters.getRawParameterValue (ParamIDs::cabTrim)->load());
    // Recorded as a flag when the model path is the resources' default model file.
    contents.modelIsDefault = isDefaultModelPath (contents.assets.modelPath);
    contents.scenes = scenes.savedScenes();
    contents.midiBindings = midiControl.bindings();
    return contents;
}

void RigforgeAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The scenes' current snapshot goes in with the data. A failed read leaves scenes, bindings,
    // parameters and settings as they were.
    const auto restored = StateCodec::read (data, sizeInBytes, scenes.takeSnapshot());
    if (! restored)
        return; // not a state of ours: nothing changes

    // The steps run in a fixed order: first scenes, then the MIDI plans and bindings built over
    // them, then the parameter tree, and only then adoptSelectedScene, so it acts on the restored
    // scene selection.
    scenes.restore (restored->scenes);
    midiControl.publishScenePlans();
    midiControl.replaceBindings (restored->midiBindings);
    resetLevelMatchState();
    parameters.replaceState (restored->parameters);
    scenes.adoptSelectedScene();
    storeRestoredSettings (*restored);
    // Runs after replaceState, so it judges the cab trim the state brought, not the one that
    // played before.
    applyLegacyCabTrim (restored->settings.realIrTrimDb);
    const auto loads = StateCodec::planLoads (*restored);
    startRestoreLoads (loads);
    // For example, a host restores a default-model state while a user model plays. loads.model is
    // empty and the model in use is not the default, so the default file loads; if that file is
    // missing, the other model stays.
    if (restoresDefaultModelOverAnother (*restored, loads, wrapperType) && ! isDefaultModelPath (modelPathInUse (rigState)))
        if (const auto defaultModel = getDefaultModelFile(); defaultModel.existsAsFile())
            loadModelAsync (defaultModel.getFullPathName(), {}, false);
    // The watchers run last, so they judge the fully restored scenes and parameters.
    runSceneWatchers();
}

void RigforgeAudioProcessor::storeRestoredSettings (const StateCodec::Restored& restored)
{
    SavedRigState::store (rigState, restored);
    dropPendingCabModel();
    clearOnlineLoginStrings();
    // An expander switched off in the restored state also has its detector and gain cleared.
    if (! restored.settings.postNamExpanderEnabled)
        chain.resetExpander();
}

void RigforgeAudioProcessor::applyLegacyCabTrim (float legacyIrTrimDb)
{
    // States from before the cab trim existed kept the IR trim on its own; an untouched cab trim takes it over.
    const float cabTrim = parameters.getRawParameterValue (ParamIDs::cabTrim)->load();
    // Untouched means inside the cab trim's range and within ±0.05 dB of zero, and the legacy trim
    // applies only beyond ±0.05 dB. For example, cab trim 0.0 with legacy -3.0 sets the cab trim
    // to -3.0, while cab trim 1.5, or legacy 0.02, changes nothing.
    const bool cabTrimUntouched = cabTrim >= kCabTrimMinDb && cabTrim <= kCabTrimMaxDb && std::abs (cabTrim) < kLegacyTrimThresholdDb;
    if (cabTrimUntouched && std::abs (legacyIrTrimDb) > kLegacyTrimThresholdDb)
        setParameterValue (ParamIDs::cabTrim, legacyIrTrimDb);
}

void RigforgeAudioProcessor::startRestoreLoads (const StateCodec::RestoreLoads& loads)
{
    constexpr bool restoring = true;
    // The model, the IR or synthetic cab, and the cab model start independently; an IR named in
    // the state wins over installing the synthetic cab.
    if (loads.model)
        loadModelAsync (loads.model->path, loads.model->bookmark, restoring);
    if (loads.impulseResponse)
        loadIrAsync (loads.impulseResponse->path, loads.impulseResponse->bookmark, restoring, loads.impulseResponse->activate);
    else if (loads.installSyntheticCab)
        installDefaultCab();
    if (loads.cabModel)
        loadCabNamAsync (loads.cabModel->path, loads.cabModel->bookmark, restoring, loads.cabModel->activate);
}

void RigforgeAudioProcessor::runSceneWatchers()
{
    // A footswitch MIDI pressed must be known before the watcher judges the change.
    midiControl.takeAudioThreadNews();
    scenes.runWatchers();
}

rigforge::UserSceneSlot RigforgeAudioProcessor::getUserScene (int slot) const
{
    // Slots outside the valid range return a default-constructed slot without reaching the scene
    // manager.
    return rigforge::UserSceneSlots::isValidSlot (slot) ? scenes.getUserSlot (slot) : rigforge::UserSceneSlot {};
}

void RigforgeAudioProcessor::saveCurrentUserScene()
{
    scenes.saveCurrentUserScene();
    // Scene plans are republished after saving, deleting or resetting slots; renaming does not
    // republish them.
    midiControl.publishScenePlans();
    rigState.saveRequested = true;
}

void RigforgeAudioProcessor::renameUserScene (int slot, const juce::String& text)
{
    scenes.renameUserScene (slot, text);
    rigState.saveRequested = true;
}

void RigforgeAudioProcessor::deleteUserScene (int slot)
{
    scenes.deleteUserScene (slot);
    midiControl.publishScenePlans();
    rigState.saveRequested = true;
}

void RigforgeAudioProcessor::resetUserScenes()
{
    scenes.resetUserScenes();
    midiControl.publishScenePlans();
    // Reset also runs the watchers and saves at once instead of waiting for a tick.
    runSceneWatchers();
    stateFiles.forgetLastSaved();
    saveStandaloneState();
}

void RigforgeAudioProcessor::saveStandaloneState()
{
    // Returns while saved state is off or any restore load is pending; a later tick tries again.
    if (! options.useSavedState || rigState.restoreLoadsPending.load() >= 1)
        return;
    juce::MemoryBlock block;
    getStateInformation (block);
    stateFiles.save (block);
}

void RigforgeAudioProcessor::restoreStandaloneState()
{
    const auto choice = stateFiles.chooseNewest();
    // When no state file exists, the instance starts as on a first launch.
    if (choice.source == StandaloneStateFiles::Source::none)
    {
        startFirstLaunch();
        return;
    }

    // The state is applied before stateFiles adopts the choice, and the default-model check comes
    // last, after the restore loads have started.
    setStateInformation (choice.block.getData(), (int) choice.block.getSize());
    stateFiles.adoptRestored (choice);
    loadDefaultModelIfRestoredSo();
}

void RigforgeAudioProcessor::loadDefaultModelIfRestoredSo()
{
    bool loadDefaultModel = false;
    {
        const StateLock::ScopedLockType lock (rigState.stateLock);
        // The flag is copied under the lock, and the load starts only after the lock is released.
        loadDefaultModel = rigState.settings.loadDefaultModelOnLaunch;
    }
    if (loadDefaultModel)
        loadDefaultModelIfNone();
}

void RigforgeAudioProcessor::startFirstLaunch()
{
    constexpr int firstFactoryScene = 1;
    // Going through setParameterValue lets the host hear of the scene change before
    // adoptSelectedScene acts on it.
    setParameterValue (ParamIDs::scenePreset, (float) firstFactoryScene);
    scenes.adoptSelectedScene();
    loadDefaultModelIfNone();
}

// Asset-loading pieces the saved state needs. They stay minimal until the loaders land.

juce::File RigforgeAudioProcessor::getDefaultModelFile() const
{
    return rigforge::getDefaultModelFile();
}

bool RigforgeAudioProcessor::isDefaultModelPath (const juce::String& path) const
{
    // An empty or relative path is never the default, and juce::File is built only from an
    // absolute path.
    return juce::File::isAbsolutePath (path) && juce::File (path) == getDefaultModelFile();
}

void RigforgeAudioProcessor::resetLevelMatchState()
{
    // The match trims went back to 0 with the scene trims; a reference or capture taken on the
    // old scenes means nothing for the restored ones.
    levelMatcher.forgetReferenceAndCapture();
}

void RigforgeAudioProcessor::dropPendingCabModel()
{
    // A cabinet model built but not yet handed to the audio thread is dropped here once the
    // cabinet-model loader keeps one.
}

Tone3000LoginServices RigforgeAudioProcessor::tone3000LoginServices()
{
    Tone3000LoginServices services;
    // The login is declared after the client, so the client exists when these services are
    // captured.
    services.apiBaseAddress = [this] { return tone3000Client.apiBaseAddress(); };
    services.exchangeApiKey = [this] (const juce::String& key, juce::String& error)
    { return tone3000Client.exchangeTone3000ApiKey (key, error); };
    return services;
}

void RigforgeAudioProcessor::clearOnlineLoginStrings()
{
    // A restored key starts without a session: the next authorised call exchanges it.
    OnlineSession forgotten; // freed after the lock
    const StateLock::ScopedLockType lock (rigState.stateLock);
    std::swap (rigState.onlineSession, forgotten);
    // Bumped on every restore, under the same lock as the session swap.
    ++rigState.onlineKeyGeneration;
}

std::vector<RigforgeAudioProcessor::Tone3000ResultGroupInfo>
RigforgeAudioProcessor::buildTone3000ResultGroups (const std::vector<Tone3000ModelInfo>& models)
{
    return rigforge::buildTone3000ResultGroups (models);
}

//==================================================================================================
// Tuner and level matching

RigforgeAudioProcessor::TunerReadout RigforgeAudioProcessor::getTunerReadout() const
{
    // tunerOn stays at its default when the parameter is absent, and the reading is read once so
    // its fields come from one published value.
    const auto& published = chain.tunerReadouts();
    TunerReadout readout;
    if (const auto* tunerOn = parameters.getRawParameterValue (ParamIDs::tunerOn))
        readout.tunerOn = ChainParameters::isOn (tunerOn->load());
    const auto reading = published.reading.read();
    readout.noteValid = reading.noteValid;
    readout.note = reading.note;
    readout.cents = reading.cents;
    readout.confidence = reading.confidence;
    readout.levelDb = reading.levelDb;
    return readout;
}

int RigforgeAudioProcessor::getTunerAnalysisCount() const
{
    return chain.tunerReadouts().analyses.load();
}

void RigforgeAudioProcessor::finishTunerAnalysis()
{
    chain.finishTunerAnalysis();
}

int RigforgeAudioProcessor::selectedScene() const
{
    const auto* scene = parameters.getRawParameterValue (ParamIDs::scenePreset);
    // Returns 0 when scenePreset is absent; choiceIndex turns the stored value into an index.
    return scene != nullptr ? ChainParameters::choiceIndex (scene->load()) : 0;
}

void RigforgeAudioProcessor::requestLevelMatch()
{
    // Every level-match operation acts on the scene that scenePreset selects at the time of the
    // call.
    levelMatcher.requestLevelMatch (selectedScene());
}

void RigforgeAudioProcessor::saveSceneMatch()
{
    levelMatcher.saveSceneMatch (selectedScene());
}

void RigforgeAudioProcessor::resetSceneMatch()
{
    levelMatcher.resetSceneMatch (selectedScene());
}

LevelMatchStatus RigforgeAudioProcessor::getLevelMatchStatus() const
{
    return levelMatcher.getStatus();
}

//==================================================================================================
// Model auto-level

void RigforgeAudioProcessor::rerunAutoLevel()
{
    // The cab trim parameter is read at call time.
    rigforge::rerunAutoLevel (rigState, parameters.getRawParameterValue (ParamIDs::cabTrim)->load());
}
