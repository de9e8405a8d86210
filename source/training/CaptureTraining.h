#pragma once

// From a checked capture to trained weights: the recording is lined up with the signal (its
// latency removed, flipped back when the gear inverts), the model learns from everything between
// the two validation segments and is judged on the second one, and the best weights seen so far
// are kept, so a run stopped early still gives its best model.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "training/CaptureAlignment.h"
#include "training/CaptureSignal.h"
#include "training/WaveNetTrainer.h"

namespace rigforge::training
{
/** The signal and the recording sample for sample, with the stretches to learn from and to judge on. */
struct AlignedCapture
{
    double sampleRate = 48000.0;
    std::vector<float> input, target;
    SampleRange training, validation;
};

/** Samples of the measured latency left in place: the gear's own delay of a few samples is part
    of what the blips measure, and a model cannot answer before its input arrives. */
inline constexpr std::int64_t kLatencyMargin = 2;

/** Removes the latency (less kLatencyMargin) from the recording, which must be long enough (the
    pair check makes sure). */
AlignedCapture alignCapture (const CaptureSignal& signal, const std::vector<float>& recording, const Alignment& alignment);

struct CaptureTrainingOptions
{
    ModelSize size = ModelSize::standard;
    /** How long to train: epochs when given, else minutes. */
    std::optional<int> epochs;
    double minutes = 20.0;
    int threads = 1;
    std::uint64_t seed = 1;
};

struct EpochReport
{
    int epoch = 0;               // 1 for the first
    int epochs = 0;              // 0 when training runs for a time instead
    double trainingEsr = 0.0;    // the epoch's mean batch loss
    double validationEsr = 0.0;
    double bestValidationEsr = 0.0;
    double elapsedSeconds = 0.0;
    double secondsLeft = 0.0;
};

struct CaptureTrainingResult
{
    WaveNetShape shape;
    std::vector<float> weights; // the best seen, by validation ESR
    double validationEsr = 0.0;
    int epochs = 0;
    bool stoppedEarly = false;
    std::vector<EpochReport> history;
    double seconds = 0.0;
};

/** Trains until the epochs or the minutes are spent or `stop` is set (checked between batches).
    `onEpoch` is told after each epoch. Throws std::invalid_argument for a capture too short to
    train on. */
CaptureTrainingResult trainCapture (const AlignedCapture& capture, const CaptureTrainingOptions& options,
                                    const std::function<void (const EpochReport&)>& onEpoch, const std::atomic<bool>& stop);

/** The model's output over `range` of `input`, which must leave a receptive field before it. */
std::vector<float> predictRange (const WaveNetShape& shape, const std::vector<float>& weights, const std::vector<float>& input, SampleRange range);

/** "excellent" below 0.01, "good" below 0.05, "fair" below 0.1, else "poor". */
const char* esrVerdict (double esr) noexcept;
} // namespace rigforge::training
