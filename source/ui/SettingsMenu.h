#pragma once

// The settings menu behind the header bar's cog: its items are built from a plain copy of the
// settings, so that ticks and greyed entries can be checked without opening a menu, and a chosen
// item id is applied to the processor and the window here.

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "content/midi/MidiTarget.h"

class RigforgeAudioProcessor;

namespace rigforge
{
/** The settings the menu shows, read once when it opens. */
struct SettingsMenuState
{
    bool showQuickStartOnLaunch = true;
    bool debugLoggingEnabled = false;
    bool modelAutoLevelEnabled = true;
    bool postNamExpanderEnabled = true;
    float noiseGateThresholdDb = -40.0f;
    float noiseGate = 0.0f; // the `noise_gate` parameter, 0..1
    int midiChannel = 0;    // 0 Omni, 1..16
    /** The CC bound to each action (next scene, previous scene, tuner, tap tempo), if any. */
    std::array<std::optional<int>, kNumMidiActions> actionControllers {};
    /** The target waiting for a CC (an action's or a control's), if any. */
    std::optional<MidiTarget> learning;
};

/** One entry: an item (id > 0), a separator, or a submenu (non-empty `subItems`). */
struct SettingsMenuItem
{
    int id = 0;
    juce::String text;
    bool ticked = false;
    bool enabled = true;
    bool separator = false;
    std::vector<SettingsMenuItem> subItems;
};

/** An item that reports `id` when chosen: how the settings menu and the MIDI menus make theirs. */
SettingsMenuItem settingsMenuItem (int id, const juce::String& text, bool ticked = false, bool enabled = true);

namespace SettingsMenuIds
{
inline constexpr int showQuickStartNow = 1, quickStartOnLaunch = 2, debugLogging = 3, autoLevel = 4,
                     audioSetupNote = 5, resetUserScenes = 6, expander = 7, about = 8, midiBindings = 9,
                     cancelMidiLearn = 10;
inline constexpr int firstGate = 800, firstThreshold = 810;
/** One per MIDI action, in MidiAction order; the channels are Omni (850) then 1 ... 16. */
inline constexpr int firstLearnAction = 830, firstForgetAction = 840, firstMidiChannel = 850;
} // namespace SettingsMenuIds

/** The input gate's settings (`noise_gate` values) for ids 800 ... 803. */
inline constexpr float kGateMenuValues[] = { 0.0f, 0.1f, 0.2f, 0.35f };
/** The expander thresholds in dB for ids 810 ... 816. */
inline constexpr float kThresholdMenuValues[] = { -30.0f, -35.0f, -40.0f, -45.0f, -50.0f, -55.0f, -60.0f };

std::vector<SettingsMenuItem> buildSettingsMenuItems (const SettingsMenuState& state);
juce::PopupMenu makeSettingsPopupMenu (const std::vector<SettingsMenuItem>& items);

/** Reads the settings, the plain ones under the state lock. */
SettingsMenuState readSettingsMenuState (RigforgeAudioProcessor& processor);

/** What the window does for the items that open something. */
struct SettingsMenuWindowActions
{
    std::function<void()> showQuickStart, confirmResetUserScenes, showAbout, showMidiBindings;
};

/** Applies a chosen item; 0 (dismissed) and unknown ids do nothing. */
void applySettingsMenuResult (RigforgeAudioProcessor& processor, int result, const SettingsMenuWindowActions& actions);
} // namespace rigforge
