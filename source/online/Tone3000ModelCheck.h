#pragma once

// Whether a downloaded file is a model the engine builds. A service can answer 200 with an HTML or
// text error page; kept under the model's final name, such a page would be "reused" by every later
// download of the same address and fail to load each time.

#include <juce_core/juce_core.h>

namespace rigforge
{
/** Empty when `file` reads and builds as an amplifier model; otherwise why not, for the player:
    the start of the answer when it is text (an error page says what went wrong), else the
    engine's reason. */
juce::String tone3000ModelProblem (const juce::File& file);
} // namespace rigforge
