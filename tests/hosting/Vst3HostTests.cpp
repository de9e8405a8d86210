// The built VST3 plug-in as a host sees it: loaded through JUCE's own VST3 hosting in this
// process, its parameters listed, a guitar phrase played through it and compared with the same
// rig run in-process by rigforge-render, its state handed to a second instance, two at once, and
// MIDI from the host's buffer against the same messages in rigforge-render --midi.

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "content/parameters/ParameterTable.h"
#include "hosting/Vst3HostSupport.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
/** The hosted plug-in and the in-process render run the same compiled rig on the same samples in
    the same blocks with the same settings, and the render's 32-bit float file keeps every sample.
    One thing differs: the engine switches to its fast tanh for every model built after the first
    model load in a process, and loading the bundle already made (and dropped) one instance with its
    model, so hosted models use the fast tanh while the render's one model uses the exact one. That
    approximation's error, carried through the model, is the whole difference (measured 8e-4); the
    bound of 2e-3 (-54 dBFS) allows for it, far below what a wrong model, cabinet or scene makes. */
constexpr float kFastTanhTolerance = 2.0e-3f;

std::vector<float> guitarPhrase()
{
    // Three plucked notes, E2, A2 and D3, each ringing for 0.6 s.
    std::vector<float> phrase;
    for (const double note : { 82.41, 110.0, 146.83 })
    {
        const auto pluck = pluckedString (note, kHostRate, (int) (0.6 * kHostRate));
        phrase.insert (phrase.end(), pluck.begin(), pluck.end());
    }
    return phrase;
}

juce::AudioProcessorParameter& parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (100) == name)
            return *parameter;
    throw std::runtime_error ("no parameter " + name.toStdString());
}

float maximumDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));
    return largest;
}
} // namespace

TEST (Vst3Host, LoadsWithTheFiftyFourParametersNamedAndRangedAsTheLayout)
{
    auto plugin = loadRigforgeVst3();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "Rigforge");
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    EXPECT_TRUE (plugin->acceptsMidi()); // an event input bus: Program Change and CCs reach the rig
    // The VST3 wrapper adds the host's bypass switch of its own to the processor's parameters,
    // and, since the plug-in takes MIDI, one parameter per channel and controller that carries
    // the host's MIDI CCs into the plug-in (VST3 has no CC events); those are not automatable.
    std::vector<juce::AudioProcessorParameter*> parameters;
    for (auto* parameter : plugin->getParameters())
        if (parameter != plugin->getBypassParameter() && parameter->isAutomatable())
            parameters.push_back (parameter);
    EXPECT_NE (plugin->getBypassParameter(), nullptr);
    ASSERT_EQ ((int) parameters.size(), kNumParameters);
    for (int i = 0; i < kNumParameters; ++i)
    {
        const auto& row = kParameterTable[(size_t) i];
        auto* parameter = parameters[(size_t) i];
        SCOPED_TRACE (row.id);
        EXPECT_EQ (parameter->getName (100), juce::String (row.name));
        EXPECT_TRUE (parameter->isAutomatable());
        switch (row.value.kind)
        {
            case ParameterKind::floating:
                EXPECT_NEAR (parameter->getText (0.0f, 100).getFloatValue(), row.value.minimum, row.value.step / 2);
                EXPECT_NEAR (parameter->getText (1.0f, 100).getFloatValue(), row.value.maximum, row.value.step / 2);
                EXPECT_NEAR (parameter->getText (parameter->getDefaultValue(), 100).getFloatValue(), row.value.defaultValue, row.value.step / 2);
                EXPECT_TRUE (parameter->getLabel().isEmpty()); // no parameter carries a unit label
                break;
            case ParameterKind::toggle:
                EXPECT_EQ (parameter->getNumSteps(), 2);
                EXPECT_EQ (parameter->getDefaultValue(), row.value.defaultValue);
                break;
            case ParameterKind::choice:
            {
                const auto count = (int) row.value.choices.size();
                EXPECT_EQ (parameter->getNumSteps(), count);
                EXPECT_EQ (parameter->getText (0.0f, 100), juce::String (row.value.choices.front()));
                EXPECT_EQ (parameter->getText (1.0f, 100), juce::String (row.value.choices.back()));
                break;
            }
        }
    }
}

TEST (Vst3Host, PlaysAGuitarPhraseAsTheInProcessProcessorDoes)
{
    auto plugin = loadRigforgeVst3();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (waitForDefaultModel (*plugin));

    const auto phrase = guitarPhrase();
    const auto hosted = play (*plugin, phrase);
    // The in-process reference: a new instance starts at the first factory scene with the default model.
    const auto reference = renderInProcess (phrase, { "--default-model", "--scene", "1" });
    ASSERT_EQ (reference.getNumSamples(), hosted.getNumSamples());
    EXPECT_GT (hosted.getMagnitude (0, hosted.getNumSamples()), 0.01f);
    const float difference = maximumDifference (hosted, reference);
    std::cout << "hosted VST3 against the in-process render: largest difference " << difference << "\n";
    EXPECT_LE (difference, kFastTanhTolerance);
}

TEST (Vst3Host, StateRoundTripGivesASecondInstanceThatPlaysTheSameAtTheSameTime)
{
    // The engine switches to its fast tanh for every model built after the first model load in a
    // process, in every instance (a process-wide switch). An instance that came and went first
    // makes sure both instances below build their models after it, so they play alike sample for sample.
    {
        auto earlier = loadRigforgeVst3();
        ASSERT_NE (earlier, nullptr);
        ASSERT_TRUE (waitForDefaultModel (*earlier));
    }
    auto first = loadRigforgeVst3();
    ASSERT_NE (first, nullptr);
    ASSERT_TRUE (waitForDefaultModel (*first));
    // The host moves the input level to +3 dB and the output to -2 dB (both -24..24 dB).
    parameterNamed (*first, "Input").setValueNotifyingHost ((3.0f + 24.0f) / 48.0f);
    parameterNamed (*first, "Output").setValueNotifyingHost ((-2.0f + 24.0f) / 48.0f);
    pump (300);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    auto second = loadRigforgeVst3();
    ASSERT_NE (second, nullptr);
    ASSERT_TRUE (waitForDefaultModel (*second)); // its own start, then the host's state
    second->setStateInformation (state.getData(), (int) state.getSize());
    pump (1000);
    EXPECT_NEAR (parameterNamed (*second, "Input").getValue(), (3.0f + 24.0f) / 48.0f, 1.0e-6f);
    EXPECT_NEAR (parameterNamed (*second, "Output").getValue(), (-2.0f + 24.0f) / 48.0f, 1.0e-6f);

    // Both instances play at once, each on a thread of its own.
    const auto phrase = guitarPhrase();
    juce::AudioBuffer<float> outputs[2];
    prepare (*first);
    prepare (*second);
    std::thread one ([&] { outputs[0] = playPrepared (*first, phrase); });
    std::thread two ([&] { outputs[1] = playPrepared (*second, phrase); });
    one.join();
    two.join();
    EXPECT_GT (outputs[0].getMagnitude (0, outputs[0].getNumSamples()), 0.01f);
    EXPECT_EQ (maximumDifference (outputs[0], outputs[1]), 0.0f);

    // Against the in-process rig with the same settings (its one model uses the exact tanh).
    const auto reference = renderInProcess (phrase, { "--default-model", "--scene", "1", "--set", "input=3", "--set", "output=-2" });
    ASSERT_EQ (outputs[0].getNumSamples(), reference.getNumSamples());
    const float difference = maximumDifference (outputs[0], reference);
    std::cout << "fast-tanh instances against the in-process render: largest difference " << difference << "\n";
    EXPECT_LE (difference, kFastTanhTolerance);
}

namespace
{
/** The plug-in's state as the host keeps it, with CC 7 bound to the output level: the rig's own
    block inside the host's wrapping gets a MIDI bindings element, as MIDI learn would leave it. */
juce::MemoryBlock stateWithOutputBoundToCc7 (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock wrapped;
    plugin.getStateInformation (wrapped);
    const auto host = juce::AudioProcessor::getXmlFromBinary (wrapped.getData(), (int) wrapped.getSize());
    auto* componentElement = host != nullptr ? host->getChildByName ("IComponent") : nullptr;
    if (componentElement == nullptr)
        return {};
    juce::MemoryBlock component;
    component.fromBase64Encoding (componentElement->getAllSubText());
    const auto rig = juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
    if (rig == nullptr)
        return {};
    rig->deleteAllChildElementsWithTagName ("midiBindings");
    auto* binding = rig->createNewChildElement ("midiBindings")->createNewChildElement ("binding");
    binding->setAttribute ("cc", 7);
    binding->setAttribute ("target", "output");
    juce::MemoryBlock bound;
    juce::AudioProcessor::copyXmlToBinary (*rig, bound);
    componentElement->deleteAllTextElements();
    componentElement->addTextElement (bound.toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*host, result);
    return result;
}

/** The largest difference from sample `from` on. */
float maximumDifferenceFrom (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from)
{
    float largest = 0.0f;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = from; i < a.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));
    return largest;
}
} // namespace

TEST (Vst3Host, MidiThroughTheHostsBufferSwitchesScenesAndDrivesABoundControlAsTheProcessorsOwnPathDoes)
{
    auto plugin = loadRigforgeVst3();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (waitForDefaultModel (*plugin));
    const auto bound = stateWithOutputBoundToCc7 (*plugin);
    ASSERT_GT (bound.getSize(), 0u);
    plugin->setStateInformation (bound.getData(), (int) bound.getSize());
    pump (1000);

    // At block starts, where both paths play a message (the rig reads MIDI at the start of a
    // block; rigforge-render cuts its blocks at each message). The Program Change travels as a
    // VST3 event; the host turns the Control Change into a change of the VST3's stand-in parameter
    // for channel 1, CC 7, which the plug-in's wrapper turns back into MIDI.
    const int programAt = 100 * kHostBlock, controlAt = 220 * kHostBlock;
    const std::vector<TimedMidi> programOnly { { programAt, juce::MidiMessage::programChange (1, 5) } }; // the sixth factory scene
    auto both = programOnly;
    both.push_back ({ controlAt, juce::MidiMessage::controllerEvent (1, 7, 40) }); // output -8.9 dB

    const auto phrase = guitarPhrase();
    prepare (*plugin);
    const auto hosted = playPrepared (*plugin, phrase, both);

    const auto folder = juce::File::createTempFile ("rigforge-vst3-midi");
    folder.createDirectory();
    const auto render = [&] (const std::vector<TimedMidi>& midi)
    {
        juce::StringArray options { "--default-model", "--scene", "1", "--midi-map", "7:output" };
        if (! midi.empty())
        {
            const auto file = folder.getChildFile ("events-" + juce::String (midi.size()) + ".mid");
            writeMidiFile (file, midi);
            options.add ("--midi");
            options.add (file.getFullPathName());
        }
        return renderInProcess (phrase, options);
    };
    const auto withBoth = render (both), withProgram = render (programOnly), without = render ({});
    folder.deleteRecursively();
    ASSERT_EQ (withBoth.getNumSamples(), hosted.getNumSamples());
    ASSERT_EQ (withProgram.getNumSamples(), hosted.getNumSamples());
    ASSERT_EQ (without.getNumSamples(), hosted.getNumSamples());

    const float difference = maximumDifference (hosted, withBoth);
    std::cout << "hosted VST3 with MIDI against rigforge-render --midi: largest difference " << difference << "\n";
    EXPECT_LE (difference, kFastTanhTolerance);
    // Each message changed the sound far beyond that bound: a plug-in that missed one fails.
    const float programMatters = maximumDifferenceFrom (withProgram, without, programAt);
    const float controlMatters = maximumDifferenceFrom (withBoth, withProgram, controlAt);
    std::cout << "the Program Change changes the render by up to " << programMatters << ", the Control Change by up to "
              << controlMatters << "\n";
    EXPECT_GT (programMatters, 20.0f * kFastTanhTolerance);
    EXPECT_GT (controlMatters, 20.0f * kFastTanhTolerance);
}
