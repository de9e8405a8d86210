// What a host shows of each parameter: its name, its unit, and switches and choices as such.

#include <gtest/gtest.h>

#include <set>

#include "content/parameters/ParameterTable.h"
#include "engine/RigforgeAudioProcessor.h"

using namespace rigforge;

TEST (HostParameters, EachParameterShowsItsNameUnitAndKind)
{
    RigforgeAudioProcessor processor (ProcessorOptions::isolated());
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), 54);
    // The levels and EQ bands are in decibels; every other float is a plain knob value.
    const std::set<juce::String> decibels { "input", "output", "model_trim", "cab_trim", "eq_low",
                                            "eq_lowmid", "eq_highmid", "eq_high", "eq_master" };
    int switches = 0, choices = 0;
    for (size_t i = 0; i < kParameterTable.size(); ++i)
    {
        const auto& row = kParameterTable[i];
        const auto* parameter = dynamic_cast<const juce::RangedAudioParameter*> (parameters[(int) i]);
        ASSERT_NE (parameter, nullptr);
        SCOPED_TRACE (parameter->paramID.toStdString());
        EXPECT_EQ (parameter->paramID, juce::String (row.id));
        EXPECT_EQ (parameter->getName (100), juce::String (row.name));
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_EQ (parameter->getLabel(), decibels.count (row.id) == 1 ? "dB" : "");
        switch (row.value.kind)
        {
            case ParameterKind::toggle:
                ++switches;
                EXPECT_TRUE (parameter->isBoolean());
                EXPECT_EQ (parameter->getNumSteps(), 2);
                break;
            case ParameterKind::choice:
            {
                ++choices;
                EXPECT_TRUE (parameter->isDiscrete());
                EXPECT_EQ (parameter->getNumSteps(), (int) row.value.choices.size());
                EXPECT_EQ (parameter->getAllValueStrings(), juce::StringArray (row.value.choices.data(), (int) row.value.choices.size()));
                break;
            }
            case ParameterKind::floating:
                EXPECT_FALSE (parameter->isBoolean());
                break;
        }
    }
    EXPECT_EQ (decibels.size(), 9u);
    EXPECT_GT (switches, 10);
    EXPECT_GT (choices, 5);
}
