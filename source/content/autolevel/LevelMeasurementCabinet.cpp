/*
 * Builds at most one cabinet for a single measurement. It tries an impulse-response file, then a
 * cabinet-model file, then in-memory response samples. If the first candidate that is present
 * fails to load, the cabinet stays inactive; the later choices are not tried. process then runs
 * each block of model output through the cabinet model's runner or the IR processor, or just
 * converts it to float. Non-finite samples are replaced with 0 on the way.
 */
#include "content/autolevel/LevelMeasurementCabinet.h"

#include <cmath>

#include "cabinet/IRProcessor.h"
#include "content/assets/ModelRateConversion.h"
#include "content/autolevel/MonoModelRunner.h"
#include "content/assets/RegularFile.h"
#include "nam/loader/ModelLoader.h"

namespace rigforge::autolevel
{
namespace
{
double finiteOrZero (double x) noexcept
{
    return std::isfinite (x) ? x : 0.0;
}

float toFiniteFloat (double x) noexcept
{
    const auto converted = (float) x;
    return std::isfinite (converted) ? converted : 0.0f;
}
} // namespace

LevelMeasurementCabinet::LevelMeasurementCabinet (const Choice& choice, double sampleRate, int blockSize)
    : floatInput ((size_t) blockSize, 0.0f), modelInput ((size_t) blockSize, 0.0)
{
    if (isRegularFile (choice.irPath))
        loadImpulseResponseFile (choice.irPath, choice.cabTrimDb, sampleRate, blockSize);
    else if (isRegularFile (choice.cabModelPath))
        loadCabinetModel (choice.cabModelPath, sampleRate, blockSize);
    else if (choice.cabSamples != nullptr && ! choice.cabSamples->empty())
        loadResponseSamples (*choice.cabSamples, sampleRate, blockSize);
}

LevelMeasurementCabinet::~LevelMeasurementCabinet() = default;

void LevelMeasurementCabinet::loadImpulseResponseFile (const juce::String& path, float trimDb, double sampleRate, int blockSize)
{
    auto response = std::make_unique<IRProcessor>();
    // If the WAV does not load, impulseResponse stays null and the cabinet is inactive.
    if (! response->loadWav (path))
        return;
    response->setTrimDb (trimDb);
    response->prepare (blockSize, sampleRate);
    // The processor is stored only after trimming and preparing succeed, so hasImpulseResponse
    // never reports one that is only half set up.
    impulseResponse = std::move (response);
}

void LevelMeasurementCabinet::loadCabinetModel (const juce::String& path, double sampleRate, int blockSize)
{
    try
    {
        nam::ModelRecord record;
        auto model = nam::loadModel (path.toStdString(), record);
        if (model == nullptr)
            return;
        // The cabinet model is reset for the largest block it can receive after rate conversion,
        // just as the amp model is reset before measuring.
        model->reset (sampleRate, maximumModelBlock (model->expectedSampleRate(), sampleRate, blockSize));
        // Through the rate converters the rig would play it through at this rate.
        runner = std::make_unique<MonoModelRunner> (*model, blockSize, sampleRate);
        cabinetModel = std::move (model);
    }
    catch (...)
    {
        // A cabinet model that cannot be built is measured without: one source fewer, no error.
        runner.reset();
        cabinetModel.reset();
    }
}

void LevelMeasurementCabinet::loadResponseSamples (const std::vector<float>& samples, double sampleRate, int blockSize)
{
    auto response = std::make_unique<IRProcessor>();
    // The rate is passed as an int, so a fractional sample rate is truncated for the samples' own
    // rate.
    if (! response->loadSamples (samples, (int) sampleRate))
        return;
    response->prepare (blockSize, sampleRate);
    impulseResponse = std::move (response);
}

void LevelMeasurementCabinet::process (const double* modelOutput, float* output, int n)
{
    // A cabinet model takes priority and keeps the double-precision path. Only the IR and
    // pass-through paths use floatInput.
    if (cabinetModel != nullptr)
    {
        runCabinetModel (modelOutput, output, n);
        return;
    }
    for (int i = 0; i < n; ++i)
        floatInput[(size_t) i] = toFiniteFloat (modelOutput[i]);
    if (impulseResponse != nullptr)
        impulseResponse->process (floatInput.data(), output, n);
    else
        std::copy (floatInput.begin(), floatInput.begin() + n, output);
}

void LevelMeasurementCabinet::runCabinetModel (const double* modelOutput, float* output, int n)
{
    for (int i = 0; i < n; ++i)
        modelInput[(size_t) i] = finiteOrZero (modelOutput[i]);
    const double* cabinetOutput = runner->process (modelInput.data(), n);
    for (int i = 0; i < n; ++i)
        output[i] = toFiniteFloat (cabinetOutput[i]);
}
} // namespace rigforge::autolevel
