#pragma once

// ActivationConfig: the parsed description of one activation in a model file.

#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

namespace nam::activations
{
enum class ActivationType
{
    Tanh = 0,
    Hardtanh,
    Fasttanh,
    ReLU,
    LeakyReLU,
    PReLU,
    Sigmoid,
    SiLU,
    Hardswish,
    LeakyHardtanh,
    Softsign
};

struct ActivationConfig
{
    ActivationType type = ActivationType::Tanh;
    std::optional<float> negative_slope;
    std::optional<std::vector<float>> negative_slopes;
    std::optional<float> min_val, max_val, min_slope, max_slope;

    /** A plain named activation without parameters. */
    static ActivationConfig simple (ActivationType type);
};

/** Reads a name string or an object with "type" and the type's parameters. */
ActivationConfig parseActivationConfig (const nlohmann::json& config);
} // namespace nam::activations
