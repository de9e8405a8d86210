/*
 * Mixes each channel with a low-passed, delayed copy of the other, then runs a per-side dip and
 * high shelf. prepare derives the one-pole coefficient and delay length from the sample rate and
 * builds the side filters. process does the cross-feed sample by sample through two ring buffers
 * sharing one index, then filters each side as a block.
 */
#include "effects/HeadphoneCrossfeed.h"

#include "effects/CookbookBiquad.h"

namespace rigforge
{
namespace
{
constexpr double kDipHz = 320.0;
constexpr double kDipQ = 0.9;
constexpr double kDipAmplitude = 0.94406086; // -1 dB
constexpr double kShelfHz = 5500.0;
constexpr double kShelfQ = 0.7071;
constexpr double kShelfAmplitude = 0.9172759; // -1.5 dB
} // namespace

void HeadphoneCrossfeed::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // Using max(1, rate) avoids dividing by zero. At 48 kHz, w = 2π·650/48000 ≈ 0.0851, so the
    // coefficient is about 0.0784.
    const double w = juce::MathConstants<double>::twoPi * kCrossLowPassHz / std::max (1.0, sampleRate);
    lowPassCoefficient = (float) (w / (1.0 + w));
    lowPassLeft = lowPassRight = 0.0f;

    // Truncated, so 48 kHz gives 12 samples and 44.1 kHz gives 11 (from 11.025). A rate of 0 gives
    // length 0, which makes process return at once.
    const auto length = (size_t) std::max (0.0, std::trunc (kCrossDelaySeconds * sampleRate));
    delayLeft.assign (length, 0.0f);
    delayRight.assign (length, 0.0f);
    delayIndex = 0;

    // The EQ designs divide by the rate, so they are built only for a positive one.
    if (sampleRate > 0.0)
    {
        prepareSideEq (eqLeft);
        prepareSideEq (eqRight);
    }
}

void HeadphoneCrossfeed::prepareSideEq (SideEq& eq)
{
    const double dipW = CookbookBiquad::omega (kDipHz, sampleRate);
    const double shelfW = CookbookBiquad::omega (kShelfHz, sampleRate);
    const auto dip = CookbookBiquad::peaking (dipW, kDipAmplitude, std::sin (dipW) / (2.0 * kDipQ));
    const auto shelf = CookbookBiquad::highShelf (shelfW, kShelfAmplitude,
                                                  2.0 * std::sqrt (kShelfAmplitude) * std::sin (shelfW) / (2.0 * kShelfQ));

    // A fresh pass-through second-order set is allocated for each filter, then overwritten in
    // place by assignTo.
    eq.peak.coefficients = new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    eq.shelf.coefficients = new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    dip.assignTo (*eq.peak.coefficients);
    shelf.assignTo (*eq.shelf.coefficients);
    eq.peak.reset();
    eq.shelf.reset();
}

void HeadphoneCrossfeed::process (float* left, float* right, int numSamples) noexcept
{
    jassert ((left != nullptr && right != nullptr) || numSamples <= 0);
    const int length = (int) delayLeft.size();
    if (sampleRate <= 0.0 || length == 0)
        return;

    const float c = lowPassCoefficient;
    const auto own = (float) kOwnSideShare;
    const auto other = (float) kOtherSideShare;
    // The cross-feed runs sample by sample on local copies of its memories; then each side's
    // filters run over the whole block with JUCE's block loop, which keeps their memories and
    // coefficients in registers.
    float heldLeft = lowPassLeft, heldRight = lowPassRight;
    int index = delayIndex;
    float* lineLeft = delayLeft.data();
    float* lineRight = delayRight.data();
    for (int i = 0; i < numSamples; ++i)
    {
        const float l = left[i];
        const float r = right[i];
        heldLeft += c * (l - heldLeft);
        heldRight += c * (r - heldRight);

        // The delayed value is read before the new one is stored, so each side hears the other
        // side exactly `length` samples late.
        const float delayedLeft = lineLeft[index];
        const float delayedRight = lineRight[index];
        lineLeft[index] = heldLeft;
        lineRight[index] = heldRight;
        if (++index == length)
            index = 0;

        left[i] = own * l + other * delayedRight;
        right[i] = own * r + other * delayedLeft;
    }
    lowPassLeft = heldLeft;
    lowPassRight = heldRight;
    delayIndex = index;

    // An empty block would otherwise build a zero-length AudioBlock for the side filters.
    if (numSamples <= 0)
        return;
    for (auto [samples, eq] : { std::pair { left, &eqLeft }, std::pair { right, &eqRight } })
    {
        juce::dsp::AudioBlock<float> block (&samples, 1, (size_t) numSamples);
        const juce::dsp::ProcessContextReplacing<float> context (block);
        eq->peak.process (context);
        eq->shelf.process (context);
    }
}
} // namespace rigforge
