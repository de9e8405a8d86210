// The six factory scenes play at one level with the program's own default model and the built-in
// cabinet: switching scenes on stage must not make a song part jump or drop. Each scene renders
// the same strummed phrase through the whole rig, and its output is measured as "Match Level"
// measures it: before the output control and the limiter, as the mean of the loudest four 125 ms
// windows of a two-second capture. The renders turn the output control down far enough that the
// limiter leaves the signal alone, so the file holds the captured signal 20 dB down.

#include <gtest/gtest.h>

#include "analysis/LevelMatchCapture.h"
#include "content/scenes/SceneCounts.h"
#include "platform/WavFiles.h"
#include "support/RenderToolRun.h"
#include "support/Signals.h"
#include "support/TemporaryFolder.h"
#include "support/WavFixtures.h"

namespace
{
using namespace rigforge;
using namespace rigforge::test;

constexpr double kRate = 48000.0;
constexpr float kOutputDownDb = -20.0f;

/** Adds a plucked string at `startSeconds`, scaled to a guitar pickup's level. */
void addString (std::vector<float>& phrase, double fundamental, double startSeconds, unsigned seed)
{
    const int start = (int) (startSeconds * kRate);
    const auto note = pluckedString (fundamental, kRate, (int) phrase.size() - start, seed);
    for (size_t i = 0; i < note.size(); ++i)
        phrase[(size_t) start + i] += 0.12f * note[i];
}

/** Three seconds of playing: an E major chord strummed down, an A chord, then single notes. */
std::vector<float> strummedPhrase()
{
    std::vector<float> phrase ((size_t) (3.0 * kRate), 0.0f);
    const double eMajor[] { 82.41, 123.47, 164.81, 207.65, 246.94, 329.63 };
    const double aMajor[] { 110.0, 164.81, 220.0, 277.18, 329.63 };
    unsigned seed = 1;
    for (int s = 0; s < 6; ++s)
        addString (phrase, eMajor[s], 0.05 + 0.012 * s, seed++);
    for (int s = 0; s < 5; ++s)
        addString (phrase, aMajor[s], 1.0 + 0.012 * s, seed++);
    for (const auto& [note, at] : { std::pair { 196.0, 1.8 }, { 220.0, 2.1 }, { 246.94, 2.4 }, { 329.63, 2.7 } })
        addString (phrase, note, at, seed++);
    return phrase;
}

/** The level "Match Level" would capture from a rendered stereo file; NaN when none. */
double capturedLevelDb (const juce::File& rendered)
{
    const auto wav = readWavFile (rendered);
    if (! wav.wasRead() || wav.samples.getNumChannels() < 2)
        return std::nan ("");

    LevelMatchCapture capture;
    capture.prepare ((int) wav.sampleRate);
    capture.start();
    const float* left = wav.samples.getReadPointer (0);
    const float* right = wav.samples.getReadPointer (1);
    for (int done = 0, total = wav.samples.getNumSamples(); done < total;)
    {
        const auto step = capture.add (left + done, right + done, total - done);
        done += step.consumed;
        if (step.event == LevelMatchCapture::Event::finished)
            return capture.result().value_or (std::nan (""));
        if (step.consumed == 0)
            break;
    }
    return std::nan ("");
}

TEST (FactorySceneLevels, EveryFactoryScenePlaysWithinOneDecibelOfTheFirst)
{
    const TemporaryFolder folder;
    const auto phrase = folder.file ("phrase.wav");
    ASSERT_TRUE (writeMonoWav (phrase, strummedPhrase(), kRate));

    std::vector<double> levels;
    for (int scene = 1; scene <= kNumFactoryScenes; ++scene)
    {
        const auto rendered = folder.file ("scene" + juce::String (scene) + ".wav");
        const auto run = runRenderTool ({ "--in", phrase.getFullPathName(), "--out", rendered.getFullPathName(),
                                          "--default-model", "--synthetic-cab", "--scene", juce::String (scene),
                                          "--set", "output=" + juce::String (kOutputDownDb) });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        levels.push_back (capturedLevelDb (rendered));
        ASSERT_TRUE (std::isfinite (levels.back())) << "scene " << scene << " captured nothing";
    }

    for (int scene = 2; scene <= kNumFactoryScenes; ++scene)
        EXPECT_NEAR (levels[(size_t) scene - 1], levels[0], 1.0)
            << "scene " << scene << " plays at " << levels[(size_t) scene - 1] << " dB, the first at " << levels[0] << " dB";
}
} // namespace
