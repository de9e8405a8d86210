// The amplifier stage: a new model fades in over 20 ms behind a fresh DC blocker, and models
// trained at another rate play through the converters with their own frequency response.

#include <gtest/gtest.h>

#include "content/assets/AssetTestSupport.h"
#include "engine/ModelStageHarness.h"

namespace
{
using namespace rigforge;
using namespace rigforge::test;

TEST (ModelStage, WithoutAModelOnlyTheDcBlockerRuns)
{
    ModelStageHarness h (48000.0, 64);
    h.prepare();
    auto input = sine (440.0, h.rate, 2000, 0.4f);
    for (auto& x : input)
        x += 0.2f; // an offset for the blocker to remove
    const auto output = h.run (input);
    const auto expected = dcBlocked (input);
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR (output[i], expected[i], 1e-5) << i;
}

TEST (ModelStage, ANewModelFadesInLinearlyOver20Milliseconds)
{
    for (const double rate : { 48000.0, 44100.0 })
    {
        ModelStageHarness h (rate, 64);
        h.prepare();
        const auto warmUp = sine (440.0, rate, 640, 0.3f, 0.5);
        h.run (warmUp); // leaves the DC blocker with some history

        h.install (buildModel (identityModelDocument()));
        const auto input = sine (440.0, rate, 4096, 0.5f);
        std::vector<bool> changed;
        const auto output = h.run (input, false, [&] (const ModelStage& stage) { changed.push_back (stage.ampModelChanged()); });

        const int fadeLength = (int) std::floor (0.02 * rate);
        const auto blocked = dcBlocked (input); // a fresh blocker: the history from before is gone
        for (size_t i = 0; i < input.size(); ++i)
        {
            const double ramp = std::min (1.0, (double) i / fadeLength);
            ASSERT_NEAR (output[i], blocked[i] * ramp, 1e-5) << "rate " << rate << " sample " << i;
        }
        EXPECT_TRUE (changed.front());
        EXPECT_EQ (std::count (changed.begin(), changed.end(), true), 1);
    }
}

TEST (ModelStage, AModelKnownBeforePrepareDoesNotFadeAgain)
{
    ModelStageHarness h (48000.0, 128);
    h.install (buildModel (identityModelDocument()));
    h.prepare();
    const auto input = sine (300.0, h.rate, 1024, 0.5f);
    const auto output = h.run (input);
    const auto blocked = dcBlocked (input);
    EXPECT_NEAR (output[10], blocked[10], 1e-5);
}

/** Response of y[t] = (x[t − 8] + x[t]) / 2 at `frequency` when run at `rate`. */
double twoTapAverageGain (double frequency, double rate) { return std::abs (std::cos (kPi * frequency * 8.0 / rate)); }

TEST (ModelStage, ModelsPlayAtTheirOwnRateThroughTheConverters)
{
    const struct
    {
        double modelRate, hostRate;
        bool resampled;
        double responseRate; // the rate at which the model's taps are heard
    } cases[] = {
        { 48000.0, 44100.0, true, 48000.0 },  // the usual case: converted up and back
        { 48000.0, 48000.0, false, 48000.0 }, // the same model at its own rate
        { 44100.0, 48000.0, true, 44100.0 },  // a slower model
        { -1.0, 44100.0, false, 44100.0 },    // unknown rate: played at the host rate
        { 96000.0, 44100.0, false, 44100.0 }, // more than twice the host rate: refused
        { 48000.2, 48000.0, false, 48000.0 }, // within half a hertz: equal
    };
    constexpr double frequency = 2500.0;
    for (const auto& c : cases)
    {
        ModelStageHarness h (c.hostRate, 256);
        const auto model = buildModel (linearModelDocument (0.5f, 0.5f, 8, c.modelRate > 0 ? std::optional (c.modelRate) : std::nullopt));
        h.install (model);
        h.prepare();
        const int length = (int) c.hostRate;
        const auto output = h.run (sine (frequency, c.hostRate, length, 0.5f));

        const double expected = 0.5 * twoTapAverageGain (frequency, c.responseRate);
        const double measured = amplitudeAt (output, frequency, c.hostRate, (size_t) length / 2, (size_t) length);
        EXPECT_NEAR (measured, expected, 0.002) << "model " << c.modelRate << " host " << c.hostRate;
        EXPECT_EQ (h.stage.isAmpResampling(), c.resampled) << "model " << c.modelRate << " host " << c.hostRate;
    }
}

TEST (ModelStage, ConvertedOutputMatchesTheModelRunAtItsOwnRate)
{
    // The model's harmonics from a soft clip must come through the converters unchanged.
    const auto clipping = linearModelDocument (0.0f, 1.0f, 1, 48000.0);
    auto document = clipping;
    document["config"]["activation"] = "Softsign";
    document["weights"] = { 0.0f, 3.0f, 0.0f, 1.0f, 0.0f };

    ModelStageHarness own (48000.0, 256), converted (44100.0, 256);
    own.install (buildModel (document));
    converted.install (buildModel (document));
    own.prepare();
    converted.prepare();
    const auto atOwnRate = own.run (sine (220.0, 48000.0, 48000, 0.5f));
    const auto atHostRate = converted.run (sine (220.0, 44100.0, 44100, 0.5f));

    for (const int harmonic : { 1, 3, 5, 7 })
    {
        const double f = 220.0 * harmonic;
        const double reference = amplitudeAt (atOwnRate, f, 48000.0, 24000, 48000);
        const double played = amplitudeAt (atHostRate, f, 44100.0, 22050, 44100);
        EXPECT_NEAR (toDb (played), toDb (reference), 0.05) << "harmonic " << harmonic;
    }
}

TEST (ModelStage, BlocksLongerThanTheSlotBuffersAreConvertedInPieces)
{
    ModelStageHarness h (44100.0, 20000);
    h.install (buildModel (identityModelDocument (48000.0)));
    h.prepare();
    const auto input = sine (1000.0, h.rate, 60000, 0.5f);
    const auto output = h.run (input);

    // The last block is one clean, delayed sine: no gap where a piece ended.
    const size_t start = 40000, end = 60000;
    const double amplitude = amplitudeAt (output, 1000.0, h.rate, start, end);
    EXPECT_NEAR (amplitude, 0.5, 0.002);
    double ss = 0, sc = 0, cc = 0, xs = 0, xc = 0;
    for (size_t i = start; i < end; ++i)
    {
        const double w = 2.0 * kPi * 1000.0 * (double) i / h.rate;
        ss += std::sin (w) * std::sin (w), sc += std::sin (w) * std::cos (w), cc += std::cos (w) * std::cos (w);
        xs += output[i] * std::sin (w), xc += output[i] * std::cos (w);
    }
    const double det = ss * cc - sc * sc, a = (xs * cc - xc * sc) / det, b = (xc * ss - xs * sc) / det;
    double worst = 0.0;
    for (size_t i = start; i < end; ++i)
    {
        const double w = 2.0 * kPi * 1000.0 * (double) i / h.rate;
        worst = std::max (worst, std::abs (output[i] - (a * std::sin (w) + b * std::cos (w))));
    }
    EXPECT_LT (worst, 0.005);
}

TEST (ModelStage, PrepareSizesEachModelForTheBlocksItWillSee)
{
    const struct
    {
        std::optional<double> modelRate;
        double hostRate;
        int block, expected;
    } cases[] = {
        { std::nullopt, 44100.0, 256, 256 },
        { 48000.0, 48000.0, 256, 256 },
        { 44100.0, 48000.0, 256, 256 },       // a slower model never sees more than the host block
        { 48000.0, 44100.0, 256, 279 + 88 },  // ceil(256 × 48000 / 44100) + 88
        { 96000.0, 48000.0, 512, 1024 + 88 },
    };
    for (const auto& c : cases)
    {
        ModelStageHarness h (c.hostRate, c.block);
        const auto model = buildModel (identityModelDocument (c.modelRate));
        h.install (model);
        h.prepare();
        EXPECT_EQ (model->maxBufferSize(), c.expected) << "host " << c.hostRate << " block " << c.block;
        EXPECT_EQ (model->externalSampleRate(), c.hostRate);
    }
}
} // namespace
