#include "RenderTool.h"

namespace rigforge::render
{
juce::String Arguments::next()
{
    if (remaining.empty())
        throw ToolError ("missing argument");
    auto value = remaining.front();
    remaining.erase (remaining.begin());
    return value;
}

juce::String Arguments::valueFor (const juce::String& option)
{
    if (remaining.empty())
        throw ToolError (option.toStdString() + " needs a value");
    return next();
}

int Arguments::intValueFor (const juce::String& option, int minimum, int maximum)
{
    const auto text = valueFor (option).trim();
    if (! text.containsOnly ("0123456789-") || text.isEmpty())
        throw ToolError (option.toStdString() + " needs a whole number, got \"" + text.toStdString() + "\"");
    const auto value = text.getLargeIntValue();
    if (value < minimum || value > maximum)
        throw ToolError (option.toStdString() + " must be between " + std::to_string (minimum) + " and "
                         + std::to_string (maximum));
    return (int) value;
}

juce::File fileArgument (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

void throwUnknownOption (const juce::String& option)
{
    throw ToolError ("unknown option \"" + option.toStdString() + "\" (see --help)");
}

AudioData readWav (const juce::File& file)
{
    if (! file.existsAsFile())
        throw ToolError ("cannot open input file: " + file.getFullPathName().toStdString());

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        throw ToolError ("not a readable WAV file: " + file.getFullPathName().toStdString());
    if (reader->numChannels < 1 || reader->numChannels > 2)
        throw ToolError ("the input must be mono or stereo: " + file.getFullPathName().toStdString());
    if (reader->lengthInSamples > std::numeric_limits<int>::max())
        throw ToolError ("the input is too long: " + file.getFullPathName().toStdString());

    AudioData data;
    data.sampleRate = reader->sampleRate;
    data.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&data.samples, 0, (int) reader->lengthInSamples, 0, true, true);
    return data;
}

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate)
{
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        throw ToolError ("cannot write output file: " + file.getFullPathName().toStdString());

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) samples.getNumChannels(), 32, {}, 0));
    if (writer == nullptr)
        throw ToolError ("cannot write a 32-bit float WAV file: " + file.getFullPathName().toStdString());
    stream.release(); // the writer owns the stream now
    writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
}
} // namespace rigforge::render
