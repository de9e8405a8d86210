// The settings menu's model: which items it lists, which are ticked and greyed for a few settings
// states, and what each chosen id does to a real (isolated) processor and the window's actions.

#include <gtest/gtest.h>

#include "content/parameters/ParameterIds.h"
#include "engine/RigforgeAudioProcessor.h"
#include "ui/RigforgeAudioProcessorEditor.h"
#include "ui/SettingsMenu.h"

namespace rigforge
{
namespace
{
// Searches depth first, checking each item and then its submenu before moving to the next sibling,
// and returns the first plain item with the id. Separators and submenu headers are never returned.
// Yields nullptr when no item matches.
const SettingsMenuItem* findItem (const std::vector<SettingsMenuItem>& items, int id)
{
    for (const auto& i : items)
    {
        if (i.id == id && ! i.separator && i.subItems.empty())
            return &i;
        if (auto* found = findItem (i.subItems, id))
            return found;
    }
    return nullptr;
}

// Looks only at the top level and matches the exact text, including its leading spaces. If nothing
// matches, it records a non-fatal failure and returns a static empty item, so the caller can still
// read fields.
const SettingsMenuItem& submenu (const std::vector<SettingsMenuItem>& items, const juce::String& text)
{
    for (const auto& i : items)
        if (! i.subItems.empty() && i.text == text)
            return i;
    ADD_FAILURE() << "no submenu " << text;
    static SettingsMenuItem none;
    return none;
}

TEST (SettingsMenuModel, ListsTheItemsInOrderWithSeparatorsAndSubmenus)
{
    const auto items = buildSettingsMenuItems ({});
    // A separator is written as "-", a submenu as "sub " plus its text, and any other item as its
    // id plus its text. The two leading spaces indent entries under the heading above them. That
    // gives 16 entries: 3 separators, 4 submenus and 9 plain items.
    const std::vector<juce::String> expected { "1 Show Quick Start now", "8 About Rigforge...", "-",
                                               "2 Show Quick Start on launch", "3 Enable debug logging (console)",
                                               "4 Enable amp auto-level (NAM loudness)", "sub   Input gate",
                                               "7 Enable amp NAM noise reduction", "sub   Amp noise reduction threshold", "-",
                                               "5 Audio/MIDI setup is under Options", "sub   MIDI", "sub   MIDI channel",
                                               "9   MIDI Bindings...", "-", "6 Reset user scenes to defaults..." };
    ASSERT_EQ (items.size(), expected.size());
    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto& it = items[i];
        const juce::String seen = it.separator ? juce::String ("-")
                                  : ! it.subItems.empty() ? "sub " + it.text
                                                          : juce::String (it.id) + " " + it.text;
        EXPECT_EQ (seen, expected[i]) << i;
    }
    // Item 5 only points to the Options menu for audio and MIDI setup, so it is listed greyed out
    // and cannot be chosen.
    EXPECT_FALSE (findItem (items, 5)->enabled);
    EXPECT_TRUE (findItem (items, 6)->enabled);

    const auto& gate = submenu (items, "  Input gate");
    const std::vector<juce::String> gateNames { "Off", "Light", "Medium", "Strong" };
    ASSERT_EQ (gate.subItems.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (juce::String (gate.subItems[(size_t) i].id) + gate.subItems[(size_t) i].text, juce::String (800 + i) + gateNames[(size_t) i]);

    const auto& threshold = submenu (items, "  Amp noise reduction threshold");
    ASSERT_EQ (threshold.subItems.size(), 7u);
    // Threshold ids run from 810 to 816 in 5 dB steps from -30 dB. For example, i = 3 gives id 813
    // with the text "-45 dB".
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (juce::String (threshold.subItems[(size_t) i].id) + " " + threshold.subItems[(size_t) i].text,
                   juce::String (810 + i) + " " + juce::String (-30 - 5 * i) + " dB");
}

TEST (SettingsMenuModel, TicksFollowTheFlags)
{
    // The mask covers all 16 combinations of the four flags, one bit each: quick start on launch,
    // debug logging, auto-level and noise reduction.
    for (int mask = 0; mask < 16; ++mask)
    {
        SettingsMenuState s;
        s.showQuickStartOnLaunch = (mask & 1) != 0;
        s.debugLoggingEnabled = (mask & 2) != 0;
        s.modelAutoLevelEnabled = (mask & 4) != 0;
        s.postNamExpanderEnabled = (mask & 8) != 0;
        const auto items = buildSettingsMenuItems (s);
        EXPECT_EQ (findItem (items, 2)->ticked, s.showQuickStartOnLaunch);
        EXPECT_EQ (findItem (items, 3)->ticked, s.debugLoggingEnabled);
        EXPECT_EQ (findItem (items, 4)->ticked, s.modelAutoLevelEnabled);
        EXPECT_EQ (findItem (items, 7)->ticked, s.postNamExpanderEnabled);
        // The threshold submenu follows the noise-reduction flag, while the input gate submenu
        // stays enabled in every combination.
        EXPECT_EQ (submenu (items, "  Amp noise reduction threshold").enabled, s.postNamExpanderEnabled);
        EXPECT_TRUE (submenu (items, "  Input gate").enabled);
        // One-shot commands such as Quick Start and About are never ticked, whatever the flags
        // are.
        for (int id : { 1, 8 })
            EXPECT_FALSE (findItem (items, id)->ticked);
    }
}

TEST (SettingsMenuModel, GateTicksWithin003AndThresholdTicksWithin25Db)
{
    struct GateCase { float gate; std::vector<int> ticked; };
    // Presets sit at 0, 0.1, 0.2 and 0.35, as the results test below shows, and a preset ticks
    // within 0.03 of its value. So 0.029 ticks Off and 0.12 ticks Light, while 0.05, 0.15 and 0.39
    // tick nothing.
    for (const auto& c : std::vector<GateCase> { { 0.0f, { 800 } }, { 0.029f, { 800 } }, { 0.05f, {} }, { 0.12f, { 801 } },
                                                 { 0.15f, {} }, { 0.2f, { 802 } }, { 0.33f, { 803 } }, { 0.39f, {} }, { 1.0f, {} } })
    {
        SettingsMenuState s;
        s.noiseGate = c.gate;
        const auto items = buildSettingsMenuItems (s);
        for (int id = 800; id <= 803; ++id)
            EXPECT_EQ (findItem (items, id)->ticked, std::find (c.ticked.begin(), c.ticked.end(), id) != c.ticked.end())
                << "gate " << c.gate << " id " << id;
    }
    struct ThresholdCase { float db; std::vector<int> ticked; };
    // A threshold ticks within 2.5 dB of its value, and the limit is inclusive: -37.5 dB is
    // exactly 2.5 dB from both -35 and -40, so it ticks both. Values of -63 and -20 lie outside
    // every window.
    for (const auto& c : std::vector<ThresholdCase> { { -30.0f, { 810 } }, { -32.0f, { 810 } }, { -37.5f, { 811, 812 } },
                                                      { -41.0f, { 812 } }, { -60.0f, { 816 } }, { -63.0f, {} }, { -20.0f, {} } })
    {
        SettingsMenuState s;
        s.noiseGateThresholdDb = c.db;
        const auto items = buildSettingsMenuItems (s);
        for (int id = 810; id <= 816; ++id)
            EXPECT_EQ (findItem (items, id)->ticked, std::find (c.ticked.begin(), c.ticked.end(), id) != c.ticked.end())
                << "threshold " << c.db << " id " << id;
    }
}

TEST (SettingsMenuModel, PopupMenuCarriesTheModel)
{
    SettingsMenuState s;
    s.postNamExpanderEnabled = false;
    s.debugLoggingEnabled = true;
    const auto menu = makeSettingsPopupMenu (buildSettingsMenuItems (s));
    int items = 0, separators = 0;
    // The iterator walks the top level only, so 16 entries give 3 separators and 13 items,
    // counting the 4 submenu headers.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& i = it.getItem();
        if (i.isSeparator) { ++separators; continue; }
        ++items;
        if (i.itemID == 3)
        {
            EXPECT_TRUE (i.isTicked);
        }
        if (i.itemID == 5)
        {
            EXPECT_FALSE (i.isEnabled);
        }
        // Even while disabled, the threshold header still carries its submenu.
        if (i.text == "  Amp noise reduction threshold") { EXPECT_FALSE (i.isEnabled); EXPECT_NE (i.subMenu, nullptr); }
    }
    EXPECT_EQ (separators, 3);
    EXPECT_EQ (items, 13);
}

// This fixture uses an isolated processor and counts each window action, so every test can see
// exactly which action a menu id triggered.
class SettingsMenuResults : public ::testing::Test
{
protected:
    RigforgeAudioProcessor processor { ProcessorOptions::isolated() };
    RigSettings& settings = processor.getRigState().settings;
    int quickStarts = 0, resets = 0, abouts = 0, bindingsWindows = 0;
    SettingsMenuWindowActions actions { [this] { ++quickStarts; }, [this] { ++resets; }, [this] { ++abouts; },
                                        [this] { ++bindingsWindows; } };

    // Sends the id through the same result handler the editor uses.
    void choose (int id) { applySettingsMenuResult (processor, id, actions); }
    float gate() { return processor.getParameterTree().getRawParameterValue (ParamIDs::noiseGate)->load(); }
};

TEST_F (SettingsMenuResults, WindowItemsCallTheirActionAndZeroDoesNothing)
{
    // 0 is the result of a dismissed menu and 5 is the disabled info item, so neither one may call
    // any action.
    choose (0);
    choose (5);
    EXPECT_EQ (quickStarts + resets + abouts, 0);
    choose (1);
    choose (6);
    choose (8);
    EXPECT_EQ (quickStarts, 1);
    EXPECT_EQ (resets, 1);
    EXPECT_EQ (abouts, 1);
    // The bindings window is left out of the zero sum above, so this check and the one after
    // choosing 9 show that only id 9 opens it.
    EXPECT_EQ (bindingsWindows, 0);
    choose (9);
    EXPECT_EQ (bindingsWindows, 1);
}

TEST_F (SettingsMenuResults, FlagItemsInvertTheirSetting)
{
    // Reading the state back the way the menu builds its ticks ties each setting to what the menu
    // would show.
    const auto read = [this] { return readSettingsMenuState (processor); };
    const auto before = read();
    choose (2);
    EXPECT_EQ (read().showQuickStartOnLaunch, ! before.showQuickStartOnLaunch);
    choose (3);
    EXPECT_EQ (read().debugLoggingEnabled, ! before.debugLoggingEnabled);
    EXPECT_EQ (processor.isDebugLoggingEnabled(), ! before.debugLoggingEnabled);
    choose (7);
    EXPECT_EQ (read().postNamExpanderEnabled, ! before.postNamExpanderEnabled);
    // Choosing the same item twice restores the first value, which shows the item flips the
    // setting rather than setting a fixed value.
    choose (7);
    EXPECT_EQ (read().postNamExpanderEnabled, before.postNamExpanderEnabled);
    choose (2);
    EXPECT_EQ (read().showQuickStartOnLaunch, before.showQuickStartOnLaunch);
}

TEST_F (SettingsMenuResults, AutoLevelOnRecomputesAtOnceAndOffKeepsTheStoredGain)
{
    auto& gain = processor.getRigState().assets.autoLevelGainDb;
    // Start with auto-level on and a known stored gain. Turning it off must leave the 7.5 dB
    // untouched, and turning it on must recompute the gain at once.
    settings.modelAutoLevelEnabled.store (1);
    gain.store (7.5f);
    choose (4);
    EXPECT_EQ (settings.modelAutoLevelEnabled.load(), 0);
    EXPECT_FLOAT_EQ (gain.load(), 7.5f);
    choose (4);
    EXPECT_EQ (settings.modelAutoLevelEnabled.load(), 1);
    EXPECT_FLOAT_EQ (gain.load(), 0.0f); // no model loaded: the recomputed gain is 0 dB
}

TEST_F (SettingsMenuResults, GateItemsSetTheParameterAndRequestASave)
{
    const float values[] = { 0.0f, 0.1f, 0.2f, 0.35f };
    // The order 3, 1, 2, 0 means each choice starts from a different earlier value.
    for (int i : { 3, 1, 2, 0 })
    {
        // Clearing the flag before each choice means a set flag afterwards comes from that choice.
        processor.getRigState().saveRequested.store (false);
        choose (800 + i);
        EXPECT_NEAR (gate(), values[i], 0.006f) << i; // the parameter steps by 0.01
        EXPECT_TRUE (processor.getRigState().saveRequested.load());
        // A menu rebuilt from the processor must tick the chosen preset. For example, 0.35 read
        // back within 0.006 still falls inside the 0.03 tick window.
        EXPECT_TRUE (findItem (buildSettingsMenuItems (readSettingsMenuState (processor)), 800 + i)->ticked);
    }
}

TEST_F (SettingsMenuResults, ThresholdItemsStoreTheirValue)
{
    for (int i = 0; i < 7; ++i)
    {
        choose (810 + i);
        // For example, i = 6 gives id 816 and -60 dB.
        EXPECT_FLOAT_EQ (settings.noiseGateThresholdDb.load(), -30.0f - 5.0f * (float) i);
    }
}
TEST (SettingsMenuWindow, ResultsReachTheWindow)
{
    RigforgeAudioProcessor processor { ProcessorOptions::isolated() };
    RigforgeAudioProcessorEditor editor { processor };
    std::vector<PromptContent> prompts;
    // Replacing showPrompt records the reset prompt instead of opening a dialog, which leaves the
    // scenes untouched.
    editor.showPrompt = [&prompts] (const PromptContent& prompt, PromptCallback) { prompts.push_back (prompt); };

    // Quick Start is hidden first, so that result 0 can be shown to leave it hidden and result 1
    // to show it.
    editor.setQuickStartVisible (false, false);
    editor.handleSettingsMenuResult (0);
    EXPECT_FALSE (editor.isQuickStartShown());
    editor.handleSettingsMenuResult (1);
    EXPECT_TRUE (editor.isQuickStartShown());
    EXPECT_TRUE (editor.getQuickStartCard().isVisible());

    editor.handleSettingsMenuResult (6);
    ASSERT_EQ (prompts.size(), 1u);
    EXPECT_EQ (prompts[0].title, "Reset User Scenes");

    const float before = processor.getRigState().settings.noiseGateThresholdDb.load();
    editor.handleSettingsMenuResult (816);
    // The starting value must differ from -60, otherwise the store made by id 816 could not be
    // observed.
    EXPECT_NE (before, -60.0f);
    EXPECT_FLOAT_EQ (processor.getRigState().settings.noiseGateThresholdDb.load(), -60.0f);
}
} // namespace
} // namespace rigforge
