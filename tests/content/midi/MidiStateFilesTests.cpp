// The standalone application keeps MIDI bindings and the MIDI channel in its state files, as it
// keeps every other setting: a binding made by hand or by learn, and a channel, survive a restart.

#include <gtest/gtest.h>

#include "content/ContentTestSupport.h"
#include "content/parameters/ParameterIds.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
TEST (MidiStateFiles, bindingsLearnedOrMadeAndTheChannelSurviveARestart)
{
    TemporaryFolder folder;
    const auto settings = folder.file ("Rigforge.settings");
    {
        auto processor = makeStatefulProcessor (folder.path(), settings);
        processor->bindMidiCc (7, *MidiTarget::forParameterId (ParamIDs::output));
        processor->setMidiChannel (12);
        processor->learnMidiCc (MidiTarget::action (MidiAction::tapTempo));
        processor->prepareToPlay (48000.0, 64);
        juce::AudioBuffer<float> audio (2, 64);
        audio.clear();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (12, 99, 127), 10);
        processor->processBlock (audio, midi);
        tick (*processor); // takes the learned CC and saves, as the timer does
    }
    auto restarted = makeStatefulProcessor (folder.path(), settings);
    EXPECT_EQ (restarted->getMidiChannel(), 12);
    const auto& bindings = restarted->getMidiBindings();
    ASSERT_EQ (bindings.all().size(), 2u);
    EXPECT_EQ (bindings.find (*MidiTarget::forParameterId (ParamIDs::output))->controller, 7);
    EXPECT_EQ (bindings.find (MidiTarget::action (MidiAction::tapTempo))->controller, 99);
}
} // namespace
