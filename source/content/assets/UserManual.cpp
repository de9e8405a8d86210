#include "content/assets/UserManual.h"

namespace rigforge
{
namespace
{
juce::File inManual (const juce::File& resources)
{
    return resources.getChildFile ("manual").getChildFile ("index.html");
}
} // namespace

juce::Array<juce::File> userManualCandidates()
{
    const auto executable = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    const auto application = juce::File::getSpecialLocation (juce::File::currentApplicationFile);
    juce::Array<juce::File> candidates {
        inManual (executable.getParentDirectory().getParentDirectory().getChildFile ("Resources")),
        inManual (application.getChildFile ("Contents").getChildFile ("Resources")),
        inManual (executable.getParentDirectory().getSiblingFile ("share").getChildFile ("rigforge")),
    };
#ifdef RIGFORGE_SOURCE_DIR
    candidates.add (inManual (juce::File (RIGFORGE_SOURCE_DIR).getChildFile ("resources")));
#endif
    return candidates;
}

juce::File findUserManualFile()
{
    for (const auto& candidate : userManualCandidates())
        if (candidate.existsAsFile())
            return candidate;
    return {};
}
} // namespace rigforge
