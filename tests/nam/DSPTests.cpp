/*
 * Tests for the DSP base class and the Buffer input history. CountingModel records the size of
 * each block that reaches process, so prewarm's chunking can be checked, while the base process
 * still supplies the output. BufferProbe exposes Buffer's protected members so the tests can watch
 * the input history grow, advance and rewind.
 */
#include <gtest/gtest.h>

#include "nam/Buffer.h"

namespace
{
/** Counts the blocks that prewarm runs. */
class CountingModel : public nam::DSP
{
public:
    // A sample rate of -1.0 means no host rate yet, as the reset test checks both before and after
    // reset.
    CountingModel (int prewarm, int in = 1, int out = 1) : nam::DSP (in, out, -1.0), samples (prewarm) {}
    int prewarmSamples() override { return samples; }
    void process (double** input, double** output, int numFrames) override
    {
        blockSizes.push_back (numFrames);
        nam::DSP::process (input, output, numFrames);
    }
    int samples;
    std::vector<int> blockSizes;
};

TEST (DSP, PrewarmRunsWholeBlocksOfSilence)
{
    // With no reset the buffer size is 4096, so 5000 prewarm samples run as two whole blocks of
    // 4096 rather than 4096 plus 904. Zero samples run no block at all.
    CountingModel model (5000);
    model.prewarm();
    EXPECT_EQ (model.maxBufferSize(), 4096);
    EXPECT_EQ (model.blockSizes, (std::vector<int> { 4096, 4096 }));

    CountingModel none (0);
    none.prewarm();
    EXPECT_TRUE (none.blockSizes.empty());
}

TEST (DSP, ResetStoresTheHostRateThenPrewarms)
{
    CountingModel model (100);
    EXPECT_FALSE (model.haveExternalSampleRate());
    EXPECT_EQ (model.externalSampleRate(), -1.0);
    // reset records the rate and the buffer size, then prewarms: 100 samples in blocks of 64
    // become two full blocks.
    model.reset (44100.0, 64);
    EXPECT_TRUE (model.haveExternalSampleRate());
    EXPECT_EQ (model.externalSampleRate(), 44100.0);
    EXPECT_EQ (model.maxBufferSize(), 64);
    EXPECT_EQ (model.blockSizes, (std::vector<int> { 64, 64 }));
}

TEST (DSP, DefaultProcessCopiesAndSilencesExtraOutputs)
{
    nam::DSP model (1, 2, 48000.0);
    double in[] = { 1.0, 2.0 };
    double out0[] = { 9.0, 9.0 }, out1[] = { 9.0, 9.0 };
    double* inputs[] = { in };
    double* outputs[] = { out0, out1 };
    // The single input is copied to output 0, and output 1 is zeroed.
    model.process (inputs, outputs, 2);
    EXPECT_EQ (out0[1], 2.0);
    EXPECT_EQ (out1[0], 0.0);
    model.process (inputs, outputs, 0); // nothing happens
    EXPECT_EQ (out0[0], 1.0);
}

TEST (DSP, ChannelCountsMustBePositive)
{
    // A zero or negative input or output count throws from the constructor, so reaching
    // ADD_FAILURE means a bad count was accepted.
    for (const auto& counts : { std::pair { 0, 1 }, std::pair { 1, 0 }, std::pair { -2, 1 } })
    {
        try
        {
            nam::DSP model (counts.first, counts.second, -1.0);
            ADD_FAILURE();
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ (e.what(), "Channel counts must be positive");
        }
    }
}

class BufferProbe : public nam::Buffer
{
public:
    BufferProbe() : nam::Buffer (1, 1, 10, -1.0) {}
    using nam::Buffer::advanceInputBuffer;
    using nam::Buffer::inputBufferOffset;
    using nam::Buffer::inputBuffers;
    using nam::Buffer::outputBuffers;
    using nam::Buffer::updateBuffers;
};

TEST (Buffer, HistoriesGrowToAPowerOfTwoAndRewindKeepingTheReceptiveField)
{
    BufferProbe buffer;
    // Before any block, the history holds 320 samples and the write offset sits after the 10
    // receptive-field samples.
    EXPECT_EQ (buffer.inputBuffers[0].size(), 320u);
    EXPECT_EQ (buffer.inputBufferOffset, 10);

    std::vector<double> block (64);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = (double) i;
    double* input[] = { block.data() };
    buffer.updateBuffers (input, 64);
    EXPECT_EQ (buffer.inputBuffers[0].size(), 4096u); // smallest power of two ≥ 32 · 64 + 10
    EXPECT_EQ (buffer.outputBuffers[0].size(), 64u);
    // The block lands right after those 10 samples and is stored as float.
    EXPECT_EQ (buffer.inputBuffers[0][10 + 63], 63.0f);

    // Run up to the end of the history: the next block rewinds, keeping the last 10 samples.
    while (buffer.inputBufferOffset + 2 * 64 <= 4096)
    {
        buffer.advanceInputBuffer (64);
        buffer.updateBuffers (input, 64);
    }
    // This advance leaves no room for another 64 samples. updateBuffers copies the last 10 samples
    // (block values 54 to 63) to the front and writes the new block from offset 10, and that
    // block's first value is 0.
    buffer.advanceInputBuffer (64);
    buffer.updateBuffers (input, 64);
    EXPECT_EQ (buffer.inputBufferOffset, 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (buffer.inputBuffers[0][(size_t) i], (float) (54 + i)) << i;
    EXPECT_EQ (buffer.inputBuffers[0][10], 0.0f);
}
} // namespace
