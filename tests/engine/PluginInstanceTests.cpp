// A processor made by a plug-in wrapper (VST3, LV2) lives in a host that keeps its state: it never
// reads or writes the standalone's files, starts like the application's first launch, and the
// host's state round trip gives a second instance the whole rig.

#include <gtest/gtest.h>

#include <map>

#include "content/ContentTestSupport.h"
#include "content/assets/AssetTestSupport.h"
#include "content/parameters/ParameterIds.h"
#include "engine/BlockRunner.h"
#include "nam/activations/ActivationRegistry.h"
#include "support/Signals.h"
#include "support/WavFixtures.h"
#include "support/Waits.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
using Wrapper = juce::AudioProcessor::WrapperType;

/** A processor made as the given wrapper makes it (JUCE's wrappers announce their type first). */
std::unique_ptr<RigforgeAudioProcessor> makeAs (Wrapper wrapper, const ProcessorOptions& options)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
    auto processor = std::make_unique<RigforgeAudioProcessor> (options);
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

/** The player's options with the state files and the shell settings in `folder`. */
ProcessorOptions filesIn (const TemporaryFolder& folder)
{
    ProcessorOptions options;
    options.useLibraryFolders = false;
    options.stateDirectory = folder.path();
    options.shellSettingsFile = folder.file ("Rigforge.settings");
    return options;
}

std::map<juce::String, juce::MemoryBlock> filesBelow (const juce::File& folder)
{
    std::map<juce::String, juce::MemoryBlock> contents;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
    {
        juce::MemoryBlock bytes;
        entry.getFile().loadFileAsData (bytes);
        contents[entry.getFile().getRelativePathFrom (folder)] = bytes;
    }
    return contents;
}

std::vector<float> parameterValues (RigforgeAudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

juce::String modelPathOf (RigforgeAudioProcessor& processor)
{
    auto& state = processor.getRigState();
    const StateLock::ScopedLockType lock (state.stateLock);
    return state.assets.modelPath;
}

/** Starts a processor as a session would and lets its loads and scene settle. */
void settle (RigforgeAudioProcessor& processor)
{
    ASSERT_TRUE (processor.waitForAssetLoads (rigforge::test::kLoadWaitMs));
    tickUntilSceneSettled (processor);
}

constexpr Wrapper kPluginWrappers[] = { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_LV2 };
} // namespace

TEST (PluginInstance, NeverReadsOrWritesTheStandaloneFiles)
{
    for (const auto wrapper : kPluginWrappers)
    {
        SCOPED_TRACE (juce::AudioProcessor::getWrapperTypeDescription (wrapper));
        TemporaryFolder folder;
        {
            auto standalone = makeAs (juce::AudioProcessor::wrapperType_Standalone, filesIn (folder));
            settle (*standalone);
            standalone->setParameterValue (ParamIDs::scenePreset, 3.0f);
            standalone->setParameterValue (ParamIDs::input, 6.0f);
            tickUntilSceneSettled (*standalone);
        }
        const auto before = filesBelow (folder.path());
        ASSERT_TRUE (before.count (StandaloneStateFiles::kStateFileName) == 1) << "the standalone keeps its state file";

        {
            auto plugin = makeAs (wrapper, filesIn (folder));
            settle (*plugin);
            EXPECT_EQ (parameterValue (*plugin, ParamIDs::scenePreset), 1.0f) << "the standalone's scene 3 was read";
            EXPECT_NEAR (parameterValue (*plugin, ParamIDs::input), 0.0f, 1.0e-4f) << "the standalone's input level was read";
            // Changes, a requested save and many timer ticks: none of them may write.
            plugin->setParameterValue (ParamIDs::input, -3.0f);
            plugin->saveCurrentUserScene();
            plugin->renameUserScene (0, "Host");
            tick (*plugin, 40);
        }
        EXPECT_TRUE (filesBelow (folder.path()) == before);
    }
}

TEST (PluginInstance, NewInstanceStartsLikeTheApplicationsFirstLaunch)
{
    TemporaryFolder standaloneFolder, pluginFolder;
    auto standalone = makeAs (juce::AudioProcessor::wrapperType_Standalone, filesIn (standaloneFolder));
    settle (*standalone);
    for (const auto wrapper : kPluginWrappers)
    {
        SCOPED_TRACE (juce::AudioProcessor::getWrapperTypeDescription (wrapper));
        auto plugin = makeAs (wrapper, filesIn (pluginFolder));
        settle (*plugin);
        EXPECT_EQ (parameterValue (*plugin, ParamIDs::scenePreset), 1.0f);
        EXPECT_EQ (modelPathOf (*plugin), plugin->getDefaultModelFile().getFullPathName());
        EXPECT_TRUE (plugin->getDefaultModelFile().existsAsFile());
        EXPECT_EQ (parameterValues (*plugin), parameterValues (*standalone));
        EXPECT_EQ (modelPathOf (*plugin), modelPathOf (*standalone));
    }
}

TEST (PluginInstance, HostStateRoundTripGivesASecondInstanceTheWholeRig)
{
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    TemporaryFolder folder;
    // A cabinet response of our own: a decaying alternating tail.
    std::vector<float> response (1024);
    for (size_t i = 0; i < response.size(); ++i)
        response[i] = (float) (std::exp (-(double) i / 120.0) * (i % 2 == 0 ? 1.0 : -0.6));
    const auto irFile = folder.file ("cab.wav");
    ASSERT_TRUE (writeMonoWav (irFile, response, rate));

    // Models built after the first load in a process use the fast tanh (a process-wide switch):
    // turned on from the start, both instances build theirs alike.
    nam::enableFastTanh();
    const auto options = ProcessorOptions::isolated();
    auto first = makeAs (juce::AudioProcessor::wrapperType_VST3, options);
    settle (*first);
    first->loadIrAsync (irFile.getFullPathName(), {}, false, true);
    ASSERT_TRUE (first->waitForAssetLoads (rigforge::test::kLoadWaitMs));
    first->setParameterValue (ParamIDs::input, 4.5f);
    first->setParameterValue (ParamIDs::cabVoice, 2.0f);
    first->setParameterValue (ParamIDs::reverbOn, 0.0f);
    tickUntilSceneSettled (*first);

    auto second = makeAs (juce::AudioProcessor::wrapperType_VST3, options);
    settle (*second);
    restore (*second, stateOf (*first));
    settle (*second);

    EXPECT_EQ (parameterValues (*second), parameterValues (*first));
    EXPECT_EQ (modelPathOf (*second), modelPathOf (*first));
    {
        auto& a = first->getRigState();
        auto& b = second->getRigState();
        const StateLock::ScopedLockType lockA (a.stateLock);
        const StateLock::ScopedLockType lockB (b.stateLock);
        EXPECT_EQ (b.assets.irPath, irFile.getFullPathName());
        EXPECT_EQ (b.assets.cabMode, a.assets.cabMode);
        EXPECT_EQ (b.assets.cabMode, (int) cabModeIr);
        EXPECT_NE (b.assets.ampModel, nullptr);
    }

    // Both instances play a guitar-like phrase to the same samples: same code, same loaded files.
    const auto phrase = pluckedString (110.0, rate, (int) rate);
    std::vector<juce::AudioBuffer<float>> outputs;
    for (auto* processor : { first.get(), second.get() })
    {
        processor->prepareToPlay (rate, block);
        BlockRunner runner (*processor, block);
        const float* mono = phrase.data();
        outputs.push_back (runner.run (&mono, 1, (int) phrase.size()));
    }
    ASSERT_EQ (outputs[0].getNumSamples(), outputs[1].getNumSamples());
    EXPECT_GT (outputs[0].getMagnitude (0, outputs[0].getNumSamples()), 0.01f);
    for (int channel = 0; channel < outputs[0].getNumChannels(); ++channel)
        for (int i = 0; i < outputs[0].getNumSamples(); ++i)
            ASSERT_EQ (outputs[0].getSample (channel, i), outputs[1].getSample (channel, i)) << "channel " << channel << ", sample " << i;
}

TEST (PluginInstance, HostStateSavedWithTheDefaultModelBringsItBackOverAnotherModel)
{
    // A session saved while the default model played; the instance now plays another model.
    TemporaryFolder folder;
    const auto options = ProcessorOptions::isolated();
    auto saved = makeAs (juce::AudioProcessor::wrapperType_VST3, options);
    settle (*saved);
    ASSERT_EQ (modelPathOf (*saved), saved->getDefaultModelFile().getFullPathName());

    auto instance = makeAs (juce::AudioProcessor::wrapperType_VST3, options);
    settle (*instance);
    const auto other = writeModel (folder.file ("other.nam"), identityModelDocument());
    instance->loadModelAsync (other.getFullPathName(), {}, false);
    ASSERT_TRUE (instance->waitForAssetLoads (rigforge::test::kLoadWaitMs));
    ASSERT_EQ (modelPathOf (*instance), other.getFullPathName());

    restore (*instance, stateOf (*saved));
    settle (*instance);
    EXPECT_EQ (modelPathOf (*instance), instance->getDefaultModelFile().getFullPathName());
}
