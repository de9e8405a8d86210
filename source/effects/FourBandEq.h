#pragma once

// The four-band EQ with its master gain: a bell at 150 Hz, a bell at 425 Hz, a high shelf from
// 1.8 kHz and a bell at 4.8 kHz, each ±20 dB, then the master (±10 dB).

#include <array>

#include "effects/CookbookBiquad.h"

namespace rigforge
{
class FourBandEq
{
public:
    static constexpr int kNumBands = 4;
    static constexpr float kBandRangeDb = 20.0f;
    static constexpr float kMasterRangeDb = 10.0f;

    enum class BandType
    {
        lowShelf,
        peaking,
        highShelf,
    };

    struct BandSetting
    {
        BandType type;
        double frequency;
        double q;
    };

    /** Band order as the knobs: `eq_low`, `eq_lowmid`, `eq_highmid`, `eq_high`. */
    static const std::array<BandSetting, kNumBands>& bandSettings() noexcept;

    struct Gains
    {
        std::array<float, kNumBands> bandsDb {};
        float masterDb = 0.0f;
    };

    /** Sets the fixed band layout for `sampleRate` and clears the memories; the first block
        computes every band's coefficients. */
    void prepare (double sampleRate);

    /** Runs the four bands in order over the block, then the master gain. */
    void process (float* samples, int numSamples, const Gains& gains) noexcept;

    const CookbookBiquad::Coefficients& bandCoefficients (int band) const noexcept { return bands[(size_t) band].filter.coefficients(); }

private:
    /** Gains that move by this much or less keep their coefficients. */
    static constexpr double kGainChangeThresholdDb = 1.0e-6;
    /** A gain no knob can reach, so the first block always designs the filters. */
    static constexpr double kUncomputedGainDb = -999.0;

    struct Band
    {
        BandSetting setting { BandType::peaking, 1000.0, 0.7 };
        double computedGainDb = kUncomputedGainDb;
        CookbookBiquad filter;
    };

    void updateMaster (float masterDb) noexcept;
    void updateBand (Band& band, float gainDb) noexcept;
    CookbookBiquad::Coefficients design (const BandSetting& setting, double gainDb) const noexcept;

    double sampleRate = 48000.0;
    std::array<Band, kNumBands> bands;
    double masterComputedDb = kUncomputedGainDb;
    float masterGain = 1.0f;
};
} // namespace rigforge
