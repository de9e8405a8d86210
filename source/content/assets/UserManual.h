#pragma once

// Where the bundled user guide ("manual/index.html" in the resources) is found: beside the
// application in a bundled layout, in an installed layout, or in the source tree.

#include <juce_core/juce_core.h>

namespace rigforge
{
/** The guide's page inside a resources folder. */
juce::File userManualIn (const juce::File& resourcesFolder);

/** The first of `candidates` that exists as a file, or an empty File. */
juce::File firstExistingFile (const juce::Array<juce::File>& candidates);

/** The places looked at, in order; the first that exists as a file wins. */
juce::Array<juce::File> userManualCandidates();

/** The first candidate that exists, or an empty File when none does. */
juce::File findUserManualFile();
} // namespace rigforge
