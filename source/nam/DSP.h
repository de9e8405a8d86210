#pragma once

// nam::DSP: the base of every neural model the rig plays. Samples cross the model boundary as
// doubles; the networks inside work in single precision.

#include <cstdint>
#include <vector>

namespace nam
{
/** A level in dBu read from a model file's metadata; absent unless the file gave one. */
struct ModelLevel
{
    bool present = false;
    float dBu = 0.0f;
};

class DSP
{
public:
    /** Throws std::runtime_error "Channel counts must be positive" for counts below 1. */
    DSP (int inChannels, int outChannels, double expectedSampleRate);
    virtual ~DSP() = default;

    DSP (const DSP&) = delete;
    DSP& operator= (const DSP&) = delete;

    /** Feeds silence for prewarmSamples() so the model's memory holds its response to silence. */
    virtual void prewarm();

    /** input and output hold inChannels and outChannels pointers to numFrames doubles. */
    virtual void process (double** input, double** output, int numFrames);

    /** Remembers the host rate, sizes the work buffers for maxBufferSize frames and prewarms. */
    virtual void reset (double sampleRate, int maxBufferSize);

    virtual int prewarmSamples() { return 0; }
    virtual void setMaxBufferSize (int size);

    double expectedSampleRate() const noexcept { return expectedRate; }
    bool haveExternalSampleRate() const noexcept { return hostRateKnown; }
    double externalSampleRate() const noexcept { return hostRate; }
    int maxBufferSize() const noexcept { return maxFrames; }
    int inChannels() const noexcept { return numInputs; }
    int outChannels() const noexcept { return numOutputs; }

    bool hasLoudness() const noexcept { return loudnessKnown; }
    double loudness() const noexcept { return loudnessValue; }
    ModelLevel inputLevel() const noexcept { return inputLevelValue; }
    ModelLevel outputLevel() const noexcept { return outputLevelValue; }

    /** Metadata setters, used by the loader. */
    void setLoudness (double newLoudness) noexcept;
    void setInputLevel (float dBu) noexcept;
    void setOutputLevel (float dBu) noexcept;

protected:
    /** The block size prewarm uses when nothing has set one. */
    static constexpr int kDefaultMaxBufferSize = 4096;

private:
    bool loudnessKnown = false;
    double loudnessValue = 0.0;
    double expectedRate;
    bool hostRateKnown = false;
    double hostRate = -1.0;
    int maxFrames = 0;
    int numInputs;
    int numOutputs;
    ModelLevel inputLevelValue, outputLevelValue;
};
} // namespace nam
