// rigforge-capture as players run it: `signal` writes the capture signal as a mono 24-bit WAV at
// the rate asked for; `train` refuses a bad recording with what to do, trains on a good one and
// writes a model the engine loads, also when stopped with Ctrl-C; bad options end with exit
// code 2, a message and no file.

#include <cmath>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "nam/loader/ModelLoader.h"
#include "platform/WavFiles.h"
#include "support/RenderToolRun.h"
#include "support/TemporaryFolder.h"
#include "training/CaptureSignal.h"
#include "training/GuitarPhrases.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
TEST (CaptureTool, SignalWritesTheCaptureSignalAsMono24BitWav)
{
    TemporaryFolder folder;
    for (const double rate : { 48000.0, 44100.0 })
    {
        const auto file = folder.file ("capture-" + juce::String ((int) rate) + ".wav");
        juce::StringArray arguments { "signal", "--out", file.getFullPathName() };
        if (rate != 48000.0) // the default
            arguments.addArray ({ "--rate", juce::String ((int) rate) });
        const auto run = runCaptureTool (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_NE (run.output.find ("validation-b"), std::string::npos) << run.output;

        const auto wav = readWavFile (file);
        ASSERT_TRUE (wav.wasRead());
        EXPECT_EQ (wav.numChannels, 1);
        EXPECT_EQ (wav.bitsPerSample, 24u);
        EXPECT_EQ (wav.sampleRate, rate);
        const auto signal = training::makeCaptureSignal (rate);
        ASSERT_EQ ((std::size_t) wav.samples.getNumSamples(), signal.samples.size());
        float worst = 0.0f;
        for (int n = 0; n < wav.samples.getNumSamples(); ++n)
            worst = std::max (worst, std::abs (wav.samples.getSample (0, n) - signal.samples[(std::size_t) n]));
        EXPECT_LE (worst, 1.0f / 8388608.0f); // one step of 24 bits
    }
}

TEST (CaptureTool, BadOptionsEndWithExitCodeTwoAndAMessage)
{
    TemporaryFolder folder;
    const auto out = folder.file ("out.wav").getFullPathName();
    // blocker is a plain file, so a path beneath it can never be created, which gives the "cannot
    // write" case.
    const auto blocker = folder.write ("blocker", "a file where a folder would be");
    struct Case
    {
        juce::StringArray arguments;
        const char* message;
    };
    // The 48000.5 case shows the rate must match one of the two values exactly rather than round
    // to one.
    const Case cases[] = {
        { { "signal" }, "--out is required" },
        { { "signal", "--out", out, "--rate", "96000" }, "--rate takes 44100 or 48000" },
        { { "signal", "--out", out, "--rate", "48000.5" }, "--rate takes 44100 or 48000" },
        { { "signal", "--out", out, "--rate" }, "--rate needs a value" },
        { { "signal", "--out", out, "--loud" }, "unknown option \"--loud\"" },
        { { "signal", "--out", blocker.getChildFile ("out.wav").getFullPathName() }, "cannot write" },
        { { "reamp" }, "unknown command \"reamp\"" },
        { {}, "rigforge-capture signal --out" }, // no command: the help, and code 2
    };
    for (const auto& c : cases)
    {
        const auto run = runCaptureTool (c.arguments);
        EXPECT_EQ (run.exitCode, 2) << c.arguments.joinIntoString (" ") << "\n" << run.output;
        EXPECT_NE (run.output.find (c.message), std::string::npos) << c.arguments.joinIntoString (" ") << "\n" << run.output;
        // out.wav is never deleted between cases, so once any case writes it, that case and every
        // later one fail here.
        EXPECT_FALSE (folder.file ("out.wav").exists()) << c.arguments.joinIntoString (" ");
    }
    // --help alone exits 0, unlike the empty command line above, which prints the help but ends
    // with code 2.
    EXPECT_EQ (runCaptureTool ({ "--help" }).exitCode, 0);
    EXPECT_NE (runCaptureTool ({ "--version" }).output.find ("rigforge-capture "), std::string::npos);
}

// Samples by which recordThrough delays the gear's output; the training test expects the tool to
// report exactly this latency.
constexpr int kRecordingLatency = 100;

// Built once at 48 kHz on first use and shared by every helper and test below.
const training::CaptureSignal& captureSignal()
{
    static const auto signal = training::makeCaptureSignal (48000.0);
    return signal;
}

/** A soft clipper: what the tests' gear does to the signal. */
float softClipper (float x) { return 0.6f * std::tanh (2.5f * x); }

/** The capture signal played through `gear` (the sample, and seconds into the signal), `latency`
    samples late, with a tenth of a second after it. */
std::vector<float> recordThrough (const std::function<float (float, double)>& gear, int latency = kRecordingLatency)
{
    const auto& signal = captureSignal();
    // The length is the signal plus the latency plus 4800 samples, a tenth of a second at 48 kHz;
    // the first `latency` samples and the tail stay zero.
    std::vector<float> recorded (signal.samples.size() + (std::size_t) latency + 4800, 0.0f);
    for (std::size_t n = 0; n < signal.samples.size(); ++n)
        recorded[n + (std::size_t) latency] = gear (signal.samples[n], (double) n / signal.sampleRate);
    return recorded;
}

/** Writes the samples as a stereo float WAV whose second channel holds something else: only the
    first channel counts. */
juce::File writeRecording (const TemporaryFolder& folder, const juce::String& name, const std::vector<float>& samples, double rate = 48000.0)
{
    juce::AudioBuffer<float> buffer (2, (int) samples.size());
    std::copy (samples.begin(), samples.end(), buffer.getWritePointer (0));
    // The second channel is a constant 0.5, unlike the first, so reading or mixing it would change
    // what the tool sees.
    juce::FloatVectorOperations::fill (buffer.getWritePointer (1), 0.5f, buffer.getNumSamples());
    const auto file = folder.file (name);
    // EXPECT_EQ rather than ASSERT_EQ because gtest's ASSERT macros cannot be used in a function
    // that returns a value; the file is returned either way.
    EXPECT_EQ (writeWavFile (file, buffer, rate, 32), WavWriteResult::written);
    return file;
}

/** The capture signal as `rigforge-capture signal` writes it: mono, 24-bit. */
juce::File writeSignal (const TemporaryFolder& folder)
{
    const auto& signal = captureSignal();
    juce::AudioBuffer<float> played (1, (int) signal.samples.size());
    std::copy (signal.samples.begin(), signal.samples.end(), played.getWritePointer (0));
    const auto file = folder.file ("capture.wav");
    // Written at 48 kHz, the rate of captureSignal and of writeRecording's default, so a good pair
    // agrees on its rate.
    EXPECT_EQ (writeWavFile (file, played, 48000.0, 24), WavWriteResult::written);
    return file;
}

struct CapturePair
{
    juce::File signal, recorded;
};

/** The signal and a good recording of it through the soft clipper. */
CapturePair writeCapturePair (const TemporaryFolder& folder)
{
    // The recording uses softClipper with the default 100-sample latency, and so passes the pair
    // check.
    return { writeSignal (folder), writeRecording (folder, "recorded.wav", recordThrough ([] (float x, double) { return softClipper (x); })) };
}

nlohmann::json readJson (const juce::File& file)
{
    // nlohmann::json::parse throws when the file is missing or not JSON, which fails the calling
    // test.
    std::ifstream in (file.getFullPathName().toStdString());
    return nlohmann::json::parse (in);
}

TEST (CaptureTool, TrainRefusesABadPairWithWhatToDoAndWritesNothing)
{
    // Bad takes go in their own folder; only `folder`, where the model would be written, is
    // searched for .nam files afterwards.
    TemporaryFolder folder, takes;
    const auto good = writeCapturePair (folder);
    const auto clipper = recordThrough ([] (float x, double) { return softClipper (x); });
    auto take = [&takes] (const juce::String& name, const std::vector<float>& samples, double rate = 48000.0) {
        return writeRecording (takes, name, samples, rate);
    };
    // The first half of the good recording, so the take ends long before the signal does.
    const auto halfLength = std::vector<float> (clipper.begin(), clipper.begin() + (std::ptrdiff_t) clipper.size() / 2);
    training::NoiseSource hiss (3);
    std::vector<float> noise (clipper.size());
    // Noise at 0.3 times the source's output, a take with no relation to the signal.
    for (auto& sample : noise)
        sample = 0.3f * hiss.next();
    const auto out = folder.file ("My Amp.nam").getFullPathName();
    // Builds a train command line for the three required options, with `more` appended after them.
    auto train = [&] (const juce::File& input, const juce::File& recorded, juce::StringArray more = {}) {
        juce::StringArray arguments { "train", "--input", input.getFullPathName(), "--recorded", recorded.getFullPathName(), "--out", out };
        arguments.addArray (more);
        return arguments;
    };
    struct Case
    {
        juce::StringArray arguments;
        const char* message;
    };
    // Worked values: 60000 samples of latency is 1.25 s at 48 kHz, past the 0 to 1 s the message
    // names; the quiet gear peaks at 0.004 × 0.6 = 0.0024; the clipping gear hits ±1 once |x|
    // reaches 0.25; the changed gear drops to 0.7 of its level from 150 s into the signal.
    const Case cases[] = {
        // What the pair check finds, through the tool.
        { train (good.signal, take ("44k.wav", clipper, 44100.0)), "record at the signal's rate" },
        { train (good.signal, take ("short.wav", halfLength)), "record until the signal has ended" },
        { train (good.signal, take ("silent.wav", std::vector<float> (clipper.size(), 0.0f))), "is the gear's output connected" },
        { train (good.signal, take ("quiet.wav", recordThrough ([] (float x, double) { return 0.004f * softClipper (x); }))), "turn the recording level up" },
        { train (good.signal, take ("noise.wav", noise)), "is this a recording of this capture signal?" },
        { train (good.signal, take ("late.wav", recordThrough ([] (float x, double) { return softClipper (x); }, 60000))), "outside 0 to 1 s" },
        { train (good.signal, take ("clips.wav", recordThrough ([] (float x, double) { return juce::jlimit (-1.0f, 1.0f, 4.0f * x); }))), "the recording clips" },
        { train (good.signal, take ("changed.wav", recordThrough ([] (float x, double t) { return (t < 150.0 ? 1.0f : 0.7f) * softClipper (x); }))),
          "the gear did not sound the same at the start and at the end" },
        // What the tool itself refuses.
        { train (good.recorded, good.recorded), "is not the capture signal" },
        { train (good.signal, folder.file ("none.wav")), "there is no such file" },
        { train (good.signal, good.recorded, { "--minutes", "1", "--epochs", "2" }), "not both" },
        { train (good.signal, good.recorded, { "--size", "huge" }), "--size takes nano, feather, lite or standard" },
        { train (good.signal, good.recorded, { "--gear-type", "synth" }), "--gear-type takes amp, pedal, amp-cab or full-rig" },
        { train (good.signal, good.recorded, { "--epochs", "0" }), "--epochs takes a whole number above 0" },
        { train (good.signal, good.recorded, { "--report", folder.file ("no/such/folder/r.png").getFullPathName() }), "its folder does not exist" },
        { { "train", "--input", good.signal.getFullPathName() }, "--input, --recorded and --out are required" },
    };
    for (const auto& c : cases)
    {
        const auto run = runCaptureTool (c.arguments);
        EXPECT_EQ (run.exitCode, 2) << c.arguments.joinIntoString (" ") << "\n" << run.output;
        EXPECT_NE (run.output.find (c.message), std::string::npos) << c.arguments.joinIntoString (" ") << "\n" << run.output;
        // The "*.nam*" pattern also matches names that carry a suffix after .nam, so no partial
        // output may remain either.
        EXPECT_EQ (folder.path().findChildFiles (juce::File::findFiles, false, "*.nam*").size(), 0) << c.arguments.joinIntoString (" ");
    }
}

// Trains the nano size for one epoch on two threads, then checks the model loads, its metadata,
// its stated ESR, that rigforge-render plays it and the report's size.
TEST (CaptureTool, TrainWritesAModelTheEngineLoadsAndAReport)
{
    TemporaryFolder folder;
    const auto pair = writeCapturePair (folder);
    const auto model = folder.file ("My Amp.nam"), report = folder.file ("report.png");
    const auto run = runCaptureTool ({ "train", "--input", pair.signal.getFullPathName(), "--recorded", pair.recorded.getFullPathName(), "--out",
                                       model.getFullPathName(), "--size", "nano", "--epochs", "1", "--threads", "2", "--gear-type", "pedal",
                                       "--report", report.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // The tool must find exactly the 100 samples of delay that recordThrough added.
    EXPECT_NE (run.output.find ("Latency: " + std::to_string (kRecordingLatency) + " samples"), std::string::npos) << run.output;
    // The last non-blank line of the run's output must state the validation ESR.
    const auto lastLine = juce::StringArray::fromLines (juce::String (run.output).trim()).strings.getLast();
    EXPECT_TRUE (lastLine.startsWith ("Validation ESR: ")) << run.output;

    const auto document = readJson (model);
    nam::ModelRecord record;
    auto dsp = nam::loadModelFromJson (document, record);
    ASSERT_NE (dsp, nullptr);
    // The model expects 48 kHz, the rate of both the signal and the recording.
    EXPECT_EQ (dsp->expectedSampleRate(), 48000.0);
    const auto& metadata = document.at ("metadata");
    // The name is the output file's name without its extension: "My Amp.nam" gives "My Amp".
    EXPECT_EQ (metadata.at ("name"), "My Amp");
    EXPECT_EQ (metadata.at ("gear_type"), "pedal");
    EXPECT_TRUE (metadata.at ("loudness").is_number());
    // The stated ESR is the engine's own on the second validation take, against the clipper's output
    // lined up as the trainer lines it up (the latency less its two-sample margin).
    const auto& signal = captureSignal();
    // Double buffers, since the engine's process takes double pointers.
    std::vector<double> in (signal.samples.begin(), signal.samples.end()), out (in.size());
    dsp->reset (48000.0, 4096);
    // 4096-sample blocks, matching the maximum given to reset; the last block takes only what
    // remains, for example 1000 samples when 1000 are left.
    for (std::size_t start = 0; start < in.size(); start += 4096)
    {
        const int n = (int) std::min<std::size_t> (4096, in.size() - start);
        double* blockIn[] = { in.data() + start };
        double* blockOut[] = { out.data() + start };
        dsp->process (blockIn, blockOut, n);
    }
    const auto& take = signal.section ("validation-b");
    double error = 0.0, energy = 0.0;
    for (auto t = take.start; t < take.end(); ++t)
    {
        // With 100 samples of latency and the two-sample margin, the recording is shifted by 98,
        // so the model's output at t is compared with the clipper's answer to the signal at t - 2.
        const double gear = softClipper (signal.samples[(std::size_t) t - 2]);
        error += (out[(std::size_t) t] - gear) * (out[(std::size_t) t] - gear);
        energy += gear * gear;
    }
    const double stated = metadata.at ("validation_esr").get<double>();
    EXPECT_LT (stated, 1.0);
    // The tolerance is 2% of the stated value plus 1e-4: a stated ESR of 0.01 allows error /
    // energy between 0.0097 and 0.0103.
    EXPECT_NEAR (error / energy, stated, 0.02 * stated + 1.0e-4);
    // A finished write leaves no *.partial-* file beside the model.
    EXPECT_EQ (folder.path().findChildFiles (juce::File::findFiles, false, "*.partial-*").size(), 0);

    // rigforge-render plays it as the window's Load NAM would load it.
    juce::AudioBuffer<float> phrase (1, 24000);
    // Half a second (24000 samples at 48 kHz) from the start of the validation-a section.
    std::copy_n (signal.samples.begin() + signal.section ("validation-a").start, 24000, phrase.getWritePointer (0));
    const auto phraseFile = folder.file ("phrase.wav");
    ASSERT_EQ (writeWavFile (phraseFile, phrase, 48000.0, 32), WavWriteResult::written);
    const auto render = runRenderTool ({ "--model", model.getFullPathName(), "--in", phraseFile.getFullPathName(), "--out",
                                         folder.file ("played.wav").getFullPathName() });
    EXPECT_EQ (render.exitCode, 0) << render.output;
    EXPECT_NE (render.output.find ("Model loaded: My Amp.nam"), std::string::npos) << render.output;

    const auto picture = juce::ImageFileFormat::loadFrom (report);
    // The report image must be 1200 pixels wide and more than 900 tall.
    EXPECT_EQ (picture.getWidth(), 1200);
    EXPECT_GT (picture.getHeight(), 900);
}

// 1000 epochs are asked for and the interrupt comes at 6 s; the tool must still exit 0, say
// "Stopped after" and leave a model the loader accepts.
TEST (CaptureTool, CtrlCStopsTrainingAndStillWritesAModel)
{
    TemporaryFolder folder;
    const auto pair = writeCapturePair (folder);
    const auto model = folder.file ("stopped.nam");
    // `timeout` sends SIGINT after a few seconds and hands on the tool's own exit code.
    const auto run = runTool ("/usr/bin/timeout", { "--preserve-status", "-s", "INT", "6", RIGFORGE_CAPTURE_PATH, "train", "--input",
                                                     pair.signal.getFullPathName(), "--recorded", pair.recorded.getFullPathName(), "--out",
                                                     model.getFullPathName(), "--size", "nano", "--epochs", "1000" });
    // Because timeout passes on the tool's own status, 0 here means the tool handled the interrupt
    // and exited normally.
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_NE (run.output.find ("Stopped after"), std::string::npos) << run.output;
    nam::ModelRecord record;
    EXPECT_NE (nam::loadModelFromJson (readJson (model), record), nullptr);
}
} // namespace
