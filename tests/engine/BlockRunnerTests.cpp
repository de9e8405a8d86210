// The one block loop the tool, the tests and the benchmarks share: blocks cover the signal
// exactly, the signal reaches the buses as a host would lay it in, the output comes back frame
// for frame, and playing a block allocates nothing.

#include <gtest/gtest.h>

#include "engine/BlockRunner.h"
#include "support/AllocationCounter.h"

namespace
{
using namespace rigforge;
using namespace rigforge::test;

/** Keeps what each block brought in, then doubles channel 0 and triples channel 1. */
class RecordingProcessor : public juce::AudioProcessor
{
public:
    // Both buses are enabled. lastBlock starts at 2 × 64, the largest block these tests play, and
    // makeCopyOf is told to avoid reallocating. Copies of blocks up to that size therefore reuse
    // its storage.
    RecordingProcessor (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
        : juce::AudioProcessor (BusesProperties().withInput ("In", input, true).withOutput ("Out", output, true))
    {
        blockSizes.reserve (64);
        lastBlock.setSize (2, 64); // as the runner sizes its own block: shorter blocks never reallocate
    }

    // Records the block's length, channel count and contents before changing them. Channel c is
    // then scaled by c + 2: a left sample of 5 comes back as 10, and a right sample of 5 as 15.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        blockSizes.push_back (buffer.getNumSamples());
        channelsSeen = buffer.getNumChannels();
        lastBlock.makeCopyOf (buffer, true);
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            buffer.applyGain (channel, 0, buffer.getNumSamples(), (float) (channel + 2));
    }

    const juce::String getName() const override { return "recorder"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    // Block lengths in the order they arrived; reserving 64 keeps the allocation test's five
    // pushes from growing it.
    std::vector<int> blockSizes;
    int channelsSeen = 0;
    juce::AudioBuffer<float> lastBlock;
};

// Fills values offset, offset + 1 and so on, so each sample names its index. For example, ramp (6,
// 100) gives 100 to 105, which keeps the two channels apart.
std::vector<float> ramp (int length, float offset)
{
    std::vector<float> values ((size_t) length);
    for (int i = 0; i < length; ++i)
        values[(size_t) i] = offset + (float) i;
    return values;
}

// Each case lists the expected (start, length) pairs: full blocks, then one shorter remainder.
// Zero frames gives no calls, and fewer frames than a block gives one short block.
TEST (BlockRunner, BlocksCoverTheSignalExactly)
{
    struct Case
    {
        int frames, blockSize;
        std::vector<std::pair<int, int>> blocks;
    };
    const Case cases[] = {
        { 10, 4, { { 0, 4 }, { 4, 4 }, { 8, 2 } } },
        { 8, 8, { { 0, 8 } } },
        { 3, 8, { { 0, 3 } } },
        { 0, 4, {} },
        { 5, 1, { { 0, 1 }, { 1, 1 }, { 2, 1 }, { 3, 1 }, { 4, 1 } } },
    };
    for (const auto& c : cases)
    {
        std::vector<std::pair<int, int>> blocks;
        forEachBlock (c.frames, c.blockSize, [&] (int start, int n) { blocks.emplace_back (start, n); });
        EXPECT_EQ (blocks, c.blocks) << c.frames << " in blocks of " << c.blockSize;
    }
}

// 11 frames in blocks of 4 arrive as 4, 4 and 3. Each output equals minus the input at the same
// index, which shows the in and out pointers advance together by each block's start.
TEST (BlockRunner, AMonoStageSeesEachBlockAtItsPlace)
{
    const auto input = ramp (11, 1.0f);
    std::vector<float> output (input.size(), 0.0f);
    std::vector<int> sizes;
    runMonoInBlocks (input.data(), output.data(), (int) input.size(), 4, [&] (const float* in, float* out, int n) {
        sizes.push_back (n);
        for (int i = 0; i < n; ++i)
            out[i] = -in[i];
    });
    EXPECT_EQ (sizes, (std::vector<int> { 4, 4, 3 }));
    for (size_t i = 0; i < input.size(); ++i)
        EXPECT_EQ (output[i], -input[i]) << i;
}

// The second block follows one after which the recorder left ×2 and ×3 output in both channels. A
// channel expected silent must therefore have been cleared rather than keeping leftover output.
// Mono into a stereo input is copied to both channels.
TEST (BlockRunner, TheSignalReachesTheBusesAsAHostLaysItIn)
{
    struct Case
    {
        const char* name;
        juce::AudioChannelSet input;
        int signalChannels;
        /** The signal channel each bus channel carries; -1 for silence. */
        std::vector<int> expectedSource;
    };
    const Case cases[] = {
        { "mono into a mono input", juce::AudioChannelSet::mono(), 1, { 0, -1 } },
        { "mono into a stereo input", juce::AudioChannelSet::stereo(), 1, { 0, 0 } },
        { "stereo into a stereo input", juce::AudioChannelSet::stereo(), 2, { 0, 1 } },
    };
    for (const auto& c : cases)
    {
        RecordingProcessor processor (c.input, juce::AudioChannelSet::stereo());
        const auto left = ramp (6, 1.0f), right = ramp (6, 100.0f);
        const float* channels[] = { left.data(), right.data() };
        BlockRunner runner (processor, 4);
        runner.playBlock (channels, c.signalChannels, 0, 4);
        runner.playBlock (channels, c.signalChannels, 4, 2); // after a block that left output in every channel

        // Two channels reach the processor even with a mono input, because its output bus is
        // stereo.
        ASSERT_EQ (processor.channelsSeen, 2) << c.name;
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 2; ++i)
            {
                const int source = c.expectedSource[(size_t) channel];
                // For example, stereo into stereo, channel 1, frame 0 of the second block expects
                // right[4], which is 104.
                const float expected = source < 0 ? 0.0f : channels[source][4 + i];
                EXPECT_EQ (processor.lastBlock.getSample (channel, i), expected) << c.name << ", channel " << channel;
            }
    }
}

// The callback gets the running frame count after each block, giving 4, 8 and 10. The output
// carries the recorder's ×2 and ×3 at each frame's own index.
TEST (BlockRunner, RunCollectsTheOutputFrameForFrame)
{
    RecordingProcessor processor (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo());
    juce::AudioBuffer<float> input (2, 10);
    const auto left = ramp (10, 1.0f), right = ramp (10, 50.0f);
    input.copyFrom (0, 0, left.data(), 10);
    input.copyFrom (1, 0, right.data(), 10);

    std::vector<int> played;
    const auto output = BlockRunner (processor, 4).run (input, [&] (int frames) { played.push_back (frames); });
    EXPECT_EQ (processor.blockSizes, (std::vector<int> { 4, 4, 2 }));
    EXPECT_EQ (played, (std::vector<int> { 4, 8, 10 }));
    ASSERT_EQ (output.getNumChannels(), 2);
    ASSERT_EQ (output.getNumSamples(), 10);
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ (output.getSample (0, i), 2.0f * left[(size_t) i]) << i;
        EXPECT_EQ (output.getSample (1, i), 3.0f * right[(size_t) i]) << i;
    }
}

// Counting starts after the first block. Full, odd-sized and single-sample blocks must then
// allocate nothing, either in the runner or in the recorder.
TEST (BlockRunner, PlayingABlockAllocatesNothing)
{
    RecordingProcessor processor (juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo());
    const auto signal = ramp (64, 0.0f);
    BlockRunner runner (processor, 64);
    runner.playBlock (signal.data(), 64); // the recorder sizes its copy once

    const ScopedAllocationCount allocations;
    for (const int n : { 64, 17, 1, 64 })
        runner.playBlock (signal.data(), n);
    EXPECT_EQ (allocations.count(), 0u);
}
} // namespace
