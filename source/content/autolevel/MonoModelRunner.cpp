#include "content/autolevel/MonoModelRunner.h"

#include <algorithm>

#include "nam/DSP.h"

namespace rigforge::autolevel
{
MonoModelRunner::MonoModelRunner (nam::DSP& modelToRun, int blockSize)
    : model (modelToRun),
      input ((size_t) blockSize, 0.0),
      outputs ((size_t) std::max (1, modelToRun.outChannels()), std::vector<double> ((size_t) blockSize, 0.0))
{
    inputPointers.assign ((size_t) std::max (1, model.inChannels()), input.data());
    for (auto& channel : outputs)
        outputPointers.push_back (channel.data());
}

const double* MonoModelRunner::process (const double* samples, int n)
{
    n = std::clamp (n, 0, (int) input.size());
    std::fill (input.begin(), input.end(), 0.0);
    std::copy (samples, samples + n, input.begin());
    model.process (inputPointers.data(), outputPointers.data(), n);
    return outputs.front().data();
}
} // namespace rigforge::autolevel
