#pragma once

// Where the bundled default model is found: beside the application in an installed or bundled
// layout, in the build tree, or in the source tree.

#include <juce_core/juce_core.h>

namespace rigforge
{
inline constexpr const char* kDefaultModelFileName = "Duzerarazi Zarav.nam";

/** The places looked at, in order; the first one that exists as a file wins. */
juce::Array<juce::File> defaultModelCandidates();

/** The first candidate that exists as a file, or the first candidate (which does not exist). */
juce::File getDefaultModelFile();
} // namespace rigforge
