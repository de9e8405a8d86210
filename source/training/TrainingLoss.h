#pragma once

// The loss the trainer lowers: the error-to-signal ratio, Σ (prediction − target)² / Σ target²,
// optionally of both signals pre-emphasised (each sample less `preEmphasis` times the one before),
// which weighs the treble where a guitar amplifier's character lives. A batch's ratio divides the
// error of all its segments by the energy of all its targets.

#include <cstdint>

namespace rigforge::training
{
/** Σ target'² over the segment, target' pre-emphasised (from its second sample on). */
double preEmphasisedEnergy (const float* target, int length, double preEmphasis) noexcept;

/** Σ (prediction' − target')² over the segment; when `gradient` is given, also writes the
    derivative of that sum times `gradientScale` by each prediction sample. */
double preEmphasisedError (const float* prediction, const float* target, int length, double preEmphasis, double gradientScale,
                           float* gradient) noexcept;

/** The plain error-to-signal ratio: Σ (target − other)² / Σ target² (0 for a silent target). */
double errorToSignalRatio (const float* target, const float* other, std::int64_t length) noexcept;
} // namespace rigforge::training
