#pragma once

// `autolevel`: the auto-level computation for one model file and cabinet, as the model loader
// runs it, printed for the player.

#include "RenderTool.h"
#include "content/autolevel/ModelAutoLevel.h"

namespace rigforge::render
{
/** `autolevel FILE.nam [--ir FILE.wav | --synthetic-cab | --cab-model FILE.nam] [--rate R]
    [--block N] [--cab-trim DB]`. */
int runAutoLevelCommand (Arguments args);
juce::String autoLevelCommandHelp();

/** "Auto level: source … | meta … | meas … | final …", the line every command prints after
    levelling a model. */
juce::String describeAutoLevelForTool (const AutoLevelResult& result);
} // namespace rigforge::render
