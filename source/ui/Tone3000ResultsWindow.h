#pragma once

// A Tone3000 results window: everything its results browser is made from, kept together so the
// header bar can hand it to the desktop (or a test can look at it), and the dialog window that
// shows it.

#include <memory>

#include "ui/Tone3000ResultsComponent.h"

namespace rigforge
{
struct Tone3000ResultsWindowContent
{
    juce::String title;
    std::vector<Tone3000ModelInfo> models;
    std::vector<Tone3000ResultGroupInfo> groups;
    juce::String countNoun;
    Tone3000ResultsComponent::ChoiceCallback choice;
    Tone3000ResultsComponent::Fetcher nextPageFetcher;
    Tone3000ResultsComponent::Fetcher firstPageFetcher;
    bool hasMore = false;
    int nextPage = 2;
    juce::String selectedKey;
    Tone3000ResultsComponent::ResultsChangedCallback resultsChanged;
    Tone3000ResultsComponent::SelectionChangedCallback selectionChanged;
    Tone3000ResultsComponent::NewSearchCallback newSearch;
};

namespace tone3000window
{
inline constexpr juce::uint32 kBackground = 0xff0e1218;
inline constexpr int kWidth = 920, kHeight = 560;
} // namespace tone3000window

/** The results browser the content describes (its first-page fetch, if any, starts at once). */
std::unique_ptr<Tone3000ResultsComponent> makeTone3000ResultsComponent (Tone3000ResultsWindowContent content);

/** The dialog's options: title, background, owned content, Escape closes it, JUCE's own title
    bar, resizable without the corner resizer, centred on the anchor's top-level component. */
void fillTone3000ResultsWindowOptions (juce::DialogWindow::LaunchOptions& options, juce::Component* anchor,
                                       Tone3000ResultsWindowContent content);

/** Launches the window modally without blocking; it deletes itself when it closes. */
juce::DialogWindow* launchTone3000ResultsWindow (juce::Component* anchor, Tone3000ResultsWindowContent content);
} // namespace rigforge
