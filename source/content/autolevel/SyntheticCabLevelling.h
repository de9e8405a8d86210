#pragma once

// The synthetic cabinet as auto-level measures through it: the built-in response computed at the
// host rate and scaled to unit energy, so that it colours the phrase without changing its level
// much.

#include <vector>

namespace rigforge::autolevel
{
/** The 2048 samples at `sampleRate`, with a sum of squares of 1 (unchanged when it is 0). */
std::vector<float> syntheticCabSamplesForLevelling (int sampleRate);
} // namespace rigforge::autolevel
