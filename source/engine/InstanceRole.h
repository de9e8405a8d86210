#pragma once

// Who keeps the saved state of a processor. The standalone application keeps its own state
// files, their scene backup and the shell's settings; inside a plug-in host the host keeps the
// state with its session, so an instance there never reads or writes those files (two instances
// in one session would otherwise overwrite each other's) and starts as the application does on
// its first launch. Tools and tests (no wrapper) keep the options they ask for.

#include "engine/RigforgeAudioProcessor.h"

namespace rigforge
{
/** True for every plug-in format: VST3, LV2 and the others JUCE wraps (not the standalone shell,
    not a processor made directly by a tool or a test). */
bool hostOwnsState (juce::AudioProcessor::WrapperType wrapper) noexcept;

/** The options a processor made for `wrapper` runs with: inside a plug-in host the standalone
    state is off whatever was asked; otherwise the requested options unchanged. */
ProcessorOptions optionsForWrapper (ProcessorOptions requested, juce::AudioProcessor::WrapperType wrapper);
} // namespace rigforge
