/*
 * Prints status lines to standard output behind a process-wide switch, and error lines to standard
 * error regardless of that switch.
 */
#include "cabinet/CabinetConsole.h"

#include <atomic>
#include <iostream>

namespace rigforge
{
namespace
{
std::atomic<bool> consoleLinesEnabled { true };
}

void cabinetConsoleLine (const std::string& line)
{
    // Relaxed loads suffice because the flag guards no other data.
    if (consoleLinesEnabled.load (std::memory_order_relaxed))
        std::cout << line << std::endl;
}

void setCabinetConsoleLinesEnabled (bool enabled) noexcept
{
    consoleLinesEnabled.store (enabled, std::memory_order_relaxed);
}

void cabinetErrorLine (const std::string& line)
{
    std::cerr << line << std::endl;
}
} // namespace rigforge
