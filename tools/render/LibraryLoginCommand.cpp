/*
 * Runs the browser login on an isolated processor. An optional service address is set, then a
 * browser callback that prints the login page's address and tries to open it. followLogin prints
 * each changed status while turning the message loop, until the processor reports the login is
 * over. Only the exact connected status counts as success; any other final status is a failure.
 * State is saved only after success.
 */
#include "LibraryLoginCommand.h"

#include <iostream>

#include "StateOptions.h"
#include "engine/RigforgeAudioProcessor.h"

namespace rigforge::render
{
namespace
{
// Milliseconds of message loop per turn while the login runs; the loop's callbacks move the login
// on.
constexpr int kStatusPollMs = 20;
// Compared as exact text with the final status; any other wording ends the command as a failure.
constexpr const char* kConnectedStatus = "Tone3000 connected";

struct LoginOptions
{
    juce::String service;
    juce::File saveState;
};

LoginOptions parseLoginOptions (Arguments& args)
{
    LoginOptions options;
    while (! args.empty())
    {
        const auto option = args.next();
        // Only --service and --save-state are accepted.
        if (option == "--service")
            options.service = args.valueFor (option);
        else if (option == "--save-state")
            options.saveState = fileArgument (args.valueFor (option));
        else
            throwUnknownOption (option);
    }
    return options;
}

/** Prints each new status message until the login ends; returns the last one. */
juce::String followLogin (RigforgeAudioProcessor& processor)
{
    juce::String shown;
    auto show = [&shown, &processor]
    {
        const auto status = processor.getStatusMessage();
        if (status != shown)
            printStatus (status);
        shown = status;
    };
    // The starting status is printed before the loop, and again after it so the status that ended
    // the login is shown.
    show();
    while (processor.isTone3000LoginInProgress())
    {
        show();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (kStatusPollMs);
    }
    show();
    return shown;
}
} // namespace

juce::String libraryLoginCommandHelp()
{
    return "rigforge-render library login [--service URL] [--save-state FILE]\n"
           "  Connects to the Tone3000 online library as the Tone3000 menu's \"Connect to Network\" does:\n"
           "  opens the login page in the system browser, waits (up to 3 minutes) for the browser to\n"
           "  come back to a local port with the API key, and exchanges the key for a session. Status\n"
           "  messages go to standard error; a failed login exits with 2. --save-state writes the state,\n"
           "  with the key, after a successful login. The page's address is printed too: without a\n"
           "  browser here, open it in one elsewhere. The page sends that browser back to\n"
           "  http://127.0.0.1:PORT (the port is in the address), so a browser on another machine needs\n"
           "  the port forwarded, for example with ssh -L PORT:127.0.0.1:PORT.\n";
}

int runLibraryLoginCommand (Arguments args)
{
    const auto options = parseLoginOptions (args);
    RigforgeAudioProcessor processor (ProcessorOptions::isolated());
    if (options.service.isNotEmpty())
        processor.setTone3000SiteAddress (options.service);

    // The address goes to the terminal as well: on a machine without a browser the player opens
    // it elsewhere, and the login waits for it as usual.
    processor.setTone3000LoginBrowser ([] (const juce::URL& page)
    {
        printStatus ("Tone3000: log in at " + page.toString (true));
        if (! page.launchInDefaultBrowser())
            printStatus ("Tone3000: no browser could be opened here; open the address above in one");
        // true is returned in both branches, including when no browser opened.
        return true;
    });
    processor.startTone3000Login();
    const auto status = followLogin (processor);
    if (status != kConnectedStatus)
    {
        // Under --quiet the status lines were not printed, so the failing status is written here
        // before the failure is thrown.
        if (isQuiet())
            std::cerr << status << std::endl; // the status lines were left out; the failure is not
        throw ShownFailure (status.toStdString());
    }
    // Saved only after a successful login, so the file holds the new key.
    if (options.saveState != juce::File())
        saveStateFile (processor, options.saveState);
    return 0;
}
} // namespace rigforge::render
