// The window's message boxes (the Tone3000 menu's and results window's messages, the manual's
// warning) wear the window's dark look instead of JUCE's default one. An alert window puts
// itself on the desktop as it is built, so these run under a display (xvfb in CTest).

#include <gtest/gtest.h>

#include "ui/NAMLookAndFeel.h"
#include "ui/Tone3000Desktop.h"
#include "ui/Tone3000ResultsComponent.h"
#include "ui/WindowMessageBox.h"

namespace rigforge
{
namespace
{
bool haveDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

void expectWindowLook (juce::AlertWindow& box)
{
    EXPECT_NE (dynamic_cast<NAMLookAndFeel*> (&box.getLookAndFeel()), nullptr);
    EXPECT_EQ (box.findColour (juce::AlertWindow::backgroundColourId), juce::Colour (0xff1c202a));
    EXPECT_EQ (box.findColour (juce::AlertWindow::textColourId), juce::Colour (0xffc4d0e8));
    int buttons = 0;
    for (auto* child : box.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
        {
            ++buttons;
            EXPECT_EQ (button->getButtonText(), "OK");
            EXPECT_EQ (button->findColour (juce::TextButton::buttonColourId), juce::Colour (0xff2d3448));
        }
    EXPECT_EQ (buttons, 1);
}

/** The box a call put on the screen, checked and dismissed. */
void expectShownBoxHasTheWindowLook (const std::function<void()>& show)
{
    auto* modal = juce::ModalComponentManager::getInstance();
    const int before = modal->getNumModalComponents();
    show();
    ASSERT_EQ (modal->getNumModalComponents(), before + 1);
    auto* box = dynamic_cast<juce::AlertWindow*> (modal->getModalComponent (0));
    ASSERT_NE (box, nullptr);
    expectWindowLook (*box);
    box->exitModalState (0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

TEST (DisplayWindowMessageBox, HasTheWindowsLookAndOneOkButton)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no X display: an alert window puts itself on the desktop";
    auto box = makeWindowMessageBox (juce::MessageBoxIconType::WarningIcon, "Title", "Text");
    expectWindowLook (*box);
}

TEST (DisplayWindowMessageBox, TheTone3000BoxesUseIt)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no X display: an alert window puts itself on the desktop";
    expectShownBoxHasTheWindowLook ([] {
        Tone3000Desktop::system().showMessage (juce::MessageBoxIconType::InfoIcon, "Tone3000", "Please connect Tone3000 first.");
    });
    expectShownBoxHasTheWindowLook ([] {
        Tone3000ResultsDesktop::system().showMessage ("Tone3000", "No more Tone3000 results are available for this search.");
    });
}
} // namespace
} // namespace rigforge
