#pragma once

// A raw TCP client for the login callback port: sends exactly the bytes a test gives it (one at
// a time, garbage, no line ends), and reads whatever comes back, so the tests can behave like a
// careless or hostile local program rather than a polite HTTP client.

#include <string>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <juce_core/juce_core.h>

namespace rigforge::test
{
class RawHttpClient
{
public:
    RawHttpClient() = default;
    ~RawHttpClient() { close(); }
    RawHttpClient (RawHttpClient&& other) noexcept : handle (other.handle) { other.handle = -1; }
    RawHttpClient (const RawHttpClient&) = delete;
    RawHttpClient& operator= (const RawHttpClient&) = delete;

    /** Connects to 127.0.0.1:port; false when nothing listens there. */
    bool connect (int port)
    {
        close();
        handle = ::socket (AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons ((uint16_t) port);
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        if (::connect (handle, (sockaddr*) &address, sizeof (address)) != 0)
        {
            close();
            return false;
        }
        return true;
    }

    bool send (const std::string& bytes)
    {
        return handle >= 0 && ::send (handle, bytes.data(), bytes.size(), MSG_NOSIGNAL) == (ssize_t) bytes.size();
    }

    /** Sends one byte at a time with a pause between them. */
    void trickle (const std::string& bytes, int pauseMs)
    {
        for (char c : bytes)
        {
            if (! send (std::string (1, c)))
                return;
            juce::Thread::sleep (pauseMs);
        }
    }

    /** Everything received until the other side closes, an error, or `timeoutMs` of silence. */
    std::string receiveAll (int timeoutMs)
    {
        std::string received;
        char buffer[4096];
        while (handle >= 0)
        {
            pollfd descriptor { handle, POLLIN, 0 };
            if (::poll (&descriptor, 1, timeoutMs) <= 0)
                break;
            const auto count = ::recv (handle, buffer, sizeof (buffer), 0);
            if (count <= 0)
                break;
            received.append (buffer, (size_t) count);
        }
        return received;
    }

    /** Closes with a reset instead of an orderly close. */
    void reset()
    {
        if (handle < 0)
            return;
        linger option { 1, 0 };
        ::setsockopt (handle, SOL_SOCKET, SO_LINGER, &option, sizeof (option));
        close();
    }

    void close()
    {
        if (handle >= 0)
            ::close (handle);
        handle = -1;
    }

private:
    int handle = -1;
};

/** True when something accepts connections on 127.0.0.1:port. */
inline bool somethingListensOn (int port)
{
    RawHttpClient probe;
    return probe.connect (port);
}

/** The full answer the callback server gives with `page`. */
inline std::string expectedAnswer (const std::string& page)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: "
           + std::to_string (page.size()) + "\r\n\r\n" + page;
}

inline const std::string kConnectedPage =
    "<html><body style='font-family:sans-serif'>Tone3000 connected. You can now close this window and return to Rigforge.</body></html>";
inline const std::string kNoKeyPage =
    "<html><body style='font-family:sans-serif'>Tone3000 callback received, but no api_key was found. Please complete login again.</body></html>";
inline const std::string kWaitingPage =
    "<html><body style='font-family:sans-serif'>Rigforge is waiting for Tone3000 login callback...</body></html>";
} // namespace rigforge::test
