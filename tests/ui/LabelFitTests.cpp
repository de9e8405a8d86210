// Every text the main window shows fits its place with the window's sans-serif face at the sizes
// the window uses: labels inside their bounds, button texts inside their buttons, pill labels
// inside their pills. JUCE draws a line that is slightly too long narrowed to fit; up to 5 % of
// narrowing cannot be seen, more can. A face with wider glyphs, or a longer text, fails here
// before a player sees a squeezed or clipped word.

#include <functional>
#include <optional>
#include <typeinfo>

#include <gtest/gtest.h>

#include "engine/RigforgeAudioProcessor.h"
#include "support/UiTestSupport.h"
#include "ui/AboutDialog.h"
#include "ui/HeaderPillButton.h"
#include "ui/HeaderPillLook.h"
#include "ui/HeaderPillToggle.h"
#include "ui/StompButton.h"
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

bool isPillOrButton (juce::Component& component)
{
    return dynamic_cast<HeaderPillToggle*> (&component) != nullptr || dynamic_cast<HeaderPillButton*> (&component) != nullptr
           || dynamic_cast<StompButton*> (&component) != nullptr || dynamic_cast<juce::Button*> (&component) != nullptr;
}

/** Whether the component and every parent up to `window` are visible (the window itself is off
    the desktop in a test, so JUCE's isShowing() would say no). */
bool visibleWithin (juce::Component& component, juce::Component& window)
{
    for (auto* c = &component; c != nullptr && c != &window; c = c->getParentComponent())
        if (! c->isVisible())
            return false;
    return true;
}

/** A pill's label, if the component is a header pill of either kind. */
std::optional<juce::String> pillLabel (juce::Component& component)
{
    if (auto* toggle = dynamic_cast<HeaderPillToggle*> (&component))
        return toggle->getLabel();
    if (auto* button = dynamic_cast<HeaderPillButton*> (&component))
        return button->getLabel();
    return std::nullopt;
}

/** Every visible pill and button of `window`: nothing of it is drawn outside its bounds, where
    its parent would clip it, and a pill's label keeps clear of the pill's round ends (6 pixels
    at each end, at the size the pill draws it). Returns how many it checked. */
int checkPillsAndButtonsIn (juce::Component& window)
{
    int checked = 0;
    forEachDescendant (window, [&] (juce::Component& component) {
        if (! visibleWithin (component, window) || component.getBounds().isEmpty() || ! isPillOrButton (component))
            return;
        ++checked;
        const auto name = juce::String (typeid (component).name()) + " " + component.getBounds().toString();
        EXPECT_EQ (test::pixelsPaintedOutside (component), 0) << name;
        if (const auto label = pillLabel (component))
        {
            const auto shape = pill::fittedBounds (component.getLocalBounds());
            const auto font = HeaderPillLook::labelFont (*label, shape);
            EXPECT_LE (font.getStringWidthFloat (*label), shape.getWidth() - 12.0f) << *label << " in " << name;
        }
    });
    return checked;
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

TEST (MainWindowText, EveryPillAndButtonIsDrawnWholeWithItsLabelClearOfItsEnds)
{
    RigforgeAudioProcessor processor (ProcessorOptions::isolated());
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto* window = dynamic_cast<RigforgeAudioProcessorEditor*> (editor.get());
    ASSERT_NE (window, nullptr);
    window->setQuickStartVisible (true, false);

    // The header's buttons and cog, the voicing and IR-voice pills, the bottom pills, the nine
    // footswitches, the scene and EQ buttons and the Quick Start's buttons and close cross.
    EXPECT_GT (checkPillsAndButtonsIn (*window), 30);
    EXPECT_EQ (test::pixelsPaintedOutside (window->getQuickStartClose()), 0);
    EXPECT_EQ (test::pixelsPaintedOutside (window->getHeaderBar().getSettingsButton()), 0);
}

TEST (AboutBoxText, ItsCloseCrossIsDrawnWhole)
{
    AboutDialogComponent about;
    about.setSize (AboutDialogComponent::kWidth, AboutDialogComponent::kHeight);
    EXPECT_EQ (test::pixelsPaintedOutside (about.getCloseButton()), 0);
    EXPECT_LE (HeaderPillLook::labelFont (about.getCloseButton().getLabel(), pill::fittedBounds (about.getCloseButton().getLocalBounds()))
                   .getStringWidthFloat (about.getCloseButton().getLabel()),
               pill::fittedBounds (about.getCloseButton().getLocalBounds()).getWidth() - 12.0f);
}
} // namespace
} // namespace rigforge
