#pragma once

// The console lines the rig writes while debug logging is on: each goes to standard error and
// then to standard output, each followed by a newline and flushed.

#include <juce_core/juce_core.h>

namespace rigforge
{
void writeDebugLine (const juce::String& line);
} // namespace rigforge
