#include "content/assets/DefaultModel.h"

namespace rigforge
{
namespace
{
juce::File inDefaultModels (const juce::File& resources)
{
    return resources.getChildFile ("default-models").getChildFile (kDefaultModelFileName);
}
} // namespace

juce::Array<juce::File> defaultModelCandidates()
{
    const auto executable = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    const auto application = juce::File::getSpecialLocation (juce::File::currentApplicationFile);
    juce::Array<juce::File> candidates {
        // Bundled layout: the executable's folder's parent holds "Resources" (the build tree's
        // artefacts folder is laid out the same way).
        inDefaultModels (executable.getParentDirectory().getParentDirectory().getChildFile ("Resources")),
        inDefaultModels (application.getChildFile ("Contents").getChildFile ("Resources")),
        // The LV2 bundle: "Resources" beside the plug-in's library.
        inDefaultModels (executable.getSiblingFile ("Resources")),
        // Installed (or merely unpacked) layout: <prefix>/bin/rigforge with <prefix>/share/rigforge.
        // It comes before the working folder, so an installed program run from a checkout plays
        // its own model, not the checkout's.
        inDefaultModels (executable.getParentDirectory().getSiblingFile ("share").getChildFile ("rigforge")),
        inDefaultModels (juce::File::getCurrentWorkingDirectory().getChildFile ("resources")),
    };
#ifdef RIGFORGE_SOURCE_DIR
    // Tools and tests run from the build tree find the model in the source tree.
    candidates.add (inDefaultModels (juce::File (RIGFORGE_SOURCE_DIR).getChildFile ("resources")));
#endif
    return candidates;
}

juce::File getDefaultModelFile()
{
    const auto candidates = defaultModelCandidates();
    for (const auto& candidate : candidates)
        if (candidate.existsAsFile())
            return candidate;
    return candidates.getFirst();
}
} // namespace rigforge
