#pragma once

// `rigforge-render tuner`: runs the rig with the tuner on over a WAV file and prints what the
// tuner shows at every analysis moment, to check a recording's tuning.

#include "RenderTool.h"

namespace rigforge::render
{
/** `tuner --in IN.wav [--block N]` */
int runTunerCommand (Arguments args);
juce::String tunerCommandHelp();
} // namespace rigforge::render
