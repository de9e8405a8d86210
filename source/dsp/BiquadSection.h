#pragma once

// One second-order section in JUCE's transposed direct form II, with the arithmetic of
// juce::dsp::IIR::Filter<float> and its coefficients beside its two memories. Filters that run
// JUCE's designs inline keep a section per filter in locals for a block: calling the JUCE filter
// once per sample costs more than the filtering.

namespace rigforge
{
struct BiquadSection
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float lv1 = 0.0f, lv2 = 0.0f;

    /** From a JUCE design's raw coefficients of order 2: b0, b1, b2, a1, a2 (a0 = 1). */
    void setCoefficients (const float* raw) noexcept
    {
        b0 = raw[0];
        b1 = raw[1];
        b2 = raw[2];
        a1 = raw[3];
        a2 = raw[4];
    }

    void clear() noexcept { lv1 = lv2 = 0.0f; }

    float processSample (float x) noexcept
    {
        const float y = (x * b0) + lv1;
        lv1 = (x * b1) - (y * a1) + lv2;
        lv2 = (x * b2) - (y * a2);
        return y;
    }
};
} // namespace rigforge
