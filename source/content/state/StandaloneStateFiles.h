#pragma once

// The program's own copies of the state block: the state file, rewritten whenever the state
// changes, and the scene backup, refreshed only while a user scene holds data. At start the
// newest usable copy among them and the shell's settings is chosen.

#include <juce_core/juce_core.h>

#include "content/state/ShellSettings.h"

namespace rigforge
{
class StandaloneStateFiles
{
public:
    static constexpr const char* kStateFileName = "standalone-state.bin";
    static constexpr const char* kBackupFileName = "standalone-state-scenes-backup.bin";
    /** Larger files are not state blocks (a real one holds a few kilobytes). */
    static constexpr juce::int64 kMaximumStateFileBytes = 16 * 1024 * 1024;

    struct Locations
    {
        juce::File stateFile, backupFile;
        /** An older place of the state file, read only (skipped when it is the state file). */
        juce::File homeLibraryFile;
        juce::File shellSettingsFile;

        /** The player's folders: the user application-data folder's "Rigforge" and the shell's file. */
        static Locations forUser();
        /** The state files in `folder`; the shell settings file is given separately. */
        static Locations inFolder (const juce::File& folder, const juce::File& shellSettingsFile);
    };

    enum class Source
    {
        none, // first launch
        stateFile,
        shellSettings,
        backup,
        homeLibrary,
    };

    struct Choice
    {
        Source source = Source::none;
        juce::MemoryBlock block;
    };

    explicit StandaloneStateFiles (Locations where);

    /** The newest usable block: the state file unless the shell's settings file is newer, then
        the shell's copy, the backup, the old home Library file. A copy that is missing, damaged
        or not a state block counts as empty. */
    Choice chooseNewest() const;

    /** After the chosen block was restored: remembers it, copies it to the shell's settings and,
        when it did not come from the state file, rewrites the state file (and the backup). */
    void adoptRestored (const Choice& choice);

    enum class SaveResult
    {
        unchanged,
        written,
        failed,
    };

    /** Writes the block to the state file (and the shell settings, and the backup when a user
        scene holds data) unless it equals the last block saved. A failed write is retried by the
        next call. */
    SaveResult save (const juce::MemoryBlock& block);

    /** The next save writes even an unchanged block. */
    void forgetLastSaved() { lastSaved.reset(); }

    /** Number of user scene slots with data in a block (0 for anything unreadable). */
    static int countUserScenesWithData (const juce::MemoryBlock& block);

    const Locations& locations() const noexcept { return where; }

private:
    static juce::MemoryBlock readCandidate (const juce::File& file);
    bool shellSettingsAreNewer() const;
    bool writeStateFile (const juce::MemoryBlock& block);

    Locations where;
    ShellSettings shellSettings;
    juce::MemoryBlock lastSaved;
};
} // namespace rigforge
