/*
 * Builds the local library listing. localScanFolders picks the model, response and cabinet-model
 * folders, plus the loaded model's folder when it lies outside them. localFilesIn collects and
 * sorts the matching files of each folder, and readLocalLibraryEntry loads each file with the host
 * model builder or the WAV reader to fill in its kind, architecture, size, rate, loudness, source
 * and error. An exception from either reader makes that one entry invalid and does not end the
 * scan. localEntryToJson turns an entry into a JSON object with null for the optional fields that
 * are absent.
 */
#include "content/library/LocalLibrary.h"

#include <algorithm>

#include "cabinet/IrWavReader.h"
#include "content/assets/AssetKind.h"
#include "content/assets/DefaultModel.h"
#include "content/assets/GearClass.h"
#include "content/assets/HostModelBuilder.h"
#include "content/autolevel/ModelAutoLevel.h"

namespace rigforge
{
namespace
{
/** A folder holding more than this many model and response files is read only this far: a
    player's library is far smaller. */
constexpr int kMostFilesPerFolder = 20000;

/** WaveNet sizes by the channels of the first and second layer arrays. */
struct WaveNetSize
{
    int channels, secondChannels;
    const char* name;
};
// Matched on both channel counts: 16 and 8 give "Standard", while 16 and 6 match no row and give
// "Custom".
constexpr WaveNetSize kWaveNetSizes[] = { { 16, 8, "Standard" }, { 12, 6, "Lite" }, { 8, 4, "Feather" }, { 4, 2, "Nano" } };

// Passing the byte count decodes the whole std::string.
juce::String fromUtf8 (const std::string& text) { return juce::String::fromUTF8 (text.c_str(), (int) text.size()); }

juce::String waveNetSizeOf (const nlohmann::json& config)
{
    const auto layers = config.find ("layers");
    // Exactly two layer arrays are needed; one or three give "Custom".
    if (layers == config.end() || ! layers->is_array() || layers->size() != 2)
        return "Custom";
    int channels[2] = {};
    for (size_t i = 0; i < 2; ++i)
    {
        const auto& array = (*layers)[i];
        if (! array.is_object() || ! array.contains ("channels") || ! array["channels"].is_number_integer())
            return "Custom";
        channels[i] = array["channels"].get<int>();
    }
    for (const auto& size : kWaveNetSizes)
        if (channels[0] == size.channels && channels[1] == size.secondChannels)
            return size.name;
    return "Custom";
}

std::optional<double> loudnessIn (const nlohmann::json& metadata)
{
    // Only a JSON number counts, so a boolean or string loudness gives no value.
    if (metadata.is_object() && metadata.contains ("loudness") && metadata["loudness"].is_number())
        return metadata["loudness"].get<double>();
    return std::nullopt;
}

juce::String gearTypeIn (const nlohmann::json& metadata)
{
    if (metadata.is_object() && metadata.contains ("gear_type") && metadata["gear_type"].is_string())
        return fromUtf8 (metadata["gear_type"].get_ref<const std::string&>());
    return {};
}

juce::String modelKind (const juce::String& gearType, bool cabinetModel, bool isDefault)
{
    const auto words = gearType.trim().toLowerCase();
    // A model from the cabinet-model folder is always a cabinet; otherwise "Cab" counts but
    // "amp+cab" does not, because of the "amp" test.
    if (cabinetModel || (words.contains ("cab") && ! words.contains ("amp")))
        return "cabinet";
    return classifyGearType (gearType, isDefault) == gearPedal ? "pedal" : "amp";
}

void readModel (LocalLibraryEntry& entry, bool cabinetModel)
{
    const auto path = entry.file.getFullPathName();
    const auto& words = wordsFor (cabinetModel ? AssetKind::cabinetModel : AssetKind::model);
    const auto built = buildModelForHost (path, words, HostFormat {});
    const auto& record = built.record;
    entry.valid = built.model != nullptr;
    // fromFirstOccurrenceOf gives an empty string when the prefix is absent, which is why the next
    // lines fall back to the whole failure text.
    entry.error = built.failure.fromFirstOccurrenceOf (words.failurePrefix, false, false);
    if (! entry.valid && entry.error.isEmpty())
        entry.error = built.failure;
    entry.architecture = fromUtf8 (record.architecture);
    if (entry.architecture == "WaveNet" && record.config.is_object())
        entry.size = waveNetSizeOf (record.config);
    // A rate of zero or less leaves sampleRate unset.
    if (record.expected_sample_rate > 0.0)
        entry.sampleRate = record.expected_sample_rate;

    // A document the loader could not parse may still carry readable metadata.
    auto loudness = loudnessIn (record.metadata);
    auto gearType = gearTypeIn (record.metadata);
    // The file is read a second time only when the record's metadata is not an object; then its
    // gear type replaces the one found, even when it is empty.
    if (! record.metadata.is_object())
    {
        const auto metadata = readModelMetadata (path);
        if (metadata.hasLoudness)
            loudness = (double) metadata.loudness;
        gearType = metadata.gearType;
    }
    entry.loudness = loudness;
    entry.kind = modelKind (gearType, cabinetModel, entry.file == getDefaultModelFile());
}

void readResponse (LocalLibraryEntry& entry)
{
    entry.kind = "IR";
    IrWavContents contents;
    const auto result = IrWavReader::readFile (entry.file.getFullPathName(), contents);
    entry.valid = result.wasOk();
    entry.error = result.getErrorMessage();
    if (! entry.valid)
        return;
    entry.sampleRate = (double) contents.sampleRate;
    // Example: 48000 frames at 48000 Hz gives "1.00 s"; a rate of 0 leaves the size empty and
    // avoids the division.
    if (contents.sampleRate > 0)
        entry.size = juce::String ((double) contents.frames / (double) contents.sampleRate, 2) + " s";
}

bool isHiddenBelow (const juce::File& file, const juce::File& folder)
{
    // Walks from the file up to, but not including, the scan folder, so folder/.cache/x.nam is
    // hidden while a dot in the folder's own name is not checked.
    for (auto part = file; part != folder && part.isAChildOf (folder); part = part.getParentDirectory())
        if (part.getFileName().startsWithChar ('.'))
            return true;
    return false;
}

bool insideOrSame (const juce::File& folder, const juce::File& root)
{
    return folder == root || folder.isAChildOf (root);
}
} // namespace

const char* localSourceName (LocalSource source) noexcept
{
    switch (source)
    {
        case LocalSource::downloaded: return "downloaded";
        case LocalSource::shipped: return "shipped";
        case LocalSource::own: break;
    }
    return "own";
}

LocalSource LocalSourceRules::sourceOf (const juce::File& file) const
{
    // The shipped rule is tested first, so a file there counts as shipped even if its name fits
    // the download pattern; an unset folder turns its rule off.
    if (shippedFolder != juce::File() && insideOrSame (file.getParentDirectory(), shippedFolder))
        return LocalSource::shipped;
    if (downloadFolder != juce::File() && file.getParentDirectory() == downloadFolder && file.hasFileExtension ("nam"))
    {
        // A download is named "<title>-<hash of its address in hex>.nam".
        const auto hash = file.getFileNameWithoutExtension().fromLastOccurrenceOf ("-", false, false);
        // Example: "Plexi-3fa9c01b" has the 8 hex digits "3fa9c01b", so it counts as downloaded.
        // With no dash, fromLastOccurrenceOf returns the whole name, so "cafe" would pass the hex
        // test; the dash check rejects it. Uppercase hex fails containsOnly.
        if (hash.isNotEmpty() && hash.length() <= 8 && hash.containsOnly ("0123456789abcdef")
            && file.getFileNameWithoutExtension().contains ("-"))
            return LocalSource::downloaded;
    }
    return LocalSource::own;
}

bool isModelFile (const juce::File& file)
{
    const auto extension = file.getFileExtension().toLowerCase();
    // The extension is compared in lower case, so ".NAM" counts too.
    return extension == ".nam" || extension == ".json";
}

bool isResponseFile (const juce::File& file)
{
    const auto extension = file.getFileExtension().toLowerCase();
    return extension == ".wav" || extension == ".aif" || extension == ".aiff";
}

std::vector<LocalScanFolder> localScanFolders (const LibraryFolders& library, const juce::File& loadedModel)
{
    std::vector<LocalScanFolder> folders {
        { library.folder (LibraryKind::models), true, false },
        { library.folder (LibraryKind::impulseResponses), true, false },
        { library.folder (LibraryKind::cabinetModels), true, true },
    };
    const auto loadedFolder = loadedModel.getParentDirectory();
    // A loaded model inside any library folder, or in one of its subfolders, adds no extra folder.
    const bool inLibrary = std::any_of (folders.begin(), folders.end(),
                                        [&] (const LocalScanFolder& f) { return insideOrSame (loadedFolder, f.folder); });
    // The extra folder is scanned without recursion and never as cabinet models; an unset loaded
    // model adds nothing.
    if (loadedModel != juce::File() && loadedFolder.isDirectory() && ! inLibrary)
        folders.push_back ({ loadedFolder, false, false });
    return folders;
}

juce::Array<juce::File> localFilesIn (const LocalScanFolder& scanFolder)
{
    juce::Array<juce::File> files;
    if (! scanFolder.folder.isDirectory())
        return files;
    for (const auto& entry : juce::RangedDirectoryIterator (scanFolder.folder, scanFolder.recursive, "*", juce::File::findFiles,
                                                            juce::File::FollowSymlinks::noCycles))
    {
        const auto& file = entry.getFile();
        // Files the iterator marks hidden, and files under a dot-named subfolder, are skipped
        // along with any other extension.
        if (entry.isHidden() || isHiddenBelow (file, scanFolder.folder) || ! (isModelFile (file) || isResponseFile (file)))
            continue;
        files.add (file);
        // The cap counts kept files only, and which ones are kept depends on the iterator's order,
        // since sorting happens afterwards.
        if (files.size() >= kMostFilesPerFolder)
            break;
    }
    const auto& root = scanFolder.folder;
    std::sort (files.begin(), files.end(), [&root] (const juce::File& a, const juce::File& b) {
        // A case-insensitive natural compare of relative paths puts "amp2" before "amp10".
        return a.getRelativePathFrom (root).compareNatural (b.getRelativePathFrom (root), false) < 0;
    });
    return files;
}

LocalLibraryEntry readLocalLibraryEntry (const juce::File& file, bool cabinetModel, const LocalSourceRules& rules)
{
    LocalLibraryEntry entry;
    entry.file = file;
    entry.name = file.getFileNameWithoutExtension();
    entry.bytes = file.getSize();
    entry.modified = file.getLastModificationTime();
    entry.source = rules.sourceOf (file);
    // Name, size, date and source are set before loading, so an entry that fails still lists them.
    try
    {
        if (isResponseFile (file))
            readResponse (entry);
        else
            readModel (entry, cabinetModel);
    }
    catch (const std::exception& error)
    {
        entry.valid = false;
        entry.error = juce::String (error.what());
    }
    catch (...)
    {
        entry.valid = false;
        entry.error = "unknown error";
    }
    return entry;
}

std::vector<LocalLibraryEntry> scanLocalLibrary (const LibraryFolders& library, const juce::File& loadedModel,
                                                 const LocalSourceRules& rules)
{
    std::vector<LocalLibraryEntry> entries;
    for (const auto& folder : localScanFolders (library, loadedModel))
        for (const auto& file : localFilesIn (folder))
            entries.push_back (readLocalLibraryEntry (file, folder.cabinetModels && isModelFile (file), rules));
    return entries;
}

juce::var localEntryToJson (const LocalLibraryEntry& entry)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("name", entry.name);
    object->setProperty ("path", entry.file.getFullPathName());
    object->setProperty ("kind", entry.kind);
    object->setProperty ("architecture", entry.architecture);
    object->setProperty ("size", entry.size);
    // An absent optional becomes an empty var rather than 0, so a missing rate is not shown as
    // zero.
    object->setProperty ("sampleRate", entry.sampleRate ? juce::var (*entry.sampleRate) : juce::var());
    object->setProperty ("loudness", entry.loudness ? juce::var (*entry.loudness) : juce::var());
    object->setProperty ("source", localSourceName (entry.source));
    object->setProperty ("valid", entry.valid);
    object->setProperty ("error", entry.error);
    object->setProperty ("bytes", entry.bytes);
    // ISO 8601 with milliseconds included.
    object->setProperty ("modified", entry.modified.toISO8601 (true));
    return juce::var (object);
}
} // namespace rigforge
