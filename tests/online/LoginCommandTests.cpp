// `rigforge-render library login` run as players run it, with headless chromium as the system
// browser and the stand-in as the service. Skipped without chromium. Listens on the login ports.

#include <gtest/gtest.h>

#include "engine/RigforgeAudioProcessor.h"
#include "online/HeadlessBrowser.h"
#include "online/StandinServer.h"
#include "support/RenderToolRun.h"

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
