/*
 * Builds and runs one WaveNet layer. The constructor sizes the dilated convolution, the condition
 * mixin, the 1x1 back to the residual width, an optional head 1x1, the activation (plain, gated or
 * blended) and the FiLMs that are active. weightCount counts the same parts, and setWeights reads
 * them from the WeightReader in a fixed order, so the two must stay in step. setMaxBufferSize
 * sizes every scratch matrix before process runs. process writes z into the convolution's output
 * buffer, and both the 1x1 and headOutput read that buffer afterwards.
 */
#include "nam/wavenet/WaveNetLayer.h"

#include <stdexcept>

#include "nam/activations/ActivationRegistry.h"

namespace nam::wavenet
{
namespace
{
// Gated and blended layers need two stacks of bottleneck rows, plain ones need one.
int gateRows (GatingMode mode) { return mode == GatingMode::none ? 1 : 2; }

} // namespace

WaveNetLayer::WaveNetLayer (const LayerArrayParams& p, int layer)
    : inputMixin (p.condition_size, gateRows (p.gating_modes[(size_t) layer]) * p.bottleneck, false, p.groups_input_mixin),
      oneByOne (p.bottleneck, p.channels, true, p.groups_1x1),
      activation (activations::getActivation (p.activation_configs[(size_t) layer])),
      gatingMode (p.gating_modes[(size_t) layer]),
      bottleneck (p.bottleneck)
{
    // For example, bottleneck 16 gated gives 32 rows. The gate folds them down to the top 16 that
    // are read later.
    const int zRows = gateRows (gatingMode) * bottleneck;
    conv.setSize (p.channels, zRows, p.kernel_size, true, p.dilations[(size_t) layer], p.groups_input);
    if (p.head1x1.active)
        head1x1.emplace (p.bottleneck, p.head1x1.out_channels, true, p.head1x1.groups);

    if (p.films[head1x1PostFilm].active && ! p.head1x1.active)
        throw std::invalid_argument ("Do not use post-head 1x1 FiLM if there is no head 1x1");

    // Without gating, the activation covers all zRows rows. Gated and blended activations see only
    // one half, of bottleneck rows.
    if (gatingMode == GatingMode::none)
    {
        activation->checkChannelCount (zRows);
    }
    else
    {
        const auto secondary = activations::getActivation (p.secondary_activation_configs[(size_t) layer]);
        if (gatingMode == GatingMode::gated)
            gating.emplace (activation, secondary, bottleneck);
        else
            blending.emplace (activation, secondary, bottleneck);
        activation->checkChannelCount (bottleneck);
        secondary->checkChannelCount (bottleneck);
    }

    // Inactive points stay null. filmActive and modulate rely on that null to skip them.
    for (int point = 0; point < filmPointCount; ++point)
    {
        const auto& film = p.films[(size_t) point];
        if (film.active)
            films[(size_t) point] = std::make_unique<FiLM> (p.condition_size, filmModulatedRows (p, layer, (FiLMPoint) point), film.shift, film.groups);
    }
}

// Sums the same parts the constructor builds, with the same sizes. The total must equal what
// setWeights reads, or checkWeightCount and the reader disagree.
long long WaveNetLayer::weightCount (const LayerArrayParams& p, int layer)
{
    const int zRows = gateRows (p.gating_modes[(size_t) layer]) * p.bottleneck;
    long long total = Conv1D::weightCount (p.channels, zRows, p.kernel_size, true, p.groups_input)
                      + Conv1x1::weightCount (p.condition_size, zRows, false, p.groups_input_mixin)
                      + Conv1x1::weightCount (p.bottleneck, p.channels, true, p.groups_1x1);
    if (p.head1x1.active)
        total += Conv1x1::weightCount (p.bottleneck, p.head1x1.out_channels, true, p.head1x1.groups);
    for (int point = 0; point < filmPointCount; ++point)
    {
        const auto& film = p.films[(size_t) point];
        if (film.active)
            total += FiLM::weightCount (p.condition_size, filmModulatedRows (p, layer, (FiLMPoint) point), film.shift, film.groups);
    }
    return total;
}

// The weight list is read in this exact order: convolution, mixin, 1x1, head 1x1, then FiLMs in
// point order. Reordering these lines shifts every later weight.
void WaveNetLayer::setWeights (WeightReader& weights)
{
    conv.setWeights (weights);
    inputMixin.setWeights (weights);
    oneByOne.setWeights (weights);
    if (head1x1)
        head1x1->setWeights (weights);
    for (auto& film : films)
        if (film != nullptr)
            film->setWeights (weights);
}

void WaveNetLayer::setMaxBufferSize (int size)
{
    conv.setMaxBufferSize (size);
    inputMixin.setMaxBufferSize (size);
    oneByOne.setMaxBufferSize (size);
    if (head1x1)
        head1x1->setMaxBufferSize (size);
    // Sized even though only the modulated-mixin path writes into it.
    mixinOutput = Eigen::MatrixXf::Zero (inputMixin.outChannels(), size);
    output = Eigen::MatrixXf::Zero (oneByOne.outChannels(), size);
    if (gating)
        gating->setMaxBufferSize (size);
    if (blending)
        blending->setMaxBufferSize (size);
    for (auto& film : films)
        if (film != nullptr)
            film->setMaxBufferSize (size);
}

// Does nothing at an inactive point, so callers need not test first.
void WaveNetLayer::modulate (FiLMPoint point, Eigen::Ref<Eigen::MatrixXf> signal, const Eigen::Ref<const Eigen::MatrixXf>& condition, int n)
{
    if (auto& film = films[(size_t) point])
        film->processInPlace (signal, condition, n);
}

// Gating and blending work on z in place and leave their result in its top bottleneck rows. A
// plain activation touches only the first n columns.
void WaveNetLayer::applyActivation (int n)
{
    auto& z = conv.getOutput();
    if (gating)
        gating->apply (z, n);
    else if (blending)
        blending->apply (z, n);
    else
        activation->apply (z.leftCols (n));
}

void WaveNetLayer::process (const Eigen::Ref<const Eigen::MatrixXf>& x, const Eigen::Ref<const Eigen::MatrixXf>& condition, int n)
{
    // The pre-mixin FiLM modulates the condition by the condition itself. Its output then replaces
    // the condition as the mixin's input.
    const FiLM* mixinPre = films[inputMixinPreFilm].get();
    if (mixinPre != nullptr)
        films[inputMixinPreFilm]->process (condition, condition, n);
    const Eigen::Ref<const Eigen::MatrixXf> mixinInput = mixinPre != nullptr ? Eigen::Ref<const Eigen::MatrixXf> (mixinPre->getOutput())
                                                                             : condition;
    if (filmActive (convPreFilm))
        films[convPreFilm]->process (x, condition, n);
    const Eigen::Ref<const Eigen::MatrixXf> convInput = filmActive (convPreFilm) ? Eigen::Ref<const Eigen::MatrixXf> (films[convPreFilm]->getOutput())
                                                                                : x;

    // z lives in the convolution's output. Unless a FiLM sits between them, the input mixin is
    // summed in the same pass as the convolution's taps.
    auto& z = conv.getOutput();
    const auto fusedMixin = inputMixin.fusableTerm (mixinInput);
    // The fused pass adds the mixin inside the convolution. It is only taken when no FiLM must act
    // on the convolution's output or the mixin's output before they are summed.
    if (fusedMixin && conv.canFuse() && ! filmActive (convPostFilm) && ! filmActive (inputMixinPostFilm))
    {
        conv.processFused (convInput, *fusedMixin, n);
    }
    else
    {
        conv.process (convInput, n);
        // Applied before the mixin is added, so it scales the convolution alone.
        modulate (convPostFilm, z, condition, n);
        if (filmActive (inputMixinPostFilm))
        {
            inputMixin.processInto (mixinInput, mixinOutput, n);
            modulate (inputMixinPostFilm, mixinOutput, condition, n);
            z.leftCols (n) += mixinOutput.leftCols (n);
        }
        else
        {
            inputMixin.accumulateInto (mixinInput, z, n);
        }
    }

    // activated views the top bottleneck rows of z, the rows the activation leaves its result in.
    modulate (activationPreFilm, z, condition, n);
    applyActivation (n);
    auto activated = z.topRows (bottleneck);
    modulate (activationPostFilm, activated, condition, n);

    // The residual sum needs the modulated 1x1 output, so it cannot use the combined residual call
    // below.
    if (filmActive (oneByOnePostFilm))
    {
        oneByOne.process (activated, n);
        modulate (oneByOnePostFilm, oneByOne.getOutput(), condition, n);
        output.leftCols (n) = x.leftCols (n) + oneByOne.getOutput().leftCols (n);
    }
    else
    {
        oneByOne.processWithResidual (activated, x, output, n);
    }

    if (head1x1)
    {
        head1x1->process (activated, n);
        modulate (head1x1PostFilm, head1x1->getOutput(), condition, n);
    }
}

// Returns a view into the convolution or head buffer, which is valid only until the next process
// call.
Eigen::Ref<const Eigen::MatrixXf> WaveNetLayer::headOutput() const
{
    if (head1x1)
        return head1x1->getOutput();
    return conv.getOutput().topRows (bottleneck);
}
} // namespace nam::wavenet
