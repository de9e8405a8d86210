#pragma once

// Counts heap allocations and frees made by the calling thread while a scope is active, so that
// tests can prove the audio thread neither allocates nor frees in steady state.

#include <cstddef>

namespace rigforge::test
{
/** Allocations (operator new and the malloc family) on this thread since the process started. */
std::size_t allocationsOnThisThread() noexcept;
/** Frees of memory (operator delete and free of a non-null pointer) on this thread. */
std::size_t freesOnThisThread() noexcept;
/** Allocations and frees on any thread while that thread held the state lock, since the process
    started: every other thread's hold makes the audio thread wait. */
std::size_t allocationsUnderStateLock() noexcept;
std::size_t freesUnderStateLock() noexcept;

class ScopedAllocationCount
{
public:
    ScopedAllocationCount() noexcept;
    std::size_t allocations() const noexcept;
    std::size_t frees() const noexcept;
    /** Allocations and frees made on this thread since construction: both must be 0 on the audio thread. */
    std::size_t count() const noexcept;

private:
    std::size_t startAllocations, startFrees;
};
} // namespace rigforge::test
