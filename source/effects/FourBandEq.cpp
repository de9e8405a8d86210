/*
 * Keeps four CookbookBiquad bands in series, each with the fixed type, frequency and Q from
 * bandSettings, followed by a master gain. prepare stores the sample rate and resets every band to
 * pass-through with an unreachable remembered gain, so the first process call designs all of them.
 * Each process call clamps the knob gains, redesigns only the bands whose gain moved, filters the
 * block through the bands in order, then scales by the master.
 */
#include "effects/FourBandEq.h"

#include <cmath>

#include "dsp/Decibels.h"

namespace rigforge
{
namespace
{
/** Shelf slopes below this make the cookbook's slope term meaningless. */
constexpr double kMinimumShelfSlope = 0.1;
} // namespace

const std::array<FourBandEq::BandSetting, FourBandEq::kNumBands>& FourBandEq::bandSettings() noexcept
{
    // A function-local static, built once on first use and shared by every instance; prepare
    // copies entry i into band i.
    static const std::array<BandSetting, kNumBands> settings { {
        { BandType::peaking, 150.0, 0.8 },
        { BandType::peaking, 425.0, 0.8 },
        { BandType::highShelf, 1800.0, 0.8 },
        { BandType::peaking, 4800.0, 0.9 },
    } };
    return settings;
}

void FourBandEq::prepare (double newSampleRate)
{
    jassert (newSampleRate > 0.0); // the band designs divide by it
    sampleRate = newSampleRate;
    for (size_t i = 0; i < bands.size(); ++i)
    {
        bands[i].setting = bandSettings()[i];
        bands[i].computedGainDb = kUncomputedGainDb;
        bands[i].filter.setCoefficients ({});
        bands[i].filter.reset();
    }
    masterComputedDb = kUncomputedGainDb;
    masterGain = 1.0f;
}

void FourBandEq::process (float* samples, int numSamples, const Gains& gains) noexcept
{
    jassert (samples != nullptr || numSamples <= 0);
    // Clamping before the comparison keeps every gain inside ±10 or ±20 dB, so it can never equal
    // the -999 dB marker.
    updateMaster (juce::jlimit (-kMasterRangeDb, kMasterRangeDb, gains.masterDb));
    for (size_t i = 0; i < bands.size(); ++i)
        updateBand (bands[i], juce::jlimit (-kBandRangeDb, kBandRangeDb, gains.bandsDb[i]));

    for (auto& band : bands)
        band.filter.process (samples, numSamples);

    // A master of exactly 0 dB gives a gain of 1, and the multiply is skipped.
    if (masterGain != 1.0f)
        juce::FloatVectorOperations::multiply (samples, masterGain, numSamples);
}

void FourBandEq::updateMaster (float masterDb) noexcept
{
    // A knob held still costs one comparison per block; only a move larger than 1e-6 dB recomputes
    // the linear gain.
    if (std::abs (masterDb - masterComputedDb) <= kGainChangeThresholdDb)
        return;
    masterComputedDb = masterDb;
    masterGain = (float) decibelsToLinear ((double) masterDb);
}

void FourBandEq::updateBand (Band& band, float gainDb) noexcept
{
    if (std::abs (gainDb - band.computedGainDb) <= kGainChangeThresholdDb)
        return;
    band.computedGainDb = gainDb;
    // The memories carry on, so a knob turn does not restart the filter.
    band.filter.setCoefficients (design (band.setting, gainDb));
}

CookbookBiquad::Coefficients FourBandEq::design (const BandSetting& setting, double gainDb) const noexcept
{
    // Exactly 0 dB returns the default pass-through coefficients without calling the design
    // formulas.
    if (gainDb == 0.0)
        return {};

    const double A = decibelsToShelfAmplitude (gainDb);
    const double w = CookbookBiquad::omega (setting.frequency, sampleRate);
    if (setting.type == BandType::peaking)
        return CookbookBiquad::peaking (w, A, std::sin (w) / (2.0 * setting.q));

    // The band's q is used as the shelf slope S, kept at 0.1 or above; the square root below is
    // that of (1/S − 1)(A + 1/A) + 2, so S = 1 gives √2.
    const double slope = std::max (setting.q, kMinimumShelfSlope);
    const double beta = 2.0 * std::sqrt (A) * (std::sin (w) / 2.0) * std::sqrt ((1.0 / slope - 1.0) * (A + 1.0 / A) + 2.0);
    return setting.type == BandType::lowShelf ? CookbookBiquad::lowShelf (w, A, beta)
                                              : CookbookBiquad::highShelf (w, A, beta);
}
} // namespace rigforge
