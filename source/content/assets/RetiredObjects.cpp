/*
 * Holds replaced objects, type-erased as shared_ptr<void>, until nothing else holds them, and
 * destroys them outside the mutex.
 */
#include "content/assets/RetiredObjects.h"

#include <algorithm>

namespace rigforge
{
void RetiredObjects::retire (std::shared_ptr<void> object)
{
    // Null objects are ignored, so callers can pass empty slots without checking them first.
    if (object == nullptr)
        return;
    const std::lock_guard<std::mutex> lock (mutex);
    objects.push_back (std::move (object));
}

int RetiredObjects::releaseUnused()
{
    std::vector<std::shared_ptr<void>> released;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // A use count above 1 means another owner still holds the object; stable_partition moves
        // those to the front and keeps their order.
        const auto unshared = std::stable_partition (objects.begin(), objects.end(),
                                                     [] (const auto& object) { return object.use_count() > 1; });
        std::move (unshared, objects.end(), std::back_inserter (released));
        objects.erase (unshared, objects.end());
    }
    return (int) released.size(); // destroyed here, outside the lock
}

void RetiredObjects::releaseAll()
{
    std::vector<std::shared_ptr<void>> released;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // Swapping under the lock empties the list; the objects are destroyed when `released`
        // leaves scope, after the lock is released.
        released.swap (objects);
    }
}

int RetiredObjects::size() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return (int) objects.size();
}
} // namespace rigforge
