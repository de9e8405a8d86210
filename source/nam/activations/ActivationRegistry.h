#pragma once

// The process-wide activation registry, getActivation, and the fast-tanh switch that the asset
// loaders turn on once the first model has loaded.

#include <memory>
#include <string>

#include "nam/activations/Activation.h"
#include "nam/activations/ActivationConfig.h"

namespace nam::activations
{
/** The shared instance registered under a name ("Tanh", "ReLU", ...); null when none is. */
std::shared_ptr<Activation> registeredActivation (const std::string& name);

/** The activation a layer uses: a shared registry instance or, for parameterised kinds, a new one. */
std::shared_ptr<Activation> getActivation (const ActivationConfig& config);

/** From now on "Tanh" means the fast approximation for models built afterwards and for LSTM cells
    at once. There is no way back. Safe to call while another thread builds a model. */
void enableFastTanh();

/** Whether enableFastTanh has been called; cheap enough to read for every sample. */
bool usingFastTanh() noexcept;
} // namespace nam::activations

namespace nam
{
using activations::enableFastTanh;
} // namespace nam
