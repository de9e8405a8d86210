#pragma once

// One asset kind's worker: the thread, the in-progress flag that refuses a second load while one
// runs, the load counter that lets a newer load (or a clear) make an older one stale, and how
// the latest load ended.

#include <atomic>
#include <functional>
#include <thread>

namespace rigforge
{
/** How a load ended, as the loaders record it for tools and tests (the status message says the
    same in words). */
enum class LoadOutcome
{
    /** No load of this kind has ended yet. */
    none,
    /** Built and published. */
    loaded,
    /** The file was missing, unreadable or refused; nothing changed. */
    failed,
    /** Dropped at once because a load of the same kind was running. */
    alreadyInProgress,
    /** A newer load, a clear or a reset came after it; it published nothing. */
    superseded,
};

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

    /** Records how a load (or a refused request) ended; `order` ranks it among every kind's endings. */
    void recordOutcome (LoadOutcome outcome, int order) noexcept
    {
        lastOutcome.store (outcome);
        endedAt.store (order);
    }
    LoadOutcome outcome() const noexcept { return lastOutcome.load(); }
    /** The `order` of the latest ending; 0 before any. */
    int lastEnding() const noexcept { return endedAt.load(); }

    void join();

private:
    std::atomic<bool> inProgress { false };
    std::atomic<int> counter { 0 };
    std::atomic<LoadOutcome> lastOutcome { LoadOutcome::none };
    std::atomic<int> endedAt { 0 };
    std::thread thread;
};
} // namespace rigforge
