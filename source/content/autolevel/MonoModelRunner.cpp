/*
 * Runs a model block by block for measuring: the constructor sizes one shared input buffer, one
 * buffer per output channel and the pointer arrays once, and builds a pair of resamplers only when
 * runsConverted says so for these rates. process either copies a host block straight into the
 * model or sends it through processConverted. The returned pointer points into the runner's own
 * buffers and is only valid until the next call.
 */
#include "content/autolevel/MonoModelRunner.h"

#include <algorithm>

#include "cabinet/LanczosResampler.h"
#include "content/assets/ModelRateConversion.h"
#include "nam/DSP.h"

namespace rigforge::autolevel
{
MonoModelRunner::MonoModelRunner (nam::DSP& modelToRun, int blockSize, double hostRate)
    : model (modelToRun), hostBlockSize (std::max (1, blockSize))
{
    const double modelRate = model.expectedSampleRate();
    // The model's blocks: the host block, or its converted length plus the converter's margin.
    const auto modelBlockSize = (size_t) std::max (hostBlockSize, maximumModelBlock (modelRate, hostRate, hostBlockSize));
    input.assign (modelBlockSize, 0.0);
    outputs.assign ((size_t) std::max (1, model.outChannels()), std::vector<double> (modelBlockSize, 0.0));
    // Every input pointer is the same buffer, so each input channel the model reads sees the one
    // signal.
    inputPointers.assign ((size_t) std::max (1, model.inChannels()), input.data());
    for (auto& channel : outputs)
        outputPointers.push_back (channel.data());

    if (runsConverted (modelRate, hostRate))
    {
        LanczosResampler::buildTables();
        toModelRate = std::make_unique<LanczosResampler> (hostRate, modelRate);
        toHostRate = std::make_unique<LanczosResampler> (modelRate, hostRate);
        hostOutput.assign ((size_t) hostBlockSize, 0.0);
    }
}

MonoModelRunner::~MonoModelRunner() = default;

void MonoModelRunner::runModel (int n)
{
    model.process (inputPointers.data(), outputPointers.data(), n);
}

const double* MonoModelRunner::process (const double* samples, int n)
{
    // A count above the block size is cut to it and a negative one becomes 0, so the copy never
    // runs past the buffers.
    n = std::clamp (n, 0, hostBlockSize);
    if (isConverting())
        return processConverted (samples, n);
    // Zeroing first leaves every frame past `n` silent, so a short block never carries stale
    // samples from the one before.
    std::fill (input.begin(), input.end(), 0.0);
    std::copy (samples, samples + n, input.begin());
    runModel (n);
    return outputs.front().data();
}

const double* MonoModelRunner::processConverted (const double* samples, int n)
{
    // As the rig's model slot does: the host block into the model's rate, the model, and back;
    // what the converter cannot deliver yet is silence.
    toModelRate->push (samples, n);
    // The pull is bounded by the input buffer, which the constructor sized for the largest
    // converted block.
    const int modelSamples = toModelRate->pull (input.data(), (int) input.size());
    if (modelSamples > 0)
    {
        runModel (modelSamples);
        toHostRate->push (outputs.front().data(), modelSamples);
    }
    const int delivered = toHostRate->pull (hostOutput.data(), n);
    // Example: with a 64-frame buffer and 60 frames delivered, frames 60 to 63 are set to 0.
    std::fill (hostOutput.begin() + delivered, hostOutput.end(), 0.0);
    toModelRate->rebase();
    toHostRate->rebase();
    return hostOutput.data();
}
} // namespace rigforge::autolevel
