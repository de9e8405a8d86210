/*
 * Builds the Tone3000 search prompt in three separate steps: makeTone3000SearchPrompt turns a
 * request and the connection state into content, makeTone3000SearchPromptWindow builds a styled
 * AlertWindow from that content, and readTone3000SearchPromptAnswers reads the fields back.
 * showTone3000SearchPromptWindow ties the steps together: it builds the window, shows it modally
 * and hands the pressed button's result and the read answers to the callback. The field names
 * ("token", "query", "quickStart", "sort", "gear", "size") are the only link between building and
 * reading, so a rename must change both places.
 */
#include "ui/Tone3000SearchPrompt.h"

namespace rigforge
{
using namespace tone3000prompt;

namespace
{
// The prompt wears the results window's palette: its panel colour behind, dark fields with the
// description box's outline and text, and the accent blue where the player's focus is.
constexpr juce::uint32 kPanel = 0xff222834, kPanelOutline = 0xff566684, kText = 0xfff5f6fa;
constexpr juce::uint32 kField = 0xff13171f, kFieldOutline = 0xff4c5872, kFieldText = 0xffdce2ee, kAccent = 0xff62baff;

// JUCE's alert layout leaves only about 8 pixels between the last box and the buttons; an empty
// row below the boxes gives them room.
constexpr int kRoomAboveButtons = 6;

// An alert window that also owns a spacer component, so the spacer row lives exactly as long as
// the window.
class PromptWindow : public juce::AlertWindow
{
public:
    PromptWindow (const juce::String& title, const juce::String& message)
        : juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon)
    {
        // Set before the fields are added: each addition lays the title and message out again
        // in the window's text colour.
        setColour (backgroundColourId, juce::Colour (kPanel));
        setColour (outlineColourId, juce::Colour (kPanelOutline));
        setColour (textColourId, juce::Colour (kText));
    }

    // `room` is a member, so it is destroyed before the AlertWindow base; removing every custom
    // component here first keeps the base from holding a pointer to it during its own teardown.
    ~PromptWindow() override
    {
        while (getNumCustomComponents() > 0)
            removeCustomComponent (0);
    }

    // Call after the last box and before the buttons: custom components are laid out in the order
    // they are added, so the 1 x 6 spacer becomes the bottom row just above the buttons.
    void addRoomAboveButtons()
    {
        room.setSize (1, kRoomAboveButtons);
        addCustomComponent (&room);
    }

private:
    juce::Component room;
};

// The accent colour marks focus, the caret and, at 35% alpha, the selected text.
void styleField (juce::TextEditor& editor)
{
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (kField));
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colour (kFieldOutline));
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (kAccent));
    editor.setColour (juce::TextEditor::textColourId, juce::Colour (kFieldText));
    editor.setColour (juce::TextEditor::highlightColourId, juce::Colour (kAccent).withAlpha (0.35f));
    editor.setColour (juce::CaretComponent::caretColourId, juce::Colour (kAccent));
}

void styleBox (juce::ComboBox& box)
{
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colour (kField));
    box.setColour (juce::ComboBox::outlineColourId, juce::Colour (kFieldOutline));
    box.setColour (juce::ComboBox::focusedOutlineColourId, juce::Colour (kAccent));
    box.setColour (juce::ComboBox::textColourId, juce::Colour (kFieldText));
    box.setColour (juce::ComboBox::arrowColourId, juce::Colour (kAccent));
}

// Looks the editor up by the name it was just added under, so the styling reaches the same
// component the reader later finds by that name.
void addField (juce::AlertWindow& window, const char* name, const juce::String& text, const char* label, bool password)
{
    window.addTextEditor (name, text, label, password);
    styleField (*window.getTextEditor (name));
}

void addBox (juce::AlertWindow& window, const char* name, const juce::StringArray& items, const char* label,
             const juce::String& text)
{
    window.addComboBox (name, items, label);
    auto& box = *window.getComboBoxComponent (name);
    styleBox (box);
    // A text that matches an item selects it.
    box.setText (text, juce::dontSendNotification);
}

// An absent box reads as an empty string instead of failing.
juce::String boxText (const juce::AlertWindow& window, const char* name)
{
    auto* box = window.getComboBoxComponent (name);
    return box != nullptr ? box->getText() : juce::String();
}
} // namespace

// hasTokenField is set after answersFor, so the connection state, not the request, decides whether
// a key is asked for.
Tone3000SearchPromptContent makeTone3000SearchPrompt (bool connected, const Tone3000SearchRequest& initial)
{
    Tone3000SearchPromptContent content;
    content.title = kTitle;
    content.message = connected ? kConnectedMessage : kNotConnectedMessage;
    content.initial = tone3000form::answersFor (initial);
    content.initial.hasTokenField = ! connected;
    return content;
}

std::unique_ptr<juce::AlertWindow> makeTone3000SearchPromptWindow (const Tone3000SearchPromptContent& content)
{
    const auto& initial = content.initial;
    auto window = std::make_unique<PromptWindow> (content.title, content.message);
    // The key field comes first and exists only when not connected; its characters are masked with
    // the bullet character.
    if (initial.hasTokenField)
    {
        addField (*window, "token", initial.token, "API Key / Access Token", true);
        window->getTextEditor ("token")->setPasswordCharacter (kPasswordCharacter);
    }
    addField (*window, "query", initial.query, "Search", false);
    addBox (*window, "quickStart", tone3000form::quickStartItems(), "Quick Start", initial.quickStart);
    addBox (*window, "sort", tone3000form::sortItems(), "Sort", initial.sort);
    addBox (*window, "gear", tone3000form::gearItems(), "Gear", initial.gear);
    addBox (*window, "size", tone3000form::sizeItems(), "Size", initial.size);
    window->addRoomAboveButtons();
    // Return triggers Show Results (1) and Escape triggers Cancel (0); these values reach the
    // callback as its result.
    window->addButton ("Show Results", kShowResults, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", kCancel, juce::KeyPress (juce::KeyPress::escapeKey));
    return window;
}

Tone3000SearchAnswers readTone3000SearchPromptAnswers (const juce::AlertWindow& window)
{
    Tone3000SearchAnswers answers;
    // Whether there is a token field is read from the window itself, so the answers mirror how the
    // window was built; with no such field the token text is empty.
    answers.hasTokenField = window.getTextEditor ("token") != nullptr;
    answers.token = window.getTextEditorContents ("token");
    answers.query = window.getTextEditorContents ("query");
    answers.quickStart = boxText (window, "quickStart");
    answers.sort = boxText (window, "sort");
    answers.gear = boxText (window, "gear");
    answers.size = boxText (window, "size");
    return answers;
}

void showTone3000SearchPromptWindow (const Tone3000SearchPromptContent& content, Tone3000SearchPromptCallback callback)
{
    // Ownership passes to JUCE's modal handling: the last argument of enterModalState asks it to
    // delete the window once it is dismissed.
    auto* window = makeTone3000SearchPromptWindow (content).release();
    // The window is deleted after its callback has run, so the callback can still read it.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([window, callback] (int result) {
                                 // A null callback is allowed; the window still closes and deletes
                                 // itself.
                                 if (callback)
                                     callback (result, readTone3000SearchPromptAnswers (*window));
                             }),
                             true);
}
} // namespace rigforge
