// Preparing a loaded response for the host (resampling, trim, the direct or hybrid convolution)
// and processing blocks with it.

#include <cmath>
#include <gtest/gtest.h>

#include "cabinet/IRProcessor.h"
#include "cabinet/SyntheticCabIr.h"
#include "cabinet/WavFixture.h"
#include "support/AllocationCounter.h"
#include "support/Signals.h"

namespace rigforge::test
{
namespace
{
// Loads samples into a new processor and returns it, expecting the load to succeed; the load's
// stdout report is captured and thrown away so that only the messages a test asks for are
// compared.
IRProcessor loadedQuietly (std::vector<float> samples, int rate)
{
    IRProcessor processor;
    testing::internal::CaptureStdout();
    EXPECT_TRUE (processor.loadSamples (std::move (samples), rate));
    testing::internal::GetCapturedStdout();
    return processor;
}

// Returns exactly what prepare printed to stdout, so tests can compare the chosen convolution path
// and the resampling report word for word.
std::string prepareCapturingOutput (IRProcessor& processor, int blockSize, double rate)
{
    testing::internal::CaptureStdout();
    processor.prepare (blockSize, rate);
    return testing::internal::GetCapturedStdout();
}

// At a block size of 128, 512 taps is the largest response kept fully direct. One more tap
// switches to the hybrid with a one-sample FFT tail. A 48000-tap response leaves 48000 − 512 =
// 47488 tail samples, split into 27 blocks over three FFT sizes.
TEST (IRProcessor, ShortResponsesAreConvolvedDirectlyLongerOnesByTheHybrid)
{
    auto direct = loadedQuietly (whiteNoise (512, 1u, 0.5f), 48000);
    EXPECT_EQ (prepareCapturingOutput (direct, 128, 48000.0), "Using direct convolution (IR length: 512)\n");
    // The direct path builds no FFT levels at all.
    EXPECT_TRUE (direct.getConvolver().getLevels().empty());

    auto hybrid = loadedQuietly (whiteNoise (513, 1u, 0.5f), 48000);
    EXPECT_EQ (prepareCapturingOutput (hybrid, 128, 48000.0),
               "Using hybrid convolution (direct: 512 samples, FFT tail: 1 samples, 1 blocks, FFT size: 1024)\n");

    auto second = loadedQuietly (whiteNoise (48000, 1u, 0.5f), 48000);
    EXPECT_EQ (prepareCapturingOutput (second, 128, 48000.0),
               "Using hybrid convolution (direct: 512 samples, FFT tail: 47488 samples, 27 blocks, FFT size: 1024/2048/4096)\n");
    // prepare records the host block size and rate it was given.
    EXPECT_EQ (second.getBlockSize(), 128);
    EXPECT_EQ (second.getHostSampleRate(), 48000.0);
}

// With an impulse as input, the first 512 outputs must equal the first 512 taps bit for bit. The
// head of the response therefore comes out in the same block, with no added latency.
TEST (IRProcessor, AnImpulseReproducesTheFirstTapsAtOnce)
{
    const auto taps = whiteNoise (2000, 2u, 0.5f);
    auto processor = loadedQuietly (taps, 48000);
    prepareCapturingOutput (processor, 512, 48000.0);

    const auto input = impulse (512);
    std::vector<float> output (512);
    processor.process (input.data(), output.data(), 512);
    EXPECT_EQ (output, std::vector<float> (taps.begin(), taps.begin() + 512));
}

// An empty processor, and a loaded one that was never prepared, must both copy input to output
// unchanged.
TEST (IRProcessor, PassesTheSignalWhenNothingIsLoadedOrPrepared)
{
    const auto input = whiteNoise (64, 3u);
    // The output is filled with 9 first, so a process call that wrote nothing would fail the
    // comparison.
    std::vector<float> output (64, 9.0f);

    IRProcessor empty;
    // prepare on a processor with nothing loaded must not make it ready.
    empty.prepare (64, 48000.0); // not ready: nothing happens
    empty.process (input.data(), output.data(), 64);
    EXPECT_EQ (output, input);

    auto unprepared = loadedQuietly ({ 0.5f, 0.25f }, 48000);
    std::fill (output.begin(), output.end(), 9.0f);
    unprepared.process (input.data(), output.data(), 64);
    EXPECT_EQ (output, input);
}

// 4800 samples at 48 kHz become 4800 × 44100 / 48000 = 4410 samples at 44.1 kHz. The gain factor
// is 48000 / 44100 ≈ 1.088.
TEST (IRProcessor, ResamplesToTheHostRateFromTheLoadedCopy)
{
    // A slow sine response keeps its shape in time: at the new rate it is the same sine, delayed
    // by the interpolator's two input samples and scaled by the ratio of the rates (fewer taps,
    // each higher, for the same gain).
    const double frequency = 200.0;
    auto processor = loadedQuietly (sine (frequency, 48000.0, 4800, 0.5f), 48000);
    const auto out = prepareCapturingOutput (processor, 64, 44100.0);

    // Only the text before the convolution line is checked, because that line depends on the
    // resampled length.
    EXPECT_EQ (out.substr (0, out.find ("Using")), "Resampling IR from 48000 Hz to 44100 Hz...\n"
                                                   "IR resampled to 4410 samples at 44100 Hz\n");
    const auto& resampled = processor.getSamples();
    ASSERT_EQ (resampled.size(), 4410u);
    EXPECT_EQ (processor.getSampleRate(), 44100);
    // Eight samples are skipped at each end, where the interpolator's window runs past the
    // response. The loop checks every seventh sample in between.
    for (size_t k = 8; k < resampled.size() - 8; k += 7)
    {
        // Output sample k lies at k × 48000 / 44100 source samples, less the two-sample delay. For
        // k = 441, that is 480 − 2 = 478.
        const double sourceTime = (double) k * 48000.0 / 44100.0 - 2.0;
        EXPECT_NEAR (resampled[k], 0.5 * 48000.0 / 44100.0 * std::sin (2.0 * kPi * frequency * sourceTime / 48000.0), 1e-3) << k;
    }

    // Back at the source rate the response is the loaded one again.
    prepareCapturingOutput (processor, 64, 48000.0);
    // Preparing again at the source rate must give back the loaded samples exactly. This shows
    // each prepare resamples from the kept source copy, not from the previous result.
    EXPECT_EQ (processor.getSamples(), processor.getSourceSamples());
}

// Each row pairs a trim in dB with the expected linear gain: −6 dB gives 10^(−6/20) ≈ 0.501 and +3
// dB gives ≈ 1.413. A trim of 0.0005 dB must leave the samples at unity, and −100 dB or below must
// silence them.
TEST (IRProcessor, TrimScalesFileResponsesOnly)
{
    const struct
    {
        float trimDb;
        float gain;
    } cases[] = { { -6.0f, 0.5011872f }, { 3.0f, 1.4125376f }, { 0.0005f, 1.0f }, { -100.0f, 0.0f }, { -120.0f, 0.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.trimDb);
        // Only a response read by loadWav is a file response; loadSamples marks it synthetic.
        TemporaryFolder folder;
        // Builds a two-sample mono WAV at 48 kHz in format tag 3, the IEEE float encoding, with 32
        // bits per sample.
        const auto file = folder.write ("ir.wav", WavBuilder().chunk ("fmt ", formatBody (3, 1, 48000, 32))
                                                      .chunk ("data", float32Body ({ 0.5f, -0.25f }))
                                                      .bytes());
        IRProcessor fromFile;
        // Stdout stays captured across load and prepare, because both print reports.
        testing::internal::CaptureStdout();
        ASSERT_TRUE (fromFile.loadWav (file.getFullPathName()));
        fromFile.setTrimDb (c.trimDb);
        fromFile.prepare (64, 48000.0);
        testing::internal::GetCapturedStdout();

        EXPECT_FLOAT_EQ (fromFile.getSamples()[0], 0.5f * c.gain);
        EXPECT_FLOAT_EQ (fromFile.getSamples()[1], -0.25f * c.gain);

        // The same samples loaded with loadSamples must come through the same trim unchanged.
        auto synthetic = loadedQuietly ({ 0.5f, -0.25f }, 48000);
        synthetic.setTrimDb (c.trimDb);
        prepareCapturingOutput (synthetic, 64, 48000.0);
        EXPECT_EQ (synthetic.getSamples(), (std::vector<float> { 0.5f, -0.25f }));
    }
}

// With a host rate of zero, prepare must write an error to stderr and leave the processor passing
// audio straight through.
TEST (IRProcessor, RefusesAHostRateThatIsNoRate)
{
    auto processor = loadedQuietly ({ 0.5f, 0.25f }, 48000);
    testing::internal::CaptureStderr();
    processor.prepare (64, 0.0);
    EXPECT_NE (testing::internal::GetCapturedStderr(), "");

    const auto input = whiteNoise (64, 4u);
    std::vector<float> output (64);
    processor.process (input.data(), output.data(), 64);
    EXPECT_EQ (output, input);
}

/** The steady RMS of a 500 Hz sine through a response prepared for `hostRate`. */
double sineLevelThrough (IRProcessor& processor, double hostRate)
{
    // Plays two seconds of a quiet 500 Hz sine in blocks of 512, with the last block shortened by
    // std::min. The RMS is measured over the final half second only, after a response of up to one
    // second has fully built up. At 44.1 kHz that is 88200 samples, with the RMS taken over the
    // last 22050.
    prepareCapturingOutput (processor, 512, hostRate);
    const int length = (int) hostRate * 2; // the response is at most one second long
    const auto input = sine (500.0, hostRate, length, 0.01f);
    std::vector<float> output ((size_t) length);
    for (int start = 0; start < length; start += 512)
        processor.process (input.data() + start, output.data() + start, std::min (512, length - start));
    const int tail = (int) (hostRate / 2);
    return rmsOf (output.data() + length - tail, tail);
}

// Each response is measured at its own 48 kHz rate first. The level at every other host rate must
// then lie within 0.1 dB of that reference.
TEST (IRProcessor, ACabinetPlaysAtTheSameLevelAtEveryHostRate)
{
    // A 48 kHz response resampled to the host rate keeps its gain: the built-in cabinet and a
    // one-second room-like response play a 500 Hz sine within 0.1 dB of their level at 48 kHz.
    const auto decaying = [] {
        auto noise = whiteNoise (48000, 7u, 0.3f);
        for (size_t i = 0; i < noise.size(); ++i)
            noise[i] *= (float) std::exp (-6.0 * (double) i / 48000.0);
        // A unit first tap gives the response a strong direct spike ahead of the decaying noise.
        noise[0] = 1.0f;
        return noise;
    }();
    const struct
    {
        const char* what;
        std::vector<float> response;
    } responses[] = { { "synthetic", computeSyntheticCabResponse() }, { "one second", decaying } };

    for (const auto& r : responses)
    {
        auto processor = loadedQuietly (r.response, 48000);
        const double atSourceRate = sineLevelThrough (processor, 48000.0);
        for (const double hostRate : { 44100.0, 88200.0, 96000.0, 192000.0 })
            EXPECT_NEAR (toDb (sineLevelThrough (processor, hostRate) / atSourceRate), 0.0, 0.1) << r.what << " at " << hostRate;
    }
}

// After prepare, processing must never allocate. This holds across odd block sizes, including 1,
// 37, 700 (larger than the prepared 256) and 255, and across a reset followed by another block.
TEST (IRProcessor, ProcessAllocatesNothingFromTheFirstBlock)
{
    auto processor = loadedQuietly (whiteNoise (48000, 5u, 0.1f), 48000);
    prepareCapturingOutput (processor, 256, 48000.0);
    const auto input = whiteNoise (20000, 6u);
    std::vector<float> output (input.size());

    // The counter starts here, after prepare, so only the process and reset calls below are
    // counted. The blocks total 1861 samples, well inside the 20000-sample input.
    const ScopedAllocationCount allocations;
    int start = 0;
    for (const int n : { 256, 1, 100, 256, 37, 700, 255, 256 })
    {
        processor.process (input.data() + start, output.data() + start, n);
        start += n;
    }
    processor.reset();
    processor.process (input.data(), output.data(), 256);
    EXPECT_EQ (allocations.count(), 0u);
}
} // namespace
} // namespace rigforge::test
