#pragma once

// Loading the built VST3 plug-in through JUCE's VST3 hosting, playing blocks through it as a
// host's audio thread does, and the in-process reference from rigforge-render.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

#include "support/Signals.h"

namespace rigforge::test
{
inline constexpr double kHostRate = 48000.0;
inline constexpr int kHostBlock = 256;

/** The bundle under test: the build tree's, or the one RIGFORGE_TEST_VST3_BUNDLE names (the package
    check points it at the bundle unpacked from the .deb). */
juce::String vst3BundlePath();

/** The rigforge-render that makes the references: the build tree's, or RIGFORGE_TEST_RENDER. */
juce::String renderToolPath();

/** The plug-in from vst3BundlePath(); null when it does not load. */
std::unique_ptr<juce::AudioPluginInstance> loadRigforgeVst3();

/** Runs the message loop (the plug-in's timers run on it) for `milliseconds`. */
void pump (int milliseconds);

/** Waits (running the message loop) until a new instance's default model is loaded and playing
    and its scene has settled; false after 30 s. (Its saved state marks the model as the default
    one only once the model is in place.) */
bool waitForDefaultModel (juce::AudioPluginInstance& plugin);

/** Prepares for kHostRate and kHostBlock with the stereo buses enabled. */
void prepare (juce::AudioPluginInstance& plugin);

/** A MIDI message and the sample of the phrase it arrives at. */
struct TimedMidi
{
    int sample = 0;
    juce::MidiMessage message;
};

/** Plays a mono phrase (on both input channels) through a prepared plug-in, block by block; each
    block's MIDI buffer carries the messages that fall in it, at their place in the block. */
juce::AudioBuffer<float> playPrepared (juce::AudioPluginInstance& plugin, const std::vector<float>& phrase,
                                       const std::vector<TimedMidi>& midi = {});

/** prepare and playPrepared. */
juce::AudioBuffer<float> play (juce::AudioPluginInstance& plugin, const std::vector<float>& phrase);

/** Writes `midi` as a Standard MIDI File whose ticks are samples at kHostRate (for --midi). */
void writeMidiFile (const juce::File& file, const std::vector<TimedMidi>& midi);

/** The same phrase through rigforge-render's in-process processor with the given rig options, in
    the same blocks; its stereo output. */
juce::AudioBuffer<float> renderInProcess (const std::vector<float>& phrase, const juce::StringArray& rigOptions);
} // namespace rigforge::test
