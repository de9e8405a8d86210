/*
 * Binds each parameter-table entry to its raw value pointer once, then copies every value into its
 * ChainParameters field at each block.
 */
#include "engine/ChainParameters.h"

namespace rigforge
{
ChainParameterReader::ChainParameterReader (juce::AudioProcessorValueTreeState& tree)
{
    for (size_t i = 0; i < kParameterTable.size(); ++i)
    {
        sources[i] = tree.getRawParameterValue (kParameterTable[i].id);
        jassert (sources[i] != nullptr);
    }
}

void ChainParameterReader::read (ChainParameters& into) const noexcept
{
    // Relaxed loads are enough, since each value is read once with no ordering between parameters.
    for (size_t i = 0; i < kParameterTable.size(); ++i)
        into.*(kParameterTable[i].field) = sources[i]->load (std::memory_order_relaxed);
}
} // namespace rigforge
