/*
 * Chooses which stored copy of the state block to restore at start, then keeps the copies current.
 * chooseNewest prefers the state file unless the shell's settings file is newer, then falls back
 * to the shell's copy, the scene backup and an older home Library file. adoptRestored rewrites the
 * program's files from the chosen block, and save writes each changed block. lastSaved, set by
 * adoptRestored and save and cleared by forgetLastSaved, lets save skip a block already on disk.
 */
#include "content/state/StandaloneStateFiles.h"

#include "content/state/AtomicFileWriter.h"
#include "content/state/StateBlockXml.h"
#include "content/state/StateCodec.h"
#include "content/state/StateKeys.h"

namespace rigforge
{
StandaloneStateFiles::Locations StandaloneStateFiles::Locations::forUser()
{
    auto locations = inFolder (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Rigforge"),
                               ShellSettings::defaultFile());
    return locations;
}

StandaloneStateFiles::Locations StandaloneStateFiles::Locations::inFolder (const juce::File& folder, const juce::File& shellSettingsFile)
{
    Locations locations;
    locations.stateFile = folder.getChildFile (kStateFileName);
    locations.backupFile = folder.getChildFile (kBackupFileName);
    // This path is built from the home folder whatever `folder` is, which is why chooseNewest
    // compares it with the state file before reading it.
    locations.homeLibraryFile = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                    .getChildFile ("Library")
                                    .getChildFile ("Rigforge")
                                    .getChildFile (kStateFileName);
    locations.shellSettingsFile = shellSettingsFile;
    return locations;
}

StandaloneStateFiles::StandaloneStateFiles (Locations locations)
    : where (std::move (locations)), shellSettings (where.shellSettingsFile)
{
}

juce::MemoryBlock StandaloneStateFiles::readCandidate (const juce::File& file)
{
    juce::MemoryBlock block;
    if (file == juce::File() || ! file.existsAsFile() || file.getSize() > kMaximumStateFileBytes)
        return block;
    if (! file.loadFileAsData (block) || ! StateCodec::isStateBlock (block))
        block.reset();
    return block;
}

bool StandaloneStateFiles::shellSettingsAreNewer() const
{
    const auto& settingsFile = where.shellSettingsFile;
    if (! settingsFile.existsAsFile())
        return false;
    // A missing state file lets any existing settings file count as newer.
    if (! where.stateFile.existsAsFile())
        return true;
    return settingsFile.getLastModificationTime().toMilliseconds() > where.stateFile.getLastModificationTime().toMilliseconds();
}

StandaloneStateFiles::Choice StandaloneStateFiles::chooseNewest() const
{
    AtomicFileWriter::removeLeftovers (where.stateFile);
    AtomicFileWriter::removeLeftovers (where.backupFile);

    auto state = readCandidate (where.stateFile);
    auto shell = shellSettings.readFilterState();
    if (! StateCodec::isStateBlock (shell))
        shell.reset();

    // Example: a valid state file and a valid shell copy whose settings file has the later
    // modification time give the shell copy, while an older settings file gives the state file. A
    // damaged state file reads as empty, so any valid shell copy wins.
    if (! state.isEmpty() && (shell.isEmpty() || ! shellSettingsAreNewer()))
        return { Source::stateFile, std::move (state) };
    if (! shell.isEmpty())
        return { Source::shellSettings, std::move (shell) };
    if (auto backup = readCandidate (where.backupFile); ! backup.isEmpty())
        return { Source::backup, std::move (backup) };
    if (where.homeLibraryFile != where.stateFile)
        if (auto library = readCandidate (where.homeLibraryFile); ! library.isEmpty())
            return { Source::homeLibrary, std::move (library) };
    return {};
}

void StandaloneStateFiles::adoptRestored (const Choice& choice)
{
    if (choice.block.isEmpty())
        return;
    // Remembering the block first means a later save of the same restored block reports unchanged.
    lastSaved = choice.block;
    shellSettings.writeFilterState (choice.block);
    if (choice.source == Source::stateFile)
        return;

    // A block from elsewhere becomes the state file again.
    if (! writeStateFile (choice.block))
        return;
    // The backup is rewritten only when the block holds a user scene with data, so a block whose
    // scenes are all empty leaves the previous backup in place.
    if (countUserScenesWithData (choice.block) > 0)
        AtomicFileWriter::replace (where.backupFile, choice.block);
}

StandaloneStateFiles::SaveResult StandaloneStateFiles::save (const juce::MemoryBlock& block)
{
    if (block.isEmpty() || block == lastSaved)
        return SaveResult::unchanged;

    const int scenesWithData = countUserScenesWithData (block);
    if (! writeStateFile (block))
        return SaveResult::failed;

    // lastSaved changes only after the state file was written, so a failed write leaves it as it
    // was and the next call with the same block tries again.
    lastSaved = block;
    shellSettings.writeFilterState (block);
    if (scenesWithData > 0)
        AtomicFileWriter::replace (where.backupFile, block);
    return SaveResult::written;
}

bool StandaloneStateFiles::writeStateFile (const juce::MemoryBlock& block)
{
    const auto folder = where.stateFile.getParentDirectory();
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return false;
    return AtomicFileWriter::replace (where.stateFile, block);
}

int StandaloneStateFiles::countUserScenesWithData (const juce::MemoryBlock& block)
{
    if (block.isEmpty())
        return 0;
    const auto xml = readStateBlockXml (block.getData(), block.getSize());
    if (xml == nullptr)
        return 0;

    const juce::XmlElement* scenes = nullptr;
    // When there are several userScenes elements, the loop keeps the last one.
    for (const auto* child : xml->getChildWithTagNameIterator (StateKeys::userScenes))
        scenes = child;
    if (scenes == nullptr)
        return 0;

    int count = 0;
    for (const auto* slot : scenes->getChildWithTagNameIterator (StateKeys::slot))
        count += slot->getBoolAttribute (StateKeys::slotHasData, false) ? 1 : 0;
    return count;
}
} // namespace rigforge
