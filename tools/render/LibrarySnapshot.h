#pragma once

// What `snapshot --library-window` draws: the "Library" window over a library folder (--library
// DIR, else the player's), once its scan has read every file.

#include "RenderTool.h"
#include "engine/RigforgeAudioProcessor.h"

namespace rigforge::render
{
struct LibrarySnapshotOptions
{
    bool window = false; // --library-window
    juce::File library;  // --library
};

/** Takes `option` (and its value) when it is one of the library snapshot options. */
bool parseLibrarySnapshotOption (const juce::String& option, Arguments& args, LibrarySnapshotOptions& options);

/** --library without --library-window, or a folder that is not there: a ToolError. */
void checkLibrarySnapshotOptions (const LibrarySnapshotOptions& options);

/** The processor's options for the snapshot: the library folders in DIR for the Library window,
    none otherwise (the other pictures touch no folder of the player's). */
ProcessorOptions snapshotProcessorOptions (const LibrarySnapshotOptions& options);

/** The "Library" window, title bar included, at 1:1 pixels, after the scan has ended. */
juce::Image drawLibraryWindow (RigforgeAudioProcessor& processor);

juce::String librarySnapshotHelp();
} // namespace rigforge::render
