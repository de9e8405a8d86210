#pragma once

// Runs an isolated processor block by block, as a host's audio thread would.

#include <functional>
#include <vector>

#include "engine/BlockRunner.h"
#include "engine/RigforgeAudioProcessor.h"

namespace rigforge::test
{
class ProcessorHarness
{
public:
    explicit ProcessorHarness (double sampleRate = 48000.0, int blockSize = 256, int inputChannels = 1,
                               int outputChannels = 2);

    RigforgeAudioProcessor& processor() noexcept { return *owned; }

    /** Sets a parameter in natural units, as the program does. */
    void set (const juce::String& id, float naturalValue);

    /** Re-runs prepareToPlay (after changing parameters that prepare reads). */
    void prepare();

    /** Processes a mono signal (copied to every input channel) and returns the output channels. */
    std::vector<std::vector<float>> run (const std::vector<float>& input);

    /** Processes `numBlocks` blocks of silence. */
    void runSilence (int numBlocks);

    /** Plays `n` frames (at most the block size) of a mono signal as one block, through every
        input channel; allocates nothing itself, so allocation counts see only the processor. */
    const juce::AudioBuffer<float>& playBlock (const float* mono, int n) { return runner.playBlock (mono, n); }

    /** The MIDI the next played block carries (see BlockRunner::nextBlockMidi). */
    juce::MidiBuffer& nextBlockMidi() noexcept { return runner.nextBlockMidi(); }

    /** Processes one block in place (for blocks of unusual shape). */
    void processBlock (juce::AudioBuffer<float>& buffer);

    double sampleRate() const noexcept { return rate; }
    int blockSize() const noexcept { return block; }

    /** Turns off what is on by default and colours the sound: tremolo, reverb, the expander. */
    void disableDefaultEffects();

private:
    double rate;
    int block;
    int outputs;
    std::unique_ptr<RigforgeAudioProcessor> owned;
    BlockRunner runner;
    juce::MidiBuffer midi;
};
} // namespace rigforge::test
