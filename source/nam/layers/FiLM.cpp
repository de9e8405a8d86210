/*
 * Applies feature-wise modulation: a 1x1 projection of the condition yields per-channel, per-frame
 * scale rows (and shift rows when enabled), which multiply (and offset) the input.
 * setMaxBufferSize must run before process so the projection and output buffer have room for n
 * frames.
 */
#include "nam/layers/FiLM.h"

namespace nam
{
// The projection emits twice the modulated channels when shifting, scale rows first, and always
// carries a bias.
FiLM::FiLM (int conditionChannels, int modulatedChannels, bool withShift, int numGroups)
    : projection (conditionChannels, (withShift ? 2 : 1) * modulatedChannels, true, numGroups),
      shift (withShift),
      channels (modulatedChannels)
{
}

long long FiLM::weightCount (int conditionChannels, int modulatedChannels, bool withShift, int numGroups)
{
    return Conv1x1::weightCount (conditionChannels, (withShift ? 2 : 1) * modulatedChannels, true, numGroups);
}

void FiLM::setMaxBufferSize (int size)
{
    projection.setMaxBufferSize (size);
    output = Eigen::MatrixXf::Zero (channels, size);
}

void FiLM::process (const Eigen::Ref<const Eigen::MatrixXf>& x, const Eigen::Ref<const Eigen::MatrixXf>& condition, int n)
{
    projection.process (condition, n);
    const auto& c = projection.getOutput();
    auto out = output.leftCols (n);
    // For channels = 4 with shift, projection rows 0..3 scale x and rows 4..7 are added as the
    // shift.
    out = x.leftCols (n).cwiseProduct (c.topRows (channels).leftCols (n));
    if (shift)
        out += c.middleRows (channels, channels).leftCols (n);
}

void FiLM::processInPlace (Eigen::Ref<Eigen::MatrixXf> x, const Eigen::Ref<const Eigen::MatrixXf>& condition, int n)
{
    process (x, condition, n);
    // The result is built in the separate output buffer first, so x is only overwritten after it
    // has been fully read.
    x.leftCols (n) = output.leftCols (n);
}
} // namespace nam
