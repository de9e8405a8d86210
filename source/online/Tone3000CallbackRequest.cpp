#include "online/Tone3000CallbackRequest.h"

#include "platform/StrictUtf8.h"

#include <cstring>
#include <string>

#include <sys/socket.h>

namespace rigforge
{
namespace
{
constexpr const char* kKeyName = "api_key";
constexpr const char* kPageStart = "<html><body style='font-family:sans-serif'>";
constexpr const char* kPageEnd = "</body></html>";
} // namespace

juce::String decodeTone3000RequestBytes (std::string bytes)
{
    if (! isStrictUtf8 (bytes.data(), bytes.size()))
        for (auto& c : bytes)
            if ((unsigned char) c >= 0x80)
                c = '?';
    for (auto& c : bytes)
        if (c == '\0')
            c = '?';
    return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
}

namespace
{
/** The escaped text decoded as a query's value is ("+" is a space, "%XX" a byte), or nothing when
    the escapes spell bytes that are not UTF-8 ("%A1"): such a string would make every later look
    at it read past its end. The bytes are checked before they become a string, since JUCE's own
    decoding hands them to its UTF-8 reader unchecked. */
juce::String unescapedUtf8 (const juce::String& escaped)
{
    const std::string text = escaped.toStdString();
    std::string bytes;
    bytes.reserve (text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const int high = i + 2 < text.size() && text[i] == '%' ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) text[i + 1]) : -1;
        const int low = high >= 0 ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) text[i + 2]) : -1;
        if (high >= 0 && low >= 0)
        {
            bytes.push_back ((char) ((high << 4) | low));
            i += 2;
        }
        else
        {
            bytes.push_back (text[i] == '+' ? ' ' : text[i]);
        }
    }
    if (! isStrictUtf8 (bytes.data(), bytes.size()) || bytes.find ('\0') != std::string::npos)
        return {};
    return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
}

bool holdsControlCharacters (const juce::String& text)
{
    for (auto c : text)
        if (c < 0x20 || c == 0x7f)
            return true;
    return false;
}

juce::String keyFromQueryParameters (const juce::String& target)
{
    const auto query = target.fromFirstOccurrenceOf ("?", false, false);
    for (auto piece : juce::StringArray::fromTokens (query, "&", ""))
    {
        piece = piece.trim();
        if (piece.isEmpty())
            continue;
        if (piece.upToFirstOccurrenceOf ("=", false, false).equalsIgnoreCase (kKeyName))
            return unescapedUtf8 (piece.fromFirstOccurrenceOf ("=", false, false)).trim();
    }
    return {};
}
} // namespace

Tone3000CallbackRequest readTone3000CallbackRequest (juce::StreamingSocket& client, Tone3000RequestLimits limits,
                                                     const std::atomic<bool>* cancel)
{
    Tone3000CallbackRequest request;
    std::string received;
    char buffer[Tone3000RequestLimits::kBytesPerRound + 1] = {};

    for (int round = 0; round < limits.rounds; ++round)
    {
        if (cancel != nullptr && cancel->load())
            break;

        bool appended = false;
        const int ready = client.waitUntilReady (true, limits.roundMs);
        if (ready == 1)
        {
            const int count = client.read (buffer, Tone3000RequestLimits::kBytesPerRound, false);
            // Readable but nothing to read: the client closed (or reset) the connection.
            if (count <= 0)
            {
                request.clientGone = true;
                break;
            }
            received.append (buffer, (size_t) count);
            appended = true;
        }
        else if (ready < 0)
        {
            request.clientGone = true;
            break;
        }

        if (appended && received.find ("\r\n\r\n") != std::string::npos)
            break;
        if (! appended && received.find ("\r\n") != std::string::npos)
            break;
    }

    request.text = decodeTone3000RequestBytes (std::move (received));
    return request;
}

juce::String tone3000RequestTarget (const juce::String& requestText)
{
    const auto requestLine = requestText.upToFirstOccurrenceOf ("\r\n", false, false).trim();
    return requestLine.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false).trim();
}

juce::String extractTone3000ApiKey (const juce::String& requestText)
{
    // Only the request line's query: a page can make a browser send headers (a Referer, a
    // cookie) that name a key of its choosing.
    const auto key = keyFromQueryParameters (tone3000RequestTarget (requestText));
    return holdsControlCharacters (key) ? juce::String() : key;
}

bool isOwnTone3000CallbackRequest (const juce::String& requestText, int port)
{
    const auto ownHost = "127.0.0.1:" + juce::String (port);
    const auto ownOrigin = "http://" + ownHost;
    int hosts = 0;
    bool hostIsOurs = false;
    // The lines between the request line and the blank line; what follows it is a body.
    const int lineEnd = requestText.indexOf ("\r\n");
    if (lineEnd < 0)
        return false;
    const int blockEnd = requestText.indexOf (lineEnd, "\r\n\r\n");
    const auto headerBlock = requestText.substring (lineEnd + 2, blockEnd < 0 ? requestText.length() : blockEnd + 2);
    for (const auto& line : juce::StringArray::fromLines (headerBlock))
    {
        const auto name = line.upToFirstOccurrenceOf (":", false, false).trim();
        const auto value = line.fromFirstOccurrenceOf (":", false, false).trim();
        if (name.equalsIgnoreCase ("Host"))
        {
            ++hosts;
            hostIsOurs = value == ownHost;
        }
        // A page of another site that sends a request here (a form, a fetch) names its origin.
        else if (name.equalsIgnoreCase ("Origin") && value != ownOrigin)
            return false;
    }
    // The Host header names the address the client meant: another name (a rebound host name)
    // is a page of another site reaching our port.
    return hosts == 1 && hostIsOurs;
}

juce::String findTone3000QueryValue (const juce::String& text, const juce::String& name)
{
    const auto needle = (name + "=").toLowerCase();
    const int found = text.toLowerCase().indexOf (needle);
    if (found < 0)
        return {};
    auto value = text.substring (found + needle.length());
    const int end = value.indexOfAnyOf ("& \r\n");
    if (end >= 0)
        value = value.substring (0, end);
    return unescapedUtf8 (value);
}

juce::String tone3000CallbackPage (bool keyFound, const juce::String& target)
{
    juce::String body;
    if (keyFound)
        body = "Tone3000 connected. You can now close this window and return to Rigforge.";
    else if (target.contains ("/tone3000-auth"))
        body = "Tone3000 callback received, but no api_key was found. Please complete login again.";
    else
        body = "Rigforge is waiting for Tone3000 login callback...";
    return kPageStart + body + kPageEnd;
}

void sendTone3000CallbackPage (juce::StreamingSocket& client, const juce::String& page)
{
    if (! client.isConnected())
        return;
    const auto answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: "
                        + juce::String (page.getNumBytesAsUTF8()) + "\r\n\r\n" + page;
    // JUCE's socket write would raise SIGPIPE, which ends the program, when the client has
    // already reset the connection.
    ::send (client.getRawSocketHandle(), answer.toRawUTF8(), answer.getNumBytesAsUTF8(), MSG_NOSIGNAL);
}
} // namespace rigforge
