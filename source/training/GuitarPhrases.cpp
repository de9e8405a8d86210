#include "training/GuitarPhrases.h"

#include <algorithm>
#include <cmath>

namespace rigforge::training
{
namespace
{
constexpr double kFadeSeconds = 0.01;

void addPluck (std::vector<float>& out, double sampleRate, const Pluck& pluck, NoiseSource& noise)
{
    // Each sample comes back as the mean of itself and its successor a line's length later, so
    // the loop's period is the line's length less half a sample.
    const auto period = std::max<std::size_t> (2, (std::size_t) std::lround (sampleRate / pluck.frequency + 0.5));
    // The excitation: noise, smoothed more for a darker pick.
    std::vector<float> line (period);
    float smoothed = 0.0f;
    const float smoothing = 0.15f + 0.8f * std::clamp (pluck.brightness, 0.0f, 1.0f);
    for (auto& sample : line)
    {
        smoothed += smoothing * (noise.next() - smoothed);
        sample = smoothed;
    }
    const auto first = (std::int64_t) std::lround (pluck.at * sampleRate);
    const auto total = (std::int64_t) std::lround (pluck.length * sampleRate);
    const auto fade = std::max<std::int64_t> (1, (std::int64_t) std::lround (kFadeSeconds * sampleRate));
    std::size_t position = 0;
    for (std::int64_t n = 0; n < total && first + n < (std::int64_t) out.size(); ++n)
    {
        const auto next = (position + 1) % period;
        const float value = line[position];
        line[position] = pluck.sustain * 0.5f * (value + line[next]);
        position = next;
        const float gain = n >= total - fade ? (float) (total - n) / (float) fade : 1.0f;
        out[(std::size_t) (first + n)] += gain * value;
    }
}
} // namespace

float NoiseSource::next() noexcept
{
    state += 0x9e3779b97f4a7c15ull;
    auto z = state;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return (float) ((double) (z >> 11) * 0x1.0p-53 * 2.0 - 1.0);
}

void addPlucks (std::vector<float>& out, double sampleRate, const std::vector<Pluck>& plucks, NoiseSource& noise)
{
    for (const auto& pluck : plucks)
        addPluck (out, sampleRate, pluck, noise);
}

void scaleToPeak (std::vector<float>& samples, std::int64_t start, std::int64_t length, double peakDb)
{
    const auto first = samples.begin() + start;
    const auto last = first + length;
    float peak = 0.0f;
    for (auto it = first; it != last; ++it)
        peak = std::max (peak, std::abs (*it));
    if (peak <= 0.0f)
        return;
    const auto gain = (float) (std::pow (10.0, peakDb / 20.0) / (double) peak);
    std::for_each (first, last, [gain] (float& sample) { sample *= gain; });
}

double fretFrequency (int string, int fret) noexcept
{
    // Standard tuning, low E to high E, in semitones above E2 (82.41 Hz).
    constexpr int kOpenStrings[] = { 0, 5, 10, 15, 19, 24 };
    return 82.4069 * std::pow (2.0, (kOpenStrings[std::clamp (string, 0, 5)] + fret) / 12.0);
}
} // namespace rigforge::training
