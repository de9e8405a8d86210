/*
 * Loads one response from a WAV file or from samples, cuts it to one second with a faded end, and
 * limits its peak to 1. The result is kept as the source. Prepare restarts from that source each
 * time: it copies it or resamples it to the host rate, applies the trim, and sets up a
 * HybridConvolver for the block size. Process passes input through until a load and a successful
 * prepare have both happened. preparedCopy builds a fresh processor from the same source, so the
 * original stays untouched.
 */
#include "cabinet/IRProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include <juce_audio_basics/juce_audio_basics.h>

#include "cabinet/CabinetConsole.h"
#include "cabinet/IrWavReader.h"
#include "dsp/Decibels.h"

namespace rigforge
{
namespace
{
/** Responses are cut to one second, then their end fades out over a tenth of it, 2400 at most. */
constexpr int kMaximumFadeLength = 2400;
constexpr int kFadeDivisor = 10;
// At rates below this many hertz, one second has too few samples to fade, so the cut is left
// unfaded.
constexpr int kShortestFadedResponse = 10;
/** Extra copies of the last sample behind the response, so the interpolator ends on it. */
constexpr int kResamplingPadding = 8;
/** Trims closer to 0 dB than this are not applied; at or below -100 dB the response is muted. */
constexpr float kTrimThresholdDb = 0.001f;
constexpr double kMaximumHostSampleRate = 768000.0;

// Streams every argument into one string, so numbers and text can be mixed in a console line.
template <typename... Parts>
std::string concatenate (const Parts&... parts)
{
    std::ostringstream text;
    (text << ... << parts);
    return text.str();
}

// Also true for an empty vector, which loadSamples rejects separately.
bool allFinite (const std::vector<float>& values)
{
    return std::all_of (values.begin(), values.end(), [] (float v) { return std::isfinite (v); });
}
} // namespace

// The current response is replaced only after the read succeeds, so a failed load keeps the
// previous one.
bool IRProcessor::loadWav (const juce::String& path)
{
    IrWavContents contents;
    if (const auto result = IrWavReader::readFile (path, contents); result.failed())
    {
        cabinetErrorLine (result.getErrorMessage().toStdString());
        return false;
    }
    samples = std::move (contents.samples);
    sampleRate = contents.sampleRate;
    // The file's declared frame count decides truncation and appears in the truncation line.
    conditionResponse (contents.frames, true);
    // Marks the processor ready but drops any prepared convolver, so process passes input through
    // until prepare runs again.
    finishLoading (false);
    cabinetConsoleLine (concatenate ("Loaded IR file: ", path, " (", contents.frames, " samples, ", contents.channels,
                                     " channels -> mono, ", contents.sampleRate, " Hz)"));
    return true;
}

bool IRProcessor::loadSamples (std::vector<float> newSamples, int newSampleRate)
{
    if (newSampleRate <= 0 || newSamples.empty() || ! allFinite (newSamples))
    {
        cabinetErrorLine (concatenate ("Could not load IR samples (", newSamples.size(), " samples, ", newSampleRate,
                                       " Hz): empty, non-finite or without a valid sample rate"));
        return false;
    }
    const auto length = (std::int64_t) newSamples.size();
    samples = std::move (newSamples);
    sampleRate = newSampleRate;
    // fromFile is false here, so truncation and normalisation print no lines.
    conditionResponse (length, false);
    finishLoading (true);
    cabinetConsoleLine (concatenate ("Loaded synthetic IR (", length, " samples, ", newSampleRate, " Hz)"));
    return true;
}

void IRProcessor::conditionResponse (std::int64_t declaredLength, bool fromFile)
{
    // The loaded rate doubles as one second's sample count. A 48000 Hz file of 60000 frames is cut
    // to 48000, and its last min(4800, 2400) = 2400 samples fade from 1 down to 1/2400.
    const int oneSecond = sampleRate;
    if (declaredLength > oneSecond)
    {
        samples.resize ((size_t) oneSecond, 0.0f);
        if (fromFile)
            cabinetConsoleLine (concatenate ("Truncating IR from ", declaredLength, " to ", oneSecond,
                                             " samples (1000ms) for real-time performance"));
        if (oneSecond >= kShortestFadedResponse)
        {
            const int fadeLength = std::min (oneSecond / kFadeDivisor, kMaximumFadeLength);
            for (int j = 0; j < fadeLength; ++j)
                samples[(size_t) (oneSecond - fadeLength + j)] *= 1.0f - (float) j / (float) fadeLength;
        }
    }

    // Peaks up to 1 are left alone; a peak of 2 would halve every sample.
    float peak = 0.0f;
    for (const auto sample : samples)
        peak = std::max (peak, std::abs (sample));
    if (peak > 1.0f)
    {
        const float factor = 1.0f / peak;
        for (auto& sample : samples)
            sample *= factor;
        if (fromFile)
            cabinetConsoleLine (concatenate ("IR normalized by factor: ", factor));
    }
}

void IRProcessor::finishLoading (bool isSynthetic)
{
    // sourceSamples keeps the conditioned response, so each prepare restarts from it rather than
    // from an earlier resampled and trimmed copy.
    ready = true;
    synthetic = isSynthetic;
    sourceSamples = samples;
    sourceSampleRate = sampleRate;
    convolver = HybridConvolver(); // a new response needs a new prepare
}

void IRProcessor::prepare (int newBlockSize, double newSampleRate)
{
    if (! ready)
        return;
    blockSize = newBlockSize;
    hostSampleRate = newSampleRate;
    // The old convolver is dropped first, so any failure below leaves process passing input
    // through.
    convolver = HybridConvolver();

    // Rates are truncated to whole hertz, and the negated test also rejects NaN.
    const double hostRate = std::trunc (newSampleRate);
    if (! (hostRate >= 1.0 && hostRate <= kMaximumHostSampleRate))
    {
        cabinetErrorLine (concatenate ("Cannot prepare IR for a sample rate of ", newSampleRate, " Hz"));
        return;
    }
    // At a matching rate the source is copied back, so the trim is never applied twice.
    if ((int) hostRate == sourceSampleRate)
    {
        samples = sourceSamples;
        sampleRate = sourceSampleRate;
    }
    else if (! resampleToHostRate ((int) hostRate))
    {
        return;
    }
    // The trim runs after resampling, on a fresh copy each time.
    applyTrim();
    setUpConvolution();
}

std::shared_ptr<IRProcessor> IRProcessor::preparedCopy (int newBlockSize, double newSampleRate) const
{
    if (! ready)
        return nullptr;
    auto copy = std::make_shared<IRProcessor>();
    copy->samples = sourceSamples;
    copy->sampleRate = sourceSampleRate;
    // finishLoading copies the source and sets ready; the trim is set before prepare reads it.
    copy->finishLoading (synthetic);
    copy->trimDb = trimDb;
    copy->prepare (newBlockSize, newSampleRate);
    return copy;
}

bool IRProcessor::resampleToHostRate (int hostRate)
{
    cabinetConsoleLine (concatenate ("Resampling IR from ", sourceSampleRate, " Hz to ", hostRate, " Hz..."));
    // With nothing to resample, prepare stops and leaves the convolver unprepared.
    if (sourceSamples.empty())
        return false;

    const auto sourceLength = (std::int64_t) sourceSamples.size();
    // Rounds up: 1000 samples going from 44100 to 48000 Hz give 48000000 / 44100 = 1088.4, rounded
    // up to 1089.
    const auto length = (sourceLength * hostRate + sourceSampleRate - 1) / sourceSampleRate;

    std::vector<float> input (sourceSamples);
    input.insert (input.end(), kResamplingPadding, sourceSamples.back());
    std::vector<float> output ((size_t) length);

    // Given the input's length, the interpolator reads zeros past its end instead of memory that
    // is not there, whatever the ratio.
    juce::LagrangeInterpolator interpolator;
    // The speed ratio is source rate over host rate, so each output sample steps that far through
    // the input.
    interpolator.process ((double) sourceSampleRate / hostRate, input.data(), output.data(), (int) length,
                          (int) input.size(), 0);

    // A response is a sum of taps: at twice the rate there are twice as many, each as high, so
    // the cabinet would play 6 dB louder. Scaling by the ratio of the rates keeps its gain, and the
    // rig sounds the same at every host rate.
    const double gainForRate = (double) sourceSampleRate / hostRate;
    for (auto& sample : output)
        sample = (float) (sample * gainForRate);

    samples = std::move (output);
    sampleRate = hostRate;
    cabinetConsoleLine (concatenate ("IR resampled to ", length, " samples at ", hostRate, " Hz"));
    return true;
}

void IRProcessor::applyTrim()
{
    // Synthetic responses are never trimmed, and trims within 0.001 dB of zero leave the samples
    // untouched.
    if (synthetic || std::abs (trimDb) <= kTrimThresholdDb)
        return;
    const float gain = decibelsToGain (trimDb);
    for (auto& sample : samples)
        sample *= gain;
}

void IRProcessor::setUpConvolution()
{
    const int length = (int) samples.size();
    // The prepared block size becomes the convolver's capacity, and longer host blocks are split
    // into pieces of that size.
    convolver.prepare (samples.data(), length, blockSize);

    // No levels means the response has 512 taps or fewer and is convolved entirely in the direct
    // part.
    if (convolver.getLevels().empty())
    {
        cabinetConsoleLine (concatenate ("Using direct convolution (IR length: ", length, ")"));
        return;
    }
    // Totals partitions over all levels and lists each level's FFT size, for example
    // 1024/2048/4096 for a long response.
    int partitions = 0;
    juce::StringArray fftSizes;
    for (const auto& level : convolver.getLevels())
    {
        partitions += level.getNumPartitions();
        fftSizes.add (juce::String (level.getFftSize()));
    }
    cabinetConsoleLine (concatenate ("Using hybrid convolution (direct: ", convolver.getDirectLength(),
                                     " samples, FFT tail: ", convolver.getTailLength(), " samples, ", partitions,
                                     " blocks, FFT size: ", fftSizes.joinIntoString ("/"), ")"));
}

void IRProcessor::process (const float* input, float* output, int numSamples) noexcept
{
    jassert ((input != nullptr && output != nullptr) || numSamples <= 0);
    if (numSamples <= 0)
        return;
    // Passing through keeps the dry signal audible while nothing is loaded or after a failed
    // prepare.
    if (! ready || samples.empty() || ! convolver.isPrepared())
    {
        // Identical arrays need no copy, and memmove also handles partial overlap.
        if (input != output)
            std::memmove (output, input, (size_t) numSamples * sizeof (float));
        return;
    }
    convolver.process (input, output, numSamples);
}

void IRProcessor::reset() noexcept
{
    // Only the convolution history is cleared; the loaded response and its preparation stay.
    convolver.reset();
}
} // namespace rigforge
