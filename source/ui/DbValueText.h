#pragma once

// The text of a level read-out under a knob or fader: "+1.5 dB", "0.0 dB", "-3.0 dB".

#include <juce_core/juce_core.h>

namespace rigforge
{
/** Values within 0.05 dB of zero read "0.0 dB" (never "-0.0"); positive values carry a "+". */
juce::String formatDbValue (float decibels);
} // namespace rigforge
