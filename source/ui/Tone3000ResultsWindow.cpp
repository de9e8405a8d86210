/*
 * Turns a content bundle into a results component and opens it in a resizable dialog that is
 * centred on the anchor's top-level window. The bundle's vectors and callbacks are moved into the
 * component. The dialog options take ownership of the component. The launch then runs
 * asynchronously and the window is resized and recentred.
 */
#include "ui/Tone3000ResultsWindow.h"

namespace rigforge
{
using namespace tone3000window;

std::unique_ptr<Tone3000ResultsComponent> makeTone3000ResultsComponent (Tone3000ResultsWindowContent c)
{
    return std::make_unique<Tone3000ResultsComponent> (c.title, std::move (c.models), std::move (c.groups), c.countNoun,
                                                       std::move (c.choice), std::move (c.nextPageFetcher),
                                                       std::move (c.firstPageFetcher), c.hasMore, c.nextPage, c.selectedKey,
                                                       std::move (c.resultsChanged), std::move (c.selectionChanged),
                                                       std::move (c.newSearch));
}

static juce::Component* topLevelOf (juce::Component* anchor)
{
    // A null anchor gives null, and the dialog is then centred on the screen.
    return anchor != nullptr ? anchor->getTopLevelComponent() : nullptr;
}

void fillTone3000ResultsWindowOptions (juce::DialogWindow::LaunchOptions& options, juce::Component* anchor,
                                       Tone3000ResultsWindowContent content)
{
    options.dialogTitle = content.title;
    options.dialogBackgroundColour = juce::Colour (kBackground);
    // Released from the unique_ptr because the options' content now owns and deletes the
    // component.
    options.content.setOwned (makeTone3000ResultsComponent (std::move (content)).release());
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = false;
    options.resizable = true;
    options.useBottomRightCornerResizer = false;
    options.componentToCentreAround = topLevelOf (anchor);
}

juce::DialogWindow* launchTone3000ResultsWindow (juce::Component* anchor, Tone3000ResultsWindowContent content)
{
    juce::DialogWindow::LaunchOptions options;
    fillTone3000ResultsWindowOptions (options, anchor, std::move (content));
    auto* window = options.launchAsync();
    // Resizable by its border only, as the options ask for no corner resizer.
    window->setResizable (true, false);
    // Gives the window the default size and centres it again on the anchor's top-level window.
    window->centreAroundComponent (topLevelOf (anchor), kWidth, kHeight);
    return window;
}
} // namespace rigforge
