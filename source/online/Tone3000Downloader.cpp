/*
 * Runs one model download at a time on a thread of its own and hands the finished file to the
 * asset loader. The message thread calls startTone3000Download, which sets the in-progress flag
 * and starts a thread running runTone3000Download. That thread names the target, then either
 * copies a shipped model or asks the service with a bearer token. Both paths write into a
 * temporary file beside the target and move it over the target only when it builds as a model. The
 * in-progress flag is cleared before the hand-off, while threadRunning stays set until the thread
 * body returns.
 */
#include "online/Tone3000Downloader.h"

#include "online/Tone3000DownloadName.h"
#include "online/Tone3000ModelCheck.h"

namespace rigforge
{
namespace
{
const char* const kNoResponse = "No response from model download URL";
constexpr int kWaitPollMs = 10;
} // namespace

Tone3000Downloader::Tone3000Downloader (Tone3000Client& serviceClient, AssetLoader& assetLoader,
                                        const Tone3000FeaturedList& featuredList, juce::File root)
    : client (serviceClient), loader (assetLoader), featured (featuredList), libraryRoot (std::move (root))
{
}

Tone3000Downloader::~Tone3000Downloader()
{
    join();
}

void Tone3000Downloader::join()
{
    if (tone3000DownloadThread.joinable())
        tone3000DownloadThread.join();
}

bool Tone3000Downloader::waitUntilFinished (int timeoutMs) const
{
    // Polls every 10 ms and returns true at once when no thread is running.
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    while (threadRunning)
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        juce::Thread::sleep (kWaitPollMs);
    }
    return true;
}

juce::File Tone3000Downloader::tone3000DownloadFolder() const
{
    const auto root = libraryRoot != juce::File()
                          ? libraryRoot
                          : juce::File::getSpecialLocation (juce::File::userMusicDirectory).getChildFile ("Rigforge");
    auto folder = root.getChildFile ("Models");
    if (! folder.isDirectory())
        folder.createDirectory();
    return folder;
}

void Tone3000Downloader::startTone3000Download (const Tone3000ModelInfo& model)
{
    auto& state = client.rigState();
    if (model.modelUrl.trim().isEmpty())
    {
        state.setStatusMessage ("Tone3000 load failed: no model URL");
        return;
    }
    // exchange sets the flag and returns its old value, so of two overlapping calls only one
    // passes. The flag is cleared only by runTone3000Download or fail.
    if (tone3000DownloadInProgress.exchange (true))
    {
        state.setStatusMessage ("Tone3000 download already in progress...");
        return;
    }
    // The previous thread may still be handing its file on after clearing the flag. Assigning to a
    // std::thread that is still joinable terminates the program, so the old thread is joined
    // first.
    join();
    state.setStatusMessage ("Tone3000: downloading " + tone3000DisplayName (model) + "...");
    // Set before the thread exists, so waitUntilFinished cannot see it false in the gap before the
    // thread starts.
    threadRunning = true;
    // The lambda captures a copy of the record, so the caller's record need not outlive this call.
    tone3000DownloadThread = std::thread ([this, model] {
        runTone3000Download (model);
        threadRunning = false;
    });
}

void Tone3000Downloader::runTone3000Download (Tone3000ModelInfo model)
{
    juce::File target;
    juce::String error;
    if (! fetch (model, target, error))
    {
        fail (error);
        return;
    }
    // Cleared before the loader is called, so a new download may start while this thread is still
    // handing the file on.
    tone3000DownloadInProgress = false;
    if (target.existsAsFile())
        loader.loadModelAsync (target.getFullPathName(), {}, false);
}

void Tone3000Downloader::fail (const juce::String& error)
{
    tone3000DownloadInProgress = false;
    client.rigState().setStatusMessage (error.isNotEmpty() ? "Tone3000 download failed: " + error
                                                           : juce::String ("Tone3000 download failed"));
}

bool Tone3000Downloader::fetch (const Tone3000ModelInfo& model, juce::File& target, juce::String& error)
{
    if (Tone3000FeaturedList::isLocalModelAddress (model.modelUrl))
    {
        // A model we ship: no network and no login, so no bearer token is needed.
        std::unique_ptr<juce::InputStream> stream;
        const auto source = featured.localModelFile (model.modelUrl);
        if (! source.existsAsFile() || (stream = source.createInputStream()) == nullptr)
        {
            error = "Featured model file is missing: " + model.modelUrl.trim();
            return false;
        }
        target = tone3000DownloadFolder().getChildFile (tone3000DownloadFileName (model));
        // Checked before copying, so a shipped model already stored under this name is left as it
        // is.
        if (holdsModel (target))
            return true; // the same model was copied before
        return writeThroughTemporaryFile (*stream, target, error);
    }

    auto address = model.modelUrl.trim();
    // Site-relative addresses get the site address in front. The target name hashes model.modelUrl
    // as recorded, so the same record always maps to the same file.
    if (address.startsWith ("/"))
        address = client.siteAddress() + address;
    target = tone3000DownloadFolder().getChildFile (tone3000DownloadFileName (model));
    return fetchFromService (address, target, error);
}

bool Tone3000Downloader::fetchFromService (const juce::String& address, const juce::File& target, juce::String& error)
{
    juce::String token;
    if (! client.getTone3000BearerToken (token, error))
        return false;
    if (address.isEmpty())
    {
        error = "Model URL is empty";
        return false;
    }

    // The answer goes into a temporary file beside the target; the temporary file object deletes
    // whatever it still holds when it goes, in every case.
    juce::TemporaryFile temporary (target);
    juce::int64 written = 0;
    auto result = downloadInto (address, token, temporary.getFile(), written, error);
    // A 401 triggers one token renewal and a single retry into the same temporary file, but only
    // when the transfer itself completed and the request carried credentials. A second 401 falls
    // through to the HTTP error below.
    if (result.failure == Tone3000TransferFailure::none && result.statusCode == 401 && ! result.answeredWithoutCredentials)
    {
        juce::String renewalError;
        if (! client.renewAfterUnauthorised (token, renewalError))
        {
            error = renewalError.isNotEmpty() ? renewalError : juce::String ("HTTP 401: Unauthorized");
            return false;
        }
        result = downloadInto (address, token, temporary.getFile(), written, error);
    }
    // An error set by downloadInto (file not created or not written) takes precedence over the
    // transfer result.
    if (error.isNotEmpty())
        return false;
    if (result.failure != Tone3000TransferFailure::none)
    {
        error = failureText (result);
        return false;
    }
    if (result.statusCode >= 400)
    {
        error = "HTTP " + juce::String (result.statusCode);
        // Example: a 500 answer with a 300-character body gives "HTTP 500: " followed by the
        // body's first 120 characters.
        if (const auto body = lastErrorBody.trim(); body.isNotEmpty())
            error << ": " << body.substring (0, kErrorBodyLimit);
        // The login only ever goes to the site itself; another host that asks for one is refused.
        if ((result.statusCode == 401 || result.statusCode == 403) && result.answeredWithoutCredentials)
            error = "HTTP " + juce::String (result.statusCode) + ": " + tone3000Origin (address)
                    + " asks for a login, but the Tone3000 key is only ever sent to " + tone3000Origin (client.siteAddress());
        return false;
    }
    // A success status with an empty body is refused here, before any model check.
    if (written < 1)
    {
        error = "Download returned no data";
        return false;
    }
    // Checked only after the request, so a model already stored at this name is kept. The
    // temporary file is then deleted along with its object.
    if (holdsModel (target))
        return true; // the same model was downloaded before: the answer is discarded
    return moveIntoPlace (temporary, error);
}

bool Tone3000Downloader::holdsModel (const juce::File& file)
{
    // A file that does not load (an error page an earlier download kept) is replaced, not reused.
    return file.existsAsFile() && tone3000ModelProblem (file).isEmpty();
}

bool Tone3000Downloader::moveIntoPlace (juce::TemporaryFile& temporary, juce::String& error)
{
    // Only a model takes the final name: a 200 answer can be an error page.
    if (const auto problem = tone3000ModelProblem (temporary.getFile()); problem.isNotEmpty())
    {
        error = problem;
        return false;
    }
    if (! temporary.overwriteTargetFileWithTemporary())
    {
        error = "Failed to finalise downloaded model file";
        return false;
    }
    return true;
}

juce::String Tone3000Downloader::failureText (const Tone3000TransferResult& result)
{
    // Three failures get fixed text. The others use the client's own text, or the no-response text
    // when the client gives none.
    switch (result.failure)
    {
        case Tone3000TransferFailure::noAnswer: return kNoResponse;
        case Tone3000TransferFailure::cutOff: return "Download was interrupted before the whole model arrived";
        case Tone3000TransferFailure::tooLarge: return "Model file too large (" + result.error + ")";
        case Tone3000TransferFailure::none:
        case Tone3000TransferFailure::timedOut:
        case Tone3000TransferFailure::stalled:
        case Tone3000TransferFailure::refused:
        case Tone3000TransferFailure::cancelled:
        case Tone3000TransferFailure::receiver:
        default: return result.error.isNotEmpty() ? result.error : juce::String (kNoResponse);
    }
}

Tone3000TransferResult Tone3000Downloader::downloadInto (const juce::String& address, const juce::String& token,
                                                         const juce::File& file, juce::int64& written, juce::String& error)
{
    written = 0;
    lastErrorBody = {};
    // A JUCE FileOutputStream appends to an existing file. Deleting it first means the retry after
    // a 401 replaces the first answer instead of adding to it.
    file.deleteFile();
    juce::FileOutputStream output (file, kCopyBufferBytes);
    if (! output.openedOk())
    {
        error = "Failed to create model file";
        // The empty result reports no failure and no status, so the caller relies on the error set
        // here, which it checks before the result.
        return {};
    }
    const auto result = client.downloadTone3000Model (
        address, token,
        [&] (int, const char* data, size_t size, juce::String& sinkError)
        {
            // Counts bytes as they are written. A failed write returns false with its own text,
            // which is copied into error when the result reports a receiver failure.
            if (output.write (data, size))
            {
                written += static_cast<juce::int64> (size);
                return true;
            }
            sinkError = "Failed to create model file";
            return false;
        },
        lastErrorBody);
    output.flush();
    // Checked after the flush, because buffered bytes only reach the file there.
    if (result.failure == Tone3000TransferFailure::none && output.getStatus().failed())
        error = "Failed to create model file";
    if (result.failure == Tone3000TransferFailure::receiver)
        error = result.error;
    return result;
}

bool Tone3000Downloader::writeThroughTemporaryFile (juce::InputStream& stream, const juce::File& target,
                                                    juce::String& error)
{
    // The temporary file object deletes whatever it still holds when it goes, in every case.
    juce::TemporaryFile temporary (target);
    {
        // The stream is closed at the end of this block, before the file is checked and moved into
        // place.
        juce::FileOutputStream output (temporary.getFile(), kCopyBufferBytes);
        if (! output.openedOk())
        {
            error = "Failed to create model file";
            return false;
        }
        // A length of -1 reads the stream to its end.
        const auto written = output.writeFromInputStream (stream, -1);
        output.flush();
        if (written < 1)
        {
            error = "Download returned no data";
            return false;
        }
        if (output.getStatus().failed())
        {
            error = "Failed to create model file";
            return false;
        }
    }
    return moveIntoPlace (temporary, error);
}
} // namespace rigforge
