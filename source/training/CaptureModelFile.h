#pragma once

// The trained model as a model file: the architecture, config and weights the engine reads, the
// sample rate, and metadata (name, gear type, loudness, validation ESR, date, training figures).
// It is written to a temporary file beside the destination and renamed over it, so the final name
// never holds a partial file.

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "training/CaptureTraining.h"

namespace rigforge::training
{
struct CaptureModelDetails
{
    std::string name;
    std::string gearType = "amp"; // the file's value
    std::string date;               // "YYYY-MM-DD"
    double latencySamples = 0.0;
};

/** The document, its "loudness" null: it is measured by playing the model the document describes. */
nlohmann::json captureModelDocument (const CaptureTrainingResult& result, double sampleRate, const CaptureModelDetails& details);

/** Writes the document; throws std::runtime_error with the reason when it cannot, leaving any
    file already under that name as it was. */
void writeModelFile (const std::filesystem::path& destination, const nlohmann::json& document);

/** The "gear_type" a model file states for the command line's word ("amp", "pedal", "amp-cab",
    "full-rig": "amp", "pedal", "amp_cab", "full_rig", the values the loader classifies); nothing
    for any other word. */
std::optional<std::string> gearTypeFileValue (const std::string& word);
} // namespace rigforge::training
