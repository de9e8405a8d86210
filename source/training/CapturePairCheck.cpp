/*
 * Checks a recording against the capture signal in a fixed order and stops at the first problem,
 * returning it with a message for the player. The order is: sample rate, length, level, finding
 * the blips, latency, length again once the latency is known, clipping, and last the comparison of
 * the two validation recordings. Refusals carry a default alignment. A gear-changed verdict still
 * carries the alignment and the ESR it measured.
 */
#include "training/CapturePairCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "training/TrainingLoss.h"

namespace rigforge::training
{
namespace
{
// Formats one double into at most 255 characters; snprintf cuts off anything longer.
std::string format (const char* pattern, double value)
{
    char text[256];
    std::snprintf (text, sizeof (text), pattern, value);
    return text;
}

// For example, 96000 samples at 48000 Hz gives "2.00 s".
std::string seconds (std::int64_t samples, double rate) { return format ("%.2f s", (double) samples / rate); }

double peakDb (const std::vector<float>& samples) noexcept
{
    float peak = 0.0f;
    for (const auto sample : samples)
        peak = std::max (peak, std::abs (sample));
    // A peak of 0.01 gives -40 dBFS. An all-zero or empty recording gives minus infinity, which
    // falls below every threshold.
    return peak > 0.0f ? 20.0 * std::log10 ((double) peak) : -INFINITY;
}

PairCheck refused (PairProblem problem, std::string message)
{
    PairCheck check;
    check.problem = problem;
    check.message = std::move (message);
    return check;
}

/** Where clipped samples are: how many, and the times of the first few runs of them. */
std::optional<std::string> describeClipping (const std::vector<float>& samples, double rate)
{
    std::int64_t count = 0;
    std::vector<std::int64_t> runStarts;
    bool inRun = false;
    for (std::size_t n = 0; n < samples.size(); ++n)
    {
        const bool clipped = std::abs (samples[n]) >= kClipLevel;
        count += clipped ? 1 : 0;
        // A run starts where a clipped sample follows an unclipped one. Only the first five starts
        // are kept, though every clipped sample is counted.
        if (clipped && ! inRun && runStarts.size() < 5)
            runStarts.push_back ((std::int64_t) n);
        inRun = clipped;
    }
    if (count == 0)
        return std::nullopt;
    std::string at;
    for (const auto start : runStarts)
        at += (at.empty() ? "" : ", ") + seconds (start, rate);
    return "the recording clips: " + std::to_string (count) + " samples at full scale (at " + at
           + (count > (std::int64_t) runStarts.size() ? ", ..." : "") + "): turn the recording level down and record again";
}
} // namespace

PairCheck checkCapturePair (const CaptureSignal& signal, const CaptureRecording& recording)
{
    const double rate = signal.sampleRate;
    // Rates are compared exactly, so a recording at 44099.9 Hz is refused against a 44100 Hz
    // signal.
    if (recording.sampleRate != rate)
        return refused (PairProblem::rateDiffers, format ("the recording is at %.0f Hz", recording.sampleRate)
                                                      + format (" and the capture signal at %.0f Hz: record at the signal's rate", rate));
    const auto signalLength = (std::int64_t) signal.samples.size();
    const auto recorded = (std::int64_t) recording.samples.size();
    if (recorded < signalLength)
        return refused (PairProblem::tooShort, "the recording is shorter than the capture signal (" + seconds (recorded, rate) + " of "
                                                   + seconds (signalLength, rate) + "): record until the signal has ended");
    const double peak = peakDb (recording.samples);
    if (peak < kSilentDb)
        return refused (PairProblem::silent, "the recording is silent: is the gear's output connected to the input you recorded?");
    if (peak < kTooQuietDb)
        return refused (PairProblem::tooQuiet, format ("the recording is far too quiet (peak %.1f dBFS): turn the recording level up", peak));

    // The search reaches beyond the longest latency accepted, so that a late recording is told as such.
    const auto longest = (std::int64_t) std::llround (kMostLatencySeconds * rate);
    // At 48000 Hz the longest accepted latency is 48000 samples, so the blips are searched for at
    // lags up to 96000.
    const auto alignment = findAlignment (signal, recording.samples, 2 * longest);
    if (! alignment)
        return refused (PairProblem::blipsNotFound, "the alignment blips are not found: is this a recording of this capture signal?");
    if (alignment->latency > longest)
        return refused (PairProblem::latencyOutOfRange, "the latency is " + seconds (alignment->latency, rate)
                                                            + ", outside 0 to 1 s: start the recording just before the signal");
    // The recording must hold the whole signal shifted by the latency: a 48000-sample latency
    // needs 48000 samples beyond the signal's length.
    if (recorded < signalLength + alignment->latency)
        return refused (PairProblem::tooShort, "the recording ends " + seconds (signalLength + alignment->latency - recorded, rate)
                                                   + " before the capture signal does: record until the signal has ended");
    // Clipping is checked over the whole recording, including the parts before and after the
    // signal.
    if (const auto clipping = describeClipping (recording.samples, rate))
        return refused (PairProblem::clips, *clipping);

    PairCheck check;
    check.alignment = *alignment;
    const auto& first = signal.section ("validation-a");
    const auto& second = signal.section ("validation-b");
    // Reading from the latency onward makes the signal's section offsets index the matching
    // recorded samples. Both validation sections share one length, so first.length covers both.
    const auto* base = recording.samples.data() + alignment->latency;
    check.validationEsr = errorToSignalRatio (base + second.start, base + first.start, first.length);
    if (check.validationEsr > kMostValidationEsr)
    {
        check.problem = PairProblem::gearChanged;
        check.message = format ("the two recordings of the validation segment differ (ESR %.4f): ", check.validationEsr)
                        + "the gear did not sound the same at the start and at the end: a time-based effect on, a knob moved, tubes not warm?";
    }
    return check;
}
} // namespace rigforge::training
