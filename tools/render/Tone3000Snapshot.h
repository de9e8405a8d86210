#pragma once

// What `snapshot` draws of the online library instead of the main window: a results window filled
// from a search against a service (run right away, since this is a tool), or the search prompt.

#include "RenderTool.h"
#include "engine/RigforgeAudioProcessor.h"

namespace rigforge::render
{
struct Tone3000SnapshotOptions
{
    bool searchGiven = false;
    bool promptGiven = false; // --search-prompt
    juce::String search;
    juce::String service;
    juce::String token;

    bool wanted() const noexcept { return searchGiven || promptGiven; }
};

/** Takes `option` (and its value) when it is one of the online library's snapshot options. */
bool parseTone3000SnapshotOption (const juce::String& option, Arguments& args, Tone3000SnapshotOptions& options);

/** Checks the options fit together; a ToolError otherwise. */
void checkTone3000SnapshotOptions (const Tone3000SnapshotOptions& options);

/** The results window (or the search prompt) at 1:1 pixels; a failed search, or a prompt
    without an X display, is a ToolError. */
juce::Image drawTone3000Snapshot (RigforgeAudioProcessor& processor, const Tone3000SnapshotOptions& options);

juce::String tone3000SnapshotHelp();
} // namespace rigforge::render
