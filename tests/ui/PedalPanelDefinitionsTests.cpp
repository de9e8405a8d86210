// The eight pedal panels' definitions build working panels on the real parameter tree.

#include <gtest/gtest.h>

#include "content/parameters/ParameterIds.h"
#include "engine/RigforgeAudioProcessor.h"
#include "ui/PedalPanelDefinitions.h"

namespace rigforge
{
namespace
{
// Builds an isolated processor and walks the list from pedalPanelDefinitions(). For each entry it
// checks the title, checks that the switch and knob IDs resolve in the processor's parameter tree,
// and checks that makePedalPanel turns the entry into a panel whose knob and mode-button counts
// match it. The second test checks that the two panels at indices 6 and 7 carry a red second
// colour. That red reaches their mode buttons' on colour and their first knob's tip, while the
// first six definitions leave the second colour transparent.
TEST (PedalPanelDefinitions, EveryPanelBindsExistingParameters)
{
    RigforgeAudioProcessor processor (ProcessorOptions::isolated());
    auto& tree = processor.getParameterTree();
    const auto& definitions = pedalPanelDefinitions();

    const char* titles[] = { "COMP", "BOOST", "BB", "GOLD DRIVE", "CHORUS", "DELAY", "TREM", "REVERB" };
    // ASSERT rather than EXPECT, so the loop never indexes titles past its end if the list changes
    // length.
    ASSERT_EQ (definitions.size(), std::size (titles));
    for (size_t i = 0; i < definitions.size(); ++i)
    {
        const auto& definition = definitions[i];
        SCOPED_TRACE (definition.title);
        EXPECT_EQ (definition.title, titles[i]);
        EXPECT_NE (tree.getParameter (definition.switchParameterId), nullptr);
        for (const auto& knob : definition.knobs)
            EXPECT_NE (tree.getParameter (knob.parameterId), nullptr) << knob.parameterId;

        // Built at the window's panel size of 222 x 182, so the knob width below comes from the
        // real layout rules.
        auto panel = makePedalPanel (processor, tree, definition);
        panel->setBounds (0, 0, 222, 182);
        EXPECT_EQ (panel->getNumKnobs(), (int) definition.knobs.size());
        EXPECT_EQ (panel->getKnob (0).getWidth(), 60); // the window's knob size
        // A definition gets three mode buttons exactly when it names a mode parameter, and the
        // next check ties the flat flag to that same condition.
        EXPECT_EQ (panel->getNumModeButtons(), definition.modeParameterId.isEmpty() ? 0 : 3);
        EXPECT_EQ (definition.flat, ! definition.modeParameterId.isEmpty());
    }
}

TEST (PedalPanelDefinitions, VidovPanelsShowTheChoiceTextsOnRedButtons)
{
    RigforgeAudioProcessor processor (ProcessorOptions::isolated());
    auto& tree = processor.getParameterTree();
    const auto& definitions = pedalPanelDefinitions();
    // Indices follow the title order checked above: 6 is TREM and 7 is REVERB, the two panels with
    // mode parameters.
    const std::pair<size_t, juce::StringArray> cases[] = { { 6, { "Photocell", "Harmonic", "Tube" } },
                                                           { 7, { "Plate", "Hall", "Spring" } } };
    for (const auto& [index, texts] : cases)
    {
        const auto& definition = definitions[index];
        EXPECT_EQ (definition.secondColour.getARGB(), 0xffe31837u);
        auto panel = makePedalPanel (processor, tree, definition);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (panel->getModeButton (i).getButtonText(), texts[i]);
            EXPECT_EQ (panel->getModeButton (i).findColour (juce::TextButton::buttonOnColourId).getARGB(), 0xffe31837u);
        }
        EXPECT_EQ (panel->getKnob (0).getTipColour().getARGB(), 0xffe31837u);
    }
    // Indices 0 to 5 are the six panels ahead of TREM, none of which has a second colour.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_TRUE (definitions[i].secondColour.isTransparent()) << definitions[i].title;
}
} // namespace
} // namespace rigforge
