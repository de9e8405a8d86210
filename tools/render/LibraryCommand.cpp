/*
 * Runs `library` subcommands against the same processor the player uses. "login" and "local" go to
 * their own commands. search, featured and download are parsed into LibraryOptions, and
 * makeProcessor builds an isolated processor configured with any service address, restored state
 * or given key. The matching run function then drives the processor's Tone3000 calls. StatusEcho
 * prints each changed status message to standard error while the message loop runs, and ends a
 * failed command by throwing ShownFailure. A successful run ends in finish, which saves the state
 * when --save-state was given.
 */
#include "LibraryCommand.h"

#include <future>
#include <iostream>

#include "LibraryJson.h"
#include "LibraryLocalCommand.h"
#include "LibraryLoginCommand.h"
#include "ProcessorSetup.h"
#include "StateOptions.h"
#include "engine/BlockRunner.h"
#include "engine/RigforgeAudioProcessor.h"
#include "online/Tone3000SearchForm.h"
#include "platform/UntrustedText.h"

namespace rigforge::render
{
namespace
{
// The message loop runs this many milliseconds between status checks while a search or download is
// awaited.
constexpr int kPollMs = 10;
// The rate used to prepare the processor for restoring state, and for a download without --in.
constexpr double kDefaultSampleRate = 48000.0;

// Every option of the three online subcommands; each subcommand reads only the fields it accepts.
struct LibraryOptions
{
    juce::String subcommand;
    juce::String positional; // the search text, or the model address to download
    Tone3000SearchRequest request;
    juce::String service;
    juce::String token;
    // Set by --token even when its value is empty, so an empty key still counts as given and
    // replaces the stored one.
    bool tokenGiven = false;
    juce::File stateIn, stateOut, library, input, output;
    int blockSize = kDefaultBlockSize;
};

// Options every online subcommand accepts; false lets the caller try the subcommand's own options
// next.
bool takeSharedOption (const juce::String& option, Arguments& args, LibraryOptions& options)
{
    if (option == "--service")
        options.service = args.valueFor (option);
    else if (option == "--token")
    {
        options.token = args.valueFor (option);
        options.tokenGiven = true;
    }
    else if (option == "--state")
        options.stateIn = fileArgument (args.valueFor (option));
    else if (option == "--save-state")
        options.stateOut = fileArgument (args.valueFor (option));
    else
        return false;
    return true;
}

/** A search prompt's box text as the search sends it: "Full Rig" -> "full-rig". */
juce::String searchValueOf (const juce::String& text)
{
    // Only spaces are replaced, so "Full  Rig" with two spaces becomes "full--rig".
    return text.trim().toLowerCase().replace (" ", "-");
}

/** The values of the prompt's box items, without its "Any". */
juce::StringArray boxValues (const juce::StringArray& items)
{
    juce::StringArray values;
    for (const auto& item : items)
        if (item != tone3000form::kAny)
            values.add (searchValueOf (item));
    return values;
}

juce::StringArray gearValues() { return boxValues (tone3000form::gearItems()); }
juce::StringArray sizeValues() { return boxValues (tone3000form::sizeItems()); }

/** "auto" (the search picks the order), then the sort box's other choices. */
juce::StringArray sortValues()
{
    // "auto" is placed first, and the remaining items are converted with sortValue rather than
    // searchValueOf.
    juce::StringArray values { searchValueOf (tone3000form::kAuto) };
    for (const auto& item : tone3000form::sortItems())
        if (item != tone3000form::kAuto)
            values.add (tone3000form::sortValue (item));
    return values;
}

/** The value as the search sends it, when it is one the search prompt offers. The service
    answers an unknown one with nothing or an error, which reads as "no models found". */
juce::String checkedChoice (const juce::String& option, Arguments& args, const juce::StringArray& allowed)
{
    const auto given = args.valueFor (option);
    const auto value = searchValueOf (given);
    // The check runs on the normalized text, so "Full Rig" and "full-rig" both pass, while the
    // error quotes the text as typed.
    if (! allowed.contains (value))
        throw ToolError (option.toStdString() + " takes " + allowed.joinIntoString ("|").toStdString() + ", not \""
                         + given.toStdString() + "\"");
    return value;
}

bool takeSearchOption (const juce::String& option, Arguments& args, LibraryOptions& options)
{
    auto& request = options.request;
    if (option == "--gear")
        request.gear = checkedChoice (option, args, gearValues());
    else if (option == "--size")
        request.size = checkedChoice (option, args, sizeValues());
    else if (option == "--sort")
    {
        const auto sort = checkedChoice (option, args, sortValues());
        // "auto" is stored as an empty sort, which leaves the order to the search.
        request.sort = sort == searchValueOf (tone3000form::kAuto) ? juce::String() : sort;
    }
    else if (option == "--page")
        request.page = args.intValueFor (option, 1, 1000000);
    else if (option == "--page-size")
        request.pageSize = args.intValueFor (option, 1, 25);
    else
        return false;
    return true;
}

bool takeDownloadOption (const juce::String& option, Arguments& args, LibraryOptions& options)
{
    if (option == "--library")
        options.library = fileArgument (args.valueFor (option));
    else
        return takeCommonOption (option, args, options);
    return true;
}

LibraryOptions parseLibraryOptions (Arguments& args)
{
    if (args.empty())
        throw ToolError ("library needs search, featured, download, login or local (see --help)");
    LibraryOptions options;
    options.subcommand = args.next();
    const auto isSearch = options.subcommand == "search";
    const auto isDownload = options.subcommand == "download";
    // "login" and "local" are handled by runLibraryCommand before this point, so only these three
    // names are valid here.
    if (! isSearch && ! isDownload && options.subcommand != "featured")
        throw ToolError ("unknown library command: " + options.subcommand.toStdString() + " (see --help)");

    while (! args.empty())
    {
        const auto option = args.next();
        // Shared options are tried first, then those of the current subcommand; featured accepts
        // only the shared ones.
        if (takeSharedOption (option, args, options) || (isSearch && takeSearchOption (option, args, options))
            || (isDownload && takeDownloadOption (option, args, options)))
            continue;
        // Search and download take one positional word. A second one, or any positional for
        // featured, is reported as an unknown option.
        if ((isSearch || isDownload) && ! option.startsWith ("--") && options.positional.isEmpty())
            options.positional = option;
        else
            throwUnknownOption (option);
    }
    // A key from --token and a key restored from --state would conflict, so only one may be given.
    if (options.tokenGiven && options.stateIn != juce::File())
        throw ToolError ("--token and --state cannot be used together");
    // A key with control characters would become extra request headers.
    if (options.tokenGiven && ! isHeaderSafeText (options.token.trim()))
        throw ToolError ("--token holds control characters");
    if (isDownload && options.positional.trim().isEmpty())
        throw ToolError ("library download needs MODEL_URL (see --help)");
    // --in and --out are both given or both left out; one alone is refused.
    if (isDownload && (options.input == juce::File()) != (options.output == juce::File()))
        throw ToolError ("--in and --out go together");
    // The positional is copied for search; for featured it stays empty, and download reads the
    // positional itself.
    options.request.query = options.positional;
    return options;
}

/** A status line in a player's words: a 401 that renewing the session did not cure means the
    service refused the key ("HTTP 401: ..." alone reads like a fault of the service). A host that
    asked for a login it was never sent keeps its own explanation. */
juce::String forPlayer (const juce::String& status)
{
    const juce::String refused = "HTTP 401";
    for (const auto* prefix : { "Tone3000 search failed: ", "Tone3000 download failed: " })
    {
        const auto rest = status.fromFirstOccurrenceOf (prefix, false, false);
        // "Tone3000 search failed: HTTP 401: denied" becomes "Tone3000 search failed: the key was
        // refused (HTTP 401: denied)". Any other status is returned as it is.
        if (status.startsWith (prefix) && rest.startsWith (refused) && ! rest.contains ("asks for a login"))
            return prefix + juce::String ("the key was refused (") + rest + ")";
    }
    return status;
}

/** Writes each new status message to standard error. */
class StatusEcho
{
public:
    // last starts at the current status, so a message set before the echo exists is not printed.
    explicit StatusEcho (RigforgeAudioProcessor& p) : processor (p), last (p.getStatusMessage()) {}

    void poll()
    {
        const auto status = processor.getStatusMessage();
        // The rewritten text is printed, but last keeps the raw status, so later comparisons,
        // including fail's, use the processor's own text.
        if (status != last)
            printStatus (forPlayer (status));
        last = status;
    }

    /** Ends the command with `message`, printed once: not again when it is the status line just
        shown (with --quiet nothing was shown, and the failure is printed all the same). */
    [[noreturn]] void fail (const juce::String& message)
    {
        // Polling first brings last up to date, so a message equal to it has just been printed (or
        // left out under --quiet).
        poll();
        if (message != last || isQuiet())
            std::cerr << forPlayer (message) << std::endl;
        throw ShownFailure (message.toStdString());
    }

    /** Keeps the message thread running and the status echoed until `done` holds. */
    template <typename Condition>
    void waitUntil (Condition done)
    {
        while (! done())
        {
            // Turning the message loop lets callbacks posted to the message thread run while the
            // wait goes on.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (kPollMs);
            poll();
        }
        // One last poll catches a status set during the final step before done held.
        poll();
    }

private:
    RigforgeAudioProcessor& processor;
    juce::String last;
};

std::unique_ptr<RigforgeAudioProcessor> makeProcessor (const LibraryOptions& options)
{
    // An unset --library is passed on as an empty file; the help names the player's library folder
    // as the default.
    auto processorOptions = ProcessorOptions::isolated();
    processorOptions.libraryDirectory = options.library;
    auto processor = std::make_unique<RigforgeAudioProcessor> (processorOptions);
    if (options.service.isNotEmpty())
        processor->setTone3000SiteAddress (options.service);
    if (options.stateIn != juce::File())
    {
        // The processor is prepared at the default rate and the chosen block size before the state
        // file is restored into it.
        processor->prepareToPlay (kDefaultSampleRate, options.blockSize);
        restoreStateFile (*processor, options.stateIn);
    }
    if (options.tokenGiven)
    {
        auto key = options.token.trim();
        OnlineSession forgotten;
        // replaceOnlineKeyLocked is called with the state lock held for this scope, as its name
        // requires.
        const StateLock::ScopedLockType lock (processor->getRigState().stateLock);
        processor->getRigState().replaceOnlineKeyLocked (key, forgotten);
    }
    return processor;
}

// Only reached on success; fail throws before it, so a failed command saves no state.
void finish (RigforgeAudioProcessor& processor, const LibraryOptions& options)
{
    if (options.stateOut != juce::File())
        saveStateFile (processor, options.stateOut);
}

int runSearch (RigforgeAudioProcessor& processor, const LibraryOptions& options)
{
    StatusEcho echo (processor);
    juce::String error;
    Tone3000PageInfo page;
    // The search blocks on the network: it runs on a worker, never on the message thread.
    auto search = std::async (std::launch::async, [&] { return processor.searchTone3000 (options.request, error, page); });
    // wait_for with zero time checks readiness without blocking, so the message loop keeps turning
    // between checks.
    echo.waitUntil ([&] { return search.wait_for (std::chrono::milliseconds (0)) == std::future_status::ready; });
    const auto models = search.get();
    // The failure printed is the processor's status message, not the error text the search
    // returned.
    if (error.isNotEmpty())
        echo.fail (processor.getStatusMessage());
    std::cout << resultsToJson (page, RigforgeAudioProcessor::buildTone3000ResultGroups (models)) << std::endl;
    finish (processor, options);
    return 0;
}

int runFeatured (RigforgeAudioProcessor& processor, const LibraryOptions& options)
{
    StatusEcho echo (processor);
    juce::String error;
    // The featured list loads on this thread; one poll afterwards prints any status it set.
    const auto groups = processor.loadTone3000FeaturedList (error);
    echo.poll();
    // An empty list counts as a failure even with no error text, using a fixed message instead.
    if (groups.empty())
        echo.fail (error.isNotEmpty() ? error : juce::String ("No featured Tone3000 NAM models matched the current list."));
    std::cout << resultsToJson ({}, groups) << std::endl;
    finish (processor, options);
    return 0;
}

/** A record for an address given on the command line, titled after the file it names. */
Tone3000ModelInfo recordForAddress (const juce::String& address)
{
    Tone3000ModelInfo model;
    model.modelUrl = address.trim();
    // The query and fragment are cut off first. "file:amps/Clean%20Tone.nam" keeps
    // "Clean%20Tone.nam" after the last "/", is unescaped to "Clean Tone.nam", and is titled
    // "Clean Tone". The ":" step covers a "file:" address with no slash.
    const auto path = model.modelUrl.upToFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false);
    model.title = juce::URL::removeEscapeChars (path.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf (":", false, false))
                      .upToLastOccurrenceOf (".nam", false, true);
    return model;
}

int runDownload (RigforgeAudioProcessor& processor, const LibraryOptions& options)
{
    AudioData input;
    if (options.input != juce::File())
    {
        input = readWav (options.input);
        // The buses are set to the input's channel count before the processor is prepared.
        configureBuses (processor, input.samples.getNumChannels());
    }
    // The loader builds the model for the rate it will play at.
    processor.prepareToPlay (options.input != juce::File() ? input.sampleRate : kDefaultSampleRate, options.blockSize);

    StatusEcho echo (processor);
    processor.startTone3000Download (recordForAddress (options.positional));
    echo.poll();
    // The download is awaited first and the asset loads after it; a zero timeout makes each call a
    // check, and the message loop turns between checks.
    echo.waitUntil ([&] { return processor.waitForTone3000Download (0); });
    echo.waitUntil ([&] { return processor.waitForAssetLoads (0); });
    const auto status = processor.getStatusMessage();
    // A status starting with "Tone3000 ", or a model not reported as loaded, ends the command with
    // that status.
    if (status.startsWith ("Tone3000 ") || processor.getLoadOutcome (AssetKind::model) != LoadOutcome::loaded)
        echo.fail (status);

    if (options.input != juce::File())
    {
        // The processor is prepared again at the input's rate before rendering, and its resources
        // are released before the file is written.
        processor.prepareToPlay (input.sampleRate, options.blockSize);
        const auto output = BlockRunner (processor, options.blockSize).run (input.samples);
        processor.releaseResources();
        writeWav (options.output, output, input.sampleRate);
    }
    finish (processor, options);
    return 0;
}
} // namespace

juce::String libraryCommandHelp()
{
    return "rigforge-render library search [TEXT] [--gear G] [--size S] [--sort S] [--page N] [--page-size N]\n"
           "                               [--service URL] [--token KEY | --state FILE] [--save-state FILE]\n"
           "  Searches the online library (Tone3000) and prints one JSON object on standard output:\n"
           "  \"page\", \"nextPage\", \"hasMore\" and \"groups\", one per tone with its fields and its \"variants\".\n"
           "  The choices are the search prompt's: --gear " + gearValues().joinIntoString ("|") + ",\n"
           "  --size " + sizeValues().joinIntoString ("|") + ",\n"
           "  --sort " + sortValues().joinIntoString ("|") + " (default auto);\n"
           "  --page from 1, --page-size 1..25.\n"
           "rigforge-render library featured [--service URL]\n"
           "  Prints the curated featured list as the same JSON.\n"
           "rigforge-render library download MODEL_URL [--service URL] [--token KEY | --state FILE] [--library DIR]\n"
           "                                 [--in IN.wav --out OUT.wav [--block N]] [--save-state FILE]\n"
           "  Downloads a model into DIR's \"Models\" folder (default: the player's library folder) and\n"
           "  loads it as the amplifier model; with --in and --out the rig then plays the file through it.\n"
           "  The file is named after the address's last part. A \"file:\" address names a model shipped\n"
           "  beside the featured list; it needs no service and no key.\n"
           + libraryLoginCommandHelp() +
           "  --service URL is the site address (the API is URL + \"/api/v1\"); --token KEY or --state FILE\n"
           "  gives the stored key; --save-state FILE keeps what the command stored. Status messages go to\n"
           "  standard error; a failure exits with code 2 and its status message.\n"
           + libraryLocalCommandHelp();
}

int runLibraryCommand (Arguments args)
{
    // "login" and "local" have their own parsers, so they are taken before parseLibraryOptions
    // sees the arguments; next() drops the word.
    if (! args.empty() && args.peek() == "login")
    {
        args.next();
        return runLibraryLoginCommand (std::move (args));
    }
    if (! args.empty() && args.peek() == "local")
    {
        args.next();
        return runLibraryLocalCommand (std::move (args));
    }
    const auto options = parseLibraryOptions (args);
    auto processor = makeProcessor (options);
    if (options.subcommand == "search")
        return runSearch (*processor, options);
    if (options.subcommand == "featured")
        return runFeatured (*processor, options);
    // Any other name was already refused by parseLibraryOptions, so this is download.
    return runDownload (*processor, options);
}
} // namespace rigforge::render
