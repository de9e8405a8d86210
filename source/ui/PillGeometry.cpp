#include "ui/PillGeometry.h"

namespace rigforge::pill
{
float widthFor (int componentWidth) noexcept
{
    return juce::jlimit (kMinWidth, kMaxWidth, (float) componentWidth - 6.0f);
}

juce::Rectangle<float> bounds (juce::Rectangle<int> localBounds) noexcept
{
    const auto area = localBounds.toFloat();
    const float width = widthFor (localBounds.getWidth());
    return { area.getCentreX() - width * 0.5f, area.getCentreY() - kHeight * 0.5f, width, kHeight };
}
} // namespace rigforge::pill
