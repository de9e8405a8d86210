#pragma once

// Where a player finds each --set parameter in the window: the pedal panels' titles and knob
// captions, the header's knobs and pills, the EQ panel and the voicing box.

#include <juce_core/juce_core.h>

namespace rigforge::render
{
/** The window's label for a parameter ID, such as "BOOST pedal: VOL knob"; empty when the window
    has no control for it. */
juce::String windowLabelFor (const juce::String& parameterId);
} // namespace rigforge::render
