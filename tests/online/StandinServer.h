#pragma once

// Runs our own stand-in for the online library (tests/online/standin/tone3000_standin.py) on a
// free loopback port for one test, and scripts it through its control endpoints. The server is
// killed when the object goes, even when the test fails, and exits by itself should the test
// process die first.

#include <juce_core/juce_core.h>

namespace rigforge::test
{
class StandinServer
{
public:
    StandinServer();
    ~StandinServer();

    StandinServer (const StandinServer&) = delete;
    StandinServer& operator= (const StandinServer&) = delete;

    bool isRunning() const noexcept { return port > 0; }
    int getPort() const noexcept { return port; }
    /** "http://127.0.0.1:<port>": what the processor takes as the site address. */
    juce::String siteAddress() const { return "http://127.0.0.1:" + juce::String (port); }

    /** POSTs a JSON body to a control endpoint ("/_control/config", ...); returns the answer. */
    juce::String control (const juce::String& path, const juce::String& json = "{}") const;
    void configure (const juce::String& json) const { control ("/_control/config", json); }
    void setFaults (const juce::String& faultsJson) const { control ("/_control/faults", "{\"faults\": " + faultsJson + "}"); }
    /** Every issued access token (and with `refreshToo` every refresh token) stops working. */
    void expireTokens (bool refreshToo) const;
    /** The requests the service saw, oldest first (control requests left out). */
    juce::Array<juce::var> requests() const;
    /** The requests to one path, e.g. "/api/v1/tones/search". */
    juce::Array<juce::var> requestsTo (const juce::String& path) const;

    static juce::File scriptFile();

private:
    juce::ChildProcess process;
    juce::File portFile;
    int port = 0;
};
} // namespace rigforge::test
