/*
 * Gives the auto-level entry points fixed answers: default metadata, never a high-gain model, no
 * measured level, a default result and no logging. Only formatGainDb computes anything from its
 * input.
 */
#include "content/ModelAutoLevel.h"

namespace rigforge
{
ModelMetadata readModelMetadata (const juce::String&)
{
    return {};
}

bool isHighGainModel (const ModelMetadata&)
{
    return false;
}

std::optional<float> measureModelLevel (double, nam::DSP&, const juce::String&, const juce::String&, int,
                                        const std::vector<float>*, float)
{
    return std::nullopt;
}

AutoLevelResult computeAutoLevel (double, nam::DSP&, const juce::String&, const juce::String&, const juce::String&,
                                  int, const std::vector<float>*, float)
{
    return {};
}

juce::String formatGainDb (float value)
{
    // A plus sign is added for zero and above, since negatives carry their own: 2.0 gives "+2.0
    // dB", 0 gives "+0.0 dB", -1.5 gives "-1.5 dB".
    return (value >= 0.0f ? "+" : "") + juce::String (value, 1) + " dB";
}

void logAutoLevel (const juce::String&, const AutoLevelResult&, int, bool) {}
} // namespace rigforge
