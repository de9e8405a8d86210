#pragma once

// The WaveNet as the trainer runs it: forward over a whole segment at once, keeping every layer's
// signals, and backward from the derivative of the loss by each output to the derivative by each
// weight. It computes what the engine plays (the same layers, the same weight order), in float for
// training and in double for checking the gradients against finite differences.
//
// Signals are stored time-major (the channels of one sample side by side) and convolutions are
// "valid": an input of n samples gives n − receptiveField + 1 outputs, the last output lining up
// with the last input, so no state is carried between segments.

#include <cstddef>
#include <vector>

#include "nam/layers/SmallProduct.h"
#include "training/WaveNetShape.h"

namespace rigforge::training
{
template <typename Scalar>
class WaveNetGradient
{
public:
    /** Throws std::invalid_argument for a shape that check() refuses. */
    explicit WaveNetGradient (WaveNetShape shape);

    const WaveNetShape& shape() const noexcept { return netShape; }
    std::size_t parameterCount() const noexcept { return parameters; }
    int receptiveField() const noexcept { return receptive; }

    /** Takes parameterCount() weights in model-file order. */
    void setWeights (const Scalar* weights);

    /** Runs `inputLength` samples forward (at least receptiveField()) and returns the
        inputLength − receptiveField() + 1 outputs. The signals are kept for backward(). */
    const std::vector<Scalar>& forward (const Scalar* input, int inputLength);

    /** Given the derivative of the loss by each output of the last forward(), adds the
        derivative by each weight to `gradient` (parameterCount() values, model-file order). */
    void backward (const Scalar* outputGradient, Scalar* gradient);

private:
    /** A weight matrix, kept both column-major and transposed for the products each way, with
        where each of its weights sits in the model file. */
    struct Dense
    {
        int rows = 0, cols = 0;
        std::vector<Scalar> w, wt, bias;
        std::vector<Scalar> gradW, gradBias;
        std::size_t offset = 0, biasOffset = 0;
        int fileStride = 1, fileTap = 0; // weight (r, c) is at offset + (r × cols + c) × fileStride + fileTap
        // In float, the engine's vector kernels run the products: the weights packed as they read them.
        nam::PackedWeights packed, packedTransposed;
        std::vector<float, Eigen::aligned_allocator<float>> packedBias;

        void place (int rows, int cols, bool hasBias);
        void read (const Scalar* weights);
        void clearGradient();
        void addGradientTo (Scalar* gradient) const;

        /** out(t) += W in(t) (+ bias when asked) for `length` samples, time-major. */
        void addProduct (const Scalar* in, Scalar* out, int length, bool withBias = false) const;
        /** out(t) += Wᵀ in(t). */
        void addTransposedProduct (const Scalar* in, Scalar* out, int length) const;
        /** The weights' gradient += Σ_t d(t) x(t)ᵀ, and the bias's += Σ_t d(t) when it has one. */
        void addGradient (const Scalar* d, const Scalar* x, int length);
    };

    struct Layer
    {
        int dilation = 1;
        std::vector<Dense> taps; // oldest first
        Dense mixin;             // the input sample into every channel, with the convolution's bias
        Dense oneByOne;
        std::vector<Scalar> activated, output; // per sample: channels values
        int length = 0;                        // of activated and output
    };

    struct Array
    {
        LayerArrayShape shape;
        Dense rechannel;
        std::vector<Layer> layers;
        Dense head;
        const Scalar* input = nullptr;
        int inputLength = 0;
        std::vector<Scalar> rechannelled, headSum, headOut;
    };

    void forwardArray (Array& array, const Array* before);
    void backwardLayer (Array& array, std::size_t layerIndex, const Scalar* headSumGradient, Scalar* gradient);

    WaveNetShape netShape;
    std::size_t parameters = 0;
    int receptive = 1;
    std::vector<Array> arrays;
    std::size_t scaleIndex = 0;
    Scalar scale = 1;
    const Scalar* condition = nullptr;
    int conditionLength = 0, outputLength = 0;
    std::vector<Scalar> output;
    // Backward's scratch: the derivatives by one layer's output, its activation and its input.
    std::vector<Scalar> outputGradient, activationGradient, inputGradient, headGradient, headSumGradient;
};

extern template class WaveNetGradient<float>;
extern template class WaveNetGradient<double>;
} // namespace rigforge::training
