#pragma once

// `rigforge-render library local`: what the Library window lists, as JSON, for scripts and tests.

#include "RenderTool.h"

namespace rigforge::render
{
/** `library local [--library DIR] [--model FILE]` */
int runLibraryLocalCommand (Arguments args);
juce::String libraryLocalCommandHelp();
} // namespace rigforge::render
