#include "online/StandinServer.h"

#include <unistd.h>

namespace rigforge::test
{
namespace
{
constexpr int kStartTimeoutMs = 10000;
}

juce::File StandinServer::scriptFile()
{
    return juce::File (RIGFORGE_SOURCE_DIR).getChildFile ("tests/online/standin/tone3000_standin.py");
}

// The Uuid gives each server its own port file, so servers started side by side never read each
// other's port.
StandinServer::StandinServer()
    : portFile (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("rigforge-standin-" + juce::Uuid().toString() + ".port"))
{
    const juce::StringArray command { "python3", scriptFile().getFullPathName(), "--port-file", portFile.getFullPathName(),
                                      "--parent-pid", juce::String (static_cast<int> (getpid())) };
    if (! process.start (command, 0))
        return;
    const auto deadline = juce::Time::getMillisecondCounter() + kStartTimeoutMs;
    // Gives up once the deadline passes or the script exits; the port then keeps the value it had.
    while (juce::Time::getMillisecondCounter() < deadline && process.isRunning())
    {
        if (portFile.existsAsFile())
        {
            // A file caught half written reads as 0, so polling goes on until a positive number
            // appears.
            port = portFile.loadFileAsString().trim().getIntValue();
            if (port > 0)
                return;
        }
        juce::Thread::sleep (20);
    }
}

StandinServer::~StandinServer()
{
    if (process.isRunning())
        process.kill();
    // Waits up to 5 s even after a kill, so the child is gone before its port file is deleted.
    process.waitForProcessToFinish (5000);
    portFile.deleteFile();
}

juce::String StandinServer::control (const juce::String& path, const juce::String& json) const
{
    const auto url = juce::URL (siteAddress() + path).withPOSTData (json);
    auto stream = url.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inPostData)
                                             .withConnectionTimeoutMs (5000)
                                             .withExtraHeaders ("Content-Type: application/json\r\n"));
    // An unreachable service gives an empty string rather than a failure.
    return stream != nullptr ? stream->readEntireStreamAsString() : juce::String();
}

void StandinServer::expireTokens (bool refreshToo) const
{
    control ("/_control/expire", juce::String ("{\"access\": true, \"refresh\": ") + (refreshToo ? "true" : "false") + "}");
}

juce::Array<juce::var> StandinServer::requests() const
{
    const auto url = juce::URL (siteAddress() + "/_control/log");
    auto stream = url.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                             .withConnectionTimeoutMs (5000));
    if (stream == nullptr)
        return {};
    const auto parsed = juce::JSON::parse (stream->readEntireStreamAsString());
    // Any answer that is not an object holding a "requests" array gives an empty list.
    if (const auto* list = parsed.getProperty ("requests", {}).getArray())
        return *list;
    return {};
}

juce::Array<juce::var> StandinServer::requestsTo (const juce::String& path) const
{
    juce::Array<juce::var> matching;
    for (const auto& request : requests())
        if (request.getProperty ("path", {}).toString() == path)
            matching.add (request);
    return matching;
}
} // namespace rigforge::test
