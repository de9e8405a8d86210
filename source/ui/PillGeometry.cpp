/*
 * Computes a pill's rectangle and corner radius from a component's size. bounds may spill past a
 * narrow component, while fittedBounds shrinks the pill to stay inside it.
 */
#include "ui/PillGeometry.h"

namespace rigforge::pill
{
float widthFor (int componentWidth) noexcept
{
    // For example, 60 gives 54, 30 gives 24 which is raised to 44, and 100 gives 94 which is
    // lowered to 74.
    return juce::jlimit (kMinWidth, kMaxWidth, (float) componentWidth - 6.0f);
}

juce::Rectangle<float> bounds (juce::Rectangle<int> localBounds) noexcept
{
    const auto area = localBounds.toFloat();
    const float width = widthFor (localBounds.getWidth());
    return { area.getCentreX() - width * 0.5f, area.getCentreY() - kHeight * 0.5f, width, kHeight };
}
juce::Rectangle<float> fittedBounds (juce::Rectangle<int> localBounds) noexcept
{
    const auto area = localBounds.toFloat();
    const float width = juce::jmin (widthFor (localBounds.getWidth()), area.getWidth());
    const float height = juce::jmin (kHeight, area.getHeight());
    return juce::Rectangle<float> (width, height).withCentre (area.getCentre());
}

float cornerRadiusFor (juce::Rectangle<float> pillBounds) noexcept
{
    // Capping at half of each side keeps the ends round: a fitted pill 16 pixels high gets radius
    // 8.
    return juce::jmin (kCornerRadius, pillBounds.getHeight() * 0.5f, pillBounds.getWidth() * 0.5f);
}
} // namespace rigforge::pill
