#pragma once

// nam::Buffer: a model that stages each input block in per-channel float histories, so that an
// architecture can look back over receptiveField past samples.

#include <cstdint>
#include <vector>

#include "nam/DSP.h"

namespace nam
{
class Buffer : public DSP
{
public:
    Buffer (int inChannels, int outChannels, int receptiveField, double expectedSampleRate);

protected:
    /** Copies the block into the histories (growing or rewinding them as needed) and clears the outputs. */
    virtual void updateBuffers (double** input, int numFrames);
    /** Moves the last receptiveField samples to the front of every history. */
    virtual void rewindBuffers();
    void advanceInputBuffer (int numFrames) noexcept { inputBufferOffset += numFrames; }

    /** Grows the histories and output vectors for blocks of up to maxFrames, so process never allocates. */
    void reserveForBlocks (int frames);

    int receptiveField;
    int64_t inputBufferOffset;
    std::vector<std::vector<float>> inputBuffers;
    std::vector<std::vector<float>> outputBuffers;

private:
    void growHistories (int numFrames);
};
} // namespace nam
