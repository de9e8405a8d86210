#include "effects/CabinetVoicing.h"

#include "dsp/Decibels.h"
#include "effects/CookbookBiquad.h"

namespace rigforge
{
namespace
{
/** Voicing filters never go below this frequency. */
constexpr double kMinimumVoiceHz = 2.0;
/** Floor of the gain factor, so the amplitude stays positive. */
constexpr double kMinimumGainFactor = 1.0e-15;
/** The shelves' slope term uses a Butterworth-like Q. */
constexpr double kShelfQ = 0.7071;

enum FilterSlot
{
    lowShelfSlot = 0,
    firstBellSlot = 1,
    secondBellSlot = 2,
    highShelfSlot = 3,
};

CookbookBiquad::Coefficients designVoiceFilter (int slot, const CabinetVoicing::FilterSetting& setting, double sampleRate) noexcept
{
    const double gainFactor = decibelsToLinear (setting.gainDb);
    const double A = std::sqrt (std::max (kMinimumGainFactor, gainFactor));
    const double w = CookbookBiquad::omega (std::max (kMinimumVoiceHz, setting.frequency), sampleRate);

    if (slot == lowShelfSlot || slot == highShelfSlot)
    {
        const double beta = std::sqrt (A) * std::sin (w) / kShelfQ;
        return slot == lowShelfSlot ? CookbookBiquad::lowShelf (w, A, beta) : CookbookBiquad::highShelf (w, A, beta);
    }
    return CookbookBiquad::peaking (w, A, std::sin (w) / (2.0 * setting.q));
}
} // namespace

const std::array<CabinetVoicing::Voice, CabinetVoicing::kNumVoices>& CabinetVoicing::voices() noexcept
{
    // Shelves carry no Q of their own (0 here); bells do.
    static const std::array<Voice, kNumVoices> table { {
        { { { 0.0, 150.0, 0.0 }, { 0.0, 300.0, 0.75 }, { 0.0, 2000.0, 1.1 }, { 0.0, 3800.0, 0.0 } } },    // "Flat"
        { { { -2.5, 160.0, 0.0 }, { -0.8, 360.0, 0.85 }, { 2.0, 2000.0, 1.1 }, { 1.2, 4000.0, 0.0 } } },  // "1x12"
        { { { 1.0, 150.0, 0.0 }, { 0.6, 290.0, 0.75 }, { 0.8, 1800.0, 0.95 }, { -0.4, 3800.0, 0.0 } } },  // "2x12"
        { { { 2.8, 130.0, 0.0 }, { 1.8, 240.0, 0.7 }, { -1.2, 2000.0, 0.9 }, { -2.0, 3300.0, 0.0 } } },   // "4x12"
    } };
    return table;
}

void CabinetVoicing::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    voice = 0;
    if (sampleRate <= 0.0)
        return; // without a rate the filters keep passing the signal unchanged

    // Creating coefficient sets allocates, which is why they are built here and later only
    // rewritten in place. Cut-offs stay below Nyquist so low device rates cannot make them unstable.
    const double limit = CookbookBiquad::kMaxDesignFraction * sampleRate;
    highPass.coefficients = juce::dsp::IIR::Coefficients<float>::makeHighPass (sampleRate, (float) std::min (kHighPassHz, limit));
    lowPass.coefficients = juce::dsp::IIR::Coefficients<float>::makeLowPass (sampleRate, (float) std::min (kLowPassHz, limit));
    highPass.reset();
    lowPass.reset();

    for (auto& filter : voiceFilters)
    {
        filter.coefficients = new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
        filter.reset();
    }
    voice = -1;
    selectVoice (0);
}

void CabinetVoicing::selectVoice (int newVoice) noexcept
{
    const auto& row = voices()[(size_t) newVoice];
    for (int slot = 0; slot < (int) voiceFilters.size(); ++slot)
        designVoiceFilter (slot, row[(size_t) slot], sampleRate).assignTo (*voiceFilters[(size_t) slot].coefficients);
    voice = newVoice;
}

void CabinetVoicing::process (float* samples, int numSamples, float cabVoice) noexcept
{
    jassert (samples != nullptr || numSamples <= 0);
    if (numSamples <= 0)
        return;
    // Each filter runs over the whole block with JUCE's block loop, which keeps its memories and
    // coefficients in registers; sample by sample, every call reloads them.
    juce::dsp::AudioBlock<float> block (&samples, 1, (size_t) numSamples);
    const juce::dsp::ProcessContextReplacing<float> context (block);
    highPass.process (context);
    lowPass.process (context);

    const int requested = juce::jlimit (0, kNumVoices - 1, (int) std::lround (cabVoice));
    if (sampleRate > 0.0 && requested != voice)
        selectVoice (requested); // the memories carry on through the change

    if (voice == 0)
        return;
    for (auto& filter : voiceFilters)
        filter.process (context);
}
} // namespace rigforge
