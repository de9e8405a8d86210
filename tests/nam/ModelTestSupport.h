#pragma once

// Helpers for the model engine's tests: model documents built in code, temporary model files,
// and running a model over a signal in blocks.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "nam/DSP.h"

namespace rigforge::test
{
inline nlohmann::json modelDocument (const std::string& architecture, const nlohmann::json& config, const std::vector<float>& weights,
                                     const std::string& version = "0.5.4")
{
    return { { "version", version }, { "architecture", architecture }, { "config", config }, { "weights", weights } };
}

/** Weights 0.01, 0.02, ... scaled and alternated in sign so that every position is told apart. */
inline std::vector<float> distinctWeights (size_t count, float scale = 0.05f)
{
    std::vector<float> weights (count);
    for (size_t i = 0; i < count; ++i)
        weights[i] = scale * (float) ((i % 7) + 1) * ((i % 2) == 0 ? 1.0f : -1.0f) + 0.001f * (float) i;
    return weights;
}

/** A file in its own temporary folder, removed with the object. */
class TemporaryModelFile
{
public:
    explicit TemporaryModelFile (const std::string& contents, const std::string& name = "model.nam")
    {
        folder = std::filesystem::temp_directory_path() / ("rigforge-nam-" + std::to_string (counter()++) + "-" + std::to_string (::getpid()));
        std::filesystem::create_directories (folder);
        path = folder / name;
        std::ofstream (path, std::ios::binary) << contents;
    }
    ~TemporaryModelFile()
    {
        std::error_code ignored;
        std::filesystem::remove_all (folder, ignored);
    }
    std::filesystem::path path;

private:
    static int& counter()
    {
        static int value = 0;
        return value;
    }
    std::filesystem::path folder;
};

/** Runs a mono model over input in blocks whose sizes cycle through blockSizes. */
inline std::vector<double> runMono (nam::DSP& model, const std::vector<double>& input, const std::vector<int>& blockSizes)
{
    std::vector<double> output (input.size(), 0.0);
    size_t start = 0;
    for (size_t i = 0; start < input.size(); ++i)
    {
        const int n = (int) std::min<size_t> ((size_t) blockSizes[i % blockSizes.size()], input.size() - start);
        double* in[] = { const_cast<double*> (input.data() + start) };
        double* out[] = { output.data() + start };
        model.process (in, out, n);
        start += (size_t) n;
    }
    return output;
}

inline std::vector<double> testSignal (int length, unsigned seed = 3)
{
    std::vector<double> signal ((size_t) length);
    unsigned state = seed;
    for (auto& x : signal)
    {
        state = state * 1664525u + 1013904223u;
        x = ((double) (state >> 8) / (double) (1u << 24) - 0.5) * 1.6;
    }
    return signal;
}
} // namespace rigforge::test
