// The latency reported to a host is the delay the model rate converters really add: measured on
// a model that passes its input through unchanged, at its own rate and converted.

#include <gtest/gtest.h>

#include <algorithm>

#include "content/assets/ModelRateConversion.h"
#include "engine/ModelLatency.h"
#include "engine/ModelStageHarness.h"
#include "engine/RigforgeAudioProcessor.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
/** A 2 kHz burst under a Gaussian envelope (1 ms wide) centred at `centre`. */
std::vector<float> burst (double sampleRate, int length, int centre)
{
    std::vector<float> x ((size_t) length);
    for (int i = 0; i < length; ++i)
    {
        const double t = (i - centre) / sampleRate;
        x[(size_t) i] = (float) (0.5 * std::exp (-0.5 * t * t / (0.001 * 0.001)) * std::cos (2.0 * kPi * 2000.0 * t));
    }
    return x;
}

/** Delay of `y` behind `x` in samples, by the peak of their cross-correlation refined by a parabola. */
double delayOf (const std::vector<float>& x, const std::vector<float>& y, int maximumLag)
{
    std::vector<double> correlation ((size_t) maximumLag + 1);
    for (int lag = 0; lag <= maximumLag; ++lag)
        for (size_t i = 0; i + (size_t) lag < y.size(); ++i)
            correlation[(size_t) lag] += (double) x[i] * y[i + (size_t) lag];
    const auto peak = (int) (std::max_element (correlation.begin(), correlation.end()) - correlation.begin());
    if (peak == 0 || peak == maximumLag)
        return peak;
    const double a = correlation[(size_t) peak - 1], b = correlation[(size_t) peak], c = correlation[(size_t) peak + 1];
    return peak + 0.5 * (a - c) / (a - 2.0 * b + c);
}

double measuredDelay (double modelRate, double hostRate)
{
    ModelStageHarness h (hostRate, 256);
    h.install (std::make_shared<nam::DSP> (1, 1, modelRate)); // the base model copies input to output
    h.prepare();
    const int length = (int) hostRate;
    const auto input = burst (hostRate, length, length / 2);
    return delayOf (input, h.run (input), 200);
}
} // namespace

TEST (Latency, ReportedLatencyIsTheConvertersMeasuredDelay)
{
    const struct
    {
        double modelRate, hostRate;
    } cases[] = { { 48000.0, 44100.0 }, { 44100.0, 48000.0 }, { 48000.0, 96000.0 }, { 48000.0, 88200.0 }, { 44100.0, 44100.0 } };
    for (const auto& c : cases)
    {
        // The same model at the host rate shows what the other stages (the DC blocker) shift.
        const double measured = measuredDelay (c.modelRate, c.hostRate) - measuredDelay (c.hostRate, c.hostRate);
        const int reported = modelRateConversionLatency (c.modelRate, c.hostRate);
        EXPECT_NEAR (reported, measured, 1.0) << "model " << c.modelRate << " host " << c.hostRate;
        EXPECT_EQ (reported > 0, runsConverted (c.modelRate, c.hostRate));
    }
}

TEST (Latency, ModelsAtTheHostRateOrUnknownRatesAddNone)
{
    EXPECT_EQ (modelRateConversionLatency (48000.0, 48000.0), 0);
    EXPECT_EQ (modelRateConversionLatency (48000.2, 48000.0), 0);
    EXPECT_EQ (modelRateConversionLatency (kUnknownModelRate, 44100.0), 0);
    EXPECT_EQ (modelRateConversionLatency (96000.0, 44100.0), 0); // refused: runs at the host rate
}

TEST (Latency, TheProcessorReportsItsModelsDelayToTheHost)
{
    RigforgeAudioProcessor processor (ProcessorOptions::isolated());
    processor.prepareToPlay (44100.0, 256);
    EXPECT_EQ (processor.getLatencySamples(), 0) << "no model";
    {
        auto& state = processor.getRigState();
        const StateLock::ScopedLockType lock (state.stateLock);
        state.assets.ampModel = std::make_shared<nam::DSP> (1, 1, 48000.0);
    }
    processor.runHousekeepingTick();
    EXPECT_EQ (processor.getLatencySamples(), modelRateConversionLatency (48000.0, 44100.0));
    EXPECT_GT (processor.getLatencySamples(), 0);
    processor.prepareToPlay (48000.0, 256);
    EXPECT_EQ (processor.getLatencySamples(), 0) << "the model now runs at the host rate";
}
