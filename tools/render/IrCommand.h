#pragma once

#include "RenderTool.h"

namespace rigforge::render
{
/** Runs only the cabinet stage: `ir FILE.wav --in IN.wav --out OUT.wav [--block N]`, or
    `ir --synthetic --in IN.wav --out OUT.wav [--block N]`. */
int runIrCommand (Arguments args);
juce::String irCommandHelp();
} // namespace rigforge::render
