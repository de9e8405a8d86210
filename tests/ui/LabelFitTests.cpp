// Every text the main window shows fits its place with the window's sans-serif face at the sizes
// the window uses: labels inside their bounds, button texts inside their buttons, pill labels
// inside their pills. JUCE draws a line that is slightly too long narrowed to fit; up to 5 % of
// narrowing cannot be seen, more can. A face with wider glyphs, or a longer text, fails here
// before a player sees a squeezed or clipped word.

#include <functional>

#include <gtest/gtest.h>

#include "engine/RigforgeAudioProcessor.h"
#include "ui/HeaderPillToggle.h"
#include "ui/PillGeometry.h"
#include "ui/RigforgeAudioProcessorEditor.h"

namespace rigforge
{
namespace
{
constexpr float kPillLabelFontHeight = 13.6f; // the header pills' bold label
constexpr float kUnseenNarrowing = 0.95f;

void forEachDescendant (juce::Component& parent, const std::function<void (juce::Component&)>& visit)
{
    for (auto* child : parent.getChildren())
    {
        visit (*child);
        forEachDescendant (*child, visit);
    }
}

struct Overflow
{
    juce::String text;
    float needed, available;
};

std::vector<Overflow> overflowsIn (juce::Component& window)
{
    std::vector<Overflow> overflows;
    auto check = [&] (const juce::String& text, float needed, float available) {
        if (text.isNotEmpty() && needed * kUnseenNarrowing > available)
            overflows.push_back ({ text, needed, available });
    };

    forEachDescendant (window, [&] (juce::Component& component) {
        if (! component.isVisible() || component.getBounds().isEmpty())
            return;
        if (auto* label = dynamic_cast<juce::Label*> (&component))
        {
            const auto font = label->getLookAndFeel().getLabelFont (*label);
            const auto border = label->getLookAndFeel().getLabelBorderSize (*label);
            check (label->getText(), font.getStringWidthFloat (label->getText()),
                   (float) (label->getWidth() - border.getLeftAndRight()));
        }
        else if (auto* button = dynamic_cast<juce::TextButton*> (&component))
        {
            const auto font = button->getLookAndFeel().getTextButtonFont (*button, button->getHeight());
            check (button->getButtonText(), font.getStringWidthFloat (button->getButtonText()), (float) button->getWidth() - 4.0f);
        }
        else if (auto* pill = dynamic_cast<HeaderPillToggle*> (&component))
        {
            const juce::Font font (kPillLabelFontHeight, juce::Font::bold);
            check (pill->getLabel(), font.getStringWidthFloat (pill->getLabel()), pill::bounds (pill->getLocalBounds()).getWidth() - 4.0f);
        }
    });
    return overflows;
}

TEST (MainWindowText, EveryLabelButtonAndPillTextFitsItsPlace)
{
    RigforgeAudioProcessor processor (ProcessorOptions::isolated());
    std::unique_ptr<juce::AudioProcessorEditor> window (processor.createEditor());
    ASSERT_NE (window, nullptr);

    int checked = 0;
    forEachDescendant (*window, [&] (juce::Component& component) {
        if (component.isVisible() && ! component.getBounds().isEmpty()
            && (dynamic_cast<juce::Label*> (&component) != nullptr || dynamic_cast<juce::TextButton*> (&component) != nullptr
                || dynamic_cast<HeaderPillToggle*> (&component) != nullptr))
            ++checked;
    });
    EXPECT_GT (checked, 40) << "the window's texts were not found";

    for (const auto& overflow : overflowsIn (*window))
        ADD_FAILURE() << "\"" << overflow.text << "\" needs " << overflow.needed << " px, has " << overflow.available;
}
} // namespace
} // namespace rigforge
