#include "effects/DriveOversampler.h"

namespace rigforge
{
void DriveOversampler::prepare (int capacity)
{
    constexpr size_t oneChannel = 1;
    constexpr size_t oneTwoTimesStage = 1;
    auto fresh = std::make_unique<juce::dsp::Oversampling<float>> (
        oneChannel, oneTwoTimesStage, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
        true /* maximum quality */, false /* no integer-latency compensation */);
    fresh->initProcessing ((size_t) capacity);
    oversampling = std::move (fresh);
    maximumBlock = capacity;
}

void DriveOversampler::reset() noexcept
{
    if (oversampling != nullptr)
        oversampling->reset();
}
} // namespace rigforge
