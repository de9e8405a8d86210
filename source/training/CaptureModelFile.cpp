/*
 * Turns a training result into a model file's JSON document and writes it to disk.
 * captureModelDocument nests the training figures inside the metadata, beside the config and the
 * weights. writeModelFile puts the text in a randomly named temporary file in the destination's
 * directory and then renames that file onto the destination. gearTypeFileValue maps the command
 * line's gear words to the values the file stores.
 */
#include "training/CaptureModelFile.h"

#include <cmath>
#include <fstream>
#include <random>
#include <stdexcept>

namespace rigforge::training
{
namespace
{
// Builds "." + the destination's file name + ".partial-" + a random number, in the same directory
// as the destination: for example dir/x gives dir/.x.partial-<number>. Staying in that directory
// keeps the rename within one filesystem.
std::filesystem::path temporaryBeside (const std::filesystem::path& destination)
{
    // Appended piece by piece: GCC 12 warns wrongly about concatenating literals here (-Wrestrict).
    std::random_device entropy;
    std::string name (1, '.');
    name.append (destination.filename().string());
    name.append (".partial-");
    name.append (std::to_string (entropy()));
    return destination.parent_path() / name;
}
} // namespace

nlohmann::json captureModelDocument (const CaptureTrainingResult& result, double sampleRate, const CaptureModelDetails& details)
{
    // The run's figures go under the metadata's "training" key, with the seconds rounded to a
    // whole number.
    nlohmann::json training = { { "epochs", result.epochs },
                                { "seconds", std::round (result.seconds) },
                                { "stopped_early", result.stoppedEarly },
                                { "latency_samples", details.latencySamples },
                                { "trainer", "rigforge-capture" } };
    nlohmann::json metadata = { { "name", details.name },
                                { "gear_type", details.gearType },
                                { "loudness", nullptr },
                                { "validation_esr", result.validationEsr },
                                { "date", details.date },
                                { "training", training } };
    return { { "version", "0.5.4" },
             { "architecture", "WaveNet" },
             { "config", result.shape.config() },
             { "weights", result.weights },
             { "sample_rate", sampleRate },
             { "metadata", metadata } };
}

void writeModelFile (const std::filesystem::path& destination, const nlohmann::json& document)
{
    const auto temporary = temporaryBeside (destination);
    {
        std::ofstream out (temporary, std::ios::binary | std::ios::trunc);
        if (! out)
            throw std::runtime_error ("cannot write in " + destination.parent_path().string());
        out << document.dump();
        out.flush();
        // The stream's state after the flush tells whether the write failed. If it did, the
        // partial temporary is removed, so nothing is left beside the destination.
        if (! out)
        {
            out.close();
            std::error_code ignored;
            std::filesystem::remove (temporary, ignored);
            throw std::runtime_error ("cannot write " + destination.string() + " (disk full?)");
        }
    }
    // The inner scope has already closed the file. If the rename fails, the temporary is removed
    // and the destination is left untouched.
    std::error_code error;
    std::filesystem::rename (temporary, destination, error);
    if (error)
    {
        std::error_code ignored;
        std::filesystem::remove (temporary, ignored);
        throw std::runtime_error ("cannot write " + destination.string() + ": " + error.message());
    }
}

std::optional<std::string> gearTypeFileValue (const std::string& word)
{
    // Only these four words are accepted, and the two hyphenated ones become underscored:
    // "amp-cab" gives "amp_cab".
    if (word == "amp" || word == "pedal")
        return word;
    if (word == "amp-cab")
        return std::string ("amp_cab");
    if (word == "full-rig")
        return std::string ("full_rig");
    return std::nullopt;
}
} // namespace rigforge::training
