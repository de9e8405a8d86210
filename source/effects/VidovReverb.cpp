#include "effects/VidovReverb.h"

#include <algorithm>
#include <cmath>

#include "dsp/EqualPowerMix.h"
#include "dsp/OnePole.h"

namespace rigforge
{
namespace
{
/** Below this fade the reverb is silent and its networks stand still. */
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

void VidovReverb::process (float* left, float* right, int numSamples, const Settings& settings) noexcept
{
    jassert (! wetLeft.empty()); // prepare() has sized the wet buffers, which the block runs through in pieces
    jassert ((left != nullptr && right != nullptr) || numSamples <= 0);
    const double mix = std::clamp ((double) settings.mix, 0.0, 1.0);
    const double target = settings.on && mix > 0.0 ? 1.0 : 0.0;
    // One step per block, so how long the fade takes depends on the block size.
    fade += fadeCoefficient * (target - fade);
    if (fade <= kSilentFade)
        return;

    const auto mode = (Mode) std::clamp ((int) settings.mode, 0, 2);
    const auto shares = sineLawShares (mix * fade);

    // The wet buffers hold `capacity` samples; a longer block runs in pieces.
    const int chunk = (int) wetLeft.size();
    for (int start = 0; start < numSamples; start += chunk)
    {
        const int n = std::min (chunk, numSamples - start);
        float* l = left + start;
        float* r = right + start;
        runNetwork (mode, l, r, n, settings);
        for (int i = 0; i < n; ++i)
        {
            l[i] = shares.mix (l[i], wetLeft[(size_t) i]);
            r[i] = shares.mix (r[i], wetRight[(size_t) i]);
        }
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
