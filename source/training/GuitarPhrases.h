#pragma once

// Synthesised guitar for the capture signal: plucked strings (Karplus-Strong: a burst of noise
// circulating in a delay line through a gentle low-pass), so that the gear is shown notes,
// chords and palm mutes with a real guitar's attack, decay and spread of levels.

#include <cstdint>
#include <vector>

namespace rigforge::training
{
/** Uniform noise in [-1, 1] from a seed: our own generator (splitmix64), so that the capture
    signal has the same samples whichever standard library built the program. */
class NoiseSource
{
public:
    explicit NoiseSource (std::uint64_t seed) noexcept : state (seed) {}
    float next() noexcept;

private:
    std::uint64_t state;
};

struct Pluck
{
    double frequency = 110.0;
    /** Seconds from the phrase's start. */
    double at = 0.0;
    /** How long the string rings before it is stopped (a short fade ends it). */
    double length = 1.0;
    /** Loss per round trip: near 1 rings on, lower dies away fast (a palm mute). */
    float sustain = 0.996f;
    /** 0 dark (soft pick, muted) to 1 bright (hard pick). */
    float brightness = 0.5f;
};

/** Adds the plucks into `out` (what does not fit is left out), each string excited by `noise`. */
void addPlucks (std::vector<float>& out, double sampleRate, const std::vector<Pluck>& plucks, NoiseSource& noise);

/** Scales `samples[start, start + length)` so that its peak is `peakDb` dBFS (silence stays silent). */
void scaleToPeak (std::vector<float>& samples, std::int64_t start, std::int64_t length, double peakDb);

/** The frequency of a guitar string's fret in standard tuning (string 0 low E .. 5 high E). */
double fretFrequency (int string, int fret) noexcept;
} // namespace rigforge::training
