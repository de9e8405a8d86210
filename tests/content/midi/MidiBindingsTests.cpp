// The bindings as saved state: one CC may drive several controls, a control has one CC, and a
// damaged saved entry costs only itself.

#include <gtest/gtest.h>

#include "content/midi/MidiBindings.h"
#include "content/parameters/ParameterIds.h"

using namespace rigforge;

namespace
{
// Dereferences the result of forParameterId without a check, so it is only ever given ids that
// name a parameter.
MidiTarget parameterTarget (const char* id)
{
    return *MidiTarget::forParameterId (id);
}

// Targets are named by their parameter id or by one of four action words, matched with case. Every
// key from 0 to kNumMidiTargets - 1 must come back unchanged through its name, and keys outside
// that range give no target.
TEST (MidiTargets, namesAreParameterIdsOrTheFourActions)
{
    EXPECT_EQ (MidiTarget::fromName ("output"), parameterTarget (ParamIDs::output));
    EXPECT_EQ (MidiTarget::fromName ("scene+"), MidiTarget::action (MidiAction::nextScene));
    EXPECT_EQ (MidiTarget::fromName ("scene-"), MidiTarget::action (MidiAction::previousScene));
    EXPECT_EQ (MidiTarget::fromName ("tuner"), MidiTarget::action (MidiAction::tuner));
    EXPECT_EQ (MidiTarget::fromName ("tap"), MidiTarget::action (MidiAction::tapTempo));
    EXPECT_FALSE (MidiTarget::fromName ("Output"));
    EXPECT_FALSE (MidiTarget::fromName (""));
    for (int key = 0; key < kNumMidiTargets; ++key)
        EXPECT_EQ (MidiTarget::fromName (MidiTarget::fromKey (key)->name()), MidiTarget::fromKey (key)) << key;
    EXPECT_FALSE (MidiTarget::fromKey (kNumMidiTargets));
    EXPECT_FALSE (MidiTarget::fromKey (-1));
}

TEST (MidiBindings, aControlHasOneCcAndACcMayDriveSeveralControls)
{
    MidiBindings bindings;
    EXPECT_TRUE (bindings.bind (7, parameterTarget (ParamIDs::output)));
    EXPECT_TRUE (bindings.bind (7, parameterTarget (ParamIDs::input)));
    EXPECT_TRUE (bindings.bind (20, parameterTarget (ParamIDs::output), true)); // learn again: the new CC replaces 7
    // Two bindings, not three: binding output again moved it from CC 7 to 20, while input stays on
    // 7.
    ASSERT_EQ (bindings.all().size(), 2u);
    EXPECT_EQ (bindings.find (parameterTarget (ParamIDs::output))->controller, 20);
    EXPECT_TRUE (bindings.find (parameterTarget (ParamIDs::output))->togglesOnPress);
    EXPECT_EQ (bindings.find (parameterTarget (ParamIDs::input))->controller, 7);

    EXPECT_TRUE (bindings.bind (21, parameterTarget (ParamIDs::output))); // learning keeps the mode
    EXPECT_TRUE (bindings.find (parameterTarget (ParamIDs::output))->togglesOnPress);

    // CC numbers must lie in 0..127; outside that range bind returns false and adds nothing.
    EXPECT_FALSE (bindings.bind (128, parameterTarget (ParamIDs::bbOn)));
    EXPECT_FALSE (bindings.bind (-1, parameterTarget (ParamIDs::bbOn)));
    EXPECT_TRUE (bindings.forget (parameterTarget (ParamIDs::output)));
    EXPECT_FALSE (bindings.forget (parameterTarget (ParamIDs::output)));
    // Setting the mode of an unbound target fails rather than creating a binding.
    EXPECT_FALSE (bindings.setTogglesOnPress (parameterTarget (ParamIDs::output), true));
    EXPECT_EQ (bindings.all().size(), 1u);
}

TEST (MidiBindings, survivesItsXmlWithEveryKindOfTarget)
{
    MidiBindings bindings;
    // The range edges 0 and 127, plus a toggling parameter and an action sharing CC 64, all have
    // to survive the round trip.
    bindings.bind (0, parameterTarget (ParamIDs::output));
    bindings.bind (127, MidiTarget::action (MidiAction::tapTempo));
    bindings.bind (64, parameterTarget (ParamIDs::katanaOn), true);
    bindings.bind (64, MidiTarget::action (MidiAction::nextScene));
    const auto xml = bindings.toXml();
    EXPECT_TRUE (xml->hasTagName ("midiBindings"));
    EXPECT_EQ (MidiBindings::fromXml (xml.get()), bindings);

    // And through the text of a state file.
    const auto reparsed = juce::parseXML (xml->toString());
    // Going through toString and parseXML checks the text form, the one a state file holds.
    EXPECT_EQ (MidiBindings::fromXml (reparsed.get()), bindings);
}

TEST (MidiBindings, aDamagedEntryIsDroppedAloneAndNoElementMeansNoBindings)
{
    // A null element is read as no bindings, not as an error.
    EXPECT_TRUE (MidiBindings::fromXml (nullptr).isEmpty());

    const auto xml = juce::parseXML (R"(<midiBindings>
        <binding cc="1" target="output" toggle="0"/>
        <binding cc="x" target="input"/>
        <binding cc="128" target="input"/>
        <binding cc="-3" target="input"/>
        <binding cc="1e2" target="input"/>
        <binding cc="2" target="nonsense"/>
        <binding cc="3" target="bb_on" toggle="2"/>
        <binding target="klon_on"/>
        <binding cc="9" target="output"/>
        <other cc="10" target="bloom"/>
        <binding cc="4" target="tap"/>
        <binding cc="5" target="klon_on"/>
    </midiBindings>)");
    const auto restored = MidiBindings::fromXml (xml.get());
    // Of the twelve elements only three survive. Dropped are: a cc that is not a plain integer in
    // 0..127 (1e2 included), an unknown target, toggle="2", a missing cc, a second entry for
    // output, and an element that is not a binding.
    ASSERT_EQ (restored.all().size(), 3u);
    EXPECT_EQ (restored.find (parameterTarget (ParamIDs::output))->controller, 1); // the duplicate for 9 is dropped
    EXPECT_EQ (restored.find (MidiTarget::action (MidiAction::tapTempo))->controller, 4);
    EXPECT_EQ (restored.find (parameterTarget (ParamIDs::klonOn))->controller, 5);
    EXPECT_FALSE (restored.find (parameterTarget (ParamIDs::klonOn))->togglesOnPress); // absent toggle: off
}

// Mappings are written CC:TARGET with an optional third part, which may only be toggle. Each error
// is expected to name what went wrong: the 0..127 range, the bad target, the mode word, or the
// expected form.
TEST (MidiBindings, readsTheToolsMappings)
{
    const struct
    {
        const char* text;
        bool valid;
        int controller;
        const char* target;
        bool toggles;
        const char* errorWord;
    } cases[] = {
        { "7:output", true, 7, "output", false, "" },
        { "64:katana_on:toggle", true, 64, "katana_on", true, "" },
        { "0:scene+", true, 0, "scene+", false, "" },
        { "127:tap", true, 127, "tap", false, "" },
        { "128:output", false, 0, "", false, "0..127" },
        { "-1:output", false, 0, "", false, "0..127" },
        { "seven:output", false, 0, "", false, "0..127" },
        { "7:loudness", false, 0, "", false, "loudness" },
        { "7:output:latch", false, 0, "", false, "toggle" },
        { "7", false, 0, "", false, "CC:TARGET" },
        { "7:output:toggle:x", false, 0, "", false, "CC:TARGET" },
        { "", false, 0, "", false, "CC:TARGET" },
    };
    for (const auto& c : cases)
    {
        juce::String error;
        const auto binding = MidiBindings::parseMapping (c.text, error);
        ASSERT_EQ (binding.has_value(), c.valid) << c.text;
        if (c.valid)
        {
            EXPECT_EQ (binding->controller, c.controller) << c.text;
            EXPECT_EQ (binding->target.name(), juce::String (c.target)) << c.text;
            EXPECT_EQ (binding->togglesOnPress, c.toggles) << c.text;
        }
        else
        {
            EXPECT_TRUE (error.contains (c.errorWord)) << c.text << ": " << error;
        }
    }
}
} // namespace
