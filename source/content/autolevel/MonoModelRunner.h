#pragma once

// Runs a model on one signal off the audio thread: every input channel gets the signal, and the
// first output channel is the result. A model with several channels is never handed fewer
// channel pointers than it reads or writes. When the rig would run the model through rate
// converters at this host rate, so does the runner, with the same converters: a model's measured
// level then does not depend on the host's rate.

#include <memory>
#include <vector>

namespace nam
{
class DSP;
}

namespace rigforge
{
class LanczosResampler;
}

namespace rigforge::autolevel
{
class MonoModelRunner
{
public:
    /** Sizes the buffers for `model` and host blocks of up to `blockSize` frames at `hostRate`. */
    MonoModelRunner (nam::DSP& model, int blockSize, double hostRate);
    ~MonoModelRunner();

    /** Processes `n` host-rate frames (at most the block size) of `input`; returns the first
        output channel at the host rate. */
    const double* process (const double* input, int n);

    bool isConverting() const noexcept { return toModelRate != nullptr; }

private:
    /** Runs the model on the first `n` frames of the input buffer into the output buffers. */
    void runModel (int n);
    const double* processConverted (const double* input, int n);

    nam::DSP& model;
    std::vector<double> input;
    std::vector<std::vector<double>> outputs;
    std::vector<double*> inputPointers, outputPointers;
    std::unique_ptr<LanczosResampler> toModelRate, toHostRate;
    std::vector<double> hostOutput;
    int hostBlockSize = 0;
};
} // namespace rigforge::autolevel
