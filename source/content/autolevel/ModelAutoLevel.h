#pragma once

// Model auto-level: gives every loaded model an output gain so that, with the active cabinet, it
// plays near one common level. The gain comes from the model file's loudness metadata and from a
// measurement of a fixed guitar phrase rendered offline through the model and the cabinet.

#include <optional>
#include <vector>

#include <juce_core/juce_core.h>

namespace nam
{
class DSP;
}

namespace rigforge
{
/** What the model file says about itself under "metadata". */
struct ModelMetadata
{
    float loudness = 0.0f;
    bool hasLoudness = false;
    juce::String toneType;
    juce::String gearType;
    float gain = 0.0f;
    bool hasGain = false;
    bool ignoreChecks = false;
    bool hasIgnoreChecks = false;
    bool checksPassed = false;
    bool hasChecksPassed = false;
};

struct AutoLevelResult
{
    bool measured = false;
    bool metadata = false;
    float measuredLevelDb = 0.0f;
    float metadataLoudnessDb = 0.0f;
    float finalGainDb = 0.0f;
};

/** The fields found under "metadata"; all empty for a file that cannot be read or parsed. */
ModelMetadata readModelMetadata (const juce::String& path);

bool isHighGainModel (const ModelMetadata& metadata);

/** The level in dB of the test phrase through the model (and the cabinet, when one is given);
    no result when nothing usable could be measured, for a block size below 1, a rate outside
    1000 Hz to 1.536 MHz, or when the model fails. A cabinet that cannot be loaded is left out.
    Paths must be full paths. `model` must not be in use elsewhere; it is reset before and after. */
std::optional<float> measureModelLevel (double sampleRate, nam::DSP& model, const juce::String& irPath,
                                        const juce::String& cabModelPath, int blockSize,
                                        const std::vector<float>* cabSamples, float cabTrimDb);

AutoLevelResult computeAutoLevel (double sampleRate, nam::DSP& model, const juce::String& modelPath,
                                  const juce::String& irPath, const juce::String& cabModelPath, int blockSize,
                                  const std::vector<float>* cabSamples, float cabTrimDb);

/** "+" for values of 0 or more, the value with exactly one decimal, then " dB". */
juce::String formatGainDb (float value);

/** "source … | meta … | meas … | final …": the result as the console line and the render tool
    show it. */
juce::String describeAutoLevel (const AutoLevelResult& result);

/** The auto-level console line (written by callers only while debug logging is on). */
void logAutoLevel (const juce::String& modelPath, const AutoLevelResult& result, int cabMode, bool syntheticCab);
} // namespace rigforge
