// rigforge-capture train: checks the player's recording against the capture signal, trains a model
// of the gear on it and writes the model file (and, when asked, a report picture).

#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <thread>
#include <unistd.h>

#include "CaptureCommands.h"
#include "TrainingReport.h"
#include "content/autolevel/ModelAutoLevel.h"
#include "nam/loader/ModelLoader.h"
#include "platform/WavFiles.h"
#include "training/CaptureModelFile.h"
#include "training/CapturePairCheck.h"
#include "training/CaptureTraining.h"

namespace rigforge::capture
{
namespace
{
// The capture signal read back from its 16-bit copy differs from ours by at most half a step.
constexpr float kSignalTolerance = 1.0f / 32768.0f;
// Number of cells in the terminal bar; showProgress fills them with "#" in proportion to the time
// elapsed and pads the rest with ".".
constexpr int kProgressBarWidth = 24;

// Written by the SIGINT handler and handed by reference to trainCapture. It is atomic so that the
// handler's write is seen by the code reading it, and runTrain clears it before each run.
std::atomic<bool> interrupted { false };

// The handler only sets the flag and puts back the default action. The first Ctrl-C asks the
// training to stop, and a second one ends the process.
extern "C" void stopTrainingOnInterrupt (int)
{
    interrupted = true;
    std::signal (SIGINT, SIG_DFL); // a second Ctrl-C ends the program at once
}

// What parseTrain gathers: the paths as typed (fileNamed resolves them later against the working
// directory), the model name, the gear type in the form written to the file, and the training
// settings.
struct TrainOptions
{
    juce::String input, recorded, out, report, name;
    // Used when no --gear-type is given.
    std::string gearType = "amp";
    training::CaptureTrainingOptions training;
};

// Accepts plain digits only, at most nine of them so the value fits an int, and only values above
// 0. "12" gives 12, while "-3", "1.5", "" and "0" each throw a UsageError that names the option.
int positiveNumber (const juce::String& option, const juce::String& text)
{
    if (! text.containsOnly ("0123456789") || text.isEmpty() || text.length() > 9 || text.getIntValue() < 1)
        throw UsageError ("train: " + option.toStdString() + " takes a whole number above 0, not \"" + text.toStdString() + "\"");
    return text.getIntValue();
}

// Walks the arguments once. valueAfter moves i onto each option's value, so the loop's ++i lands
// on the next option. A bad word, value or combination throws a UsageError before any file is
// read.
TrainOptions parseTrain (const std::vector<juce::String>& args)
{
    TrainOptions options;
    // hardware_concurrency may report 0 when it cannot tell, so at least one thread is kept;
    // --threads can still override this.
    options.training.threads = (int) std::max (1u, std::thread::hardware_concurrency());
    // Records whether --minutes was typed, so that the check after the loop can refuse --minutes
    // and --epochs together.
    bool minutesGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const auto& option = args[i];
        if (option == "--input")
            options.input = valueAfter ("train", args, i);
        else if (option == "--recorded")
            options.recorded = valueAfter ("train", args, i);
        else if (option == "--out")
            options.out = valueAfter ("train", args, i);
        else if (option == "--report")
            options.report = valueAfter ("train", args, i);
        else if (option == "--name")
            options.name = valueAfter ("train", args, i);
        else if (option == "--size")
        {
            const auto word = valueAfter ("train", args, i);
            // Empty for any word that is not a known size, which turns into the UsageError below.
            const auto size = training::modelSizeNamed (word.toStdString());
            if (! size)
                throw UsageError ("train: --size takes nano, feather, lite or standard, not \"" + word.toStdString() + "\"");
            options.training.size = *size;
        }
        else if (option == "--gear-type")
        {
            const auto word = valueAfter ("train", args, i).toStdString();
            // Maps the command-line word to the value stored in the model file, or gives nothing
            // for an unknown word.
            const auto value = training::gearTypeFileValue (word);
            if (! value)
                throw UsageError ("train: --gear-type takes amp, pedal, amp-cab or full-rig, not \"" + word + "\"");
            options.gearType = *value;
        }
        else if (option == "--minutes")
        {
            const auto text = valueAfter ("train", args, i);
            const double minutes = text.getDoubleValue();
            // Only digits and dots pass, so signs and exponents are refused. "2.5" gives 2.5,
            // while "0" and "." both read as 0 and fail the check for a value above 0.
            if (! text.containsOnly ("0123456789.") || ! (minutes > 0.0) || minutes > 100000.0)
                throw UsageError ("train: --minutes takes a number of minutes above 0, not \"" + text.toStdString() + "\"");
            options.training.minutes = minutes;
            minutesGiven = true;
        }
        else if (option == "--epochs")
            options.training.epochs = positiveNumber (option, valueAfter ("train", args, i));
        else if (option == "--threads")
            options.training.threads = positiveNumber (option, valueAfter ("train", args, i));
        else if (option == "--seed")
            options.training.seed = (std::uint64_t) positiveNumber (option, valueAfter ("train", args, i));
        else
            throw UsageError ("train: unknown option \"" + option.toStdString() + "\" (see --help)");
    }
    // The three paths have no defaults, so each one must be given.
    if (options.input.isEmpty() || options.recorded.isEmpty() || options.out.isEmpty())
        throw UsageError ("train: --input, --recorded and --out are required");
    // positiveNumber makes any given --epochs at least 1, so a nonzero count here, together with
    // minutesGiven, means both options were given.
    if (minutesGiven && options.training.epochs)
        throw UsageError ("train: give --minutes or --epochs, not both");
    // The default name is the output file's name without its extension: --out models/plexi.nam
    // gives "plexi".
    if (options.name.isEmpty())
        options.name = juce::File::getCurrentWorkingDirectory().getChildFile (options.out).getFileNameWithoutExtension();
    return options;
}

// A relative path resolves against the working directory, and getChildFile keeps an absolute path
// as it is.
juce::File fileNamed (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// A missing file gets its own message. A file that cannot be read, or that has no channels, gets
// the other message; later steps read only channel 0.
WavFile readWav (const juce::String& option, const juce::String& path)
{
    auto wav = readWavFile (fileNamed (path));
    if (wav.status == WavFile::Status::missing)
        throw UsageError ("train: " + option.toStdString() + " " + path.toStdString() + ": there is no such file");
    if (! wav.wasRead() || wav.samples.getNumChannels() < 1)
        throw UsageError ("train: " + option.toStdString() + " " + path.toStdString() + " is not a WAV file that can be read");
    return wav;
}

/** The capture signal the player played, made again at the file's rate and compared with it. */
training::CaptureSignal signalOf (const WavFile& played, const juce::String& path)
{
    // One error is built here and thrown by any of the three checks below.
    const auto notTheSignal = UsageError ("train: --input " + path.toStdString()
                                          + " is not the capture signal that \"rigforge-capture signal\" writes");
    // The rate is checked first, so makeCaptureSignal is only called with a rate the capture
    // supports.
    if (! training::isCaptureRate (played.sampleRate))
        throw notTheSignal;
    auto signal = training::makeCaptureSignal (played.sampleRate);
    // The length must match exactly, and the loop below then reads signal.samples.size() samples
    // from channel 0.
    if (played.samples.getNumSamples() != (int) signal.samples.size())
        throw notTheSignal;
    const float* samples = played.samples.getReadPointer (0);
    // Each sample must lie within half a 16-bit step of the regenerated signal; the first one
    // further off rejects the file.
    for (std::size_t n = 0; n < signal.samples.size(); ++n)
        if (std::abs (samples[n] - signal.samples[n]) > kSignalTolerance)
            throw notTheSignal;
    return signal;
}

// Negative times clamp to 0 and the value rounds to whole seconds: 125.6 gives 126, which prints
// as "2:06".
juce::String minutesAndSeconds (double seconds)
{
    const auto whole = (int) std::lround (std::max (0.0, seconds));
    return juce::String (whole / 60) + ":" + juce::String (whole % 60).paddedLeft ('0', 2);
}

/** A bar redrawn in place on a terminal; a plain line per epoch otherwise. */
void showProgress (const training::EpochReport& report, bool terminal)
{
    const auto figures = "training ESR " + juce::String (report.trainingEsr, 4) + ", validation ESR " + juce::String (report.validationEsr, 4)
                         + " (best " + juce::String (report.bestValidationEsr, 4) + "), " + minutesAndSeconds (report.secondsLeft) + " left";
    // When the report gives no epoch total (epochs of 0 or less), the "/total" part is left out:
    // "epoch 7" instead of "epoch 7/50".
    const auto epoch = "epoch " + juce::String (report.epoch) + (report.epochs > 0 ? "/" + juce::String (report.epochs) : juce::String());
    if (! terminal)
    {
        std::cerr << epoch << ": " << figures << std::endl;
        return;
    }
    // The share done is elapsed / (elapsed + left), with a tiny floor so the first report cannot
    // divide by zero. With 30 s elapsed and 90 s left, the share is 0.25, which fills 6 of the 24
    // cells.
    const double done = report.elapsedSeconds / std::max (1.0e-9, report.elapsedSeconds + report.secondsLeft);
    const int filled = juce::jlimit (0, kProgressBarWidth, (int) std::lround (done * kProgressBarWidth));
    // "\r" returns to the start of the line and "\x1b[K" erases what is left of it, so a shorter
    // line does not leave old characters behind.
    std::cerr << "\r" << epoch << " [" << juce::String::repeatedString ("#", filled) << juce::String::repeatedString (".", kProgressBarWidth - filled)
              << "] " << figures << "\x1b[K" << std::flush;
}

// Loads the model from its own JSON document and measures its level at the training rate. Gives
// nothing when measureModelLevel does.
std::optional<double> measuredLoudness (const nlohmann::json& document, double sampleRate)
{
    nam::ModelRecord record;
    auto model = nam::loadModelFromJson (document, record);
    if (const auto level = measureModelLevel (sampleRate, *model, {}, {}, 512, nullptr, 0.0f))
        return (double) *level;
    return std::nullopt;
}
} // namespace

int runTrain (std::vector<juce::String> args)
{
    // Parsing comes before everything else, so a usage error leaves the handler and the files
    // untouched.
    const auto options = parseTrain (args);
    // From here on Ctrl-C stops the training (or keeps it from starting) and the model is still written.
    interrupted = false;
    // The handler goes in before the WAV files are read, so a Ctrl-C during reading or checking
    // only sets the flag.
    std::signal (SIGINT, stopTrainingOnInterrupt);
    const auto played = readWav ("--input", options.input);
    // The input is checked against the capture signal before the recording is even read.
    const auto signal = signalOf (played, options.input);
    const auto recordedWav = readWav ("--recorded", options.recorded);

    training::CaptureRecording recording;
    recording.sampleRate = recordedWav.sampleRate;
    // Only the recording's first channel goes into the check and the training.
    const float* first = recordedWav.samples.getReadPointer (0);
    recording.samples.assign (first, first + recordedWav.samples.getNumSamples());
    // Any problem checkCapturePair finds becomes a refusal that carries its message.
    const auto check = training::checkCapturePair (signal, recording);
    if (check.problem)
        throw UsageError ("train: " + check.message);

    const auto rate = signal.sampleRate;
    // The latency is also shown in milliseconds: 48 samples at 48000 Hz prints "1.00 ms".
    std::cerr << "Latency: " << check.alignment.latency << " samples (" << juce::String (1000.0 * (double) check.alignment.latency / rate, 2)
              << " ms)" << (check.alignment.inverted ? ", the gear inverts the signal" : "") << "; the two validation takes differ by ESR "
              << juce::String (check.validationEsr, 5) << "\n";
    // The alignment found by the check, including any inversion it found, is applied to the
    // recording here.
    const auto capture = training::alignCapture (signal, recording.samples, check.alignment);

    const auto outFile = fileNamed (options.out);
    // Both folders are checked before training starts, so a bad path does not throw away a
    // finished training run.
    if (! outFile.getParentDirectory().isDirectory())
        throw UsageError ("train: --out " + options.out.toStdString() + ": its folder does not exist");
    if (options.report.isNotEmpty() && ! fileNamed (options.report).getParentDirectory().isDirectory())
        throw UsageError ("train: --report " + options.report.toStdString() + ": its folder does not exist");

    std::cerr << "Training a " << training::modelSizeName (options.training.size) << " WaveNet on " << options.training.threads
              << (options.training.threads == 1 ? " thread" : " threads") << "; Ctrl-C stops early and keeps the best model so far\n";
    // The progress bar is only redrawn in place when stderr is a terminal; a log file gets one
    // line per epoch.
    const bool terminal = isatty (fileno (stderr)) != 0;
    const auto result = training::trainCapture (capture, options.training,
                                                [terminal] (const training::EpochReport& report) { showProgress (report, terminal); }, interrupted);
    // The default action is back for the writing steps, so a Ctrl-C from here on ends the program
    // at once.
    std::signal (SIGINT, SIG_DFL);
    // Ends the line that the bar was redrawing in place.
    if (terminal)
        std::cerr << "\n";
    if (result.stoppedEarly)
        std::cerr << "Stopped after " << result.epochs << (result.epochs == 1 ? " epoch" : " epochs") << "; writing the best model so far\n";

    training::CaptureModelDetails details;
    details.name = options.name.toStdString();
    details.gearType = options.gearType;
    details.date = juce::Time::getCurrentTime().formatted ("%Y-%m-%d").toStdString();
    details.latencySamples = (double) check.alignment.latency;
    // The loudness is measured on the model the document describes, then written into it.
    auto document = training::captureModelDocument (result, rate, details);
    // The loudness is only added when it could be measured.
    if (const auto loudness = measuredLoudness (document, rate))
        document["metadata"]["loudness"] = *loudness;
    try
    {
        training::writeModelFile (outFile.getFullPathName().toStdString(), document);
    }
    catch (const std::runtime_error& error)
    {
        // A write failure is rethrown as a UsageError carrying the "train:" prefix, like the
        // command's other refusals.
        throw UsageError (std::string ("train: ") + error.what());
    }

    // The report is written only after the model file, and only when --report was given.
    if (options.report.isNotEmpty())
        writeTrainingReport (fileNamed (options.report), result, capture);

    // The result goes to stdout, while progress and notes go to stderr.
    std::cout << "Model: " << outFile.getFullPathName() << "\n"
              << "Validation ESR: " << juce::String (result.validationEsr, 4) << " (" << training::esrVerdict (result.validationEsr) << ")\n";
    return 0;
}
} // namespace rigforge::capture
