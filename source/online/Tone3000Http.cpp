// The three HTTP operations of the client; they differ only in method, headers, deadline and cap,
// and all go through the one transfer layer.

#include "online/Tone3000Client.h"

#include "online/Tone3000Text.h"
#include "platform/UntrustedText.h"

#ifndef RIGFORGE_TONE3000_SITE
 #define RIGFORGE_TONE3000_SITE "https://www.tone3000.com"
#endif

namespace rigforge
{
namespace
{
constexpr int kErrorTextLimit = 140;
const char* const kNoResponse = "No response from Tone3000";

/** The error of a request that brought no whole answer. */
juce::String transferError (const Tone3000TransferResult& result)
{
    if (result.failure == Tone3000TransferFailure::noAnswer || result.error.isEmpty())
        return kNoResponse;
    return result.error;
}

/** A sink that collects the body (the transfer layer caps it). */
Tone3000BodySink collectInto (juce::MemoryBlock& bytes)
{
    return [&bytes] (int, const char* data, size_t size, juce::String&)
    {
        bytes.append (data, size);
        return true;
    };
}

/** The answer as text; an answer that is not UTF-8 reads as empty, which no caller takes for JSON. */
juce::String answerOf (const juce::MemoryBlock& bytes)
{
    return tone3000json::answerText (bytes.getData(), bytes.getSize());
}

/** Runs an API request and reads its whole answer as text; false with the error when the transfer
    itself failed (an HTTP error status is the caller's to judge). */
bool fetchApiAnswer (const Tone3000TransferRequest& request, const Tone3000TransferLimits& limits, Tone3000Cancel& cancel,
                     juce::String& responseText, int& statusCode, juce::String& error)
{
    juce::MemoryBlock bytes;
    const auto result = performTone3000Transfer (request, limits, cancel, collectInto (bytes));
    statusCode = result.statusCode;
    if (result.failure != Tone3000TransferFailure::none)
    {
        error = transferError (result);
        return false;
    }
    responseText = answerOf (bytes);
    return true;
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

void Tone3000Client::setDeadlines (int apiMs, int downloadMs)
{
    apiDeadlineMs = apiMs;
    downloadDeadlineMs = downloadMs;
}

void Tone3000Client::setAnswerCaps (juce::int64 apiBytes, juce::int64 modelBytes)
{
    maxApiAnswerBytes = apiBytes;
    maxModelBytes = modelBytes;
}

Tone3000TransferLimits Tone3000Client::apiLimits() const
{
    return { apiTimeoutMs.load(), apiDeadlineMs.load(), maxApiAnswerBytes.load() };
}

Tone3000TransferLimits Tone3000Client::downloadLimits() const
{
    return { downloadTimeoutMs.load(), downloadDeadlineMs.load(), maxModelBytes.load() };
}

juce::String Tone3000Client::credentialRefusal (const juce::String& address) const
{
    const auto siteNow = siteAddress();
    if (mayCarryTone3000Credentials (address, siteNow))
        return {};
    return "The Tone3000 key is only sent over HTTPS to the site itself, not to " + tone3000Origin (address);
}

bool Tone3000Client::postTone3000Json (const juce::String& apiPath, const juce::var& body, juce::String& responseText,
                                       int& statusCode, juce::String& error) const
{
    responseText = {};
    statusCode = 0;
    error = {};
    const auto json = juce::JSON::toString (body);
    Tone3000TransferRequest request;
    request.address = apiBaseAddress() + apiPath;
    request.method = "POST";
    request.postData = juce::MemoryBlock (json.toRawUTF8(), json.getNumBytesAsUTF8());
    request.headers = { "Content-Type: application/json", "Accept: application/json" };
    request.siteAddress = siteAddress();
    // Every POST of ours carries a key or a session: it goes nowhere but the site.
    error = credentialRefusal (request.address);
    if (error.isNotEmpty())
        return false;

    if (! fetchApiAnswer (request, apiLimits(), cancel, responseText, statusCode, error))
        return false;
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

    Tone3000TransferRequest request;
    request.address = url.toString (true);
    request.headers = { "Accept: application/json" };
    request.bearerToken = bearerToken.trim();
    request.siteAddress = siteAddress();
    if (! isHeaderSafeText (request.bearerToken))
    {
        error = "Token/API key holds control characters";
        return false;
    }
    if (request.bearerToken.isNotEmpty())
        error = credentialRefusal (request.address);
    if (error.isNotEmpty())
        return false;

    return fetchApiAnswer (request, apiLimits(), cancel, responseText, statusCode, error);
}

Tone3000TransferResult Tone3000Client::downloadTone3000Model (const juce::String& address, const juce::String& bearerToken,
                                                              const Tone3000BodySink& sink, juce::String& errorBody) const
{
    errorBody = {};
    Tone3000TransferRequest request;
    request.address = address.trim();
    request.headers = { "Accept: */*" };
    request.bearerToken = bearerToken.trim();
    request.siteAddress = siteAddress();
    juce::MemoryBlock errorBytes;
    // A model address handed over by the service must never open a local file or anything but
    // the web; the layer refuses every other scheme, at the first hop and at every redirect.
    const auto result = performTone3000Transfer (
        request, downloadLimits(), cancel,
        [&] (int status, const char* data, size_t size, juce::String& error)
        {
            if (status < 400)
                return sink (status, data, size, error);
            const auto room = juce::jmax<juce::int64> (0, kMaxErrorBodyBytes - static_cast<juce::int64> (errorBytes.getSize()));
            errorBytes.append (data, static_cast<size_t> (juce::jmin<juce::int64> (room, static_cast<juce::int64> (size))));
            return true;
        });
    errorBody = answerOf (errorBytes);
    return result;
}

bool Tone3000Client::openTone3000DownloadStream (const juce::String& address, const juce::String& bearerToken,
                                                 std::unique_ptr<juce::InputStream>& stream, int& statusCode) const
{
    stream.reset();
    statusCode = 0;
    if (! (address.startsWithIgnoreCase ("https://") || address.startsWithIgnoreCase ("http://")))
        return false;
    juce::MemoryBlock bytes;
    juce::String errorBody;
    const auto result = downloadTone3000Model (address, bearerToken, collectInto (bytes), errorBody);
    statusCode = result.statusCode;
    if (result.failure != Tone3000TransferFailure::none)
        return false;
    if (statusCode >= 400)
        bytes.replaceAll (errorBody.toRawUTF8(), errorBody.getNumBytesAsUTF8());
    stream = std::make_unique<juce::MemoryInputStream> (std::move (bytes));
    return true;
}
} // namespace rigforge
