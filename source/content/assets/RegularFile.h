#pragma once

// Which paths levelling reads: full paths of regular files. A folder, a pipe or a device is never
// opened, so that reading one can neither fail strangely nor block the thread for ever.

#include <juce_core/juce_core.h>

namespace rigforge::autolevel
{
bool isRegularFile (const juce::String& path);
} // namespace rigforge::autolevel
