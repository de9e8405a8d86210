/*
 * Parses and checks the snapshot command's MIDI picture options, then draws one of two pictures.
 * The first is the right-click MIDI menu, painted by hand over an existing picture of the main
 * window; the second is a snapshot of a newly built bindings window. checkMidiSnapshotOptions must
 * run before drawMidiMenuOver, which dereferences the parameter's MidiTarget without checking it
 * again. The menu's items are read from the processor when it is drawn, so any bindings meant to
 * show must already be applied to the processor.
 */
#include "MidiSnapshot.h"

#include "ui/MidiBindingsWindow.h"
#include "ui/MidiLearnMenu.h"

namespace rigforge::render
{
namespace
{
/** Where JUCE opens a menu for a target component: under it, from its left edge. */
juce::Point<int> menuOrigin (juce::Component& window, juce::Component& control)
{
    // getLocalPoint converts the control's bottom-left corner from the control's own coordinates
    // into the window's, so a control nested in panels still lands in the right place.
    return window.getLocalPoint (&control, juce::Point<int> (0, control.getHeight()));
}
} // namespace

bool parseMidiSnapshotOption (const juce::String& option, Arguments& args, MidiSnapshotOptions& options)
{
    if (option == "--midi-menu")
        options.menuParameterId = args.valueFor (option);
    else if (option == "--midi-bindings")
        options.bindingsWindow = true;
    else
        return false;
    return true;
}

void checkMidiSnapshotOptions (const MidiSnapshotOptions& options, bool otherWindowWanted)
{
    // Only --midi-menu carries a value to check; --midi-bindings is a plain flag.
    if (options.wantsMenu() && ! MidiTarget::forParameterId (options.menuParameterId))
        throw ToolError ("snapshot: --midi-menu takes a parameter ID (see --help), not \"" + options.menuParameterId.toStdString()
                         + "\"");
    // Counts the pictures asked for, with otherWindowWanted standing for the caller's other
    // windows. --midi-menu with --midi-bindings gives 2 and is refused; no picture option at all
    // gives 0 and passes.
    const int pictures = (options.wantsMenu() ? 1 : 0) + (options.bindingsWindow ? 1 : 0) + (otherWindowWanted ? 1 : 0);
    if (pictures > 1)
        throw ToolError ("snapshot: --midi-menu, --midi-bindings, --search and --search-prompt draw different windows; give one of them");
}

void drawMidiMenuOver (juce::Image& windowImage, juce::Component& window, RigforgeAudioProcessor& processor,
                       const juce::String& parameterId)
{
    // The dereference relies on checkMidiSnapshotOptions having accepted this ID.
    const auto target = *MidiTarget::forParameterId (parameterId);
    auto* control = findMidiTargetControl (window, target);
    if (control == nullptr)
        throw ToolError ("snapshot: the window has no control for " + parameterId.toStdString());

    auto& lookAndFeel = window.getLookAndFeel();
    const auto items = buildMidiLearnMenuItems (readMidiLearnMenuState (processor, target));

    // The menu is sized like a popup: the widest item sets the width, the item heights add up, and
    // a border surrounds both. With items 24, 24 and 8 pixels high and a border of 4, the menu is
    // 64 pixels tall.
    const int border = lookAndFeel.getPopupMenuBorderSize();
    int width = 0, height = 0;
    std::vector<int> heights;
    for (const auto& item : items)
    {
        int w = 0, h = 0;
        lookAndFeel.getIdealPopupMenuItemSize (item.text, item.separator, -1, w, h);
        width = juce::jmax (width, w);
        heights.push_back (h);
        height += h;
    }
    const juce::Rectangle<int> menuArea (0, 0, width + 2 * border, height + 2 * border);
    auto origin = menuOrigin (window, *control);
    // Each coordinate is clamped so the whole menu stays inside the picture; in an 800-pixel-wide
    // image, a 200-pixel-wide menu starts at x 600 at most.
    origin.x = juce::jlimit (0, windowImage.getWidth() - menuArea.getWidth(), origin.x);
    origin.y = juce::jlimit (0, windowImage.getHeight() - menuArea.getHeight(), origin.y);

    juce::Graphics g (windowImage);
    // After setOrigin, all drawing is in menu coordinates, with (0, 0) at the menu's top-left
    // corner.
    g.setOrigin (origin);
    lookAndFeel.drawPopupMenuBackground (g, menuArea.getWidth(), menuArea.getHeight());
    int y = border;
    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto& item = items[i];
        // The first item as the pointer rests on it.
        lookAndFeel.drawPopupMenuItem (g, { border, y, width, heights[i] }, item.separator, item.enabled, i == 0, item.ticked,
                                       ! item.subItems.empty(), item.text, {}, nullptr, nullptr);
        // Items stack from the top border down, each taking the height it was measured with above.
        y += heights[i];
    }
}

juce::Image drawMidiBindingsWindow (RigforgeAudioProcessor& processor)
{
    const auto window = makeMidiBindingsWindow (processor);
    // Children are included, and a scale of 1 gives one image pixel per component pixel.
    return window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f);
}

juce::String midiSnapshotHelp()
{
    return "rigforge-render snapshot --out FILE.png --midi-menu ID [--midi-map CC:TARGET[:toggle] ...]\n"
           "  Draws the window with the MIDI menu that a right-click opens on the control of parameter ID\n"
           "  (Learn, Cancel, Forget with the bound CC, and Toggle on each press for switches and choices).\n"
           "rigforge-render snapshot --out FILE.png --midi-bindings [--midi-map ... --midi-channel N]\n"
           "  Draws the \"MIDI Bindings\" window that the settings menu opens, listing the bindings made by\n"
           "  --midi-map (or stored in --state) with the channel they listen on.\n";
}
} // namespace rigforge::render
