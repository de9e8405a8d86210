#pragma once

// The console debug lines: their number format, their once-per-second countdowns and the writer
// that copies each line to standard error and standard output.

#include <juce_core/juce_core.h>

#include "content/autolevel/ModelAutoLevel.h" // formatGainDb: the debug lines' number format
#include "platform/Console.h"

namespace rigforge
{
/** Counts samples down so that a debug line is written about once per second. */
class DebugCountdown
{
public:
    /** Holds the countdown at 0 so that the first block after logging is switched on writes at once. */
    void clear() noexcept { remaining = 0; }

    /** Advances by a block of n samples; true when the line is due in this block. */
    bool advance (int n, int integerSampleRate) noexcept
    {
        const int before = remaining;
        remaining -= n;
        if (n < before)
            return false;
        remaining = std::max (1, integerSampleRate);
        return true;
    }

private:
    int remaining = 0;
};
} // namespace rigforge
