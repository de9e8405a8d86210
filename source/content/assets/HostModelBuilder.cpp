#include "content/assets/HostModelBuilder.h"

#include "content/assets/ModelRateConversion.h"
#include "nam/activations/ActivationRegistry.h"
#include "nam/loader/ModelLoader.h"

namespace rigforge
{
namespace
{
/** The stages feed a model one channel and read one back; a model with more channels would
    read and write past them. */
bool playsMono (const nam::DSP& model) noexcept { return model.inChannels() == 1 && model.outChannels() == 1; }

/** An exception's text as the status line shows it. A parse error can quote bytes of a damaged
    file that are not UTF-8; those become '?' instead of being decoded past the text's end. */
juce::String messageOf (const std::exception& error)
{
    const std::string text = error.what();
    if (juce::CharPointer_UTF8::isValidString (text.c_str(), (int) text.size()))
        return juce::String::fromUTF8 (text.c_str(), (int) text.size());
    std::string ascii = text;
    for (auto& c : ascii)
        if ((unsigned char) c > 127)
            c = '?';
    return juce::String (ascii.c_str());
}
} // namespace

void prepareModelForHost (nam::DSP& model, const HostFormat& host)
{
    model.reset ((double) host.sampleRate, maximumModelBlock (model.expectedSampleRate(), host.sampleRate, host.blockSize));
}

HostModel buildModelForHost (const juce::String& path, const AssetWords& words, const HostFormat& host)
{
    HostModel result;
    const juce::String prefix (words.failurePrefix);
    try
    {
        result.model = nam::loadModel (std::filesystem::path (path.toStdString()), result.record);
    }
    catch (const std::exception& error)
    {
        const auto message = messageOf (error);
        result.failure = prefix + (message.isEmpty() ? juce::String ("unknown error") : message);
        return result;
    }
    catch (...)
    {
        result.failure = prefix + "unknown error";
        return result;
    }

    if (result.model == nullptr)
    {
        result.failure = prefix + "unsupported or invalid NAM file";
        return result;
    }
    if (! playsMono (*result.model))
    {
        result.failure = prefix + "only models with one input and one output channel can be played";
        result.model.reset();
        return result;
    }

    try
    {
        prepareModelForHost (*result.model, host);
        nam::enableFastTanh();
    }
    catch (const std::exception& error)
    {
        result.failure = prefix + messageOf (error);
        result.model.reset();
    }
    return result;
}
} // namespace rigforge
