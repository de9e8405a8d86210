#pragma once

// The state lock: a spin lock (the audio thread takes it every block and must never sleep on it)
// that also counts, per thread, how many of it the thread holds. The count lets a test prove
// that nothing is allocated or freed while the lock is held: every other thread's hold is a
// wait for the audio thread, so the lock is held only for copies of counted references and for
// swaps of values prepared beforehand.

#include <juce_core/juce_core.h>

namespace rigforge
{
class StateLock
{
public:
    using ScopedLockType = juce::GenericScopedLock<StateLock>;

    void enter() const noexcept
    {
        lock.enter();
        ++holdsOnThisThread();
    }

    bool tryEnter() const noexcept
    {
        if (! lock.tryEnter())
            return false;
        ++holdsOnThisThread();
        return true;
    }

    void exit() const noexcept
    {
        --holdsOnThisThread();
        lock.exit();
    }

    /** Whether the calling thread holds a state lock now. */
    static bool isHeldByThisThread() noexcept { return holdsOnThisThread() > 0; }

private:
    static int& holdsOnThisThread() noexcept
    {
        static thread_local int holds = 0;
        return holds;
    }

    juce::SpinLock lock;
};
} // namespace rigforge
