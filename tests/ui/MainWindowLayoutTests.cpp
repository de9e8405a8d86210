// Where the main window puts everything at its fixed 965 x 790 size, read from the bounds of a
// real window's children, and the pure layout rules at other sizes.

#include <functional>

#include <gtest/gtest.h>

#include "engine/RigforgeAudioProcessor.h"
#include "ui/MainWindowLayout.h"
#include "ui/RigforgeAudioProcessorEditor.h"

namespace rigforge
{
namespace
{
using Rect = juce::Rectangle<int>;
using Editor = RigforgeAudioProcessorEditor;
using L = MainWindowLayout;

// One row of a placement table: a label printed on failure, how to read the part's bounds from the
// editor, and the bounds expected.
struct Placement
{
    const char* what;
    std::function<Rect (Editor&)> bounds;
    Rect expected;
};

// The bounds are in the parent's coordinates, which here is mostly the editor itself.
Rect of (juce::Component& c) { return c.getBounds(); }

class MainWindowLayoutTest : public ::testing::Test
{
protected:
    // Members initialise in declaration order, so the processor exists before the editor that is
    // built on it.
    RigforgeAudioProcessor processor { ProcessorOptions::isolated() };
    Editor editor { processor };

    // Each row is checked on its own with EXPECT, so one wrong placement still lets the rest of
    // the table report.
    void expectAll (const std::vector<Placement>& table)
    {
        for (const auto& row : table)
            EXPECT_EQ (row.bounds (editor), row.expected) << row.what;
    }
};

TEST_F (MainWindowLayoutTest, WindowIsFixedAt965By790)
{
    EXPECT_EQ (editor.getWidth(), 965);
    EXPECT_EQ (editor.getHeight(), 790);
    EXPECT_FALSE (editor.isResizable());
    // The header bar starts at x 16 and ends at 949, which is 16 short of the 965-pixel width.
    EXPECT_EQ (editor.getHeaderBar().getBounds(), Rect (16, 14, 933, 122));
    EXPECT_EQ (editor.getHeaderBar().getInfoAreaRight(), 631);
}

TEST_F (MainWindowLayoutTest, HeaderKnobsAndTheirLabels)
{
    // The knobs are 54 wide on a 64-pixel pitch, leaving 10-pixel gaps. In each column the name
    // label ends at y 32, the knob spans 36 to 90 and the value label starts at 92.
    const int xs[] = { 657, 721, 785, 849 };
    for (int i = 0; i < 4; ++i)
    {
        auto& knob = editor.getHeaderKnob ((L::HeaderKnobIndex) i);
        EXPECT_EQ (of (knob.getNameLabel()), Rect (xs[i], 16, 54, 16)) << i;
        EXPECT_EQ (of (knob.getKnob()), Rect (xs[i], 36, 54, 54)) << i;
        EXPECT_EQ (of (knob.getValueLabel()), Rect (xs[i], 92, 54, 16)) << i;
    }
}

TEST_F (MainWindowLayoutTest, RowOneBoxesAndTheirContents)
{
    const auto& layout = editor.getLayout();
    // The scene box, EQ panel, IR-voice box and voicing box sit 14 pixels apart: 216 to 230, 652
    // to 666 and 768 to 782.
    EXPECT_EQ (layout.sceneBox, Rect (14, 144, 202, 202));
    EXPECT_EQ (layout.irVoiceBox, Rect (666, 144, 102, 202));
    EXPECT_EQ (layout.voicingBox, Rect (782, 144, 142, 202));
    // The voice pills are inset 4 pixels in the IR-voice box (666 + 4, 102 - 8) on a 30-pixel
    // pitch. The voicing knob is centred in its box: 782 + 142 / 2 = 853 = 811 + 84 / 2.
    expectAll ({
        { "scene panel", [] (Editor& e) { return of (e.getScenePanel()); }, { 14, 144, 202, 202 } },
        { "EQ panel", [] (Editor& e) { return of (e.getEqPanel()); }, { 230, 144, 422, 202 } },
        { "IR VOICE", [] (Editor& e) { return of (e.getVoicingControls().getIrVoiceLabel()); }, { 670, 152, 94, 18 } },
        { "Flat", [] (Editor& e) { return of (e.getVoicingControls().getVoicePill (0)); }, { 670, 197, 94, 24 } },
        { "1x12", [] (Editor& e) { return of (e.getVoicingControls().getVoicePill (1)); }, { 670, 227, 94, 24 } },
        { "2x12", [] (Editor& e) { return of (e.getVoicingControls().getVoicePill (2)); }, { 670, 257, 94, 24 } },
        { "4x12", [] (Editor& e) { return of (e.getVoicingControls().getVoicePill (3)); }, { 670, 287, 94, 24 } },
        { "VOICING", [] (Editor& e) { return of (e.getVoicingControls().getVoicingLabel()); }, { 790, 152, 126, 18 } },
        { "SWEETEN", [] (Editor& e) { return of (e.getVoicingControls().getSweetenLabel()); }, { 790, 172, 126, 14 } },
        { "voicing knob", [] (Editor& e) { return of (e.getVoicingControls().getVoicingKnob()); }, { 811, 205, 84, 84 } },
        { "DEEP", [] (Editor& e) { return of (e.getVoicingControls().getDeepPill()); }, { 790, 310, 60, 28 } },
        { "BRIGHT", [] (Editor& e) { return of (e.getVoicingControls().getBrightPill()); }, { 856, 310, 60, 28 } },
    });
}

TEST_F (MainWindowLayoutTest, PedalRowsTremverbAndBottomPills)
{
    const auto pedal = [] (L::PedalIndex index) { return [index] (Editor& e) { return of (e.getPedalPanel (index)); }; };
    // Pedals in a row are 14 pixels apart and 182 high. TREM and REVERB sit inside the TREMVERB
    // box, and the bottom pills sit 4 pixels inside the bar with 10-pixel gaps between them.
    expectAll ({
        { "COMP", pedal (L::comp), { 14, 360, 222, 182 } },
        { "BOOST", pedal (L::boost), { 250, 360, 142, 182 } },
        { "BB", pedal (L::bb), { 406, 360, 222, 182 } },
        { "GOLD DRIVE", pedal (L::goldDrive), { 642, 360, 222, 182 } },
        { "drive order", [] (Editor& e) { return of (e.getDriveOrderTile()); }, { 875, 360, 76, 182 } },
        { "CHORUS", pedal (L::chorus), { 14, 556, 142, 182 } },
        { "DELAY", pedal (L::delay), { 170, 556, 212, 182 } },
        { "TREM", pedal (L::trem), { 402, 578, 219, 154 } },
        { "REVERB", pedal (L::reverb), { 625, 578, 320, 154 } },
        { "TUNER", [] (Editor& e) { return of (e.getTunerPill()); }, { 324, 750, 92, 26 } },
        { "STEREO", [] (Editor& e) { return of (e.getStereoPill()); }, { 426, 750, 102, 26 } },
        { "PHONES", [] (Editor& e) { return of (e.getPhonesPill()); }, { 538, 750, 102, 26 } },
    });
    // The box runs from 396 to 951. TREM is 219 wide from 402, so the divider is at 396 + 219 + 8
    // = 623.
    EXPECT_EQ (editor.getLayout().tremverbBox, Rect (396, 556, 555, 182));
    EXPECT_EQ (editor.getLayout().tremverbDividerX, 623);
    EXPECT_EQ (editor.getLayout().bottomBar, Rect (14, 746, 937, 34));

    // The pedals' titles, in the order the layout names them.
    const char* titles[] = { "COMP", "BOOST", "BB", "GOLD DRIVE", "CHORUS", "DELAY", "TREM", "REVERB" };
    // Not every switch id matches its pedal's title, so each panel is checked against its own id
    // in PedalIndex order 0 to 7.
    const char* switches[] = { "comp_on", "katana_on", "bb_on", "klon_on", "chorus_on", "aqua_on", "vidov_trem_on", "vidov_reverb_on" };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (editor.getPedalPanel ((L::PedalIndex) i).getStompButton().getSwitchParameterId(), juce::String (switches[i])) << titles[i];
}

TEST_F (MainWindowLayoutTest, QuickStartCardParts)
{
    editor.setQuickStartVisible (true, false);
    // The card's numbers follow from a 16-pixel body line: t = ceil (5 * 16 + 26) = 106.
    ASSERT_FLOAT_EQ (QuickStartBodyComponent::bodyFont().getHeight(), 16.0f);
    // Title and body start 42 in from the card's left edge. The body starts 8 below the title and
    // ends at 330. The buttons sit 16 below it, with Open Settings ending at the body's right
    // edge, 692.
    expectAll ({
        { "card", [] (Editor& e) { return of (e.getQuickStartCard()); }, { 242, 152, 480, 252 } },
        { "title", [] (Editor& e) { return of (e.getQuickStartTitle()); }, { 284, 182, 320, 34 } },
        { "close", [] (Editor& e) { return of (e.getQuickStartClose()); }, { 656, 182, 36, 34 } },
        { "body", [] (Editor& e) { return of (e.getQuickStartBody()); }, { 284, 224, 408, 106 } },
        { "Manual", [] (Editor& e) { return of (e.getManualButton()); }, { 284, 346, 110, 28 } },
        { "Open Settings", [] (Editor& e) { return of (e.getOpenSettingsButton()); }, { 576, 346, 116, 28 } },
    });
    // In front of the panels it covers.
    EXPECT_GT (editor.getIndexOfChildComponent (&editor.getQuickStartCard()),
               editor.getIndexOfChildComponent (&editor.getPedalPanel (L::goldDrive)));
    // The Quick Start buttons are stacked above the card, so they stay clickable over it.
    EXPECT_GT (editor.getIndexOfChildComponent (&editor.getManualButton()),
               editor.getIndexOfChildComponent (&editor.getQuickStartCard()));
}

TEST (MainWindowLayoutRules, TremverbSplitForNarrowAndWideBoxes)
{
    struct Case { int bw; int tremWidth; };
    // Below 436 TREM is at most 160 wide; above, the smaller of (max(bw-12,324)-164) and ((bw-16)/2-50).
    for (const auto c : { Case { 300, 160 }, Case { 200, 160 }, Case { 435, 160 }, Case { 555, 219 }, Case { 900, 392 } })
    {
        Rect trem, reverb;
        int divider = 0;
        layOutTremverb ({ 100, 50, c.bw, 182 }, trem, reverb, divider);
        // TREM is inset 6 from the box's left edge and 22 from its top, and is 28 shorter than the
        // box.
        EXPECT_EQ (trem, Rect (106, 72, c.tremWidth, 154)) << c.bw;
        EXPECT_EQ (reverb.getX(), trem.getRight() + 4) << c.bw;
        EXPECT_EQ (reverb.getRight(), 100 + c.bw - 6) << c.bw;
        // The divider lies 2 past TREM's right edge, in the middle of the 4-pixel gap before
        // REVERB.
        EXPECT_EQ (divider, 100 + c.tremWidth + 8) << c.bw;
    }
}

TEST (MainWindowLayoutRules, QuickStartCardFollowsWidthAndLineHeight)
{
    struct Case { int W; float line; int cw; int ch; };
    // The three line heights fit card height = 220 + 2 × line (252, 244, 280).
    for (const auto c : { Case { 945, 16.0f, 480, 252 }, Case { 1200, 16.0f, 560, 252 }, Case { 1400, 16.0f, 620, 252 },
                          Case { 945, 12.0f, 480, 244 }, Case { 945, 30.0f, 480, 280 } })
    {
        const auto q = computeQuickStartLayout (c.W, 130, c.line);
        EXPECT_EQ (q.card.getWidth(), c.cw) << c.W << " " << c.line;
        EXPECT_EQ (q.card.getHeight(), c.ch) << c.W << " " << c.line;
        // At W 945: 472 - 240 + 10 = 242, the card's x in the fixed window.
        EXPECT_EQ (q.card.getX(), c.W / 2 - c.cw / 2 + 10);
    }
}

TEST (MainWindowLayoutRules, ANarrowWindowTightensTheVoicePillsAndMovesTheHeaderKnobs)
{
    // 790 wide: W = 770 leaves 2 pixels right of the IR-voice column, so the pitch is 24 and the
    // last three pills move 6 up; the stack (3 x 24 + 24 = 96) is centred between y 170 and 338.
    const auto layout = computeMainWindowLayout (790, 790, 16.0f);
    EXPECT_EQ (layout.irVoiceBox, Rect (666, 144, 102, 202));
    // Traced: (170 + 338) / 2 - 96 / 2 = 206. Then 206 + 24 - 6 = 224, then 248 and 272, so the
    // first pill's bottom (230) reaches 6 pixels past the second pill's top.
    const int ys[] = { 206, 224, 248, 272 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (layout.voicePills[(size_t) i], Rect (670, ys[i], 94, 24)) << i;
    EXPECT_EQ (layout.voicingBox.getWidth(), 0);
    // W - 288 and W - 96 give 657 and 849 at W 945, the fixed window's first and last header knob
    // x.
    EXPECT_EQ (layout.headerKnobs[L::amp].knob, Rect (770 - 288, 36, 54, 54));
    EXPECT_EQ (layout.headerKnobs[L::out].knob, Rect (770 - 96, 36, 54, 54));
    EXPECT_EQ (layout.headerBar, Rect (16, 14, 758, 122));
    // The overlay is 500 by 300, centred on (395, 395), the middle of the 790 by 790 window.
    EXPECT_EQ (layout.tunerOverlay, Rect (395 - 250, 395 - 150, 500, 300));
}

TEST (MainWindowLayoutRules, RingMeterLaw)
{
    // The cases fit level = ((dB + 42) / 48) ^ 0.82, held at 0 at and below -42 dB and at 1 at and
    // above +6 dB. At -18 dB, 0.5 ^ 0.82 is about 0.57.
    EXPECT_FLOAT_EQ (meterRingLevel (-42.0f), 0.0f);
    EXPECT_FLOAT_EQ (meterRingLevel (-80.0f), 0.0f);
    EXPECT_NEAR (meterRingLevel (-18.0f), std::pow (24.0f / 48.0f, 0.82f), 1.0e-6f);
    EXPECT_NEAR (meterRingLevel (-18.0f), 0.57f, 0.005f);
    EXPECT_FLOAT_EQ (meterRingLevel (6.0f), 1.0f);
    EXPECT_FLOAT_EQ (meterRingLevel (12.0f), 1.0f);
    EXPECT_NEAR (meterRingLevel (-30.0f), std::pow (12.0f / 48.0f, 0.82f), 1.0e-6f);
}
} // namespace
} // namespace rigforge
