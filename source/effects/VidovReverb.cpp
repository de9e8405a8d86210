#include "effects/VidovReverb.h"

#include <algorithm>
#include <cmath>

#include "dsp/EqualPowerMix.h"
#include "dsp/OnePole.h"

namespace rigforge
{
namespace
{
/** Within this of its target the fade has arrived; arrived at 0, the reverb is silent and its
    networks stand still. */
constexpr double kSilentFade = 1.0e-5;
} // namespace

void VidovReverb::prepare (double sampleRate, int capacity)
{
    jassert (sampleRate > 0.0 && capacity > 0);
    rate = std::max (1, (int) sampleRate);
    fadeCoefficient = timeConstantCoefficient (kFadeSeconds, rate);
    fade = 0.0;
    wetLeft.assign ((size_t) std::max (1, capacity), 0.0f);
    wetRight.assign ((size_t) std::max (1, capacity), 0.0f);
    plateHall.prepare (rate);
    springNetwork.prepare (rate);
}

double VidovReverb::stepFade (double value, double target) const noexcept
{
    value += fadeCoefficient * (target - value);
    // Close enough is there: the fade settles (and a fade out stops the networks) on a sample.
    return std::abs (target - value) <= kSilentFade ? target : value;
}

int VidovReverb::samplesBeforeSilence (int numSamples, double target) const noexcept
{
    double value = fade;
    for (int i = 0; i < numSamples; ++i)
        if ((value = stepFade (value, target)) == 0.0)
            return i;
    return numSamples;
}

void VidovReverb::process (float* left, float* right, int numSamples, const Settings& settings) noexcept
{
    jassert (! wetLeft.empty()); // prepare() has sized the wet buffers, which the block runs through in pieces
    jassert ((left != nullptr && right != nullptr) || numSamples <= 0);
    const double mix = std::clamp ((double) settings.mix, 0.0, 1.0);
    const double target = settings.on && mix > 0.0 ? 1.0 : 0.0;
    const auto mode = (Mode) std::clamp ((int) settings.mode, 0, 2);
    const auto settledShares = sineLawShares (mix * target);

    // The fade moves sample by sample, so its course (and the sample on which a fade out stops
    // the networks) is the same whatever the block size. The wet buffers hold `capacity`
    // samples; a longer block runs in pieces.
    const int chunk = (int) wetLeft.size();
    for (int start = 0; start < numSamples; start += chunk)
    {
        if (fade == 0.0 && target == 0.0)
            return;
        const int n = std::min (chunk, numSamples - start);
        const int wet = target == 0.0 ? samplesBeforeSilence (n, target) : n;
        float* l = left + start;
        float* r = right + start;
        runNetwork (mode, l, r, wet, settings);
        for (int i = 0; i < wet; ++i)
        {
            if (fade != target)
                fade = stepFade (fade, target);
            const auto shares = fade == target ? settledShares : sineLawShares (mix * fade);
            l[i] = shares.mix (l[i], wetLeft[(size_t) i]);
            r[i] = shares.mix (r[i], wetRight[(size_t) i]);
        }
        if (wet < n)
            fade = 0.0; // the rest of the block is dry
    }
}

void VidovReverb::runNetwork (Mode mode, const float* left, const float* right, int numSamples, const Settings& settings) noexcept
{
    if (mode == spring)
    {
        springNetwork.process (left, right, wetLeft.data(), wetRight.data(), numSamples,
                               SpringReverb::settingsFor (settings.decay, settings.tone));
        return;
    }
    const auto variant = mode == hall ? PlateHallReverb::Variant::hall : PlateHallReverb::Variant::plate;
    plateHall.process (left, right, wetLeft.data(), wetRight.data(), numSamples,
                       PlateHallReverb::settingsFor (variant, settings.decay, settings.tone));
}
} // namespace rigforge
