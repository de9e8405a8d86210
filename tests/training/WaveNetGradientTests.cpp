// The trainer's WaveNet: forward it computes what the engine plays from the same file, and
// backward its derivatives match finite differences of its own forward in double precision.

#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "nam/loader/ModelLoader.h"
#include "support/InstructionSetLevels.h"
#include "training/WaveNetGradient.h"

using namespace rigforge::training;

namespace
{
// Samples in double and then casts, so float and double callers that pass the same seed and spread
// get the same numbers up to rounding.
template <typename Scalar>
std::vector<Scalar> randomValues (std::size_t count, unsigned seed, double spread)
{
    std::mt19937 generator (seed);
    std::normal_distribution<double> distribution (0.0, spread);
    std::vector<Scalar> values (count);
    for (auto& v : values)
        v = (Scalar) distribution (generator);
    return values;
}

// The name is what SCOPED_TRACE prints when an assertion for that shape fails.
struct ShapeCase
{
    const char* name;
    WaveNetShape shape;
};

// The shapes are kept small so that finite differences over every weight stay cheap. The third
// shape has a single array with kernel 4 and dilations 2 then 1.
std::vector<ShapeCase> smallShapes()
{
    return { { "kernel 3, channels 4 then 2", WaveNetShape::twoArrays (4, { 1, 2, 4 }, 3) },
             { "kernel 2, channels 6 then 3", WaveNetShape::twoArrays (6, { 1, 3 }, 2) },
             { "one array, kernel 4", { { { 1, 3, 1, 4, { 2, 1 }, true } } } } };
}

TEST (WaveNetGradientTest, ForwardPlaysWhatTheEnginePlaysFromTheSameFile)
{
    for (const auto& c : smallShapes())
    {
        SCOPED_TRACE (c.name);
        WaveNetGradient<float> net (c.shape);
        const auto weights = randomValues<float> (net.parameterCount(), 7, 0.4);
        net.setWeights (weights.data());
        const int length = net.receptiveField() + 200;
        const auto input = randomValues<float> ((std::size_t) length, 11, 0.3);
        const auto& ours = net.forward (input.data(), length);
        // forward keeps only the outputs whose whole receptive field lies inside the input: R +
        // 200 samples give 201 outputs.
        ASSERT_EQ ((int) ours.size(), length - net.receptiveField() + 1);

        // Builds the model document in memory from the shape's config and the same flat weights,
        // so the engine's loader has to read the trainer's weight order.
        const nlohmann::json document = { { "version", "0.5.4" }, { "architecture", "WaveNet" }, { "config", c.shape.config() },
                                          { "weights", weights }, { "sample_rate", 48000 } };
        nam::ModelRecord record;
        auto engine = nam::loadModelFromJson (document, record);
        // The engine works in double, so the float input is widened here and the two results are
        // compared to within 2e-5.
        engine->reset (48000.0, length);
        std::vector<double> in (input.begin(), input.end()), out ((std::size_t) length);
        double* ins[] = { in.data() };
        double* outs[] = { out.data() };
        engine->process (ins, outs, length);

        // Outputs from the receptive field on depend on the segment alone.
        for (std::size_t t = 0; t < ours.size(); ++t)
            ASSERT_NEAR (ours[t], out[t + (std::size_t) net.receptiveField() - 1], 2.0e-5) << "output " << t;
    }
}

/** Σ_t target_t × output_t: a loss whose derivative by each output is known. */
double weightedSum (WaveNetGradient<double>& net, const std::vector<double>& weights, const std::vector<double>& input,
                    const std::vector<double>& outputWeights)
{
    // Sets the weights on every call because the finite-difference loop changes one weight between
    // calls while reusing the same net.
    net.setWeights (weights.data());
    // Only the first y.size() output weights are read, so outputWeights needs at least one entry
    // per output.
    const auto& y = net.forward (input.data(), (int) input.size());
    double sum = 0.0;
    for (std::size_t t = 0; t < y.size(); ++t)
        sum += outputWeights[t] * y[t];
    return sum;
}

TEST (WaveNetGradientTest, EveryWeightsDerivativeMatchesFiniteDifferences)
{
    for (const auto& c : smallShapes())
    {
        SCOPED_TRACE (c.name);
        WaveNetGradient<double> net (c.shape);
        auto weights = randomValues<double> (net.parameterCount(), 3, 0.5);
        const auto input = randomValues<double> ((std::size_t) net.receptiveField() + 40, 5, 0.5);
        // R + 40 input samples give 41 outputs, which is why there are 41 output weights.
        const auto outputWeights = randomValues<double> (41, 9, 1.0);

        net.setWeights (weights.data());
        net.forward (input.data(), (int) input.size());
        std::vector<double> gradient (net.parameterCount(), 0.0);
        // backward takes dLoss/dOutput. For a loss of Σ o_t y_t that derivative is just o_t, so
        // this gradient is the analytic derivative of weightedSum.
        net.backward (outputWeights.data(), gradient.data());

        // Central differences have an error of order h², and the tolerance is 1e-6 relative to
        // max(1, |numeric|).
        constexpr double h = 1.0e-6;
        for (std::size_t i = 0; i < weights.size(); ++i)
        {
            const double kept = weights[i];
            weights[i] = kept + h;
            const double up = weightedSum (net, weights, input, outputWeights);
            weights[i] = kept - h;
            const double down = weightedSum (net, weights, input, outputWeights);
            // Restoring the weight keeps each perturbation from leaking into the derivatives of
            // later weights.
            weights[i] = kept;
            const double numeric = (up - down) / (2.0 * h);
            ASSERT_NEAR (gradient[i], numeric, 1.0e-6 * std::max (1.0, std::abs (numeric))) << "weight " << i << " of " << weights.size();
        }
    }
}

TEST (WaveNetGradientTest, FloatGradientsOfEveryTrainedSizeMatchDouble)
{
    // In float the engine's vector kernels and the trainer's own run the products, at every
    // instruction-set level; their sums must agree with the plain double loops, which finite
    // differences check above.
    for (const auto level : rigforge::test::supportedLevels())
    for (const int channels : { 4, 8, 12, 16, 6 })
    {
        rigforge::test::ScopedLevel scoped (level);
        SCOPED_TRACE (testing::Message() << "level " << (int) level << ", channels " << channels);
        // The sweep includes 6 channels as well as the four named sizes' widths (4, 8, 12, 16).
        const auto shape = WaveNetShape::twoArrays (channels, { 1, 2, 4, 8, 16 }, 3);
        WaveNetGradient<float> single (shape);
        WaveNetGradient<double> reference (shape);
        const auto weights = randomValues<double> (single.parameterCount(), 21, 0.3);
        const auto input = randomValues<double> ((std::size_t) single.receptiveField() + 700, 22, 0.5);
        const auto outputWeights = randomValues<double> (701, 23, 1.0);
        // Both nets receive the same double draws, narrowed to float for the single-precision net.
        const std::vector<float> weightsF (weights.begin(), weights.end()), inputF (input.begin(), input.end()),
            outputWeightsF (outputWeights.begin(), outputWeights.end());

        single.setWeights (weightsF.data());
        reference.setWeights (weights.data());
        const auto& y = single.forward (inputF.data(), (int) inputF.size());
        const auto& yReference = reference.forward (input.data(), (int) input.size());
        for (std::size_t t = 0; t < y.size(); ++t)
            ASSERT_NEAR (y[t], yReference[t], 1.0e-5 * std::max (1.0, std::abs (yReference[t]))) << "output " << t;

        std::vector<float> gradient (single.parameterCount(), 0.0f);
        std::vector<double> gradientReference (single.parameterCount(), 0.0);
        single.backward (outputWeightsF.data(), gradient.data());
        reference.backward (outputWeights.data(), gradientReference.data());
        // The gradient tolerance is 1e-4 times the largest reference entry, so each small entry is
        // judged against the scale of the whole gradient rather than its own size.
        double largest = 0.0;
        for (double g : gradientReference)
            largest = std::max (largest, std::abs (g));
        for (std::size_t i = 0; i < gradient.size(); ++i)
            ASSERT_NEAR (gradient[i], gradientReference[i], 1.0e-4 * largest) << "weight " << i;
    }
}

TEST (WaveNetGradientTest, BackwardAddsToTheGradientItIsGiven)
{
    WaveNetGradient<double> net (WaveNetShape::twoArrays (4, { 1, 2 }, 3));
    const auto weights = randomValues<double> (net.parameterCount(), 1, 0.5);
    const auto input = randomValues<double> ((std::size_t) net.receptiveField() + 9, 2, 0.5);
    // R + 9 input samples give 10 outputs, and ten ones cover all of them.
    const std::vector<double> ones (10, 1.0);
    net.setWeights (weights.data());
    net.forward (input.data(), (int) input.size());
    std::vector<double> once (net.parameterCount(), 0.0), twice (net.parameterCount(), 0.0);
    net.backward (ones.data(), once.data());
    // After a single forward, two backward calls into the second buffer must give twice the first.
    // This shows that backward accumulates and that it leaves the forward state usable for another
    // call.
    net.backward (ones.data(), twice.data());
    net.backward (ones.data(), twice.data());
    for (std::size_t i = 0; i < once.size(); ++i)
        ASSERT_NEAR (twice[i], 2.0 * once[i], 1.0e-12 * std::max (1.0, std::abs (once[i])));
}

TEST (WaveNetGradientTest, SizesAreTheLibrarysAndRefuseBrokenShapes)
{
    struct SizeCase
    {
        const char* word;
        int channels;
    };
    for (const auto& s : { SizeCase { "nano", 4 }, SizeCase { "feather", 8 }, SizeCase { "lite", 12 }, SizeCase { "standard", 16 } })
    {
        const auto size = modelSizeNamed (s.word);
        ASSERT_TRUE (size.has_value()) << s.word;
        // Each named size must map back to the same word, so names round-trip.
        EXPECT_STREQ (modelSizeName (*size), s.word);
        const auto shape = WaveNetShape::forSize (*size);
        EXPECT_EQ (shape.arrays[0].channels, s.channels);
        EXPECT_EQ (shape.arrays[1].channels, s.channels / 2);
        // All four sizes share one receptive field; they differ only in their channel counts.
        EXPECT_EQ (shape.receptiveField(), 1 + 2 * 2 * 1023);
    }
    EXPECT_FALSE (modelSizeNamed ("huge").has_value());
    EXPECT_EQ (WaveNetShape::forSize (ModelSize::standard).parameterCount(), 13802u); // as the engine benchmarks count it

    auto broken = WaveNetShape::twoArrays (4, { 1 }, 3);
    // A second array with input size 3 no longer fits the rest of the shape, and construction
    // throws instead of building the net.
    broken.arrays[1].inputSize = 3;
    EXPECT_THROW (WaveNetGradient<float> { broken }, std::invalid_argument);
    WaveNetGradient<float> net (WaveNetShape::twoArrays (4, { 1 }, 3));
    std::vector<float> tooShort (2, 0.0f);
    // Two samples are fewer than the receptive field, so forward throws rather than produce a
    // negative output count.
    EXPECT_THROW (net.forward (tooShort.data(), 2), std::invalid_argument);
}
} // namespace
