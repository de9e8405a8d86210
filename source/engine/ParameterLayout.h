#pragma once

// The processor's parameter objects, built from the parameter table in host order.

#include <juce_audio_processors/juce_audio_processors.h>

namespace rigforge
{
juce::AudioProcessorValueTreeState::ParameterLayout buildParameterLayout();
} // namespace rigforge
