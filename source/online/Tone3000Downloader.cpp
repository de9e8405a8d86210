#include "online/Tone3000Downloader.h"

#include "online/Tone3000DownloadName.h"

namespace rigforge
{
namespace
{
const char* const kNoResponse = "No response from model download URL";
constexpr int kWaitPollMs = 10;

/** Whether the whole answer arrived: the web stream saw no transfer error and, when the service
    announced a length, exactly that many bytes were written. A cut connection otherwise just
    looks like the end of the file. */
bool arrivedWhole (juce::InputStream& stream, juce::int64 written, juce::String& error)
{
    if (auto* web = dynamic_cast<juce::WebInputStream*> (&stream); web != nullptr && web->isError())
    {
        error = "Download was interrupted before the whole model arrived";
        return false;
    }
    const auto announced = stream.getTotalLength();
    if (announced >= 0 && written != announced)
    {
        error = "Download was incomplete: received " + juce::String (written) + " of " + juce::String (announced) + " bytes";
        return false;
    }
    return true;
}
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
    if (tone3000DownloadInProgress.exchange (true))
    {
        state.setStatusMessage ("Tone3000 download already in progress...");
        return;
    }
    join();
    state.setStatusMessage ("Tone3000: downloading " + tone3000DisplayName (model) + "...");
    threadRunning = true;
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
    std::unique_ptr<juce::InputStream> stream;
    if (Tone3000FeaturedList::isLocalModelAddress (model.modelUrl))
    {
        // A model we ship: no network and no login, so no bearer token is needed.
        const auto source = featured.localModelFile (model.modelUrl);
        if (! source.existsAsFile() || (stream = source.createInputStream()) == nullptr)
        {
            error = "Featured model file is missing: " + model.modelUrl.trim();
            return false;
        }
    }
    else
    {
        auto address = model.modelUrl.trim();
        if (address.startsWith ("/"))
            address = client.siteAddress() + address;
        if (! fetchFromService (address, stream, error))
            return false;
    }

    target = tone3000DownloadFolder().getChildFile (tone3000DownloadFileName (model));
    if (target.existsAsFile())
        return true; // the same model was downloaded before: the answer is discarded
    return writeThroughTemporaryFile (*stream, target, error);
}

bool Tone3000Downloader::fetchFromService (const juce::String& address, std::unique_ptr<juce::InputStream>& stream,
                                           juce::String& error)
{
    juce::String token;
    if (! client.getTone3000BearerToken (token, error))
        return false;
    if (address.isEmpty())
    {
        error = "Model URL is empty";
        return false;
    }
    int status = 0;
    if (! client.openTone3000DownloadStream (address, token, stream, status))
    {
        error = kNoResponse;
        return false;
    }
    if (status == 401)
    {
        stream.reset();
        juce::String renewalError;
        if (! client.renewAfterUnauthorised (token, renewalError))
        {
            error = renewalError.isNotEmpty() ? renewalError : juce::String ("HTTP 401: Unauthorized");
            return false;
        }
        if (! client.openTone3000DownloadStream (address, token, stream, status))
        {
            error = kNoResponse;
            return false;
        }
    }
    if (status >= 400)
    {
        const auto body = stream->readEntireStreamAsString().trim();
        error = "HTTP " + juce::String (status);
        if (body.isNotEmpty())
            error << ": " << body.substring (0, kErrorBodyLimit);
        return false;
    }
    return true;
}

bool Tone3000Downloader::writeThroughTemporaryFile (juce::InputStream& stream, const juce::File& target,
                                                    juce::String& error) const
{
    // The temporary file object deletes whatever it still holds when it goes, in every case.
    juce::TemporaryFile temporary (target);
    {
        juce::FileOutputStream output (temporary.getFile(), kCopyBufferBytes);
        if (! output.openedOk())
        {
            error = "Failed to create model file";
            return false;
        }
        const auto written = output.writeFromInputStream (stream, -1);
        output.flush();
        if (written < 1)
        {
            error = "Download returned no data";
            return false;
        }
        if (! arrivedWhole (stream, written, error))
            return false;
        if (output.getStatus().failed())
        {
            error = "Failed to create model file";
            return false;
        }
    }
    if (! temporary.overwriteTargetFileWithTemporary())
    {
        error = "Failed to finalise downloaded model file";
        return false;
    }
    return true;
}
} // namespace rigforge
