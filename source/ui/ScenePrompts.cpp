/*
 * Describes the rename, delete and reset prompts as data, maps a scene to the user slot they act
 * on, and applies the answer to the processor. showPromptWindow turns a PromptContent into a modal
 * AlertWindow. Callers get the slot first, show the prompt, then pass the slot, result and text to
 * the matching finish function.
 */
#include "ui/ScenePrompts.h"

#include "engine/RigforgeAudioProcessor.h"
#include "ui/SceneControlPanelLayout.h"

namespace rigforge
{
// Scenes 7 to 14 map to slots 0 to 7; scene 14 gives slot 7.
int slotToRename (int scene) noexcept { return isUserSceneIndex (scene) ? scene - 7 : -1; }

int slotToDelete (int scene, bool slotHasData) noexcept { return slotHasData ? slotToRename (scene) : -1; }

PromptContent renamePrompt (const juce::String& currentName)
{
    PromptContent prompt;
    prompt.title = "Rename Scene";
    prompt.message = "Enter a scene name";
    prompt.fieldName = "name";
    prompt.fieldLabel = "Name";
    prompt.fieldText = currentName;
    // Cancel returns 0 and the confirming button returns 1; Return presses the confirming one.
    prompt.buttons = { { "Cancel", 0, false }, { "Save", 1, true } };
    return prompt;
}

PromptContent deletePrompt()
{
    PromptContent prompt;
    prompt.title = "Delete Scene";
    prompt.message = "Delete this user scene?";
    prompt.icon = juce::MessageBoxIconType::WarningIcon;
    prompt.buttons = { { "Cancel", 0, false }, { "Delete", 1, true } };
    return prompt;
}

PromptContent resetUserScenesPrompt()
{
    PromptContent prompt;
    prompt.title = "Reset User Scenes";
    prompt.message = "This will clear all 8 user scene slots and cannot be undone.";
    prompt.icon = juce::MessageBoxIconType::QuestionIcon;
    prompt.buttons = { { "Reset", 1, true }, { "Cancel", 0, false } };
    return prompt;
}

void finishRename (RigforgeAudioProcessor& processor, int slot, int result, const juce::String& text)
{
    // A -1 slot from slotToRename or slotToDelete, or a cancelled prompt, changes nothing.
    if (result == 1 && slot >= 0 && slot < 8)
        processor.renameUserScene (slot, text);
}

void finishDelete (RigforgeAudioProcessor& processor, int slot, int result)
{
    if (result == 1 && slot >= 0 && slot < 8)
        processor.deleteUserScene (slot);
}

void finishResetUserScenes (RigforgeAudioProcessor& processor, int result)
{
    if (result == 1)
        processor.resetUserScenes();
}

void showPromptWindow (const PromptContent& prompt, PromptCallback callback)
{
    // Handed to the modal manager, which deletes it after dismissal because of the final true
    // passed to enterModalState.
    auto* window = new juce::AlertWindow (prompt.title, prompt.message, prompt.icon);
    if (prompt.fieldName.isNotEmpty())
        window->addTextEditor (prompt.fieldName, prompt.fieldText, prompt.fieldLabel);
    for (const auto& button : prompt.buttons)
        window->addButton (button.text, button.result,
                           button.returnKey ? juce::KeyPress (juce::KeyPress::returnKey) : juce::KeyPress());

    // Copied out because `prompt` is only a reference and the lambda runs later.
    const auto fieldName = prompt.fieldName;
    // The window is deleted after its callback has run, so the callback can still read the field.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([window, fieldName, callback] (int result) {
                                 const auto text = fieldName.isNotEmpty() ? window->getTextEditorContents (fieldName) : juce::String();
                                 if (callback)
                                     callback (result, text);
                             }),
                             true);
}
} // namespace rigforge
