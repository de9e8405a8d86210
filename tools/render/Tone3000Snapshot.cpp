/*
 * Draws the online library's search prompt or results window without letting the header bar open
 * anything. A Captured object replaces the bar's desktop hooks and records each prompt, message
 * and results window the bar would show. For results, the code finishes the prompt as a confirming
 * player would, fetches the first page at once through the captured content, and feeds that page
 * back. It then has the bar reopen the cached results and draws that second captured content in an
 * offscreen dialog. The prompt instead needs a display, since its window puts itself on the
 * desktop.
 */
#include "Tone3000Snapshot.h"

#include "online/Tone3000Grouping.h"
#include "platform/UntrustedText.h"
#include "platform/XErrorTolerance.h"
#include "ui/HeaderBar.h"

namespace rigforge::render
{
namespace
{
/** The results dialog as the application shows it, kept off the desktop so that it draws without
    a display. */
class OffscreenDialog : public juce::DialogWindow
{
public:
    // The arguments set the background colour, let Escape trigger the close button, and keep the
    // window off the desktop, so it draws without a display.
    explicit OffscreenDialog (const juce::String& title)
        : juce::DialogWindow (title, juce::Colour (tone3000window::kBackground), true, false)
    {
        setUsingNativeTitleBar (false);
        setResizable (true, false);
    }
    // Does nothing: the dialog lives only on drawResults' stack and is destroyed there.
    void closeButtonPressed() override {}
};

/** Records what the header bar would open instead of opening it. */
struct Captured
{
    std::vector<Tone3000SearchPromptContent> prompts;
    std::vector<Tone3000ResultsWindowContent> windows;
    juce::StringArray messages;

    Tone3000Desktop desktop()
    {
        Tone3000Desktop d;
        // Menus are ignored; the snapshot never opens one.
        d.showMenu = [] (const std::vector<SettingsMenuItem>&, juce::Component&, std::function<void (int)>) {};
        // The callback is dropped, so a captured prompt never completes itself.
        d.showSearchPrompt = [this] (const Tone3000SearchPromptContent& c, Tone3000SearchPromptCallback) { prompts.push_back (c); };
        d.showMessage = [this] (juce::MessageBoxIconType, const juce::String&, const juce::String& text) { messages.add (text); };
        d.openResultsWindow = [this] (juce::Component*, Tone3000ResultsWindowContent c) { windows.push_back (std::move (c)); };
        return d;
    }
};

/** Runs the search the prompt would start, then opens its results as "Search" reopens them. */
Tone3000ResultsWindowContent searchResults (HeaderBar& bar, Captured& captured, const Tone3000SnapshotOptions& options)
{
    Tone3000SearchAnswers answers;
    answers.hasTokenField = options.token.isNotEmpty();
    answers.token = options.token;
    answers.query = options.search;
    // Finished as if the player chose to show results: the bar reports problems through
    // showMessage and opens results through openResultsWindow, both of which only record here.
    bar.finishTone3000SearchPrompt (tone3000prompt::kShowResults, answers);
    if (! captured.messages.isEmpty())
        throw ToolError ("snapshot: " + captured.messages[0].toStdString() + " (give --token KEY)");

    // If the bar opened no window, at() throws std::out_of_range, which main reports before
    // exiting with code 2.
    auto search = captured.windows.at (0);
    juce::String error;
    // The first page is fetched synchronously, and a failure's reason is left in error.
    const auto result = search.firstPageFetcher (error);
    if (result.models.empty())
        throw ToolError ("snapshot: No downloadable NAM models found. " + error.toStdString());
    // Fills the first window's content with the page, its groups and the paging state, so the
    // cached results reopened below carry them.
    search.resultsChanged (result.models, buildTone3000ResultGroups (result.models), result.hasMore, result.nextPage);

    // Reopening records a second window content, which is the one drawn, hence index 1.
    bar.showTone3000CachedSearchResults();
    return captured.windows.at (1);
}

/** The prompt "Search" opens for a new search, as a player with (--token, --state) or without a
    stored key sees it. It is an alert window, which puts itself on the desktop as it is built. */
juce::Image drawPrompt (HeaderBar& bar, Captured& captured)
{
    tolerateXErrors();
    // Without a primary display the prompt window cannot be built.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        throw ToolError ("snapshot: --search-prompt needs an X display, since the prompt is a desktop window "
                         "(run the tool under xvfb-run -a)");
    bar.showTone3000SearchPrompt (true);
    const auto window = makeTone3000SearchPromptWindow (captured.prompts.at (0));
    return window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f);
}

juce::Image drawResults (HeaderBar& bar, Captured& captured, const Tone3000SnapshotOptions& options)
{
    auto content = searchResults (bar, captured, options);
    OffscreenDialog dialog (content.title);
    // The dialog takes ownership of the released component; false leaves the dialog's size to the
    // setSize call below.
    dialog.setContentOwned (makeTone3000ResultsComponent (std::move (content)).release(), false);
    dialog.setSize (tone3000window::kWidth, tone3000window::kHeight);
    return dialog.createComponentSnapshot (dialog.getLocalBounds(), true, 1.0f);
}
} // namespace

bool parseTone3000SnapshotOption (const juce::String& option, Arguments& args, Tone3000SnapshotOptions& options)
{
    if (option == "--search-prompt")
        options.promptGiven = true;
    else if (option == "--search")
    {
        // searchGiven is kept apart from the text because an empty search is valid and lists
        // everything by trending.
        options.search = args.valueFor (option);
        options.searchGiven = true;
    }
    else if (option == "--service")
        options.service = args.valueFor (option);
    else if (option == "--token")
        options.token = args.valueFor (option).trim();
    else
        return false;
    return true;
}

void checkTone3000SnapshotOptions (const Tone3000SnapshotOptions& options)
{
    if (! isHeaderSafeText (options.token))
        throw ToolError ("snapshot: --token holds control characters");
    // A service or token on its own would be silently ignored, so it must come with --search or
    // --search-prompt.
    if ((options.service.isNotEmpty() || options.token.isNotEmpty()) && ! options.wanted())
        throw ToolError ("snapshot: --service and --token go with --search");
    if (options.searchGiven && options.promptGiven)
        throw ToolError ("snapshot: --search and --search-prompt draw different windows; give one of them");
    if (options.promptGiven && options.service.isNotEmpty())
        throw ToolError ("snapshot: --search-prompt draws the prompt before any search; --service goes with --search");
}

juce::Image drawTone3000Snapshot (RigforgeAudioProcessor& processor, const Tone3000SnapshotOptions& options)
{
    // Set before the header bar is built, so any search it starts goes to this address.
    if (options.service.isNotEmpty())
        processor.setTone3000SiteAddress (options.service);
    Captured captured;
    HeaderBar bar (processor, processor.getParameterTree(), nullptr, nullptr);
    // Replaced before any action, so nothing the bar does reaches the real desktop.
    bar.tone3000Desktop = captured.desktop();
    if (options.promptGiven)
    {
        // A stored token makes the prompt draw without its key field, as for a connected player.
        if (options.token.isNotEmpty())
            storeTone3000Token (processor.getRigState(), options.token);
        return drawPrompt (bar, captured);
    }
    return drawResults (bar, captured, options);
}

juce::String tone3000SnapshotHelp()
{
    return "rigforge-render snapshot --out FILE.png --search TEXT [--service URL] [--token KEY] [--state FILE]\n"
           "  Searches the online library (Tone3000) for TEXT (empty: everything, by trending) right away\n"
           "  and draws the results window that \"Search\" opens with what came back, at 920 x 560. The key\n"
           "  is --token KEY or the one stored in --state FILE; --service URL is the site address (the API\n"
           "  is URL + \"/api/v1\"). A search that finds nothing exits with code 2 and says why.\n"
           "rigforge-render snapshot --out FILE.png --search-prompt [--token KEY | --state FILE]\n"
           "  Draws the \"Tone3000 NAM Search\" prompt that a new search opens: with a field for the key,\n"
           "  or without one when --token KEY or the key stored in --state FILE says the player is\n"
           "  connected. The prompt is a desktop window: this needs an X display (xvfb-run -a will do).\n";
}
} // namespace rigforge::render
