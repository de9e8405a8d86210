// `rigforge-render snapshot` as players and scripts run it: the rig's window drawn into a PNG,
// without a display, and exit code 2 for bad options.

#include <cstdlib>
#include <optional>

#include <gtest/gtest.h>

#include "content/ContentTestSupport.h"
#include "support/RenderToolRun.h"
#include "support/Signals.h"
#include "support/TemporaryFolder.h"
#include "support/WavFixtures.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
// The sample rate of every WAV this file writes.
constexpr double kRate = 48000.0;

/** The size of the window the processor opens, whatever editor it returns. */
juce::Rectangle<int> editorBounds()
{
    // Built in this process, so the tests can require the tool's PNG to match the window's size
    // pixel for pixel.
    auto processor = makeIsolatedProcessor();
    // Declared after processor, so it is destroyed first; a JUCE editor must be deleted before its
    // processor.
    const std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    return editor->getLocalBounds();
}

/** Runs the tool with DISPLAY unset, as on a build machine, and puts DISPLAY back afterwards. */
ToolRun runWithoutDisplay (const juce::StringArray& arguments)
{
    // unsetenv may invalidate the string getenv returns, so its value is copied first.
    const char* display = std::getenv ("DISPLAY");
    const std::optional<std::string> saved = display != nullptr ? std::optional<std::string> (display) : std::nullopt;
    // The child process inherits this environment, so the tool starts with no display to draw on.
    unsetenv ("DISPLAY");
    auto run = runRenderTool (arguments);
    // When DISPLAY was unset to begin with, it stays unset.
    if (saved)
        setenv ("DISPLAY", saved->c_str(), 1);
    return run;
}

class SnapshotCommand : public testing::Test
{
protected:
    juce::String path (const char* name) const { return folder.file (name).getFullPathName(); }

    TemporaryFolder folder;
};

TEST_F (SnapshotCommand, writesThePngOfTheWholeWindowAtOneToOnePixelsWithoutADisplay)
{
    const auto run = runWithoutDisplay ({ "snapshot", "--out", path ("window.png"), "--set", "showQuickStartOnLaunch=0" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // A missing or unreadable PNG loads as an invalid image, which fails the next assertion.
    const auto image = juce::ImageFileFormat::loadFrom (folder.file ("window.png"));
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getBounds(), editorBounds());
}

TEST_F (SnapshotCommand, playsARecordingThroughAFullyConfiguredRigFirst)
{
    // A 110 Hz plucked string lasting half a second, 24000 samples at 48 kHz.
    ASSERT_TRUE (writeMonoWav (folder.file ("di.wav"), pluckedString (110.0, kRate, (int) kRate / 2), kRate));
    // Block size, synthetic cabinet, scene and output level are all set, so the window drawn after
    // a full render with these stages on must still come out window-sized.
    const auto run = runWithoutDisplay ({ "snapshot", "--in", path ("di.wav"), "--block", "64", "--out", path ("played.png"),
                                          "--synthetic-cab", "--scene", "2", "--set", "output=-6" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto image = juce::ImageFileFormat::loadFrom (folder.file ("played.png"));
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getBounds(), editorBounds());
}

TEST_F (SnapshotCommand, drawsTheRigTheOptionsSetUp)
{
    // These runs keep the test's own environment, DISPLAY included; only the input level differs
    // between the first two.
    ASSERT_EQ (runRenderTool ({ "snapshot", "--out", path ("default.png"), "--set", "showQuickStartOnLaunch=0" }).exitCode, 0);
    ASSERT_EQ (runRenderTool ({ "snapshot", "--out", path ("hot.png"), "--set", "showQuickStartOnLaunch=0", "--set", "input=18" }).exitCode, 0);
    ASSERT_EQ (runRenderTool ({ "snapshot", "--out", path ("again.png"), "--set", "showQuickStartOnLaunch=0" }).exitCode, 0);

    // Copies width × pixelStride bytes of each row, leaving out any padding past the last pixel,
    // so two images compare by their pixels alone.
    const auto pixelsOf = [this] (const char* name)
    {
        juce::MemoryBlock block;
        const auto image = juce::ImageFileFormat::loadFrom (folder.file (name));
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < image.getHeight(); ++y)
            block.append (data.getLinePointer (y), (size_t) (image.getWidth() * data.pixelStride));
        return block;
    };
    EXPECT_EQ (pixelsOf ("default.png"), pixelsOf ("again.png")); // the same rig draws the same window
    EXPECT_NE (pixelsOf ("default.png"), pixelsOf ("hot.png"));   // the IN control shows +18 dB
}

TEST_F (SnapshotCommand, theQuickStartSettingIsSettableAndSavedWithTheRig)
{
    // 4800 zeros, a tenth of a second at 48 kHz; only the saved state matters here.
    ASSERT_TRUE (writeMonoWav (folder.file ("di.wav"), std::vector<float> (4800, 0.0f), kRate));
    // No command word, so this is the chain command, which renders out.wav and, unlike snapshot,
    // accepts --save-state.
    const auto run = runRenderTool ({ "--in", path ("di.wav"), "--out", path ("out.wav"), "--set", "showQuickStartOnLaunch=0",
                                      "--save-state", path ("rig.state") });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    juce::MemoryBlock state;
    ASSERT_TRUE (folder.file ("rig.state").loadFileAsData (state));
    auto processor = makeIsolatedProcessor();
    // Checking the default first shows that the false below comes from the restored state.
    ASSERT_TRUE (processor->getRigState().settings.showQuickStartOnLaunch); // the default
    restore (*processor, state);
    EXPECT_FALSE (processor->getRigState().settings.showQuickStartOnLaunch);
}

// One malformed command line, a name for it in failure messages, and text the tool must print for
// it.
struct BadSnapshot
{
    const char* description;
    juce::StringArray arguments; // "OUT" stands for the output path, "MISSING" for a file that is not there
    const char* message;         // part of what the tool prints
};

TEST_F (SnapshotCommand, badOptionsEndWithExitCodeTwoAndAMessage)
{
    const BadSnapshot cases[] = {
        { "no --out", { "snapshot" }, "--out is required" },
        { "unknown option", { "snapshot", "--out", "OUT", "--colour", "red" }, "--colour" },
        { "unreadable input", { "snapshot", "--out", "OUT", "--in", "MISSING" }, "MISSING" },
        { "failed model load", { "snapshot", "--out", "OUT", "--model", "MISSING" }, "Model load failed" },
        { "bad setting", { "snapshot", "--out", "OUT", "--set", "showQuickStartOnLaunch=2" }, "showQuickStartOnLaunch" },
        { "--save-state is the chain command's", { "snapshot", "--out", "OUT", "--save-state", "OUT" }, "--save-state" },
        { "MIDI menu on no parameter", { "snapshot", "--out", "OUT", "--midi-menu", "volume" }, "--midi-menu takes a parameter ID" },
        { "MIDI menu without its ID", { "snapshot", "--out", "OUT", "--midi-menu" }, "--midi-menu" },
        { "two MIDI pictures", { "snapshot", "--out", "OUT", "--midi-menu", "aqua_on", "--midi-bindings" }, "give one of them" },
        { "MIDI window and a search", { "snapshot", "--out", "OUT", "--midi-bindings", "--search-prompt" }, "give one of them" },
        { "Library window and MIDI window", { "snapshot", "--out", "OUT", "--library-window", "--midi-bindings" }, "give one of them" },
        { "Library window and a search", { "snapshot", "--out", "OUT", "--library-window", "--search-prompt" }, "give one of them" },
        { "--library without the window", { "snapshot", "--out", "OUT", "--library", "OUT" }, "--library goes with --library-window" },
        { "no library folder", { "snapshot", "--out", "OUT", "--library-window", "--library", "MISSING" }, "no library folder at MISSING" },
    };
    // A path inside the empty test folder, so it never exists.
    const auto missing = path ("nothing-here.wav");
    // Checks use EXPECT, so one failing case does not stop the remaining ones from running.
    for (const auto& bad : cases)
    {
        auto arguments = bad.arguments;
        for (auto& argument : arguments)
            argument = argument.replace ("OUT", path ("bad.png")).replace ("MISSING", missing);
        const auto run = runRenderTool (arguments);
        // Messages that name the missing file must name its real path.
        const auto expected = juce::String (bad.message).replace ("MISSING", missing);
        EXPECT_EQ (run.exitCode, 2) << bad.description << "\n" << run.output;
        EXPECT_TRUE (juce::String (run.output).contains (expected)) << bad.description << "\n" << run.output;
        // A rejected command line must not leave a picture behind.
        EXPECT_FALSE (folder.file ("bad.png").exists()) << bad.description;
    }
}
} // namespace
