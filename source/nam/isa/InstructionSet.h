#pragma once

// The instruction-set level the hot kernels run at: the best this CPU and its operating system
// support, chosen when the program starts. Tests and tools may force a lower (or equal) level
// before any model or convolver is built; the application never does.

#include <optional>
#include <string>
#include <string_view>

#include "nam/isa/Kernels.h"

namespace nam::isa
{
enum class Level
{
    baseline, // SSE2, every x86-64 CPU
    avx2,     // AVX2 and FMA
    avx512    // AVX-512 F, BW, DQ and VL
};

constexpr Level allLevels[] = { Level::baseline, Level::avx2, Level::avx512 };

const char* levelName (Level level) noexcept;
std::optional<Level> levelFromName (std::string_view name) noexcept;

/** Whether the CPU reports the level's instructions and the OS saves their registers. */
bool cpuSupports (Level level) noexcept;
Level bestSupportedLevel() noexcept;

Level activeLevel() noexcept;
/** Runs the kernels at this level from now on; false, and nothing changes, when the CPU cannot. */
bool forceLevel (Level level) noexcept;

/** Applies a tool's --isa value (baseline, avx2, avx512 or auto); returns an error text, empty on success. */
std::string applyLevelOption (std::string_view value);

/** The kernels of the active level. */
const KernelTable& kernels() noexcept;
} // namespace nam::isa
