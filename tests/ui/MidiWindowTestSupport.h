#pragma once

// The main window on a processor that plays blocks, with the menus it opens captured instead of
// shown, so that tests choose items as a player would and send Control Changes through
// processBlock as a controller would.

#include <gtest/gtest.h>

#include "content/parameters/ParameterIds.h"
#include "support/ProcessorHarness.h"
#include "ui/MidiLearnMenu.h"
#include "ui/RigforgeAudioProcessorEditor.h"

namespace rigforge::test
{
inline MidiTarget target (const char* id)
{
    return *MidiTarget::forParameterId (id);
}

inline juce::String describe (const std::vector<SettingsMenuItem>& items)
{
    juce::StringArray lines;
    for (const auto& i : items)
        lines.add (i.separator ? juce::String ("-") : juce::String (i.id) + " " + i.text + (i.ticked ? " [x]" : "") + (i.enabled ? "" : " (grey)"));
    return lines.joinIntoString (" | ");
}

/** A press or release with these buttons (`mods`) on `component` at `position`. */
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods, juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &component, &component,
                             now, position, now, clicks, false);
}

/** The same at the component's centre. */
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::ModifierKeys mods, int clicks = 1)
{
    return mouseEventAt (component, component.getLocalBounds().getCentre().toFloat(), mods, clicks);
}

inline const juce::ModifierKeys kRightButton { juce::ModifierKeys::rightButtonModifier };

/** The item with this id anywhere in a menu (submenus included), or nullptr. */
inline const SettingsMenuItem* findMenuItem (const std::vector<SettingsMenuItem>& items, int id)
{
    for (const auto& i : items)
    {
        if (i.id == id && ! i.separator && i.subItems.empty())
            return &i;
        if (auto* found = findMenuItem (i.subItems, id))
            return found;
    }
    return nullptr;
}
/** The window on a processor that plays blocks, with the menus it opens captured. */
class MidiLearnWindow : public ::testing::Test
{
protected:
    MidiLearnWindow()
    {
        editor.showMenu = [this] (const std::vector<SettingsMenuItem>& items, juce::Component& at, std::function<void (int)> chosen) {
            menu = items;
            anchor = &at;
            choose = std::move (chosen);
        };
    }

    RigforgeAudioProcessor& processor() { return harness.processor(); }
    float value (const char* id) { return processor().getParameterTree().getRawParameterValue (id)->load(); }

    /** What the player's right-click delivers: the press and release to the control, and the
        press to the window's hook (JUCE hands a listener the event after the component). */
    void rightClick (juce::Component& control)
    {
        menu.clear();
        anchor = nullptr;
        control.mouseDown (mouseEvent (control, kRightButton));
        editor.getMidiLearnMouseHook().mouseDown (mouseEvent (control, kRightButton));
        control.mouseUp (mouseEvent (control, kRightButton));
    }

    const SettingsMenuItem* item (int id) const
    {
        for (const auto& i : menu)
            if (i.id == id)
                return &i;
        return nullptr;
    }

    /** Opens the control's menu and chooses `id` from it. */
    void chooseOn (juce::Component& control, int id)
    {
        rightClick (control);
        ASSERT_NE (item (id), nullptr) << describe (menu);
        ASSERT_TRUE (item (id)->enabled) << describe (menu);
        choose (id);
    }

    /** Opens the settings menu at the cog and chooses `id` from it (or from a submenu). */
    void chooseSetting (int id)
    {
        editor.showPreferencesDialog (editor.getHeaderBar().getSettingsButton());
        const auto* chosen = findMenuItem (menu, id);
        ASSERT_NE (chosen, nullptr) << id;
        ASSERT_TRUE (chosen->enabled) << chosen->text;
        choose (id);
    }
    /** The settings menu's item `id` as it shows now. */
    SettingsMenuItem settingsItem (int id)
    {
        editor.showPreferencesDialog (editor.getHeaderBar().getSettingsButton());
        const auto* found = findMenuItem (menu, id);
        return found != nullptr ? *found : SettingsMenuItem {};
    }

    /** One block carrying a Control Change, then the message thread's tick. */
    void sendCc (int controller, int v, int channel = 1)
    {
        harness.nextBlockMidi().addEvent (juce::MidiMessage::controllerEvent (channel, controller, v), 0);
        harness.playBlock (silence.data(), harness.blockSize());
        processor().runHousekeepingTick();
    }

    ProcessorHarness harness { 48000.0, 128 };
    std::vector<float> silence = std::vector<float> (128, 0.0f);
    RigforgeAudioProcessorEditor editor { harness.processor() };
    std::vector<SettingsMenuItem> menu;
    juce::Component* anchor = nullptr;
    std::function<void (int)> choose;
};


} // namespace rigforge::test
