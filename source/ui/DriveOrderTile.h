#pragma once

// The two-choice selector for the order of the two overdrives after the boost: the upper option
// puts BB first, the lower one GOLD DRIVE first. A click selects; a drag selects nothing.

#include <juce_gui_basics/juce_gui_basics.h>

class RigforgeAudioProcessor;

namespace rigforge
{
class DriveOrderTile : public juce::Component, public juce::Timer
{
public:
    static constexpr int kPollIntervalMs = 66;

    struct Options
    {
        juce::Rectangle<int> bbFirst;   // order 0, "KAT->BB->KLON"
        juce::Rectangle<int> klonFirst; // order 1, "KAT->KLON->BB"
    };
    static Options layoutFor (int width, int height);

    explicit DriveOrderTile (RigforgeAudioProcessor& processor);

    int getShownOrder() const noexcept { return shownOrder; }
    const Options& getOptions() const noexcept { return options; }

    /** The order a release at this point selects, or -1 outside both options. */
    int orderAt (juce::Point<int> position) const noexcept;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent&) override;
    void timerCallback() override;

private:
    int readOrder() const;
    void followParameter();

    RigforgeAudioProcessor& processor;
    int shownOrder = -1;
    Options options;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DriveOrderTile)
};
} // namespace rigforge
