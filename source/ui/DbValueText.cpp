/*
 * Snaps values near zero to exactly 0, so -0.04 reads "0.0 dB" and 0.06 reads "+0.1 dB".
 */
#include "ui/DbValueText.h"

namespace rigforge
{
juce::String formatDbValue (float decibels)
{
    constexpr float kZeroWindow = 0.05f;
    const float value = std::abs (decibels) < kZeroWindow ? 0.0f : decibels;
    return (value > 0.0f ? "+" : "") + juce::String (value, 1) + " dB";
}
} // namespace rigforge
