// What a host shows of each parameter: its name, and switches and choices as such.

#include <gtest/gtest.h>

#include "content/parameters/ParameterTable.h"
#include "engine/RigforgeAudioProcessor.h"

using namespace rigforge;

TEST (HostParameters, EachParameterShowsItsNameAndKind)
{
    RigforgeAudioProcessor processor (ProcessorOptions::isolated());
    const auto& parameters = processor.getParameters();
    // The loop reads kParameterTable and getParameters() at the same index, so the parameters must
    // be registered in table order, 54 of them.
    ASSERT_EQ (parameters.size(), 54);
    int switches = 0, choices = 0;
    for (size_t i = 0; i < kParameterTable.size(); ++i)
    {
        const auto& row = kParameterTable[i];
        // A parameter that is not a RangedAudioParameter gives nullptr, and the ASSERT stops
        // before it is used.
        const auto* parameter = dynamic_cast<const juce::RangedAudioParameter*> (parameters[(int) i]);
        ASSERT_NE (parameter, nullptr);
        SCOPED_TRACE (parameter->paramID.toStdString());
        EXPECT_EQ (parameter->paramID, juce::String (row.id));
        // 100 is the longest name asked for, enough for the full name.
        EXPECT_EQ (parameter->getName (100), juce::String (row.name));
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_TRUE (parameter->getLabel().isEmpty()); // JUCE's default attributes: no unit label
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
    // Lower bounds only: both kinds must be present in the table.
    EXPECT_GT (switches, 10);
    EXPECT_GT (choices, 5);
}
