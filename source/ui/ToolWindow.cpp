#include "ui/ToolWindow.h"

namespace rigforge
{
ToolWindow::ToolWindow (const juce::String& title, juce::Colour background, juce::Component* content)
    : juce::DocumentWindow (title, background, juce::DocumentWindow::closeButton, false)
{
    setUsingNativeTitleBar (false);
    setContentOwned (content, true);
}

void showToolWindow (juce::DocumentWindow& window, juce::Component* mainWindow)
{
    if (! window.isOnDesktop() && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        window.addToDesktop();
    window.setVisible (true);
    // Without a display (tests, the snapshot tool) there is no screen to centre on.
    if (! window.isOnDesktop())
        return;
    window.centreAroundComponent (mainWindow != nullptr ? mainWindow->getTopLevelComponent() : nullptr, window.getWidth(), window.getHeight());
    window.toFront (true);
}
} // namespace rigforge
