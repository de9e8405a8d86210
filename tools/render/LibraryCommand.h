#pragma once

// `rigforge-render library ...`: the online library's operations from the command line, through
// the same processor operations the window uses. Status messages go to standard error; a failure
// exits with code 2 and its status message.

#include "RenderTool.h"

namespace rigforge::render
{
/** `library search|featured|download ...` */
int runLibraryCommand (Arguments args);
juce::String libraryCommandHelp();
} // namespace rigforge::render
