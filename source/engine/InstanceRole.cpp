/*
 * Decides whether a processor keeps the standalone saved state, based on the wrapper it was
 * created for.
 */
#include "engine/InstanceRole.h"

namespace rigforge
{
bool hostOwnsState (juce::AudioProcessor::WrapperType wrapper) noexcept
{
    return wrapper != juce::AudioProcessor::wrapperType_Undefined && wrapper != juce::AudioProcessor::wrapperType_Standalone;
}

ProcessorOptions optionsForWrapper (ProcessorOptions requested, juce::AudioProcessor::WrapperType wrapper)
{
    // Only useSavedState is ever overridden.
    if (hostOwnsState (wrapper))
        requested.useSavedState = false;
    return requested;
}
} // namespace rigforge
