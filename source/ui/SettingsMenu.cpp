/*
 * Builds the settings menu as a tree of SettingsMenuItem values from a SettingsMenuState snapshot,
 * turns that tree into a juce::PopupMenu, and applies the chosen id to the processor. The sequence
 * is readSettingsMenuState, buildSettingsMenuItems, show the menu, then applySettingsMenuResult
 * with the chosen id. Items that open windows or prompts call the functions in
 * SettingsMenuWindowActions instead of acting here.
 */
#include "ui/SettingsMenu.h"

#include <cmath>

#include "content/parameters/ParameterIds.h"
#include "engine/RigforgeAudioProcessor.h"
#include "ui/MidiLearnMenu.h"

namespace rigforge
{
namespace
{
// A gate entry is ticked when the current gate lies within 0.03 of its value, and a threshold
// entry when within 2.5 dB, so a value set elsewhere near an entry still ticks it.
constexpr float kGateTickTolerance = 0.03f;
constexpr float kThresholdTickToleranceDb = 2.5f;
constexpr const char* kGateNames[] = { "Off", "Light", "Medium", "Strong" };

SettingsMenuItem separator()
{
    SettingsMenuItem i;
    i.separator = true;
    return i;
}

SettingsMenuItem gateSubmenu (float gate)
{
    // Submenu headers carry id 0; makeSettingsPopupMenu shows them as submenus and never uses that
    // id.
    auto sub = settingsMenuItem (0, "  Input gate");
    for (int i = 0; i < 4; ++i)
        sub.subItems.push_back (settingsMenuItem (SettingsMenuIds::firstGate + i, kGateNames[i],
                                      std::abs (gate - kGateMenuValues[i]) <= kGateTickTolerance));
    return sub;
}

SettingsMenuItem thresholdSubmenu (float thresholdDb, bool enabled)
{
    auto sub = settingsMenuItem (0, "  Amp noise reduction threshold", false, enabled);
    for (int i = 0; i < 7; ++i)
    {
        const float value = kThresholdMenuValues[i];
        // The label truncates the value to whole dB.
        sub.subItems.push_back (settingsMenuItem (SettingsMenuIds::firstThreshold + i, juce::String ((int) value) + " dB",
                                      std::abs (thresholdDb - value) <= kThresholdTickToleranceDb));
    }
    return sub;
}

/** Learning and forgetting the footswitch actions, which have no control of their own. */
SettingsMenuItem midiActionsSubmenu (const SettingsMenuState& s)
{
    using namespace SettingsMenuIds;
    auto sub = settingsMenuItem (0, "  MIDI");
    for (int i = 0; i < kNumMidiActions; ++i)
    {
        const auto target = MidiTarget::action ((MidiAction) i);
        // Ticks the action being learnt. Cancel is enabled only while some learn is pending.
        sub.subItems.push_back (settingsMenuItem (firstLearnAction + i, "Learn " + midiTargetDisplayName (target), s.learning == std::optional<MidiTarget> (target)));
    }
    sub.subItems.push_back (settingsMenuItem (cancelMidiLearn, "Cancel MIDI Learn", false, s.learning.has_value()));
    sub.subItems.push_back (separator());
    for (int i = 0; i < kNumMidiActions; ++i)
    {
        const auto& controller = s.actionControllers[(size_t) i];
        auto text = "Forget " + midiTargetDisplayName (MidiTarget::action ((MidiAction) i));
        // A bound action shows its controller as a suffix such as (CC 64); an unbound one is
        // disabled.
        if (controller)
            text << " (CC " << *controller << ")";
        sub.subItems.push_back (settingsMenuItem (firstForgetAction + i, text, false, controller.has_value()));
    }
    return sub;
}

SettingsMenuItem midiChannelSubmenu (int channel)
{
    auto sub = settingsMenuItem (0, "  MIDI channel");
    // Seventeen entries: 0 is Omni and 1 to 16 are the channels, each with id firstMidiChannel
    // plus the channel.
    for (int c = 0; c <= 16; ++c)
        sub.subItems.push_back (settingsMenuItem (SettingsMenuIds::firstMidiChannel + c, c == 0 ? juce::String ("Omni") : juce::String (c), c == channel));
    return sub;
}

void invertUnderLock (RigState& state, bool RigSettings::*flag)
{
    // Flips a plain bool member through a pointer-to-member while holding stateLock, the same lock
    // readSettingsMenuState takes to read it.
    const StateLock::ScopedLockType lock (state.stateLock);
    state.settings.*flag = ! (state.settings.*flag);
}
} // namespace

SettingsMenuItem settingsMenuItem (int id, const juce::String& text, bool ticked, bool enabled)
{
    SettingsMenuItem entry;
    entry.id = id;
    entry.text = text;
    entry.ticked = ticked;
    entry.enabled = enabled;
    return entry;
}

std::vector<SettingsMenuItem> buildSettingsMenuItems (const SettingsMenuState& s)
{
    using namespace SettingsMenuIds;
    // The setup note is a disabled text line, and the threshold submenu is greyed out while noise
    // reduction is off.
    return { settingsMenuItem (showQuickStartNow, "Show Quick Start now"),
             settingsMenuItem (about, "About Rigforge..."),
             separator(),
             settingsMenuItem (quickStartOnLaunch, "Show Quick Start on launch", s.showQuickStartOnLaunch),
             settingsMenuItem (debugLogging, "Enable debug logging (console)", s.debugLoggingEnabled),
             settingsMenuItem (autoLevel, "Enable amp auto-level (NAM loudness)", s.modelAutoLevelEnabled),
             gateSubmenu (s.noiseGate),
             settingsMenuItem (expander, "Enable amp NAM noise reduction", s.postNamExpanderEnabled),
             thresholdSubmenu (s.noiseGateThresholdDb, s.postNamExpanderEnabled),
             separator(),
             settingsMenuItem (audioSetupNote, "Audio/MIDI setup is under Options", false, false),
             midiActionsSubmenu (s),
             midiChannelSubmenu (s.midiChannel),
             settingsMenuItem (midiBindings, "  MIDI Bindings..."),
             separator(),
             settingsMenuItem (resetUserScenes, "Reset user scenes to defaults...") };
}

juce::PopupMenu makeSettingsPopupMenu (const std::vector<SettingsMenuItem>& items)
{
    juce::PopupMenu menu;
    for (const auto& i : items)
    {
        // Separators are checked first. An item with sub-items becomes a recursively built submenu
        // whose id is ignored; any other item becomes a plain entry.
        if (i.separator)
            menu.addSeparator();
        else if (! i.subItems.empty())
            menu.addSubMenu (i.text, makeSettingsPopupMenu (i.subItems), i.enabled);
        else
            menu.addItem (i.id, i.text, i.enabled, i.ticked);
    }
    return menu;
}

SettingsMenuState readSettingsMenuState (RigforgeAudioProcessor& processor)
{
    auto& state = processor.getRigState();
    SettingsMenuState s;
    {
        // These two plain bools are read under stateLock; the atomics below are read without it.
        const StateLock::ScopedLockType lock (state.stateLock);
        s.showQuickStartOnLaunch = state.settings.showQuickStartOnLaunch;
        s.debugLoggingEnabled = state.settings.debugLoggingEnabled;
    }
    s.modelAutoLevelEnabled = state.settings.modelAutoLevelEnabled.load() != 0;
    s.postNamExpanderEnabled = state.settings.postNamExpanderEnabled.load() != 0;
    s.noiseGateThresholdDb = state.settings.noiseGateThresholdDb.load();
    // The gate is clamped to 0..1; without the parameter the snapshot keeps its default.
    if (auto* gate = processor.getParameterTree().getRawParameterValue (ParamIDs::noiseGate))
        s.noiseGate = juce::jlimit (0.0f, 1.0f, gate->load());
    s.midiChannel = processor.getMidiChannel();
    s.learning = processor.getMidiLearnTarget();
    // Actions with no binding leave their controller empty, which disables their Forget entry.
    for (int i = 0; i < kNumMidiActions; ++i)
        if (const auto binding = processor.getMidiBindings().find (MidiTarget::action ((MidiAction) i)))
            s.actionControllers[(size_t) i] = binding->controller;
    return s;
}

void applySettingsMenuResult (RigforgeAudioProcessor& processor, int result, const SettingsMenuWindowActions& actions)
{
    using namespace SettingsMenuIds;
    auto& state = processor.getRigState();
    auto& settings = state.settings;
    // Skips actions the caller left empty.
    auto run = [] (const std::function<void()>& f) { if (f) f(); };

    // Ranged ids are tested before the switch; firstGate + 2 sets the gate to kGateMenuValues[2],
    // the Medium entry.
    if (result >= firstGate && result < firstGate + 4)
    {
        processor.setParameterValue (ParamIDs::noiseGate, kGateMenuValues[result - firstGate]);
        // Only the gate choice asks for the state to be saved.
        state.saveRequested.store (true);
        return;
    }
    if (result >= firstLearnAction && result < firstLearnAction + kNumMidiActions)
    {
        processor.learnMidiCc (MidiTarget::action ((MidiAction) (result - firstLearnAction)));
        return;
    }
    if (result >= firstForgetAction && result < firstForgetAction + kNumMidiActions)
    {
        processor.forgetMidiCc (MidiTarget::action ((MidiAction) (result - firstForgetAction)));
        return;
    }
    // The upper bound is inclusive because there are 17 channel entries.
    if (result >= firstMidiChannel && result <= firstMidiChannel + 16)
    {
        processor.setMidiChannel (result - firstMidiChannel);
        return;
    }
    if (result >= firstThreshold && result < firstThreshold + 7)
    {
        // A stored threshold is capped at -30 dB.
        settings.noiseGateThresholdDb.store (juce::jmin (-30.0f, kThresholdMenuValues[result - firstThreshold]));
        return;
    }
    switch (result)
    {
        case showQuickStartNow: run (actions.showQuickStart); break;
        case quickStartOnLaunch: invertUnderLock (state, &RigSettings::showQuickStartOnLaunch); break;
        case debugLogging: settings.debugLoggingEnabled = ! settings.debugLoggingEnabled.load(); break;
        case autoLevel:
            // Turning it on takes effect at once; turning it off keeps the stored gain.
            if (settings.modelAutoLevelEnabled.exchange (settings.modelAutoLevelEnabled.load() != 0 ? 0 : 1) == 0)
                processor.rerunAutoLevel();
            break;
        case expander:
            // The expander is reset only when it was on and has just been turned off.
            if (settings.postNamExpanderEnabled.exchange (settings.postNamExpanderEnabled.load() != 0 ? 0 : 1) != 0)
                processor.resetPostAmpExpander();
            break;
        case resetUserScenes: run (actions.confirmResetUserScenes); break;
        case about: run (actions.showAbout); break;
        case midiBindings: run (actions.showMidiBindings); break;
        case cancelMidiLearn: processor.cancelMidiLearn(); break;
        // Id 0 (dismissed) and any other unmatched id do nothing.
        default: break;
    }
}
} // namespace rigforge
