#pragma once

// The three ways to a ready model: from a .nam file, from a parsed document, or from a record.
// Every failure is an exception whose message can be shown to the player.

#include <filesystem>
#include <memory>

#include <nlohmann/json.hpp>

#include "nam/DSP.h"
#include "nam/loader/ModelRecord.h"

namespace nam
{
/** Reads, builds and prewarms the model at path; record receives the document as read. */
std::unique_ptr<DSP> loadModel (const std::filesystem::path& path, ModelRecord& record);

/** The same from a parsed document (also used for a WaveNet's nested condition model). */
std::unique_ptr<DSP> loadModelFromJson (const nlohmann::json& document, ModelRecord& record);

/** Builds the record's architecture, applies its metadata and prewarms it. */
std::unique_ptr<DSP> buildModel (ModelRecord record);
} // namespace nam
