// The three HTTP operations of the client; they differ only in method, headers and time-out.

#include "online/Tone3000Client.h"

#include "online/Tone3000Text.h"

#ifndef RIGFORGE_TONE3000_SITE
 #define RIGFORGE_TONE3000_SITE "https://www.tone3000.com"
#endif

namespace rigforge
{
namespace
{
constexpr int kErrorTextLimit = 140;
const char* const kNoResponse = "No response from Tone3000";

juce::String bearerHeaders (const juce::String& token, const char* accept)
{
    return "Authorization: Bearer " + token.trim() + "\r\nAccept: " + accept + "\r\n";
}

std::unique_ptr<juce::InputStream> openStream (const juce::URL& url, juce::URL::ParameterHandling handling,
                                               const juce::String& headers, int timeoutMs, int& statusCode,
                                               const juce::String& command = {})
{
    juce::StringPairArray responseHeaders; // collected, as the service's answers are, but not read
    // An empty command leaves JUCE's own choice (GET, or POST with POST data).
    const auto options = juce::URL::InputStreamOptions (handling)
                       .withExtraHeaders (headers)
                       .withHttpRequestCmd (command)
                       .withConnectionTimeoutMs (timeoutMs)
                       .withNumRedirectsToFollow (Tone3000Client::kMaxRedirects)
                       .withResponseHeaders (&responseHeaders)
                       .withStatusCode (&statusCode);
    return url.createInputStream (options);
}

/** The whole answer as text; an answer that is not UTF-8 reads as empty, which no caller takes
    for JSON. */
juce::String readAnswer (juce::InputStream& stream)
{
    juce::MemoryBlock bytes;
    stream.readIntoMemoryBlock (bytes);
    return tone3000json::answerText (bytes.getData(), bytes.getSize());
}
} // namespace

juce::String formatTone3000HttpError (int statusCode, const juce::String& responseText)
{
    auto text = responseText.trim();
    if (text.length() > kErrorTextLimit)
        text = text.substring (0, kErrorTextLimit) + "...";
    auto error = "HTTP " + juce::String (statusCode);
    if (text.isNotEmpty())
        error << ": " << text;
    return error;
}

Tone3000Client::Tone3000Client (RigState& rigState) : state (rigState), site (RIGFORGE_TONE3000_SITE) {}

void Tone3000Client::setSiteAddress (const juce::String& siteAddress)
{
    auto address = siteAddress.trim().trimCharactersAtEnd ("/"); // swapped in; the old one is freed after the lock
    const StateLock::ScopedLockType lock (state.stateLock);
    site.swapWith (address);
}

juce::String Tone3000Client::siteAddress() const
{
    const StateLock::ScopedLockType lock (state.stateLock);
    return site;
}

juce::String Tone3000Client::apiBaseAddress() const
{
    return siteAddress() + "/api/v1";
}

void Tone3000Client::setConnectionTimeouts (int apiMs, int downloadMs)
{
    apiTimeoutMs = apiMs;
    downloadTimeoutMs = downloadMs;
}

bool Tone3000Client::postTone3000Json (const juce::String& apiPath, const juce::var& body, juce::String& responseText,
                                       int& statusCode, juce::String& error) const
{
    responseText = {};
    statusCode = 0;
    error = {};
    const auto json = juce::JSON::toString (body);
    const auto url = juce::URL (apiBaseAddress() + apiPath)
                         .withPOSTData (juce::MemoryBlock (json.toRawUTF8(), json.getNumBytesAsUTF8()));
    auto stream = openStream (url, juce::URL::ParameterHandling::inPostData,
                              "Content-Type: application/json\r\nAccept: application/json\r\n", apiTimeoutMs, statusCode,
                              "POST");
    if (stream == nullptr)
    {
        error = kNoResponse;
        return false;
    }
    responseText = readAnswer (*stream);
    if (statusCode >= 400)
    {
        error = formatTone3000HttpError (statusCode, responseText);
        return false;
    }
    return true;
}

bool Tone3000Client::getTone3000Json (const juce::String& apiPath, const juce::StringPairArray& query,
                                      const juce::String& bearerToken, juce::String& responseText, int& statusCode,
                                      juce::String& error) const
{
    responseText = {};
    statusCode = 0;
    error = {};
    auto url = juce::URL (apiBaseAddress() + apiPath);
    for (int i = 0; i < query.size(); ++i)
        url = url.withParameter (query.getAllKeys()[i], query.getAllValues()[i]);
    auto stream = openStream (url, juce::URL::ParameterHandling::inAddress, bearerHeaders (bearerToken, "application/json"),
                              apiTimeoutMs, statusCode);
    if (stream == nullptr)
    {
        error = kNoResponse;
        return false;
    }
    responseText = readAnswer (*stream);
    return true;
}

bool Tone3000Client::openTone3000DownloadStream (const juce::String& address, const juce::String& bearerToken,
                                                 std::unique_ptr<juce::InputStream>& stream, int& statusCode) const
{
    stream.reset();
    statusCode = 0;
    // Only web addresses: a model address handed over by the service must never open a local file.
    if (! (address.startsWithIgnoreCase ("https://") || address.startsWithIgnoreCase ("http://")))
        return false;
    stream = openStream (juce::URL (address), juce::URL::ParameterHandling::inAddress, bearerHeaders (bearerToken, "*/*"),
                         downloadTimeoutMs, statusCode);
    return stream != nullptr;
}
} // namespace rigforge
