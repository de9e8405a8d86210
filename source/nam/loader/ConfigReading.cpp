#include "nam/loader/ConfigReading.h"

#include <stdexcept>

namespace nam::config
{
const nlohmann::json& required (const nlohmann::json& object, const char* key, const std::string& owner)
{
    if (! object.is_object() || ! object.contains (key))
        throw std::runtime_error (owner + " config is missing \"" + key + "\"");
    return object.at (key);
}

int requiredInt (const nlohmann::json& object, const char* key, const std::string& owner)
{
    return required (object, key, owner).get<int>();
}

int intOr (const nlohmann::json& object, const char* key, int fallback)
{
    return object.is_object() && object.contains (key) ? object.at (key).get<int>() : fallback;
}

int checkedRange (int value, const char* key, const std::string& owner, int minimum, int maximum)
{
    if (value < minimum || value > maximum)
        throw std::runtime_error (owner + " config: \"" + key + "\" is " + std::to_string (value) + ", but must be between "
                                  + std::to_string (minimum) + " and " + std::to_string (maximum));
    return value;
}
} // namespace nam::config
