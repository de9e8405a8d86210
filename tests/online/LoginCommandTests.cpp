// `rigforge-render library login` run as players run it, with headless chromium as the system
// browser and the stand-in as the service. Skipped without chromium. Listens on the login ports.

#include <gtest/gtest.h>

#include "engine/RigforgeAudioProcessor.h"
#include "online/HeadlessBrowser.h"
#include "online/StandinServer.h"
#include "support/RenderToolRun.h"
#include "support/TemporaryFolder.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
juce::String storedKeyIn (const juce::File& stateFile)
{
    juce::MemoryBlock block;
    if (! stateFile.loadFileAsData (block))
        return "<no state>";
    RigforgeAudioProcessor processor (ProcessorOptions::isolated());
    processor.setStateInformation (block.getData(), (int) block.getSize());
    const StateLock::ScopedLockType lock (processor.getRigState().stateLock);
    return processor.getRigState().settings.tone3000ApiToken;
}
} // namespace

TEST (LoginPortsCommand, LibraryLoginStoresTheKeyTheBrowserBrings)
{
    const auto chromium = HeadlessBrowser::findChromium();
    if (chromium.isEmpty())
        GTEST_SKIP() << "chromium is not installed (scripts/setup --tests installs it)";
    StandinServer service;
    ASSERT_TRUE (service.isRunning());
    service.configure (R"({"loginKey": "cli-key", "apiKeys": ["cli-key"]})");
    TemporaryFolder folder;
    const auto state = folder.file ("state.bin");

    HeadlessBrowser browser (chromium);
    const auto run = runRenderTool ({ "library", "login", "--service", service.siteAddress(), "--save-state", state.getFullPathName() });

    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_NE (run.output.find ("Tone3000: complete login in browser..."), std::string::npos) << run.output;
    EXPECT_NE (run.output.find ("Tone3000 connected"), std::string::npos) << run.output;
    EXPECT_EQ (storedKeyIn (state), "cli-key");
    EXPECT_EQ (service.requestsTo ("/api/v1/auth/session").size(), 1);
}

TEST (LoginPortsCommand, AFailedExchangeExitsWithTwoAndTheStatus)
{
    const auto chromium = HeadlessBrowser::findChromium();
    if (chromium.isEmpty())
        GTEST_SKIP() << "chromium is not installed (scripts/setup --tests installs it)";
    StandinServer service;
    ASSERT_TRUE (service.isRunning());
    service.configure (R"({"loginKey": "refused-key", "apiKeys": ["another-key"]})");

    HeadlessBrowser browser (chromium);
    const auto run = runRenderTool ({ "library", "login", "--service", service.siteAddress() });

    EXPECT_EQ (run.exitCode, 2) << run.output;
    EXPECT_NE (run.output.find ("Tone3000 login failed: HTTP 401"), std::string::npos) << run.output;
}

TEST (LibraryLoginCommand, UnknownOptionIsAUsageError)
{
    const auto run = runRenderTool ({ "library", "login", "--bogus" });
    EXPECT_EQ (run.exitCode, 2);
    EXPECT_NE (run.output.find ("unknown option"), std::string::npos) << run.output;
}

TEST (LoginPortsCommand, PrintsTheAddressItOpens)
{
    // A browser that only notes the page it was asked to open, first on PATH (JUCE opens pages
    // with "xdg-open URL"): the player reads the address from the terminal instead.
    StandinServer service;
    ASSERT_TRUE (service.isRunning());
    TemporaryFolder folder;
    const auto opened = folder.file ("opened");
    const auto browser = folder.file ("bin/xdg-open");
    browser.getParentDirectory().createDirectory();
    // Plain line ends: a CR after "#!/bin/sh" would name an interpreter that does not exist.
    browser.replaceWithText ("#!/bin/sh\necho \"$1\" > '" + opened.getFullPathName() + "'\n", false, false, "\n");
    browser.setExecutePermission (true);
    const auto originalPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    setenv ("PATH", (browser.getParentDirectory().getFullPathName() + ":" + originalPath).toRawUTF8(), 1);

    juce::ChildProcess tool;
    const bool started = tool.start (juce::StringArray { RIGFORGE_RENDER_PATH, "library", "login", "--service", service.siteAddress() },
                                     juce::ChildProcess::wantStdErr | juce::ChildProcess::wantStdOut);
    setenv ("PATH", originalPath.toRawUTF8(), 1);
    ASSERT_TRUE (started);
    // Read until the login waits for the browser (the address comes before that), then end it.
    // One byte at a time: a read waits until it has all the bytes it asked for.
    std::string output;
    char byte = 0;
    while (output.find ("complete login in browser") == std::string::npos && tool.readProcessOutput (&byte, 1) == 1)
        output += byte;
    tool.kill();

    // The browser runs on its own: wait for it to have noted the page.
    for (int i = 0; i < 500 && opened.loadFileAsString().trim().isEmpty(); ++i)
        juce::Thread::sleep (20);
    const auto page = opened.loadFileAsString().trim();
    ASSERT_TRUE (page.startsWith (service.siteAddress() + "/api/v1/auth?")) << page << "\n" << output;
    EXPECT_NE (output.find ("Tone3000: log in at " + page.toStdString() + "\n"), std::string::npos) << output;
}
