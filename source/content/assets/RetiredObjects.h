#pragma once

// Models and impulse responses that were replaced or dropped. The audio thread may still hold a
// reference for the rest of its block, and dropping the last one there would free large buffers
// (and run destructors) on the audio thread; so replaced objects wait here until nobody else
// holds them and are then released on the message thread.

#include <memory>
#include <mutex>
#include <vector>

namespace rigforge
{
class RetiredObjects
{
public:
    RetiredObjects() = default;
    ~RetiredObjects() { releaseAll(); }

    RetiredObjects (const RetiredObjects&) = delete;
    RetiredObjects& operator= (const RetiredObjects&) = delete;

    /** Keeps `object` until releaseUnused finds it unshared. Never from the audio thread. */
    void retire (std::shared_ptr<void> object);

    /** Releases every object that only this list still holds; returns how many. Objects no longer
        installed can gain no new holder, so an object found unshared stays unshared. */
    int releaseUnused();

    /** Releases everything (the processor is going away and the audio has stopped). */
    void releaseAll();

    int size() const;

private:
    mutable std::mutex mutex;
    std::vector<std::shared_ptr<void>> objects;
};
} // namespace rigforge
