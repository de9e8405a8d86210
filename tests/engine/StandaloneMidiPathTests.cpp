// The standalone application's MIDI below the device. JUCE's shell plays the processor through an
// AudioProcessorPlayer: the player is the audio device's callback and the callback of every MIDI
// input the player ticks under "Active MIDI inputs", whose input thread hands it each message
// stamped with the time it arrived; the player gathers them and gives them to processBlock with
// the next block. The device itself (ALSA's sequencer, /dev/snd/seq) is missing on some machines,
// so the test starts at the player, from the MIDI input's thread, and stands in for the audio device.

#include <gtest/gtest.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <algorithm>
#include <thread>

#include "content/parameters/ParameterIds.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr int kBlocks = 200;

/** What the player asks of an audio device: its rate, its block size and two channels each way. */
class StandInDevice final : public juce::AudioIODevice
{
public:
    StandInDevice() : juce::AudioIODevice ("Stand-in", "Test") {}
    juce::StringArray getOutputChannelNames() override { return { "Out 1", "Out 2" }; }
    juce::StringArray getInputChannelNames() override { return { "In 1", "In 2" }; }
    juce::Array<double> getAvailableSampleRates() override { return { kRate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { kBlock }; }
    int getDefaultBufferSize() override { return kBlock; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return kBlock; }
    double getCurrentSampleRate() override { return kRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return juce::BigInteger (3); }
    juce::BigInteger getActiveInputChannels() const override { return juce::BigInteger (3); }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }
};

struct Arrival
{
    int block; // the messages arrive before this block's callback
    std::vector<juce::MidiMessage> messages;
};

const std::vector<Arrival>& arrivals()
{
    static const std::vector<Arrival> list {
        { 40, { juce::MidiMessage::programChange (1, 5) } },             // the sixth factory scene
        { 90, { juce::MidiMessage::controllerEvent (1, 7, 40) } },       // output -8.9 dB
        { 140, { juce::MidiMessage::programChange (1, 2), juce::MidiMessage::controllerEvent (1, 7, 100) } },
        { 170, { juce::MidiMessage::programChange (2, 0) } },            // channel 2: filtered out
    };
    return list;
}

void bindOutputToCc7 (RigforgeAudioProcessor& processor)
{
    processor.bindMidiCc (7, *MidiTarget::forParameterId (ParamIDs::output));
    processor.setMidiChannel (1);
}

float value (RigforgeAudioProcessor& processor, const char* id)
{
    return processor.getParameterTree().getRawParameterValue (id)->load();
}

struct Played
{
    std::vector<float> left;
    std::vector<std::pair<float, float>> sceneAndOutput; // after each block
};
} // namespace

TEST (StandaloneMidi, messagesFromTheMidiInputThreadArePlayedWithTheNextBlockAsTheProcessorsOwnPathPlaysThem)
{
    const auto tone = pluckedString (110.0, kRate, kBlock * kBlocks);

    // The shell's path: the player between the audio device and the processor, MIDI from the
    // input's own thread.
    Played viaPlayer;
    {
        RigforgeAudioProcessor processor (ProcessorOptions::isolated());
        bindOutputToCc7 (processor);
        juce::AudioProcessorPlayer player;
        player.setProcessor (&processor);
        StandInDevice device;
        player.audioDeviceAboutToStart (&device);
        juce::AudioBuffer<float> outputs (2, kBlock);
        for (int block = 0; block < kBlocks; ++block)
        {
            for (const auto& arrival : arrivals())
                if (arrival.block == block)
                    std::thread ([&player, &arrival] {
                        for (auto message : arrival.messages)
                        {
                            // As JUCE's ALSA input stamps what it reads.
                            message.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
                            player.handleIncomingMidiMessage (nullptr, message);
                        }
                    }).join();
            const float* inputs[2] = { tone.data() + block * kBlock, tone.data() + block * kBlock };
            player.audioDeviceIOCallbackWithContext (inputs, 2, outputs.getArrayOfWritePointers(), 2, kBlock, {});
            viaPlayer.left.insert (viaPlayer.left.end(), outputs.getReadPointer (0), outputs.getReadPointer (0) + kBlock);
            viaPlayer.sceneAndOutput.emplace_back (value (processor, ParamIDs::scenePreset), value (processor, ParamIDs::output));
        }
        player.audioDeviceStopped();
        player.setProcessor (nullptr);
    }

    // The processor's own path: the same messages in the MIDI buffer of the same blocks.
    Played direct;
    {
        ProcessorHarness harness (kRate, kBlock, 2, 2);
        bindOutputToCc7 (harness.processor());
        for (int block = 0; block < kBlocks; ++block)
        {
            for (const auto& arrival : arrivals())
                if (arrival.block == block)
                    for (const auto& message : arrival.messages)
                        harness.nextBlockMidi().addEvent (message, 0);
            const auto& played = harness.playBlock (tone.data() + block * kBlock, kBlock);
            direct.left.insert (direct.left.end(), played.getReadPointer (0), played.getReadPointer (0) + kBlock);
            direct.sceneAndOutput.emplace_back (value (harness.processor(), ParamIDs::scenePreset),
                                                value (harness.processor(), ParamIDs::output));
        }
    }

    // Each message took effect in the block after it arrived, as the scene selector and the knob would.
    const float outputAt40 = -24.0f + 48.0f * 40.0f / 127.0f, outputAt100 = -24.0f + 48.0f * 100.0f / 127.0f;
    const struct
    {
        int block;
        float scene, output;
    } expected[] = { { 39, 0, 0 }, { 40, 6, 0 }, { 89, 6, 0 }, { 90, 6, outputAt40 }, { 140, 3, outputAt100 }, { 199, 3, outputAt100 } };
    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.block);
        EXPECT_EQ (viaPlayer.sceneAndOutput[(size_t) e.block].first, e.scene);
        EXPECT_NEAR (viaPlayer.sceneAndOutput[(size_t) e.block].second, e.output, 0.01f);
    }
    EXPECT_EQ (viaPlayer.sceneAndOutput, direct.sceneAndOutput);
    ASSERT_EQ (viaPlayer.left.size(), direct.left.size());
    EXPECT_GT (*std::max_element (viaPlayer.left.begin(), viaPlayer.left.end()), 0.01f); // it played
    EXPECT_EQ (viaPlayer.left, direct.left); // sample for sample
}
