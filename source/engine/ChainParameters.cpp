#include "engine/ChainParameters.h"

#include "content/ParameterIds.h"

namespace rigforge
{
ChainParameterReader::ChainParameterReader (juce::AudioProcessorValueTreeState& tree)
{
    using P = ChainParameters;
    using namespace ParamIDs;
    const std::pair<const char*, float P::*> table[] = {
        { input, &P::input },
        { output, &P::output },
        { noiseGate, &P::noiseGate },
        { modelTrim, &P::modelTrim },
        { cabTrim, &P::cabTrim },
        { bloom, &P::bloom },
        { deep, &P::deep },
        { bright, &P::bright },
        { cabVoice, &P::cabVoice },
        { scenePreset, &P::scenePreset },
        { tunerOn, &P::tunerOn },
        { tunerMuteWhenOn, &P::tunerMuteWhenOn },
        { compOn, &P::compOn },
        { compSustain, &P::compSustain },
        { compBlend, &P::compBlend },
        { compLevel, &P::compLevel },
        { katanaOn, &P::katanaOn },
        { katanaBoost, &P::katanaBoost },
        { katanaVolume, &P::katanaVolume },
        { bbOn, &P::bbOn },
        { bbGain, &P::bbGain },
        { bbTone, &P::bbTone },
        { bbVolume, &P::bbVolume },
        { klonOn, &P::klonOn },
        { klonGain, &P::klonGain },
        { klonTreble, &P::klonTreble },
        { klonOutput, &P::klonOutput },
        { aquaOn, &P::aquaOn },
        { aquaDelay, &P::aquaDelay },
        { aquaFeedback, &P::aquaFeedback },
        { aquaMix, &P::aquaMix },
        { chorusOn, &P::chorusOn },
        { chorusRate, &P::chorusRate },
        { chorusDepth, &P::chorusDepth },
        { eqOn, &P::eqOn },
        { eqPreset, &P::eqPreset },
        { eqLow, &P::eqLow },
        { eqLowMid, &P::eqLowMid },
        { eqHighMid, &P::eqHighMid },
        { eqHigh, &P::eqHigh },
        { eqMaster, &P::eqMaster },
        { eqPosition, &P::eqPosition },
        { driveOrder, &P::driveOrder },
        { biampOn, &P::biampOn },
        { hpMode, &P::hpMode },
        { tremOn, &P::tremOn },
        { tremIntensity, &P::tremIntensity },
        { tremRate, &P::tremRate },
        { tremMode, &P::tremMode },
        { reverbOn, &P::reverbOn },
        { reverbMix, &P::reverbMix },
        { reverbDecay, &P::reverbDecay },
        { reverbTone, &P::reverbTone },
        { reverbMode, &P::reverbMode },
    };
    static_assert (std::size (table) == (size_t) numParameters);

    for (const auto& [id, field] : table)
    {
        auto* source = tree.getRawParameterValue (id);
        jassert (source != nullptr);
        bindings.push_back ({ source, field });
    }
}

void ChainParameterReader::read (ChainParameters& into) const noexcept
{
    for (const auto& binding : bindings)
        into.*(binding.field) = binding.source->load (std::memory_order_relaxed);
}
} // namespace rigforge
