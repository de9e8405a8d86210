#pragma once

// Counts heap allocations made by the calling thread while a scope is active, so that tests can
// prove the audio thread allocates nothing in steady state.

#include <cstddef>

namespace rigforge::test
{
/** Number of operator new calls on this thread since the process started. */
std::size_t allocationsOnThisThread() noexcept;

class ScopedAllocationCount
{
public:
    ScopedAllocationCount() noexcept;
    /** Allocations made on this thread since construction. */
    std::size_t count() const noexcept;

private:
    std::size_t start;
};
} // namespace rigforge::test
