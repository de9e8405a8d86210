// computeAutoLevel: the model measured alone and with its cabinet, the loudness its file states,
// and the decision between them; and the auto-level console line.

#include "content/autolevel/ModelAutoLevel.h"

#include "content/autolevel/AutoLevelRules.h"
#include "content/assets/RegularFile.h"
#include "content/autolevel/RawLoudnessScan.h"
#include "nam/DSP.h"
#include "platform/Console.h"

namespace rigforge
{
namespace
{
using autolevel::LevelPair;

// Any missing or rejected measurement yields no pair. Otherwise the level is paired with its
// clamped gain.
std::optional<LevelPair> measuredPair (std::optional<float> level)
{
    if (! level.has_value())
        return std::nullopt;
    return autolevel::pairForLevel (*level);
}

/** The model alone, then its cabinet: a file or cabinet model replaces the model-alone pair, the
    synthetic response tempers it. */
std::optional<LevelPair> measureForCabinet (double sampleRate, nam::DSP& model, const juce::String& irPath,
                                            const juce::String& cabModelPath, int blockSize,
                                            const std::vector<float>* cabSamples, float cabTrimDb)
{
    // The model alone is always measured first. Each measureModelLevel call resets the model
    // before and after, so the following cabinet measurement starts from fresh state.
    auto measured = measuredPair (measureModelLevel (sampleRate, model, {}, {}, blockSize, nullptr, 0.0f));

    std::optional<LevelPair> withCab;
    // The order here (IR file, then cabinet model, then samples) matches the order
    // LevelMeasurementCabinet tries, so only the path chosen here is active there.
    if (autolevel::isRegularFile (irPath))
        withCab = measuredPair (measureModelLevel (sampleRate, model, irPath, {}, blockSize, nullptr, cabTrimDb));
    else if (autolevel::isRegularFile (cabModelPath))
        withCab = measuredPair (measureModelLevel (sampleRate, model, {}, cabModelPath, blockSize, nullptr, cabTrimDb));
    else if (cabSamples != nullptr && ! cabSamples->empty())
    {
        // A synthetic measurement that fails leaves withCab empty. If the model-alone pair is
        // missing, blendSyntheticCabPair returns the synthetic pair unchanged.
        if (auto synthetic = measuredPair (measureModelLevel (sampleRate, model, {}, {}, blockSize, cabSamples, 0.0f)))
            withCab = autolevel::blendSyntheticCabPair (measured, *synthetic);
    }
    // If the cabinet measurement gave nothing, the model-alone pair is used instead.
    return withCab.has_value() ? withCab : measured;
}

/** The model's own loudness, else the parsed metadata's, else a raw scan of the file. */
std::optional<float> statedLoudness (const nam::DSP& model, const ModelMetadata& metadata, const juce::String& modelPath)
{
    // The model's value is checked as a float, the same precision it is returned at.
    if (model.hasLoudness() && autolevel::isUsableLevel ((float) model.loudness()))
        return (float) model.loudness();
    // When parsed metadata states a loudness outside -80..+6 dB, the search stops here and the raw
    // scan is not tried.
    if (metadata.hasLoudness)
    {
        if (autolevel::isUsableLevel (metadata.loudness))
            return metadata.loudness;
        return std::nullopt;
    }
    // The raw file scan runs only when neither the model nor the parsed metadata states a
    // loudness.
    const auto scanned = autolevel::scanRawLoudness (modelPath);
    if (scanned.has_value() && autolevel::isUsableLevel (*scanned))
        return scanned;
    return std::nullopt;
}

const char* sourceName (const AutoLevelResult& result)
{
    if (result.measured && result.metadata)
        return "blend";
    if (result.measured)
        return "measured";
    return result.metadata ? "metadata" : "none";
}

const char* cabinetName (int cabMode, bool syntheticCab)
{
    switch (cabMode)
    {
        case 0: return "none";
        case 1: return syntheticCab ? "synthetic-ir" : "ir";
        case 2: return "nam";
        default: return "unknown";
    }
}

} // namespace

AutoLevelResult computeAutoLevel (double sampleRate, nam::DSP& model, const juce::String& modelPath,
                                  const juce::String& irPath, const juce::String& cabModelPath, int blockSize,
                                  const std::vector<float>* cabSamples, float cabTrimDb)
{
    // Metadata is read once and used both for stated loudness and for the high-gain test.
    const auto metadata = readModelMetadata (modelPath);
    const auto measured = measureForCabinet (sampleRate, model, irPath, cabModelPath, blockSize, cabSamples, cabTrimDb);
    const auto loudness = statedLoudness (model, metadata, modelPath);
    return autolevel::decideAutoLevel (measured, loudness, isHighGainModel (metadata));
}

juce::String formatGainDb (float value)
{
    // Adding 0 turns -0 into +0, so zero always reads "+0.0 dB".
    value += 0.0f;
    // The value is shown to one decimal place, with a sign on values of zero and above. For
    // example, 2.46 becomes "+2.5 dB".
    return (value >= 0.0f ? "+" : "") + juce::String (value, 1) + " dB";
}

juce::String describeAutoLevel (const AutoLevelResult& result)
{
    // When a source is absent, its field reads "n/a". The final gain is always printed, even when
    // neither source was present.
    return juce::String ("source ") + sourceName (result)
           + " | meta " + (result.metadata ? formatGainDb (result.metadataLoudnessDb) : juce::String ("n/a"))
           + " | meas " + (result.measured ? formatGainDb (result.measuredLevelDb) : juce::String ("n/a"))
           + " | final " + formatGainDb (result.finalGainDb);
}

void logAutoLevel (const juce::String& modelPath, const AutoLevelResult& result, int cabMode, bool syntheticCab)
{
    const juce::File modelFile (modelPath);
    const auto name = autolevel::isRegularFile (modelPath) ? modelFile.getFileName() : juce::String ("<none>");
    writeDebugLine ("[Rigforge] Model auto-level [" + name + "] " + describeAutoLevel (result) + " | cab "
                      + cabinetName (cabMode, syntheticCab));
}
} // namespace rigforge
