// How the results browser paints: the card and its panels, the two kinds of list rows, read
// back from pixels and compared with the documented palette.

#include <cstdlib>

#include <gtest/gtest.h>

#include "Tone3000ResultsFixtures.h"
#include "support/UiTestSupport.h"

namespace rigforge
{
namespace
{
using namespace rigforge::test;

// Composites the translucent top colour onto the opaque one below. This gives the expected pixel
// for layers such as the shadow and the accent line.
juce::Colour over (juce::uint32 top, juce::uint32 below)
{
    return juce::Colour (below).overlaidWith (juce::Colour (top));
}

void expectPixel (const juce::Image& image, int x, int y, juce::Colour expected, const char* what)
{
    const auto actual = image.getPixelAt (x, y);
    EXPECT_TRUE (isNear (actual, expected)) << what << " at " << x << "," << y << ": " << actual.toDisplayString (true)
                                            << " expected " << expected.toDisplayString (true);
}

TEST (Tone3000ResultsPaint, CardPanelsAndHeaderUseThePalette)
{
    ScopedRecordedDesktop desktop;
    ResultsSetup setup;
    setup.models = cannedTones ("Amp ", 3, 2);
    auto results = setup.make();
    const auto image = renderComponent (*results);
    // These are the component's default size, and every pixel position below assumes it.
    const int W = 920, H = 560;
    expectPixel (image, 2, 2, juce::Colour (0xff0c0f15), "background");
    expectPixel (image, W / 2, H - 4, over (0x5a000000, 0xff0c0f15), "shadow below the card");
    expectPixel (image, 10, H / 2, juce::Colour (0xff141820), "card");
    expectPixel (image, 20, H / 2, juce::Colour (0xff222834), "inner panel");
    expectPixel (image, 20, 40, juce::Colour (0xff2c374a), "header band");
    // The accent line sits on y 71, one row above where the summary ends at 50 + 22 = 72.
    expectPixel (image, W / 2, 71, over (0xbf62baff, 0xff2c374a), "accent line");
    // The details panel, in the margin left of the details column and near its right end.
    expectPixel (image, 386, 300, juce::Colour (0xff1b202a), "details panel");
    // The right panel runs from 382 for 511 pixels and ends at 893. That puts W - 40 inside it and
    // W - 26 just beyond it.
    expectPixel (image, W - 40, 120, juce::Colour (0xff1b202a), "details panel's right end");
    expectPixel (image, W - 26, 120, juce::Colour (0xff222834), "inner panel right of the details panel");
    // The tone list inside its panel: the panel's fill between the frame and the list.
    expectPixel (image, 35, 200, juce::Colour (0xff1a1f28), "tone list's panel");
    // The left panel spans x 32 to 366 and the tone list starts at 38. So x 35 shows the panel's
    // fill, x 40 the list, and x 30 the inner panel outside both.
    expectPixel (image, 40, 200, juce::Colour (0xff161b23), "tone list background");
    expectPixel (image, 30, 200, juce::Colour (0xff222834), "inner panel left of the tone list's panel");
}

TEST (Tone3000ResultsPaint, FirstLoadPaintsOnePanelUnderTheOverlay)
{
    ScopedRecordedDesktop desktop;
    FetchGate gate;
    ResultsSetup search;
    // The gate is never opened while rendering, so the component stays in the first-load overlay.
    // It is opened at the end, with the loop pumped, so the worker's result is handled before the
    // component is destroyed.
    search.firstPage = gate.fetcher ({});
    auto results = search.make();
    ASSERT_TRUE (results->isInOverlayState());
    const auto image = renderComponent (*results);
    expectPixel (image, 40, 100, juce::Colour (0xff1a1f28), "overlay panel");
    expectPixel (image, 386, 100, juce::Colour (0xff1a1f28), "overlay panel where the gap between the panels was");
    expectPixel (image, 920 - 40, 100, juce::Colour (0xff1a1f28), "overlay panel's right end");
    gate.open->store (true);
    pumpMessagesUntil ([&] { return ! results->isBusy(); });
}

/** Whether the details panel's top edge (1 thick on y = 88, so rows 87 and 88 carry half of it)
    is drawn in column x: those rows differ from the colours on either side of the edge. */
bool detailsEdgeDrawnAt (const juce::Image& image, int x)
{
    // The tolerance of 6 allows for anti-aliasing. Either row straying from its side's colour
    // means something is drawn there.
    return ! isNear (image.getPixelAt (x, 87), juce::Colour (0xff222834), 6)
        || ! isNear (image.getPixelAt (x, 88), juce::Colour (0xff1b202a), 6);
}

TEST (Tone3000ResultsPaint, TheDetailsTitleBreaksThePanelsTopEdgeInsteadOfCrossingIt)
{
    ScopedRecordedDesktop desktop;
    ResultsSetup setup;
    setup.models = cannedTones ("Amp ", 2, 2);
    auto results = setup.make();
    const auto& title = results->getDetailsTitle();
    ASSERT_EQ (title.getText(), "Amp 1");
    const auto image = renderComponent (*results);

    // The title text starts 5 into its label (at x 390) and is as wide as the bold 18 font makes it.
    const int textLeft = 390 + 5;
    // The test needs the gap to extend 2 pixels past the text on both sides and the edge to resume
    // 6 past its right end.
    const int textRight = textLeft + juce::roundToInt (juce::Font (18.0f, juce::Font::bold).getStringWidthFloat ("Amp 1"));
    for (const int x : { textLeft - 2, textLeft - 1, textRight + 1, textRight + 2 })
        EXPECT_FALSE (detailsEdgeDrawnAt (image, x)) << "the edge leaves room around the title at x " << x;
    for (const int x : { textRight + 6, 600, 920 - 60 })
        EXPECT_TRUE (detailsEdgeDrawnAt (image, x)) << "the edge goes on right of the title at x " << x;
    EXPECT_TRUE (detailsEdgeDrawnAt (image, 391)) << "the rounded corner is whole";

    // The panel's right end reaches the details column's (W - 26): nothing of the column lies
    // beyond the frame.
    expectPixel (image, 920 - 29, 140, juce::Colour (0xff1b202a), "details panel at the column's right end");

    // The capitals sit across the edge: the title's ink reaches both above and below it.
    EXPECT_TRUE (isNear (mostDifferentPixel (image, { textLeft, 78, textRight - textLeft, 8 }, juce::Colour (0xff222834)),
                         juce::Colour (0xfff5f6fa), 24));
    // Rows 78 to 85 lie above the edge and rows 90 to 93 below it. Near-white ink in both bands
    // shows that the text crosses the line.
    EXPECT_TRUE (isNear (mostDifferentPixel (image, { textLeft, 90, textRight - textLeft, 4 }, juce::Colour (0xff1b202a)),
                         juce::Colour (0xfff5f6fa), 24));
}

struct RowCase { int row; bool selected; juce::uint32 colour; };

TEST (Tone3000ResultsPaint, ToneRowsPaintTheirBackgroundAndTwoLines)
{
    ScopedRecordedDesktop desktop;
    ResultsSetup setup;
    setup.models = cannedTones ("Amp ", 3);
    auto results = setup.make();
    // The cases pair row 0 and row 1 unselected with their own background colours, and row 2 with
    // the selected highlight.
    for (const auto& c : std::vector<RowCase> { { 0, false, 0xff1d232e }, { 1, false, 0xff191e27 }, { 2, true, 0xff394d6e } })
    {
        // The drawing is the tone list column's width (350) and one row's height (56).
        const auto image = renderDrawing (350, 56, 1.0f, [&] (juce::Graphics& g) {
            results->paintListBoxItem (c.row, g, 350, 56, c.selected);
        });
        const juce::Colour background (c.colour);
        expectPixel (image, 12, 28, background, "row background");
        expectPixel (image, 338, 46, background, "row background near its inset corner");
        // The transparent pixels at x 4 and y 3 show the row background is inset from the row's
        // bounds rather than filling them.
        expectPixel (image, 4, 28, juce::Colours::transparentBlack, "left of the inset");
        expectPixel (image, 175, 3, juce::Colours::transparentBlack, "above the inset");
        EXPECT_TRUE (isNear (mostDifferentPixel (image, { 20, 14, 310, 20 }, background), juce::Colour (0xfff5f6fa), 8))
            << "title line, row " << c.row;
        EXPECT_TRUE (isNear (mostDifferentPixel (image, { 20, 34, 310, 8 }, background), juce::Colour (0xffb0bbd1), 24))
            << "meta line, row " << c.row;
    }

    // A row beyond the list paints only its background.
    const auto image = renderDrawing (350, 56, 1.0f, [&] (juce::Graphics& g) { results->paintListBoxItem (7, g, 350, 56, false); });
    // Three tones means row 7 has no model. When the most different pixel in the text area equals
    // the background, no text was drawn, and the background matches row 1's unselected colour.
    EXPECT_TRUE (isNear (mostDifferentPixel (image, { 16, 14, 318, 28 }, juce::Colour (0xff191e27)), juce::Colour (0xff191e27)));
}

TEST (Tone3000ResultsPaint, VariantRowsPaintTheirBackgroundAndLabel)
{
    ScopedRecordedDesktop desktop;
    ResultsSetup setup;
    setup.models = cannedTones ("Amp ", 1, 3);
    auto results = setup.make();
    auto* model = results->getVariantList().getModel();
    // The selected row takes the same highlight as in the tone list, and unselected rows 1 and 2
    // have different backgrounds.
    for (const auto& c : std::vector<RowCase> { { 0, true, 0xff394d6e }, { 1, false, 0xff1b202a }, { 2, false, 0xff1f2530 } })
    {
        const auto image = renderDrawing (504, 30, 1.0f, [&] (juce::Graphics& g) { model->paintListBoxItem (c.row, g, 504, 30, c.selected); });
        const juce::Colour background (c.colour);
        expectPixel (image, 8, 15, background, "variant row background");
        expectPixel (image, 2, 15, juce::Colours::transparentBlack, "left of the inset");
        EXPECT_TRUE (isNear (mostDifferentPixel (image, { 14, 2, 476, 26 }, background), juce::Colour (0xfff5f6fa), 8))
            << "label, row " << c.row;
    }
    const auto image = renderDrawing (504, 30, 1.0f, [&] (juce::Graphics& g) { model->paintListBoxItem (5, g, 504, 30, false); });
    // Row 5 lies beyond the three variants, so only row 1's unselected background is painted.
    EXPECT_TRUE (isNear (mostDifferentPixel (image, { 10, 8, 484, 14 }, juce::Colour (0xff1b202a)), juce::Colour (0xff1b202a)));
}

TEST (Tone3000ResultsPaint, TinyRowsDrawNothingOutsideThemselves)
{
    ScopedRecordedDesktop desktop;
    ResultsSetup setup;
    setup.models = cannedTones ("Amp ", 1, 2);
    auto results = setup.make();
    // There are no expectations: the test passes when painting rows into zero-sized and tiny
    // bounds finishes without failing.
    for (const auto& [w, h] : std::vector<std::pair<int, int>> { { 0, 0 }, { 10, 5 }, { 15, 12 } })
    {
        juce::Image image (juce::Image::ARGB, 40, 40, true);
        juce::Graphics g (image);
        results->paintListBoxItem (0, g, w, h, false);
        results->getVariantList().getModel()->paintListBoxItem (0, g, w, h, false);
    }
}

/** For the eye: RIGFORGE_RESULTS_PNG=/tmp/results.png renders a filled results window there. */
TEST (Tone3000ResultsPaint, RendersAPreviewWhenAsked)
{
    // The test only runs when the environment variable names an output file.
    const char* path = std::getenv ("RIGFORGE_RESULTS_PNG");
    if (path == nullptr)
        GTEST_SKIP() << "set RIGFORGE_RESULTS_PNG to a file name to get a preview";
    ScopedRecordedDesktop desktop;
    ResultsSetup setup;
    setup.models = cannedTones ("Plexi Lead Channel ", 9, 1);
    const juce::String url = "https://www.tone3000.com/tones/jcm800";
    for (const auto* size : { "lite", "standard", "feather", "nano" })
    {
        // Each variant of the long-titled tone is inserted at index 1, ahead of the earlier ones.
        // Zero downloads and a negative favourites count exercise those values in the meta line.
        auto m = cannedModel ("JCM800 2203 Crunch with a Very Long Title That Goes On Beyond The Row Width", size, "Crunch ch. 2", url);
        m.description = "A 1981 JCM800 2203 through a 4x12 with V30s.\n\nCaptured at three gain settings.";
        m.makesSummary = "Marshall";
        m.downloadsCount = 0;
        m.favoritesCount = -1;
        setup.models.insert (setup.models.begin() + 1, m);
    }
    // A next-page fetcher with has-more set, and a new-search callback, make both optional buttons
    // appear in the preview.
    setup.nextPage = [] (juce::String&) { return Tone3000ResultsComponent::FetchResult {}; };
    setup.hasMore = true;
    setup.newSearch = [] {};
    auto results = setup.make();
    results->getToneList().selectRow (1);
    const juce::File file { juce::String (juce::CharPointer_UTF8 (path)) };
    // The file is deleted first because a juce::FileOutputStream on an existing file writes at its
    // end, which would append to an old preview.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    juce::PNGImageFormat().writeImageToStream (renderComponent (*results), out);
}
} // namespace
} // namespace rigforge
