#pragma once

// The processing latency the rig reports to a host. Only the model rate converters delay the
// signal: a model trained at another rate than the host's runs between two Lanczos converters,
// each of which produces a sample only once more than 13 input samples lie ahead of it. Every
// other stage works without latency (the convolution is zero-latency, the effects run sample by
// sample).

#include "content/RigState.h"

namespace juce
{
class AudioProcessor;
}

namespace rigforge
{
/** Host samples of delay that a model expecting `modelRate` adds on a host at `hostRate`: 0 when
    it runs at the host rate, else both converters' delay (13.5 input samples each, on average
    over the converters' phase), rounded. */
int modelRateConversionLatency (double modelRate, double hostRate) noexcept;

/** The rig's latency for the published models: the amp model's conversion delay, plus the
    cabinet model's when the cabinet is a model. Message thread; takes the state lock. */
int rigLatencySamples (RigState& state);

/** Tells the host the rig's latency (JUCE does so only when it changed). prepareToPlay, on
    whatever thread the host prepares from, and the housekeeping tick, on the message thread,
    both report it, and JUCE keeps it in a plain int that it compares before writing: the reports
    take turns under one lock, shared by every instance since reports are rare. Never on the
    audio thread. */
void reportRigLatency (juce::AudioProcessor& processor, RigState& state);
} // namespace rigforge
