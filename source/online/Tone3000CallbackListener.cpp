#include "online/Tone3000CallbackListener.h"

#include <fcntl.h>
#include <sys/socket.h>

namespace rigforge
{
bool Tone3000CallbackListener::open()
{
    close();
    for (int candidate = kFirstPort; candidate <= kLastPort; ++candidate)
    {
        auto listener = std::make_unique<juce::StreamingSocket>();
        if (! listener->createListener (candidate, "127.0.0.1"))
            continue;
        // JUCE listens with the system's largest backlog; a login needs only a short queue, and a
        // short one bounds what a flood of local connections can pile up.
        const auto handle = listener->getRawSocketHandle();
        ::listen (handle, kBacklog);
        // Accepting never blocks: a connection that was dropped between the poll and the accept
        // must not hold the login thread.
        ::fcntl (handle, F_SETFL, ::fcntl (handle, F_GETFL) | O_NONBLOCK);
        socket = std::move (listener);
        listeningPort = candidate;
        return true;
    }
    return false;
}

std::unique_ptr<juce::StreamingSocket> Tone3000CallbackListener::acceptWithin (int timeoutMs)
{
    if (socket == nullptr || socket->waitUntilReady (true, timeoutMs) != 1)
        return {};
    return std::unique_ptr<juce::StreamingSocket> (socket->waitForNextConnection());
}

void Tone3000CallbackListener::close()
{
    if (socket != nullptr)
        socket->close();
    socket.reset();
    listeningPort = 0;
}
} // namespace rigforge
