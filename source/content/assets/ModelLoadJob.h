#pragma once

// The amplifier model's load thread: from a file (or bookmark) to a model playing on the audio
// thread, with the cabinet chosen for it, its auto-level gain and its status message.

#include "content/assets/AssetServices.h"

namespace rigforge
{
/** Runs on the model slot's thread; touches shared state only under the state lock. */
void runModelLoad (AssetServices& services, LoadRequest request);

/** " (Model cal +1.2 dB)" for a measured level, " (Auto level -3.0 dB)" for a level from the
    file's metadata alone, nothing when neither exists. */
juce::String autoLevelSuffix (const AutoLevelResult& result);
} // namespace rigforge
