/*
 * Draws a tile of two stacked options that choose the drive-order parameter, 0 for the upper
 * option and 1 for the lower, and sets the parameter on click. A timer polls the parameter, and
 * shownOrder caches the last value read so paint can highlight the selected option. resized
 * recomputes both option rectangles with layoutFor, and paint and orderAt both depend on them.
 */
#include "ui/DriveOrderTile.h"

#include "content/parameters/ParameterIds.h"
#include "engine/RigforgeAudioProcessor.h"

namespace rigforge
{
namespace
{
constexpr int kInset = 6;
constexpr int kOptionGap = 6;

constexpr float kTileRadius = 8.0f;
const juce::Colour kTileFill { 0xff1a1e2a };
const juce::Colour kTileOutline { 0xcc505a6e };
constexpr float kTileOutlineWidth = 1.5f;

constexpr float kOptionRadius = 6.0f;
const juce::Colour kOptionFillSelected { 0xe6374666 };
const juce::Colour kOptionFill { 0xf2141822 };
const juce::Colour kOptionOutlineSelected { 0xe6505a6e };
const juce::Colour kOptionOutline { 0x99505a6e };
const juce::Colour kOptionTextSelected { 0xffecf2fc };
const juce::Colour kOptionText { 0xffbac6dc };
constexpr float kOptionFontHeight = 10.0f;
} // namespace

DriveOrderTile::Options DriveOrderTile::layoutFor (int width, int height)
{
    // A 4 px margin at the top and bottom leaves a, and each option gets half of a minus the gap.
    // At height 60 and width 100: a is 52, half is 23, and the options are {6, 4, 88, 23} and {6,
    // 33, 88, 23}.
    const int a = juce::jmax (0, height - 8);
    const int half = (a - kOptionGap) / 2;
    const int optionWidth = juce::jmax (0, width - 2 * kInset);
    // The clamps handle short tiles: at height 10, a is 2 and half is −2, so both options come out
    // 0 high and paint skips them.
    const int first = juce::jmax (0, juce::jmin (a, half));
    const int gap = juce::jmin (a - first, kOptionGap);
    const int second = juce::jmax (0, juce::jmin (a - first - gap, half));
    return { { kInset, 4, optionWidth, first }, { kInset, 4 + first + gap, optionWidth, second } };
}

DriveOrderTile::DriveOrderTile (RigforgeAudioProcessor& processorToUse)
    : processor (processorToUse)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    shownOrder = readOrder();
    startTimer (kPollIntervalMs);
}

int DriveOrderTile::readOrder() const
{
    const auto* value = processor.getParameterTree().getRawParameterValue (ParamIDs::driveOrder);
    // A missing parameter reads as order 0, and the stored float is rounded to the nearest whole
    // order.
    return value != nullptr ? juce::roundToInt (value->load()) : 0;
}

void DriveOrderTile::followParameter()
{
    const int order = readOrder();
    // Repaints only when the order changes, so polling costs no drawing while the value stays put.
    if (order != shownOrder)
    {
        shownOrder = order;
        repaint();
    }
}

int DriveOrderTile::orderAt (juce::Point<int> position) const noexcept
{
    if (options.bbFirst.contains (position))
        return 0;
    if (options.klonFirst.contains (position))
        return 1;
    // Clicks in the margins or in the gap between the options choose nothing.
    return -1;
}

void DriveOrderTile::mouseUp (const juce::MouseEvent& event)
{
    // A right-click opens the window's MIDI menu instead.
    if (event.mouseWasDraggedSinceMouseDown() || event.mods.isPopupMenu())
        return;
    const int order = orderAt (event.getPosition());
    if (order < 0)
        return;
    // followParameter re-reads the parameter straight away, so the highlight can change without
    // waiting for the next timer tick.
    processor.setParameterValue (ParamIDs::driveOrder, (float) order);
    followParameter();
}

void DriveOrderTile::timerCallback()
{
    followParameter();
}

void DriveOrderTile::resized()
{
    options = layoutFor (getWidth(), getHeight());
}

void DriveOrderTile::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (kTileFill);
    g.fillRoundedRectangle (bounds, kTileRadius);
    g.setColour (kTileOutline);
    // The stroke is inset by half its width so all 1.5 px stay inside the component.
    g.drawRoundedRectangle (bounds.reduced (kTileOutlineWidth * 0.5f), kTileRadius, kTileOutlineWidth);

    const auto drawOption = [&] (juce::Rectangle<int> rect, int order, const char* label)
    {
        // A rectangle is empty when layoutFor had no room, and such an option is not drawn at all.
        if (rect.isEmpty())
            return;
        const bool selected = order == shownOrder;
        const auto area = rect.toFloat();
        g.setColour (selected ? kOptionFillSelected : kOptionFill);
        g.fillRoundedRectangle (area, kOptionRadius);
        g.setColour (selected ? kOptionOutlineSelected : kOptionOutline);
        g.drawRoundedRectangle (area.reduced (0.5f), kOptionRadius, 1.0f);
        g.setColour (selected ? kOptionTextSelected : kOptionText);
        g.setFont (juce::Font (kOptionFontHeight, juce::Font::bold));
        g.drawText (label, rect.reduced (2, 0), juce::Justification::centred, false);
    };
    drawOption (options.bbFirst, 0, "BB>KL");
    drawOption (options.klonFirst, 1, "KL>BB");
}
} // namespace rigforge
