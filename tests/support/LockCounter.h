#pragma once

// Counts the blocking locks the calling thread takes while a scope is active, so that tests can
// show the audio thread waits on no mutex. Every pthread mutex, read-write lock and pthread spin
// lock is seen: juce::CriticalSection, std::mutex, std::condition_variable waits (which take
// their mutex), juce::WaitableEvent, juce::ReadWriteLock and the C library's own mutexes all go
// through them. juce::SpinLock (the state lock) is built on an atomic and is not counted, nor is
// any other lock made of atomics alone.

#include <cstddef>

namespace rigforge::test
{
/** pthread lock acquisitions (including attempts) made by this thread since it started. */
std::size_t lockAcquisitionsOnThisThread() noexcept;

class ScopedLockCount
{
public:
    ScopedLockCount() noexcept;
    /** Lock acquisitions and attempts made on this thread since construction. */
    std::size_t count() const noexcept;

private:
    std::size_t start;
};
} // namespace rigforge::test
