// The test binary's entry point: the player's real folders are never touched (HOME and the XDG
// folders point at a temporary folder for the whole run), and JUCE's message manager exists.
// Tests that open real windows (under xvfb-run) survive the X errors a server without a window
// manager reports, as the application does.

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "platform/XErrorTolerance.h"

namespace
{
#if JUCE_DEBUG && JUCE_LOG_ASSERTIONS
/** In a build with JUCE's assertions on and logged (README, "A build with JUCE's assertions"), an
    assertion JUCE meets fails the test that made it: JUCE goes on after one, so without this a
    caller handing JUCE what it does not expect passes unnoticed. */
class FailTestsOnJuceAssertions : public juce::Logger
{
    void logMessage (const juce::String& message) override
    {
        std::cerr << message << std::endl;
        if (message.startsWith ("JUCE Assertion failure"))
            ADD_FAILURE() << message;
    }
};
#endif

std::filesystem::path makeTemporaryHome()
{
    auto base = std::filesystem::temp_directory_path() / ("rigforge-tests-" + std::to_string (::getpid()));
    std::filesystem::create_directories (base / ".config");
    std::filesystem::create_directories (base / "Music");
    return base;
}
} // namespace

int main (int argc, char** argv)
{
    const auto home = makeTemporaryHome();
    setenv ("HOME", home.c_str(), 1);
    setenv ("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv ("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    setenv ("XDG_MUSIC_DIR", (home / "Music").c_str(), 1);

    rigforge::tolerateXErrors();
    testing::InitGoogleTest (&argc, argv);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
#if JUCE_DEBUG && JUCE_LOG_ASSERTIONS
        FailTestsOnJuceAssertions assertions;
        juce::Logger::setCurrentLogger (&assertions);
#endif
        result = RUN_ALL_TESTS();
#if JUCE_DEBUG && JUCE_LOG_ASSERTIONS
        juce::Logger::setCurrentLogger (nullptr);
#endif
    }
    std::error_code ignored;
    std::filesystem::remove_all (home, ignored);
    return result;
}
