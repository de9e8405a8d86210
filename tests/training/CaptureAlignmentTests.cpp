// Finding the capture signal in a recording of it: the latency to the sample, through noise,
// distortion and an inverting amplifier; nothing found in a recording of something else.

#include <cmath>

#include <gtest/gtest.h>

#include "content/assets/DefaultModel.h"
#include "nam/loader/ModelLoader.h"
#include "training/CaptureAlignment.h"
#include "training/GuitarPhrases.h"

using namespace rigforge::training;

namespace
{
const CaptureSignal& captureSignal()
{
    static const CaptureSignal signal = makeCaptureSignal (48000.0);
    return signal;
}

/** The first seconds of the signal as gear would give them back: `latency` samples late,
    through `gear`, with noise at `noiseDb` dBFS. */
template <typename Gear>
std::vector<float> recordThrough (std::int64_t latency, Gear gear, double noiseDb)
{
    const auto& signal = captureSignal();
    const auto length = signal.section ("validation-a").end();
    std::vector<float> recorded ((std::size_t) (length + latency), 0.0f);
    NoiseSource noise (42);
    const auto noiseGain = (float) std::pow (10.0, noiseDb / 20.0);
    for (std::size_t n = 0; n < recorded.size(); ++n)
    {
        const auto source = (std::int64_t) n - latency;
        const float played = source >= 0 ? signal.samples[(std::size_t) source] : 0.0f;
        recorded[n] = gear (played) + noiseGain * noise.next();
    }
    return recorded;
}

const auto straight = [] (float x) { return x; };
constexpr std::int64_t kOneSecond = 48000;

TEST (CaptureAlignment, FindsTheLatencyToTheSample)
{
    for (const std::int64_t latency : { 0, 1, 137, 4800, 47999, 48000 })
    {
        const auto found = findAlignment (captureSignal(), recordThrough (latency, straight, -200.0), kOneSecond);
        ASSERT_TRUE (found.has_value()) << latency;
        EXPECT_EQ (found->latency, latency);
        EXPECT_FALSE (found->inverted);
        EXPECT_GT (found->clarity, kClearPeak);
    }
}

TEST (CaptureAlignment, NoiseDistortionAndAnInvertingAmpDoNotMoveIt)
{
    struct Case
    {
        const char* gear;
        float (*transfer) (float);
        bool inverted;
    };
    const Case cases[] = {
        { "clean", [] (float x) { return x; }, false },
        { "driven hard", [] (float x) { return std::tanh (8.0f * x); }, false },
        { "inverting", [] (float x) { return -0.7f * x; }, true },
        { "inverting and driven", [] (float x) { return -std::tanh (4.0f * x); }, true },
    };
    for (const auto& c : cases)
    {
        const auto found = findAlignment (captureSignal(), recordThrough (2345, c.transfer, -60.0), kOneSecond);
        ASSERT_TRUE (found.has_value()) << c.gear;
        EXPECT_EQ (found->latency, 2345) << c.gear;
        EXPECT_EQ (found->inverted, c.inverted) << c.gear;
    }
}

TEST (CaptureAlignment, ARecordingOfSomethingElseHasNoBlips)
{
    const auto length = (std::size_t) captureSignal().section ("validation-a").end();
    NoiseSource noise (7);
    std::vector<float> hiss (length);
    for (auto& sample : hiss)
        sample = 0.1f * noise.next();
    EXPECT_FALSE (findAlignment (captureSignal(), hiss, kOneSecond).has_value());
    EXPECT_FALSE (findAlignment (captureSignal(), std::vector<float> (length, 0.0f), kOneSecond).has_value());
    EXPECT_FALSE (findAlignment (captureSignal(), {}, kOneSecond).has_value());
    // The blips played later than the search reaches are not found either.
    EXPECT_FALSE (findAlignment (captureSignal(), recordThrough (3 * kOneSecond, straight, -60.0), kOneSecond).has_value());
}
TEST (CaptureAlignment, FindsTheBlipsThroughTheDefaultAmpModel)
{
    // A real amplifier model as the gear: its output, delayed by what an interface might add.
    nam::ModelRecord record;
    const auto model = nam::loadModel (rigforge::getDefaultModelFile().getFullPathName().toStdString(), record);
    ASSERT_NE (model, nullptr);
    const auto& signal = captureSignal();
    const auto length = (int) signal.section ("validation-a").start;
    constexpr int kBlock = 512;
    model->reset (signal.sampleRate, kBlock);
    constexpr std::int64_t kInterfaceLatency = 371;
    std::vector<float> recorded ((std::size_t) (length + kInterfaceLatency), 0.0f);
    std::vector<double> in (kBlock), out (kBlock);
    for (int start = 0; start < length; start += kBlock)
    {
        const int n = std::min (kBlock, length - start);
        for (int i = 0; i < n; ++i)
            in[(std::size_t) i] = signal.samples[(std::size_t) (start + i)];
        double* inputs[] = { in.data() };
        double* outputs[] = { out.data() };
        model->process (inputs, outputs, n);
        for (int i = 0; i < n; ++i)
            recorded[(std::size_t) (start + i + kInterfaceLatency)] = (float) out[(std::size_t) i];
    }
    const auto found = findAlignment (signal, recorded, kOneSecond);
    ASSERT_TRUE (found.has_value());
    // The amplifier's filters delay its sound by a few samples of their own (2 for this model),
    // which the correlation includes: never less than the interface's latency, never much more.
    EXPECT_GE (found->latency, kInterfaceLatency);
    EXPECT_LE (found->latency, kInterfaceLatency + 8);
}
} // namespace
