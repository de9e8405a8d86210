#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local std::size_t threadAllocations = 0;

void* countedAllocation (std::size_t size, std::size_t alignment = 0)
{
    ++threadAllocations;
    if (size == 0)
        size = 1;
    void* memory = nullptr;
    if (alignment > alignof (std::max_align_t))
    {
        if (posix_memalign (&memory, alignment, size) != 0)
            memory = nullptr;
    }
    else
    {
        memory = std::malloc (size);
    }
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}
} // namespace

void* operator new (std::size_t size) { return countedAllocation (size); }
void* operator new[] (std::size_t size) { return countedAllocation (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return countedAllocation (size, (std::size_t) alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return countedAllocation (size, (std::size_t) alignment); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return countedAllocation (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return countedAllocation (size); } catch (...) { return nullptr; }
}
void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }

namespace rigforge::test
{
std::size_t allocationsOnThisThread() noexcept { return threadAllocations; }

ScopedAllocationCount::ScopedAllocationCount() noexcept : start (threadAllocations) {}

std::size_t ScopedAllocationCount::count() const noexcept { return threadAllocations - start; }
} // namespace rigforge::test
