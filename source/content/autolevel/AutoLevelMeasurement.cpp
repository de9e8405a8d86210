// measureModelLevel: the test phrase rendered offline through a model (and a cabinet) in host-sized
// blocks, and the level of the result.

#include <algorithm>

#include "content/autolevel/AutoLevelRules.h"
#include "content/autolevel/AutoLevelTestPhrase.h"
#include "content/autolevel/LevelMeasurementCabinet.h"
#include "content/autolevel/LoudestWindowsMeter.h"
#include "content/autolevel/ModelAutoLevel.h"
#include "content/assets/ModelRateConversion.h"
#include "content/autolevel/MonoModelRunner.h"
#include "nam/DSP.h"

namespace rigforge
{
namespace
{
/** Rates at or below this are not audio rates worth measuring at. */
constexpr double kMinimumMeasurementRate = 1000.0;
/** Above any audio interface's rate; keeps a wild rate from asking for a huge phrase buffer. */
constexpr double kMaximumMeasurementRate = 1536000.0;

double renderAndMeasure (double sampleRate, int blockSize, nam::DSP& model, autolevel::LevelMeasurementCabinet& cabinet)
{
    const auto phrase = autolevel::renderTestPhrase (sampleRate);
    autolevel::MonoModelRunner runner (model, blockSize, sampleRate);
    autolevel::LoudestWindowsMeter meter (sampleRate);
    std::vector<float> cabinetOutput ((size_t) blockSize, 0.0f);

    for (size_t start = 0; start < phrase.size(); start += (size_t) blockSize)
    {
        const int n = (int) std::min ((size_t) blockSize, phrase.size() - start);
        const double* modelOutput = runner.process (phrase.data() + start, n);
        if (cabinet.isActive())
        {
            cabinet.process (modelOutput, cabinetOutput.data(), n);
            meter.add (cabinetOutput.data(), n);
        }
        else
        {
            meter.add (modelOutput, n);
        }
    }
    return meter.level().value_or (autolevel::LoudestWindowsMeter::kWindowFloorDb);
}
} // namespace

std::optional<float> measureModelLevel (double sampleRate, nam::DSP& model, const juce::String& irPath,
                                        const juce::String& cabModelPath, int blockSize,
                                        const std::vector<float>* cabSamples, float cabTrimDb)
{
    if (blockSize < 1 || ! (sampleRate > kMinimumMeasurementRate) || sampleRate > kMaximumMeasurementRate)
        return std::nullopt;

    try
    {
        const int maxBlock = maximumModelBlock (model.expectedSampleRate(), sampleRate, blockSize);
        model.reset (sampleRate, maxBlock);
        autolevel::LevelMeasurementCabinet cabinet ({ irPath, cabModelPath, cabSamples, cabTrimDb }, sampleRate, blockSize);
        const double level = renderAndMeasure (sampleRate, blockSize, model, cabinet);
        // The caller plays this model next: it leaves the measurement as freshly reset.
        model.reset (sampleRate, maxBlock);

        if (! autolevel::isUsableLevel (level))
            return std::nullopt;
        return (float) level;
    }
    catch (...)
    {
        // A model or cabinet that fails while measuring gives no level; levelling never reports.
        return std::nullopt;
    }
}
} // namespace rigforge
