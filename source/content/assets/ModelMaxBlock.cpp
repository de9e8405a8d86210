#include "content/assets/ModelMaxBlock.h"

#include <cmath>

namespace rigforge
{
namespace
{
constexpr double kUnknownModelRate = -1.0;
constexpr double kSameRateToleranceHz = 0.5;
} // namespace

int maximumModelBlock (double modelRate, double hostRate, int hostBlockSize) noexcept
{
    if (modelRate == kUnknownModelRate || std::abs (modelRate - hostRate) <= kSameRateToleranceHz)
        return hostBlockSize;
    const double ratio = modelRate / hostRate;
    // Above the largest ratio the model is not converted, so the host block is all it sees; this
    // also keeps an absurd rate in a model file from asking for a huge buffer.
    if (! std::isfinite (ratio) || ratio <= 1.0 || ratio > kMaximumResampleRatio)
        return hostBlockSize;
    return (int) std::ceil (hostBlockSize * ratio) + kResamplerMarginFrames;
}
} // namespace rigforge
