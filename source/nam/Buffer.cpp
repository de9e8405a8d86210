/*
 * Keeps one float history per input channel. updateBuffers writes each block at inputBufferOffset,
 * after growing or rewinding the histories. The architecture can read up to receptiveField samples
 * before that offset, and advanceInputBuffer then moves the offset past the block.
 */
#include "nam/Buffer.h"

#include <algorithm>

namespace nam
{
namespace
{
// Each history holds this many blocks beyond the receptive field, so rewinds stay rare.
constexpr int64_t kBlocksPerHistory = 32;

// Returns the smallest power of two that is at least minimum, and never less than 2; for example,
// 17408 gives 32768.
size_t nextPowerOfTwoFrom2 (int64_t minimum)
{
    size_t length = 2;
    while ((int64_t) length < minimum)
        length *= 2;
    return length;
}
} // namespace

Buffer::Buffer (int inChannels, int outChannels, int receptiveFieldSize, double expectedSampleRate)
    : DSP (inChannels, outChannels, expectedSampleRate),
      receptiveField (receptiveFieldSize),
      inputBufferOffset (receptiveFieldSize),
      inputBuffers ((size_t) inChannels, std::vector<float> ((size_t) (kBlocksPerHistory * receptiveFieldSize), 0.0f)),
      outputBuffers ((size_t) outChannels)
{
}

void Buffer::growHistories (int numFrames)
{
    // With 512-frame blocks and a receptive field of 1024 the minimum is 17408. A shorter history
    // is replaced by zeros, so its past samples are lost.
    const int64_t minimum = kBlocksPerHistory * numFrames + receptiveField;
    for (auto& history : inputBuffers)
    {
        if ((int64_t) history.size() < minimum)
            history.assign (nextPowerOfTwoFrom2 (minimum), 0.0f);
    }
}

void Buffer::updateBuffers (double** input, int numFrames)
{
    growHistories (numFrames);

    // Rewinding keeps the last receptiveField samples, and writing restarts right after them.
    if ((int64_t) inputBuffers[0].size() < inputBufferOffset + numFrames)
        rewindBuffers();

    for (size_t channel = 0; channel < inputBuffers.size(); ++channel)
    {
        auto* history = inputBuffers[channel].data() + inputBufferOffset;
        for (int frame = 0; frame < numFrames; ++frame)
            history[frame] = (float) input[channel][frame];
    }

    for (auto& output : outputBuffers)
        output.assign ((size_t) numFrames, 0.0f);
}

void Buffer::rewindBuffers()
{
    for (auto& history : inputBuffers)
        std::copy (history.begin() + (inputBufferOffset - receptiveField), history.begin() + inputBufferOffset, history.begin());
    inputBufferOffset = receptiveField;
}

void Buffer::reserveForBlocks (int frames)
{
    growHistories (frames);
    for (auto& output : outputBuffers)
        output.reserve ((size_t) frames);
}
} // namespace nam
