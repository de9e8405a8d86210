#pragma once

// Serves a block longer than the model's buffers in pieces that fit them. Hosts promise blocks of
// at most maxBufferSize frames; one that breaks the promise gets correct output, not an overrun.

#include <algorithm>
#include <vector>

namespace nam
{
class BlockSplitter
{
public:
    BlockSplitter (int inChannels, int outChannels)
        : inputs ((size_t) inChannels), outputs ((size_t) outChannels) {}

    /** Calls processPiece (input, output, frames) for consecutive pieces of at most maxFrames. */
    template <typename ProcessPiece>
    void run (double** input, double** output, int numFrames, int maxFrames, ProcessPiece&& processPiece)
    {
        if (numFrames <= maxFrames)
        {
            processPiece (input, output, numFrames);
            return;
        }
        for (int start = 0; start < numFrames; start += maxFrames)
        {
            for (size_t c = 0; c < inputs.size(); ++c)
                inputs[c] = input[c] + start;
            for (size_t c = 0; c < outputs.size(); ++c)
                outputs[c] = output[c] + start;
            processPiece (inputs.data(), outputs.data(), std::min (maxFrames, numFrames - start));
        }
    }

private:
    std::vector<double*> inputs, outputs;
};
} // namespace nam
