/*
 * Turns a model document into a ready model: the document's required members are checked and
 * copied into a record, then the record's architecture builder is looked up and run. After that,
 * the optional metadata levels are applied and the model is prewarmed. Any failure surfaces as an
 * exception.
 */
#include "nam/loader/ModelLoader.h"

#include <fstream>
#include <optional>
#include <stdexcept>

#include "nam/loader/ModelFactoryRegistry.h"
#include "nam/loader/ModelVersion.h"

namespace nam
{
namespace
{
const nlohmann::json& requiredMember (const nlohmann::json& document, const char* key)
{
    if (! document.is_object() || ! document.contains (key))
        throw std::runtime_error (std::string ("Corrupted model file is missing ") + key + ".");
    return document.at (key);
}

std::optional<double> metadataNumber (const nlohmann::json& metadata, const char* key)
{
    // A missing or null entry counts as absent; a value of another type raises the JSON library's
    // type error.
    if (! metadata.is_object() || ! metadata.contains (key) || metadata.at (key).is_null())
        return std::nullopt;
    return metadata.at (key).get<double>();
}

void fillRecord (const nlohmann::json& document, ModelRecord& record)
{
    // The version is checked before the other members are read, so a document from an unsupported
    // format fails with the version message.
    const auto version = requiredMember (document, "version").get<std::string>();
    checkVersion (version);
    const auto& architecture = requiredMember (document, "architecture");
    const auto& config = requiredMember (document, "config");
    if (! document.contains ("weights"))
        throw std::runtime_error ("Corrupted model file is missing weights.");
    // The weights are converted before any record field is written.
    auto weights = document.at ("weights").get<std::vector<float>>();

    record.version = version;
    record.architecture = architecture.get<std::string>();
    record.config = config;
    record.metadata = document.contains ("metadata") ? document.at ("metadata") : nlohmann::json();
    record.weights = std::move (weights);
    // -1 marks a document that gives no sample rate.
    record.expected_sample_rate = document.contains ("sample_rate") ? document.at ("sample_rate").get<double>() : -1.0;
}
} // namespace

std::unique_ptr<DSP> loadModel (const std::filesystem::path& path, ModelRecord& record)
{
    std::error_code error;
    // The error_code form keeps a filesystem failure from throwing its own exception; such a path
    // is reported as not existing.
    if (! std::filesystem::exists (path, error))
        throw std::runtime_error ("Config file doesn't exist!\n");

    std::ifstream stream (path, std::ios::binary);
    if (! stream)
        throw std::runtime_error ("Cannot open the model file " + path.string());
    const auto document = nlohmann::json::parse (stream);

    fillRecord (document, record);
    return buildModel (record);
}

std::unique_ptr<DSP> loadModelFromJson (const nlohmann::json& document, ModelRecord& record)
{
    fillRecord (document, record);
    return buildModel (record);
}

std::unique_ptr<DSP> buildModel (ModelRecord record)
{
    // Checked again because a record can reach here without passing through fillRecord.
    checkVersion (record.version);

    std::optional<double> loudness, inputLevel, outputLevel;
    if (! record.metadata.is_null())
    {
        loudness = metadataNumber (record.metadata, "loudness");
        inputLevel = metadataNumber (record.metadata, "input_level_dbu");
        outputLevel = metadataNumber (record.metadata, "output_level_dbu");
    }

    const auto factory = findFactory (record.architecture);
    auto model = factory (record.config, record.weights, record.expected_sample_rate);
    // A builder that returns null is reported by architecture name instead of being dereferenced
    // below.
    if (model == nullptr)
        throw std::runtime_error ("The " + record.architecture + " builder produced no model");

    if (loudness)
        model->setLoudness (*loudness);
    if (inputLevel)
        model->setInputLevel ((float) *inputLevel);
    if (outputLevel)
        model->setOutputLevel ((float) *outputLevel);

    // Runs after the levels are set, on the fully configured model.
    model->prewarm();
    return model;
}
} // namespace nam
