/*
 * Runs the scan on its own thread. run first lists every folder's files, then reads them one at a
 * time and appends each entry to a pending list, which takeEntries empties from the caller's
 * thread under a shared lock.
 */
#include "content/library/LocalLibraryScan.h"

namespace rigforge
{
LocalLibraryScan::LocalLibraryScan (std::vector<LocalScanFolder> folders, LocalSourceRules rules)
    : juce::Thread ("Library scan"), scanFolders (std::move (folders)), sourceRules (std::move (rules))
{
}

LocalLibraryScan::~LocalLibraryScan()
{
    stopThread (kStopWaitMs);
}

void LocalLibraryScan::takeEntries (std::vector<LocalLibraryEntry>& into)
{
    std::vector<LocalLibraryEntry> taken;
    {
        // A try-lock means the caller never waits while the worker appends; a missed turn loses
        // nothing, because the entries stay pending.
        const juce::ScopedTryLock lock (pendingLock);
        if (! lock.isLocked())
            return; // the worker is handing over; the next call takes it
        taken.swap (pending);
    }
    into.insert (into.end(), std::make_move_iterator (taken.begin()), std::make_move_iterator (taken.end()));
}

void LocalLibraryScan::run()
{
    struct Found
    {
        juce::File file;
        bool cabinetModel;
    };
    std::vector<Found> files;
    for (const auto& folder : scanFolders)
    {
        if (threadShouldExit())
            return;
        for (const auto& file : localFilesIn (folder))
            files.push_back ({ file, folder.cabinetModels && isModelFile (file) });
        // This is updated once per folder, so the count rises in folder-sized steps.
        found = (int) files.size();
    }
    for (const auto& [file, cabinetModel] : files)
    {
        if (threadShouldExit())
            return;
        auto entry = readLocalLibraryEntry (file, cabinetModel, sourceRules);
        const juce::ScopedLock lock (pendingLock);
        pending.push_back (std::move (entry));
    }
    // This line is not reached when the thread is told to exit, so a stopped scan never reports
    // finished.
    finished = true;
}
} // namespace rigforge
