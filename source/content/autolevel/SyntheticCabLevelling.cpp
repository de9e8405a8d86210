/*
 * Scales the synthetic cabinet response by one over the square root of its energy, so its sum of
 * squares becomes 1; zero or non-finite energy leaves it unscaled.
 */
#include "content/autolevel/SyntheticCabLevelling.h"

#include <cmath>

#include "cabinet/SyntheticCabIr.h"

namespace rigforge::autolevel
{
std::vector<float> syntheticCabSamplesForLevelling (int sampleRate)
{
    auto samples = computeSyntheticCabResponse ((double) sampleRate);
    double energy = 0.0;
    for (const auto sample : samples)
        energy += (double) sample * sample;
    if (energy > 0.0 && std::isfinite (energy))
    {
        const double scale = 1.0 / std::sqrt (energy);
        for (auto& sample : samples)
            sample = (float) (sample * scale);
    }
    return samples;
}
} // namespace rigforge::autolevel
