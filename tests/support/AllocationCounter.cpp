#include "support/AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

#include "content/StateLock.h"

namespace
{
thread_local std::size_t threadAllocations = 0;
thread_local std::size_t threadFrees = 0;
// Any thread's, while that thread holds the state lock.
std::atomic<std::size_t> allocationsUnderLock { 0 }, freesUnderLock { 0 };

void countAllocation() noexcept
{
    ++threadAllocations;
    if (rigforge::StateLock::isHeldByThisThread())
        allocationsUnderLock.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// A sanitizer owns malloc and operator new (it must see every allocation to check it), so here the
// counter listens through the sanitizer's allocation hooks instead of replacing the allocator. The
// hooks see the malloc family and operator new alike, and frees of non-null memory only; they
// count holds of the state lock as the replaced allocator does.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, std::size_t),
                                                         void (*) (const volatile void*));

namespace
{
void countAllocation (const volatile void*, std::size_t) { countAllocation(); }

void countFree (const volatile void*)
{
    ++threadFrees;
    if (rigforge::StateLock::isHeldByThisThread())
        freesUnderLock.fetch_add (1, std::memory_order_relaxed);
}

[[maybe_unused]] const bool hooksInstalled = __sanitizer_install_malloc_and_free_hooks (countAllocation, countFree) != 0;
} // namespace
#else
// The C allocation functions are counted too: Eigen and C code allocate with malloc, not with
// operator new. They forward to glibc's own allocator.
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);

// Freeing is as unsafe on the audio thread as allocating (it may take the allocator's lock and
// give memory back to the system), so frees are counted too; freeing nothing is not a free.
void free (void* memory)
{
    if (memory != nullptr)
    {
        ++threadFrees;
        if (rigforge::StateLock::isHeldByThisThread())
            freesUnderLock.fetch_add (1, std::memory_order_relaxed);
    }
    __libc_free (memory);
}

void* malloc (std::size_t size)
{
    countAllocation();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    countAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* memory, std::size_t size)
{
    countAllocation();
    return __libc_realloc (memory, size);
}

void* memalign (std::size_t alignment, std::size_t size)
{
    countAllocation();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    countAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** memory, std::size_t alignment, std::size_t size)
{
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    countAllocation();
    void* result = __libc_memalign (alignment, size);
    if (result == nullptr)
        return ENOMEM;
    *memory = result;
    return 0;
}
}

namespace
{
// operator new allocates through malloc or posix_memalign above, which do the counting.
void* countedAllocation (std::size_t size, std::size_t alignment = 0)
{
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
#endif

namespace rigforge::test
{
std::size_t allocationsOnThisThread() noexcept { return threadAllocations; }
std::size_t freesOnThisThread() noexcept { return threadFrees; }
std::size_t allocationsUnderStateLock() noexcept { return allocationsUnderLock.load(); }
std::size_t freesUnderStateLock() noexcept { return freesUnderLock.load(); }

ScopedAllocationCount::ScopedAllocationCount() noexcept : startAllocations (threadAllocations), startFrees (threadFrees) {}

std::size_t ScopedAllocationCount::allocations() const noexcept { return threadAllocations - startAllocations; }
std::size_t ScopedAllocationCount::frees() const noexcept { return threadFrees - startFrees; }
std::size_t ScopedAllocationCount::count() const noexcept { return allocations() + frees(); }
} // namespace rigforge::test
