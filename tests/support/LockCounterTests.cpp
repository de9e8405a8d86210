// The lock counter that guards the audio thread: it must see the locks JUCE and the C++ library
// take, on its own thread only, and leave the state's spin lock alone.

#include <condition_variable>
#include <mutex>
#include <shared_mutex>
#include <thread>

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include "support/LockCounter.h"

namespace
{
using rigforge::test::ScopedLockCount;

TEST (LockCounter, CountsTheBlockingLocksOfJuceAndTheStandardLibrary)
{
    std::mutex mutex;
    std::shared_mutex shared;
    juce::CriticalSection section;
    juce::ReadWriteLock readWrite;

    const auto counted = [] (auto&& take) {
        ScopedLockCount locks;
        take();
        return locks.count();
    };
    EXPECT_GE (counted ([&] { const std::scoped_lock lock (mutex); }), 1u);
    EXPECT_GE (counted ([&] { const std::unique_lock lock (mutex, std::try_to_lock); }), 1u);
    EXPECT_GE (counted ([&] { const std::shared_lock lock (shared); }), 1u);
    EXPECT_GE (counted ([&] { const juce::ScopedLock lock (section); }), 1u);
    EXPECT_GE (counted ([&] { const juce::ScopedReadLock lock (readWrite); }), 1u);
    EXPECT_GE (counted ([&] { juce::WaitableEvent event; event.signal(); event.wait (0); }), 1u);
}

TEST (LockCounter, LeavesTheSpinLockAlone)
{
    juce::SpinLock spin;
    ScopedLockCount locks;
    {
        const juce::SpinLock::ScopedLockType lock (spin);
    }
    EXPECT_EQ (locks.count(), 0u);
}

std::size_t countWhileAnotherThreadLocks (int locksThere)
{
    std::mutex mutex;
    ScopedLockCount locks;
    std::thread other ([&mutex, locksThere] {
        for (int i = 0; i < locksThere; ++i)
            const std::scoped_lock lock (mutex);
    });
    other.join();
    return locks.count();
}

TEST (LockCounter, CountsOnlyItsOwnThread)
{
    countWhileAnotherThreadLocks (0); // the first thread sets up what later ones reuse
    const auto quiet = countWhileAnotherThreadLocks (0), busy = countWhileAnotherThreadLocks (100);
    EXPECT_EQ (quiet, busy);
}
} // namespace
