// The real "Tone3000 NAM Search" alert window: its fields, labels, choices and buttons, and what
// pressing its buttons does through the header bar. An AlertWindow puts itself on the desktop as
// it is built, so these tests need an X server: CTest runs the "Display" suites under a virtual
// one (xvfb-run); without a display they skip.

#include <algorithm>

#include "support/UiTestSupport.h"
#include "ui/Tone3000MenuTestSupport.h"

namespace rigforge
{
namespace
{
bool haveDisplay()
{
    // True only when JUCE reports a primary display; without one the alert window cannot be put on
    // the desktop.
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

// GTEST_SKIP returns from the enclosing function, so the macro must stand at the top of a test
// body or of SetUp, before anything builds a window.
#define SKIP_WITHOUT_DISPLAY()                                                                                      \
    if (! haveDisplay())                                                                                            \
    GTEST_SKIP() << "no X display: the alert window puts itself on the desktop (CTest runs this under xvfb-run)"

juce::StringArray itemsOf (const juce::ComboBox& box)
{
    // Item texts are collected in index order, so comparing them with a StringArray checks both
    // the choices and their order.
    juce::StringArray items;
    for (int i = 0; i < box.getNumItems(); ++i)
        items.add (box.getItemText (i));
    return items;
}

std::vector<juce::TextButton*> buttonsOf (juce::AlertWindow& window)
{
    // Only direct children of the window that are TextButtons are collected, in child order.
    std::vector<juce::TextButton*> buttons;
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            buttons.push_back (button);
    return buttons;
}

juce::TextButton* buttonCalled (juce::AlertWindow& window, const juce::String& text)
{
    // The first button whose text matches exactly is returned; nullptr means no such button
    // exists.
    for (auto* button : buttonsOf (window))
        if (button->getButtonText() == text)
            return button;
    return nullptr;
}

/** The text the window offers to screen readers: its title, ". " and the message. */
juce::String spokenText (juce::AlertWindow& window)
{
    // Only the first Label child is read; a window without one gives an empty string.
    for (auto* child : window.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label->getText();
    return {};
}

/** The field components in the order they are laid out from the top. */
std::vector<juce::Component*> fieldsTopDown (juce::AlertWindow& window)
{
    std::vector<juce::Component*> fields;
    // Labels and buttons are left out, so only editors and combo boxes count as fields.
    for (auto* child : window.getChildren())
        if (dynamic_cast<juce::TextEditor*> (child) != nullptr || dynamic_cast<juce::ComboBox*> (child) != nullptr)
            fields.push_back (child);
    // Sorting by top edge gives the on-screen order regardless of the order in which the children
    // were added.
    std::sort (fields.begin(), fields.end(), [] (auto* a, auto* b) { return a->getY() < b->getY(); });
    return fields;
}

std::unique_ptr<juce::AlertWindow> promptWindow (bool connected, const Tone3000SearchRequest& initial = {})
{
    // The prompt's description is built from the connected flag and the earlier request, and the
    // window is then built from that description.
    return makeTone3000SearchPromptWindow (makeTone3000SearchPrompt (connected, initial));
}

/** The alert window on top of the modal stack, if it is one. */
juce::AlertWindow* openPrompt()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    // Only index 0 of the modal stack is examined; an empty stack, or a non-alert component there,
    // gives nullptr.
    return modal.getNumModalComponents() > 0 ? dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (0)) : nullptr;
}

TEST (DisplayTone3000SearchPrompt, WithoutAStoredKeyItAsksForOneAboveEveryOtherField)
{
    SKIP_WITHOUT_DISPLAY();
    auto window = promptWindow (false);
    EXPECT_EQ (window->getName(), "Tone3000 NAM Search");
    EXPECT_EQ (spokenText (*window), "Tone3000 NAM Search. Connect with your Tone3000 API key, then search Tone3000 NAMs by "
                                     "tone, creator, brand, or tags.");

    auto* token = window->getTextEditor ("token");
    ASSERT_NE (token, nullptr);
    // The key editor masks its input with the password character U+2022, while the query editor
    // has no mask character.
    EXPECT_EQ (token->getPasswordCharacter(), (juce::juce_wchar) 0x2022);
    EXPECT_EQ (token->getText(), "");

    // Without a stored key there are six fields, with the key field on top; the stored-key test
    // expects the other five.
    const std::vector<juce::String> order { "token", "query", "quickStart", "sort", "gear", "size" };
    const auto fields = fieldsTopDown (*window);
    ASSERT_EQ (fields.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ (fields[i]->getName(), order[i]) << "field " << i << " from the top";
    EXPECT_EQ (window->getTextEditor ("query")->getPasswordCharacter(), (juce::juce_wchar) 0) << "the search text is readable";
}

TEST (DisplayTone3000SearchPrompt, WithAStoredKeyItSaysTheLoginIsReusedAndAsksForNoKey)
{
    SKIP_WITHOUT_DISPLAY();
    auto window = promptWindow (true);
    EXPECT_EQ (window->getTextEditor ("token"), nullptr);
    EXPECT_EQ (spokenText (*window), "Tone3000 NAM Search. Search Tone3000 NAMs by tone, creator, brand, or tags. Your saved "
                                     "Tone3000 login will be reused.");
    EXPECT_EQ (fieldsTopDown (*window).size(), 5u);
}

TEST (DisplayTone3000SearchPrompt, BoxesOfferTheirChoicesAndAFreshPromptShowsTheDefaults)
{
    SKIP_WITHOUT_DISPLAY();
    auto window = promptWindow (false);
    struct Box { const char* name; juce::StringArray items; };
    // Each box must list exactly these choices in this order, and a fresh prompt selects index 0
    // in each of them.
    const Box boxes[] = {
        { "quickStart", { "Custom", "Trending Amps", "Clean Amps", "Edge Of Breakup", "High Gain", "Pedals", "Full Rigs" } },
        { "sort", { "Auto", "Trending", "Best Match", "Newest", "Most Downloaded", "Oldest" } },
        { "gear", { "Any", "Amp", "Pedal", "Full Rig", "Outboard", "IR" } },
        { "size", { "Any", "Standard", "Lite", "Feather", "Nano", "Custom" } },
    };
    for (const auto& b : boxes)
    {
        auto* box = window->getComboBoxComponent (b.name);
        ASSERT_NE (box, nullptr) << b.name;
        EXPECT_EQ (itemsOf (*box), b.items) << b.name;
        EXPECT_EQ (box->getSelectedItemIndex(), 0) << b.name << " shows its first choice";
    }
    EXPECT_EQ (window->getTextEditor ("query")->getText(), "");
}

TEST (DisplayTone3000SearchPrompt, APreviousSearchSelectsItsChoicesInTheBoxes)
{
    SKIP_WITHOUT_DISPLAY();
    struct Case { const char* sort; const char* sortText; const char* gear; const char* size; const char* sizeText; };
    // Each case pairs a stored sort id with the text it should show; empty gear and size should
    // select "Any".
    const Case cases[] = {
        { "downloads-all-time", "Most Downloaded", "Full Rig", "feather", "Feather" },
        { "best-match", "Best Match", "Amp", "nano", "Nano" },
        { "oldest", "Oldest", "IR", "custom", "Custom" },
        { "popular-this-week", "Trending", "", "", "Any" },
    };
    for (const auto& c : cases)
    {
        // The query keeps its leading spaces in the editor; the flow tests show that trimming
        // happens only when Show Results is pressed.
        auto window = promptWindow (true, { "  bassman", c.gear, c.size, c.sort, 3, 50 });
        EXPECT_EQ (window->getTextEditor ("query")->getText(), "  bassman") << c.sort;
        const auto selected = [&] (const char* name) {
            auto* box = window->getComboBoxComponent (name);
            return box->getItemText (box->getSelectedItemIndex());
        };
        EXPECT_EQ (selected ("sort"), c.sortText) << c.sort;
        EXPECT_EQ (selected ("gear"), juce::String (c.gear).isEmpty() ? juce::String ("Any") : juce::String (c.gear)) << c.sort;
        EXPECT_EQ (selected ("size"), c.sizeText) << c.sort;
        // Given an earlier request, Quick Start stays on "Custom" in every case here.
        EXPECT_EQ (selected ("quickStart"), "Custom") << c.sort;
    }
}

TEST (DisplayTone3000SearchPrompt, ShowResultsAnswersOnReturnAndCancelOnEscape)
{
    SKIP_WITHOUT_DISPLAY();
    auto window = promptWindow (false);
    const auto buttons = buttonsOf (*window);
    ASSERT_EQ (buttons.size(), 2u);
    auto* show = buttonCalled (*window, "Show Results");
    auto* cancel = buttonCalled (*window, "Cancel");
    ASSERT_TRUE (show != nullptr && cancel != nullptr);
    EXPECT_LT (show->getX(), cancel->getX()) << "Show Results comes first";
    EXPECT_TRUE (show->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (cancel->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::escapeKey)));

    struct Case { juce::KeyPress key; int result; };
    // Return answers 1 (Show Results) and Escape answers 0 (Cancel).
    for (const auto& c : { Case { juce::KeyPress (juce::KeyPress::returnKey), 1 }, Case { juce::KeyPress (juce::KeyPress::escapeKey), 0 } })
    {
        auto w = promptWindow (false);
        int result = -1;
        // The last argument, false, keeps the modal manager from deleting the window, which the
        // unique_ptr already owns.
        w->enterModalState (false, juce::ModalCallbackFunction::create ([&result] (int r) { result = r; }), false);
        juce::Component& asComponent = *w; // keys reach a window through its component
        EXPECT_TRUE (asComponent.keyPressed (c.key));
        // The modal callback arrives through the message loop, so messages are pumped until it
        // sets the result or 5000 ms pass.
        EXPECT_TRUE (test::pumpMessagesUntil ([&] { return result != -1; }, 5000));
        EXPECT_EQ (result, c.result) << c.key.getTextDescription();
    }
}

TEST (DisplayTone3000SearchPrompt, EveryFieldIsLabelledAboveIt)
{
    SKIP_WITHOUT_DISPLAY();
    auto window = promptWindow (false);
    // The snapshot is compared against a reference drawing of each label, made with the window's
    // own font, colours and background.
    const auto picture = window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f);
    auto& lf = window->getLookAndFeel();
    const auto background = window->findColour (juce::AlertWindow::backgroundColourId);

    const std::pair<const char*, const char*> labels[] = { { "token", "API Key / Access Token" }, { "query", "Search" },
                                                           { "quickStart", "Quick Start" }, { "sort", "Sort" },
                                                           { "gear", "Gear" }, { "size", "Size" } };
    for (const auto& [name, label] : labels)
    {
        // A field name belongs either to an editor or to a combo box, so the editor is tried first
        // and the box second.
        juce::Component* field = window->getTextEditor (name);
        if (field == nullptr)
            field = window->getComboBoxComponent (name);
        ASSERT_NE (field, nullptr) << name;
        // The label drawn on its own over the window's background, where the window draws it.
        const juce::Rectangle<int> strip (field->getX(), field->getY() - 14, field->getWidth(), 14);
        const auto expected = test::renderDrawing (picture.getWidth(), picture.getHeight(), 1.0f, [&] (juce::Graphics& g) {
            g.fillAll (background);
            g.setColour (window->findColour (juce::AlertWindow::textColourId));
            g.setFont (lf.getAlertWindowFont());
            g.drawFittedText (label, strip, juce::Justification::centredLeft, 1);
        });
        int different = 0, inked = 0;
        for (int y = strip.getY(); y < strip.getBottom(); ++y)
            for (int x = strip.getX(); x < strip.getRight(); ++x)
            {
                // Each pixel may differ by up to 8 before it counts as different. "inked" counts
                // pixels of the reference that are not background, so that a blank strip cannot
                // pass merely because the window drew nothing there.
                different += test::isNear (picture.getPixelAt (x, y), expected.getPixelAt (x, y), 8) ? 0 : 1;
                inked += test::isNear (expected.getPixelAt (x, y), background, 8) ? 0 : 1;
            }
        EXPECT_GT (inked, 20) << label << " is drawn at all";
        EXPECT_EQ (different, 0) << "the label above " << name << " reads " << label;
    }
}

TEST (DisplayTone3000SearchPrompt, WearsTheResultsWindowsPaletteAndGivesItsButtonsRoom)
{
    SKIP_WITHOUT_DISPLAY();
    auto window = promptWindow (false);
    const auto picture = window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f);
    const auto expectColour = [&] (juce::Point<int> p, juce::uint32 colour, const char* what) {
        EXPECT_TRUE (test::isNear (picture.getPixelAt (p.x, p.y), juce::Colour (colour)))
            << what << " at " << p.toString() << ": " << picture.getPixelAt (p.x, p.y).toDisplayString (true);
    };
    // The panel is sampled 6 pixels in from the left edge at half height, and each editor 4 pixels
    // inside its right edge at its vertical centre.
    expectColour ({ 6, window->getHeight() / 2 }, 0xff222834, "the window's panel colour");
    for (const char* name : { "token", "query" })
        expectColour (window->getTextEditor (name)->getBounds().getCentre().withX (window->getTextEditor (name)->getRight() - 4),
                      0xff13171f, name);
    const auto* size = window->getComboBoxComponent ("size");
    expectColour (size->getBounds().getCentre(), 0xff13171f, "a box");

    const auto* show = buttonCalled (*window, "Show Results");
    ASSERT_NE (show, nullptr);
    // At least 16 pixels must lie between the last box and the buttons, and as many between the
    // buttons and the bottom edge.
    EXPECT_GE (show->getY() - size->getBottom(), 16) << "the buttons stand clear of the last box";
    EXPECT_GE (window->getHeight() - show->getBottom(), 16) << "and of the window's bottom edge";
}

/** The header bar with the system's prompt window and recorded everything else. */
class DisplayTone3000SearchPromptFlow : public ::testing::Test
{
protected:
    DisplayTone3000SearchPromptFlow()
    {
        // Messages and results windows go to the recorder, but the search prompt is the system's,
        // so a real alert window opens.
        auto desktop = recorded.desktop();
        desktop.showSearchPrompt = Tone3000Desktop::system().showSearchPrompt;
        bar->tone3000Desktop = desktop;
        bar->setBounds (0, 0, 933, 122);
    }

    // When the display check skips, gtest does not run the test body but still runs TearDown.
    void SetUp() override { SKIP_WITHOUT_DISPLAY(); }

    void TearDown() override
    {
        // A prompt a failed test left open goes with it.
        if (auto* prompt = openPrompt())
            prompt->exitModalState (0);
        test::pumpMessagesUntil ([] { return openPrompt() == nullptr; }, 2000);
    }

    void setStoredKey (const juce::String& key, const juce::String& access = {}, const juce::String& refresh = {})
    {
        auto& state = processor.getRigState();
        const rigforge::StateLock::ScopedLockType lock (state.stateLock);
        state.settings.tone3000ApiToken = key;
        state.onlineSession = { access, refresh };
    }

    RigState& rig() { return processor.getRigState(); }

    /** Presses a button of the open prompt and waits until the prompt has gone. */
    void press (const char* buttonText)
    {
        auto* prompt = openPrompt();
        ASSERT_NE (prompt, nullptr);
        auto* button = buttonCalled (*prompt, buttonText);
        ASSERT_NE (button, nullptr) << buttonText;
        // triggerClick is delivered through the message loop, so the prompt closes only while
        // messages are pumped. A failed ASSERT ends only this helper, not the calling test.
        button->triggerClick();
        ASSERT_TRUE (test::pumpMessagesUntil ([] { return openPrompt() == nullptr; }, 5000)) << "the prompt closes";
    }

    static void choose (const char* box, const char* text)
    {
        ASSERT_NE (openPrompt(), nullptr);
        auto* combo = openPrompt()->getComboBoxComponent (box);
        ASSERT_NE (combo, nullptr) << box;
        const auto index = itemsOf (*combo).indexOf (text);
        ASSERT_GE (index, 0) << text;
        // sendNotificationSync runs the box's listeners before choose returns, so any field a
        // preset fills is already set when the next line runs.
        combo->setSelectedItemIndex (index, juce::sendNotificationSync);
    }

    // Declaration order matters: the processor and the recorder are built before the bar, which
    // uses them, and the bar is destroyed first.
    RigforgeAudioProcessor processor { ProcessorOptions::isolated() };
    test::RecordingTone3000Desktop recorded;
    std::unique_ptr<HeaderBar> bar = std::make_unique<HeaderBar> (processor, processor.getParameterTree(), nullptr, nullptr);
};

TEST_F (DisplayTone3000SearchPromptFlow, ShowResultsStoresThePastedKeyAndSearchesWithThePreset)
{
    setStoredKey ({}, "at-old", "rt-old");
    // With an empty stored key and an old session, the pasted key is stored trimmed and the old
    // tokens are cleared. Clean Amps turns the blank query into "clean", gear Amp and sort
    // best-match, on page 1 of 25.
    bar->showTone3000SearchPrompt (true);
    auto* prompt = openPrompt();
    ASSERT_NE (prompt, nullptr) << "the prompt opens as a modal alert window";
    EXPECT_TRUE (prompt->isOnDesktop());
    prompt->getTextEditor ("token")->setText ("  pasted-key  ");
    prompt->getTextEditor ("query")->setText ("  ");
    choose ("quickStart", "Clean Amps");
    press ("Show Results");

    // A pasted key is enough to search, so no warning is shown.
    EXPECT_TRUE (recorded.messages.empty());
    {
        const rigforge::StateLock::ScopedLockType lock (rig().stateLock);
        EXPECT_EQ (rig().settings.tone3000ApiToken, "pasted-key") << "stored trimmed";
        EXPECT_EQ (rig().onlineSession.tone3000AccessToken, "") << "a new key starts without the old session";
        EXPECT_EQ (rig().onlineSession.tone3000RefreshToken, "");
    }
    ASSERT_EQ (recorded.windows.size(), 1u);
    EXPECT_EQ (recorded.windows[0].title, "Tone3000 Search Results");

    // The search the window runs is cached once its first page arrives.
    recorded.windows[0].resultsChanged ({}, {}, false, 2);
    const auto request = bar->getTone3000SearchCache().request();
    EXPECT_EQ (request.query, "clean");
    EXPECT_EQ (request.gear, "Amp");
    EXPECT_EQ (request.size, "");
    EXPECT_EQ (request.sort, "best-match");
    EXPECT_EQ (request.page, 1);
    EXPECT_EQ (request.pageSize, 25);
}

TEST_F (DisplayTone3000SearchPromptFlow, TheBoxesChoicesBecomeTheRequestAndTheSavedLoginIsKept)
{
    setStoredKey ("saved-key", "at-kept", "rt-kept");
    bar->showTone3000SearchPrompt (true);
    ASSERT_NE (openPrompt(), nullptr);
    EXPECT_EQ (openPrompt()->getTextEditor ("token"), nullptr);
    openPrompt()->getTextEditor ("query")->setText (" fuzz face ");
    // The High Gain preset is chosen, but the typed query and the chosen gear and size override
    // it. Auto sort leaves "best-match", and the saved key and session stay untouched.
    choose ("quickStart", "High Gain");
    choose ("sort", "Auto");
    choose ("gear", "Pedal");
    choose ("size", "Nano");
    press ("Show Results");

    ASSERT_EQ (recorded.windows.size(), 1u);
    recorded.windows[0].resultsChanged ({}, {}, false, 2);
    const auto request = bar->getTone3000SearchCache().request();
    EXPECT_EQ (request.query, "fuzz face") << "a typed text is kept";
    EXPECT_EQ (request.gear, "Pedal") << "a chosen gear is kept";
    EXPECT_EQ (request.size, "Nano");
    EXPECT_EQ (request.sort, "best-match") << "Auto leaves the sort to the preset";
    const rigforge::StateLock::ScopedLockType lock (rig().stateLock);
    EXPECT_EQ (rig().settings.tone3000ApiToken, "saved-key");
    EXPECT_EQ (rig().onlineSession.tone3000AccessToken, "at-kept");
}

TEST_F (DisplayTone3000SearchPromptFlow, ShowResultsWithoutAKeyOnlyWarnsAndCancelDoesNothing)
{
    // With no key stored and none typed, Show Results only warns and opens nothing. Cancel after
    // typing a key stores nothing and adds no message.
    bar->showTone3000SearchPrompt (true);
    openPrompt()->getTextEditor ("query")->setText ("plexi");
    press ("Show Results");
    ASSERT_EQ (recorded.messages.size(), 1u);
    EXPECT_EQ (recorded.messages[0].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (recorded.messages[0].title, "Tone3000");
    EXPECT_EQ (recorded.messages[0].text, "Please connect Tone3000 first.");
    EXPECT_TRUE (recorded.windows.empty());

    bar->showTone3000SearchPrompt (true);
    openPrompt()->getTextEditor ("token")->setText ("new-key");
    press ("Cancel");
    EXPECT_TRUE (recorded.windows.empty());
    EXPECT_EQ (recorded.messages.size(), 1u);
    const rigforge::StateLock::ScopedLockType lock (rig().stateLock);
    EXPECT_EQ (rig().settings.tone3000ApiToken, "");
}

TEST_F (DisplayTone3000SearchPromptFlow, AnAnswerAfterTheHeaderBarHasGoneDoesNothing)
{
    bar->showTone3000SearchPrompt (true);
    ASSERT_NE (openPrompt(), nullptr);
    openPrompt()->getTextEditor ("token")->setText ("new-key");
    // The prompt outlives the bar; an answer arriving after that must not store the key, open a
    // window or warn.
    bar.reset();
    press ("Show Results");
    EXPECT_TRUE (recorded.windows.empty());
    EXPECT_TRUE (recorded.messages.empty());
    const rigforge::StateLock::ScopedLockType lock (rig().stateLock);
    EXPECT_EQ (rig().settings.tone3000ApiToken, "");
}
} // namespace
} // namespace rigforge
