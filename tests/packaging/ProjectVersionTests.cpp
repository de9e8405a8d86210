// The project has one version, stated in CMakeLists.txt's project() line: the About box and
// `rigforge-render --version` and `rigforge-bench --version` show that one (the package check compares the .deb, the AppStream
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
TEST (ProjectVersion, TheBenchmarkProgramPrintsTheProjectVersion)
{
    // Built beside rigforge-render (the sanitizer builds leave it out).
    const auto bench = juce::File (RIGFORGE_RENDER_PATH).getSiblingFile ("rigforge-bench");
    if (! bench.existsAsFile())
        GTEST_SKIP() << "rigforge-bench is not built in this folder";
    const auto version = versionInCMakeLists();
    ASSERT_FALSE (version.empty());
    juce::ChildProcess program;
    ASSERT_TRUE (program.start (juce::StringArray { bench.getFullPathName(), "--version" }, juce::ChildProcess::wantStdOut));
    const auto output = program.readAllProcessOutput().toStdString();
    ASSERT_TRUE (program.waitForProcessToFinish (60000));
    EXPECT_EQ (program.getExitCode(), 0u) << output;
    EXPECT_EQ (output, "rigforge-bench " + version + "\n");
}
} // namespace
} // namespace rigforge
