#pragma once

// `rigforge-render model`: runs one .nam model, bare (no chain, no resampling), over a WAV file.

#include "RenderTool.h"

namespace rigforge::render
{
/** `model FILE.nam --in IN.wav --out OUT.wav [--block N] [--fast-tanh]`. */
int runModelCommand (Arguments args);
juce::String modelCommandHelp();
} // namespace rigforge::render
