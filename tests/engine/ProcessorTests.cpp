/*
 * Checks the processor's fixed host-facing answers: which bus layouts it accepts, the buses it
 * starts with, its single program that cannot change, and its MIDI, tail and editor flags. Each
 * test builds its own processor from the isolated options, so no test depends on state left by
 * another.
 */
#include <gtest/gtest.h>

#include "engine/RigforgeAudioProcessor.h"

namespace
{
using juce::AudioChannelSet;

// One row of the layout table: one input bus, one output bus, the answer checkBusesLayoutSupported
// must give, and a name that labels a failing row.
struct LayoutCase
{
    const char* name;
    AudioChannelSet input, output;
    bool supported;
};

TEST (Processor, AcceptsMonoOrStereoOnEachSideOnly)
{
    RigforgeAudioProcessor processor (rigforge::ProcessorOptions::isolated());
    const LayoutCase cases[] = {
        { "stereo in, stereo out", AudioChannelSet::stereo(), AudioChannelSet::stereo(), true },
        { "mono in, stereo out", AudioChannelSet::mono(), AudioChannelSet::stereo(), true },
        { "stereo in, mono out", AudioChannelSet::stereo(), AudioChannelSet::mono(), true },
        { "mono in, mono out", AudioChannelSet::mono(), AudioChannelSet::mono(), true },
        { "disabled input", AudioChannelSet::disabled(), AudioChannelSet::stereo(), false },
        { "quad input", AudioChannelSet::quadraphonic(), AudioChannelSet::stereo(), false },
        { "5.1 output", AudioChannelSet::stereo(), AudioChannelSet::create5point1(), false },
        { "disabled output", AudioChannelSet::stereo(), AudioChannelSet::disabled(), false },
    };
    // Each row builds a fresh layout with exactly one bus per side, so no row's buses carry over
    // into the next.
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.supported) << c.name;
    }
}

TEST (Processor, StartsWithStereoBusesNamedInputAndOutput)
{
    RigforgeAudioProcessor processor (rigforge::ProcessorOptions::isolated());
    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}

TEST (Processor, HasOneProgramThatCannotChangeAndTakesMidi)
{
    RigforgeAudioProcessor processor (rigforge::ProcessorOptions::isolated());
    EXPECT_EQ (processor.getName(), "Rigforge");
    EXPECT_EQ (processor.getNumPrograms(), 1);
    // Selecting a program that does not exist and renaming the only one must both be ignored: the
    // current program stays 0 and its name stays empty.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_TRUE (processor.getProgramName (0).isEmpty());
    EXPECT_TRUE (processor.acceptsMidi()); // Program Change selects scenes; the host's programs stay one
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.hasEditor());
}

} // namespace
