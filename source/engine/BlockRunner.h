#pragma once

// One way to run a rig over a recorded signal block by block, as a host's audio thread runs it:
// the render tool, the tests and the benchmarks all feed the processor (or a single stage)
// through these, so blocks are cut, laid into the buses and collected the same way everywhere.

#include <algorithm>
#include <functional>

#include <juce_audio_processors/juce_audio_processors.h>

namespace rigforge
{
/** Calls `processBlock (start, n)` for consecutive blocks of at most `blockSize` frames that
    cover `numFrames` frames; the last block may be shorter. */
template <typename ProcessBlock>
void forEachBlock (int numFrames, int blockSize, ProcessBlock&& processBlock)
{
    for (int start = 0; start < numFrames; start += blockSize)
        processBlock (start, std::min (blockSize, numFrames - start));
}

/** Runs a mono stage over `numFrames` samples in blocks of at most `blockSize`:
    `process (input + start, output + start, n)` for each block. */
template <typename Sample, typename Process>
void runMonoInBlocks (const Sample* input, Sample* output, int numFrames, int blockSize, Process&& process)
{
    forEachBlock (numFrames, blockSize, [&] (int start, int n) { process (input + start, output + start, n); });
}

/** Feeds a signal through an AudioProcessor in blocks of at most `blockSize` frames. Each block
    is laid into a buffer with the processor's channels (the larger of its input and output
    sides): input channel c reads signal channel c, or the only channel of a mono signal, and
    every other channel starts silent. The buffer is allocated once, so playing a block
    allocates nothing. The processor's buses must not change while a runner uses it. */
class BlockRunner
{
public:
    BlockRunner (juce::AudioProcessor& processor, int blockSize);

    int blockSize() const noexcept { return maximumBlock; }

    /** Plays frames [start, start + n) of `channels` as one block (n at most the block size) and
        returns the processed block. */
    const juce::AudioBuffer<float>& playBlock (const float* const* channels, int numChannels, int start, int n);

    /** The MIDI the next block carries, at sample positions within it; emptied once the block is
        played. Room for kMidiBytesReserved bytes is kept, so filling it allocates nothing. */
    juce::MidiBuffer& nextBlockMidi() noexcept { return midi; }
    static constexpr int kMidiBytesReserved = 8192;

    /** Plays `n` frames of a mono signal as one block. */
    const juce::AudioBuffer<float>& playBlock (const float* mono, int n) { return playBlock (&mono, 1, 0, n); }

    /** Plays all of `input` and returns the processor's output channels, frame for frame.
        `afterBlock (end)` runs after each block with the number of frames played so far. */
    juce::AudioBuffer<float> run (const juce::AudioBuffer<float>& input, const std::function<void (int)>& afterBlock = {});

    /** The same for a signal given as channel pointers. */
    juce::AudioBuffer<float> run (const float* const* channels, int numChannels, int numFrames,
                                  const std::function<void (int)>& afterBlock = {});

private:
    juce::AudioProcessor& processor;
    int maximumBlock;
    int inputChannels, outputChannels;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
};
} // namespace rigforge
