// The rename, delete and reset-user-scenes prompts as data: their titles, texts, icons, fields
// and buttons, and which selections open them.

#include <gtest/gtest.h>

#include "ui/ScenePrompts.h"

namespace rigforge
{
namespace
{
// Scene indices 7 to 14 map to user slots 0 to 7, so a slot is the scene minus 7. Every other
// index, including -1 and 15 just past the range, maps to -1. Rename ignores the data flag, while
// delete also needs the slot to hold data: scene 7 without data renames slot 0 but deletes
// nothing.
TEST (ScenePrompts, RenameAndDeleteOpenOnlyForTheirUserSlots)
{
    struct Case { int scene; bool hasData; int renameSlot, deleteSlot; };
    const Case cases[] = { { 0, false, -1, -1 }, { 6, true, -1, -1 }, { 7, false, 0, -1 }, { 7, true, 0, 0 },
                           { 14, true, 7, 7 }, { 15, true, -1, -1 }, { -1, true, -1, -1 } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (slotToRename (c.scene), c.renameSlot) << c.scene;
        EXPECT_EQ (slotToDelete (c.scene, c.hasData), c.deleteSlot) << c.scene;
    }
}

TEST (ScenePrompts, EachPromptHasItsTitleTextIconFieldAndButtons)
{
    const auto rename = renamePrompt ("My Scene");
    EXPECT_EQ (rename.title, "Rename Scene");
    EXPECT_EQ (rename.message, "Enter a scene name");
    EXPECT_EQ (rename.icon, juce::MessageBoxIconType::NoIcon);
    EXPECT_EQ (rename.fieldName, "name");
    EXPECT_EQ (rename.fieldLabel, "Name");
    EXPECT_EQ (rename.fieldText, "My Scene");

    // The delete prompt has no text field, and its empty field name is what marks that.
    const auto del = deletePrompt();
    EXPECT_EQ (del.title, "Delete Scene");
    EXPECT_EQ (del.message, "Delete this user scene?");
    EXPECT_EQ (del.icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_TRUE (del.fieldName.isEmpty());

    const auto reset = resetUserScenesPrompt();
    EXPECT_EQ (reset.title, "Reset User Scenes");
    EXPECT_EQ (reset.message, "This will clear all 8 user scene slots and cannot be undone.");

    // Each prompt is paired with the label of its confirm button, because the loop checks all
    // three prompts in the same way.
    struct Buttons { const PromptContent* prompt; const char* confirm; };
    for (const auto& b : { Buttons { &rename, "Save" }, Buttons { &del, "Delete" }, Buttons { &reset, "Reset" } })
    {
        // The trace tags any failure inside the loop with the prompt's title, so the failing
        // prompt can be identified.
        SCOPED_TRACE (b.prompt->title);
        ASSERT_EQ (b.prompt->buttons.size(), 2u);
        int confirms = 0;
        for (const auto& button : b.prompt->buttons)
        {
            // Any button that is not the confirm button must be Cancel. Confirm returns 1 and
            // answers the Return key; Cancel returns 0 and does not.
            if (button.text == b.confirm)
            {
                ++confirms;
                EXPECT_EQ (button.result, 1);
                EXPECT_TRUE (button.returnKey);
            }
            else
            {
                EXPECT_EQ (button.text, "Cancel");
                EXPECT_EQ (button.result, 0);
                EXPECT_FALSE (button.returnKey);
            }
        }
        // Counting confirm buttons catches a prompt that lists its confirm button twice instead of
        // one confirm button and one Cancel.
        EXPECT_EQ (confirms, 1);
    }
}
} // namespace
} // namespace rigforge
