#pragma once

// A header bar whose Tone3000 menu, prompt, boxes and windows open nowhere: what would open is
// recorded, and the test answers for the user.

#include <memory>

#include <gtest/gtest.h>

#include "engine/RigforgeAudioProcessor.h"
#include "ui/HeaderBar.h"

namespace rigforge::test
{
struct RecordedMessage
{
    juce::MessageBoxIconType icon;
    juce::String title, text;
};

/** Records what the header bar's Tone3000 desktop is asked to show. */
class RecordingTone3000Desktop
{
public:
    Tone3000Desktop desktop()
    {
        Tone3000Desktop d;
        d.showMenu = [this] (const std::vector<SettingsMenuItem>& items, juce::Component& anchor, std::function<void (int)> chosen) {
            menus.push_back (items);
            menuAnchor = &anchor;
            menuChoice = std::move (chosen);
        };
        d.showSearchPrompt = [this] (const Tone3000SearchPromptContent& content, Tone3000SearchPromptCallback callback) {
            prompts.push_back (content);
            promptAnswer = std::move (callback);
        };
        d.showMessage = [this] (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text) {
            messages.push_back ({ icon, title, text });
        };
        d.openResultsWindow = [this] (juce::Component* anchor, Tone3000ResultsWindowContent content) {
            windowAnchors.push_back (anchor);
            windows.push_back (std::move (content));
        };
        return d;
    }

    std::vector<std::vector<SettingsMenuItem>> menus;
    juce::Component* menuAnchor = nullptr;
    std::function<void (int)> menuChoice;
    std::vector<Tone3000SearchPromptContent> prompts;
    Tone3000SearchPromptCallback promptAnswer;
    std::vector<RecordedMessage> messages;
    std::vector<juce::Component*> windowAnchors;
    std::vector<Tone3000ResultsWindowContent> windows;
};

/** Runs the message loop until `done` holds or `timeoutMs` passed; false on time-out. */
template <typename Condition>
bool pumpMessagesUntil (Condition done, int timeoutMs)
{
    const auto started = juce::Time::getMillisecondCounter();
    while (! done())
    {
        if ((int) (juce::Time::getMillisecondCounter() - started) > timeoutMs)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

/** Answers the prompt as the user would: its initial texts, changed by `edit`. */
template <typename Edit>
void answerPrompt (RecordingTone3000Desktop& recorded, int result, Edit edit)
{
    ASSERT_FALSE (recorded.prompts.empty());
    auto answers = recorded.prompts.back().initial;
    edit (answers);
    recorded.promptAnswer (result, answers);
}
} // namespace rigforge::test
