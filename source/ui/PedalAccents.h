#pragma once

// Each pedal's accent colour, chosen by its switch parameter: the footswitch's lit fill.

#include <juce_graphics/juce_graphics.h>

namespace rigforge
{
/** The accent of the pedal that this switch parameter turns on; red for any other switch. */
juce::Colour pedalAccentColour (const juce::String& switchParameterId);
} // namespace rigforge
