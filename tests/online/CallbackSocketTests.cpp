// Reading and answering one connection on a listener of our own (a free port, not the login
// ports): what arrives in pieces is joined, a client that has gone is noticed, and answering a
// client that reset the connection does not end the program.

#include <gtest/gtest.h>

#include "online/RawHttpClient.h"
#include "online/Tone3000CallbackRequest.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
struct Connection
{
    juce::StreamingSocket listener;
    RawHttpClient client;
    std::unique_ptr<juce::StreamingSocket> server;

    Connection()
    {
        EXPECT_TRUE (listener.createListener (0, "127.0.0.1"));
        EXPECT_TRUE (client.connect (listener.getBoundPort()));
        server.reset (listener.waitForNextConnection());
        EXPECT_NE (server, nullptr);
    }
};

Tone3000RequestLimits quickLimits()
{
    Tone3000RequestLimits limits;
    limits.rounds = 6;
    limits.roundMs = 100;
    return limits;
}
} // namespace

TEST (Tone3000CallbackSocket, JoinsPiecesAndKeepsASplitCharacterWhole)
{
    Connection c;
    // "é" (C3 A9) arrives split between two reads.
    c.client.send ("GET /tone3000-auth?name=\xC3");
    juce::Thread::sleep (30);
    c.client.send ("\xA9&api_key=k HTTP/1.1\r\nHost: x\r\n\r\n");
    const auto request = readTone3000CallbackRequest (*c.server, quickLimits());
    EXPECT_FALSE (request.clientGone);
    EXPECT_EQ (request.text, juce::String (juce::CharPointer_UTF8 ("GET /tone3000-auth?name=\xC3\xA9&api_key=k HTTP/1.1\r\nHost: x\r\n\r\n")));
}

TEST (Tone3000CallbackSocket, InvalidBytesAndNulsBecomeQuestionMarks)
{
    Connection c;
    c.client.send (std::string ("GET /\xFF\x00x HTTP/1.1\r\n\r\n", 21));
    const auto request = readTone3000CallbackRequest (*c.server, quickLimits());
    EXPECT_EQ (request.text, "GET /??x HTTP/1.1\r\n\r\n");
}

TEST (Tone3000CallbackSocket, StopsAtAPauseAfterACompleteLine)
{
    Connection c;
    c.client.send ("GET /favicon.ico HTTP/1.1\r\nHost: x\r\n");
    const auto request = readTone3000CallbackRequest (*c.server, quickLimits());
    EXPECT_EQ (request.text, "GET /favicon.ico HTTP/1.1\r\nHost: x\r\n");
}

TEST (Tone3000CallbackSocket, AClientThatClosedIsGone)
{
    Connection c;
    c.client.send ("GET /favic");
    c.client.close();
    const auto request = readTone3000CallbackRequest (*c.server, quickLimits());
    EXPECT_TRUE (request.clientGone);
    EXPECT_EQ (request.text, "GET /favic");
}

TEST (Tone3000CallbackSocket, ACancelStopsTheRead)
{
    Connection c;
    std::atomic<bool> cancel { true };
    auto limits = quickLimits();
    limits.rounds = 1000;
    const auto request = readTone3000CallbackRequest (*c.server, limits, &cancel);
    EXPECT_EQ (request.text, "");
}

TEST (Tone3000CallbackSocket, AnsweringAClientThatResetDoesNotEndTheProgram)
{
    Connection c;
    c.client.reset();
    juce::Thread::sleep (50);
    // Twice: the first send may only draw the reset, the second meets it.
    sendTone3000CallbackPage (*c.server, "page");
    sendTone3000CallbackPage (*c.server, "page");
    SUCCEED();
}

TEST (Tone3000CallbackSocket, TheAnswerIsOneCompleteResponse)
{
    Connection c;
    sendTone3000CallbackPage (*c.server, juce::String (juce::CharPointer_UTF8 ("caf\xC3\xA9")));
    c.server->close();
    EXPECT_EQ (c.client.receiveAll (5000), "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: 5\r\n\r\ncaf\xC3\xA9");
}
