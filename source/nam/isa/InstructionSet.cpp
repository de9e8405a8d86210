/*
 * Detects which kernel level the CPU and OS can run, keeps the chosen level and its kernel table
 * in a lazily built pair of atomics, and lets tools replace that choice by name. detect checks CPU
 * feature flags and the register state the OS saves. bestSupportedLevel caches the top level that
 * detect accepts, and choice() starts from it. forceLevel and applyLevelOption overwrite the
 * choice, while kernels() and activeLevel() read it on every call.
 */
#include "nam/isa/InstructionSet.h"

#include <atomic>

namespace nam::isa
{
namespace
{
#if defined(__x86_64__) || defined(__i386__)
/** The register state the OS saves on a context switch (XCR0), read with xgetbv. */
unsigned long long enabledRegisterState() noexcept
{
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    __asm__ ("cpuid" : "=a"(eax), "=b"(ebx), "=c"(ecx), "=d"(edx) : "a"(1), "c"(0));
    // xgetbv may only run when the OS has set OSXSAVE, otherwise the instruction faults; so a zero
    // state is returned and every level above baseline fails its register check.
    constexpr unsigned int osxsave = 1u << 27;
    if ((ecx & osxsave) == 0)
        return 0;
    unsigned int low = 0, high = 0;
    __asm__ ("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return ((unsigned long long) high << 32) | low;
}

bool detect (Level level) noexcept
{
    __builtin_cpu_init();
    const auto xcr0 = enabledRegisterState();
    constexpr unsigned long long sseAndAvxState = 0x6;   // XMM and YMM halves
    constexpr unsigned long long avx512State = 0xe0;     // opmask, upper ZMM halves, ZMM16-31
    switch (level)
    {
        case Level::baseline: return true;
        case Level::avx2:
            return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma")
                   && (xcr0 & sseAndAvxState) == sseAndAvxState;
        case Level::avx512:
            // avx512 needs everything avx2 needs as well, plus the four AVX-512 subsets and their
            // register state.
            return detect (Level::avx2) && __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512bw")
                   && __builtin_cpu_supports ("avx512dq") && __builtin_cpu_supports ("avx512vl")
                   && (xcr0 & avx512State) == avx512State;
    }
    return false;
}
#else
bool detect (Level level) noexcept { return level == Level::baseline; }
#endif

const KernelTable& tableFor (Level level) noexcept
{
    switch (level)
    {
        case Level::avx2: return avx2::table;
        case Level::avx512: return avx512::table;
        case Level::baseline: break;
    }
    // baseline, and any value outside the enumeration, fall back to the baseline table.
    return baseline::table;
}

struct Choice
{
    // The table pointer and level are separate atomics: each load or store is atomic on its own,
    // but forceLevel updates them one after the other.
    std::atomic<const KernelTable*> table;
    std::atomic<Level> level;
};

Choice& choice() noexcept
{
    // Made on first use, so that code running before main (the static registries) sees the
    // detected level too.
    static Choice instance { &tableFor (bestSupportedLevel()), bestSupportedLevel() };
    return instance;
}

// The choice is made as the program starts, before any model can be built.
[[maybe_unused]] const bool chosenAtStart = (choice(), true);
} // namespace

const char* levelName (Level level) noexcept
{
    switch (level)
    {
        case Level::baseline: return "baseline";
        case Level::avx2: return "avx2";
        case Level::avx512: return "avx512";
    }
    return "baseline";
}

std::optional<Level> levelFromName (std::string_view name) noexcept
{
    for (auto level : allLevels)
        if (name == levelName (level))
            return level;
    return std::nullopt;
}

bool cpuSupports (Level level) noexcept
{
    return detect (level);
}

Level bestSupportedLevel() noexcept
{
    // Evaluated once, on the first call; later calls return the cached level without running
    // detection again.
    static const Level best = detect (Level::avx512) ? Level::avx512 : detect (Level::avx2) ? Level::avx2 : Level::baseline;
    return best;
}

Level activeLevel() noexcept
{
    return choice().level.load (std::memory_order_relaxed);
}

bool forceLevel (Level level) noexcept
{
    if (! cpuSupports (level))
        return false;
    choice().table.store (&tableFor (level), std::memory_order_relaxed);
    choice().level.store (level, std::memory_order_relaxed);
    return true;
}

std::string applyLevelOption (std::string_view value)
{
    if (value == "auto")
    {
        // auto restores the best level, undoing an earlier forced one; it cannot fail, since that
        // level already passed detection.
        forceLevel (bestSupportedLevel());
        return {};
    }
    const auto level = levelFromName (value);
    if (! level)
        return "--isa must be baseline, avx2, avx512 or auto, not \"" + std::string (value) + "\"";
    // Example: avx512 on a CPU whose best is avx2 yields an error naming avx2, and the active
    // level stays as it was.
    if (! forceLevel (*level))
        return "this CPU cannot run --isa " + std::string (value) + " (the best it runs is "
               + levelName (bestSupportedLevel()) + ")";
    return {};
}

const KernelTable& kernels() noexcept
{
    return *choice().table.load (std::memory_order_relaxed);
}
} // namespace nam::isa
