#pragma once

// The process-wide map from an architecture name ("WaveNet", "LSTM", "ConvNet") to the code that
// builds it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "nam/DSP.h"

namespace nam
{
using ModelFactory = std::function<std::unique_ptr<DSP> (const nlohmann::json& config, std::vector<float>& weights,
                                                         double expectedSampleRate)>;

/** Throws "Factory already registered for key: " + name when the name is taken. */
void registerFactory (const std::string& name, ModelFactory factory);

/** Throws "Factory not found for name: " + name when nothing is registered under it. */
ModelFactory findFactory (const std::string& name);
} // namespace nam
