#pragma once

// What `snapshot` draws of MIDI learn: the main window with a control's MIDI menu open on it
// (--midi-menu ID), or the "MIDI Bindings" window (--midi-bindings). The bindings come from the
// whole-rig options (--midi-map, --midi-channel, --state), as a player's learned ones would.

#include "RenderTool.h"
#include "engine/RigforgeAudioProcessor.h"

namespace rigforge::render
{
struct MidiSnapshotOptions
{
    juce::String menuParameterId; // --midi-menu
    bool bindingsWindow = false;  // --midi-bindings

    bool wantsMenu() const noexcept { return menuParameterId.isNotEmpty(); }
};

/** Takes `option` (and its value) when it is one of the MIDI snapshot options. */
bool parseMidiSnapshotOption (const juce::String& option, Arguments& args, MidiSnapshotOptions& options);

/** Checks the options: a known parameter ID, and one picture at a time; a ToolError otherwise. */
void checkMidiSnapshotOptions (const MidiSnapshotOptions& options, bool otherWindowWanted);

/** Paints the control's MIDI menu, as a right-click opens it, over the window's picture. */
void drawMidiMenuOver (juce::Image& windowImage, juce::Component& window, RigforgeAudioProcessor& processor,
                       const juce::String& parameterId);

/** The "MIDI Bindings" window, title bar included, at 1:1 pixels. */
juce::Image drawMidiBindingsWindow (RigforgeAudioProcessor& processor);

juce::String midiSnapshotHelp();
} // namespace rigforge::render
