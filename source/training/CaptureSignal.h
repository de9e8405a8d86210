#pragma once

// The capture signal a player plays through their amplifier or pedal and records: silence for the
// noise floor, alignment blips, a validation segment, sweeps and noise across a guitar's levels,
// synthesised guitar phrases, and the validation segment again. The trainer learns from what lies
// between the two validation segments and judges the model on the second; comparing the two
// recordings of it tells whether the gear stayed the same while it was recorded.

#include <cstdint>
#include <string>
#include <vector>

namespace rigforge::training
{
/** A stretch of the signal, in samples. */
struct CaptureSection
{
    std::string name;
    std::int64_t start = 0, length = 0;

    std::int64_t end() const noexcept { return start + length; }
};

/** A short burst of noise at a known place. */
struct CaptureBlip
{
    std::int64_t start = 0;
    std::vector<float> samples;
};

struct CaptureSignal
{
    double sampleRate = 48000.0;
    std::vector<float> samples;
    /** In the order they are played; their names are those `section` finds. */
    std::vector<CaptureSection> sections;
    /** The alignment blips, each a different burst of noise so that none lines up with another. */
    std::vector<CaptureBlip> blips;

    /** The section of that name; throws std::out_of_range when there is none. */
    const CaptureSection& section (const std::string& name) const;
};

/** The rates the signal is written at. */
bool isCaptureRate (double sampleRate) noexcept;

/** The whole signal at `sampleRate` (44100 or 48000; std::invalid_argument otherwise). The same
    rate gives the same samples on every machine and run: everything random comes from fixed
    seeds. Its peak stays at or below 0 dBFS. */
CaptureSignal makeCaptureSignal (double sampleRate);
} // namespace rigforge::training
