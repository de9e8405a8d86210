/*
 * Paints the main window's background layer from a finished MainWindowLayout: the window colour,
 * the framed group boxes, and the TREMVERB box with its divider and title. The tuner dimming comes
 * last, so it covers everything painted before it.
 */
#include "ui/MainWindowPaint.h"

namespace rigforge
{
namespace
{
constexpr float kBoxRadius = 8.0f;

void paintGroupBox (juce::Graphics& g, juce::Rectangle<int> box, juce::uint32 outline)
{
    if (box.isEmpty())
        return;
    const auto area = box.toFloat();
    g.setColour (juce::Colour (MainWindowColours::groupFill));
    g.fillRoundedRectangle (area, kBoxRadius);
    g.setColour (juce::Colour (outline));
    // The outline is inset by half its 1.5-pixel stroke so it stays inside the box's bounds.
    g.drawRoundedRectangle (area.reduced (0.75f), kBoxRadius, 1.5f);
}

void paintTremverbBox (juce::Graphics& g, const MainWindowLayout& layout)
{
    const auto box = layout.tremverbBox;
    if (box.isEmpty())
        return;
    paintGroupBox (g, box, MainWindowColours::tremverbOutline);

    const auto x = (float) layout.tremverbDividerX;
    g.setColour (juce::Colour (MainWindowColours::tremverbDivider));
    // The divider runs at the x chosen by layOutTremverb, from the top of the TREM and REVERB
    // panels (22 below the box top) to 8 above the box bottom.
    g.drawLine (x, (float) box.getY() + 22.0f, x, (float) box.getBottom() - 8.0f, 1.2f);

    g.setColour (juce::Colour (MainWindowColours::tremverbTitle));
    g.setFont (juce::Font (14.0f, juce::Font::bold));
    // The title is centred in the box's top 18 pixels, above the panels.
    g.drawText ("TREMVERB", box.withHeight (juce::jmin (box.getHeight(), 18)), juce::Justification::centred, false);
}
} // namespace

void paintMainWindow (juce::Graphics& g, juce::Rectangle<int> bounds, const MainWindowLayout& layout, bool tunerOverlayShown)
{
    g.fillAll (juce::Colour (MainWindowColours::window));
    paintGroupBox (g, layout.sceneBox, MainWindowColours::sceneOutline);
    paintGroupBox (g, layout.bottomBar, MainWindowColours::bottomBarOutline);
    paintGroupBox (g, layout.irVoiceBox, MainWindowColours::irVoiceOutline);
    paintGroupBox (g, layout.voicingBox, MainWindowColours::voicingOutline);
    paintTremverbBox (g, layout);

    // The overlay's dimming lies under every child, the tuner display included.
    if (tunerOverlayShown)
    {
        g.setColour (juce::Colour (MainWindowColours::tunerDim));
        g.fillRect (bounds);
    }
}
} // namespace rigforge
