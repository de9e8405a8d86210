#pragma once

// Lets the result windows' fetchers, which run on worker threads, use the processor only while
// the header bar that opened them exists: a fetch runs inside the gate, and closing the gate (the
// header bar's destructor, before the processor can go) waits for a running fetch to end and
// turns every later one away. Closing first ends the running fetch's requests, so it never waits
// on the network.

#include <shared_mutex>

#include "online/Tone3000Transfer.h"

namespace rigforge
{
class Tone3000SearchGate
{
public:
    /** Runs `call` unless the gate is closed; false when it was turned away. */
    template <typename Call>
    bool runIfOpen (Call&& call)
    {
        const std::shared_lock<std::shared_mutex> running (mutex);
        if (closed)
            return false;
        const Tone3000Cancel::Scope scope (cancel);
        call();
        return true;
    }

    /** Ends the running calls' requests, waits for the calls, then turns every later one away. */
    void close()
    {
        cancel.cancel();
        const std::unique_lock<std::shared_mutex> waiting (mutex);
        closed = true;
    }

private:
    std::shared_mutex mutex;
    Tone3000Cancel cancel;
    bool closed = false;
};
} // namespace rigforge
