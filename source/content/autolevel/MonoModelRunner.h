#pragma once

// Runs a model on one signal off the audio thread: every input channel gets the signal, and the
// first output channel is the result. A model with several channels is never handed fewer
// channel pointers than it reads or writes.

#include <vector>

namespace nam
{
class DSP;
}

namespace rigforge::autolevel
{
class MonoModelRunner
{
public:
    /** Sizes the channel buffers for `model` and blocks of up to `blockSize` frames. */
    MonoModelRunner (nam::DSP& model, int blockSize);

    /** Processes `n` frames (at most the block size) of `input`; returns the first output channel. */
    const double* process (const double* input, int n);

private:
    nam::DSP& model;
    std::vector<double> input;
    std::vector<std::vector<double>> outputs;
    std::vector<double*> inputPointers, outputPointers;
};
} // namespace rigforge::autolevel
