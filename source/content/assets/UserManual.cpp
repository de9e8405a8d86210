/*
 * Finds the bundled user guide by building a fixed list of resource folders, each resolved through
 * userManualIn to manual/index.html, and returning the first one that exists as a file. The list
 * covers bundled layouts beside the executable or inside the application, then an installed share
 * folder. When RIGFORGE_SOURCE_DIR is defined, the source tree is added and checked last.
 */
#include "content/assets/UserManual.h"

namespace rigforge
{
juce::File userManualIn (const juce::File& resourcesFolder)
{
    return resourcesFolder.getChildFile ("manual").getChildFile ("index.html");
}

juce::File firstExistingFile (const juce::Array<juce::File>& candidates)
{
    for (const auto& candidate : candidates)
        if (candidate.existsAsFile())
            return candidate;
    // A default File means no candidate exists, so callers must test the result before opening it.
    return {};
}

juce::Array<juce::File> userManualCandidates()
{
    const auto executable = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    const auto application = juce::File::getSpecialLocation (juce::File::currentApplicationFile);
    // The order is the lookup priority: the Resources folder of a Contents-style bundle comes
    // first, and the share/rigforge install path comes last of these four.
    juce::Array<juce::File> candidates {
        userManualIn (executable.getParentDirectory().getParentDirectory().getChildFile ("Resources")),
        userManualIn (application.getChildFile ("Contents").getChildFile ("Resources")),
        userManualIn (executable.getSiblingFile ("Resources")), // the LV2 bundle
        userManualIn (executable.getParentDirectory().getSiblingFile ("share").getChildFile ("rigforge")),
    };
#ifdef RIGFORGE_SOURCE_DIR
    candidates.add (userManualIn (juce::File (RIGFORGE_SOURCE_DIR).getChildFile ("resources")));
#endif
    return candidates;
}

juce::File findUserManualFile()
{
    return firstExistingFile (userManualCandidates());
}
} // namespace rigforge
