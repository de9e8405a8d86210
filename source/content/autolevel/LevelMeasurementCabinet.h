#pragma once

// The cabinet that auto-level measures a model through: an impulse-response file, a cabinet
// model, the given response samples, or none. Built fresh for each measurement and owned by it.

#include <memory>
#include <vector>

#include <juce_core/juce_core.h>

namespace nam
{
class DSP;
}

namespace rigforge
{
class IRProcessor;

namespace autolevel
{
class MonoModelRunner;

class LevelMeasurementCabinet
{
public:
    struct Choice
    {
        juce::String irPath;
        juce::String cabModelPath;
        const std::vector<float>* cabSamples = nullptr;
        float cabTrimDb = 0.0f;
    };

    /** The first of the choices that exists and loads, at `sampleRate` in blocks of up to
        `blockSize`; a cabinet that fails to load leaves none. */
    LevelMeasurementCabinet (const Choice& choice, double sampleRate, int blockSize);
    ~LevelMeasurementCabinet();

    /** Runs `n` samples of model output through the cabinet into `output`; non-finite samples
        become 0 on the way in and out. Without a cabinet the output is the converted input. */
    void process (const double* modelOutput, float* output, int n);

    bool isActive() const noexcept { return hasImpulseResponse() || hasCabinetModel(); }
    bool hasImpulseResponse() const noexcept { return impulseResponse != nullptr; }
    bool hasCabinetModel() const noexcept { return cabinetModel != nullptr; }

private:
    void loadImpulseResponseFile (const juce::String& path, float trimDb, double sampleRate, int blockSize);
    void loadCabinetModel (const juce::String& path, double sampleRate, int blockSize);
    void loadResponseSamples (const std::vector<float>& samples, double sampleRate, int blockSize);
    void runCabinetModel (const double* modelOutput, float* output, int n);

    std::unique_ptr<IRProcessor> impulseResponse;
    std::unique_ptr<nam::DSP> cabinetModel;
    std::unique_ptr<MonoModelRunner> runner;
    std::vector<float> floatInput;
    std::vector<double> modelInput;
};
} // namespace autolevel
} // namespace rigforge
