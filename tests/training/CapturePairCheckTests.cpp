// The checks a recording passes before training: a good take passes with its latency and a tiny
// validation difference; each kind of bad take is refused with the problem named and what to do.

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "training/CapturePairCheck.h"
#include "training/GuitarPhrases.h"
#include "training/TrainingLoss.h"

using namespace rigforge::training;

namespace
{
// Built once at 48 kHz and shared by every take and check in this file.
const CaptureSignal& captureSignal()
{
    static const CaptureSignal signal = makeCaptureSignal (48000.0);
    return signal;
}

// One second at 48 kHz; half of it is the extra length each take records.
constexpr std::int64_t kSecond = 48000;

/** The whole signal through `gear` (which also sees the sample's index), `latency` samples late,
    with 0.5 s more at the end and noise at -70 dBFS. */
CaptureRecording take (std::int64_t latency, const std::function<float (float, std::int64_t)>& gear)
{
    const auto& signal = captureSignal();
    // The length is the signal plus the latency plus half a second, so the whole delayed signal
    // fits. With latency 300, that is the signal's size plus 24300 samples.
    CaptureRecording recording { signal.sampleRate, std::vector<float> (signal.samples.size() + (std::size_t) (latency + kSecond / 2)) };
    NoiseSource noise (3);
    for (std::size_t n = 0; n < recording.samples.size(); ++n)
    {
        const auto source = (std::int64_t) n - latency;
        // Before the delay and after the signal ends, the gear is fed silence; `source` is still
        // passed so the gear can act by position.
        const float played = source >= 0 && source < (std::int64_t) signal.samples.size() ? signal.samples[(std::size_t) source] : 0.0f;
        recording.samples[n] = gear (played, source) + 0.0003f * noise.next();
    }
    return recording;
}

// Saturates smoothly, stays below 0.8 in magnitude, and ignores the index.
float amp (float x, std::int64_t) { return 0.8f * std::tanh (3.0f * x); }

// The take passes with no problem and an empty message, the latency is found to the sample, and
// the two validation copies differ by an ESR below 1e-4.
TEST (CapturePairCheck, AGoodTakePassesWithItsLatency)
{
    const auto check = checkCapturePair (captureSignal(), take (300, amp));
    EXPECT_FALSE (check.problem.has_value()) << check.message;
    EXPECT_TRUE (check.message.empty());
    EXPECT_EQ (check.alignment.latency, 300);
    EXPECT_LT (check.validationEsr, 1e-4);
}

TEST (CapturePairCheck, EachBadTakeIsRefusedWithWhatToDo)
{
    const auto& signal = captureSignal();
    const auto validationB = signal.section ("validation-b").start;
    struct Case
    {
        const char* take;
        std::function<CaptureRecording()> record;
        PairProblem problem;
        const char* message;
    };
    // Each case spoils a good take in one way. With latency 3000 and a length of the signal plus
    // 1000, the take ends 2000 samples early, which is 0.04 s. A 72000-sample delay is 1.50 s.
    // Gain 0.002 is about −54 dB. A gain of 1.2 applied from validation-b on makes the two
    // validation copies differ.
    const Case cases[] = {
        { "another rate", [] { auto r = take (300, amp); r.sampleRate = 44100.0; return r; }, PairProblem::rateDiffers,
          "the recording is at 44100 Hz and the capture signal at 48000 Hz" },
        { "cut in half", [] { auto r = take (300, amp); r.samples.resize (r.samples.size() / 2); return r; }, PairProblem::tooShort,
          "the recording is shorter than the capture signal" },
        { "stopped just too early", [] { auto r = take (3000, amp); r.samples.resize (captureSignal().samples.size() + 1000); return r; },
          PairProblem::tooShort, "the recording ends 0.04 s before the capture signal does" },
        { "nothing recorded", [] { return CaptureRecording { 48000.0, std::vector<float> (captureSignal().samples.size() + 10, 0.0f) }; },
          PairProblem::silent, "the recording is silent" },
        { "level far too low", [] { return take (300, [] (float x, std::int64_t) { return 0.002f * x; }); }, PairProblem::tooQuiet,
          "far too quiet" },
        { "another file", [] {
              // Noise as long as the signal, so only the search for the blips can reject it.
              CaptureRecording r { 48000.0, std::vector<float> (captureSignal().samples.size()) };
              NoiseSource noise (9);
              for (auto& s : r.samples)
                  s = 0.3f * noise.next();
              return r;
          },
          PairProblem::blipsNotFound, "is this a recording of this capture signal?" },
        { "started late", [] { return take (kSecond + kSecond / 2, amp); }, PairProblem::latencyOutOfRange, "the latency is 1.50 s, outside 0 to 1 s" },
        { "recorded too hot", [] { return take (300, [] (float x, std::int64_t) { return std::clamp (4.0f * x, -1.0f, 1.0f); }); },
          PairProblem::clips, "the recording clips: " },
        { "knob moved before the end", [validationB] { return take (300, [validationB] (float x, std::int64_t n) { return amp (x, n) * (n >= validationB ? 1.2f : 1.0f); }); },
          PairProblem::gearChanged, "the gear did not sound the same at the start and at the end" },
    };
    // The expected message only needs to appear somewhere in the check's message.
    for (const auto& c : cases)
    {
        const auto check = checkCapturePair (signal, c.record());
        ASSERT_TRUE (check.problem.has_value()) << c.take;
        EXPECT_EQ (*check.problem, c.problem) << c.take << ": " << check.message;
        EXPECT_NE (check.message.find (c.message), std::string::npos) << c.take << ": " << check.message;
    }
}

// The expected values fit the energy of target minus output divided by the target's energy.
// Halving the output leaves a difference with a quarter of the target's energy, so 0.25. A silent
// output gives 1, and a silent target gives 0 rather than a division by zero.
TEST (CapturePairCheck, ErrorToSignalRatioIsTheRelativeEnergyOfTheDifference)
{
    const float target[] = { 1.0f, -1.0f, 0.5f, 0.0f };
    const float same[] = { 1.0f, -1.0f, 0.5f, 0.0f };
    const float half[] = { 0.5f, -0.5f, 0.25f, 0.0f };
    const float silent[] = { 0.0f, 0.0f, 0.0f, 0.0f };
    EXPECT_DOUBLE_EQ (errorToSignalRatio (target, same, 4), 0.0);
    EXPECT_DOUBLE_EQ (errorToSignalRatio (target, half, 4), 0.25);
    EXPECT_DOUBLE_EQ (errorToSignalRatio (target, silent, 4), 1.0);
    EXPECT_DOUBLE_EQ (errorToSignalRatio (silent, target, 4), 0.0);
}
} // namespace
