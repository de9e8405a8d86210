#pragma once

// A JUCE control that leaves right-clicks to the window's MIDI menu (see MidiLearnMenu).

#include <juce_gui_basics/juce_gui_basics.h>

namespace rigforge
{
/** A control that leaves right-clicks to the MIDI menu: a slider would start a drag (or jump, a
    fader) and a button would click. */
template <typename Control>
class IgnoresPopupClicks : public Control
{
public:
    using Control::Control;

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (! e.mods.isPopupMenu())
            Control::mouseDown (e);
    }
    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (! e.mods.isPopupMenu())
            Control::mouseDrag (e);
    }
    void mouseUp (const juce::MouseEvent& e) override
    {
        if (! e.mods.isPopupMenu())
            Control::mouseUp (e);
    }
    void mouseDoubleClick (const juce::MouseEvent& e) override
    {
        if (! e.mods.isPopupMenu())
            Control::mouseDoubleClick (e);
    }
};
} // namespace rigforge
