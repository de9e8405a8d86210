/*
 * Reads typed values out of JSON config objects and turns missing keys and out-of-range numbers
 * into errors that name the owner and key. The integer readers all go through one range check
 * before converting to int.
 */
#include "nam/loader/ConfigReading.h"

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace nam::config
{
const nlohmann::json& required (const nlohmann::json& object, const char* key, const std::string& owner)
{
    if (! object.is_object() || ! object.contains (key))
        throw std::runtime_error (owner + " config is missing \"" + key + "\"");
    return object.at (key);
}

int wholeNumber (const nlohmann::json& value, const char* key, const std::string& owner)
{
    // A number outside the int range would convert to an undefined value; refuse it by name.
    constexpr auto lowest = (double) std::numeric_limits<int>::min(), highest = (double) std::numeric_limits<int>::max();
    // Each JSON number kind is compared in its own type, so a large unsigned value or a fraction
    // beyond the limits is refused before get<int>.
    const bool inRange = value.is_number_unsigned() ? value.get<std::uint64_t>() <= (std::uint64_t) highest
                         : value.is_number_integer() ? value.get<std::int64_t>() >= (std::int64_t) lowest
                                                           && value.get<std::int64_t>() <= (std::int64_t) highest
                         : value.is_number_float()   ? value.get<double>() >= lowest && value.get<double>() <= highest
                                                     : true; // not a number: the json library's own type error
    if (! inRange)
        throw std::runtime_error (owner + " config: \"" + key + "\" is out of range");
    return value.get<int>();
}

int requiredInt (const nlohmann::json& object, const char* key, const std::string& owner)
{
    return wholeNumber (required (object, key, owner), key, owner);
}

std::vector<int> requiredInts (const nlohmann::json& object, const char* key, const std::string& owner)
{
    const auto& values = required (object, key, owner);
    // A non-array is handed to the JSON library anyway so that its type error is what the caller
    // sees.
    if (! values.is_array())
        return values.get<std::vector<int>>(); // the json library's own type error
    std::vector<int> result;
    result.reserve (values.size());
    for (const auto& value : values)
        result.push_back (wholeNumber (value, key, owner));
    return result;
}

int intOr (const nlohmann::json& object, const char* key, int fallback)
{
    // An absent key or a non-object config yields the fallback; errors for a present key name the
    // owner "model".
    return object.is_object() && object.contains (key) ? wholeNumber (object.at (key), key, "model") : fallback;
}

int checkedRange (int value, const char* key, const std::string& owner, int minimum, int maximum)
{
    // Both bounds are inclusive, so minimum = maximum admits exactly that one value.
    if (value < minimum || value > maximum)
        throw std::runtime_error (owner + " config: \"" + key + "\" is " + std::to_string (value) + ", but must be between "
                                  + std::to_string (minimum) + " and " + std::to_string (maximum));
    return value;
}
} // namespace nam::config
