#pragma once

// A processor pointed at our stand-in service, with its library in a temporary folder.

#include <memory>

#include <gtest/gtest.h>

#include "engine/RigforgeAudioProcessor.h"
#include "online/StandinServer.h"
#include "support/TemporaryFolder.h"

namespace rigforge::test
{
class OnlineTest : public ::testing::Test
{
public:
    static constexpr int kShortTimeoutMs = 2500;

    void SetUp() override
    {
        ASSERT_TRUE (server.isRunning()) << "the stand-in service did not start";
        auto options = ProcessorOptions::isolated();
        options.libraryDirectory = folder.file ("library");
        processor = std::make_unique<RigforgeAudioProcessor> (options);
        processor->setTone3000SiteAddress (server.siteAddress());
        // Time-outs short enough for a slow answer (7 s) to fail quickly, long enough for a loaded
        // machine to answer the others (the client's own are 15 s / 30 s).
        client().setConnectionTimeouts (kShortTimeoutMs, kShortTimeoutMs);
    }

    Tone3000Client& client() { return processor->getTone3000Client(); }

    void setStoredKey (const juce::String& key)
    {
        const StateLock::ScopedLockType lock (processor->getRigState().stateLock);
        processor->getRigState().settings.tone3000ApiToken = key;
    }

    OnlineSession session()
    {
        const StateLock::ScopedLockType lock (processor->getRigState().stateLock);
        return processor->getRigState().onlineSession;
    }

    void setSession (const juce::String& access, const juce::String& refresh)
    {
        const StateLock::ScopedLockType lock (processor->getRigState().stateLock);
        processor->getRigState().onlineSession = { access, refresh };
    }

    static juce::String header (const juce::var& request, const char* name) { return request.getProperty (name, {}).toString(); }

    StandinServer server;
    TemporaryFolder folder;
    std::unique_ptr<RigforgeAudioProcessor> processor;
};
} // namespace rigforge::test
