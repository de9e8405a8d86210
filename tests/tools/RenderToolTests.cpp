// rigforge-render as players and scripts run it: the real binary over real WAV files.

#include <gtest/gtest.h>

#include "support/Signals.h"
#include "support/RenderToolRun.h"
#include "support/WavFixtures.h"

namespace
{
using namespace rigforge;
using namespace rigforge::test;

// Fixture giving each test a fresh scratch directory. SetUp turns the temporary file's path into a
// directory, and TearDown deletes it along with everything the tool wrote there, so an output left
// by one test can never pass another test's existence checks.
class RenderTool : public ::testing::Test
{
protected:
    // Used only for its unique path; nothing is written to it as a file.
    juce::TemporaryFile folderHandle;
    juce::File folder;

    void SetUp() override
    {
        // The temporary file's path is reused as the directory name, so it must be created here,
        // before any input is written into it.
        folder = folderHandle.getFile();
        folder.createDirectory();
    }
    // deleteRecursively also removes the output files the tool wrote, not just the inputs written
    // through writeInput.
    void TearDown() override { folder.deleteRecursively(); }

    // Writes the samples as a mono WAV inside the scratch directory and returns the file, so that
    // its full path can be passed to --in.
    juce::File writeInput (const std::string& name, const std::vector<float>& samples, double rate)
    {
        auto file = folder.getChildFile (name);
        writeMonoWav (file, samples, rate);
        return file;
    }

    // Hands back the samples and reports the file's rate through `rate`; the samples are moved out
    // of the read result.
    static juce::AudioBuffer<float> readWav (const juce::File& file, double& rate)
    {
        auto wav = readWavFile (file);
        rate = wav.sampleRate;
        return std::move (wav.samples);
    }
};

// Renders the same quiet sine twice, once plain and once with input=6. Measuring the second render
// against the first, rather than against the input, cancels whatever the rest of the chain does to
// the level, so only the input gain is left.
TEST_F (RenderTool, RaisesAQuietSineBySixDecibelsOnBothChannels)
{
    const double rate = 44100.0;
    const auto in = writeInput ("sine.wav", sine (440.0, rate, 44100, 0.05f), rate);
    const auto plain = folder.getChildFile ("plain.wav");
    const auto raised = folder.getChildFile ("o.wav");

    // Tremolo and reverb are off in both renders, so their modulation and tails cannot make the
    // two RMS values differ by more than the gain.
    auto result = runRenderTool ({ "--in", in.getFullPathName(), "--out", plain.getFullPathName(), "--set", "vidov_trem_on=0",
                               "--set", "vidov_reverb_on=0" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    result = runRenderTool ({ "--in", in.getFullPathName(), "--out", raised.getFullPathName(), "--set", "input=6", "--set",
                          "vidov_trem_on=0", "--set", "vidov_reverb_on=0" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    double plainRate = 0, raisedRate = 0;
    const auto a = readWav (plain, plainRate);
    const auto b = readWav (raised, raisedRate);
    EXPECT_EQ (raisedRate, rate);
    // The mono input comes out as two channels, and each one must show the gain.
    ASSERT_EQ (b.getNumChannels(), 2);
    ASSERT_EQ (b.getNumSamples(), 44100);
    // That is half a second at 44.1 kHz, so the RMS covers only the last 22050 samples.
    const int settled = 22050; // well after the 20 ms input ramp
    for (int channel = 0; channel < 2; ++channel)
    {
        // An RMS ratio of about 1.995 is 6.0 dB; toDb of the measured ratio must land within 0.05
        // dB of that.
        const double gain = rmsOf (b.getReadPointer (channel, settled), 44100 - settled)
                            / rmsOf (a.getReadPointer (channel, settled), 44100 - settled);
        EXPECT_NEAR (toDb (gain), 6.0, 0.05) << "channel " << channel;
    }
}

// Each bad --set assignment must exit with 2 and print a message containing the expected text. The
// cases are an unknown id, values outside a parameter's range, text that is not a number, and an
// assignment with no '='.
TEST_F (RenderTool, RejectsBadSettingsWithExitCodeTwo)
{
    const auto in = writeInput ("sine.wav", sine (440.0, 48000.0, 4800, 0.05f), 48000.0);
    const auto out = folder.getChildFile ("o.wav").getFullPathName();
    const struct
    {
        const char* assignment;
        const char* message;
    } cases[] = {
        { "volume=3", "unknown parameter \"volume\"" },
        { "input=30", "out of range" },
        { "input=loud", "not a number" },
        { "deep=0.5", "out of range" },
        { "cab_voice=4", "out of range" },
        { "cab_voice=1.5", "out of range" },
        { "input", "ID=VALUE" },
    };
    // Every case reuses one output path; only the exit code and the message are checked here.
    for (const auto& c : cases)
    {
        const auto result = runRenderTool ({ "--in", in.getFullPathName(), "--out", out, "--set", c.assignment });
        EXPECT_EQ (result.exitCode, 2) << c.assignment;
        EXPECT_NE (result.output.find (c.message), std::string::npos) << c.assignment << ": " << result.output;
    }
}

// A whole-number option must read its entire text or refuse it. Trailing text, an exponent, a plus
// sign, hex and a lone '-' are all refused. A leading minus is read as a number, so "-1" for
// --scene fails the range check instead, and a value too large for an integer is also reported as
// out of range.
TEST_F (RenderTool, WholeNumberOptionsTakeTheWholeTextOrNothing)
{
    const auto in = writeInput ("sine.wav", sine (440.0, 48000.0, 4800, 0.05f), 48000.0);
    const auto out = folder.getChildFile ("o.wav");
    const struct
    {
        const char* option;
        const char* value;
        const char* message;
    } cases[] = {
        { "--block", "12-5", "needs a whole number" },  // once read as 12
        { "--block", "1e3", "needs a whole number" },   // once read as 1
        { "--block", "", "needs a value" },
        { "--block", "-", "needs a whole number" },
        { "--block", "+64", "needs a whole number" },
        { "--block", "0x40", "needs a whole number" },
        { "--block", "99999999999999999999999", "must be between" },
        { "--scene", "3-1", "needs a whole number" },
        { "--scene", "-1", "must be between" },
    };
    for (const auto& c : cases)
    {
        const auto result = runRenderTool ({ "--in", in.getFullPathName(), "--out", out.getFullPathName(), c.option, c.value });
        EXPECT_EQ (result.exitCode, 2) << c.option << " \"" << c.value << "\"";
        EXPECT_NE (result.output.find (c.message), std::string::npos) << c.option << " \"" << c.value << "\": " << result.output;
        // No refused option may leave an output file behind; this holds across the loop only
        // because no case succeeds.
        EXPECT_FALSE (out.exists()) << c.option << " \"" << c.value << "\"";
    }
    // A plain "64" is accepted, which shows the refusals above come from the text and not from
    // --block itself.
    EXPECT_EQ (runRenderTool ({ "--in", in.getFullPathName(), "--out", out.getFullPathName(), "--block", "64" }).exitCode, 0);
}

// Exit code 2 covers a missing input, a text file passed as a WAV, no --in at all, and an unknown
// option. --help exits 0, and its text must name --set and a parameter id.
TEST_F (RenderTool, ReportsMissingAndUnreadableInputs)
{
    const auto garbage = folder.getChildFile ("garbage.wav");
    garbage.replaceWithText ("this is not a wave file");
    const auto out = folder.getChildFile ("o.wav").getFullPathName();
    EXPECT_EQ (runRenderTool ({ "--in", folder.getChildFile ("missing.wav").getFullPathName(), "--out", out }).exitCode, 2);
    EXPECT_EQ (runRenderTool ({ "--in", garbage.getFullPathName(), "--out", out }).exitCode, 2);
    EXPECT_EQ (runRenderTool ({ "--out", out }).exitCode, 2);
    EXPECT_EQ (runRenderTool ({ "--bogus" }).exitCode, 2);
    const auto help = runRenderTool ({ "--help" });
    EXPECT_EQ (help.exitCode, 0);
    EXPECT_NE (help.output.find ("--set"), std::string::npos);
    EXPECT_NE (help.output.find ("vidov_reverb_mode"), std::string::npos);
}

// A 24-bit stereo file at 96 kHz is rendered in blocks of 333. Since 10007 = 30 × 333 + 17, the
// last block is only partly full, and the output must still keep the rate and the exact length.
TEST_F (RenderTool, ProcessesStereoFilesInAnyBlockSize)
{
    const double rate = 96000.0;
    auto file = folder.getChildFile ("stereo.wav");
    {
        const auto left = sine (300.0, rate, 10007, 0.1f);
        const auto right = sine (500.0, rate, 10007, 0.1f);
        juce::AudioBuffer<float> stereo (2, 10007);
        stereo.copyFrom (0, 0, left.data(), 10007);
        stereo.copyFrom (1, 0, right.data(), 10007);
        writeWavFile (file, stereo, rate, 24);
    }
    const auto out = folder.getChildFile ("o.wav");
    const auto result = runRenderTool ({ "--in", file.getFullPathName(), "--out", out.getFullPathName(), "--block", "333" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    double outRate = 0;
    const auto rendered = readWav (out, outRate);
    EXPECT_EQ (outRate, rate);
    EXPECT_EQ (rendered.getNumSamples(), 10007);
    // The magnitude is taken over samples 5000 to 9999 of channel 0, so this checks for sound past
    // the start.
    EXPECT_GT (rendered.getMagnitude (0, 5000, 5000), 0.01f);
}

TEST_F (RenderTool, TheWholeRigSoundsTheSameInEveryBlockSize)
{
    // Every unit that modulates, fades or runs in stretches is on: the host's block size must
    // not change a single sample (nothing moves during the render, so no parameter smoothing).
    const double rate = 48000.0;
    // Three plucked notes at 98, 196 and 294 Hz, each 4000 samples long with its own seed, placed
    // end to end to make 12000 samples.
    std::vector<float> input;
    for (int pluck = 0; pluck < 3; ++pluck)
        for (float sample : pluckedString (98.0 * (1 + pluck), rate, 4000, (unsigned) pluck + 1))
            input.push_back (sample);
    const auto in = writeInput ("plucks.wav", input, rate);
    // Appended after each render's own arguments, so every render gets the same units switched on.
    const juce::StringArray rig { "--default-model", "--synthetic-cab", "--set", "comp_on=1", "--set", "katana_on=1",
                                  "--set", "aqua_on=1", "--set", "chorus_on=1", "--set", "biamp_on=1", "--set", "eq_on=1",
                                  "--set", "vidov_trem_on=1", "--set", "vidov_reverb_on=1" };
    // The output is named by both block size and reverb mode, so no render overwrites another one
    // that is still to be compared.
    auto render = [&] (int block, int reverbMode)
    {
        const auto out = folder.getChildFile ("out-" + juce::String (block) + "-" + juce::String (reverbMode) + ".wav");
        juce::StringArray arguments { "--in", in.getFullPathName(), "--out", out.getFullPathName(), "--block", juce::String (block),
                                      "--set", "vidov_reverb_mode=" + juce::String (reverbMode) };
        arguments.addArray (rig);
        const auto result = runRenderTool (arguments);
        EXPECT_EQ (result.exitCode, 0) << result.output;
        double outRate = 0;
        return readWav (out, outRate);
    };
    auto largestDifference = [] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        // Buffers of different lengths are reported as a huge difference straight away; the loop
        // condition then skips the sample walk, which would otherwise read past the shorter
        // buffer.
        float largest = a.getNumSamples() == b.getNumSamples() ? 0.0f : 1.0e9f;
        for (int channel = 0; channel < 2 && largest == 0.0f; ++channel)
            for (int i = 0; i < a.getNumSamples(); ++i)
                largest = std::max (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));
        return largest;
    };
    // The spring (its own LFOs and stretches) at every block size; plate and hall at two.
    const std::vector<std::pair<int, std::vector<int>>> cases { { 2, { 1, 32, 64, 512, 4096 } }, { 0, { 64, 4096 } }, { 1, { 64, 4096 } } };
    for (const auto& [mode, blocks] : cases)
    {
        // The reference is always rendered at 512. The first list also contains 512, so that case
        // checks that a second render repeats the first exactly.
        const auto reference = render (512, mode);
        // Checking the length and that the render is not silent means a zero difference cannot
        // come from two empty outputs.
        ASSERT_EQ (reference.getNumSamples(), (int) input.size());
        EXPECT_GT (reference.getMagnitude (0, 0, reference.getNumSamples()), 0.01f);
        for (int block : blocks)
            EXPECT_EQ (largestDifference (render (block, mode), reference), 0.0f) << "block " << block << ", reverb mode " << mode;
    }
}

// At 8 kHz the default model and synthetic cabinet must load with no "Could not" message, and the
// output must include the "Auto level" text.
TEST_F (RenderTool, TheDefaultRigLoadsCleanlyAtEightKilohertz)
{
    const auto in = writeInput ("low.wav", pluckedString (110.0, 8000.0, 4000), 8000.0);
    const auto out = folder.getChildFile ("o.wav");
    const auto result = runRenderTool ({ "--in", in.getFullPathName(), "--out", out.getFullPathName(), "--default-model", "--synthetic-cab" });
    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_EQ (result.output.find ("Could not"), std::string::npos) << result.output;
    EXPECT_NE (result.output.find ("Auto level"), std::string::npos) << result.output;
}

TEST_F (RenderTool, ReadsSixtyFourBitFloatWavFiles)
{
    // The same stereo signal as 64-bit float (plain and extensible headers) and as 32-bit float
    // renders to the same file: every sample is a float, so nothing rounds differently.
    const int frames = 4801;
    const auto left = sine (440.0, 48000.0, frames, 0.2f);
    const auto right = sine (660.0, 48000.0, frames, 0.1f);
    juce::AudioBuffer<float> stereo (2, frames);
    stereo.copyFrom (0, 0, left.data(), frames);
    stereo.copyFrom (1, 0, right.data(), frames);
    const auto reference = folder.getChildFile ("float32.wav");
    ASSERT_EQ (writeWavFile (reference, stereo, 48000.0), WavWriteResult::written);

    // Builds the 64-bit float file by hand, with either a plain or an extensible fmt chunk and an
    // extra LIST chunk before the data.
    auto writeSixtyFourBit = [&] (const juce::File& file, bool extensible)
    {
        juce::MemoryOutputStream out;
        // Two channels of 8-byte samples: 4801 frames make 76816 bytes.
        const auto dataBytes = (juce::uint32) (frames * 2 * 8);
        // The fmt chunk body is 16 bytes, or 40 bytes with the extensible fields.
        const int formatBytes = extensible ? 40 : 16;
        out.write ("RIFF", 4);
        // The RIFF size counts everything after its own field: "WAVE" (4), the fmt header and body
        // (8 + formatBytes), the LIST chunk (12), the data header (8) and the samples.
        out.writeInt ((int) (4 + 8 + formatBytes + 12 + 8 + (int) dataBytes));
        out.write ("WAVE", 4);
        out.write ("fmt ", 4);
        out.writeInt (formatBytes);
        // Format tag 3 means IEEE float; 0xfffe marks the extensible layout, whose sub-format
        // carries the float type.
        out.writeShort ((short) (extensible ? 0xfffe : 3));
        out.writeShort (2);
        out.writeInt (48000);
        // Byte rate and block align assume 16 bytes per frame, which is two 64-bit samples.
        out.writeInt (48000 * 16);
        out.writeShort (16);
        out.writeShort (64);
        if (extensible)
        {
            // Extension size, valid bits per sample and channel mask, followed by the sub-format
            // GUID.
            out.writeShort (22);
            out.writeShort (64);
            out.writeInt (3); // front left and right
            const std::uint8_t floatGuid[16] = { 3, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
            out.write (floatGuid, 16);
        }
        out.write ("LIST", 4); // a chunk to walk past
        out.writeInt (4);
        out.write ("INFO", 4);
        out.write ("data", 4);
        out.writeInt ((int) dataBytes);
        // Samples are interleaved frame by frame, left then right; widening each float to a double
        // lets it convert back exactly.
        for (int i = 0; i < frames; ++i)
            for (int channel = 0; channel < 2; ++channel)
                out.writeDouble ((double) stereo.getSample (channel, i));
        return file.replaceWithData (out.getData(), out.getDataSize());
    };

    const auto expected = folder.getChildFile ("from32.wav");
    // The render of the 32-bit file is the expected output, and each 64-bit render must match it
    // byte for byte.
    ASSERT_EQ (runRenderTool ({ "--in", reference.getFullPathName(), "--out", expected.getFullPathName() }).exitCode, 0);
    for (bool extensible : { false, true })
    {
        // Both header kinds reuse the same input and output names, and each pass overwrites them.
        const auto in = folder.getChildFile ("float64.wav");
        ASSERT_TRUE (writeSixtyFourBit (in, extensible));
        const auto out = folder.getChildFile ("from64.wav");
        const auto result = runRenderTool ({ "--in", in.getFullPathName(), "--out", out.getFullPathName() });
        ASSERT_EQ (result.exitCode, 0) << result.output << (extensible ? " (extensible)" : "");
        juce::MemoryBlock a, b;
        ASSERT_TRUE (out.loadFileAsData (a) && expected.loadFileAsData (b));
        EXPECT_EQ (a, b) << (extensible ? "extensible" : "plain");
    }
}

// An option that needs a value must not take the next argument when that argument is another
// option. It must exit with 2 and say which option lacks a value, including for the library search
// command.
TEST_F (RenderTool, AnOptionIsNeverTakenAsTheValueOfAnother)
{
    const auto in = writeInput ("sine.wav", sine (440.0, 48000.0, 4800, 0.05f), 48000.0).getFullPathName();
    const auto out = folder.getChildFile ("o.wav").getFullPathName();
    const struct
    {
        juce::StringArray arguments;
        const char* message;
    } cases[] = {
        { { "--in", in, "--out", "--block", "64" }, "--out needs a value" },
        { { "--in", in, "--out", out, "--set", "--default-model" }, "--set needs a value" },
        { { "--in", in, "--out", out, "--model", "--synthetic-cab" }, "--model needs a value" },
        { { "--in", in, "--out", out, "--state", "--scene", "1" }, "--state needs a value" },
        { { "library", "search", "--gear", "--service", "http://127.0.0.1:9" }, "--gear needs a value" },
    };
    for (const auto& c : cases)
    {
        const auto result = runRenderTool (c.arguments);
        EXPECT_EQ (result.exitCode, 2) << c.arguments.joinIntoString (" ");
        EXPECT_NE (result.output.find (c.message), std::string::npos) << c.arguments.joinIntoString (" ") << ": " << result.output;
    }
    // No case writes the output, not even the first, where --out is followed directly by another
    // option.
    EXPECT_FALSE (juce::File (out).exists());
}
} // namespace
