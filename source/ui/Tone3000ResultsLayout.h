#pragma once

// Where the results browser's children go for a given size and state. A pure function, so tests
// check the coordinates without a display.

#include <juce_graphics/juce_graphics.h>

namespace rigforge
{
struct Tone3000ResultsLayoutInput
{
    int width = 0, height = 0;
    bool busy = false;
    bool overlay = false;       // busy with the first load and no tones yet
    bool variantsShown = true;
    int variantCount = 0;
    bool hasNewSearch = false;  // a new-search callback exists
    bool hasNextPageFetcher = false;
};

struct Tone3000ResultsLayout
{
    juce::Rectangle<int> title, summary, busyLabel, progressBar, overlayTitle, overlayText;
    juce::Rectangle<int> toneList, detailsTitle, detailsMeta, variantsLabel, variantList;
    juce::Rectangle<int> descriptionLabel, description;
    juce::Rectangle<int> loadSelected, openTonePage, newSearch, loadMore, close;
    /** The framed panels painted behind the tone list and behind the details (one panel, the
        left one, in the overlay state); the lists and texts stay inside their frames. */
    juce::Rectangle<int> leftPanel, rightPanel;
};

/** The variant list's height for `count` variants: 84 below three, 30 per row plus 4 up to 184,
    and 188 from seven on. */
int tone3000VariantListHeight (int count) noexcept;

Tone3000ResultsLayout computeTone3000ResultsLayout (const Tone3000ResultsLayoutInput& in) noexcept;
} // namespace rigforge
