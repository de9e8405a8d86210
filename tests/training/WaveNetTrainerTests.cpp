// Training: the loss and its derivative, Adam, and whole runs that must recover systems whose
// answer is known (a linear filter, a static curve).

#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "training/Adam.h"
#include "training/GuitarPhrases.h"
#include "training/TrainingLoss.h"
#include "training/WaveNetTrainer.h"

using namespace rigforge::training;

namespace
{
// A fixed seed gives the same noise on every run, and gain sets its scale.
std::vector<float> noise (std::size_t length, std::uint64_t seed, float gain)
{
    NoiseSource source (seed);
    std::vector<float> samples (length);
    for (auto& s : samples)
        s = gain * source.next();
    return samples;
}

TEST (TrainingLossTest, PreEmphasisedErrorAndItsDerivative)
{
    const std::vector<float> target { 0.5f, -0.25f, 0.75f, 0.0f, -0.5f };
    const std::vector<float> prediction { 0.25f, 0.0f, 0.5f, 0.25f, -0.25f };
    for (double alpha : { 0.0, 0.85 })
    {
        // By hand: e = p − t, e'(t) = e(t) − α e(t − 1) from the second sample on.
        double expected = 0.0, energy = 0.0;
        // The hand sum starts at the second sample, so the first sample adds nothing to either the
        // error or the energy.
        for (std::size_t t = 1; t < target.size(); ++t)
        {
            const double e = (prediction[t] - target[t]) - alpha * (prediction[t - 1] - target[t - 1]);
            const double y = target[t] - alpha * target[t - 1];
            expected += e * e;
            energy += y * y;
        }
        std::vector<float> gradient (target.size());
        // The scale 0.5 applies only to the derivative written into gradient, while the returned
        // error is unscaled. That is why the finite differences below are multiplied by 0.5.
        EXPECT_NEAR (preEmphasisedError (prediction.data(), target.data(), 5, alpha, 0.5, gradient.data()), expected, 1e-12);
        EXPECT_NEAR (preEmphasisedEnergy (target.data(), 5, alpha), energy, 1e-12);
        for (std::size_t t = 0; t < target.size(); ++t)
        {
            auto moved = prediction;
            moved[t] += 1.0e-3f;
            // A zero scale with a null gradient asks for the error value alone.
            const double up = preEmphasisedError (moved.data(), target.data(), 5, alpha, 0.0, nullptr);
            moved[t] -= 2.0e-3f;
            const double down = preEmphasisedError (moved.data(), target.data(), 5, alpha, 0.0, nullptr);
            // The error is quadratic in each prediction, so a central difference with step 1e-3 is
            // exact apart from float rounding, and 1e-4 is enough tolerance.
            EXPECT_NEAR (gradient[t], 0.5 * (up - down) / 2.0e-3, 1e-4) << "alpha " << alpha << " sample " << t;
        }
    }
}

TEST (AdamTest, FirstStepMovesEveryWeightByTheLearningRateAndItFindsAMinimum)
{
    Adam adam (3, 0.01);
    std::vector<float> weights { 1.0f, -2.0f, 0.5f };
    // Adam's first step moves every weight by the learning rate against the sign of its gradient,
    // whatever the gradient's size: gradients of 4, −0.001 and 100 all move their weights by 0.01.
    adam.step (weights, { 4.0f, -0.001f, 100.0f });
    EXPECT_NEAR (weights[0], 0.99f, 1e-6);
    EXPECT_NEAR (weights[1], -1.99f, 1e-6);
    EXPECT_NEAR (weights[2], 0.49f, 1e-6);

    // (w − c)² with very different scales per weight: each reaches its own minimum.
    const std::vector<float> minimum { 3.0f, -1.0f, 0.25f }, steepness { 100.0f, 1.0f, 0.01f };
    // Steepness spans four orders of magnitude. Adam scales its step per weight, so each weight
    // still ends within 0.02 of its own minimum after 3000 steps.
    Adam descent (3, 0.05);
    std::vector<float> w { 0.0f, 0.0f, 0.0f };
    for (int i = 0; i < 3000; ++i)
    {
        std::vector<float> g (3);
        for (std::size_t k = 0; k < 3; ++k)
            g[k] = 2.0f * steepness[k] * (w[k] - minimum[k]);
        descent.step (w, g);
    }
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_NEAR (w[k], minimum[k], 0.02) << k;
    // A gradient whose length differs from the weight count is rejected.
    EXPECT_THROW (descent.step (w, { 1.0f }), std::invalid_argument);
}

/** A small WaveNet trained on three seconds of noise run through `system`. */
template <typename System>
double trainedValidationEsr (System system, int steps, float gain)
{
    const auto input = noise (3 * 48000, 17, gain);
    const auto target = system (input);
    TrainerSettings settings;
    settings.shape = WaveNetShape::twoArrays (4, { 1, 2, 4, 8 }, 3);
    settings.segmentLength = 2048;
    settings.batchSize = 4;
    settings.learningRate = 0.02;
    settings.threads = 2;
    settings.seed = 5;
    const auto r = settings.shape.receptiveField();
    // Samples from the receptive field up to two seconds are used for training, and the last
    // second is used for validation.
    WaveNetTrainer trainer (input, target, { r, 2 * 48000 }, { 2 * 48000, 3 * 48000 }, settings);
    for (int i = 0; i < steps; ++i)
    {
        trainer.step();
        // After three quarters of the steps the learning rate drops from 0.02 to 0.005; with 2000
        // steps this happens at step 1500.
        if (i == steps * 3 / 4)
            trainer.optimiser().setLearningRate (0.005);
    }
    // The error-to-signal ratio is measured on the held-out last second, which training never
    // sees.
    return trainer.validationEsr();
}

TEST (WaveNetTrainerTest, RecoversAnFirFilter)
{
    const std::vector<float> taps { 0.6f, -0.35f, 0.2f, 0.1f, -0.05f, 0.0f, 0.0f, 0.15f };
    // For n below 7 only taps 0..n are used, so samples before the start of the signal count as
    // zero.
    auto filter = [&] (const std::vector<float>& x) {
        std::vector<float> y (x.size(), 0.0f);
        for (std::size_t n = 0; n < x.size(); ++n)
            for (std::size_t k = 0; k < taps.size() && k <= n; ++k)
                y[n] += taps[k] * x[n - k];
        return y;
    };
    EXPECT_LT (trainedValidationEsr (filter, 2000, 0.1f), 1.0e-4);
}

TEST (WaveNetTrainerTest, LearnsAStaticCurve)
{
    auto curve = [] (const std::vector<float>& x) {
        std::vector<float> y (x.size());
        for (std::size_t n = 0; n < x.size(); ++n)
            y[n] = 0.5f * std::tanh (4.0f * x[n]) + 0.1f * x[n] * x[n];
        return y;
    };
    EXPECT_LT (trainedValidationEsr (curve, 1500, 0.5f), 1.0e-3);
}
} // namespace
