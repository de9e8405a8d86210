/*
 * Builds a ConvNet from a model file's JSON configuration and flat weight list, checking every
 * size before it allocates. Processing splits host blocks into pieces of at most maxBufferSize
 * frames. Each piece is staged in the Buffer histories and copied into inputBlock. It then passes
 * through the chain of ConvNetBlocks, each reading the previous one's output. A linear head with
 * bias maps the result to the output channels, and the history offset advances. setMaxBufferSize
 * must size the matrices before a piece runs, which process ensures.
 */
#include "nam/convnet/ConvNet.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string>

#include "nam/activations/ActivationRegistry.h"
#include "nam/layers/Conv1x1.h"
#include "nam/loader/ConfigReading.h"

namespace nam::convnet
{
namespace
{
const std::string kOwner = "ConvNet";
// Far beyond any real model; they keep a corrupt size from asking for gigabytes.
constexpr int kMaxChannels = 1 << 14;
constexpr int kMaxDilation = 1 << 16;
// Prewarming runs this many samples of silence at most, a bound on how long a corrupt file can
// keep the loader busy.
constexpr long long kMaxPrewarmSamples = 1 << 22;
// Channel counts below 1 are the base class's to report.
constexpr int kNoMinimum = std::numeric_limits<int>::min();

int largestDilation (const std::vector<int>& dilations)
{
    // The largest dilation becomes the Buffer's receptiveField.
    return dilations.empty() ? 0 : *std::max_element (dilations.begin(), dilations.end());
}

long long requiredWeights (const ConvNetConfig& config)
{
    long long total = 0;
    for (size_t i = 0; i < config.dilations.size(); ++i)
        total += ConvNetBlock::weightCount (i == 0 ? config.inChannels : config.channels, config.channels, config.batchnorm, config.groups);
    // The head adds outChannels * channels weights plus outChannels biases; with 16 channels and
    // one output that is 17.
    return total + (long long) config.outChannels * config.channels + config.outChannels;
}
} // namespace

ConvNetConfig parseConfig (const nlohmann::json& json)
{
    ConvNetConfig config;
    config.channels = config::checkedRange (config::requiredInt (json, "channels", kOwner), "channels", kOwner, 1, kMaxChannels);
    config.dilations = config::requiredInts (json, "dilations", kOwner);
    config.batchnorm = config::required (json, "batchnorm", kOwner).get<bool>();
    config.activation = activations::parseActivationConfig (config::required (json, "activation", kOwner));
    // Groups get no range check here; the constructor hands them to checkGroupDivisibility.
    config.groups = config::intOr (json, "groups", 1);
    config.inChannels = config::checkedRange (config::intOr (json, "in_channels", 1), "in_channels", kOwner, kNoMinimum, kMaxChannels);
    config.outChannels = config::checkedRange (config::intOr (json, "out_channels", 1), "out_channels", kOwner, kNoMinimum, kMaxChannels);

    // An empty list would leave no blocks and a zero receptive field.
    if (config.dilations.empty())
        throw std::runtime_error ("ConvNet config: \"dilations\" must name at least one block");
    for (const int dilation : config.dilations)
        config::checkedRange (dilation, "dilations", kOwner, 1, kMaxDilation);
    return config;
}

// The Buffer base is built first, so channel counts below 1 throw from DSP before any check here
// runs.
ConvNet::ConvNet (const ConvNetConfig& config, const std::vector<float>& weights, double expectedSampleRate)
    : Buffer (config.inChannels, config.outChannels, largestDilation (config.dilations), expectedSampleRate),
      splitter (config.inChannels, config.outChannels)
{
    // One activation instance is shared by every block.
    const auto activation = activations::getActivation (config.activation);
    // Sizes are checked before anything is allocated, so a corrupt file fails without asking
    // for memory its weights could never fill.
    checkGroupDivisibility (config.inChannels, config.channels, config.groups);
    checkGroupDivisibility (config.channels, config.channels, config.groups);
    activation->checkChannelCount (config.channels);
    const auto needed = requiredWeights (config);
    // Too few weights throw here; too many are caught after reading, by the remaining() check.
    if ((long long) weights.size() < needed)
        throw std::runtime_error ("ConvNet needs " + std::to_string (needed) + " weights, but the model file provides "
                                  + std::to_string (weights.size()));

    WeightReader reader (weights, "ConvNet weights ran out");
    blocks.reserve (config.dilations.size());
    for (size_t i = 0; i < config.dilations.size(); ++i)
    {
        // Only the first block takes the model's input channels; the rest map channels to
        // channels.
        blocks.emplace_back (i == 0 ? config.inChannels : config.channels, config.channels, config.dilations[i], config.batchnorm,
                             activation, config.groups);
        blocks.back().setWeights (reader);
    }

    headWeight = Eigen::MatrixXf::Zero (config.outChannels, config.channels);
    headBias = Eigen::VectorXf::Zero (config.outChannels);
    // The file stores the head row by row: each output channel's channels weights in turn, then
    // all the biases.
    for (int row = 0; row < config.outChannels; ++row)
        for (int column = 0; column < config.channels; ++column)
            headWeight (row, column) = reader.next();
    for (int row = 0; row < config.outChannels; ++row)
        headBias (row) = reader.next();

    if (reader.remaining() > 0)
        throw std::runtime_error ("Didn't touch all the weights when initializing ConvNet");

    // Dilations 1, 2, 4 and 8 give 1 + 15 = 16 prewarm samples.
    const long long frames = 1 + std::accumulate (config.dilations.begin(), config.dilations.end(), 0LL);
    if (frames > kMaxPrewarmSamples)
        throw std::runtime_error ("ConvNet receptive field of " + std::to_string (frames) + " samples is too long (at most "
                                  + std::to_string (kMaxPrewarmSamples) + ")");
    prewarmCount = (int) frames;
}

void ConvNet::setMaxBufferSize (int size)
{
    Buffer::setMaxBufferSize (size);
    const int frames = maxBufferSize();
    for (auto& block : blocks)
        block.setMaxBufferSize (frames);
    // All work matrices hold maxBufferSize columns, and a piece uses only its leading numFrames of
    // them.
    headOutput = Eigen::MatrixXf::Zero (headWeight.rows(), frames);
    inputBlock = Eigen::MatrixXf::Zero (inChannels(), frames);
    reserveForBlocks (frames);
}

void ConvNet::process (double** input, double** output, int numFrames)
{
    if (numFrames < 1)
        return;
    // A model processed before reset gets the default 4096-frame buffers.
    if (maxBufferSize() < 1)
        setMaxBufferSize (kDefaultMaxBufferSize);
    splitter.run (input, output, numFrames, maxBufferSize(),
                  [this] (double** in, double** out, int frames) { processPiece (in, out, frames); });
}

void ConvNet::processPiece (double** input, double** output, int numFrames)
{
    updateBuffers (input, numFrames);
    // Only the current piece, just written at inputBufferOffset, is copied into inputBlock.
    for (int channel = 0; channel < inChannels(); ++channel)
        inputBlock.row (channel).head (numFrames) =
            Eigen::Map<const Eigen::RowVectorXf> (inputBuffers[(size_t) channel].data() + inputBufferOffset, numFrames);

    const Eigen::MatrixXf* x = &inputBlock;
    for (auto& block : blocks)
    {
        block.process (*x, numFrames);
        x = &block.getOutput();
    }

    auto head = headOutput.leftCols (numFrames);
    // noalias lets Eigen write the product straight into headOutput without a temporary.
    head.noalias() = headWeight * x->leftCols (numFrames);
    head.colwise() += headBias;
    for (int channel = 0; channel < outChannels(); ++channel)
        for (int frame = 0; frame < numFrames; ++frame)
            output[channel][frame] = (double) head (channel, frame);

    // Advancing after the piece has been read keeps the next piece's past samples right before it.
    advanceInputBuffer (numFrames);
}

std::unique_ptr<DSP> create (const nlohmann::json& config, std::vector<float>& weights, double expectedSampleRate)
{
    return std::make_unique<ConvNet> (parseConfig (config), weights, expectedSampleRate);
}
} // namespace nam::convnet
