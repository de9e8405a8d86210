#include "content/assets/ModelRateConversion.h"

#include <cmath>

namespace rigforge
{
bool runsConverted (double modelRate, double hostRate) noexcept
{
    if (modelRate == kUnknownModelRate || std::abs (modelRate - hostRate) <= kSameRateToleranceHz)
        return false;
    // A rate in a model file may be absurd; beyond the largest ratio the model is not converted.
    const double ratio = modelRate / hostRate;
    if (! std::isfinite (ratio) || ratio <= 0.0 || ratio > kMaximumResampleRatio)
        return false;
    return modelRate >= kLowestConvertibleRate && hostRate >= kLowestConvertibleRate;
}

int maximumModelBlock (double modelRate, double hostRate, int hostBlockSize) noexcept
{
    // A model converted to a lower rate sees fewer frames than the host block.
    const double ratio = modelRate / hostRate;
    if (! runsConverted (modelRate, hostRate) || ratio <= 1.0)
        return hostBlockSize;
    return (int) std::ceil (hostBlockSize * ratio) + kResamplerMarginFrames;
}
} // namespace rigforge
