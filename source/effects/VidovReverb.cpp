#include "effects/VidovReverb.h"

#include <algorithm>
#include <cmath>

namespace rigforge
{
namespace
{
constexpr double kHalfPi = 1.5707963267948966192313216916398;
/** Below this fade the reverb is silent and its networks stand still. */
constexpr double kSilentFade = 1.0e-5;
} // namespace

void VidovReverb::prepare (double sampleRate, int capacity)
{
    rate = std::max (1, (int) sampleRate);
    fadeCoefficient = 1.0 - std::exp (-1.0 / (kFadeSeconds * rate));
    fade = 0.0;
    wetLeft.assign ((size_t) std::max (1, capacity), 0.0f);
    wetRight.assign ((size_t) std::max (1, capacity), 0.0f);
    plateHall.prepare (rate);
    springNetwork.prepare (rate);
}

void VidovReverb::process (float* left, float* right, int numSamples, const Settings& settings) noexcept
{
    const double mix = std::clamp ((double) settings.mix, 0.0, 1.0);
    const double target = settings.on && mix > 0.0 ? 1.0 : 0.0;
    // One step per block, so how long the fade takes depends on the block size.
    fade += fadeCoefficient * (target - fade);
    if (fade <= kSilentFade)
        return;

    const auto mode = (Mode) std::clamp ((int) settings.mode, 0, 2);
    const double theta = mix * fade * kHalfPi;
    const auto dryShare = (float) std::cos (theta);
    const auto wetShare = (float) std::sin (theta);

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
            l[i] = l[i] * dryShare + wetLeft[(size_t) i] * wetShare;
            r[i] = r[i] * dryShare + wetRight[(size_t) i] * wetShare;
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
