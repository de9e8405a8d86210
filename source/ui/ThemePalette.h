#pragma once

// The window's theme colours: every control that uses one of them takes it from here.

#include <juce_graphics/juce_graphics.h>

namespace rigforge::palette
{
inline const juce::Colour comboBackground { 0xff141b2c };
inline const juce::Colour outline { 0xff3a4a68 };
inline const juce::Colour textPrimary { 0xffc4d0e8 };
inline const juce::Colour textMuted { 0xff6e7d9e };
inline const juce::Colour menuBackground { 0xff0e1320 };
inline const juce::Colour menuHighlight { 0xff1e2d48 };
inline const juce::Colour accent { 0xff6ab8f5 };
} // namespace rigforge::palette
