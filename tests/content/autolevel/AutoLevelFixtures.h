#pragma once

// Fixtures for the auto-level tests: model files whose output is a known gain of their input, and
// the test phrase and its level worked out here from the note table, independently of the code
// under test.

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/TemporaryFolder.h"

namespace rigforge::test
{
/** A one-block ConvNet whose output is exactly `gain` × input: kernel taps (0, gain), identity
    activation (leaky slope 1), head weight 1, no biases. */
inline nlohmann::json gainModelDocument (double gain, const nlohmann::json& metadata = nullptr, double sampleRate = -1.0)
{
    nlohmann::json document = {
        { "version", "0.5.4" },
        { "architecture", "ConvNet" },
        { "config",
          { { "channels", 1 },
            { "dilations", { 1 } },
            { "batchnorm", false },
            { "activation", { { "type", "LeakyReLU" }, { "negative_slope", 1.0 } } } } },
        { "weights", { 0.0, gain, 0.0, 1.0, 0.0 } },
    };
    if (! metadata.is_null())
        document["metadata"] = metadata;
    if (sampleRate > 0.0)
        document["sample_rate"] = sampleRate;
    return document;
}

inline juce::File writeModel (const TemporaryFolder& folder, const juce::String& name, const nlohmann::json& document)
{
    const auto text = document.dump (2);
    return folder.write (name, std::vector<std::uint8_t> (text.begin(), text.end()));
}

inline juce::File writeText (const TemporaryFolder& folder, const juce::String& name, const std::string& text)
{
    return folder.write (name, std::vector<std::uint8_t> (text.begin(), text.end()));
}

/** The phrase as its note table describes it: onset, duration, frequency, amplitude. */
inline std::vector<double> referencePhrase (double rate)
{
    const double notes[22][4] = {
        { 0.1, 0.34, 82.41, 0.17 },   { 0.11, 0.34, 123.47, 0.17 }, { 0.12, 0.34, 164.81, 0.17 }, { 0.13, 0.34, 207.65, 0.17 },
        { 0.14, 0.34, 246.94, 0.17 }, { 0.62, 0.32, 110, 0.21 },    { 0.631, 0.32, 164.81, 0.21 }, { 0.642, 0.32, 220, 0.21 },
        { 0.653, 0.32, 277.18, 0.21 }, { 0.664, 0.32, 329.63, 0.21 }, { 1.15, 0.36, 73.42, 0.15 }, { 1.162, 0.36, 110, 0.15 },
        { 1.174, 0.36, 146.83, 0.15 }, { 1.186, 0.36, 185, 0.15 },  { 1.198, 0.36, 220, 0.15 },   { 1.72, 0.3, 98, 0.19 },
        { 1.732, 0.3, 146.83, 0.19 }, { 1.744, 0.3, 196, 0.19 },    { 1.756, 0.3, 246.94, 0.19 }, { 2.2, 0.26, 329.63, 0.12 },
        { 2.34, 0.24, 246.94, 0.14 }, { 2.48, 0.28, 196, 0.16 },
    };
    const double pi = 3.14159265358979323846;
    const auto length = (long) std::ceil ((2.48 + 0.28 + 0.08) * rate); // the last note ends last
    std::vector<double> phrase ((size_t) length, 0.0);
    for (const auto& note : notes)
    {
        const long start = (long) std::floor (note[0] * rate);
        const long count = (long) std::ceil (note[1] * rate);
        const double w = 2 * pi * note[2];
        for (long i = 0; i < count && start + i < length; ++i)
        {
            const double t = (double) i / rate;
            const double e = std::min (1.0, t / 0.0045) * std::exp (-t / (note[2] * 0.0025 / 10 + 0.1));
            const double v = 0.73 * std::sin (w * t) + 0.22 * std::sin (2 * w * t + 0.15) + 0.08 * std::sin (3 * w * t + 0.33)
                             + 0.14 * std::exp (-t / 0.018) * std::sin (6 * w * t + 0.58);
            phrase[(size_t) (start + i)] += v * e * note[3];
        }
    }
    for (auto& x : phrase)
        x = std::clamp (x, -0.92, 0.92);
    return phrase;
}

/** Mean level (dB) of the six loudest 0.125 s windows of `signal` × `gain`. */
inline double referenceLevel (const std::vector<double>& signal, double rate, double gain = 1.0)
{
    const auto window = (size_t) std::llround (0.125 * rate);
    std::vector<double> levels;
    for (size_t start = 0; start < signal.size(); start += window)
    {
        const size_t end = std::min (signal.size(), start + window);
        double sum = 0.0;
        for (size_t i = start; i < end; ++i)
            sum += (gain * signal[i]) * (gain * signal[i]);
        const double rms = std::sqrt (sum / (double) (end - start));
        levels.push_back (rms > 0.0 ? std::max (-120.0, 20.0 * std::log10 (rms)) : -120.0);
    }
    std::sort (levels.begin(), levels.end(), std::greater<>());
    const size_t count = std::min<size_t> (6, levels.size());
    return std::accumulate (levels.begin(), levels.begin() + (long) count, 0.0) / (double) count;
}
} // namespace rigforge::test

namespace rigforge::test
{
/** A saturating one-block ConvNet: tanh (drive × input), then a head of weight `outputGain`. Two
    of them with different output gains differ by exactly that ratio at the output. */
inline nlohmann::json saturatingModelDocument (double drive, double outputGain)
{
    auto document = gainModelDocument (drive);
    document["config"]["activation"] = "Tanh";
    document["weights"] = { 0.0, drive, 0.0, outputGain, 0.0 };
    return document;
}
} // namespace rigforge::test
