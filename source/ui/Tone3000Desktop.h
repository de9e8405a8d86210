#pragma once

// What the header bar's Tone3000 menu does on the desktop: the pop-up menu, the search prompt,
// message boxes and result windows. The system's versions open real windows; tests replace them
// to see what would open and to answer without a display.

#include <functional>
#include <vector>

#include "ui/SettingsMenu.h"
#include "ui/Tone3000ResultsWindow.h"
#include "ui/Tone3000SearchPrompt.h"

namespace rigforge
{
struct Tone3000Desktop
{
    /** Shows the menu on the anchor, then calls back with the chosen id (0 when dismissed). */
    std::function<void (const std::vector<SettingsMenuItem>& items, juce::Component& anchor, std::function<void (int)> chosen)>
        showMenu;
    std::function<void (const Tone3000SearchPromptContent& content, Tone3000SearchPromptCallback callback)> showSearchPrompt;
    std::function<void (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text)> showMessage;
    std::function<void (juce::Component* anchor, Tone3000ResultsWindowContent content)> openResultsWindow;

    /** Real windows: an asynchronous pop-up menu, alert windows and the results dialog. */
    static Tone3000Desktop system();
};
} // namespace rigforge
