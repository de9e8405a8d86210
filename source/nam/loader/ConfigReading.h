#pragma once

// Typed reads from an architecture's config object. A missing required key fails the load with a
// message naming the key; a value of the wrong JSON type raises the JSON library's type error.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace nam::config
{
/** The value under key; throws "<owner> config is missing \"key\"" when there is none. */
const nlohmann::json& required (const nlohmann::json& object, const char* key, const std::string& owner);

int requiredInt (const nlohmann::json& object, const char* key, const std::string& owner);
int intOr (const nlohmann::json& object, const char* key, int fallback);
/** The array at `key` as whole numbers; a number outside the int range is refused by name. */
std::vector<int> requiredInts (const nlohmann::json& object, const char* key, const std::string& owner);

/** An integer that must lie in [minimum, maximum]; names the key in the error otherwise. */
int checkedRange (int value, const char* key, const std::string& owner, int minimum, int maximum);
} // namespace nam::config
