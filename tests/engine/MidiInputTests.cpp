// MIDI on the audio thread: Program Change selects scenes, bound Control Changes drive controls
// and actions, learn catches the next CC, the channel filters everything, and the host, the
// scene watcher and the saved state hear of every change.

#include <gtest/gtest.h>

#include "content/parameters/ParameterIds.h"
#include "support/AllocationCounter.h"
#include "support/LockCounter.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
// Dereferences the lookup without checking it, so every caller here passes a parameter id that the
// tests treat as a bindable control.
MidiTarget target (const char* id)
{
    return *MidiTarget::forParameterId (id);
}

// Each test gets a fresh harness at 48 kHz with 128-sample blocks, plus a 128-sample silence
// buffer that matches that block size.
class Midi : public testing::Test
{
protected:
    RigforgeAudioProcessor& processor() { return harness.processor(); }
    // Reads the raw atomic that the audio thread writes, in the parameter's own units. For
    // example, output reads 24.0 at its top, while the host-facing getValue() reads 1.0 for the
    // same state.
    float value (const char* id) { return processor().getParameterTree().getRawParameterValue (id)->load(); }
    // Rounds the raw choice value to the nearest whole scene number. Scenes are counted from 1
    // while Program Change numbers start at 0, so program (1) selects scene 2.
    int scene() { return (int) std::lround (value (ParamIDs::scenePreset)); }

    /** Plays one block of silence carrying `messages` (all at its first sample unless given). */
    void play (std::initializer_list<juce::MidiMessage> messages, int position = 0)
    {
        // Every message in one call lands at the same sample position within the next block.
        for (const auto& message : messages)
            harness.nextBlockMidi().addEvent (message, position);
        // Plays exactly one block from the silence buffer. The buffer holds only 128 samples, so a
        // larger harness block size would read past it.
        harness.playBlock (silence.data(), harness.blockSize());
    }
    /** What the message thread does on its next housekeeping tick. */
    void tick() { processor().runHousekeepingTick(); }

    // The channel is 1-based and the program number is 0-based, as juce::MidiMessage takes them.
    static juce::MidiMessage program (int number, int channel = 1) { return juce::MidiMessage::programChange (channel, number); }
    static juce::MidiMessage cc (int controller, int v, int channel = 1)
    {
        return juce::MidiMessage::controllerEvent (channel, controller, v);
    }

    ProcessorHarness harness { 48000.0, 128 };
    std::vector<float> silence = std::vector<float> (128, 0.0f);
};

TEST_F (Midi, theProcessorTakesMidi)
{
    EXPECT_TRUE (processor().acceptsMidi());
    EXPECT_FALSE (processor().producesMidi());
}

// The scene's values are checked right after the one block that carried the Program Change, with
// no tick in between. So the audio thread itself must have applied them before processing the
// block.
TEST_F (Midi, programChangeSelectsTheSceneInTheBlockThatBringsIt)
{
    play ({ program (1) }); // "Secret Slap Clean"
    // Heard at once: the audio thread set the scene's values before playing the block.
    EXPECT_EQ (scene(), 2);
    EXPECT_FLOAT_EQ (value (ParamIDs::aquaDelay), 0.07f);
    EXPECT_FLOAT_EQ (value (ParamIDs::chorusOn), 1.0f);
    EXPECT_FLOAT_EQ (value (ParamIDs::eqPreset), 2.0f);
    EXPECT_FLOAT_EQ (value (ParamIDs::eqHighMid), 2.0f); // its EQ preset, "Dance Edge"

    // The same rig as the scene selector makes it.
    ProcessorHarness selected;
    selected.processor().setScenePreset (2);
    // Both rigs run their watchers or ticks six times before the exact comparison below, so
    // follow-up work on either side has had every chance to run.
    for (int run = 0; run < 6; ++run)
        selected.processor().runSceneWatchers();
    for (int run = 0; run < 6; ++run)
        tick();
    // Compared with EXPECT_EQ, not a tolerance. The MIDI path must leave bit-identical values to
    // those the scene selector sets.
    for (const auto& parameter : kParameterTable)
        EXPECT_EQ (value (parameter.id), selected.processor().getParameterTree().getRawParameterValue (parameter.id)->load())
            << parameter.id;
    EXPECT_EQ (processor().getCurrentScene(), 2);
}

TEST_F (Midi, programsBeyondTheScenesAndEmptyUserSlotsAreIgnored)
{
    // Program 3 selects scene 4. Scenes 1 to 6 are factory scenes and 7 to 14 are user slots, so
    // programs 6 to 13 map to user scenes 1 to 8.
    play ({ program (3) });
    ASSERT_EQ (scene(), 4);
    play ({ program (14) }); // no scene 15
    EXPECT_EQ (scene(), 4);

    play ({ program (6) }); // user scene 1, empty
    EXPECT_EQ (scene(), 4);
    // The status text appears only after a housekeeping tick, so the audio thread hands the
    // "empty" report to the message thread rather than setting it itself.
    tick();
    EXPECT_EQ (processor().getStatusMessage(), "User Scene 1 is empty");

    play ({ program (13) });
    tick();
    EXPECT_EQ (processor().getStatusMessage(), "User Scene 8 is empty");
}

TEST_F (Midi, programChangeSelectsASavedUserScene)
{
    processor().setScenePreset (9); // user scene 3
    processor().runSceneWatchers();
    processor().setParameterValue (ParamIDs::bbGain, 0.77f);
    processor().setParameterValue (ParamIDs::klonOn, 1.0f);
    processor().saveCurrentUserScene();
    // Switching to scene 1 first moves bbGain away from 0.77, as the assert confirms. This proves
    // that the later Program Change 8 (scene 9, user scene 3) really restores the saved values.
    play ({ program (0) });
    ASSERT_EQ (scene(), 1);
    ASSERT_NE (value (ParamIDs::bbGain), 0.77f);

    play ({ program (8) });
    EXPECT_EQ (scene(), 9);
    EXPECT_FLOAT_EQ (value (ParamIDs::bbGain), 0.77f);
    EXPECT_FLOAT_EQ (value (ParamIDs::klonOn), 1.0f);
}

TEST_F (Midi, theChannelSettingFiltersEveryMessage)
{
    processor().bindMidiCc (7, target (ParamIDs::output));
    const struct
    {
        int setting, channel;
        bool heard;
    } cases[] = { { 0, 1, true }, { 0, 16, true }, { 3, 3, true }, { 3, 1, false }, { 16, 16, true }, { 16, 15, false } };
    for (const auto& c : cases)
    {
        processor().setMidiChannel (c.setting);
        processor().setParameterValue (ParamIDs::output, 0.0f);
        processor().setScenePreset (0);
        play ({ program (4, c.channel), cc (7, 127, c.channel) });
        EXPECT_EQ (scene() == 5, c.heard) << c.setting << " " << c.channel;
        EXPECT_EQ (value (ParamIDs::output) == 24.0f, c.heard) << c.setting << " " << c.channel;
    }
    processor().setMidiChannel (17);
    EXPECT_EQ (processor().getMidiChannel(), 0); // out of range: Omni
}

TEST_F (Midi, aContinuousControlFollowsTheControllerOverItsRange)
{
    processor().bindMidiCc (7, target (ParamIDs::output));
    processor().bindMidiCc (7, target (ParamIDs::aquaFeedback)); // one CC, two controls
    // Output spans -24 to 24 dB over CC 0 to 127. For 64: 64/127 × 48 - 24 = 0.189, which snaps to
    // 0.19. For 32: 32/127 × 48 - 24 = -11.906, which snaps to -11.91. The same CC also drives
    // aquaFeedback over 0 to 0.8, rounded to 0.01; for example, 64 gives 0.40.
    const std::pair<int, float> cases[] = { { 0, -24.0f }, { 127, 24.0f }, { 64, 0.19f }, { 32, -11.91f } };
    for (const auto& [controllerValue, expected] : cases)
    {
        play ({ cc (7, controllerValue) });
        EXPECT_NEAR (value (ParamIDs::output), expected, 1e-5f) << controllerValue; // on the parameter's 0.01 dB steps
        EXPECT_NEAR (value (ParamIDs::aquaFeedback), std::round (0.8f * (float) controllerValue / 127.0f * 100.0f) / 100.0f, 1e-5f);
    }
    // The expected value is the last case's -11.91, so an unbound controller leaves the bound
    // control untouched.
    play ({ cc (8, 0) }); // an unbound CC does nothing
    EXPECT_NEAR (value (ParamIDs::output), -11.91f, 1e-5f);
}

// Without toggle, katanaOn follows the value: 64 and above is on, 63 and below is off. With
// toggle, bbOn flips on a press; climbing from 100 to 127 while held is no new press, and it waits
// for a drop below 64. klonOn shows that the same 127 sent again counts as a fresh press.
TEST_F (Midi, switchesFollowTheValueOrToggleOnEachPress)
{
    processor().bindMidiCc (20, target (ParamIDs::katanaOn));
    processor().bindMidiCc (21, target (ParamIDs::bbOn), true);
    processor().bindMidiCc (22, target (ParamIDs::klonOn), true);
    const struct
    {
        int controller, v;
        float katana, bb, klon;
    } steps[] = {
        { 20, 64, 1, 0, 0 },  { 20, 63, 0, 0, 0 },  { 20, 127, 1, 0, 0 },
        { 21, 127, 1, 1, 0 }, { 21, 0, 1, 1, 0 },   { 21, 100, 1, 0, 0 },   { 21, 127, 1, 0, 0 }, // held: no new press
        { 21, 10, 1, 0, 0 },  { 21, 64, 1, 1, 0 },
        { 22, 127, 1, 1, 1 }, { 22, 127, 1, 1, 0 }, { 22, 127, 1, 1, 1 }, // a controller that sends only 127
    };
    for (const auto& s : steps)
    {
        play ({ cc (s.controller, s.v) });
        EXPECT_EQ (value (ParamIDs::katanaOn), s.katana) << s.controller << "=" << s.v;
        EXPECT_EQ (value (ParamIDs::bbOn), s.bb) << s.controller << "=" << s.v;
        EXPECT_EQ (value (ParamIDs::klonOn), s.klon) << s.controller << "=" << s.v;
    }
}

TEST_F (Midi, choicesStepThroughTheirChoices)
{
    processor().bindMidiCc (30, target (ParamIDs::tremMode)); // three choices
    processor().bindMidiCc (31, target (ParamIDs::reverbMode), true);
    // Three choices split 0 to 127 into bands. Values 0 to 42 give choice 0, 43 to 85 give choice
    // 1, and 86 to 127 give choice 2.
    const std::pair<int, float> bands[] = { { 0, 0 }, { 42, 0 }, { 43, 1 }, { 85, 1 }, { 86, 2 }, { 127, 2 } };
    for (const auto& [v, expected] : bands)
    {
        play ({ cc (30, v) });
        EXPECT_EQ (value (ParamIDs::tremMode), expected) << v;
    }
    ASSERT_EQ (value (ParamIDs::reverbMode), 0.0f);
    // A toggle-bound choice steps to the next choice on each press and wraps from 2 back to 0. The
    // release value 0 sent between presses does not step.
    for (const float expected : { 1.0f, 2.0f, 0.0f })
    {
        play ({ cc (31, 127) });
        play ({ cc (31, 0) });
        EXPECT_EQ (value (ParamIDs::reverbMode), expected);
    }
}

TEST_F (Midi, theSceneBoxBoundToACcSelectsScenes)
{
    processor().bindMidiCc (40, target (ParamIDs::scenePreset));
    // In integer arithmetic, 127 × 3 / 14 is 27, and adding 5 gives 32. That value lands inside
    // the band for choice 3 of the scene box's 15 choices (0 to 14).
    play ({ cc (40, 127 * 3 / 14 + 5) }); // band 3 of 15
    EXPECT_EQ (scene(), 3);
    EXPECT_FLOAT_EQ (value (ParamIDs::bbOn), 1.0f); // "BB Edge Rhythm" was applied
}

TEST_F (Midi, nextAndPreviousSceneSkipEmptyUserSlotsAndWrap)
{
    // Only user scene 2 (scene 8) holds data. Starting from scene 5, next goes to 6, skips empty 7
    // to reach 8, skips empty 9 to 14 and wraps to 1. Previous walks the same path back.
    processor().setScenePreset (8); // user scene 2 gets data
    processor().runSceneWatchers();
    processor().saveCurrentUserScene();
    processor().setScenePreset (5);
    processor().runSceneWatchers();

    processor().bindMidiCc (50, MidiTarget::action (MidiAction::nextScene));
    processor().bindMidiCc (51, MidiTarget::action (MidiAction::previousScene));
    const struct
    {
        int controller, expectedScene;
    } presses[] = { { 50, 6 }, { 50, 8 }, { 50, 1 }, { 51, 8 }, { 51, 6 }, { 51, 5 } };
    for (const auto& p : presses)
    {
        play ({ cc (p.controller, 127) });
        play ({ cc (p.controller, 0) }); // release: no step
        EXPECT_EQ (scene(), p.expectedScene) << p.controller;
    }
}

TEST_F (Midi, theTunerActionTogglesTheTuner)
{
    processor().bindMidiCc (60, MidiTarget::action (MidiAction::tuner));
    // No release is sent between presses here, so each repeated 127 toggles the tuner, as with
    // klonOn above.
    for (const float expected : { 1.0f, 0.0f, 1.0f })
    {
        play ({ cc (60, 127) });
        EXPECT_EQ (value (ParamIDs::tunerOn), expected);
    }
}

TEST_F (Midi, tapTempoSetsTheDelayToTheIntervalBetweenTheLastTwoTaps)
{
    processor().bindMidiCc (70, MidiTarget::action (MidiAction::tapTempo));
    const float before = value (ParamIDs::aquaDelay);
    // Taps are timed by their sample position within the block, not by block count. That is why
    // the second tap is placed at offset 64 to make exactly 14400 samples.
    play ({ cc (70, 127) }, 0);
    EXPECT_EQ (value (ParamIDs::aquaDelay), before); // one tap is no interval yet
    // 300 ms later (a block of 128 at 48 kHz is 2.667 ms): (0.300 - 0.020) / 0.580 = 0.4828 -> 0.48
    for (int b = 1; b < 112; ++b)
        play ({});
    play ({ cc (70, 127) }, 64); // 112 × 128 + 64 = 14400 samples = 300 ms after the first
    EXPECT_FLOAT_EQ (value (ParamIDs::aquaDelay), 0.48f);

    // More than 2 s later the taps start again; the next tap 100 ms on sets 0.14 (0.1379).
    for (int b = 0; b < 800; ++b)
        play ({});
    play ({ cc (70, 127) });
    // The gap is 801 × 128 - 64 = 102464 samples, about 2.13 s, so it is not used as an interval.
    // The lone tap leaves the delay at 0.48.
    EXPECT_FLOAT_EQ (value (ParamIDs::aquaDelay), 0.48f);
    for (int b = 1; b < 37; ++b)
        play ({});
    play ({ cc (70, 127) }, 64); // 37.5 blocks = 4800 samples = 100 ms
    EXPECT_FLOAT_EQ (value (ParamIDs::aquaDelay), 0.14f);
}

TEST_F (Midi, learnBindsTheNextControlChange)
{
    processor().learnMidiCc (target (ParamIDs::klonGain));
    EXPECT_EQ (processor().getMidiLearnTarget(), target (ParamIDs::klonGain));
    const float before = value (ParamIDs::klonGain);
    play ({ cc (12, 127) });
    // While learning, the captured CC 12 is consumed rather than applied. The binding and the
    // cleared learn target become visible only after the next tick.
    EXPECT_EQ (value (ParamIDs::klonGain), before); // the learned message does not also act
    tick();
    EXPECT_FALSE (processor().getMidiLearnTarget());
    ASSERT_TRUE (processor().getMidiBindings().find (target (ParamIDs::klonGain)));
    EXPECT_EQ (processor().getMidiBindings().find (target (ParamIDs::klonGain))->controller, 12);
    play ({ cc (12, 127) });
    EXPECT_EQ (value (ParamIDs::klonGain), 1.0f);

    processor().learnMidiCc (target (ParamIDs::klonTreble));
    processor().cancelMidiLearn();
    // After cancelMidiLearn, the next CC binds nothing, which the empty lookup for klonTreble
    // checks.
    play ({ cc (13, 127) });
    tick();
    EXPECT_FALSE (processor().getMidiBindings().find (target (ParamIDs::klonTreble)));

    // forgetMidiCc reports true for an existing binding. Afterwards, CC 12 at 0 leaves klonGain at
    // its learned-in 1.0.
    EXPECT_TRUE (processor().forgetMidiCc (target (ParamIDs::klonGain)));
    play ({ cc (12, 0) });
    EXPECT_EQ (value (ParamIDs::klonGain), 1.0f);
}

// Records every value notification and counts only gesture starts, so one MIDI change should show
// one value and one gesture.
struct ValueListener final : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float newValue) override { values.push_back (newValue); }
    void parameterGestureChanged (int, bool starting) override { gestures += starting ? 1 : 0; }
    std::vector<float> values;
    int gestures = 0;
};

TEST_F (Midi, theHostHearsOfMidiChangesFromTheMessageThread)
{
    processor().bindMidiCc (7, target (ParamIDs::output));
    auto* output = processor().getParameterTree().getParameter (ParamIDs::output);
    ValueListener listener;
    output->addListener (&listener);
    play ({ cc (7, 127) });
    // The audio thread has already moved the parameter (getValue is 1.0), but listeners hear
    // nothing until the tick delivers the change from the message thread.
    EXPECT_TRUE (listener.values.empty()); // nothing from the audio thread
    EXPECT_EQ (output->getValue(), 1.0f);
    tick();
    ASSERT_EQ (listener.values.size(), 1u);
    EXPECT_EQ (listener.values[0], 1.0f);
    EXPECT_EQ (listener.gestures, 1);
    output->removeListener (&listener);
}

TEST_F (Midi, aBoundFootswitchKeepsTheSelectedScene)
{
    processor().bindMidiCc (20, target (ParamIDs::bbOn));
    // bbOn is bound without toggle. Program 0 gives scene 1 with it off, and the ticks let the
    // scene watcher settle before the footswitch turns it on.
    play ({ program (0) }); // "Duzerarazi Zarav": BluesBreaker off
    for (int run = 0; run < 6; ++run)
        tick();
    play ({ cc (20, 127) });
    for (int run = 0; run < 6; ++run)
        tick();
    EXPECT_EQ (value (ParamIDs::bbOn), 1.0f); // the scene watcher did not undo the player's press
    EXPECT_EQ (scene(), 1);
}

TEST_F (Midi, bindingsAndChannelSurviveTheSavedStateAndMidiValuesAreSaved)
{
    processor().bindMidiCc (7, target (ParamIDs::output));
    processor().bindMidiCc (64, target (ParamIDs::katanaOn), true);
    processor().bindMidiCc (80, MidiTarget::action (MidiAction::nextScene));
    processor().setMidiChannel (5);
    play ({ cc (7, 127, 5) });
    juce::MemoryBlock block;
    // The saved state must already hold the MIDI-set output of 24, even though no tick has yet
    // told the host about it.
    processor().getStateInformation (block); // before the message thread told anyone

    ProcessorHarness other;
    other.processor().setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (other.processor().getMidiBindings(), processor().getMidiBindings());
    EXPECT_EQ (other.processor().getMidiChannel(), 5);
    EXPECT_EQ (other.processor().getParameterTree().getRawParameterValue (ParamIDs::output)->load(), 24.0f);

    // A state without bindings restores none, and Omni.
    ProcessorHarness plain;
    juce::MemoryBlock plainBlock;
    plain.processor().getStateInformation (plainBlock);
    // Restoring a state without bindings onto a rig that had them clears the bindings and resets
    // the channel to Omni, rather than keeping the old ones.
    other.processor().setStateInformation (plainBlock.getData(), (int) plainBlock.getSize());
    EXPECT_TRUE (other.processor().getMidiBindings().isEmpty());
    EXPECT_EQ (other.processor().getMidiChannel(), 0);
    EXPECT_FALSE (plainBlock.toString().contains ("midi")); // a rig without MIDI saves what it always did
}

TEST_F (Midi, aStateWithDamagedBindingsRestoresEverythingElse)
{
    processor().bindMidiCc (7, target (ParamIDs::output));
    processor().setMidiChannel (9);
    processor().setParameterValue (ParamIDs::bbGain, 0.66f);
    juce::MemoryBlock block;
    processor().getStateInformation (block);
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    auto* bindings = xml->getChildByName ("midiBindings");
    ASSERT_NE (bindings, nullptr);
    // These are appended after the existing output/7 entry: a CC beyond 127, a second binding for
    // output, an unknown target and an empty CC. Only output/7 and the valid tuner action on 10
    // survive, so the restored count is 2.
    for (const char* damaged : { R"(<binding cc="300" target="input"/>)", R"(<binding cc="8" target="output"/>)",
                                 R"(<binding cc="9" target="no_such_control"/>)", R"(<binding cc="" target="bloom"/>)" })
        bindings->addChildElement (juce::parseXML (damaged).release());
    bindings->addChildElement (juce::parseXML (R"(<binding cc="10" target="tuner" toggle="1"/>)").release());
    juce::MemoryBlock damagedBlock;
    juce::AudioProcessor::copyXmlToBinary (*xml, damagedBlock);

    ProcessorHarness other;
    other.processor().setStateInformation (damagedBlock.getData(), (int) damagedBlock.getSize());
    const auto& restored = other.processor().getMidiBindings();
    ASSERT_EQ (restored.all().size(), 2u);
    EXPECT_EQ (restored.find (target (ParamIDs::output))->controller, 7); // the duplicate for output was dropped
    EXPECT_EQ (restored.find (MidiTarget::action (MidiAction::tuner))->controller, 10);
    // Damaged binding entries do not stop the channel or the parameter values in the same state
    // from being restored.
    EXPECT_EQ (other.processor().getMidiChannel(), 9);
    EXPECT_FLOAT_EQ (other.processor().getParameterTree().getRawParameterValue (ParamIDs::bbGain)->load(), 0.66f);
}

TEST_F (Midi, aStreamOfProgramChangesAndSweepsAllocatesAndWaitsOnNothing)
{
    processor().bindMidiCc (1, target (ParamIDs::output));
    processor().bindMidiCc (1, target (ParamIDs::bloom));
    processor().bindMidiCc (2, target (ParamIDs::katanaOn), true);
    processor().bindMidiCc (3, MidiTarget::action (MidiAction::nextScene));
    processor().bindMidiCc (4, MidiTarget::action (MidiAction::tapTempo));
    processor().bindMidiCc (5, MidiTarget::action (MidiAction::tuner));
    processor().bindMidiCc (6, target (ParamIDs::scenePreset));
    const auto tone = sine (220.0, 48000.0, 128, 0.3f);
    std::vector<juce::MidiMessage> messages;
    // There are 400 steps of two CCs each, plus a Program Change on the 58 steps divisible by 7,
    // for 858 messages. Programs cycle 0 to 15, so non-existent scenes 15 and 16 and the empty
    // user slots are also hit. Controllers cycle 1 to 6, so every binding fires.
    for (int step = 0; step < 400; ++step)
    {
        messages.push_back (cc (1, step % 128));
        messages.push_back (cc (1 + step % 6, (step * 37) % 128));
        if (step % 7 == 0)
            messages.push_back (program (step % 16));
    }
    // Counting starts only after four silent blocks, so work done on the first blocks played falls
    // outside the measured span.
    harness.runSilence (4);
    size_t allocations = 0, locks = 0;
    for (size_t m = 0; m < messages.size(); m += 3)
    {
        for (size_t k = m; k < std::min (messages.size(), m + 3); ++k)
            harness.nextBlockMidi().addEvent (messages[k], (int) (k - m) * 40);
        ScopedAllocationCount allocationCount;
        ScopedLockCount lockCount;
        harness.playBlock (tone.data(), 128);
        // Counts are read before any tick, so allocations or locks taken by the message thread's
        // tick are not counted.
        allocations += allocationCount.count();
        locks += lockCount.count();
        if (m % 30 == 0)
            tick(); // the message thread takes its news meanwhile
    }
    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (locks, 0u);
}
} // namespace

namespace
{
/** Plays a steady tone in blocks of `block` with Program Changes at (sample, program); the first
    output channel. */
std::vector<float> playWithPrograms (int block, const std::vector<float>& tone, const std::vector<std::pair<int, int>>& programs)
{
    // A fresh harness per call means the three runs start from identical state. Only whole blocks
    // are played, so with 512 the 144000-sample tone yields 281 blocks (143872 samples).
    ProcessorHarness harness (48000.0, block);
    std::vector<float> out;
    for (int start = 0; start + block <= (int) tone.size(); start += block)
    {
        // Each Program Change goes into the block that contains its sample, at its offset within
        // that block.
        for (const auto& [sample, number] : programs)
            if (sample >= start && sample < start + block)
                harness.nextBlockMidi().addEvent (juce::MidiMessage::programChange (1, number), sample - start);
        const auto& played = harness.playBlock (tone.data() + start, block);
        out.insert (out.end(), played.getReadPointer (0), played.getReadPointer (0) + block);
    }
    return out;
}

TEST (MidiTiming, aProgramChangeIsHeardFromTheStartOfTheBlockThatCarriesIt)
{
    const auto tone = sine (220.0, 48000.0, 48000 * 3, 0.3f);
    for (const int block : { 64, 512 })
    {
        // For block 64, the event is at 48032, offset 32 in the block starting at 48000. For block
        // 512, it is at 48256, offset 128 in the block starting at 48128.
        const int event = 48000 + block / 2; // inside a block, a second in
        const auto first = playWithPrograms (block, tone, { { 0, 0 } });
        const auto third = playWithPrograms (block, tone, { { 0, 2 } });
        const auto switched = playWithPrograms (block, tone, { { 0, 0 }, { event, 2 } });

        // The onset is the first sample where the switched run differs from the first-scene-only
        // run by at least 1e-6.
        size_t onset = 0;
        while (onset < switched.size() && std::abs (switched[onset] - first[onset]) < 1e-6f)
            ++onset;
        // Settled: from here on every 5 ms window of the difference from the third scene alone is
        // 20 dB below the two scenes' own difference there.
        const size_t window = 240;
        size_t settled = switched.size();
        // Walks back from the end in 240-sample (5 ms) windows while they start at or after the
        // event. It stops at the first window whose residual energy exceeds 1% (-20 dB) of the two
        // scenes' own difference energy. The settled point is the earliest window of the unbroken
        // passing run.
        for (size_t start = switched.size() - window; start >= (size_t) event; start -= window)
        {
            double residual = 0.0, apart = 0.0;
            for (size_t i = start; i < start + window; ++i)
            {
                residual += std::pow ((double) switched[i] - third[i], 2.0);
                apart += std::pow ((double) first[i] - third[i], 2.0);
            }
            if (residual > 0.01 * apart)
                break;
            settled = start;
        }
        const int blockStart = event - event % block;
        std::cout << "[midi] block " << block << ": Program Change " << (event - blockStart) / 48.0
                  << " ms into its block; the new scene is heard from sample " << (int) onset - blockStart
                  << " of that block and has settled within 20 dB " << ((double) settled - event) / 48.0 << " ms after the Program Change\n";
        // Nothing changes before the block that carries it, and the new scene is heard from its start.
        EXPECT_GE ((int) onset, blockStart) << block;
        // The bound of 48 samples (1 ms) lies before the event's offset of 128 in a 512 block. A
        // change that began only at the event's own position would therefore fail; for block 64,
        // the event at 32 lies within the bound.
        EXPECT_LT ((int) onset, blockStart + 48) << block;
        // Stays at the run's length unless at least the last window met the -20 dB test, so a
        // scene that never settles fails here.
        EXPECT_LT (settled, switched.size()) << block;
    }
}
} // namespace
