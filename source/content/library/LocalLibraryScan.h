#pragma once

// Reads the local library on a worker thread for the Library window: the files are found first,
// then read one by one, and what has been read is handed over in batches, so the window fills
// as the scan goes and never waits for it. Destroying the scan stops it between two files.

#include <atomic>
#include <vector>

#include <juce_core/juce_core.h>

#include "content/library/LocalLibrary.h"

namespace rigforge
{
class LocalLibraryScan : private juce::Thread
{
public:
    /** How long destruction waits for the file being read (a huge model takes a while). */
    static constexpr int kStopWaitMs = 10000;

    LocalLibraryScan (std::vector<LocalScanFolder> folders, LocalSourceRules rules);
    ~LocalLibraryScan() override;

    LocalLibraryScan (const LocalLibraryScan&) = delete;
    LocalLibraryScan& operator= (const LocalLibraryScan&) = delete;

    void start() { startThread(); }

    /** Moves the entries read since the last call to the end of `into`; never waits for the worker. */
    void takeEntries (std::vector<LocalLibraryEntry>& into);

    /** Every file has been read (and handed over, once takeEntries has run after this). */
    bool isFinished() const noexcept { return finished.load(); }
    /** Files found so far, read or not. */
    int filesFound() const noexcept { return found.load(); }

private:
    void run() override;

    const std::vector<LocalScanFolder> scanFolders;
    const LocalSourceRules sourceRules;

    juce::CriticalSection pendingLock;
    std::vector<LocalLibraryEntry> pending;
    std::atomic<bool> finished { false };
    std::atomic<int> found { 0 };
};
} // namespace rigforge
