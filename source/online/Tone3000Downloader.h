#pragma once

// Downloads a chosen model into the library's "Models" folder on a thread of its own and hands
// the finished file to the model loader, exactly as if the player had opened it. At most one
// download runs at a time. The file is written under a temporary name and only moved into place
// once the whole answer has arrived and builds as a model, so no partial model and no error page
// ever sits under the final name.

#include <thread>

#include "content/assets/AssetLoader.h"
#include "online/Tone3000Client.h"
#include "online/Tone3000FeaturedList.h"

namespace rigforge
{
class Tone3000Downloader
{
public:
    static constexpr int kCopyBufferBytes = 32768;
    static constexpr int kErrorBodyLimit = 120;

    /** `libraryRoot` holds the "Models" folder (empty: the user's Music folder / "Rigforge"). */
    Tone3000Downloader (Tone3000Client& client, AssetLoader& loader, const Tone3000FeaturedList& featured,
                        juce::File libraryRoot);
    /** Joins the download thread. */
    ~Tone3000Downloader();

    Tone3000Downloader (const Tone3000Downloader&) = delete;
    Tone3000Downloader& operator= (const Tone3000Downloader&) = delete;

    /** Message thread: checks the record, reports it and starts the download thread. */
    void startTone3000Download (const Tone3000ModelInfo& model);

    bool isInProgress() const noexcept { return tone3000DownloadInProgress; }
    /** Waits until the download thread has ended (after its hand-off); false on time-out. For
        tools and tests. */
    bool waitUntilFinished (int timeoutMs) const;
    /** Joins the download thread (the processor's destructor, before the loaders are joined). */
    void join();

    /** The library's "Models" folder, created with its parents when missing. */
    juce::File tone3000DownloadFolder() const;

private:
    void runTone3000Download (Tone3000ModelInfo model);
    bool fetch (const Tone3000ModelInfo& model, juce::File& target, juce::String& error);
    bool fetchFromService (const juce::String& address, const juce::File& target, juce::String& error);
    /** One request whose answer goes into `file` (an error answer's start into lastErrorBody). */
    Tone3000TransferResult downloadInto (const juce::String& address, const juce::String& token, const juce::File& file,
                                         juce::int64& written, juce::String& error);
    static juce::String failureText (const Tone3000TransferResult& result);
    static bool writeThroughTemporaryFile (juce::InputStream& stream, const juce::File& target, juce::String& error);
    /** An existing file that builds as a model: a later download of the same address reuses it. */
    static bool holdsModel (const juce::File& file);
    /** Moves the download over the target when it builds as a model; `error` says why not. */
    static bool moveIntoPlace (juce::TemporaryFile& temporary, juce::String& error);
    void fail (const juce::String& error);

    Tone3000Client& client;
    AssetLoader& loader;
    const Tone3000FeaturedList& featured;
    juce::File libraryRoot;

    juce::String lastErrorBody; // the download thread's own
    std::thread tone3000DownloadThread;
    std::atomic<bool> tone3000DownloadInProgress { false };
    std::atomic<bool> threadRunning { false };
};
} // namespace rigforge
