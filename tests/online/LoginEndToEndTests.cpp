// The browser login end to end: a real browser (headless chromium, started the way the program
// starts the system browser) opens the stand-in service's login page, follows its redirect to our
// loopback callback, and the key it brings is stored and exchanged for a session. Skipped when
// chromium is not installed (scripts/setup --tests installs it). Listens on the fixed login ports.

#include <gtest/gtest.h>

#include "online/HeadlessBrowser.h"
#include "online/RawHttpClient.h"
#include "engine/RigforgeAudioProcessor.h"
#include "online/StandinServer.h"
#include "online/Tone3000LoginAddress.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
constexpr int kLoginWaitMs = 90000;

juce::String waitForFinalPage (const HeadlessBrowser& browser)
{
    for (int waited = 0; waited < kLoginWaitMs; waited += 50)
    {
        const auto page = browser.finalPage();
        if (page.contains ("</html>"))
            return page;
        juce::Thread::sleep (50);
    }
    return browser.finalPage();
}
} // namespace

TEST (LoginPortsEndToEnd, HeadlessBrowserBringsTheKeyWhichIsStoredAndExchanged)
{
    const auto chromium = HeadlessBrowser::findChromium();
    if (chromium.isEmpty())
        GTEST_SKIP() << "chromium is not installed (scripts/setup --tests installs it)";

    StandinServer service;
    ASSERT_TRUE (service.isRunning());
    service.configure (R"({"loginKey": "browser-key 1", "apiKeys": ["browser-key 1"]})");

    RigforgeAudioProcessor processor (ProcessorOptions::isolated());
    processor.setTone3000SiteAddress (service.siteAddress());
    HeadlessBrowser browser (chromium);
    processor.startTone3000Login();
    ASSERT_TRUE (processor.waitForTone3000Login (kLoginWaitMs));

    EXPECT_EQ (processor.getStatusMessage(), "Tone3000 connected");
    auto& rig = processor.getRigState();
    {
        const StateLock::ScopedLockType lock (rig.stateLock);
        EXPECT_EQ (rig.settings.tone3000ApiToken, "browser-key 1");
        EXPECT_TRUE (rig.onlineSession.tone3000AccessToken.isNotEmpty());
        EXPECT_TRUE (rig.onlineSession.tone3000RefreshToken.isNotEmpty());
    }
    const auto exchanges = service.requestsTo ("/api/v1/auth/session");
    ASSERT_EQ (exchanges.size(), 1);
    EXPECT_EQ (juce::JSON::parse (exchanges[0].getProperty ("body", {}).toString()).getProperty ("api_key", {}).toString(),
               "browser-key 1");

    const auto opened = browser.openedPages();
    ASSERT_EQ (opened.size(), 1);
    const int port = juce::URL (juce::URL (opened[0]).getParameterValues()[0]).getPort();
    EXPECT_EQ (opened[0], tone3000LoginPageAddress (service.siteAddress() + "/api/v1", port));
    EXPECT_TRUE (waitForFinalPage (browser).contains ("Tone3000 connected. You can now close this window and return to Rigforge."))
        << browser.finalPage();
    EXPECT_FALSE (somethingListensOn (port));
}
