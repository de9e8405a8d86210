/*
 * Builds and runs a WaveNet. create parses the config and an optional nested condition model; the
 * constructor then checks the arrays, reads their weights and the head scale, and sums the prewarm
 * length. process splits each block into cache-sized pieces. Each piece is copied into a float
 * input matrix and turned into a condition matrix, which is either the input itself or the nested
 * model's output. The piece then passes through the arrays in order, each taking the previous
 * array's layer output and head output, and the last head times the scale becomes the output.
 */
#include "nam/wavenet/WaveNet.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "nam/loader/ConfigReading.h"
#include "nam/loader/ModelLoader.h"
#include "nam/wavenet/WaveNetChecks.h"

namespace nam::wavenet
{
namespace
{
const std::string kOwner = "WaveNet";
// Prewarming runs this many samples of silence; far more than any real model needs, and a bound
// on how long a corrupt file can keep the loader busy.
constexpr long long kMaxPrewarmSamples = 1 << 22;
// Long blocks run in pieces of at most this many frames, so that every layer's signals stay in
// the first-level cache.
constexpr int kCacheFriendlyFrames = 256;

std::string rateText (double rate)
{
    std::ostringstream text;
    text << rate;
    return text.str();
}

// layers is required but may be null, which gives no arrays; create then rejects that case.
std::vector<LayerArrayParams> parseLayerArrays (const nlohmann::json& config)
{
    const auto& layers = config::required (config, "layers", kOwner);
    std::vector<LayerArrayParams> arrays;
    if (layers.is_null())
        return arrays;
    const auto& list = layers.get_ref<const nlohmann::json::array_t&>();
    for (size_t i = 0; i < list.size(); ++i)
        arrays.push_back (parseLayerArrayParams (list[i], (int) i));
    return arrays;
}
} // namespace

WaveNet::WaveNet (int inChannelCount, const std::vector<LayerArrayParams>& arrays, bool headIsNull, const std::vector<float>& weights,
                  double expectedSampleRate, std::unique_ptr<DSP> condition)
    : DSP (inChannelCount, arrays.empty() ? 0 : arrays.back().head_size, expectedSampleRate),
      conditionDsp (std::move (condition)),
      splitter (inChannelCount, arrays.back().head_size)
{
    // The nested model reads the same input as the WaveNet, so their input channel counts must
    // agree.
    if (conditionDsp != nullptr && inChannelCount != conditionDsp->inChannels())
        throw std::runtime_error ("input channels of WaveNet (" + std::to_string (inChannelCount) + ") don't match input channels of condition DSP ("
                                  + std::to_string (conditionDsp->inChannels()) + "!\n");
    if (! headIsNull)
        throw std::runtime_error ("Head not implemented!");

    // The condition rows the arrays see are the nested model's outputs, or the raw input channels
    // when there is no nested model.
    const int conditionChannels = conditionDsp != nullptr ? conditionDsp->outChannels() : inChannelCount;
    for (size_t a = 0; a < arrays.size(); ++a)
        checkLayerArray (arrays[a], { (int) a, inChannelCount, conditionChannels, conditionDsp != nullptr, a > 0 ? &arrays[a - 1] : nullptr });
    // The total is checked against the list size before any weight is read.
    checkWeightCount (arrays, weights.size());

    WeightReader reader (weights, "Weight mismatch: provided " + std::to_string (weights.size()) + " weights, but the model expects more.");
    layerArrays.reserve (arrays.size());
    for (const auto& params : arrays)
    {
        layerArrays.emplace_back (params);
        layerArrays.back().setWeights (reader);
    }
    // The last weight is the head scale; create checks the config's head_scale only for presence
    // and type.
    scale = reader.next();

    // For example, no condition model and two arrays with receptive fields 6 and 14 give 1 + 6 +
    // 14 = 21 prewarm samples; any total above 4194304 is rejected.
    long long frames = conditionDsp != nullptr ? conditionDsp->prewarmSamples() : 1;
    for (const auto& array : layerArrays)
        frames += array.receptiveFieldFrames();
    if (frames > kMaxPrewarmSamples)
        throw std::runtime_error ("WaveNet receptive field of " + std::to_string (frames) + " samples is too long (at most "
                                  + std::to_string (kMaxPrewarmSamples) + ")");
    prewarmCount = (int) frames;

    // One staging buffer per input channel for the nested model; setMaxBufferSize sizes them.
    for (int c = 0; c < inChannelCount; ++c)
        conditionInputs.emplace_back();
    if (conditionDsp != nullptr)
        conditionOutputs.resize ((size_t) conditionDsp->outChannels());
}

void WaveNet::setMaxBufferSize (int size)
{
    DSP::setMaxBufferSize (size);
    const int frames = maxBufferSize();
    inputMatrix = Eigen::MatrixXf::Zero (inChannels(), frames);
    const int conditionRows = conditionDsp != nullptr ? conditionDsp->outChannels() : inChannels();
    conditionMatrix = Eigen::MatrixXf::Zero (conditionRows, frames);

    if (conditionDsp != nullptr)
    {
        conditionDsp->setMaxBufferSize (frames);
        conditionInputPointers.clear();
        conditionOutputPointers.clear();
        // The pointer lists are rebuilt after each assign, because resizing a vector can move its
        // storage and leave earlier pointers dangling.
        for (auto& channel : conditionInputs)
        {
            channel.assign ((size_t) frames, 0.0);
            conditionInputPointers.push_back (channel.data());
        }
        for (auto& channel : conditionOutputs)
        {
            channel.assign ((size_t) frames, 0.0);
            conditionOutputPointers.push_back (channel.data());
        }
    }
    for (auto& array : layerArrays)
        array.setMaxBufferSize (frames);
}

void WaveNet::process (double** input, double** output, int numFrames)
{
    // An empty or negative block writes nothing.
    if (numFrames < 1)
        return;
    // A first call made without setMaxBufferSize falls back to the default size.
    if (maxBufferSize() < 1)
        setMaxBufferSize (kDefaultMaxBufferSize);
    // Pieces are capped at both the buffer size and 256 frames, so a 1024-frame buffer gives 256
    // and a 128-frame buffer gives 128.
    splitter.run (input, output, numFrames, std::min (maxBufferSize(), kCacheFriendlyFrames),
                  [this] (double** in, double** out, int frames) { processPiece (in, out, frames); });
}

void WaveNet::computeCondition (int n)
{
    // With no nested model, the condition is the input copied as is.
    if (conditionDsp == nullptr)
    {
        conditionMatrix.leftCols (n) = inputMatrix.leftCols (n);
        return;
    }
    // The nested model works in double, so the float input is widened, processed, and then
    // narrowed back.
    for (int c = 0; c < inChannels(); ++c)
        for (int t = 0; t < n; ++t)
            conditionInputs[(size_t) c][(size_t) t] = (double) inputMatrix (c, t);
    conditionDsp->process (conditionInputPointers.data(), conditionOutputPointers.data(), n);
    for (int c = 0; c < (int) conditionOutputs.size(); ++c)
        for (int t = 0; t < n; ++t)
            conditionMatrix (c, t) = (float) conditionOutputs[(size_t) c][(size_t) t];
}

void WaveNet::processPiece (double** input, double** output, int n)
{
    for (int c = 0; c < inChannels(); ++c)
        for (int t = 0; t < n; ++t)
            inputMatrix (c, t) = (float) input[c][t];
    computeCondition (n);

    // The first array reads the input and starts its head from zero; each later array reads the
    // previous array's layer and head outputs.
    const Eigen::MatrixXf* arrayInput = &inputMatrix;
    const Eigen::MatrixXf* headStart = nullptr;
    for (auto& array : layerArrays)
    {
        array.process (*arrayInput, conditionMatrix, headStart, n);
        arrayInput = &array.layerOutput();
        headStart = &array.headOutput();
    }

    const auto& head = layerArrays.back().headOutput();
    // The output rows are the last array's head_size, which is the channel count given to DSP.
    for (int c = 0; c < outChannels(); ++c)
        for (int t = 0; t < n; ++t)
            output[c][t] = (double) (scale * head (c, t));
}

std::unique_ptr<DSP> create (const nlohmann::json& config, std::vector<float>& weights, double expectedSampleRate)
{
    std::unique_ptr<DSP> conditionDsp;
    if (config.is_object() && config.contains ("condition_dsp"))
    {
        ModelRecord record;
        conditionDsp = loadModelFromJson (config.at ("condition_dsp"), record);
        // The rates must match exactly, compared as doubles.
        if (conditionDsp->expectedSampleRate() != expectedSampleRate)
            throw std::runtime_error ("Condition DSP expected sample rate (" + rateText (conditionDsp->expectedSampleRate())
                                      + ") doesn't match WaveNet expected sample rate (" + rateText (expectedSampleRate) + "!\n");
    }

    const auto arrays = parseLayerArrays (config);
    const auto& head = config::required (config, "head", kOwner);
    // head_scale must exist and read as a float, but its value is not used here.
    config::required (config, "head_scale", kOwner).get<float>();
    if (arrays.empty())
        throw std::runtime_error ("WaveNet config requires at least one layer array");

    const int inChannels = config::intOr (config, "in_channels", 1);
    return std::make_unique<WaveNet> (inChannels, arrays, head.is_null(), weights, expectedSampleRate, std::move (conditionDsp));
}
} // namespace nam::wavenet
