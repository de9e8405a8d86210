#pragma once

// `rigforge-render library login`: the browser login as the Tone3000 menu's "Connect to Network"
// runs it, for scripts and tests.

#include "RenderTool.h"

namespace rigforge::render
{
/** `library login [--service URL] [--save-state FILE]` */
int runLibraryLoginCommand (Arguments args);
juce::String libraryLoginCommandHelp();
} // namespace rigforge::render
