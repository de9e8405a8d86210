// The allocation counter that guards the audio thread: it must see every allocation and every
// free on its own thread, whichever way the memory was taken.

#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/AllocationCounter.h"

namespace
{
using rigforge::test::ScopedAllocationCount;

// The compiler may drop an allocation whose memory is never used; passing it through here keeps it.
void* volatile keep = nullptr;
template <typename Pointer>
Pointer kept (Pointer pointer)
{
    keep = (void*) pointer;
    return pointer;
}

TEST (AllocationCounter, CountsAllocationsAndFreesOfEveryKind)
{
    ScopedAllocationCount counter;
    auto* number = kept (new int (5));
    delete number;
    void* block = kept (std::malloc (64));
    std::free (block);
    std::free (kept ((void*) nullptr)); // freeing nothing is not a free
    {
        std::vector<float> grown;
        grown.reserve (1000);
        kept (grown.data());
    }
    const auto allocations = counter.allocations(), frees = counter.frees();
    EXPECT_EQ (allocations, 3u);
    EXPECT_EQ (frees, 3u);
}

TEST (AllocationCounter, AFreeAloneCounts)
{
    auto owned = std::make_unique<std::vector<double>> (256);
    kept (owned->data());
    ScopedAllocationCount counter;
    owned.reset(); // dropping the last reference on the audio thread frees there
    const auto allocations = counter.allocations(), frees = counter.frees();
    EXPECT_EQ (allocations, 0u);
    EXPECT_GE (frees, 1u);
}

std::size_t countWhileAnotherThreadRuns (int allocationsThere)
{
    ScopedAllocationCount counter;
    std::thread other ([allocationsThere] {
        for (int i = 0; i < allocationsThere; ++i)
            kept (std::make_unique<std::vector<int>> (100)->data());
    });
    other.join();
    return counter.count();
}

TEST (AllocationCounter, CountsOnlyItsOwnThread)
{
    // Starting and joining a thread costs this thread the same whatever the other thread does.
    countWhileAnotherThreadRuns (0); // the first thread also sets up what every later one reuses
    const auto quiet = countWhileAnotherThreadRuns (0), busy = countWhileAnotherThreadRuns (50);
    EXPECT_EQ (quiet, busy);
}
} // namespace
