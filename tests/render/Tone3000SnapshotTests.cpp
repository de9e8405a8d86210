// `rigforge-render snapshot` drawing the online library: a results window filled from a search
// against our stand-in service, without a display; and the search prompt, which needs one (the
// "Display" suite runs under a virtual X server in CTest).

#include <cstdlib>
#include <optional>

#include <gtest/gtest.h>

#include "online/StandinServer.h"
#include "support/RenderToolRun.h"
#include "support/TemporaryFolder.h"

#include <juce_graphics/juce_graphics.h>

using namespace rigforge::test;

namespace
{
// Each test gets a local server and a temporary folder for the tool's output.
class Tone3000Snapshot : public testing::Test
{
protected:
    juce::String path (const char* name) const { return folder.file (name).getFullPathName(); }
    // A missing or unreadable file gives an invalid image.
    juce::Image image (const char* name) const { return juce::ImageFileFormat::loadFrom (folder.file (name)); }

    StandinServer server;
    TemporaryFolder folder;
};

TEST_F (Tone3000Snapshot, DrawsAResultsWindowFilledFromASearch)
{
    // The local server must be up before the tool is pointed at its address.
    ASSERT_TRUE (server.isRunning());
    // --service points the tool at the local server, --token supplies a key and --search gives the
    // text to look up.
    const auto run = runRenderTool ({ "snapshot", "--out", path ("results.png"), "--service", server.siteAddress(), "--token",
                                      "test-key", "--search", "Stand-in Tone" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // Exactly one search request, so the window is drawn from a single query.
    EXPECT_EQ (server.requestsTo ("/api/v1/tones/search").size(), 1);

    const auto picture = image ("results.png");
    ASSERT_TRUE (picture.isValid());
    // The results window is drawn at 920 by 560 pixels.
    EXPECT_EQ (picture.getBounds(), juce::Rectangle<int> (0, 0, 920, 560));
}

TEST_F (Tone3000Snapshot, ASearchThatCannotRunEndsWithExitCodeTwo)
{
    ASSERT_TRUE (server.isRunning());
    // Each case's arguments follow snapshot --out bad.png.
    struct Case { const char* description; juce::StringArray arguments; const char* message; };
    // Some cases fail on the search itself (no key, nothing found); the rest are option
    // combinations the tool refuses.
    const Case cases[] = {
        { "no key", { "--search", "x", "--service", server.siteAddress() }, "Please connect Tone3000 first." },
        { "nothing found", { "--search", "no such tone", "--service", server.siteAddress(), "--token", "test-key" },
          "No downloadable NAM models found." },
        { "a service without a search", { "--service", server.siteAddress() }, "--service and --token go with" },
        { "both windows", { "--search", "x", "--search-prompt" }, "give one of them" },
        { "a service for the prompt", { "--search-prompt", "--service", server.siteAddress() }, "--service goes with --search" },
    };
    for (const auto& c : cases)
    {
        juce::StringArray arguments { "snapshot", "--out", path ("bad.png") };
        arguments.addArray (c.arguments);
        const auto run = runRenderTool (arguments);
        EXPECT_EQ (run.exitCode, 2) << c.description << "\n" << run.output;
        EXPECT_TRUE (juce::String (run.output).contains (c.message)) << c.description << "\n" << run.output;
        // A refused or failed search must leave no PNG behind.
        EXPECT_FALSE (folder.file ("bad.png").exists()) << c.description;
    }
}

TEST_F (Tone3000Snapshot, HelpNamesTheNewOptions)
{
    const auto run = runRenderTool ({ "--help" });
    // Each new option must appear in the help text together with its argument placeholder.
    for (const char* option : { "--search TEXT", "--service URL", "--token KEY", "--search-prompt" })
        EXPECT_TRUE (juce::String (run.output).contains (option)) << option;
}
TEST_F (Tone3000Snapshot, ThePromptWithoutADisplaySaysItNeedsOne)
{
    // The same save, unset and restore of DISPLAY as around any child run that must find no
    // display; getenv's result is copied before unsetenv can invalidate it.
    const char* display = std::getenv ("DISPLAY");
    const std::optional<std::string> saved = display != nullptr ? std::optional<std::string> (display) : std::nullopt;
    unsetenv ("DISPLAY");
    const auto run = runRenderTool ({ "snapshot", "--out", path ("prompt.png"), "--search-prompt" });
    if (saved)
        setenv ("DISPLAY", saved->c_str(), 1);
    // Without a display the prompt cannot open, so the tool refuses with exit code 2 and writes
    // nothing.
    EXPECT_EQ (run.exitCode, 2) << run.output;
    EXPECT_TRUE (juce::String (run.output).contains ("--search-prompt needs an X display")) << run.output;
    EXPECT_FALSE (folder.file ("prompt.png").exists());
}

TEST (DisplayTone3000PromptSnapshot, DrawsThePromptWithAKeyFieldOnlyForAPlayerWithoutAKey)
{
    // Skipped rather than failed where no X display is available.
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display: the prompt is a desktop window (CTest runs this under xvfb-run)";
    TemporaryFolder folder;
    // Draws the prompt once per call with any extra options and returns the PNG, which is invalid
    // if none was written.
    const auto draw = [&] (const char* name, juce::StringArray extra) {
        juce::StringArray arguments { "snapshot", "--out", folder.file (name).getFullPathName(), "--search-prompt" };
        arguments.addArray (extra);
        const auto run = runRenderTool (arguments);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return juce::ImageFileFormat::loadFrom (folder.file (name));
    };
    const auto asking = draw ("asking.png", {});
    // With a key the prompt has no key field, so it must be shorter than the one asking for a key.
    const auto connected = draw ("connected.png", { "--token", "test-key" });
    ASSERT_TRUE (asking.isValid() && connected.isValid());
    EXPECT_GE (asking.getWidth(), 350) << "an alert window is at least 350 wide";
    EXPECT_GT (asking.getHeight(), connected.getHeight()) << "the key field takes room of its own";
}
} // namespace
