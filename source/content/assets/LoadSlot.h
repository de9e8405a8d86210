#pragma once

// One asset kind's worker: the thread, the in-progress flag that refuses a second load while one
// runs, and the load counter that lets a newer load (or a clear) make an older one stale.

#include <atomic>
#include <functional>
#include <thread>

namespace rigforge
{
class LoadSlot
{
public:
    ~LoadSlot() { join(); }

    /** Marks a load as running; false when one already runs (the request is then dropped). */
    bool tryBegin() noexcept { return ! inProgress.exchange (true); }

    /** Moves the counter on and returns the new load's number. */
    int nextNumber() noexcept { return ++counter; }

    /** Makes every running load of this kind stale. */
    void invalidate() noexcept { ++counter; }

    bool isCurrent (int number) const noexcept { return counter.load() == number; }
    bool isInProgress() const noexcept { return inProgress.load(); }

    /** Joins the previous thread (it has finished or is about to) and starts `work` on a new one.
        Throws std::system_error when no thread can be started. */
    void start (std::function<void()> work);

    /** The last step of every load, whatever happened: the flag comes down only after publishing. */
    void finish() noexcept { inProgress.store (false); }

    void join();

private:
    std::atomic<bool> inProgress { false };
    std::atomic<int> counter { 0 };
    std::thread thread;
};
} // namespace rigforge
