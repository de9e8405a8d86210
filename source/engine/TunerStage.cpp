/*
 * Feeds the input channels to the pitch detector and publishes its reading after every processed
 * block. An analysis is counted only when the detector reports one finished. finishAnalysis and
 * resetReadouts publish outside of blocks.
 */
#include "engine/TunerStage.h"

namespace rigforge
{
void TunerStage::prepare (double sampleRate, int capacity)
{
    detector.prepare (sampleRate, capacity);
}

void TunerStage::process (const juce::AudioBuffer<float>& buffer, int numInputChannels, const BlockContext& context)
{
    if (numInputChannels <= 0 || buffer.getNumChannels() <= 0)
        return;
    jassert (context.numSamples <= buffer.getNumSamples());

    const float* left = buffer.getReadPointer (0);
    // The right channel is passed only when there are two input channels and the buffer holds two.
    const float* right = numInputChannels >= 2 && buffer.getNumChannels() >= 2 ? buffer.getReadPointer (1) : nullptr;
    const bool analysed = detector.process (left, right, context.numSamples);

    // Published every block even without a new analysis; readers use the analyses count to tell
    // new results from repeats.
    publish (detector.reading());
    if (analysed)
        published.analyses.fetch_add (1);
}

void TunerStage::finishAnalysis() noexcept
{
    if (! detector.finishAnalysis())
        return;
    publish (detector.reading());
    published.analyses.fetch_add (1);
}

void TunerStage::resetReadouts()
{
    publish (TunerReading {});
}

void TunerStage::publish (const TunerReading& reading) noexcept
{
    published.reading.publish (reading);
}
} // namespace rigforge
