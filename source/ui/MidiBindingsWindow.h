#pragma once

// The "MIDI Bindings" window: every binding the player made (control, CC, channel, mode) with a
// "Forget" pill each. Learn completes on the audio thread, so the list polls the processor on a
// timer, as the window's other panels do, and rebuilds its rows only when the bindings or the
// channel changed.

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "content/midi/MidiBindings.h"
#include "ui/HeaderPillButton.h"
#include "ui/ToolWindow.h"

class RigforgeAudioProcessor;

namespace rigforge
{
/** One line of the list as the player reads it. */
struct MidiBindingRow
{
    MidiTarget target = MidiTarget::parameter (0);
    juce::String control, controller, channel, mode;
};

/** The rows for these bindings, in the order they were made; `channel` is the "MIDI channel"
    setting (0 Omni), which every binding listens on. */
std::vector<MidiBindingRow> describeMidiBindings (const MidiBindings& bindings, int channel);

class MidiBindingsComponent : public juce::Component, private juce::Timer
{
public:
    static constexpr int kWidth = 640, kHeight = 420;
    static constexpr int kRowHeight = 30, kPollIntervalMs = 100;
    static constexpr juce::uint32 kBackground = kToolWindowBackground;
    static constexpr const char* kEmptyText = "No MIDI bindings yet. Right-click a control and choose \"Learn MIDI CC\".";

    explicit MidiBindingsComponent (RigforgeAudioProcessor& processor);
    ~MidiBindingsComponent() override;

    /** Reads the processor's bindings and channel; rebuilds the rows when they changed. */
    void refreshList();

    int getNumRows() const noexcept { return (int) rows.size(); }
    const MidiBindingRow& getRow (int index) const { return rows[(size_t) index]; }
    HeaderPillButton& getForgetButton (int index) { return *forgetButtons[index]; }
    /** The column lefts of control, CC, channel, mode and the pill, for painting and tests. */
    static std::array<int, 5> columnLefts (int width) noexcept;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    class RowList;

    void timerCallback() override { refreshList(); }
    void rebuildRows();

    RigforgeAudioProcessor& processor;
    MidiBindings shownBindings;
    int shownChannel = -1;
    bool everShown = false;
    std::vector<MidiBindingRow> rows;
    juce::OwnedArray<HeaderPillButton> forgetButtons;
    std::unique_ptr<RowList> list;
    juce::Viewport viewport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiBindingsComponent)
};

/** The window holding the list; closing it hides it. It joins the desktop when shown, if there
    is one, so that tests and the snapshot tool can build it without a display. */
std::unique_ptr<juce::DocumentWindow> makeMidiBindingsWindow (RigforgeAudioProcessor& processor);
/** Shows the window centred on `mainWindow`'s top-level window and brings it to the front. */
void placeMidiBindingsWindow (juce::DocumentWindow& window, juce::Component* mainWindow);
} // namespace rigforge
