#pragma once

// Reads the values one block works with once at the start of the block, through the parameter
// tree's raw value pointers, into a ChainParameters (see the parameter table).

#include <array>
#include <atomic>
#include <juce_audio_processors/juce_audio_processors.h>

#include "content/parameters/ParameterTable.h"

namespace rigforge
{
/** Holds the tree's raw value pointers, in table order, and copies all values into a ChainParameters. */
class ChainParameterReader
{
public:
    explicit ChainParameterReader (juce::AudioProcessorValueTreeState& tree);

    /** Reads every parameter once; lock-free and allocation-free. */
    void read (ChainParameters& into) const noexcept;

private:
    std::array<std::atomic<float>*, kNumParameters> sources {};
};
} // namespace rigforge
