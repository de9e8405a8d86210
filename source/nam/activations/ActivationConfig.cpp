/*
 * Turns a model file's activation entry, either a bare name or an object with "type", into an
 * ActivationConfig. It fills in defaults for the parameters each kind takes, and unknown names and
 * malformed entries throw std::runtime_error.
 */
#include "nam/activations/ActivationConfig.h"

#include <stdexcept>
#include <string>
#include <unordered_map>

namespace nam::activations
{
namespace
{
constexpr float kDefaultLeakySlope = 0.01f;
constexpr float kDefaultMinVal = -1.0f;
constexpr float kDefaultMaxVal = 1.0f;

ActivationType typeNamed (const std::string& name)
{
    // Lookup is case-sensitive, and both LeakyHardtanh spellings map to the same type.
    static const std::unordered_map<std::string, ActivationType> names = {
        { "Tanh", ActivationType::Tanh },           { "Hardtanh", ActivationType::Hardtanh },
        { "Fasttanh", ActivationType::Fasttanh },   { "ReLU", ActivationType::ReLU },
        { "LeakyReLU", ActivationType::LeakyReLU }, { "PReLU", ActivationType::PReLU },
        { "Sigmoid", ActivationType::Sigmoid },     { "SiLU", ActivationType::SiLU },
        { "Hardswish", ActivationType::Hardswish }, { "LeakyHardtanh", ActivationType::LeakyHardtanh },
        { "LeakyHardTanh", ActivationType::LeakyHardtanh }, { "Softsign", ActivationType::Softsign },
    };
    const auto found = names.find (name);
    if (found == names.end())
        throw std::runtime_error ("Unknown activation type: " + name);
    return found->second;
}

float floatOr (const nlohmann::json& object, const char* key, float fallback)
{
    // A missing key yields the fallback.
    return object.contains (key) ? object.at (key).get<float>() : fallback;
}
} // namespace

ActivationConfig ActivationConfig::simple (ActivationType type)
{
    ActivationConfig config;
    config.type = type;
    return config;
}

ActivationConfig parseActivationConfig (const nlohmann::json& json)
{
    // A bare name leaves every parameter empty.
    if (json.is_string())
        return ActivationConfig::simple (typeNamed (json.get<std::string>()));
    if (! json.is_object())
        throw std::runtime_error ("Invalid activation config: expected string or object");

    if (! json.contains ("type"))
        throw std::runtime_error ("Invalid activation config: the object has no \"type\"");
    auto config = ActivationConfig::simple (typeNamed (json.at ("type").get<std::string>()));

    switch (config.type)
    {
        case ActivationType::LeakyReLU:
            // An object-form LeakyReLU always ends up with a slope, which is 0.01 when the key is
            // absent.
            config.negative_slope = floatOr (json, "negative_slope", kDefaultLeakySlope);
            break;
        case ActivationType::PReLU:
            // A single negative_slope takes precedence over a negative_slopes list; with neither,
            // both stay empty.
            if (json.contains ("negative_slope"))
                config.negative_slope = json.at ("negative_slope").get<float>();
            else if (json.contains ("negative_slopes"))
                config.negative_slopes = json.at ("negative_slopes").get<std::vector<float>>();
            break;
        case ActivationType::LeakyHardtanh:
            // Missing bounds default to -1 and 1, and missing slopes default to 0.01.
            config.min_val = floatOr (json, "min_val", kDefaultMinVal);
            config.max_val = floatOr (json, "max_val", kDefaultMaxVal);
            config.min_slope = floatOr (json, "min_slope", kDefaultLeakySlope);
            config.max_slope = floatOr (json, "max_slope", kDefaultLeakySlope);
            break;
        // Other kinds take no parameters and ignore any extra keys.
        default:
            break;
    }
    return config;
}
} // namespace nam::activations
