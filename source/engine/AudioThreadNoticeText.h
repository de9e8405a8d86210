#pragma once

// The message thread's side of the audio thread's notices: each becomes the console line or the
// status message it stands for, word for word as the audio thread used to write them.

#include "content/RigState.h"

namespace rigforge
{
/** Writes the waiting debug lines and sets the waiting level-matching status messages, in the
    order the audio thread posted them. Message thread (or whoever drives the blocks offline). */
void tellAudioThreadNotices (RigState& state);

juce::String inputDebugLine (const InputDebugNotice& notice);
juce::String ampDebugLine (const AmpDebugNotice& notice);
juce::String cabNamDebugLine (const CabNamDebugNotice& notice, const juce::String& cabNamFileName);
juce::String levelMatchStatus (const LevelMatchNotice& notice);
} // namespace rigforge
