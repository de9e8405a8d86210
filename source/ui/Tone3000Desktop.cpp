/*
 * Builds the real desktop: each of the four functions forwards straight to a window helper, so the
 * Tone3000 menu code calls the same members whether it runs against real windows or a test's
 * replacements.
 */
#include "ui/Tone3000Desktop.h"

#include "ui/WindowMessageBox.h"

namespace rigforge
{
Tone3000Desktop Tone3000Desktop::system()
{
    Tone3000Desktop desktop;
    desktop.showMenu = [] (const std::vector<SettingsMenuItem>& items, juce::Component& anchor, std::function<void (int)> chosen) {
        // The menu opens asynchronously and calls back later; a null chosen function is skipped,
        // so a caller may ignore the result.
        makeSettingsPopupMenu (items).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&anchor),
                                                     [chosen] (int result) { if (chosen) chosen (result); });
    };
    desktop.showSearchPrompt = [] (const Tone3000SearchPromptContent& content, Tone3000SearchPromptCallback callback) {
        showTone3000SearchPromptWindow (content, std::move (callback));
    };
    desktop.showMessage = [] (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text) {
        showWindowMessageBox (icon, title, text);
    };
    desktop.openResultsWindow = [] (juce::Component* anchor, Tone3000ResultsWindowContent content) {
        launchTone3000ResultsWindow (anchor, std::move (content));
    };
    return desktop;
}
} // namespace rigforge
