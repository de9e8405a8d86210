#pragma once

// The built-in cabinet response used when no impulse-response file is chosen: a unit impulse
// through five fixed filters (a guitar speaker's band limits and colour), windowed to 2048 samples
// at 48 kHz.

#include <memory>
#include <vector>

namespace rigforge
{
class IRProcessor;

/** The 2048 samples of the synthetic response at 48 kHz, peak 0.5360959. */
std::vector<float> computeSyntheticCabResponse();

/** A ready IRProcessor holding the synthetic response, prepared for the given block size and
    rate; empty if it could not be loaded. */
std::shared_ptr<IRProcessor> makeSyntheticCabIr (int blockSize, double sampleRate);
} // namespace rigforge
