#include "training/WaveNetGradient.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace rigforge::training
{
namespace
{
// The three products of training, over the samples of a segment. Signals are time-major: sample
// t's `rows` values start at t × rows.

/** out(t) += W in(t) for each sample, W rows × cols column-major. */
template <typename Scalar>
void addProduct (const std::vector<Scalar>& w, int rows, int cols, const Scalar* in, Scalar* out, int length)
{
    for (int t = 0; t < length; ++t)
    {
        Scalar* o = out + (std::ptrdiff_t) t * rows;
        const Scalar* x = in + (std::ptrdiff_t) t * cols;
        for (int c = 0; c < cols; ++c)
        {
            const Scalar v = x[c];
            const Scalar* column = w.data() + (std::ptrdiff_t) c * rows;
            for (int r = 0; r < rows; ++r)
                o[r] += column[r] * v;
        }
    }
}

/** g += Σ_t d(t) x(t)ᵀ, g rows × cols column-major, d rows and x cols values per sample. */
template <typename Scalar>
void addOuterProducts (std::vector<Scalar>& g, int rows, int cols, const Scalar* d, const Scalar* x, int length)
{
    for (int t = 0; t < length; ++t)
    {
        const Scalar* dt = d + (std::ptrdiff_t) t * rows;
        const Scalar* xt = x + (std::ptrdiff_t) t * cols;
        for (int c = 0; c < cols; ++c)
        {
            const Scalar v = xt[c];
            Scalar* column = g.data() + (std::ptrdiff_t) c * rows;
            for (int r = 0; r < rows; ++r)
                column[r] += dt[r] * v;
        }
    }
}

/** sums += Σ_t d(t). */
template <typename Scalar>
void addSums (std::vector<Scalar>& sums, const Scalar* d, int length)
{
    const int rows = (int) sums.size();
    for (int t = 0; t < length; ++t)
        for (int r = 0; r < rows; ++r)
            sums[(std::size_t) r] += d[(std::ptrdiff_t) t * rows + r];
}

template <typename Scalar>
void fillBias (const std::vector<Scalar>& bias, Scalar* out, int length)
{
    const int rows = (int) bias.size();
    for (int t = 0; t < length; ++t)
        std::copy (bias.begin(), bias.end(), out + (std::ptrdiff_t) t * rows);
}
} // namespace

template <typename Scalar>
void WaveNetGradient<Scalar>::Dense::place (int r, int c, bool hasBias)
{
    rows = r;
    cols = c;
    w.assign ((std::size_t) (r * c), Scalar (0));
    wt.assign (w.size(), Scalar (0));
    gradW.assign (w.size(), Scalar (0));
    bias.assign (hasBias ? (std::size_t) r : 0, Scalar (0));
    gradBias.assign (bias.size(), Scalar (0));
}

template <typename Scalar>
void WaveNetGradient<Scalar>::Dense::read (const Scalar* weights)
{
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
        {
            const Scalar v = weights[offset + (std::size_t) ((r * cols + c) * fileStride + fileTap)];
            w[(std::size_t) (c * rows + r)] = v;
            wt[(std::size_t) (r * cols + c)] = v;
        }
    for (std::size_t r = 0; r < bias.size(); ++r)
        bias[r] = weights[biasOffset + r];
}

template <typename Scalar>
void WaveNetGradient<Scalar>::Dense::clearGradient()
{
    std::fill (gradW.begin(), gradW.end(), Scalar (0));
    std::fill (gradBias.begin(), gradBias.end(), Scalar (0));
}

template <typename Scalar>
void WaveNetGradient<Scalar>::Dense::addGradientTo (Scalar* gradient) const
{
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            gradient[offset + (std::size_t) ((r * cols + c) * fileStride + fileTap)] += gradW[(std::size_t) (c * rows + r)];
    for (std::size_t r = 0; r < gradBias.size(); ++r)
        gradient[biasOffset + r] += gradBias[r];
}

template <typename Scalar>
WaveNetGradient<Scalar>::WaveNetGradient (WaveNetShape shape)
    : netShape (std::move (shape))
{
    netShape.check();
    parameters = netShape.parameterCount();
    receptive = netShape.receptiveField();

    // Lays every matrix over its place in the model file's weight list.
    std::size_t next = 0;
    auto placeDense = [&next] (Dense& dense, int rows, int cols, bool hasBias) {
        dense.place (rows, cols, hasBias);
        dense.offset = next;
        next += (std::size_t) (rows * cols);
        dense.biasOffset = next;
        next += dense.bias.size();
    };
    for (const auto& shapeOfArray : netShape.arrays)
    {
        Array array;
        array.shape = shapeOfArray;
        const int c = shapeOfArray.channels, k = shapeOfArray.kernelSize;
        placeDense (array.rechannel, c, shapeOfArray.inputSize, false);
        for (int dilation : shapeOfArray.dilations)
        {
            Layer layer;
            layer.dilation = dilation;
            layer.taps.resize ((std::size_t) k);
            for (int tap = 0; tap < k; ++tap)
            {
                auto& d = layer.taps[(std::size_t) tap];
                d.place (c, c, false);
                d.offset = next;
                d.fileStride = k;
                d.fileTap = tap;
            }
            next += (std::size_t) (c * c * k);
            layer.mixin.place (c, 1, true);
            layer.mixin.biasOffset = next; // the convolution's bias, added with the mixin
            next += (std::size_t) c;
            layer.mixin.offset = next;
            next += (std::size_t) c;
            placeDense (layer.oneByOne, c, c, true);
            array.layers.push_back (std::move (layer));
        }
        placeDense (array.head, shapeOfArray.headSize, c, shapeOfArray.headBias);
        arrays.push_back (std::move (array));
    }
    scaleIndex = next;
    if (scaleIndex + 1 != parameters)
        throw std::logic_error ("the trainer's weight layout differs from the model file's");
}

template <typename Scalar>
void WaveNetGradient<Scalar>::setWeights (const Scalar* weights)
{
    for (auto& array : arrays)
    {
        array.rechannel.read (weights);
        for (auto& layer : array.layers)
        {
            for (auto& tap : layer.taps)
                tap.read (weights);
            layer.mixin.read (weights);
            layer.oneByOne.read (weights);
        }
        array.head.read (weights);
    }
    scale = weights[scaleIndex];
}

template <typename Scalar>
const std::vector<Scalar>& WaveNetGradient<Scalar>::forward (const Scalar* input, int inputLength)
{
    if (inputLength < receptive)
        throw std::invalid_argument ("a segment must be at least the receptive field long");
    condition = input;
    conditionLength = inputLength;
    outputLength = inputLength - receptive + 1;

    const Array* before = nullptr;
    for (auto& array : arrays)
    {
        array.input = before == nullptr ? input : before->layers.back().output.data();
        array.inputLength = before == nullptr ? inputLength : before->layers.back().length;
        forwardArray (array, before);
        before = &array;
    }
    output.resize ((std::size_t) outputLength);
    for (int t = 0; t < outputLength; ++t)
        output[(std::size_t) t] = scale * arrays.back().headOut[(std::size_t) t];
    return output;
}

template <typename Scalar>
void WaveNetGradient<Scalar>::forwardArray (Array& array, const Array* before)
{
    const int c = array.shape.channels, k = array.shape.kernelSize;
    const int f = outputLength;
    array.rechannelled.assign ((std::size_t) (c * array.inputLength), Scalar (0));
    addProduct (array.rechannel.w, c, array.shape.inputSize, array.input, array.rechannelled.data(), array.inputLength);

    if (before != nullptr)
        array.headSum = before->headOut;
    else
        array.headSum.assign ((std::size_t) (c * f), Scalar (0));

    const Scalar* layerInput = array.rechannelled.data();
    int inputLength = array.inputLength;
    for (auto& layer : array.layers)
    {
        const int n = inputLength - layer.dilation * (k - 1);
        layer.length = n;
        auto& z = layer.activated;
        z.resize ((std::size_t) (c * n));
        fillBias (layer.mixin.bias, z.data(), n);
        addProduct (layer.mixin.w, c, 1, condition + (conditionLength - n), z.data(), n);
        for (int tap = 0; tap < k; ++tap)
            addProduct (layer.taps[(std::size_t) tap].w, c, c, layerInput + (std::ptrdiff_t) tap * layer.dilation * c, z.data(), n);
        for (auto& v : z)
            v = std::tanh (v);

        // The residual: the input where the output lies, plus the 1x1 of the activation.
        layer.output.assign (layerInput + (std::ptrdiff_t) (inputLength - n) * c, layerInput + (std::ptrdiff_t) inputLength * c);
        for (int t = 0; t < n; ++t)
            for (int r = 0; r < c; ++r)
                layer.output[(std::size_t) (t * c + r)] += layer.oneByOne.bias[(std::size_t) r];
        addProduct (layer.oneByOne.w, c, c, z.data(), layer.output.data(), n);

        const Scalar* lastActivations = z.data() + (std::ptrdiff_t) (n - f) * c;
        for (std::size_t i = 0; i < array.headSum.size(); ++i)
            array.headSum[i] += lastActivations[i];

        layerInput = layer.output.data();
        inputLength = n;
    }

    const int h = array.shape.headSize;
    array.headOut.resize ((std::size_t) (h * f));
    if (array.head.bias.empty())
        std::fill (array.headOut.begin(), array.headOut.end(), Scalar (0));
    else
        fillBias (array.head.bias, array.headOut.data(), f);
    addProduct (array.head.w, h, c, array.headSum.data(), array.headOut.data(), f);
}

template <typename Scalar>
void WaveNetGradient<Scalar>::backward (const Scalar* dOutput, Scalar* gradient)
{
    const int f = outputLength;
    // y = scale × head: the scale's derivative, then the head's.
    Scalar scaleGradient = 0;
    const auto& lastHead = arrays.back().headOut;
    headGradient.resize ((std::size_t) f);
    for (int t = 0; t < f; ++t)
    {
        scaleGradient += dOutput[t] * lastHead[(std::size_t) t];
        headGradient[(std::size_t) t] = scale * dOutput[t];
    }
    gradient[scaleIndex] += scaleGradient;

    // The derivative by the next array's input, which is this array's last layer output.
    std::vector<Scalar> nextInputGradient;
    for (std::size_t a = arrays.size(); a-- > 0;)
    {
        auto& array = arrays[a];
        const int c = array.shape.channels, h = array.shape.headSize;
        array.rechannel.clearGradient();
        array.head.clearGradient();

        // head out = W head sum + bias
        addOuterProducts (array.head.gradW, h, c, headGradient.data(), array.headSum.data(), f);
        addSums (array.head.gradBias, headGradient.data(), f);
        headSumGradient.assign ((std::size_t) (c * f), Scalar (0));
        addProduct (array.head.wt, c, h, headGradient.data(), headSumGradient.data(), f);

        const auto& last = array.layers.back();
        if (nextInputGradient.empty())
            outputGradient.assign ((std::size_t) (c * last.length), Scalar (0));
        else
            outputGradient = nextInputGradient;

        for (std::size_t l = array.layers.size(); l-- > 0;)
            backwardLayer (array, l, headSumGradient.data(), gradient);

        // outputGradient now holds the derivative by the rechannelled input.
        addOuterProducts (array.rechannel.gradW, c, array.shape.inputSize, outputGradient.data(), array.input, array.inputLength);
        if (a > 0)
        {
            nextInputGradient.assign ((std::size_t) (array.shape.inputSize * array.inputLength), Scalar (0));
            addProduct (array.rechannel.wt, array.shape.inputSize, c, outputGradient.data(), nextInputGradient.data(), array.inputLength);
            headGradient = headSumGradient; // the head sum started from the array before's head
        }

        array.rechannel.addGradientTo (gradient);
        array.head.addGradientTo (gradient);
    }
}

template <typename Scalar>
void WaveNetGradient<Scalar>::backwardLayer (Array& array, std::size_t layerIndex, const Scalar* headSumDerivative, Scalar* gradient)
{
    auto& layer = array.layers[layerIndex];
    const int c = array.shape.channels, k = array.shape.kernelSize, n = layer.length, f = outputLength;
    const int inputLength = n + layer.dilation * (k - 1);
    const Scalar* layerInput = layerIndex > 0 ? array.layers[layerIndex - 1].output.data() : array.rechannelled.data();
    for (auto& tap : layer.taps)
        tap.clearGradient();
    layer.mixin.clearGradient();
    layer.oneByOne.clearGradient();

    // output = input (residual) + W1 activated + b1
    addOuterProducts (layer.oneByOne.gradW, c, c, outputGradient.data(), layer.activated.data(), n);
    addSums (layer.oneByOne.gradBias, outputGradient.data(), n);
    activationGradient.assign ((std::size_t) (c * n), Scalar (0));
    addProduct (layer.oneByOne.wt, c, c, outputGradient.data(), activationGradient.data(), n);
    Scalar* lastActivations = activationGradient.data() + (std::ptrdiff_t) (n - f) * c;
    for (int i = 0; i < c * f; ++i)
        lastActivations[i] += headSumDerivative[i];

    // activated = tanh (z): the derivative by z replaces the one by the activation.
    for (std::size_t i = 0; i < activationGradient.size(); ++i)
    {
        const Scalar a = layer.activated[i];
        activationGradient[i] *= Scalar (1) - a * a;
    }
    const Scalar* dz = activationGradient.data();
    addSums (layer.mixin.gradBias, dz, n);
    addOuterProducts (layer.mixin.gradW, c, 1, dz, condition + (conditionLength - n), n);

    inputGradient.assign ((std::size_t) (c * inputLength), Scalar (0));
    std::copy (outputGradient.begin(), outputGradient.end(), inputGradient.begin() + (std::ptrdiff_t) (inputLength - n) * c);
    for (int tap = 0; tap < k; ++tap)
    {
        const std::ptrdiff_t shift = (std::ptrdiff_t) tap * layer.dilation * c;
        auto& weights = layer.taps[(std::size_t) tap];
        addOuterProducts (weights.gradW, c, c, dz, layerInput + shift, n);
        addProduct (weights.wt, c, c, dz, inputGradient.data() + shift, n);
    }
    std::swap (outputGradient, inputGradient);

    for (auto& tap : layer.taps)
        tap.addGradientTo (gradient);
    layer.mixin.addGradientTo (gradient);
    layer.oneByOne.addGradientTo (gradient);
}

template class WaveNetGradient<float>;
template class WaveNetGradient<double>;
} // namespace rigforge::training
