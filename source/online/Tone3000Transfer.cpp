/*
 * Runs HTTP and HTTPS requests through libcurl one hop at a time, following redirects in its own
 * loop rather than in curl, so each target's origin is checked before it is fetched and before
 * credentials or a POST body go to it. performTone3000Transfer builds a fresh easy handle per hop.
 * runHop drives it through a private multi handle registered with the request's Tone3000Cancel and
 * the thread's scoped one, so cancel() can wake the poll at once. onHeader and onBody share one
 * Hop per attempt: they record status and Location, drop redirect bodies, enforce the size cap and
 * pass the final body to the sink.
 */
#include "online/Tone3000Transfer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>

#include <curl/curl.h>

#include "platform/StrictUtf8.h"
#include "platform/UntrustedText.h"

namespace rigforge
{
void Tone3000Cancel::cancel()
{
    // The flag is set before the lock is taken, so a runHop that registers later sees it on its
    // first check, and one already polling is woken below.
    cancelled = true;
    const std::lock_guard<std::mutex> guard (lock);
    // curl_multi_wakeup only interrupts curl_multi_poll; the woken loop then finds the flag and
    // stops.
    for (auto* multi : running)
        curl_multi_wakeup (static_cast<CURLM*> (multi));
}

void Tone3000Cancel::add (void* multiHandle)
{
    const std::lock_guard<std::mutex> guard (lock);
    running.push_back (multiHandle);
}

void Tone3000Cancel::remove (void* multiHandle)
{
    // Under the lock: a cancel never wakes a handle that is being freed.
    const std::lock_guard<std::mutex> guard (lock);
    // Erases every registration of this handle, not just the first.
    running.erase (std::remove (running.begin(), running.end(), multiHandle), running.end());
}

namespace
{
// Each thread has its own innermost scope; Scope objects chain to outer ones through their
// previous field.
thread_local Tone3000Cancel* scopeOfThisThread = nullptr;
} // namespace

Tone3000Cancel::Scope::Scope (Tone3000Cancel& cancel) noexcept : previous (scopeOfThisThread)
{
    scopeOfThisThread = &cancel;
}

Tone3000Cancel::Scope::~Scope()
{
    // Restoring the saved pointer rather than clearing it is what lets scopes nest; they end in
    // reverse order on the thread that made them, as stack objects do.
    scopeOfThisThread = previous;
}

Tone3000Cancel* Tone3000Cancel::currentScope() noexcept
{
    return scopeOfThisThread;
}

namespace
{
constexpr int kMaxHops = 5; // the request and four redirects
// Longest wait in curl_multi_poll between cancel checks when no wakeup arrives.
constexpr int kPollMs = 100;
// Used with CURLOPT_LOW_SPEED_TIME: an answer slower than this many bytes a second for that long
// ends as stalled.
constexpr long kStallBytesPerSecond = 100;
// Longest stretch of an address quoted in an error; anything longer is cut and ends with "...".
constexpr int kAddressTextLimit = 120;

using UrlHandle = std::unique_ptr<CURLU, decltype (&curl_url_cleanup)>;

UrlHandle parsedUrl (const std::string& address)
{
    UrlHandle url (curl_url(), curl_url_cleanup);
    // No parse flags are passed, so curl rejects an address without a scheme. A null handle means
    // either no memory or an address that did not parse.
    if (url != nullptr && curl_url_set (url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK)
        url.reset();
    return url;
}

std::string partOf (CURLU* url, CURLUPart part, unsigned int flags = 0)
{
    char* text = nullptr;
    // A part the address lacks, such as a port when CURLU_DEFAULT_PORT is not given, comes back
    // empty; curl's own copy is freed here.
    if (curl_url_get (url, part, &text, flags) != CURLUE_OK || text == nullptr)
        return {};
    std::string result (text);
    curl_free (text);
    return result;
}

/** Bytes from outside (a header, a part of an address) as text: bytes that are not UTF-8 become
    "?", since JUCE's strings mis-read malformed UTF-8. */
juce::String textOf (std::string bytes)
{
    if (! isStrictUtf8 (bytes.data(), bytes.size()))
        for (auto& c : bytes)
            if (static_cast<unsigned char> (c) >= 0x80)
                c = '?';
    return juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size()));
}

/** A redirect target resolved against the address that named it; empty when it is no address. */
std::string resolveLocation (const juce::String& base, const std::string& location)
{
    auto url = parsedUrl (base.toStdString());
    // Setting a second URL on a handle that already holds one makes curl resolve it against the
    // first, so a relative Location such as "../next" is taken relative to the current address.
    if (url == nullptr || curl_url_set (url.get(), CURLUPART_URL, location.c_str(), 0) != CURLUE_OK)
        return {};
    return partOf (url.get(), CURLUPART_URL);
}

bool isLoopbackHost (const juce::String& host)
{
    if (host == "localhost" || host == "[::1]")
        return true;
    return host.startsWith ("127.") && host.containsOnly ("0123456789.");
}

juce::String shortened (const juce::String& address)
{
    return address.length() > kAddressTextLimit ? address.substring (0, kAddressTextLimit) + "..." : address;
}

juce::String sizeText (juce::int64 bytes)
{
    constexpr juce::int64 megabyte = 1 << 20;
    // Only exact multiples of 2^20 read as MB: the default 16 << 20 cap reads "16 MB", and 1500000
    // reads "1500000 bytes".
    if (bytes >= megabyte && bytes % megabyte == 0)
        return juce::String (bytes / megabyte) + " MB";
    return juce::String (bytes) + " bytes";
}

bool isFollowedRedirect (long status)
{
    // Other 3xx codes, such as 300 and 304, are not followed and end the request as its final
    // answer.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

/** What one hop's callbacks share. */
struct Hop
{
    CURL* easy = nullptr;
    const Tone3000BodySink* sink = nullptr;
    juce::int64 maxBytes = 0;
    // Body bytes of this hop only; each pass of the request loop starts a fresh Hop.
    juce::int64 received = 0;
    long status = 0;
    // The latest Location value of the current answer; each status line clears it.
    std::string location;
    // Set once the headers are complete; it makes onBody drop the body and skips both size checks.
    bool redirecting = false;
    Tone3000TransferFailure failure = Tone3000TransferFailure::none;
    // Text set by tooLarge or by the sink through its error parameter.
    juce::String error;

    void tooLarge (juce::int64 bytes)
    {
        failure = Tone3000TransferFailure::tooLarge;
        error = "Answer too large: " + juce::String (bytes) + " bytes, the limit is " + sizeText (maxBytes);
    }
};

std::string trimmedHeaderValue (const char* data, size_t size)
{
    std::string value (data, size);
    const auto first = value.find_first_not_of (" \t");
    const auto last = value.find_last_not_of (" \t\r\n");
    // Leading blanks and trailing blanks and line endings are stripped; a value made only of
    // blanks gives empty.
    return first == std::string::npos || last < first ? std::string() : value.substr (first, last - first + 1);
}

size_t onHeader (char* data, size_t size, size_t count, void* user)
{
    auto& hop = *static_cast<Hop*> (user);
    const auto bytes = size * count;
    // curl passes one header line per call, the status line and the final blank line included.
    if (bytes >= 5 && std::strncmp (data, "HTTP/", 5) == 0)
    {
        hop.location.clear(); // a new answer (after an interim one) starts with its own headers
        return bytes;
    }
    // Header names are case-insensitive, hence strncasecmp.
    if (bytes >= 9 && ::strncasecmp (data, "location:", 9) == 0)
    {
        hop.location = trimmedHeaderValue (data + 9, bytes - 9);
        return bytes;
    }
    // Any longer line, or a two-byte one not starting with CR, is an ordinary header; only "\r\n"
    // or a line of at most one byte reaches the code below.
    if (bytes > 2 || (bytes == 2 && data[0] != '\r'))
        return bytes;

    // The blank line: the answer's headers are complete.
    long code = 0;
    curl_easy_getinfo (hop.easy, CURLINFO_RESPONSE_CODE, &code);
    if (code < 200)
        return bytes; // an interim answer; the real one follows
    hop.status = code;
    // A redirect status without a Location header is not followed: it is the final answer, and its
    // body goes to the sink.
    hop.redirecting = isFollowedRedirect (code) && ! hop.location.empty();
    curl_off_t announced = -1;
    curl_easy_getinfo (hop.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    // curl reports -1 when no length was announced, which never exceeds the cap. A redirect's
    // announced length is not checked, since its body is dropped.
    if (! hop.redirecting && announced > hop.maxBytes)
    {
        hop.tooLarge (static_cast<juce::int64> (announced));
        return 0; // stops before a byte of the body is read
    }
    return bytes;
}

size_t onBody (char* data, size_t size, size_t count, void* user)
{
    auto& hop = *static_cast<Hop*> (user);
    const auto bytes = size * count;
    if (hop.redirecting)
        return bytes; // a redirect's own body is dropped
    // Counted before the check, so the error names the total including the chunk that crossed the
    // cap: with a 10-byte cap, chunks of 6 and 6 stop at the second with 12 bytes.
    hop.received += static_cast<juce::int64> (bytes);
    if (hop.received > hop.maxBytes)
    {
        hop.tooLarge (hop.received);
        return 0;
    }
    // An empty sink takes nothing, and a sink that returns false sets hop.error itself. Returning
    // a count other than the one given makes curl end the transfer with a write error.
    if (hop.sink != nullptr && *hop.sink && ! (*hop.sink) (static_cast<int> (hop.status), data, bytes, hop.error))
    {
        hop.failure = Tone3000TransferFailure::receiver;
        return 0;
    }
    return bytes;
}

using HeaderList = std::unique_ptr<curl_slist, decltype (&curl_slist_free_all)>;

HeaderList headerList (const juce::StringArray& lines)
{
    curl_slist* list = nullptr;
    for (const auto& line : lines)
        list = curl_slist_append (list, line.toRawUTF8());
    return HeaderList (list, curl_slist_free_all);
}

/** The request's own cancel and the thread's scope, if any: either ends it. */
struct Cancels
{
    Tone3000Cancel& own;
    Tone3000Cancel* scoped;

    bool any() const noexcept { return own.isCancelled() || (scoped != nullptr && scoped->isCancelled()); }
};

/** Runs the prepared handle to its end under a poll that a cancel wakes at once. */
CURLcode runHop (CURL* easy, const Cancels& cancels, bool& cancelled)
{
    CURLM* multi = curl_multi_init();
    if (multi == nullptr)
        return CURLE_OUT_OF_MEMORY;
    curl_multi_add_handle (multi, easy);
    // Registered with both cancels before the first check, so a cancel from either side is either
    // seen by that check or wakes the poll.
    cancels.own.add (multi);
    if (cancels.scoped != nullptr)
        cancels.scoped->add (multi);
    CURLcode result = CURLE_OK;
    for (;;)
    {
        if (cancels.any())
        {
            cancelled = true;
            break;
        }
        int running = 0;
        // A multi-level failure is reported as a receive error, which the caller later maps to no
        // answer or a cut-off answer by the status reached.
        if (curl_multi_perform (multi, &running) != CURLM_OK)
        {
            result = CURLE_RECV_ERROR;
            break;
        }
        if (running == 0)
        {
            int left = 0;
            // Drains every queued message; the easy handle's own result is the one returned.
            while (auto* message = curl_multi_info_read (multi, &left))
                if (message->msg == CURLMSG_DONE)
                    result = message->data.result;
            break;
        }
        curl_multi_poll (multi, nullptr, 0, kPollMs, nullptr);
    }
    // Unregistered before the multi handle is freed, so a concurrent cancel() never wakes a freed
    // handle.
    cancels.own.remove (multi);
    if (cancels.scoped != nullptr)
        cancels.scoped->remove (multi);
    curl_multi_remove_handle (multi, easy);
    curl_multi_cleanup (multi);
    return result;
}

Tone3000TransferResult failed (Tone3000TransferFailure failure, const juce::String& error, int status = 0)
{
    Tone3000TransferResult result;
    result.failure = failure;
    result.error = error;
    result.statusCode = status;
    result.cancelled = failure == Tone3000TransferFailure::cancelled;
    return result;
}
} // namespace

juce::String tone3000Origin (const juce::String& address)
{
    // An address that does not parse gives an empty origin, which each caller treats as refused.
    const auto url = parsedUrl (address.trim().toStdString());
    if (url == nullptr)
        return {};
    const auto scheme = textOf (partOf (url.get(), CURLUPART_SCHEME)).toLowerCase();
    const auto host = textOf (partOf (url.get(), CURLUPART_HOST)).toLowerCase();
    // CURLU_DEFAULT_PORT fills in 443 for https and 80 for http, so an address with and one
    // without its default port give the same origin.
    const auto port = textOf (partOf (url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT));
    // Any other scheme, such as ftp, or a missing host gives empty.
    if ((scheme != "http" && scheme != "https") || host.isEmpty() || port.isEmpty())
        return {};
    return scheme + "://" + host + ":" + port;
}

bool mayCarryTone3000Credentials (const juce::String& address, const juce::String& siteAddress)
{
    const auto origin = tone3000Origin (address);
    // Scheme, host and port must all match the site's: a different port on the same host is a
    // different origin.
    if (origin.isEmpty() || origin != tone3000Origin (siteAddress))
        return false;
    if (origin.startsWith ("https://"))
        return true;
    // Cutting at the last colon removes only the port, so a bracketed IPv6 host such as [::1]
    // keeps its inner colons.
    const auto host = origin.fromFirstOccurrenceOf ("://", false, false).upToLastOccurrenceOf (":", false, false);
    return isLoopbackHost (host);
}

Tone3000TransferResult performTone3000Transfer (const Tone3000TransferRequest& request,
                                                const Tone3000TransferLimits& limits, Tone3000Cancel& cancel,
                                                const Tone3000BodySink& sink)
{
    using Failure = Tone3000TransferFailure;
    // Both checks run before any curl call, so a refused token or header line is never handed to
    // the network.
    if (! isHeaderSafeText (request.bearerToken))
        return failed (Failure::refused, "The Tone3000 key holds control characters and is never sent");
    for (const auto& line : request.headers)
        if (line.containsAnyOf ("\r\n"))
            return failed (Failure::refused, "A request header holds a line break");

    // The thread's scope is read once here; a Scope made or ended on this thread after the call
    // does not change which cancels this request answers to.
    const Cancels cancels { cancel, Tone3000Cancel::currentScope() };
    // The counter is unsigned 32-bit, and the unsigned subtraction below still gives the elapsed
    // time across a wrap.
    const auto started = juce::Time::getMillisecondCounter();
    auto address = request.address.trim();
    auto method = request.method;
    auto postData = request.postData;
    bool bearerDropped = false;

    // Each pass is one hop; five passes without a final answer end in "Too many redirects".
    for (int hopIndex = 0; hopIndex < kMaxHops; ++hopIndex)
    {
        if (cancels.any())
            return failed (Failure::cancelled, "Cancelled");
        const auto origin = tone3000Origin (address);
        if (origin.isEmpty())
            return failed (Failure::refused, "Refused address (only http and https are fetched): " + shortened (address));
        const bool trusted = mayCarryTone3000Credentials (address, request.siteAddress);
        // Checked on every hop: after a 303 turns the method into GET, a later hop to another
        // origin is allowed.
        if (method == "POST" && ! trusted)
            return failed (Failure::refused, "Refused to send a login request to " + origin
                                                 + ": only the Tone3000 site over HTTPS gets it");
        // Once dropped, the token stays dropped: a later hop back to the site proves nothing.
        bearerDropped = bearerDropped || ! trusted;
        const bool sendBearer = request.bearerToken.isNotEmpty() && ! bearerDropped;

        const auto elapsed = static_cast<int> (juce::Time::getMillisecondCounter() - started);
        // The deadline covers every hop: with the default 60000 ms and a first hop that took 20000
        // ms, the next hop gets 40000 ms as its curl timeout, and the error text reads "60.0 s".
        const auto remaining = limits.totalTimeoutMs - elapsed;
        if (remaining <= 0)
            return failed (Failure::timedOut, "No complete answer within " + juce::String (limits.totalTimeoutMs / 1000.0, 1) + " s");

        // Header lines are rebuilt for each hop, so the bearer line appears only on hops that may
        // carry it.
        auto lines = request.headers;
        if (sendBearer)
            lines.add ("Authorization: Bearer " + request.bearerToken.trim());
        lines.add ("Expect:"); // no 100-continue round trip before a POST body
        const auto headers = headerList (lines);

        std::unique_ptr<CURL, decltype (&curl_easy_cleanup)> easy (curl_easy_init(), curl_easy_cleanup);
        if (easy == nullptr)
            return failed (Failure::noAnswer, {});
        // A fresh Hop per pass, so the byte count, status and Location start empty for each
        // answer.
        Hop hop;
        hop.easy = easy.get();
        hop.sink = &sink;
        hop.maxBytes = limits.maxAnswerBytes;
        const auto url = address.toStdString();
        auto* e = easy.get();
        curl_easy_setopt (e, CURLOPT_URL, url.c_str());
        curl_easy_setopt (e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt (e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // curl never follows redirects itself; the loop resolves and checks each Location instead.
        curl_easy_setopt (e, CURLOPT_FOLLOWLOCATION, 0L);
        // Keeps curl from using signals for its timeouts, which matters when requests run off the
        // main thread.
        curl_easy_setopt (e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt (e, CURLOPT_USERAGENT, "Rigforge");
        curl_easy_setopt (e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long> (std::max (1, limits.connectTimeoutMs)));
        curl_easy_setopt (e, CURLOPT_TIMEOUT_MS, static_cast<long> (remaining));
        curl_easy_setopt (e, CURLOPT_LOW_SPEED_LIMIT, kStallBytesPerSecond);
        // Seconds derived from the connect timeout: the default 15000 ms means an answer below 100
        // bytes a second for 15 s is stalled, and anything under 1000 ms still gives 1 s.
        curl_easy_setopt (e, CURLOPT_LOW_SPEED_TIME, static_cast<long> (std::max (1, limits.connectTimeoutMs / 1000)));
        curl_easy_setopt (e, CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt (e, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt (e, CURLOPT_HEADERDATA, &hop);
        curl_easy_setopt (e, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt (e, CURLOPT_WRITEDATA, &hop);
        if (method == "POST")
        {
            curl_easy_setopt (e, CURLOPT_POST, 1L);
            // The size is set explicitly so a body holding NUL bytes is sent whole. curl reads the
            // bytes from postData without copying them, and postData lives until the hop ends.
            curl_easy_setopt (e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t> (postData.getSize()));
            curl_easy_setopt (e, CURLOPT_POSTFIELDS, postData.getData());
        }

        char curlError[CURL_ERROR_SIZE] = {};
        // curl writes its message here on failure; the buffer lives for this whole pass, longer
        // than the handle's transfer.
        curl_easy_setopt (e, CURLOPT_ERRORBUFFER, curlError);

        bool cancelled = false;
        const auto code = runHop (e, cancels, cancelled);
        if (cancelled)
            return failed (Failure::cancelled, "Cancelled", static_cast<int> (hop.status));

        const auto status = static_cast<int> (hop.status);
        // A redirect that failed in transport is not followed; it falls through to the failure
        // mapping below.
        if (code == CURLE_OK && hop.redirecting)
        {
            const auto next = textOf (resolveLocation (address, hop.location));
            // Location text that does not resolve gives an empty next address and is refused the
            // same way.
            if (tone3000Origin (next).isEmpty())
                return failed (Failure::refused, "Refused redirect (only http and https are followed): "
                                                     + shortened (textOf (hop.location)), status);
            // A 303 always becomes a body-less GET, and a 301 or 302 does so only for a POST. A
            // 307 or 308 keeps method and body, so a POST redirected that way must still reach an
            // origin that may carry credentials.
            if (status == 303 || (method == "POST" && (status == 301 || status == 302)))
            {
                method = "GET";
                postData.reset();
            }
            address = next;
            continue;
        }

        Tone3000TransferResult result;
        result.statusCode = status;
        // True when a token was given but was withheld from this final hop, for instance after a
        // redirect off the site.
        result.answeredWithoutCredentials = request.bearerToken.isNotEmpty() && ! sendBearer;
        // Success means the whole answer arrived, whatever its status: a 404 returns with failure
        // none.
        if (code == CURLE_OK)
            return result;
        // A failure chosen by the callbacks (too large, or stopped by the sink) comes first, since
        // curl then only reports a write error.
        if (hop.failure != Failure::none)
        {
            result.failure = hop.failure;
            result.error = hop.error;
        }
        else if (status == 0)
            result.failure = Failure::noAnswer;
        else if (code == CURLE_OPERATION_TIMEDOUT)
        {
            // The stall limit and the deadline end alike; only curl's own text tells them apart.
            const bool pastDeadline = ! textOf (curlError).startsWith ("Operation too slow");
            result.failure = pastDeadline ? Failure::timedOut : Failure::stalled;
            result.error = pastDeadline ? "No complete answer within " + juce::String (limits.totalTimeoutMs / 1000.0, 1) + " s"
                                        : juce::String ("The answer stalled");
        }
        else
        {
            // Every other transport error after the headers arrived, including a multi failure
            // from runHop, counts as cut off.
            result.failure = Failure::cutOff;
            result.error = "The answer was cut off before all of it arrived";
        }
        return result;
    }
    return failed (Failure::refused, "Too many redirects");
}
} // namespace rigforge
