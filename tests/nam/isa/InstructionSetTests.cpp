// Every instruction-set level this CPU runs computes the same products, activations,
// convolutions and models: each level's kernels against references computed here in double
// precision, and whole models and the cabinet convolution against the baseline level.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <gtest/gtest.h>
#include <random>

#include "cabinet/DirectConvolver.h"
#include "cabinet/HybridConvolver.h"
#include "cabinet/RealFft.h"
#include "nam/activations/FastTanh.h"
#include "nam/isa/InstructionSet.h"
#include "nam/layers/SmallProduct.h"
#include "nam/loader/ModelLoader.h"
#include "support/InstructionSetLevels.h"

namespace rigforge::test
{
namespace
{
using nam::isa::Level;

// Every supported instruction-set level is checked, one at a time inside a ScopedLevel, against
// results that do not depend on that level. The inputs come from randomValues, which seeds its own
// Mersenne Twister, so every level and every run sees the same numbers. Kernel results are
// compared with sums worked out inline in double precision or by referenceConvolution. Whole
// models are built by modelCases and renderModel from a JSON document with seeded weights, then
// compared with a baseline render using largestDifference, after peakOf shows the reference is not
// silent. The first two tests change the process-wide level directly and put the saved level back
// themselves.
std::vector<float> randomValues (size_t count, unsigned seed, float scale = 1.0f)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-scale, scale);
    std::vector<float> values (count);
    for (auto& v : values)
        v = distribution (generator);
    return values;
}

TEST (InstructionSet, NamesAndOptionsRoundTrip)
{
    for (auto level : nam::isa::allLevels)
        EXPECT_EQ (nam::isa::levelFromName (nam::isa::levelName (level)), level);
    // "sse4" is not a level name, so it parses to no value and applyLevelOption reports it with a
    // non-empty message; an empty string means the option was accepted.
    EXPECT_FALSE (nam::isa::levelFromName ("sse4").has_value());
    EXPECT_NE (nam::isa::applyLevelOption ("sse4"), "");
    EXPECT_TRUE (nam::isa::cpuSupports (Level::baseline));
    // The active level is global state that later tests read, so it is saved here and forced back
    // at the end.
    const auto before = nam::isa::activeLevel();
    EXPECT_EQ (nam::isa::applyLevelOption ("baseline"), "");
    EXPECT_EQ (nam::isa::activeLevel(), Level::baseline);
    EXPECT_STREQ (nam::isa::kernels().name, "baseline");
    // "auto" has to land on bestSupportedLevel, and the kernel table's name has to follow the
    // switch, as it does for "baseline" above.
    EXPECT_EQ (nam::isa::applyLevelOption ("auto"), "");
    EXPECT_EQ (nam::isa::activeLevel(), nam::isa::bestSupportedLevel());
    EXPECT_STREQ (nam::isa::kernels().name, nam::isa::levelName (nam::isa::bestSupportedLevel()));
    nam::isa::forceLevel (before);
}

TEST (InstructionSet, ALevelTheCpuLacksIsRefusedAndNothingChanges)
{
    const auto before = nam::isa::activeLevel();
    // Only levels the CPU lacks are tried, so on a CPU that runs every level the loop checks
    // nothing.
    for (auto level : nam::isa::allLevels)
    {
        if (nam::isa::cpuSupports (level))
            continue;
        // Both ways of selecting a level have to refuse, and activeLevel stays at the saved value
        // after each attempt.
        EXPECT_FALSE (nam::isa::forceLevel (level));
        EXPECT_NE (nam::isa::applyLevelOption (nam::isa::levelName (level)), "");
        EXPECT_EQ (nam::isa::activeLevel(), before);
    }
}

// rows is the product's row count, depth is each weight matrix's column count, and terms is how
// many weight and input pairs are summed; the three flags choose which extras go into the target.
struct ProductCase
{
    int rows, depth, terms;
    bool bias, addend, accumulate;
};

/** multiplyAdd at every level against sums in double precision, for every row count the kernels
    serve (each padding and partial vector), column counts around every column block, and every
    combination of bias, addend and accumulation; 17 terms pass in two rounds. */
TEST (InstructionSet, ProductsMatchADoublePrecisionReferenceAtEveryLevel)
{
    std::vector<ProductCase> cases;
    // The modular arithmetic varies depth (1 to 5), terms (1 to 3) and the flags with the row
    // count; for example rows 6 gives depth 2, one term, bias and addend on, and accumulate off.
    for (int rows = 1; rows <= 32; ++rows)
        cases.push_back ({ rows, rows % 5 + 1, rows % 3 + 1, rows % 2 == 0, rows % 3 == 0, rows % 4 == 1 });
    cases.push_back ({ 16, 16, 17, true, true, false });
    cases.push_back ({ 8, 16, 3, true, false, true });
    cases.push_back ({ 24, 12, 2, true, true, true });

    for (auto level : supportedLevels())
    {
        const ScopedLevel scoped (level);
        for (const auto& c : cases)
        {
            for (int n : { 1, 2, 3, 5, 7, 9, 13, 17, 31, 64 })
            {
                SCOPED_TRACE (std::string (nam::isa::levelName (level)) + " rows " + std::to_string (c.rows) + " n "
                              + std::to_string (n) + " terms " + std::to_string (c.terms));
                std::srand ((unsigned) (c.rows * 1000 + n)); // Eigen's Random draws from std::rand
                std::vector<nam::PackedWeights> weights;
                std::vector<Eigen::MatrixXf> matrices;
                std::vector<Eigen::MatrixXf> inputs;
                for (int t = 0; t < c.terms; ++t)
                {
                    matrices.push_back (Eigen::MatrixXf::Random (c.rows, c.depth));
                    // The unpacked matrix stays in matrices for the double-precision sum, and
                    // weights holds the packed form that the kernel reads.
                    weights.emplace_back (matrices.back());
                    inputs.push_back (Eigen::MatrixXf::Random (c.depth + 3, n)); // a stride longer than the depth
                }
                std::vector<nam::ProductTerm> terms;
                for (int t = 0; t < c.terms; ++t)
                    terms.push_back ({ &weights[(size_t) t], inputs[(size_t) t].data(), inputs[(size_t) t].rows() });
                const Eigen::VectorXf bias = Eigen::VectorXf::Random (c.rows);
                const auto packedBias = nam::packBias (bias);
                // The addend has two more rows than the product, so its stride differs from both
                // the output's and the product's row count; this checks that the kernel honours
                // addendStride.
                const Eigen::MatrixXf addend = Eigen::MatrixXf::Random (c.rows + 2, n);
                // The output has rows below the product's, which must be left as they are.
                Eigen::MatrixXf output = Eigen::MatrixXf::Constant (c.rows + 5, n, 0.25f);
                // A copy of the output taken before the call, used to confirm that rows at or past
                // c.rows come back bit-identical.
                const Eigen::MatrixXf before = output;

                nam::ProductTarget target { output.data(), output.rows() };
                target.bias = c.bias ? packedBias.data() : nullptr;
                target.addend = c.addend ? addend.data() : nullptr;
                target.addendStride = addend.rows();
                target.accumulate = c.accumulate;
                nam::multiplyAdd (target, terms.data(), c.terms, n);

                double worst = 0.0;
                for (int j = 0; j < n; ++j)
                    for (int i = 0; i < c.rows + 5; ++i)
                    {
                        if (i >= c.rows)
                        {
                            ASSERT_EQ (output (i, j), before (i, j)) << "row " << i << " below the product was written";
                            continue;
                        }
                        // With accumulate on, the 0.25 already in the output is part of the sum.
                        // For example rows 1 has depth 2, two terms and only accumulate on, so
                        // each entry is 0.25 plus four products.
                        double expected = (c.accumulate ? 0.25 : 0.0) + (c.addend ? addend (i, j) : 0.0) + (c.bias ? bias (i) : 0.0);
                        for (int t = 0; t < c.terms; ++t)
                            for (int k = 0; k < c.depth; ++k)
                                expected += (double) matrices[(size_t) t] (i, k) * inputs[(size_t) t] (k, j);
                        worst = std::max (worst, std::abs (expected - output (i, j)));
                    }
                // The bound is absolute and applies to the worst entry over the whole block.
                ASSERT_LT (worst, 1e-5);
            }
        }
    }
}

TEST (InstructionSet, ActivationsMatchTheScalarFunctionsAtEveryLevel)
{
    auto values = randomValues (1003, 7, 8.0f); // an odd count leaves a tail after the vectors
    // Zero, tiny values of both signs, and 12 and -40, where tanh saturates.
    values.insert (values.end(), { 0.0f, 1e-5f, -1e-5f, 12.0f, -40.0f });
    for (auto level : supportedLevels())
    {
        const ScopedLevel scoped (level);
        auto exact = values, fast = values;
        nam::isa::kernels().tanh (exact.data(), (long) exact.size());
        nam::isa::kernels().fastTanh (fast.data(), (long) fast.size());
        for (size_t i = 0; i < values.size(); ++i)
        {
            // The vector tanh is checked against tanh itself, but the vector fastTanh is checked
            // against the scalar fastTanh, so it has to reproduce that approximation and not true
            // tanh.
            EXPECT_NEAR (exact[i], std::tanh ((double) values[i]), 1e-6) << nam::isa::levelName (level) << " x " << values[i];
            EXPECT_NEAR (fast[i], nam::activations::fastTanh (values[i]), 1e-6) << nam::isa::levelName (level) << " x " << values[i];
        }
    }
}

TEST (InstructionSet, SumsInPlaceAddExactlyTheCountAskedForAtEveryLevel)
{
    const auto source = randomValues (70, 3);
    for (auto level : supportedLevels())
    {
        const ScopedLevel scoped (level);
        // A count of 0 must leave everything unchanged, and counts that are not whole vectors test
        // the tail; entries past count must not be touched at all.
        for (long count : { 0L, 1L, 5L, 16L, 33L, 64L })
        {
            auto destination = randomValues (70, 5);
            const auto before = destination;
            nam::isa::kernels().addInPlace (destination.data(), source.data(), count);
            for (size_t i = 0; i < destination.size(); ++i)
                ASSERT_EQ (destination[i], (long) i < count ? before[i] + source[i] : before[i])
                    << nam::isa::levelName (level) << " count " << count << " index " << i;
        }
    }
}

/** y[i] = sum over j of h[j]·x[i − j] in double precision. */
std::vector<double> referenceConvolution (const std::vector<float>& x, const std::vector<float>& h)
{
    std::vector<double> y (x.size(), 0.0);
    // i starts at j, so samples before the start of x count as silence; the output has the same
    // length as x.
    for (size_t j = 0; j < h.size(); ++j)
        for (size_t i = j; i < x.size(); ++i)
            y[i] += (double) h[j] * x[i - j];
    return y;
}

TEST (InstructionSet, DirectConvolutionAndSpectrumProductsMatchReferencesAtEveryLevel)
{
    const auto x = randomValues (700, 11);
    for (auto level : supportedLevels())
    {
        const ScopedLevel scoped (level);
        for (int taps : { 1, 2, 7, 64, 129 })
        {
            const auto h = randomValues ((size_t) taps, 13, 0.3f);
            rigforge::DirectConvolver convolver;
            // The block sizes in the loop below stay under the 100 given to prepare.
            convolver.prepare (h.data(), taps, 100);
            std::vector<float> y (x.size());
            // Each block is 7 longer than the last until it wraps (1, 8, 15, …), so block edges
            // fall at uneven places and the convolver has to carry earlier input across calls to
            // reach its later taps.
            for (size_t start = 0, block = 1; start < x.size(); start += block, block = block % 90 + 7) // 1 to 96 samples
            {
                const auto n = std::min (block, x.size() - start);
                convolver.process (x.data() + start, y.data() + start, (int) n);
            }
            const auto expected = referenceConvolution (x, h);
            // The whole output is compared, including the first taps − 1 samples, where part of
            // the history is the silence before the start.
            for (size_t i = 0; i < x.size(); ++i)
                ASSERT_NEAR (y[i], expected[i], 1e-5) << nam::isa::levelName (level) << " taps " << taps << " i " << i;
        }

        // Each array holds 257 real parts followed by 257 imaginary parts; an odd bin count leaves
        // a tail after the vectors. multiplyAccumulate adds a·b into acc bin by bin: real += ar·br
        // − ai·bi and imag += ar·bi + ai·br.
        const int bins = 257;
        const auto a = randomValues (2 * bins, 17), b = randomValues (2 * bins, 19), start = randomValues (2 * bins, 23);
        auto acc = start;
        rigforge::multiplyAccumulate (a.data(), a.data() + bins, b.data(), b.data() + bins, acc.data(), acc.data() + bins, bins);
        for (int k = 0; k < bins; ++k)
        {
            const std::complex<double> product = std::complex<double> (a[(size_t) k], a[(size_t) (bins + k)])
                                                 * std::complex<double> (b[(size_t) k], b[(size_t) (bins + k)]);
            EXPECT_NEAR (acc[(size_t) k], start[(size_t) k] + product.real(), 1e-6);
            EXPECT_NEAR (acc[(size_t) (bins + k)], start[(size_t) (bins + k)] + product.imag(), 1e-6);
        }
    }
}

// ------------------------------------------------------------------------------------------
// Whole models and the cabinet convolution: every level against the baseline level.

nlohmann::json waveNetArray (int inputSize, int channels, int headSize, bool headBias)
{
    // Ten layers with dilations 1, 2, 4, … 512.
    std::vector<int> dilations;
    for (int i = 0; i < 10; ++i)
        dilations.push_back (1 << i);
    return { { "input_size", inputSize }, { "condition_size", 1 }, { "channels", channels }, { "head_size", headSize },
             { "kernel_size", 3 }, { "dilations", dilations }, { "activation", "Tanh" }, { "gated", false }, { "head_bias", headBias } };
}

// Counts the weights for the two-array document that modelCases builds: c channels with head c/2,
// then c/2 channels with head 1 and a head bias, plus one trailing value. For c = 16 the first
// array takes 16 + 10·1072 + 128 = 10864 and the second takes 128 + 10·280 + 8 + 1 = 2937, for a
// total of 13802.
size_t waveNetWeightCount (int c)
{
    const int h = c / 2;
    auto array = [] (int input, int channels, int head, bool bias)
    {
        const size_t perLayer = (size_t) (channels * channels * 3 + channels) + (size_t) channels + (size_t) (channels * channels + channels);
        return (size_t) (input * channels) + 10 * perLayer + (size_t) (channels * head) + (bias ? (size_t) head : 0);
    };
    return array (1, c, h, false) + array (c, h, 1, true) + 1;
}

// weightCount is the number of values renderModel generates for the document's weights array.
struct ModelCase
{
    const char* name;
    std::string architecture;
    nlohmann::json config;
    size_t weightCount;
};

std::vector<ModelCase> modelCases()
{
    auto waveNet = [] (int c)
    {
        return nlohmann::json { { "layers", { waveNetArray (1, c, c / 2, false), waveNetArray (c, c / 2, 1, true) } },
                                { "head", nullptr }, { "head_scale", 0.02 } };
    };
    // LSTM: 4 gates × hidden × (input + hidden) weights, the gate bias, the initial h and c, and the head.
    auto lstmWeights = [] (int layers, int hidden)
    {
        // For 2 layers of 13, the first layer takes 728 + 52 + 26 = 806 and the second 1352 + 52 +
        // 26 = 1430; adding 13 + 1 gives 2250.
        size_t total = 0;
        for (int l = 0; l < layers; ++l)
            total += (size_t) (4 * hidden * ((l == 0 ? 1 : hidden) + hidden) + 4 * hidden + 2 * hidden);
        return total + (size_t) hidden + 1;
    };
    return { { "standard WaveNet", "WaveNet", waveNet (16), waveNetWeightCount (16) },
             { "lite WaveNet", "WaveNet", waveNet (12), waveNetWeightCount (12) },
             { "feather WaveNet", "WaveNet", waveNet (8), waveNetWeightCount (8) },
             { "LSTM 2x13", "LSTM", { { "num_layers", 2 }, { "input_size", 1 }, { "hidden_size", 13 } }, lstmWeights (2, 13) } };
}

// The weights are drawn from a normal distribution with a fixed seed, so each level loads the same
// model. The document is loaded with loadModelFromJson, reset for the block size, and run block by
// block. 6000 samples leave a last block of 16, 48 or 112 for blocks of 32, 64 or 128.
std::vector<float> renderModel (const ModelCase& model, const std::vector<float>& signal, int blockSize)
{
    std::mt19937 generator (1234);
    std::normal_distribution<float> distribution (0.0f, 0.15f);
    std::vector<float> weights (model.weightCount);
    for (auto& w : weights)
        w = distribution (generator);
    const nlohmann::json document = { { "version", "0.5.4" }, { "architecture", model.architecture }, { "config", model.config },
                                      { "weights", weights }, { "sample_rate", 48000.0 } };
    nam::ModelRecord record;
    auto dsp = nam::loadModelFromJson (document, record);
    dsp->reset (48000.0, blockSize);
    // process takes arrays of channel pointers to doubles, so the float signal is widened here and
    // narrowed again on return.
    std::vector<double> in (signal.begin(), signal.end()), out (signal.size());
    for (size_t start = 0; start < signal.size(); start += (size_t) blockSize)
    {
        double* inputs[] = { in.data() + start };
        double* outputs[] = { out.data() + start };
        dsp->process (inputs, outputs, (int) std::min ((size_t) blockSize, signal.size() - start));
    }
    return { out.begin(), out.end() };
}

/** The largest difference from the reference, as a fraction of full scale (1.0). */
double largestDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    double worst = 0.0;
    // Only a's length is walked, so b must be at least as long; both renders here have the
    // signal's length.
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max (worst, (double) std::abs (a[i] - b[i]));
    return worst;
}

// The largest absolute sample, used to reject a silent reference that every level would match
// without proving anything.
double peakOf (const std::vector<float>& values)
{
    double peak = 0.0;
    for (auto v : values)
        peak = std::max (peak, (double) std::abs (v));
    return peak;
}

TEST (InstructionSet, ModelsAgreeAcrossLevelsWithinTheStatedBound)
{
    auto signal = randomValues (6000, 29, 0.5f);
    for (const auto& model : modelCases())
    {
        for (int blockSize : { 32, 64, 128 })
        {
            std::vector<float> reference;
            {
                const ScopedLevel scoped (Level::baseline);
                reference = renderModel (model, signal, blockSize);
            }
            ASSERT_GT (peakOf (reference), 0.001) << model.name << ": the model must play something to compare";
            for (auto level : supportedLevels())
            {
                const ScopedLevel scoped (level);
                const auto output = renderModel (model, signal, blockSize);
                // Every supported level is compared, baseline included, against an absolute bound
                // of 1e-5.
                EXPECT_LT (largestDifference (output, reference), 1e-5)
                    << model.name << " at " << nam::isa::levelName (level) << ", blocks of " << blockSize;
            }
        }
    }
}

TEST (InstructionSet, CabinetConvolutionAgreesAcrossLevelsWithinTheStatedBound)
{
    // A one-second decaying response: direct taps, then several FFT partition levels.
    auto response = randomValues (48000, 31, 0.5f);
    // The exponential falls to e^-12 of its start by sample 48000, so the tail is small but still
    // reaches the FFT partitions.
    for (size_t i = 0; i < response.size(); ++i)
        response[i] *= std::exp (-(float) i / 4000.0f);
    const auto signal = randomValues (20000, 37, 0.5f);
    // A new convolver for each render keeps state from one level out of the next; 20000 samples in
    // blocks of 128 leave a last block of 32.
    auto render = [&]
    {
        rigforge::HybridConvolver convolver;
        convolver.prepare (response.data(), (int) response.size(), 128);
        std::vector<float> output (signal.size());
        for (size_t start = 0; start < signal.size(); start += 128)
            convolver.process (signal.data() + start, output.data() + start, (int) std::min ((size_t) 128, signal.size() - start));
        return output;
    };
    std::vector<float> reference;
    {
        const ScopedLevel scoped (Level::baseline);
        reference = render();
    }
    ASSERT_GT (peakOf (reference), 0.1);
    for (auto level : supportedLevels())
    {
        const ScopedLevel scoped (level);
        EXPECT_LT (largestDifference (render(), reference), 1e-5) << nam::isa::levelName (level);
    }
}
} // namespace
} // namespace rigforge::test
