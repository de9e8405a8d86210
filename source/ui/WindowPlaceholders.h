#pragma once

// Stand-ins for the header bar and the tuner display, which are built
// separately: each holds its place in the window so the layout and the overlay logic are real.

#include <juce_gui_basics/juce_gui_basics.h>

namespace rigforge
{
/** A quiet frame, so the stand-in's place shows while the real component is missing. */
class PlaceholderComponent : public juce::Component
{
public:
    explicit PlaceholderComponent (const juce::String& placeName) { setName (placeName); }
    void paint (juce::Graphics& g) override
    {
        g.setColour (juce::Colour (0x18ffffff));
        g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (0.5f), 6.0f, 1.0f);
    }
};

class HeaderBarPlaceholder : public PlaceholderComponent
{
public:
    HeaderBarPlaceholder() : PlaceholderComponent ("HeaderBar") {}
    /** Where the header bar's information area must stop, clear of the header knobs. */
    void setInfoAreaRight (int x) noexcept { infoAreaRight = x; }
    int getInfoAreaRight() const noexcept { return infoAreaRight; }

private:
    int infoAreaRight = 0;
};

class TunerDisplayPlaceholder : public PlaceholderComponent
{
public:
    TunerDisplayPlaceholder() : PlaceholderComponent ("TunerDisplay") {}
};
} // namespace rigforge
