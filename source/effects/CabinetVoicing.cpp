#include "effects/CabinetVoicing.h"

#include "dsp/Decibels.h"
#include "effects/CookbookBiquad.h"
#include "nam/isa/FmaCopies.h"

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
    sections = {};
    if (sampleRate <= 0.0)
        return; // without a rate the sections keep passing the signal unchanged

    // The band-limit is JUCE's Butterworth design. Cut-offs stay below Nyquist so low device
    // rates cannot make the filters unstable.
    const double limit = CookbookBiquad::kMaxDesignFraction * sampleRate;
    const auto highPass = juce::dsp::IIR::Coefficients<float>::makeHighPass (sampleRate, (float) std::min (kHighPassHz, limit));
    const auto lowPass = juce::dsp::IIR::Coefficients<float>::makeLowPass (sampleRate, (float) std::min (kLowPassHz, limit));
    sections[0].setCoefficients (highPass->getRawCoefficients());
    sections[1].setCoefficients (lowPass->getRawCoefficients());
    voice = -1;
    selectVoice (0);
}

void CabinetVoicing::selectVoice (int newVoice) noexcept
{
    const auto& row = voices()[(size_t) newVoice];
    for (int slot = 0; slot < 4; ++slot)
    {
        const auto c = designVoiceFilter (slot, row[(size_t) slot], sampleRate);
        const float raw[] = { (float) c.b0, (float) c.b1, (float) c.b2, (float) c.a1, (float) c.a2 };
        sections[(size_t) (kBandLimitSections + slot)].setCoefficients (raw);
    }
    voice = newVoice;
}

template <int Count>
RIGFORGE_ALWAYS_INLINE void CabinetVoicing::runSections (float* samples, int numSamples) noexcept
{
    std::array<Section, (size_t) Count> s;
    std::copy_n (sections.begin(), Count, s.begin());
    for (int i = 0; i < numSamples; ++i)
    {
        float x = samples[i];
        for (auto& f : s)
            x = f.processSample (x);
        samples[i] = x;
    }
    // Memories that have decayed to almost nothing become zero after each block, as JUCE's
    // filter does, so silence never leaves them denormal.
    for (auto& f : s)
    {
        juce::dsp::util::snapToZero (f.lv1);
        juce::dsp::util::snapToZero (f.lv2);
    }
    std::copy_n (s.begin(), Count, sections.begin());
}

void CabinetVoicing::process (float* samples, int numSamples, float cabVoice) noexcept
{
    // Recurrences of multiply-adds (filters, envelopes, LFOs), sample after sample.
    nam::isa::runBestCopy ([&] () RIGFORGE_LOOP_BODY {
        jassert (samples != nullptr || numSamples <= 0);
        if (numSamples <= 0)
            return;
        const int requested = juce::jlimit (0, kNumVoices - 1, (int) std::lround (cabVoice));
        if (sampleRate > 0.0 && requested != voice)
            selectVoice (requested); // the memories carry on through the change

        if (voice == 0)
            runSections<kBandLimitSections> (samples, numSamples);
        else
            runSections<kBandLimitSections + 4> (samples, numSamples);
    });
}
} // namespace rigforge
