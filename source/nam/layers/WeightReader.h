#pragma once

// Walks a model's flat weight list front to back. Running past its end throws the model's own
// message instead of reading outside the list.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace nam
{
class WeightReader
{
public:
    WeightReader (const std::vector<float>& weights, std::string exhaustedMessage)
        : list (weights), whenExhausted (std::move (exhaustedMessage)) {}

    float next()
    {
        if (position >= list.size())
            throw std::runtime_error (whenExhausted);
        return list[position++];
    }

    /** Throws the exhausted message unless count more weights are there. */
    void require (std::size_t count) const
    {
        if (count > list.size() - position)
            throw std::runtime_error (whenExhausted);
    }

    std::size_t consumed() const noexcept { return position; }
    std::size_t remaining() const noexcept { return list.size() - position; }
    std::size_t total() const noexcept { return list.size(); }

private:
    const std::vector<float>& list;
    std::string whenExhausted;
    std::size_t position = 0;
};
} // namespace nam
