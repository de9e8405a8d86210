#pragma once

#include "RenderTool.h"

namespace rigforge::render
{
/** Draws the rig's window, as set up by the whole-rig options and after playing an optional
    recording, into a PNG: `snapshot --out FILE.png [--in IN.wav] [--block N] [rig options]`. */
int runSnapshotCommand (Arguments args);
juce::String snapshotCommandHelp();
} // namespace rigforge::render
