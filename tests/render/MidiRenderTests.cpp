// rigforge-render's MIDI options, run as players' scripts run the tool: a Standard MIDI File
// switches scenes and sweeps a bound control at chosen times, and what it plays matches the
// renders of the scenes and settings alone once each change has settled.

#include <gtest/gtest.h>

#include "content/ContentTestSupport.h"
#include "content/state/StateCodec.h"
#include "support/RenderToolRun.h"
#include "support/Signals.h"
#include "support/TemporaryFolder.h"
#include "support/WavFixtures.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
// One rate is used for writing the phrase, for turning seconds into sample indices in
// rmsDifference, and for sizing the test signals.
constexpr double kRate = 48000.0;

/** A format 0 file at one tick per millisecond (1000 ticks a quarter, a tempo of 1 s a quarter),
    each message at its time in milliseconds. */
juce::MemoryBlock midiFile (const std::vector<std::pair<int, std::vector<int>>>& timedMessages)
{
    std::vector<std::uint8_t> track = { 0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40 };
    // This holds the absolute time of the previous message, so each delta is a difference of
    // times. Messages must be given in ascending time: a later time before an earlier one would
    // make ms - last negative, and the cast would wrap it to a huge delta.
    int last = 0;
    for (const auto& [ms, bytes] : timedMessages)
    {
        auto delta = (std::uint32_t) (ms - last);
        last = ms;
        // Each delta is written as a MIDI variable-length quantity. The last byte holds the low 7
        // bits with its top bit clear, and higher groups are put in front with 0x80 set. For
        // example, 2501 becomes 0x93 0x45, and 1000 becomes 0x87 0x68.
        std::vector<std::uint8_t> quantity { (std::uint8_t) (delta & 0x7F) };
        while ((delta >>= 7) != 0)
            quantity.insert (quantity.begin(), (std::uint8_t) ((delta & 0x7F) | 0x80));
        track.insert (track.end(), quantity.begin(), quantity.end());
        // Each message's bytes are written in full after its delta, with no running status.
        for (const int b : bytes)
            track.push_back ((std::uint8_t) b);
    }
    // These closing bytes end the track at the time of the last message.
    for (const int b : { 0x00, 0xFF, 0x2F, 0x00 })
        track.push_back ((std::uint8_t) b);
    std::vector<std::uint8_t> file = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x03, 0xE8, 'M', 'T', 'r', 'k' };
    for (int shift = 24; shift >= 0; shift -= 8)
        file.push_back ((std::uint8_t) (track.size() >> shift));
    file.insert (file.end(), track.begin(), track.end());
    return { file.data(), file.size() };
}

class MidiRender : public testing::Test
{
protected:
    juce::File write (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        const auto file = folder.file (name);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }

    /** Renders the phrase with extra options; the first channel of the result. */
    std::vector<float> render (const juce::String& name, juce::StringArray options)
    {
        // Each render writes its own WAV, named after `name`, so renders within one test never
        // overwrite each other.
        const auto out = folder.file (name + ".wav");
        // Every render plays the same phrase, so renders differ only by the options passed.
        juce::StringArray arguments { "--in", phrase.getFullPathName(), "--out", out.getFullPathName() };
        arguments.addArray (options);
        const auto run = runRenderTool (arguments);
        // EXPECT rather than ASSERT is used here so the function still returns whatever was read.
        // The comparisons that follow then report the mismatch too.
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return readFirstChannel (out);
    }

    static double rmsDifference (const std::vector<float>& a, const std::vector<float>& b, double from, double to)
    {
        // Seconds become sample indices at kRate, and the end is clamped to the shorter vector.
        // For example, 0.3 to 2.5 s covers samples 14400 to 120000.
        const auto start = (size_t) (from * kRate), end = std::min ({ (size_t) (to * kRate), a.size(), b.size() });
        double sum = 0.0;
        for (size_t i = start; i < end; ++i)
            sum += ((double) a[i] - b[i]) * ((double) a[i] - b[i]);
        // max with 1 keeps the division defined when the window is empty.
        return std::sqrt (sum / (double) std::max<size_t> (1, end - start));
    }

    void writePhrase (const std::vector<float>& samples) { ASSERT_TRUE (writeMonoWav (phrase, samples, kRate)); }

    TemporaryFolder folder;
    // This relies on `folder` being declared above `phrase`, so the folder exists before `phrase`
    // asks it for a file.
    juce::File phrase = folder.file ("phrase.wav");
};

TEST_F (MidiRender, programChangesSwitchScenesAsTheSceneSelectorDoes)
{
    // A note and its tails in the first scene, then a second note in the third scene, which a
    // Program Change selects at 2.501 s (inside a block: the tool cuts the block there).
    const int switchMs = 2501;
    auto samples = pluckedString (110.0, kRate, (int) (5.0 * kRate), 3);
    // The second note starts at sample 120000 and lasts 120000 samples. It therefore ends exactly
    // at the 240000-sample end of the first.
    const auto second = pluckedString (164.8, kRate, (int) (2.5 * kRate), 5);
    for (size_t i = 0; i < second.size(); ++i)
        samples[(size_t) (2.5 * kRate) + i] += second[i];
    writePhrase (samples);
    // This sets program 0 at the start and program 2 at 2.501 s, both on channel 1. They are
    // compared below with the renders of --scene 1 and --scene 3.
    const auto midi = write ("switch.mid", midiFile ({ { 0, { 0xC0, 0 } }, { switchMs, { 0xC0, 2 } } }));

    const auto first = render ("first", { "--scene", "1" });
    const auto third = render ("third", { "--scene", "3" });
    const auto switched = render ("switched", { "--midi", midi.getFullPathName() });
    // Switching scenes must not change the length of what is played.
    ASSERT_EQ (switched.size(), samples.size());

    const struct
    {
        double from, to;
        const std::vector<float>& alone;
    } settled[] = { { 0.3, 2.5, first }, { 3.0, 5.0, third } };
    for (const auto& window : settled)
    {
        const double scenesApart = rmsDifference (first, third, window.from, window.to);
        const double residual = rmsDifference (switched, window.alone, window.from, window.to);
        ASSERT_GT (scenesApart, 1e-3);
        std::cout << "[midi] " << window.from << ".." << window.to << " s: residual " << toDb (residual / scenesApart)
                  << " dB below the scenes' difference\n";
        EXPECT_LT (toDb (residual / scenesApart), -20.0) << window.from;
    }
}

TEST_F (MidiRender, aControllerSweepBoundToOutputPlaysAsTheOutputSetThere)
{
    writePhrase (sine (220.0, kRate, (int) (3.0 * kRate), 0.01f));
    // Controller 7 on channel 1 is sent three times, one second apart, at values 0, 64 and 127.
    // The --midi-map option binds it to output.
    const auto midi = write ("sweep.mid", midiFile ({ { 0, { 0xB0, 7, 0 } }, { 1000, { 0xB0, 7, 64 } }, { 2000, { 0xB0, 7, 127 } } }));
    const auto swept = render ("swept", { "--midi", midi.getFullPathName(), "--midi-map", "7:output", "--block", "100" });
    // CC 64 is -24 + 48 × 64/127 = 0.189 dB, which the parameter's 0.01 dB steps make 0.19.
    const std::pair<const char*, double> settings[] = { { "-24", 0.0 }, { "0.19", 1.0 }, { "24", 2.0 } };
    for (const auto& [value, at] : settings)
    {
        const auto alone = render (juce::String ("output") + value, { "--set", juce::String ("output=") + value });
        // Level is the RMS of the standalone render against silence, over the same window as the
        // residual. For example, the 1.0 s setting is measured from 1.3 to 2.0 s.
        const double level = rmsDifference (alone, std::vector<float> (alone.size(), 0.0f), at + 0.3, at + 1.0);
        const double residual = rmsDifference (swept, alone, at + 0.3, at + 1.0);
        // The swept render must match the fixed setting to within 60 dB of its own level.
        EXPECT_LT (toDb (residual / level), -60.0) << value;
    }
}

TEST_F (MidiRender, badMidiFilesMappingsAndChannelsExitWithTheirProblemAndWriteNothing)
{
    // The phrase is 4800 samples, 0.1 s at kRate, just long enough for the tool to run.
    writePhrase (sine (220.0, kRate, 4800, 0.1f));
    auto truncated = midiFile ({ { 0, { 0xC0, 1 } } });
    // Removing three bytes leaves the track chunk's stored length longer than the data. This is
    // what "a chunk claims" expects.
    truncated.setSize (truncated.getSize() - 3);
    const auto damaged = write ("damaged.mid", truncated);
    // Five bytes of text lack the `MThd` header the tool looks for.
    const auto text = write ("text.mid", juce::MemoryBlock ("hello", 5));
    const auto out = folder.file ("never.wav");
    const struct
    {
        juce::StringArray options;
        const char* message;
    } cases[] = {
        { { "--midi", damaged.getFullPathName() }, "a chunk claims" },
        { { "--midi", text.getFullPathName() }, "MThd" },
        { { "--midi", folder.file ("missing.mid").getFullPathName() }, "cannot read MIDI file" },
        { { "--midi-map", "128:output" }, "0..127" },
        { { "--midi-map", "7:volume" }, "unknown target \"volume\"" },
        { { "--midi-map", "7:output:latch" }, "toggle" },
        { { "--midi-map" }, "--midi-map" },
        { { "--midi-channel", "17" }, "omni or 1..16" },
        { { "--midi-channel", "all" }, "omni or 1..16" },
    };
    for (const auto& c : cases)
    {
        juce::StringArray arguments { "--in", phrase.getFullPathName(), "--out", out.getFullPathName() };
        arguments.addArray (c.options);
        const auto run = runRenderTool (arguments);
        EXPECT_EQ (run.exitCode, 2) << c.options.joinIntoString (" ");
        EXPECT_NE (run.output.find (c.message), std::string::npos) << c.options.joinIntoString (" ") << ": " << run.output;
        // All cases share one output path, so this also shows that no earlier case left a file
        // behind.
        EXPECT_FALSE (out.exists()) << c.options.joinIntoString (" ");
    }
}

TEST_F (MidiRender, mappingsAndTheChannelAreStoredBySaveState)
{
    writePhrase (sine (220.0, kRate, 4800, 0.002f)); // quiet: 24 dB louder stays clear of the limiter
    const auto state = folder.file ("rig.state");
    render ("saved", { "--midi-map", "7:output", "--midi-map", "64:katana_on:toggle", "--midi-map", "80:scene+",
                       "--midi-channel", "3", "--save-state", state.getFullPathName() });
    juce::MemoryBlock block;
    ASSERT_TRUE (state.loadFileAsData (block));
    auto processor = makeIsolatedProcessor();
    processor->setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (processor->getMidiChannel(), 3);
    const auto& bindings = processor->getMidiBindings();
    ASSERT_EQ (bindings.all().size(), 3u);
    EXPECT_EQ (bindings.find (*MidiTarget::fromName ("output"))->controller, 7);
    EXPECT_TRUE (bindings.find (*MidiTarget::fromName ("katana_on"))->togglesOnPress);
    // The map target `scene+` is stored as the next-scene action.
    EXPECT_EQ (bindings.find (MidiTarget::action (MidiAction::nextScene))->controller, 80);

    // And a restored state plays its bindings: CC 7 at 0 s moves the output.
    const auto midi = write ("cc.mid", midiFile ({ { 0, { 0xB2, 7, 127 } } }));
    const auto loud = render ("loud", { "--state", state.getFullPathName(), "--midi", midi.getFullPathName() });
    const auto plain = render ("plain", { "--state", state.getFullPathName() });
    // Level is taken over samples 2400 to 4800, the second half of the phrase, after the change at
    // 0 s.
    const auto level = [] (const std::vector<float>& x) { return rmsOf (x.data() + 2400, 2400); };
    EXPECT_NEAR (toDb (level (loud) / level (plain)), 24.0, 0.5);
}

TEST_F (MidiRender, helpAndReadmeNameTheMidiOptions)
{
    const auto help = runRenderTool ({ "--help" });
    // The README is read from the source tree at RIGFORGE_SOURCE_DIR, so the help text and the
    // README are checked against the same option strings.
    const auto readme = juce::File (RIGFORGE_SOURCE_DIR).getChildFile ("README.md").loadFileAsString();
    for (const char* option : { "--midi FILE.mid", "--midi-map CC:TARGET[:toggle]", "--midi-channel omni|1..16" })
    {
        EXPECT_NE (help.output.find (option), std::string::npos) << option;
        EXPECT_TRUE (readme.contains (option)) << option;
    }
}
} // namespace
