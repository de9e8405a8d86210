#include "engine/ModelLatency.h"

#include <cmath>
#include <mutex>

#include <juce_audio_processors/juce_audio_processors.h>

#include "content/assets/ModelRateConversion.h"
#include "nam/DSP.h"

namespace rigforge
{
namespace
{
/** Each converter hands out a sample when between 13 and 13 + (input rate / output rate) input
    samples lie ahead of it: 13.5 of its input samples on average for equal-ish rates. */
constexpr double kConverterDelayInputSamples = 13.5;
} // namespace

int modelRateConversionLatency (double modelRate, double hostRate) noexcept
{
    if (! runsConverted (modelRate, hostRate))
        return 0;
    const double towardsModel = kConverterDelayInputSamples;                   // host samples
    const double backToHost = kConverterDelayInputSamples * hostRate / modelRate; // model samples, in host samples
    return (int) std::lround (towardsModel + backToHost);
}

int rigLatencySamples (RigState& state)
{
    std::shared_ptr<nam::DSP> amp, cab; // released after the lock
    double hostRate = 0.0;
    bool cabIsModel = false;
    {
        const StateLock::ScopedLockType lock (state.stateLock);
        amp = state.assets.ampModel;
        cab = state.assets.cabModel;
        hostRate = (double) state.assets.hostSampleRate;
        cabIsModel = state.assets.cabMode == cabModeNam;
    }
    int latency = 0;
    if (amp != nullptr)
        latency += modelRateConversionLatency (amp->expectedSampleRate(), hostRate);
    if (cabIsModel && cab != nullptr)
        latency += modelRateConversionLatency (cab->expectedSampleRate(), hostRate);
    return latency;
}
void reportRigLatency (juce::AudioProcessor& processor, RigState& state)
{
    static std::mutex reportLock;
    const int samples = rigLatencySamples (state);
    const std::lock_guard<std::mutex> lock (reportLock);
    processor.setLatencySamples (samples);
}
} // namespace rigforge
