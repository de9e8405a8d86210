/*
 * Draws a PNG picture of a finished training: a title line with the validation ESR, then three
 * panels stacked under it, showing log10 ESR per epoch, the loudest 30 ms of the validation
 * segment, and the mean power spectra of gear and model. writeTrainingReport cuts the validation
 * range out of the aligned target, has the trained weights predict the same range from the input,
 * and hands both to the panel drawers. Each drawer calls drawPanel, which frames its slot by index
 * and returns an Axes that maps data values to pixels; drawCurve and drawLegend then draw through
 * that Axes.
 */
#include "TrainingReport.h"

#include <cmath>

#include <juce_dsp/juce_dsp.h>
#include <juce_graphics/juce_graphics.h>

#include "CaptureCommands.h"
#include "ui/WindowTypeface.h"

namespace rigforge::capture
{
namespace
{
// The image is 1200 wide and 48 + 3 × 300 = 948 high. Each plot is inset 80 px on both sides,
// which leaves it 1040 px wide.
constexpr int kWidth = 1200, kPanelHeight = 300, kTitleHeight = 48, kMargin = 80;
// Order 12 gives 4096-point frames, so a bin is rate/4096 wide; at 48000 Hz that is about 11.7 Hz.
constexpr int kFftOrder = 12;
// Curves with more points than this are drawn as lines only, without a dot at each point.
constexpr std::size_t kMostMarkedPoints = 60;
// 30 ms of audio, which is 1440 samples at 48000 Hz.
constexpr double kStretchSeconds = 0.03;
const juce::Colour kBackground (0xff1b1d21), kFrame (0xff3a3f47), kText (0xffd6dae0);
const juce::Colour kTarget (0xffd6dae0), kModel (0xffff8a3d), kTraining (0xff6fb0ff);

using Points = std::vector<juce::Point<float>>;

/** One decimal, and never "-0.0". */
juce::String tickText (float value)
{
    // Rounds to one decimal. -0.04 rounds to -0.0, which compares equal to 0.0f and so prints as
    // "0.0".
    const auto rounded = std::round (value * 10.0f) / 10.0f;
    return juce::String (rounded == 0.0f ? 0.0f : rounded, 1);
}

// Maps data values to pixels inside area, with y growing upward from the bottom edge.
struct Axes
{
    juce::Rectangle<float> area;
    float xLow, xHigh, yLow, yHigh;

    juce::Point<float> at (float x, float y) const
    {
        const float px = area.getX() + area.getWidth() * (x - xLow) / (xHigh - xLow);
        // Only y is clamped, so values beyond the panel's range run along its top or bottom edge;
        // x is not clamped.
        const float py = area.getBottom() - area.getHeight() * (juce::jlimit (yLow, yHigh, y) - yLow) / (yHigh - yLow);
        return { px, py };
    }
};

void drawCurve (juce::Graphics& g, const Axes& axes, const Points& points, juce::Colour colour)
{
    if (points.empty())
        return;
    juce::Path path;
    // A single point makes a path of zero length, so only the dot drawn below shows it.
    path.startNewSubPath (axes.at (points.front().x, points.front().y));
    for (const auto& p : points)
        path.lineTo (axes.at (p.x, p.y));
    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (1.6f));
    if (points.size() <= kMostMarkedPoints) // a short run's few points, one of them perhaps alone
        for (const auto& p : points)
            g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre (axes.at (p.x, p.y)));
}

Axes drawPanel (juce::Graphics& g, int index, const juce::String& title, const juce::String& xLabel, const juce::String& yLabel,
                float xLow, float xHigh, float yLow, float yHigh)
{
    // Panel i starts at 48 + i × 300 px. Its plot starts 30 px lower and is 230 px tall, leaving
    // room for the title above and the labels below.
    const auto top = (float) (kTitleHeight + index * kPanelHeight);
    const juce::Rectangle<float> area ((float) kMargin, top + 30.0f, (float) (kWidth - 2 * kMargin), (float) kPanelHeight - 70.0f);
    g.setColour (kFrame);
    g.drawRect (area, 1.0f);
    g.setColour (kText);
    g.setFont (15.0f);
    g.drawText (title, juce::Rectangle<float> (area.getX(), top + 6.0f, area.getWidth(), 20.0f), juce::Justification::centredLeft);
    g.setFont (12.0f);
    g.drawText (xLabel, juce::Rectangle<float> (area.getX(), area.getBottom() + 4.0f, area.getWidth(), 16.0f), juce::Justification::centred);
    // The y label and both y tick values sit in the left margin, next to the top and bottom edges
    // of the plot.
    g.drawText (yLabel, juce::Rectangle<float> (4.0f, area.getY(), (float) kMargin - 8.0f, 16.0f), juce::Justification::centredLeft);
    g.drawText (tickText (yHigh), juce::Rectangle<float> (4.0f, area.getY() + 16.0f, (float) kMargin - 8.0f, 16.0f), juce::Justification::centredLeft);
    g.drawText (tickText (yLow), juce::Rectangle<float> (4.0f, area.getBottom() - 16.0f, (float) kMargin - 8.0f, 16.0f), juce::Justification::centredLeft);
    g.drawText (tickText (xLow), juce::Rectangle<float> (area.getX(), area.getBottom() + 4.0f, 80.0f, 16.0f), juce::Justification::centredLeft);
    g.drawText (tickText (xHigh), juce::Rectangle<float> (area.getRight() - 80.0f, area.getBottom() + 4.0f, 80.0f, 16.0f), juce::Justification::centredRight);
    return { area, xLow, xHigh, yLow, yHigh };
}

void drawLegend (juce::Graphics& g, const Axes& axes, const std::vector<std::pair<juce::String, juce::Colour>>& entries)
{
    // Entries are laid out from the right edge in reverse order, each 110 px wide, so they read
    // left to right in the order given.
    auto x = axes.area.getRight() - 10.0f;
    g.setFont (12.0f);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    {
        const float width = 110.0f;
        x -= width;
        g.setColour (it->second);
        g.fillRect (x, axes.area.getY() + 10.0f, 14.0f, 3.0f);
        g.setColour (kText);
        g.drawText (it->first, juce::Rectangle<float> (x + 18.0f, axes.area.getY() + 3.0f, width - 20.0f, 16.0f), juce::Justification::centredLeft);
    }
}

void drawLossCurves (juce::Graphics& g, const training::CaptureTrainingResult& result)
{
    Points trainingCurve, validationCurve;
    float low = 0.0f, high = -6.0f;
    for (const auto& epoch : result.history)
    {
        // ESR is floored at 1e-6 before the logarithm, so no point goes below -6; an ESR of 0.02
        // plots at about -1.7.
        const auto t = (float) std::log10 (std::max (1.0e-6, epoch.trainingEsr)), v = (float) std::log10 (std::max (1.0e-6, epoch.validationEsr));
        trainingCurve.push_back ({ (float) epoch.epoch, t });
        validationCurve.push_back ({ (float) epoch.epoch, v });
        low = std::min ({ low, t, v });
        high = std::max ({ high, t, v });
    }
    // x runs from 1 to at least 2, so a single epoch still gets a panel of nonzero width. The
    // +0.01 keeps yHigh above yLow when every value is a whole decade: with all ESR at 0.1, low is
    // -1 and high is ceil(-0.99) = 0.
    const auto axes = drawPanel (g, 0, "Loss per epoch", "epoch", "log10 ESR", 1.0f, (float) std::max (2, result.epochs), std::floor (low),
                                 std::ceil (high + 0.01f));
    drawCurve (g, axes, trainingCurve, kTraining);
    drawCurve (g, axes, validationCurve, kModel);
    drawLegend (g, axes, { { "training", kTraining }, { "validation", kModel } });
}

/** The loudest stretch of the validation range. */
std::int64_t loudestStretch (const std::vector<float>& target, std::int64_t length)
{
    // With the strict ">", the first of several equal peaks wins.
    std::int64_t best = 0;
    float peak = -1.0f;
    for (std::int64_t n = 0; n < (std::int64_t) target.size(); ++n)
        if (std::abs (target[(std::size_t) n]) > peak)
        {
            peak = std::abs (target[(std::size_t) n]);
            best = n;
        }
    // Centres the stretch on the peak and clamps it inside the signal. A peak at sample 100 with a
    // length of 1440 starts the stretch at 0.
    return juce::jlimit<std::int64_t> (0, std::max<std::int64_t> (0, (std::int64_t) target.size() - length), best - length / 2);
}

void drawStretch (juce::Graphics& g, const std::vector<float>& target, const std::vector<float>& prediction, double rate)
{
    const auto length = (std::int64_t) (kStretchSeconds * rate);
    const auto start = loudestStretch (target, length);
    Points gear, model;
    // The min stops early when the target is shorter than a whole stretch.
    for (std::int64_t n = start; n < std::min<std::int64_t> (start + length, (std::int64_t) target.size()); ++n)
    {
        const auto ms = (float) (1000.0 * (double) (n - start) / rate);
        gear.push_back ({ ms, target[(std::size_t) n] });
        model.push_back ({ ms, prediction[(std::size_t) n] });
    }
    // The y range is fixed at -1 to 1, so Axes clamps louder samples to the edges.
    const auto axes = drawPanel (g, 1, "The loudest 30 ms of the validation segment", "milliseconds", "sample", 0.0f,
                                 (float) (1000.0 * kStretchSeconds), -1.0f, 1.0f);
    drawCurve (g, axes, gear, kTarget);
    drawCurve (g, axes, model, kModel);
    drawLegend (g, axes, { { "gear", kTarget }, { "model", kModel } });
}

/** The mean power spectrum (Hann windows, half overlapping) in dB. */
std::vector<float> spectrumDb (const std::vector<float>& signal)
{
    constexpr int size = 1 << kFftOrder;
    juce::dsp::FFT fft (kFftOrder);
    // JUCE's frequency-only transform needs a buffer of twice the FFT size and returns magnitudes
    // in its first half; bins 0 to 2048 are kept.
    std::vector<float> window (size), frame (2 * size), power (size / 2 + 1, 0.0f);
    for (int i = 0; i < size; ++i)
        window[(std::size_t) i] = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) i / (float) size);
    int frames = 0;
    // Frames step by half a frame and only whole frames are used, so a segment shorter than 4096
    // samples gives no frames at all.
    for (std::size_t start = 0; start + size <= signal.size(); start += size / 2, ++frames)
    {
        // The transform used the whole buffer, so it is cleared again before each frame.
        std::fill (frame.begin(), frame.end(), 0.0f);
        for (int i = 0; i < size; ++i)
            frame[(std::size_t) i] = window[(std::size_t) i] * signal[start + (std::size_t) i];
        fft.performFrequencyOnlyForwardTransform (frame.data());
        for (std::size_t k = 0; k < power.size(); ++k)
            power[k] += frame[k] * frame[k];
    }
    for (auto& p : power)
        p = 10.0f * std::log10 (std::max (1.0e-20f, p / (float) std::max (1, frames)));
    return power;
}

void drawSpectra (juce::Graphics& g, const std::vector<float>& target, const std::vector<float>& prediction, double rate)
{
    const auto gearPower = spectrumDb (target), modelPower = spectrumDb (prediction);
    // Both curves are shifted by the gear's loudest bin, so the gear peaks at 0 dB and the model
    // is read against it.
    const float top = *std::max_element (gearPower.begin(), gearPower.end());
    Points gear, model;
    const auto binHz = rate / (double) (1 << kFftOrder);
    // Starting at k = 1 skips bin 0, whose frequency of 0 Hz has no logarithm.
    for (std::size_t k = 1; k < gearPower.size(); ++k)
    {
        const auto x = (float) std::log10 ((double) k * binHz);
        // Bins below 20 Hz are dropped to match the panel's left edge.
        if (x < std::log10 (20.0f))
            continue;
        gear.push_back ({ x, gearPower[k] - top });
        model.push_back ({ x, modelPower[k] - top });
    }
    // The x range runs from log10(20) ≈ 1.30 to log10 of half the rate, which is about 4.38 at
    // 48000 Hz.
    const auto axes = drawPanel (g, 2, "Spectra of the validation segment", "log10 frequency (Hz), 20 Hz to half the rate", "dB", std::log10 (20.0f),
                                 (float) std::log10 (rate / 2.0), -100.0f, 0.0f);
    drawCurve (g, axes, gear, kTarget);
    drawCurve (g, axes, model, kModel);
    drawLegend (g, axes, { { "gear", kTarget }, { "model", kModel } });
}
} // namespace

void writeTrainingReport (const juce::File& file, const training::CaptureTrainingResult& result, const training::AlignedCapture& capture)
{
    // Held while drawing, so default fonts use the embedded window face; it is released when the
    // function returns.
    WindowFontScope font;
    const auto& range = capture.validation;
    const std::vector<float> target (capture.target.begin() + range.start, capture.target.begin() + range.end);
    // The model's output for the same validation range, made from the trained weights.
    const auto prediction = training::predictRange (result.shape, result.weights, capture.input, range);

    juce::Image image (juce::Image::RGB, kWidth, kTitleHeight + 3 * kPanelHeight, true);
    juce::Graphics g (image);
    g.fillAll (kBackground);
    g.setColour (kText);
    g.setFont (juce::Font (18.0f, juce::Font::bold));
    g.drawText ("Validation ESR " + juce::String (result.validationEsr, 4) + " (" + training::esrVerdict (result.validationEsr) + ") after "
                    + juce::String (result.epochs) + (result.epochs == 1 ? " epoch" : " epochs"),
                juce::Rectangle<int> (kMargin, 0, kWidth - 2 * kMargin, kTitleHeight), juce::Justification::centredLeft);
    drawLossCurves (g, result);
    drawStretch (g, target, prediction, capture.sampleRate);
    drawSpectra (g, target, prediction, capture.sampleRate);

    // JUCE's FileOutputStream appends to an existing file, so an older report is deleted first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    // A file that cannot be opened or encoded becomes a UsageError.
    if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, out))
        throw UsageError ("train: cannot write the report " + file.getFullPathName().toStdString());
}
} // namespace rigforge::capture
