#include "ui/Tone3000SearchPrompt.h"

namespace rigforge
{
using namespace tone3000prompt;

namespace
{
void addBox (juce::AlertWindow& window, const char* name, const juce::StringArray& items, const char* label,
             const juce::String& text)
{
    window.addComboBox (name, items, label);
    // A text that matches an item selects it.
    window.getComboBoxComponent (name)->setText (text, juce::dontSendNotification);
}

juce::String boxText (const juce::AlertWindow& window, const char* name)
{
    auto* box = window.getComboBoxComponent (name);
    return box != nullptr ? box->getText() : juce::String();
}
} // namespace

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
    auto window = std::make_unique<juce::AlertWindow> (content.title, content.message, juce::MessageBoxIconType::NoIcon);
    if (initial.hasTokenField)
    {
        window->addTextEditor ("token", initial.token, "API Key / Access Token", true);
        window->getTextEditor ("token")->setPasswordCharacter (kPasswordCharacter);
    }
    window->addTextEditor ("query", initial.query, "Search");
    addBox (*window, "quickStart", tone3000form::quickStartItems(), "Quick Start", initial.quickStart);
    addBox (*window, "sort", tone3000form::sortItems(), "Sort", initial.sort);
    addBox (*window, "gear", tone3000form::gearItems(), "Gear", initial.gear);
    addBox (*window, "size", tone3000form::sizeItems(), "Size", initial.size);
    window->addButton ("Show Results", kShowResults, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", kCancel, juce::KeyPress (juce::KeyPress::escapeKey));
    return window;
}

Tone3000SearchAnswers readTone3000SearchPromptAnswers (const juce::AlertWindow& window)
{
    Tone3000SearchAnswers answers;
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
    auto* window = makeTone3000SearchPromptWindow (content).release();
    // The window is deleted after its callback has run, so the callback can still read it.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([window, callback] (int result) {
                                 if (callback)
                                     callback (result, readTone3000SearchPromptAnswers (*window));
                             }),
                             true);
}
} // namespace rigforge
