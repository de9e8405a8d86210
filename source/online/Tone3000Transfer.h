#pragma once

// The one way the online library reaches the network. Every request goes through here, with the
// same protections in one place: a cap on the answer's size (an announced length is checked
// before a byte is read), a deadline for the whole request besides the stall limit, a cancel that
// ends a running request at once (closing the program never waits on the network), only http and
// https, and redirects followed one hop at a time so that the credentials only ever reach the
// service's own origin.

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include <juce_core/juce_core.h>

namespace rigforge
{
/** Ends every request running under it at once, and makes every later one fail before it starts. */
class Tone3000Cancel
{
public:
    void cancel();
    bool isCancelled() const noexcept { return cancelled.load(); }

    /** While it lives, every request made on this thread also answers to `cancel` (besides the
        one it is made with): a window can end the search it started without ending anything
        else. Scopes nest. */
    class Scope
    {
    public:
        explicit Scope (Tone3000Cancel& cancel) noexcept;
        ~Scope();
        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;

    private:
        Tone3000Cancel* previous;
    };
    /** The innermost scope's cancel on this thread; null outside every scope. */
    static Tone3000Cancel* currentScope() noexcept;

    /** For the transfer itself: a running request registers its poll handle so that a cancel can
        wake it. */
    void add (void* multiHandle);
    void remove (void* multiHandle);

private:
    std::atomic<bool> cancelled { false };
    std::mutex lock;
    std::vector<void*> running;
};

struct Tone3000TransferLimits
{
    /** Connecting, and also how long the answer may stall (below 100 bytes a second). */
    int connectTimeoutMs = 15000;
    /** The whole request, every redirect included. */
    int totalTimeoutMs = 60000;
    /** The final answer's body. */
    juce::int64 maxAnswerBytes = juce::int64 (16) << 20;
};

struct Tone3000TransferRequest
{
    juce::String address;
    /** "GET" or "POST". */
    juce::String method = "GET";
    juce::MemoryBlock postData;
    /** "Name: value" lines besides the authorisation. */
    juce::StringArray headers;
    /** Sent as "Authorization: Bearer ..." to the site's origin only; empty sends none. */
    juce::String bearerToken;
    /** The service's site address: the only origin that ever gets the bearer token or a POST body. */
    juce::String siteAddress;
};

/** How a request ended when it did not bring a whole answer. */
enum class Tone3000TransferFailure
{
    none,
    noAnswer,   // no answer began: refused connection, unknown host, nothing within the stall limit
    cutOff,     // the answer began but ended before all of it arrived
    timedOut,   // the whole request outlasted its deadline
    stalled,    // the answer began but then came slower than the stall limit allows
    tooLarge,   // the answer announced or sent more than the cap
    refused,    // an address or redirect that is never fetched, or credentials that are never sent
    cancelled,
    receiver,   // the body sink stopped the transfer
};

struct Tone3000TransferResult
{
    Tone3000TransferFailure failure = Tone3000TransferFailure::none;
    /** The final answer's status; 0 when no answer arrived. */
    int statusCode = 0;
    /** Why the request failed after the answer began, was refused or was cancelled; empty when
        the whole answer arrived (whatever its status). */
    juce::String error;
    /** The final answer came from an origin that was not sent the credentials. */
    bool answeredWithoutCredentials = false;
    bool cancelled = false;
};

/** Takes the final answer's body piece by piece (with its status); false stops the transfer with
    `error` set. */
using Tone3000BodySink = std::function<bool (int statusCode, const char* data, size_t size, juce::String& error)>;

/** Runs one request to its end. Never throws; blocks until the answer is in, the deadline passes
    or `cancel` is set. */
Tone3000TransferResult performTone3000Transfer (const Tone3000TransferRequest& request,
                                                const Tone3000TransferLimits& limits, Tone3000Cancel& cancel,
                                                const Tone3000BodySink& sink);

/** "scheme://host:port" in lower case with the scheme's port filled in; empty unless the address
    is an http or https address with a host. */
juce::String tone3000Origin (const juce::String& address);

/** Whether credentials may go to `address`: it has the site's origin, and that origin is https,
    or http on a loopback host (our tests' stand-in service). */
bool mayCarryTone3000Credentials (const juce::String& address, const juce::String& siteAddress);
} // namespace rigforge
