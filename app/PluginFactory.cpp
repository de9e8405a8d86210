// The standalone shell creates the one processor through this factory function.

#include "engine/RigforgeAudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new RigforgeAudioProcessor();
}
