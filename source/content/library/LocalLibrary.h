#pragma once

// What is on disk for the Library window and `rigforge-render library local`: every model and
// impulse response under the library folders ("Models", "IRs", "NAM Cabs") and in the loaded
// model's folder, each read the way its loader reads it, so that a file the loader would refuse
// is listed with the loader's reason.

#include <optional>
#include <vector>

#include <juce_core/juce_core.h>

#include "content/assets/LibraryFolders.h"

namespace rigforge
{
/** Where a file came from. */
enum class LocalSource
{
    /** The player's own file. */
    own,
    /** Downloaded from the online library (its name ends in the download address's hash). */
    downloaded,
    /** Shipped with Rigforge (the default models). */
    shipped,
};

/** "own", "downloaded" or "shipped". */
const char* localSourceName (LocalSource source) noexcept;

struct LocalLibraryEntry
{
    juce::File file;
    /** The file name without its extension. */
    juce::String name;
    /** "amp", "pedal", "cabinet" (a model among the cabinet models or saying so) or "IR". */
    juce::String kind;
    /** The model's architecture ("WaveNet", "LSTM", "ConvNet", ...); empty for a response. */
    juce::String architecture;
    /** A WaveNet's size as the online library names them ("Standard", "Lite", "Feather",
        "Nano", else "Custom"); a response's length ("0.50 s"); else empty. */
    juce::String size;
    /** The rate the file states; none when it states none or cannot be read. */
    std::optional<double> sampleRate;
    /** The model's "loudness" metadata in dB; none when it has none. */
    std::optional<double> loudness;
    LocalSource source = LocalSource::own;
    bool valid = false;
    /** The loader's reason for refusing the file; empty when it is valid. */
    juce::String error;
    juce::int64 bytes = 0;
    juce::Time modified;
};

/** Tells downloads and shipped files from the player's own. */
struct LocalSourceRules
{
    /** The folder downloads are stored in (the library's "Models"). */
    juce::File downloadFolder;
    /** The folder of the models shipped with the program. */
    juce::File shippedFolder;

    LocalSource sourceOf (const juce::File& file) const;
};

/** The file extensions (lower case, with the dot) of models and of responses. */
bool isModelFile (const juce::File& file);
bool isResponseFile (const juce::File& file);

/** The folders a scan reads, each once: the library's three folders (with everything below
    them), then the loaded model's folder (only its own files) unless it lies in one of them. */
struct LocalScanFolder
{
    juce::File folder;
    bool recursive = true;
    /** Models here are cabinets. */
    bool cabinetModels = false;
};
std::vector<LocalScanFolder> localScanFolders (const LibraryFolders& library, const juce::File& loadedModel);

/** The model and response files of one scan folder, hidden files left out, in natural order
    (folders before the files below them). */
juce::Array<juce::File> localFilesIn (const LocalScanFolder& folder);

/** Reads one file as its loader would: a model is built (and refused with the loader's reason),
    a response is read by the response reader. Never throws. */
LocalLibraryEntry readLocalLibraryEntry (const juce::File& file, bool cabinetModel, const LocalSourceRules& rules);

/** Every entry of a whole scan, in scan order (for the command-line tool and tests; the window
    scans on a worker with LocalLibraryScan). */
std::vector<LocalLibraryEntry> scanLocalLibrary (const LibraryFolders& library, const juce::File& loadedModel,
                                                 const LocalSourceRules& rules);

/** One entry as a JSON object: "name", "path", "kind", "architecture", "size", "sampleRate",
    "loudness" (null when unknown), "source", "valid", "error", then "bytes" and "modified"
    (ISO 8601). */
juce::var localEntryToJson (const LocalLibraryEntry& entry);
} // namespace rigforge
