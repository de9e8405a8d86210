/*
 * Trains a WaveNet on paired input and target signals using batches of random segments and an Adam
 * step, and predicts over ranges for validation. The constructor checks the ranges and makes one
 * Worker per thread. step draws the batch's segment starts serially; then each Worker loads
 * current into its own network, runs forward and backward over its share of the segments and
 * accumulates its own gradient. The worker gradients are summed before adam.step. predict reuses
 * the same workers' networks, so step and predict must not run at the same time.
 */
#include "training/WaveNetTrainer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <thread>

#include "training/TrainingLoss.h"

namespace rigforge::training
{
namespace
{
// Caps the outputs one forward computes when predicting, which keeps the signals a forward stores
// bounded in size. It is also the unit predict splits its work into.
constexpr int kPredictionPiece = 1 << 15; // outputs per forward when predicting a long range
constexpr float kInitialHeadScale = 0.02f;

/** Runs job (0) … job (count − 1) on `count` threads, the first on the caller's. */
template <typename Job>
void runOnThreads (int count, Job&& job)
{
    // Each thread holds job by reference, and the joins before returning keep job alive for them.
    // With count 1 no thread is created.
    std::vector<std::thread> threads;
    for (int i = 1; i < count; ++i)
        threads.emplace_back ([&job, i] { job (i); });
    job (0);
    for (auto& thread : threads)
        thread.join();
}
} // namespace

void forwardRange (WaveNetGradient<float>& net, const std::vector<float>& input, SampleRange range, float* out)
{
    const int receptive = net.receptiveField();
    for (auto start = range.start; start < range.end; start += kPredictionPiece)
    {
        // The last piece may be shorter: a range of 40000 outputs gives pieces of 32768 and 7232.
        const int n = (int) std::min<std::int64_t> (kPredictionPiece, range.end - start);
        // n outputs need n + receptive − 1 inputs, ending at the last output's sample. With
        // receptive 4093 and n 32768, that is 36860 inputs beginning 4092 samples before start.
        // The caller must keep start ≥ receptive − 1.
        const auto& piece = net.forward (input.data() + start - (receptive - 1), n + receptive - 1);
        // piece is the network's own buffer and the next forward overwrites it, so it is copied
        // out at once.
        std::copy (piece.begin(), piece.end(), out + (start - range.start));
    }
}

std::vector<float> initialWeights (const WaveNetShape& shape, std::uint64_t seed)
{
    std::mt19937_64 random (seed);
    std::vector<float> weights;
    weights.reserve (shape.parameterCount());
    // Appends count weights drawn uniformly within ±1/√inputs. For the standard first array's
    // convolution, inputs is 16 × 3 = 48, giving a bound of about 0.144.
    auto append = [&] (int count, int inputs) {
        const float bound = 1.0f / std::sqrt ((float) inputs);
        std::uniform_real_distribution<float> uniform (-bound, bound);
        for (int i = 0; i < count; ++i)
            weights.push_back (uniform (random));
    };
    // Appends blocks in the order arrayParameterCount counts them, so the vector ends at exactly
    // parameterCount() values with the head scale last.
    for (const auto& a : shape.arrays)
    {
        const int c = a.channels, k = a.kernelSize;
        append (c * a.inputSize, a.inputSize);
        for (std::size_t layer = 0; layer < a.dilations.size(); ++layer)
        {
            append (c * c * k, c * k); // the dilated convolution and its bias
            // The convolution's bias shares the convolution's fan-in of c × k. The mixin sees one
            // input sample, while the 1x1 and the head see c channels.
            append (c, c * k);
            append (c, 1); // the input mixin
            append (c * c, c); // the 1x1 and its bias
            append (c, c);
        }
        append (a.headSize * c, c);
        if (a.headBias)
            append (a.headSize, c);
    }
    weights.push_back (kInitialHeadScale);
    return weights;
}

struct WaveNetTrainer::Worker
{
    explicit Worker (const WaveNetShape& shape) : net (shape) {}

    WaveNetGradient<float> net;
    std::vector<float> gradient, outputGradient;
    double error = 0.0;
};

// Initialisers run in member order, and settings is declared before receptive and current. Both
// therefore read the moved-in settings, not the moved-from argument.
WaveNetTrainer::WaveNetTrainer (std::vector<float> in, std::vector<float> out, SampleRange trainingRange, SampleRange validationRange,
                                TrainerSettings chosen)
    : input (std::move (in)),
      target (std::move (out)),
      training (trainingRange),
      validation (validationRange),
      settings (std::move (chosen)),
      receptive (settings.shape.receptiveField()),
      current (initialWeights (settings.shape, settings.seed)),
      gradient (current.size(), 0.0f),
      adam (current.size(), settings.learningRate),
      random (settings.seed ^ 0x9e3779b97f4a7c15ull)
{
    if (input.size() != target.size())
        throw std::invalid_argument ("the signal and the recording must be equally long");
    const auto total = (std::int64_t) input.size();
    // start ≥ receptive − 1 leaves a full receptive field of input before the first output, and
    // start < end rejects an empty range.
    auto usable = [&] (SampleRange r) { return r.start >= receptive - 1 && r.end <= total && r.start < r.end; };
    // This check must come before the std::clamp below, which needs batchSize ≥ 1 as its upper
    // bound.
    if (settings.segmentLength < 1 || settings.batchSize < 1)
        throw std::invalid_argument ("segments and batches must hold at least one sample");
    // Requiring a whole segment keeps step's start range [start, end − n] non-empty.
    if (! usable (training) || training.length() < settings.segmentLength)
        throw std::invalid_argument ("the training range must hold a segment after a receptive field of input");
    if (! usable (validation))
        throw std::invalid_argument ("the validation range must lie after a receptive field of input");
    // A thread takes whole segments, so more threads than a batch has segments would only wait.
    const int threads = std::clamp (settings.threads, 1, settings.batchSize);
    // For example, 8 threads with a batch of 4 give 4 workers, and 0 or negative threads give 1.
    for (int i = 0; i < threads; ++i)
        workers.push_back (std::make_unique<Worker> (settings.shape));
}

WaveNetTrainer::~WaveNetTrainer() = default;

void WaveNetTrainer::setWeights (std::vector<float> weights)
{
    // Workers copy current into their networks at the start of each step and predict, so replacing
    // current here is enough.
    if (weights.size() != current.size())
        throw std::invalid_argument ("the weights must be as many as the shape has");
    current = std::move (weights);
}

long long WaveNetTrainer::stepsPerEpoch() const noexcept
{
    const long long perStep = (long long) settings.segmentLength * settings.batchSize;
    // Ceiling division: 1,000,000 training samples with segments of 8192 and batches of 16 (131072
    // per step) give 8 steps. The result is at least 1 even for a tiny range.
    return std::max (1LL, (training.length() + perStep - 1) / perStep);
}

double WaveNetTrainer::step()
{
    const int n = settings.segmentLength;
    // The bounds are inclusive, so the last possible segment ends exactly at training.end.
    std::uniform_int_distribution<std::int64_t> startOf (training.start, training.end - n);
    std::vector<std::int64_t> starts ((std::size_t) settings.batchSize);
    double energy = 0.0;
    for (auto& start : starts)
    {
        // The starts are drawn on the caller's thread before any worker runs, so which segments
        // are chosen does not depend on the number of threads.
        start = startOf (random);
        energy += preEmphasisedEnergy (target.data() + start, n, settings.preEmphasis);
    }
    // A batch of silent targets has zero energy; the scale then stays 1 rather than dividing by
    // zero.
    const double scale = energy > 0.0 ? 1.0 / energy : 1.0;

    runOnThreads ((int) workers.size(), [&] (int w) {
        auto& worker = *workers[(std::size_t) w];
        worker.net.setWeights (current.data());
        // backward adds into this gradient, so it must be cleared every step.
        worker.gradient.assign (current.size(), 0.0f);
        worker.outputGradient.resize ((std::size_t) n);
        worker.error = 0.0;
        // Worker w takes segments w, w + W, and so on: a batch of 16 on 3 workers gives them 6, 5
        // and 5 segments.
        for (std::size_t s = (std::size_t) w; s < starts.size(); s += workers.size())
        {
            const auto start = starts[s];
            // prediction refers to the network's own buffer. The error and backward both use it
            // before the next forward overwrites it.
            const auto& prediction = worker.net.forward (input.data() + start - (receptive - 1), n + receptive - 1);
            worker.error += preEmphasisedError (prediction.data(), target.data() + start, n, settings.preEmphasis, scale,
                                                worker.outputGradient.data());
            worker.net.backward (worker.outputGradient.data(), worker.gradient.data());
        }
    });

    double error = 0.0;
    // The sum happens after runOnThreads has joined, so every worker's gradient is complete, and
    // workers are added in a fixed order.
    std::fill (gradient.begin(), gradient.end(), 0.0f);
    for (const auto& worker : workers)
    {
        error += worker->error;
        for (std::size_t i = 0; i < gradient.size(); ++i)
            gradient[i] += worker->gradient[i];
    }
    adam.step (current, gradient);
    // The errors come from the weights as they were before adam.step, made relative to the batch's
    // summed pre-emphasised target energy.
    return error * scale;
}

void WaveNetTrainer::predict (SampleRange range, std::vector<float>& prediction)
{
    prediction.assign ((std::size_t) range.length(), 0.0f);
    // Ceiling count: 100000 outputs make 4 pieces, the last one 1696 long. Each piece writes its
    // own slice of prediction, so workers need no locking.
    const auto pieces = (range.length() + kPredictionPiece - 1) / kPredictionPiece;
    runOnThreads ((int) workers.size(), [&] (int w) {
        auto& net = workers[(std::size_t) w]->net;
        net.setWeights (current.data());
        for (auto p = (std::int64_t) w; p < pieces; p += (std::int64_t) workers.size())
        {
            const auto start = range.start + p * kPredictionPiece;
            // Each range passed here is at most kPredictionPiece long, so forwardRange runs a
            // single forward for it.
            forwardRange (net, input, { start, std::min<std::int64_t> (start + kPredictionPiece, range.end) }, prediction.data() + (start - range.start));
        }
    });
}

std::vector<float> WaveNetTrainer::validationPrediction()
{
    std::vector<float> prediction;
    predict (validation, prediction);
    return prediction;
}

double WaveNetTrainer::validationEsr()
{
    const auto prediction = validationPrediction();
    // The plain ratio, with no pre-emphasis, unlike step's loss; the target is the first argument.
    return errorToSignalRatio (target.data() + validation.start, prediction.data(), validation.length());
}
} // namespace rigforge::training
