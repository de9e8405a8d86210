#pragma once

// The texts the results browser shows for a model or a tone: list lines cut to a number of
// characters, a model's display title and variant label, and a tone's one-line summary.

#include <juce_core/juce_core.h>

#include "online/Tone3000Records.h"

namespace rigforge
{
/** One line: line breaks and tabs become spaces, runs of spaces collapse, trimmed; longer than
    `limit` characters (not bytes): its first `limit` - 3 characters, end-trimmed, then "...". */
juce::String fitTone3000ListText (const juce::String& text, int limit);

/** The title ("Featured Model" when empty), then " - " and the model name when it says more. */
juce::String tone3000DisplayTitle (const Tone3000ModelInfo& model);

/** What tells one variant of a tone from another: its size label and its own name, else its title. */
juce::String tone3000VariantLabel (const Tone3000ModelInfo& model);

/** Creator, gear, sizes, number of models, counts and makes (or tags), joined with "  |  ". */
juce::String tone3000MetaLine (const Tone3000ResultGroupInfo& group);
} // namespace rigforge
