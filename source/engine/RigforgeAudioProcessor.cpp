#include "engine/RigforgeAudioProcessor.h"

#include "engine/DebugLines.h"
#include "engine/ParameterIds.h"
#include "engine/ParameterLayout.h"

using namespace rigforge;

namespace
{
bool isMonoOrStereo (const juce::AudioChannelSet& set)
{
    return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
}
} // namespace

juce::AudioProcessor::BusesProperties RigforgeAudioProcessor::stereoInAndOut()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

RigforgeAudioProcessor::RigforgeAudioProcessor (ProcessorOptions processorOptions)
    : juce::AudioProcessor (stereoInAndOut()),
      options (std::move (processorOptions)),
      parameters (*this, nullptr, "PARAMETERS", createParameterLayout()),
      chain (rigState, parameters),
      assetLoader (rigState, LibraryFolders (options.libraryDirectory, options.useLibraryFolders), assetHooks())
{
    startTimer (kHousekeepingIntervalMs);
    runSceneWatchers();
}

RigforgeAudioProcessor::~RigforgeAudioProcessor()
{
    stopTimer();
    assetLoader.joinThreads();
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
    return ! input.isDisabled() && isMonoOrStereo (input) && isMonoOrStereo (output);
}

void RigforgeAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    chain.prepare (sampleRate, maximumExpectedSamplesPerBlock, getTotalNumOutputChannels());
}

void RigforgeAudioProcessor::releaseResources()
{
    chain.release();
}

void RigforgeAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    chain.process (buffer, getTotalNumInputChannels(), getTotalNumOutputChannels());
}

juce::AudioProcessorEditor* RigforgeAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

void RigforgeAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // copyState takes the tree's own lock for the copy.
    if (auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void RigforgeAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr)
        return;
    auto tree = juce::ValueTree::fromXml (*xml);
    if (tree.isValid())
        parameters.replaceState (tree);
}

void RigforgeAudioProcessor::setParameterValue (const juce::String& id, float naturalValue)
{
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
    const juce::SpinLock::ScopedLockType lock (rigState.stateLock);
    return rigState.settings.debugLoggingEnabled;
}

void RigforgeAudioProcessor::setDebugLoggingEnabled (bool enabled)
{
    const juce::SpinLock::ScopedLockType lock (rigState.stateLock);
    rigState.settings.debugLoggingEnabled = enabled;
}

void RigforgeAudioProcessor::timerCallback()
{
    runHousekeepingTick();
}

void RigforgeAudioProcessor::runHousekeepingTick()
{
    assetLoader.releaseRetiredObjects();
    runSceneWatchers();

    if (! rigState.saveRequested.exchange (false))
    {
        if (housekeepingTicks++ < 3)
            return;
    }
    housekeepingTicks = 0;
    saveStandaloneState();
}

void RigforgeAudioProcessor::runSceneWatchers()
{
    // The scene watcher and the EQ-preset watcher run here once scenes exist.
}

void RigforgeAudioProcessor::saveStandaloneState()
{
    // The standalone state files are written here once saved state exists.
    if (! options.useSavedState)
        return;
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
    hooks.rerunAutoLevel = [this] { rerunAutoLevel(); };
    hooks.runSceneWatchers = [this] { runSceneWatchers(); };
    hooks.selectFirstScene = [this] { selectFirstSceneForReset(); };
    hooks.saveStateNow = [this] { saveStandaloneStateNow(); };
    hooks.cabTrimDb = [this] {
        return juce::jlimit (ModelStage::kCabTrimMinDb, ModelStage::kCabTrimMaxDb,
                             parameters.getRawParameterValue (ParamIDs::cabTrim)->load());
    };
    return hooks;
}

void RigforgeAudioProcessor::selectFirstSceneForReset()
{
    // The scene code applies scene 1 here with the scene-apply guard set and takes its baseline;
    // until then only the selector moves.
    constexpr float firstFactoryScene = 1.0f;
    setParameterValue (ParamIDs::scenePreset, firstFactoryScene);
}

void RigforgeAudioProcessor::saveStandaloneStateNow()
{
    // The standalone state files forget their last saved block here, so that this save writes.
    saveStandaloneState();
}

//==================================================================================================
// Scenes and saved state

//==================================================================================================
// Tuner and level matching

//==================================================================================================
// Model auto-level

void RigforgeAudioProcessor::rerunAutoLevel() {}
