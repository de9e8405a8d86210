/*
 * Prepares a recording for training and runs the training. alignCapture shifts the recording,
 * flipping it when needed, so that it lines up with the signal, and marks the training and
 * validation ranges. trainCapture drives WaveNetTrainer step by step on a decaying learning-rate
 * schedule and keeps the weights of the epoch with the lowest validation ESR. predictRange runs
 * given weights over a range of input, and esrVerdict puts an ESR into words.
 */
#include "training/CaptureTraining.h"

#include <chrono>
#include <cmath>
#include <stdexcept>

namespace rigforge::training
{
namespace
{
constexpr double kLearningRate = 0.004;
// The learning rate falls smoothly to this share of itself by the end of the run.
constexpr double kFinalLearningRateShare = 0.05;
constexpr int kSegmentLength = 8192;
constexpr int kBatchSize = 16;

using Clock = std::chrono::steady_clock;

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}
} // namespace

AlignedCapture alignCapture (const CaptureSignal& signal, const std::vector<float>& recording, const Alignment& alignment)
{
    AlignedCapture capture;
    capture.sampleRate = signal.sampleRate;
    capture.input = signal.samples;
    capture.target.assign (signal.samples.size(), 0.0f);
    // The recording is moved earlier by the latency less kLatencyMargin, but never by a negative
    // amount, so up to kLatencyMargin samples of delay stay in the target.
    const auto shift = std::max<std::int64_t> (0, alignment.latency - kLatencyMargin);
    const float sign = alignment.inverted ? -1.0f : 1.0f;
    for (std::size_t t = 0; t < capture.target.size(); ++t)
    {
        const auto source = (std::int64_t) t + shift;
        // Target samples past the recording's end stay zero.
        if (source < (std::int64_t) recording.size())
            capture.target[t] = sign * recording[(std::size_t) source];
    }
    // Training uses everything between the two validation sections, and validation-b is held out
    // for judging.
    capture.training = { signal.section ("validation-a").end(), signal.section ("validation-b").start };
    const auto& second = signal.section ("validation-b");
    capture.validation = { second.start, second.end() };
    return capture;
}

CaptureTrainingResult trainCapture (const AlignedCapture& capture, const CaptureTrainingOptions& options,
                                    const std::function<void (const EpochReport&)>& onEpoch, const std::atomic<bool>& stop)
{
    TrainerSettings settings;
    settings.shape = WaveNetShape::forSize (options.size);
    settings.segmentLength = kSegmentLength;
    settings.batchSize = kBatchSize;
    settings.learningRate = kLearningRate;
    settings.threads = std::max (1, options.threads);
    settings.seed = options.seed;
    WaveNetTrainer trainer (capture.input, capture.target, capture.training, capture.validation, settings);

    CaptureTrainingResult result;
    result.shape = settings.shape;
    // The untrained weights and their ESR stand only until the first epoch, which always replaces
    // them because result.epochs is still 0.
    result.weights = trainer.weights();
    result.validationEsr = trainer.validationEsr();

    const auto start = Clock::now();
    const double budget = options.minutes * 60.0;
    const int epochs = options.epochs.value_or (0);
    auto progress = [&] (int epoch, long long step) {
        // Progress runs from 0 to 1. With a set epoch count, epoch 2 at step 50 of 100 out of 10
        // epochs gives 0.25; without a count, it is the elapsed seconds over the time budget.
        const double epochShare = ((double) epoch + (double) step / (double) trainer.stepsPerEpoch());
        return epochs > 0 ? epochShare / epochs : secondsSince (start) / budget;
    };
    auto finished = [&] (int epoch, long long step) { return stop.load() || progress (epoch, step) >= 1.0; };

    for (int epoch = 0; ! finished (epoch, 0); ++epoch)
    {
        double loss = 0.0;
        long long steps = 0;
        for (; steps < trainer.stepsPerEpoch() && ! finished (epoch, steps); ++steps)
        {
            // The learning rate decays exponentially with progress: 0.004 at the start, about
            // 0.0009 halfway, and 0.0002 at the end.
            trainer.optimiser().setLearningRate (kLearningRate * std::pow (kFinalLearningRateShare, std::min (1.0, progress (epoch, steps))));
            loss += trainer.step();
        }
        // No step ran, so there is no loss to average and no epoch is reported.
        if (steps == 0)
            break;

        EpochReport report;
        report.epoch = epoch + 1;
        report.epochs = epochs;
        report.trainingEsr = loss / (double) steps;
        report.validationEsr = trainer.validationEsr();
        if (report.validationEsr < result.validationEsr || result.epochs == 0)
        {
            result.validationEsr = report.validationEsr;
            result.weights = trainer.weights();
        }
        result.epochs = report.epoch;
        report.bestValidationEsr = result.validationEsr;
        report.elapsedSeconds = secondsSince (start);
        // With 10 epochs, done is 0.1 after the first epoch, so 30 s elapsed gives an estimate of
        // 270 s left. The 1e-9 floor keeps the division away from zero.
        const double done = std::max (1.0e-9, progress (epoch + 1, 0));
        report.secondsLeft = epochs > 0 ? report.elapsedSeconds * (1.0 - done) / done : std::max (0.0, budget - report.elapsedSeconds);
        result.history.push_back (report);
        if (onEpoch)
            onEpoch (report);
    }
    result.stoppedEarly = stop.load();
    result.seconds = secondsSince (start);
    return result;
}

std::vector<float> predictRange (const WaveNetShape& shape, const std::vector<float>& weights, const std::vector<float>& input, SampleRange range)
{
    WaveNetGradient<float> net (shape);
    net.setWeights (weights.data());
    // The first output needs receptiveField() - 1 samples of input before it, so range.start must
    // be at least that: a field of 100 needs a start of 99 or more.
    if (range.start < net.receptiveField() - 1 || range.end > (std::int64_t) input.size() || range.length() < 0)
        throw std::invalid_argument ("the range must lie after a receptive field of input");
    std::vector<float> prediction ((std::size_t) range.length());
    forwardRange (net, input, range, prediction.data());
    return prediction;
}

const char* esrVerdict (double esr) noexcept
{
    // For example, 0.03 is "good", and an ESR of exactly 0.01 is also "good".
    if (esr < 0.01)
        return "excellent";
    if (esr < 0.05)
        return "good";
    if (esr < 0.1)
        return "fair";
    return "poor";
}
} // namespace rigforge::training
