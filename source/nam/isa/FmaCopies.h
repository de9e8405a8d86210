#pragma once

// Loops that are chains of multiplies and adds (recursive filters, envelopes, allpass cascades)
// wait on each step's result; with fused multiply-adds a step is one instruction instead of two,
// and the loops that vectorise get twice the lanes. The program is built for every x86-64 CPU, so
// such a loop is compiled twice where it is written, once as it is and once for CPUs with AVX2
// and FMA, and each block runs the copy that the engine's instruction-set level allows (chosen
// at start, lowered by the tools' --isa switch):
//
//     runBestCopy ([&] () RIGFORGE_LOOP_BODY { filterLoop (samples, numSamples); });
//
// The loop (filterLoop here) is marked RIGFORGE_ALWAYS_INLINE, so each copy holds all of it.
// Only the loop is compiled for FMA: the functions it leaves out of line stay baseline code, so
// no AVX instruction can reach a CPU without it.

#include "nam/isa/InstructionSet.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
 #define RIGFORGE_FMA_TARGET __attribute__ ((target ("avx2,fma")))
 #define RIGFORGE_ALWAYS_INLINE __attribute__ ((always_inline)) inline
 #define RIGFORGE_LOOP_BODY __attribute__ ((always_inline))
#else
 #define RIGFORGE_FMA_TARGET
 #define RIGFORGE_ALWAYS_INLINE inline
 #define RIGFORGE_LOOP_BODY
#endif

namespace nam::isa
{
/** Whether the copies compiled for AVX2 and FMA may run: the active level has both. */
inline bool fmaCopiesRun() noexcept
{
    return activeLevel() != Level::baseline;
}

/** The loop's body compiled for AVX2 and FMA. */
template <typename Loop>
RIGFORGE_FMA_TARGET void runFmaCopy (Loop& loop) noexcept
{
    loop();
}

/** Runs the loop's FMA copy when the level allows it, its baseline copy otherwise. */
template <typename Loop>
void runBestCopy (Loop&& loop) noexcept
{
    if (fmaCopiesRun())
        runFmaCopy (loop);
    else
        loop();
}
} // namespace nam::isa
