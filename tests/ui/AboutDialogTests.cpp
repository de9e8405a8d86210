// The About box: its size, where the close pill sits, the gradient it paints, and the pill closing
// the dialog window around it.

#include <gtest/gtest.h>

#include "ui/AboutDialog.h"

namespace rigforge
{
namespace
{
TEST (AboutDialog, ClosePillSitsTopRightWhenThereIsRoom)
{
    // The cases show the pill is always 36 square. Its x is 54 in from the right edge but never
    // left of the area, and its y is 16 below the top, or less when the area is short: 4 for a
    // height of 40 and 0 for a height of 30.
    struct Case { juce::Rectangle<int> area, expected; };
    for (const auto& c : std::vector<Case> { { { 0, 0, 660, 408 }, { 660 - 18 - 36, 16, 36, 36 } },
                                             { { 10, 20, 200, 100 }, { 10 + 200 - 54, 36, 36, 36 } },
                                             { { 0, 0, 40, 40 }, { 0, 4, 36, 36 } },
                                             { { 0, 0, 30, 30 }, { 0, 0, 36, 36 } } })
        EXPECT_EQ (AboutDialogComponent::closeButtonBounds (c.area), c.expected) << c.area.toString();

    AboutDialogComponent about;
    // A default-constructed box takes the first case's size, and so the pill sits at 660 − 54 =
    // 606.
    EXPECT_EQ (about.getBounds(), juce::Rectangle<int> (0, 0, 660, 408));
    EXPECT_EQ (about.getCloseButton().getBounds(), juce::Rectangle<int> (606, 16, 36, 36));
}

TEST (AboutDialog, PaintsTheDarkGradient)
{
    AboutDialogComponent about;
    // The image starts cleared to transparent, so every pixel checked below comes from the
    // component's own painting.
    juce::Image image (juce::Image::ARGB, 660, 408, true);
    {
        juce::Graphics g (image);
        about.paintEntireComponent (g, false);
    }
    // Compares red, green and blue to within 3 each and ignores alpha, which leaves room for
    // rounding along the gradient.
    const auto near = [] (juce::Colour a, juce::uint32 b) {
        const auto e = juce::Colour (b);
        return std::abs (a.getRed() - e.getRed()) <= 3 && std::abs (a.getGreen() - e.getGreen()) <= 3
               && std::abs (a.getBlue() - e.getBlue()) <= 3;
    };
    // One pixel near the top and one near the bottom: the gradient runs from the lighter colour at
    // the top to the darker one at the bottom.
    EXPECT_TRUE (near (image.getPixelAt (2, 1), 0xff1e2331)) << image.getPixelAt (2, 1).toDisplayString (true);
    EXPECT_TRUE (near (image.getPixelAt (2, 406), 0xff12161f)) << image.getPixelAt (2, 406).toDisplayString (true);
}

TEST (AboutDialog, ClosePillHidesTheEnclosingDialogWindow)
{
    juce::DialogWindow window ("About Rigforge", juce::Colour (0xff10141c), true, false);
    auto* about = new AboutDialogComponent();
    // The window owns the content and deletes it, so the raw pointer is only used while the window
    // exists.
    window.setContentOwned (about, true);
    window.setVisible (true);
    ASSERT_TRUE (window.isVisible());
    // Calling onClick directly, with no mouse involved, must hide the window that holds the box.
    about->getCloseButton().onClick();
    EXPECT_FALSE (window.isVisible());
}

TEST (DisplayAboutDialog, HasOneCloseButtonItsOwnCross)
{
    // Skips when there is no display, because showAboutDialog opens a real desktop window.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no X display: the About box is a desktop window";
    // The SafePointer turns null when the window is deleted, which lets the loop below detect the
    // self-deletion.
    juce::Component::SafePointer<juce::DialogWindow> window (showAboutDialog (nullptr));
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "About Rigforge");
    // No close button in the title bar: the box's own "×" closes it.
    EXPECT_EQ (window->getCloseButton(), nullptr);
    EXPECT_EQ (window->getMinimiseButton(), nullptr);
    EXPECT_EQ (window->getMaximiseButton(), nullptr);
    auto* about = dynamic_cast<AboutDialogComponent*> (window->getContentComponent());
    ASSERT_NE (about, nullptr);
    about->getCloseButton().onClick();
    EXPECT_FALSE (window->isVisible());
    // The dialog deletes itself once its modal state has ended.
    for (int i = 0; i < 40 && window != nullptr; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (25);
    // The loop allows up to 40 × 25 ms of message dispatch before the deletion is judged not to
    // have happened.
    EXPECT_EQ (window, nullptr);
}
} // namespace
} // namespace rigforge
