/*
 * Starts a kind's load thread only after joining the previous one, so each slot holds one thread
 * object at a time.
 */
#include "content/assets/LoadSlot.h"

namespace rigforge
{
void LoadSlot::start (std::function<void()> work)
{
    join();
    thread = std::thread (std::move (work));
}

void LoadSlot::join()
{
    if (thread.joinable())
        thread.join();
}
} // namespace rigforge
