#pragma once

// ModelRecord: a model document split into its parts, as read from the file.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace nam
{
struct ModelRecord
{
    std::string version;
    std::string architecture;
    nlohmann::json config;
    nlohmann::json metadata; // null when the document has none
    std::vector<float> weights;
    double expected_sample_rate = -1.0;
};
} // namespace nam
