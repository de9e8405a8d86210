// The login's callback server against careless and hostile local clients, over raw sockets: every
// request is answered or dropped within the read limits, the wait goes on, and the real callback
// still gets through. The suites listen on the fixed login ports (their names begin with
// "LoginPorts", which CTest serialises with a resource lock).

#include <functional>
#include <thread>

#include "online/LoginTestFixture.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
// A complete request for a path other than the callback. The table expects the waiting page for
// it.
const std::string kFavicon = "GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// What a hostile client should get back on its own connection.
enum class Outcome
{
    waitingPage,
    noKeyPage,
    answeredOrDropped, // the waiting page, or nothing when the server closed on unread bytes
    nothing,
};

// act runs one client's behaviour on an already connected client and returns whatever came back.
struct HostileCase
{
    const char* name;
    std::function<std::string (RawHttpClient&)> act;
    Outcome outcome;
};

// Eight descending runs of every byte value, 2048 bytes in all, including NULs, CRs and LFs.
std::string binaryGarbage()
{
    std::string bytes;
    for (int round = 0; round < 8; ++round)
        for (int value = 255; value >= 0; --value)
            bytes.push_back ((char) value);
    return bytes;
}

/** The parts one after another. (GCC 12 at -O3 takes a literal + a long std::string for a copy
    out of bounds and warns.) */
std::string joined (std::initializer_list<std::string> parts)
{
    std::string whole;
    for (const auto& part : parts)
        whole.append (part);
    return whole;
}

// Sends all bytes at once, then collects the answer for up to the fixture's wait time.
std::string sendThenRead (RawHttpClient& client, const std::string& bytes)
{
    client.send (bytes);
    return client.receiveAll (LoginFixture::kWaitMs);
}

// The cases run in this order against one running login, each on its own new connection.
const HostileCase hostileCases[] = {
    { "favicon", [] (RawHttpClient& c) { return sendThenRead (c, kFavicon); }, Outcome::waitingPage },
    { "callback without key", [] (RawHttpClient& c) { return sendThenRead (c, "GET /tone3000-auth HTTP/1.1\r\n\r\n"); },
      Outcome::noKeyPage },
    { "callback with empty key", [] (RawHttpClient& c) { return sendThenRead (c, "GET /tone3000-auth?api_key=%20 HTTP/1.1\r\n\r\n"); },
      Outcome::noKeyPage },
    { "header injection in the key",
      [] (RawHttpClient& c) { return sendThenRead (c, "GET /tone3000-auth?api_key=a%0D%0AX:%201 HTTP/1.1\r\n\r\n"); },
      Outcome::noKeyPage },
    { "one byte at a time",
      [] (RawHttpClient& c)
      {
          // More bytes than read rounds: the server stops reading at its limit and moves on.
          c.trickle (kFavicon, 2);
          return c.receiveAll (LoginFixture::kWaitMs);
      },
      Outcome::answeredOrDropped },
    { "slower than the read limits",
      [] (RawHttpClient& c)
      {
          c.trickle ("GET /tone3000-auth?api_key=tooSlow HTTP/1.1\r\n\r\n", 30);
          return c.receiveAll (LoginFixture::kWaitMs);
      },
      Outcome::answeredOrDropped },
    { "no line end", [] (RawHttpClient& c) { return sendThenRead (c, "GET /favicon.ico HTTP/1.1"); }, Outcome::waitingPage },
    { "binary garbage", [] (RawHttpClient& c) { return sendThenRead (c, binaryGarbage()); }, Outcome::answeredOrDropped },
    { "oversized request",
      [] (RawHttpClient& c) { return sendThenRead (c, joined ({ "GET /favicon.ico?", std::string (200000, 'a'), " HTTP/1.1\r\n\r\n" })); },
      Outcome::answeredOrDropped },
    { "key beyond the read limit",
      [] (RawHttpClient& c)
      {
          // A 100000-byte header pushes the api_key-looking text past the read limit, so no key
          // may be taken from it.
          return sendThenRead (c, joined ({ "GET /favicon.ico HTTP/1.1\r\nX-Fill: ", std::string (100000, 'a'),
                                            "\r\nX-Late: api_key=late\r\n\r\n" }));
      },
      Outcome::answeredOrDropped },
    { "idle connection", [] (RawHttpClient& c) { return c.receiveAll (LoginFixture::kWaitMs); }, Outcome::waitingPage },
    { "reset at once",
      [] (RawHttpClient& c)
      {
          // The connection is reset with nothing sent, so there is nothing to read.
          c.reset();
          return std::string();
      },
      Outcome::nothing },
    { "reset right after the request",
      [] (RawHttpClient& c)
      {
          // The request is sent complete, and the connection is reset before any answer can
          // arrive.
          c.send (kFavicon);
          c.reset();
          return std::string();
      },
      Outcome::nothing },
    { "closed before the request ends",
      [] (RawHttpClient& c)
      {
          // Half a request, then an orderly close.
          c.send ("GET /favic");
          c.close();
          return std::string();
      },
      Outcome::nothing },
};

// An empty subclass that only gives these tests their suite name.
class LoginPortsHostileClients : public LoginFixture
{
};
} // namespace

TEST_F (LoginPortsHostileClients, EachIsAnsweredOrDroppedAndTheRealCallbackStillCounts)
{
    makeLogin();
    const int port = startAndWaitForPort();
    ASSERT_NE (port, 0);

    // After every case, the login must still be waiting and no key may be stored, whatever the
    // case did to its connection.
    for (const auto& hostile : hostileCases)
    {
        SCOPED_TRACE (hostile.name);
        RawHttpClient client;
        ASSERT_TRUE (client.connect (port));
        const auto answer = hostile.act (client);
        switch (hostile.outcome)
        {
            case Outcome::waitingPage: EXPECT_EQ (answer, expectedAnswer (kWaitingPage)); break;
            case Outcome::noKeyPage: EXPECT_EQ (answer, expectedAnswer (kNoKeyPage)); break;
            case Outcome::answeredOrDropped:
                EXPECT_TRUE (answer.empty() || answer == expectedAnswer (kWaitingPage)) << answer.substr (0, 200);
                break;
            case Outcome::nothing: break;
        }
        EXPECT_TRUE (login->isInProgress());
        EXPECT_EQ (storedKey(), "");
    }
    // No hostile request led to a key exchange.
    EXPECT_TRUE (exchangesMade().empty());

    // The real callback still works after all the hostile ones. Once it is taken, the login
    // finishes and the port stops listening.
    EXPECT_EQ (callback (port, "api_key=real-key"), expectedAnswer (kConnectedPage));
    ASSERT_TRUE (login->waitUntilFinished (kWaitMs));
    EXPECT_EQ (storedKey(), "real-key");
    ASSERT_EQ (exchangesMade().size(), 1u);
    EXPECT_EQ (exchangesMade()[0].key, "real-key");
    EXPECT_FALSE (somethingListensOn (port));
}

TEST_F (LoginPortsHostileClients, ManyConnectionsAtOnceAreServedInTurn)
{
    makeLogin();
    const int port = startAndWaitForPort();
    ASSERT_NE (port, 0);

    // Five connections that send nothing are held open while forty threads each make a complete
    // request.
    constexpr int kIdle = 5;
    constexpr int kPolite = 40;
    std::vector<RawHttpClient> idle (kIdle);
    for (auto& client : idle)
        ASSERT_TRUE (client.connect (port));

    std::vector<std::string> answers (kPolite);
    std::vector<std::thread> clients;
    for (int i = 0; i < kPolite; ++i)
        clients.emplace_back ([&answers, i, port] { answers[(size_t) i] = request (port, kFavicon); });
    for (auto& thread : clients)
        thread.join();

    for (const auto& answer : answers)
        EXPECT_EQ (answer, expectedAnswer (kWaitingPage));
    // The idle connections are answered with the waiting page too, after the polite requests.
    for (auto& client : idle)
        EXPECT_EQ (client.receiveAll (kWaitMs), expectedAnswer (kWaitingPage));
    EXPECT_TRUE (login->isInProgress());

    // A callback after the crowd is still taken.
    EXPECT_EQ (callback (port, "api_key=after-the-crowd"), expectedAnswer (kConnectedPage));
    ASSERT_TRUE (login->waitUntilFinished (kWaitMs));
    EXPECT_EQ (storedKey(), "after-the-crowd");
}

TEST_F (LoginPortsHostileClients, ASecondCallbackIsNotTakenAndTheListenerCloses)
{
    makeLogin();
    const int port = startAndWaitForPort();
    ASSERT_NE (port, 0);

    // Both are queued before the server reads either: the first one wins.
    RawHttpClient first, second;
    // Both clients connect first, and the second one sends its request first. The test expects the
    // first connection to win, so the order of connection decides and not the order of sending.
    ASSERT_TRUE (first.connect (port));
    ASSERT_TRUE (second.connect (port));
    const auto host = "Host: 127.0.0.1:" + std::to_string (port) + "\r\n\r\n";
    second.send ("GET /tone3000-auth?api_key=second HTTP/1.1\r\n" + host);
    first.send ("GET /tone3000-auth?api_key=first HTTP/1.1\r\n" + host);

    EXPECT_EQ (first.receiveAll (kWaitMs), expectedAnswer (kConnectedPage));
    // The losing callback gets no answer at all.
    EXPECT_EQ (second.receiveAll (kWaitMs), "");
    ASSERT_TRUE (login->waitUntilFinished (kWaitMs));
    EXPECT_EQ (storedKey(), "first");
    EXPECT_EQ (exchangesMade().size(), 1u);
    EXPECT_FALSE (somethingListensOn (port));
    // Once the listener has closed, a third callback finds no connection and the stored key stays
    // "first".
    EXPECT_EQ (callback (port, "api_key=third"), "<no connection>");
    EXPECT_EQ (storedKey(), "first");
}
