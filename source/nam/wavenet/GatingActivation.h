#pragma once

// GatingActivation and BlendingActivation: the two ways a WaveNet layer combines the primary
// half (rows 0..B-1) and the gate half (rows B..2B-1) of its pre-activation signal.

#include <memory>
#include <stdexcept>

#include <Eigen/Dense>

#include "nam/activations/Activation.h"

namespace nam::wavenet
{
class GatingActivation
{
public:
    GatingActivation (std::shared_ptr<activations::Activation> primaryActivation,
                      std::shared_ptr<activations::Activation> secondaryActivation, int channels)
        : primary (std::move (primaryActivation)), secondary (std::move (secondaryActivation)), numChannels (channels)
    {
        if (channels < 1)
            throw std::invalid_argument ("GatingActivation: number of input channels must be positive");
    }

    void setMaxBufferSize (int size)
    {
        activated = Eigen::MatrixXf::Zero (numChannels, size);
        gate = Eigen::MatrixXf::Zero (numChannels, size);
    }

    /** Rows 0..B-1 of z become primary (a) × secondary (b) for the first n columns. */
    void apply (Eigen::MatrixXf& z, int n)
    {
        auto a = activated.leftCols (n);
        auto b = gate.leftCols (n);
        a = z.topRows (numChannels).leftCols (n);
        b = z.middleRows (numChannels, numChannels).leftCols (n);
        primary->apply (a);
        secondary->apply (b);
        z.topRows (numChannels).leftCols (n) = a.cwiseProduct (b);
    }

private:
    std::shared_ptr<activations::Activation> primary, secondary;
    int numChannels;
    Eigen::MatrixXf activated, gate;
};

class BlendingActivation
{
public:
    BlendingActivation (std::shared_ptr<activations::Activation> primaryActivation,
                        std::shared_ptr<activations::Activation> secondaryActivation, int channels)
        : primary (std::move (primaryActivation)), secondary (std::move (secondaryActivation)), numChannels (channels)
    {
        if (channels < 1)
            throw std::invalid_argument ("BlendingActivation: number of input channels must be positive");
    }

    void setMaxBufferSize (int size)
    {
        activated = Eigen::MatrixXf::Zero (numChannels, size);
        blend = Eigen::MatrixXf::Zero (numChannels, size);
    }

    /** Rows 0..B-1 of z become (1 - s) × a + primary (a) × s, with s = secondary (b). */
    void apply (Eigen::MatrixXf& z, int n)
    {
        auto p = activated.leftCols (n);
        auto s = blend.leftCols (n);
        auto a = z.topRows (numChannels).leftCols (n);
        p = a;
        s = z.middleRows (numChannels, numChannels).leftCols (n);
        primary->apply (p);
        secondary->apply (s);
        a = (1.0f - s.array()) * a.array() + p.array() * s.array();
    }

private:
    std::shared_ptr<activations::Activation> primary, secondary;
    int numChannels;
    Eigen::MatrixXf activated, blend;
};
} // namespace nam::wavenet
