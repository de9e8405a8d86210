#pragma once

// The file name a downloaded model is stored under: a safe base name from its title and model
// name or size, then a hash of its download address, so the same model always maps to the same
// file and a second download reuses it.

#include "online/Tone3000Records.h"

namespace rigforge
{
/** Title, "-", then the model name (when it differs from the title) or the size; trimmed. */
juce::String tone3000DownloadBaseText (const Tone3000ModelInfo& model);
/** Letters and digits of any script kept; runs of spaces, hyphens and underscores become one "-";
    everything else dropped; no "-" at either end; "tone3000-model" when nothing is left. */
juce::String tone3000SafeBaseName (const juce::String& baseText);
/** hash = hash * 31 + code point over the address, modulo 2^32, in lower-case hex. */
juce::String tone3000AddressHash (const juce::String& modelUrl);
/** base name + "-" + hash + ".nam" */
juce::String tone3000DownloadFileName (const Tone3000ModelInfo& model);
/** The trimmed title (or "Tone3000 model"), with " - " and the model name when it differs. */
juce::String tone3000DisplayName (const Tone3000ModelInfo& model);
} // namespace rigforge
