#pragma once

// The loopback listener that waits for the browser to come back from the login page: the first
// free port of a fixed range on 127.0.0.1, polled for connections so that the login thread stays
// responsive to a cancel.

#include <memory>

#include <juce_core/juce_core.h>

namespace rigforge
{
class Tone3000CallbackListener
{
public:
    static constexpr int kFirstPort = 39213;
    static constexpr int kLastPort = 39240;
    static constexpr int kBacklog = 128;

    Tone3000CallbackListener() = default;
    ~Tone3000CallbackListener() { close(); }

    /** Listens on the first port of the range that binds; false when none does. */
    bool open();
    bool isOpen() const noexcept { return socket != nullptr; }
    /** The port listened on; 0 when closed. */
    int port() const noexcept { return listeningPort; }

    /** Waits up to `timeoutMs` for a connection and accepts it; null when none came or the
        accept failed. */
    std::unique_ptr<juce::StreamingSocket> acceptWithin (int timeoutMs);

    void close();

private:
    std::unique_ptr<juce::StreamingSocket> socket;
    int listeningPort = 0;

    JUCE_DECLARE_NON_COPYABLE (Tone3000CallbackListener)
};
} // namespace rigforge
