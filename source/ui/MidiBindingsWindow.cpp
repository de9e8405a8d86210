/*
 * Builds the MIDI Bindings list. MidiBindingsComponent keeps a copy of the bindings and channel it
 * last showed and polls the processor every 100 ms through refreshList. Only on a change does it
 * turn the bindings into rows and one Forget pill per row. RowList paints those rows inside a
 * vertical-only viewport, while the component paints the column header above it; both use
 * columnLefts so text and pills line up.
 */
#include "ui/MidiBindingsWindow.h"

#include "engine/RigforgeAudioProcessor.h"
#include "ui/MidiLearnMenu.h"
#include "ui/ThemePalette.h"
#include "ui/ToolWindow.h"

namespace rigforge
{
namespace
{
constexpr int kPadding = 16, kHeaderHeight = 34, kPillWidth = 84, kPillHeight = 24;
constexpr float kTextSize = 14.0f;
constexpr const char* kColumnNames[] = { "Control", "CC", "Channel", "Mode" };

// Actions always read as one press; a parameter reads by its toggle flag first, then by its kind
// in kParameterTable, and floating knobs follow the CC.
juce::String modeText (const MidiBinding& binding)
{
    if (! binding.target.isParameter())
        return "Each press";
    if (binding.togglesOnPress)
        return "Toggle on each press";
    switch (kParameterTable[(size_t) binding.target.parameterIndex()].value.kind)
    {
        case ParameterKind::toggle: return "On at 64 and up";
        case ParameterKind::choice: return "Choice by value";
        case ParameterKind::floating: break;
    }
    return "Follows the CC";
}
} // namespace

std::vector<MidiBindingRow> describeMidiBindings (const MidiBindings& bindings, int channel)
{
    // Channels 1 to 16 print as their number; 0 and any other value print as Omni, and every row
    // shares this text.
    const juce::String channelText = channel >= 1 && channel <= 16 ? juce::String (channel) : juce::String ("Omni");
    std::vector<MidiBindingRow> rows;
    for (const auto& binding : bindings.all())
        rows.push_back ({ binding.target, midiTargetDisplayName (binding.target), juce::String (binding.controller), channelText,
                          modeText (binding) });
    return rows;
}

/** The rows inside the viewport: painted text and a child pill per row. */
class MidiBindingsComponent::RowList : public juce::Component
{
public:
    explicit RowList (MidiBindingsComponent& ownerToUse) : owner (ownerToUse) {}

    void paint (juce::Graphics& g) override
    {
        const auto columns = columnLefts (owner.getWidth());
        g.setFont (juce::Font (kTextSize));
        for (int i = 0; i < owner.getNumRows(); ++i)
        {
            const auto& row = owner.getRow (i);
            const int y = i * kRowHeight;
            // Odd rows get the stripe, so the stripes alternate and the first row is plain.
            if (i % 2 == 1)
            {
                g.setColour (juce::Colour (kToolWindowStripe));
                g.fillRect (0, y, getWidth(), kRowHeight);
            }
            g.setColour (palette::textPrimary);
            const juce::String texts[] = { row.control, row.controller, row.channel, row.mode };
            for (size_t c = 0; c < 4; ++c)
                g.drawText (texts[c], columns[c], y, columns[c + 1] - columns[c] - 8, kRowHeight, juce::Justification::centredLeft, true);
        }
    }

private:
    MidiBindingsComponent& owner;
};

MidiBindingsComponent::MidiBindingsComponent (RigforgeAudioProcessor& processorToUse)
    : processor (processorToUse), list (std::make_unique<RowList> (*this))
{
    // The viewport does not own the list (the unique_ptr does), and only vertical scrolling is
    // offered.
    viewport.setViewedComponent (list.get(), false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);
    setSize (kWidth, kHeight);
    // Builds the first rows at once rather than after the first poll interval.
    refreshList();
    startTimer (kPollIntervalMs);
}

MidiBindingsComponent::~MidiBindingsComponent()
{
    stopTimer();
}

std::array<int, 5> MidiBindingsComponent::columnLefts (int width) noexcept
{
    // The pill column is placed from the right edge; at 640 pixels the lefts are 16, 236, 296, 376
    // and 528, which leaves the mode text 144 pixels.
    const int pill = width - kPadding - kPillWidth - 12; // room for the scroll bar
    return { kPadding, kPadding + 220, kPadding + 280, kPadding + 360, pill };
}

void MidiBindingsComponent::refreshList()
{
    const int channel = processor.getMidiChannel();
    // everShown forces the first build even when the processor's state equals the
    // default-constructed copy.
    if (everShown && channel == shownChannel && processor.getMidiBindings() == shownBindings)
        return;
    everShown = true;
    shownChannel = channel;
    shownBindings = processor.getMidiBindings();
    rebuildRows();
}

void MidiBindingsComponent::rebuildRows()
{
    rows = describeMidiBindings (shownBindings, shownChannel);
    // Clearing the OwnedArray deletes the old pills before the new ones are added to the list.
    forgetButtons.clear();
    for (const auto& row : rows)
    {
        const auto target = row.target;
        // The list follows on its next poll: rebuilding here would delete the pill while it runs.
        auto* button = forgetButtons.add (new HeaderPillButton ("Forget", juce::Colour (kToolWindowPill),
                                                                [this, target] { processor.forgetMidiCc (target); }));
        button->setTitle ("Forget " + row.control);
        list->addAndMakeVisible (button);
    }
    resized();
    repaint();
}

void MidiBindingsComponent::resized()
{
    auto area = getLocalBounds();
    area.removeFromTop (kHeaderHeight);
    viewport.setBounds (area.reduced (0, 4));
    // The list is never less than 1 pixel tall; each row is 30 high, and each pill sits 3 pixels
    // down to centre its 24-pixel height.
    list->setSize (getWidth() - viewport.getScrollBarThickness(), juce::jmax (1, (int) rows.size() * kRowHeight));
    const int pillLeft = columnLefts (getWidth())[4];
    for (int i = 0; i < forgetButtons.size(); ++i)
        forgetButtons[i]->setBounds (pillLeft, i * kRowHeight + (kRowHeight - kPillHeight) / 2, kPillWidth, kPillHeight);
}

void MidiBindingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (kBackground));
    const auto columns = columnLefts (getWidth());
    g.setFont (juce::Font (kTextSize, juce::Font::bold));
    g.setColour (palette::textMuted);
    for (size_t c = 0; c < 4; ++c)
        g.drawText (kColumnNames[c], columns[c], 0, columns[c + 1] - columns[c] - 8, kHeaderHeight, juce::Justification::centredLeft, true);
    g.setColour (palette::outline);
    g.drawHorizontalLine (kHeaderHeight - 1, (float) kPadding, (float) (getWidth() - kPadding));

    if (rows.empty())
    {
        g.setColour (palette::textMuted);
        g.setFont (juce::Font (kTextSize));
        // With no rows, the hint is drawn below the header in at most two lines.
        g.drawFittedText (kEmptyText, getLocalBounds().withTrimmedTop (kHeaderHeight).reduced (kPadding), juce::Justification::centredTop, 2);
    }
}

std::unique_ptr<juce::DocumentWindow> makeMidiBindingsWindow (RigforgeAudioProcessor& processor)
{
    auto window = std::make_unique<ToolWindow> ("MIDI Bindings", juce::Colour (MidiBindingsComponent::kBackground),
                                                new MidiBindingsComponent (processor));
    window->setResizable (false, false);
    return window;
}

void placeMidiBindingsWindow (juce::DocumentWindow& window, juce::Component* mainWindow)
{
    // Refreshing before showing makes a reopened window current at once; a window whose content is
    // another type is shown unchanged.
    if (auto* list = dynamic_cast<MidiBindingsComponent*> (window.getContentComponent()))
        list->refreshList();
    showToolWindow (window, mainWindow);
}
} // namespace rigforge
