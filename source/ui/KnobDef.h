#pragma once

// One knob of a pedal panel: the parameter it turns and the name printed under it.

#include <juce_core/juce_core.h>

namespace rigforge
{
struct KnobDef
{
    juce::String parameterId;
    juce::String label;
};
} // namespace rigforge
