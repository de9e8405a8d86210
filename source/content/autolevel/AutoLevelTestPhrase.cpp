#include "content/autolevel/AutoLevelTestPhrase.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <juce_core/juce_core.h>

namespace rigforge::autolevel
{
namespace
{
/** Silence after the last note, so that its decay and any model tail are measured. */
constexpr double kTailSeconds = 0.08;
/** The phrase stays clear of full scale, as a DI signal does. */
constexpr double kClampLevel = 0.92;
constexpr double kAttackSeconds = 0.0045;
constexpr double kPickDecaySeconds = 0.018;

/** A fast pick attack, then a decay that lasts a little longer for higher notes. */
double envelope (double t, double frequency)
{
    const double decaySeconds = frequency * 0.0025 / 10.0 + 0.1;
    return std::min (1.0, t / kAttackSeconds) * std::exp (-t / decaySeconds);
}

/** Three harmonics and a short-lived bright partial for the pick. */
double tone (double t, double omega)
{
    return 0.73 * std::sin (omega * t) + 0.22 * std::sin (2.0 * omega * t + 0.15) + 0.08 * std::sin (3.0 * omega * t + 0.33)
           + 0.14 * std::exp (-t / kPickDecaySeconds) * std::sin (6.0 * omega * t + 0.58);
}

void addNote (std::vector<double>& buffer, const PhraseNote& note, double sampleRate)
{
    const auto total = (std::int64_t) buffer.size();
    const auto start = std::clamp ((std::int64_t) std::floor (note.onsetSeconds * sampleRate), (std::int64_t) 0, total - 1);
    const auto count = std::max ((std::int64_t) 1, (std::int64_t) std::ceil (note.durationSeconds * sampleRate));
    const double omega = juce::MathConstants<double>::twoPi * note.frequencyHz;

    for (std::int64_t i = 0; i < count && start + i < total; ++i)
    {
        const double t = (double) i / sampleRate;
        buffer[(size_t) (start + i)] += tone (t, omega) * envelope (t, note.frequencyHz) * note.amplitude;
    }
}
} // namespace

int testPhraseLength (double sampleRate)
{
    double lastEnd = 0.0;
    for (const auto& note : kTestPhrase)
        lastEnd = std::max (lastEnd, note.onsetSeconds + note.durationSeconds + kTailSeconds);
    return std::max (1, (int) std::ceil (lastEnd * sampleRate));
}

std::vector<double> renderTestPhrase (double sampleRate)
{
    std::vector<double> phrase ((size_t) testPhraseLength (sampleRate), 0.0);
    for (const auto& note : kTestPhrase)
        addNote (phrase, note, sampleRate);
    for (auto& sample : phrase)
        sample = std::clamp (sample, -kClampLevel, kClampLevel);
    return phrase;
}
} // namespace rigforge::autolevel
