#pragma once

// The main window's background: the window fill, the framed group boxes, the TREMVERB box with
// its divider and title, and the dimming behind the tuner overlay.

#include <juce_graphics/juce_graphics.h>

#include "ui/MainWindowLayout.h"

namespace rigforge
{
struct MainWindowColours
{
    static constexpr juce::uint32 window = 0xff181a1f;
    static constexpr juce::uint32 groupFill = 0xff1c202a;
    static constexpr juce::uint32 sceneOutline = 0xcc505a6e;
    static constexpr juce::uint32 bottomBarOutline = 0xd946587a;
    static constexpr juce::uint32 irVoiceOutline = 0xcc505a6e;
    static constexpr juce::uint32 voicingOutline = 0xe6578c84;
    static constexpr juce::uint32 tremverbOutline = 0xff4b5c7a;
    static constexpr juce::uint32 tremverbDivider = 0xd93f4f6a;
    static constexpr juce::uint32 tremverbTitle = 0xffd0daee;
    static constexpr juce::uint32 tunerDim = 0x96060a12;
};

void paintMainWindow (juce::Graphics& g, juce::Rectangle<int> bounds, const MainWindowLayout& layout, bool tunerOverlayShown);
} // namespace rigforge
