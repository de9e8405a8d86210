#include "support/LockCounter.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>

// The test program defines the pthread lock functions itself, so every call in the process
// (from our code, JUCE, the C++ library) comes here first; each counts and goes on to the next
// definition, the C library's or a sanitizer's, so locking behaves as ever.

namespace
{
thread_local std::size_t threadLocks = 0;

// Looked up on first use (any thread may be first; they all find the same function).
template <typename Function>
Function next (std::atomic<Function>& cached, const char* name) noexcept
{
    auto function = cached.load (std::memory_order_acquire);
    if (function == nullptr)
    {
        function = reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
        cached.store (function, std::memory_order_release);
    }
    return function;
}
} // namespace

#define RIGFORGE_COUNTED_LOCK(name, Argument)                                   \
    extern "C" int name (Argument lock) noexcept                                       \
    {                                                                           \
        static std::atomic<int (*) (Argument)> real { nullptr };                                \
        ++threadLocks;                                                          \
        return next (real, #name) (lock);                                       \
    }

RIGFORGE_COUNTED_LOCK (pthread_mutex_lock, pthread_mutex_t*)
RIGFORGE_COUNTED_LOCK (pthread_mutex_trylock, pthread_mutex_t*)
RIGFORGE_COUNTED_LOCK (pthread_rwlock_rdlock, pthread_rwlock_t*)
RIGFORGE_COUNTED_LOCK (pthread_rwlock_wrlock, pthread_rwlock_t*)
RIGFORGE_COUNTED_LOCK (pthread_rwlock_tryrdlock, pthread_rwlock_t*)
RIGFORGE_COUNTED_LOCK (pthread_rwlock_trywrlock, pthread_rwlock_t*)
RIGFORGE_COUNTED_LOCK (pthread_spin_lock, pthread_spinlock_t*)

extern "C" int pthread_mutex_timedlock (pthread_mutex_t* lock, const struct timespec* until) noexcept
{
    static std::atomic<int (*) (pthread_mutex_t*, const struct timespec*)> real { nullptr };
    ++threadLocks;
    return next (real, "pthread_mutex_timedlock") (lock, until);
}

#undef RIGFORGE_COUNTED_LOCK

namespace rigforge::test
{
std::size_t lockAcquisitionsOnThisThread() noexcept { return threadLocks; }

ScopedLockCount::ScopedLockCount() noexcept : start (threadLocks) {}

std::size_t ScopedLockCount::count() const noexcept { return threadLocks - start; }
} // namespace rigforge::test
