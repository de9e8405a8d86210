#pragma once

// Setting up the real processor for an offline render.

#include "engine/RigforgeAudioProcessor.h"

namespace rigforge::render
{
/** Mono files play through a mono input bus, stereo files through the stereo one; the output
    is always stereo. */
void configureBuses (RigforgeAudioProcessor& processor, int inputChannels);
} // namespace rigforge::render
