#pragma once

#include "RenderTool.h"

namespace rigforge::render
{
/** Runs the whole rig over a WAV file: `--in IN.wav --out OUT.wav [--block N] [--set ID=VALUE ...]`. */
int runChainCommand (Arguments args);
juce::String chainCommandHelp();
} // namespace rigforge::render
