#pragma once

// Builds a model from a .nam file for the host's rate and block size, as both model load threads
// do: read and build it, check that it plays a mono signal, reset (and so prewarm) it, switch the
// engine to the fast tanh. Every failure becomes the kind's status message.

#include <memory>

#include "content/assets/AssetKind.h"
#include "content/assets/AssetServices.h"
#include "nam/DSP.h"
#include "nam/loader/ModelRecord.h"

namespace rigforge
{
struct HostModel
{
    std::unique_ptr<nam::DSP> model;
    nam::ModelRecord record;
    /** The status message when no model could be built; empty on success. */
    juce::String failure;
};

HostModel buildModelForHost (const juce::String& path, const AssetWords& words, const HostFormat& host);

/** Resets (and so prewarms) a model for the host's rate and block size; may throw as the engine does. */
void prepareModelForHost (nam::DSP& model, const HostFormat& host);
} // namespace rigforge
