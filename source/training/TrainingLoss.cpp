/*
 * Sums the squared pre-emphasised error and target energy that the trainer divides into a batch's
 * loss, and the error's derivative by each predicted sample. All sums run in double.
 */
#include "training/TrainingLoss.h"

namespace rigforge::training
{
double preEmphasisedEnergy (const float* target, int length, double preEmphasis) noexcept
{
    double energy = 0.0;
    for (int t = 1; t < length; ++t)
    {
        // The first sample has no predecessor, so it adds nothing; 0 or 1 samples give energy 0.
        const double v = (double) target[t] - preEmphasis * target[t - 1];
        energy += v * v;
    }
    return energy;
}

double preEmphasisedError (const float* prediction, const float* target, int length, double preEmphasis, double gradientScale,
                           float* gradient) noexcept
{
    // e'(t) = e(t) − α e(t−1) for t ≥ 1, so e(t) reaches the sum through e'(t) and e'(t+1).
    auto emphasised = [&] (int t) {
        return ((double) prediction[t] - target[t]) - preEmphasis * ((double) prediction[t - 1] - target[t - 1]);
    };
    double error = 0.0;
    // `next` carries e'(t+1) into the following step, where it becomes `here`, so each emphasised
    // error is computed about once.
    double next = length > 1 ? emphasised (1) : 0.0;
    for (int t = 0; t < length; ++t)
    {
        const double here = t >= 1 ? next : 0.0;
        if (t + 1 < length)
            next = emphasised (t + 1);
        error += here * here;
        if (gradient != nullptr)
        {
            const double after = t + 1 < length ? next : 0.0;
            // p(t) enters e'(t) with weight 1 and e'(t+1) with weight −α, so the derivative is
            // 2(e'(t) − α e'(t+1)); e.g. α 0.95, e'(t) 0.1, e'(t+1) 0.2 give −0.18 before
            // gradientScale.
            gradient[t] = (float) (gradientScale * 2.0 * (here - preEmphasis * after));
        }
    }
    return error;
}

double errorToSignalRatio (const float* target, const float* other, std::int64_t length) noexcept
{
    double error = 0.0, energy = 0.0;
    for (std::int64_t n = 0; n < length; ++n)
    {
        const double difference = (double) target[n] - (double) other[n];
        error += difference * difference;
        energy += (double) target[n] * target[n];
    }
    return energy > 0.0 ? error / energy : 0.0;
}
} // namespace rigforge::training
