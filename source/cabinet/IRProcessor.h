#pragma once

// One cabinet impulse response, loaded from a WAV file or given as samples (the synthetic
// cabinet), prepared for the host's rate and block size, and convolved with the mono signal on
// the audio thread without latency.

#include <cstdint>
#include <memory>
#include <vector>

#include <juce_core/juce_core.h>

#include "cabinet/HybridConvolver.h"

namespace rigforge
{
class IRProcessor
{
public:
    /** Reads a WAV file, keeps its first channel, cuts it to one second and limits its peak to 1.
        Writes one console line on success and one error line on failure. */
    bool loadWav (const juce::String& path);

    /** Takes over a response at `sampleRate` (the synthetic cabinet); fails when the rate is not
        positive, the vector is empty or holds non-finite values. */
    bool loadSamples (std::vector<float> samples, int sampleRate);

    /** Resamples the loaded response to the host rate, applies the trim (file responses only) and
        sets up the convolution for blocks of up to `blockSize`. Does nothing unless ready. Not for
        the audio thread. */
    void prepare (int blockSize, double sampleRate);

    /** A new processor with the same loaded response and trim, prepared for another host format,
        so that an object the audio thread may play is never changed. Null when nothing is loaded. */
    std::shared_ptr<IRProcessor> preparedCopy (int blockSize, double sampleRate) const;

    /** Convolves one block; input and output may be the same array. Passes the input through
        when nothing is loaded and prepared. Allocates nothing, whatever `numSamples` is. */
    void process (const float* input, float* output, int numSamples) noexcept;

    /** Silence before the next block. */
    void reset() noexcept;

    bool isReady() const noexcept { return ready; }
    bool isSynthetic() const noexcept { return synthetic; }

    /** The working response (resampled and trimmed by prepare) and its rate. */
    const std::vector<float>& getSamples() const noexcept { return samples; }
    int getSampleRate() const noexcept { return sampleRate; }

    /** The response as loaded, from which prepare starts. */
    const std::vector<float>& getSourceSamples() const noexcept { return sourceSamples; }
    int getSourceSampleRate() const noexcept { return sourceSampleRate; }

    /** Gain in dB that prepare applies to a file response (set before prepare). */
    void setTrimDb (float newTrimDb) noexcept { trimDb = newTrimDb; }
    float getTrimDb() const noexcept { return trimDb; }

    double getHostSampleRate() const noexcept { return hostSampleRate; }
    int getBlockSize() const noexcept { return blockSize; }
    const HybridConvolver& getConvolver() const noexcept { return convolver; }

private:
    void conditionResponse (std::int64_t declaredLength, bool fromFile);
    void finishLoading (bool isSynthetic);
    bool resampleToHostRate (int hostRate);
    void applyTrim();
    void setUpConvolution();

    bool ready = false; // first member: the audio thread tests it before anything else
    std::vector<float> samples;
    int sampleRate = 0;
    std::vector<float> sourceSamples;
    int sourceSampleRate = 0;
    bool synthetic = false;
    float trimDb = 0.0f;
    double hostSampleRate = 48000.0;
    int blockSize = 1024;
    HybridConvolver convolver;
};
} // namespace rigforge
