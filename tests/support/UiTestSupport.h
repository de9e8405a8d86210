#pragma once

// Helpers for component tests: render a component (or some drawing) into an image and read its
// pixels, and make the mouse events a player's click or drag would deliver.

#include <functional>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace rigforge::test
{
/** Paints a component and its children into a transparent image, `scale` image pixels per pixel. */
inline juce::Image renderComponent (juce::Component& component, float scale = 1.0f)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) component.getWidth() * scale),
                       juce::roundToInt ((float) component.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, true);
    return image;
}

/** Runs some drawing on a transparent image of `width` x `height` pixels, magnified by `scale`. */
inline juce::Image renderDrawing (int width, int height, float scale, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * scale), juce::roundToInt ((float) height * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    draw (g);
    return image;
}

/** The pixels a component's own paint() covers outside its bounds: it paints into an image with
    `margin` spare pixels on every side, unclipped, and the count is of the spare pixels it
    touched. A component that keeps its drawing inside its bounds gives 0. */
inline int pixelsPaintedOutside (juce::Component& component, int margin = 8)
{
    const int w = component.getWidth(), h = component.getHeight();
    juce::Image image (juce::Image::ARGB, w + 2 * margin, h + 2 * margin, true);
    {
        juce::Graphics g (image);
        g.setOrigin ({ margin, margin });
        component.paint (g);
    }
    const juce::Rectangle<int> inside (margin, margin, w, h);
    int outside = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (! inside.contains (x, y) && image.getPixelAt (x, y).getAlpha() != 0)
                ++outside;
    return outside;
}

/** The largest difference of any of the four channels. */
inline int channelDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs ((int) a.getAlpha() - (int) b.getAlpha()), std::abs ((int) a.getRed() - (int) b.getRed()),
                       std::abs ((int) a.getGreen() - (int) b.getGreen()), std::abs ((int) a.getBlue() - (int) b.getBlue()));
}

/** Images store premultiplied pixels: compare colours after the round trip with a small tolerance. */
inline bool isNear (juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    return channelDistance (actual, expected) <= tolerance;
}

/** The pixel of `image` in `area` farthest from `background`. */
inline juce::Colour mostDifferentPixel (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
{
    juce::Colour best = background;
    int bestDistance = -1;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            const int distance = channelDistance (pixel, background);
            if (distance > bestDistance)
            {
                bestDistance = distance;
                best = pixel;
            }
        }
    return best;
}

/** A mouse-up on `component` at `position`, after a press at `downPosition`. */
inline juce::MouseEvent mouseUpEvent (juce::Component& component, juce::Point<float> position,
                                      juce::Point<float> downPosition, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys(),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, downPosition, now, 1,
                             dragged);
}

/** A click: pressed and released at the same place. */
inline juce::MouseEvent clickEvent (juce::Component& component, juce::Point<float> position)
{
    return mouseUpEvent (component, position, position, false);
}

/** Counts the change gestures (begin) and value changes a parameter reports. */
class ParameterWatch : private juce::AudioProcessorParameter::Listener
{
public:
    explicit ParameterWatch (juce::AudioProcessorParameter& parameterToWatch) : parameter (parameterToWatch)
    {
        parameter.addListener (this);
    }
    ~ParameterWatch() override { parameter.removeListener (this); }

    int gestures = 0;
    int changes = 0;

private:
    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool starting) override { gestures += starting ? 1 : 0; }

    juce::AudioProcessorParameter& parameter;
};
} // namespace rigforge::test
