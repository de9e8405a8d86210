#include "ui/ScenePrompts.h"

#include "engine/RigforgeAudioProcessor.h"
#include "ui/SceneControlPanelLayout.h"

namespace rigforge
{
int slotToRename (int scene) noexcept { return isUserSceneIndex (scene) ? scene - 7 : -1; }

int slotToDelete (int scene, bool slotHasData) noexcept { return slotHasData ? slotToRename (scene) : -1; }

PromptSpec renamePrompt (const juce::String& currentName)
{
    PromptSpec spec;
    spec.title = "Rename Scene";
    spec.message = "Enter a scene name";
    spec.fieldName = "name";
    spec.fieldLabel = "Name";
    spec.fieldText = currentName;
    spec.buttons = { { "Cancel", 0, false }, { "Save", 1, true } };
    return spec;
}

PromptSpec deletePrompt()
{
    PromptSpec spec;
    spec.title = "Delete Scene";
    spec.message = "Delete this user scene?";
    spec.icon = juce::MessageBoxIconType::WarningIcon;
    spec.buttons = { { "Cancel", 0, false }, { "Delete", 1, true } };
    return spec;
}

PromptSpec resetUserScenesPrompt()
{
    PromptSpec spec;
    spec.title = "Reset User Scenes";
    spec.message = "This will clear all 8 user scene slots and cannot be undone.";
    spec.icon = juce::MessageBoxIconType::QuestionIcon;
    spec.buttons = { { "Reset", 1, true }, { "Cancel", 0, false } };
    return spec;
}

void finishRename (RigforgeAudioProcessor& processor, int slot, int result, const juce::String& text)
{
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

void showPromptWindow (const PromptSpec& spec, PromptCallback callback)
{
    auto* window = new juce::AlertWindow (spec.title, spec.message, spec.icon);
    if (spec.fieldName.isNotEmpty())
        window->addTextEditor (spec.fieldName, spec.fieldText, spec.fieldLabel);
    for (const auto& button : spec.buttons)
        window->addButton (button.text, button.result,
                           button.returnKey ? juce::KeyPress (juce::KeyPress::returnKey) : juce::KeyPress());

    const auto fieldName = spec.fieldName;
    // The window is deleted after its callback has run, so the callback can still read the field.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([window, fieldName, callback] (int result) {
                                 const auto text = fieldName.isNotEmpty() ? window->getTextEditorContents (fieldName) : juce::String();
                                 if (callback)
                                     callback (result, text);
                             }),
                             true);
}
} // namespace rigforge
