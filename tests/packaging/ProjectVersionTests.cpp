// The project has one version, stated in CMakeLists.txt's project() line: the About box and
// `rigforge-render --version` show that one (the package check compares the .deb, the AppStream
// release and the plug-in metadata with the tool's answer).

#include <gtest/gtest.h>

#include "support/RenderToolRun.h"
#include "ui/AboutDialog.h"

namespace rigforge
{
namespace
{
/** The version as CMakeLists.txt states it ("project(Rigforge VERSION x.y ..."), read from the file
    itself. */
std::string versionInCMakeLists()
{
    const auto text = juce::File (RIGFORGE_SOURCE_DIR).getChildFile ("CMakeLists.txt").loadFileAsString();
    const auto line = text.fromFirstOccurrenceOf ("project(Rigforge VERSION ", false, false);
    if (line.isEmpty())
        return {};
    return line.initialSectionContainingOnly ("0123456789.").toStdString();
}

TEST (ProjectVersion, TheAboutBoxShowsTheProjectVersion)
{
    const auto version = versionInCMakeLists();
    ASSERT_FALSE (version.empty());
    EXPECT_EQ (AboutDialogComponent::versionText().toStdString(), "Version " + version);
}

TEST (ProjectVersion, TheRenderToolPrintsTheProjectVersion)
{
    const auto version = versionInCMakeLists();
    ASSERT_FALSE (version.empty());
    const auto run = test::runRenderTool ({ "--version" }, false);
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (run.output, "rigforge-render " + version + "\n");
}
} // namespace
} // namespace rigforge
