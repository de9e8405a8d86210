#pragma once

// Lets the result windows' fetchers, which run on worker threads, use the processor only while
// the header bar that opened them exists: a fetch runs inside the gate, and closing the gate (the
// header bar's destructor, before the processor can go) waits for a running fetch to end and
// turns every later one away.

#include <shared_mutex>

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
        call();
        return true;
    }

    /** Waits for running calls, then turns every later one away. */
    void close()
    {
        const std::unique_lock<std::shared_mutex> waiting (mutex);
        closed = true;
    }

private:
    std::shared_mutex mutex;
    bool closed = false;
};
} // namespace rigforge
