#pragma once

// The small prompts behind the scene panel and the settings menu: rename a user scene, delete
// one, reset all user scenes. Each prompt is described as data (title, text, icon, field,
// buttons), so what it asks and what its answer does are checked without a display; showing it
// as a modal alert window is a thin shell on top.

#include <functional>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

class RigforgeAudioProcessor;

namespace rigforge
{
struct PromptButton
{
    juce::String text;
    int result = 0;
    bool returnKey = false; // the Return key presses it
};

struct PromptContent
{
    juce::String title, message;
    juce::MessageBoxIconType icon = juce::MessageBoxIconType::NoIcon;
    juce::String fieldName, fieldLabel, fieldText; // no field when the name is empty
    std::vector<PromptButton> buttons;
};

/** Called with the pressed button's result and the field's text (empty without a field). */
using PromptCallback = std::function<void (int result, const juce::String& fieldText)>;

/** The user slot (0..7) that the rename prompt opens for, or -1 when `scene` is no user scene. */
int slotToRename (int scene) noexcept;
/** The user slot that the delete prompt opens for, or -1 unless `scene` is a user scene with data. */
int slotToDelete (int scene, bool slotHasData) noexcept;

PromptContent renamePrompt (const juce::String& currentName);
PromptContent deletePrompt();
PromptContent resetUserScenesPrompt();

/** What a prompt's answer does: only the confirming result (1) acts. */
void finishRename (RigforgeAudioProcessor& processor, int slot, int result, const juce::String& text);
void finishDelete (RigforgeAudioProcessor& processor, int slot, int result);
void finishResetUserScenes (RigforgeAudioProcessor& processor, int result);

/** Shows the prompt as a modal alert window that deletes itself when dismissed, and then calls
    `callback` (asynchronously, on the message thread). */
void showPromptWindow (const PromptContent& prompt, PromptCallback callback);
} // namespace rigforge
