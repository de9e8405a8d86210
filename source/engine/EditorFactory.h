#pragma once

// The processor's window is built by the user-interface layer, which depends on the engine and
// not the other way round: the engine only declares the function that builds it.

#include <juce_audio_processors/juce_audio_processors.h>

class RigforgeAudioProcessor;

/** A new main window for the processor (defined with the window itself). */
juce::AudioProcessorEditor* createRigforgeEditor (RigforgeAudioProcessor& processor);
