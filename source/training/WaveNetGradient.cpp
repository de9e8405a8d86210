/*
 * Computes a WaveNet's output over a segment and the derivative of a loss by every weight, each
 * gradient added at that weight's index in the model file's flat weight list. The constructor lays
 * each matrix over that list, and setWeights copies the weights in. forward must then run before
 * backward, which reads the activations, layer outputs and head sums forward kept, and the
 * `condition` pointer into the caller's input, which must still be alive. The float copy runs the
 * engine's packed kernels and vector loops; the double copy runs plain loops over the same layout.
 */
#include "training/WaveNetGradient.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <type_traits>

#include "nam/isa/FmaCopies.h"
#include "nam/isa/Kernels.h"

namespace rigforge::training
{
namespace
{
// The weight gradients sum over a segment in pieces this long, so that a piece of both signals
// stays in the first-level cache while every block of columns passes over it.
constexpr int kGradientPiece = 256;
// Columns of g summed at once: with 16 rows in Floats8 that is 4 × 2 vector sums held across a
// piece.
constexpr int kGradientColumns = 4;
// The kernel's terms for one layer live on the stack.
constexpr int kMostTaps = 15;

// Chooses the engine's packed kernels for float and the plain loops for any other Scalar at
// compile time.
template <typename Scalar>
constexpr bool isFloat() { return std::is_same_v<Scalar, float>; }

/** g (rows × cols, column-major) += Σ_t d(t) x(t)ᵀ: the plain loops, for any size and type. */
template <typename Scalar>
void addOuterProducts (Scalar* g, int rows, int cols, const Scalar* d, const Scalar* x, int length)
{
    // d holds `rows` values per sample and x holds `cols`, sample after sample; with rows 2 and
    // cols 3, g[c × 2 + r] gains d(t)[r] × x(t)[c] for each t.
    for (int t = 0; t < length; ++t)
    {
        const Scalar* dt = d + (std::ptrdiff_t) t * rows;
        const Scalar* xt = x + (std::ptrdiff_t) t * cols;
        for (int c = 0; c < cols; ++c)
        {
            Scalar* column = g + (std::ptrdiff_t) c * rows;
            for (int r = 0; r < rows; ++r)
                column[r] += dt[r] * xt[c];
        }
    }
}

using Floats2 = float __attribute__ ((vector_size (8)));
using Floats4 = float __attribute__ ((vector_size (16)));
using Floats8 = float __attribute__ ((vector_size (32)));

/** A vector read from or written to any float address (no alignment asked). */
template <typename Vec>
struct Unaligned
{
    // aligned (4) lowers the alignment the vector type asks to a float's, and may_alias lets it
    // read and write float storage; rows of 6 or 12 floats put d(t) at addresses that are not
    // multiples of the vector's size.
    typedef Vec Type __attribute__ ((aligned (4), may_alias));
};

/** The same for Rows a multiple of Vec's lanes: the sums of a block of kGradientColumns columns
    of g stay in vector registers while the samples of a piece pass, each sample's d loaded once
    per block and each x value broadcast. */
template <int Rows, typename Vec>
RIGFORGE_ALWAYS_INLINE void addOuterProductsVectors (float* g, int cols, const float* d, const float* x, int length)
{
    // Rows 12 with Floats4 gives lanes 4 and vectors 3: three vector sums per column of the block.
    constexpr int lanes = (int) (sizeof (Vec) / sizeof (float));
    constexpr int vectors = Rows / lanes;
    static_assert (vectors * lanes == Rows);
    using Loose = typename Unaligned<Vec>::Type;
    for (int start = 0; start < length; start += kGradientPiece)
    {
        // The last piece is shorter: length 600 gives pieces of 256, 256 and 88.
        const int end = start + kGradientPiece < length ? start + kGradientPiece : length;
        for (int c0 = 0; c0 < cols; c0 += kGradientColumns)
        {
            // The tail block is narrower: cols 10 gives blocks of 4, 4 and 2.
            const int block = cols - c0 < kGradientColumns ? cols - c0 : kGradientColumns;
            Vec sums[kGradientColumns][vectors] = {};
            // The full block's loop has a constant count of columns; the tail block's loop runs
            // `block` columns instead.
            if (block == kGradientColumns)
            {
                for (int t = start; t < end; ++t)
                {
                    // d(t) is read as `vectors` loose vectors, and each x value multiplies every
                    // lane.
                    const auto* dt = reinterpret_cast<const Loose*> (d + (std::ptrdiff_t) t * Rows);
                    const float* xt = x + (std::ptrdiff_t) t * cols + c0;
                    for (int j = 0; j < kGradientColumns; ++j)
                        for (int v = 0; v < vectors; ++v)
                            sums[j][v] += dt[v] * xt[j];
                }
            }
            else
            {
                for (int t = start; t < end; ++t)
                {
                    const auto* dt = reinterpret_cast<const Loose*> (d + (std::ptrdiff_t) t * Rows);
                    const float* xt = x + (std::ptrdiff_t) t * cols + c0;
                    for (int j = 0; j < block; ++j)
                        for (int v = 0; v < vectors; ++v)
                            sums[j][v] += dt[v] * xt[j];
                }
            }
            // The sums reach g once per piece and block, added to what g already holds.
            for (int j = 0; j < block; ++j)
                for (int v = 0; v < vectors; ++v)
                    *reinterpret_cast<Loose*> (g + (std::ptrdiff_t) (c0 + j) * Rows + v * lanes) += sums[j][v];
        }
    }
}

template <int Rows, typename Vec>
void addOuterProductsBest (float* g, int cols, const float* d, const float* x, int length)
{
    nam::isa::runBestCopy ([&] () RIGFORGE_LOOP_BODY { addOuterProductsVectors<Rows, Vec> (g, cols, d, x, length); });
}

/** The vector copies for the sizes the trainer builds; the plain loops for any other. */
void addOuterProducts (float* g, int rows, int cols, const float* d, const float* x, int length)
{
    // Each listed size is a whole number of vectors: 6 rows are three Floats2 and 12 rows three
    // Floats4. The double gradient never reaches this overload, since its pointers are double*,
    // and runs the template.
    switch (rows)
    {
        case 2: addOuterProductsBest<2, Floats2> (g, cols, d, x, length); return;
        case 4: addOuterProductsBest<4, Floats4> (g, cols, d, x, length); return;
        case 6: addOuterProductsBest<6, Floats2> (g, cols, d, x, length); return;
        case 8: addOuterProductsBest<8, Floats8> (g, cols, d, x, length); return;
        case 12: addOuterProductsBest<12, Floats4> (g, cols, d, x, length); return;
        case 16: addOuterProductsBest<16, Floats8> (g, cols, d, x, length); return;
        default: addOuterProducts<float> (g, rows, cols, d, x, length); return;
    }
}

/** out(t) += W in(t), W rows × cols column-major: the plain loops. */
template <typename Scalar>
void addProductLoops (const std::vector<Scalar>& w, int rows, int cols, const Scalar* in, Scalar* out, int length)
{
    // For the transposed product the caller passes wt, W stored row-major, which read column-major
    // is Wᵀ, cols × rows.
    for (int t = 0; t < length; ++t)
    {
        Scalar* o = out + (std::ptrdiff_t) t * rows;
        const Scalar* x = in + (std::ptrdiff_t) t * cols;
        for (int c = 0; c < cols; ++c)
        {
            const Scalar* column = w.data() + (std::ptrdiff_t) c * rows;
            for (int r = 0; r < rows; ++r)
                o[r] += column[r] * x[c];
        }
    }
}

/** out(t) = [out(t)] + [addend(t)] + [bias] + Σ terms, through the engine's kernel. */
void runKernel (const nam::PackedWeights& shape, float* out, const float* bias, const float* addend, bool accumulate,
                const nam::isa::KernelTerm* terms, int termCount, int length)
{
    // The addend is read with the same stride as out, one row count per sample.
    nam::ProductTarget target { out, shape.rows() };
    target.bias = bias;
    target.addend = addend;
    target.addendStride = shape.rows();
    target.accumulate = accumulate;
    nam::multiplyAdd (target, shape, terms, termCount, length);
}

template <typename Scalar>
void addSums (std::vector<Scalar>& sums, const Scalar* d, int length)
{
    // The bias gradient is d summed over the segment, row by row.
    const int rows = (int) sums.size();
    for (int t = 0; t < length; ++t)
        for (int r = 0; r < rows; ++r)
            sums[(std::size_t) r] += d[(std::ptrdiff_t) t * rows + r];
}

template <typename Scalar>
void tanhInPlace (Scalar* values, std::size_t count)
{
    if constexpr (isFloat<Scalar>())
        nam::isa::kernels().tanh (values, (long) count);
    else
        for (std::size_t i = 0; i < count; ++i)
            values[i] = std::tanh (values[i]);
}
} // namespace

template <typename Scalar>
void WaveNetGradient<Scalar>::Dense::addProduct (const Scalar* in, Scalar* out, int length, bool withBias) const
{
    // accumulate true: the product and bias add to what out holds, so callers zero out first or
    // start it from what it should add to.
    if constexpr (isFloat<Scalar>())
    {
        const auto term = packed.termFor (in, cols);
        runKernel (packed, out, withBias && ! bias.empty() ? packedBias.data() : nullptr, nullptr, true, &term, 1, length);
    }
    else
    {
        if (withBias && ! bias.empty())
            for (int t = 0; t < length; ++t)
                for (int r = 0; r < rows; ++r)
                    out[(std::ptrdiff_t) t * rows + r] += bias[(std::size_t) r];
        addProductLoops (w, rows, cols, in, out, length);
    }
}

template <typename Scalar>
void WaveNetGradient<Scalar>::Dense::addTransposedProduct (const Scalar* in, Scalar* out, int length) const
{
    if constexpr (isFloat<Scalar>())
    {
        // Wᵀ in(t) carries a derivative by the outputs back to the inputs.
        const auto term = packedTransposed.termFor (in, rows);
        runKernel (packedTransposed, out, nullptr, nullptr, true, &term, 1, length);
    }
    else
    {
        addProductLoops (wt, cols, rows, in, out, length);
    }
}

template <typename Scalar>
void WaveNetGradient<Scalar>::Dense::addGradient (const Scalar* d, const Scalar* x, int length)
{
    // Adds to gradW and gradBias; clearGradient empties them before each pass and addGradientTo
    // hands them on.
    addOuterProducts (gradW.data(), rows, cols, d, x, length);
    if (! gradBias.empty())
        addSums (gradBias, d, length);
}

template <typename Scalar>
void WaveNetGradient<Scalar>::Dense::place (int r, int c, bool hasBias)
{
    rows = r;
    cols = c;
    // The weights stay zero until read fills them.
    w.assign ((std::size_t) (r * c), Scalar (0));
    wt.assign (w.size(), Scalar (0));
    gradW.assign (w.size(), Scalar (0));
    // Without a bias both bias vectors stay empty, which addProduct and addGradient skip.
    bias.assign (hasBias ? (std::size_t) r : 0, Scalar (0));
    gradBias.assign (bias.size(), Scalar (0));
}

template <typename Scalar>
void WaveNetGradient<Scalar>::Dense::read (const Scalar* weights)
{
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
        {
            // The file keeps W row by row with each element's `fileStride` taps together; with k 3
            // and 2 columns, tap 1 of row 1, column 0 sits at offset + (1 × 2 + 0) × 3 + 1 =
            // offset + 7.
            const Scalar v = weights[offset + (std::size_t) ((r * cols + c) * fileStride + fileTap)];
            // w holds W column-major and wt holds Wᵀ column-major, for the product and the
            // transposed product.
            w[(std::size_t) (c * rows + r)] = v;
            wt[(std::size_t) (r * cols + c)] = v;
        }
    for (std::size_t r = 0; r < bias.size(); ++r)
        bias[r] = weights[biasOffset + r];
    if constexpr (isFloat<Scalar>())
    {
        // The packed copies are rebuilt only here, so the kernels see new weights only after read.
        packed.pack (Eigen::Map<const Eigen::MatrixXf> (w.data(), rows, cols));
        packedTransposed.pack (Eigen::Map<const Eigen::MatrixXf> (wt.data(), cols, rows));
        packedBias = nam::packBias (Eigen::Map<const Eigen::VectorXf> (bias.data(), (Eigen::Index) bias.size()));
    }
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
    // Undoes read's mapping and adds, so a caller's gradient sums over every segment it is passed
    // through.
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
    // A plain matrix's weights come first, then its bias.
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
            // The k taps share one block of c × c × k values, each (row, column) with its k taps
            // side by side, so every tap's offset is the block's start.
            for (int tap = 0; tap < k; ++tap)
            {
                auto& d = layer.taps[(std::size_t) tap];
                d.place (c, c, false);
                d.offset = next;
                d.fileStride = k;
                d.fileTap = tap;
            }
            next += (std::size_t) (c * c * k);
            // The mixin's bias is the convolution's c values, which come before the mixin's own c
            // weights, so placeDense's order does not fit it.
            layer.mixin.place (c, 1, true);
            layer.mixin.biasOffset = next; // the convolution's bias, added with the mixin
            next += (std::size_t) c;
            layer.mixin.offset = next;
            next += (std::size_t) c;
            // With c 2 and k 3 a layer takes 12 + 2 + 2 + 6 = 22 values.
            placeDense (layer.oneByOne, c, c, true);
            array.layers.push_back (std::move (layer));
        }
        placeDense (array.head, shapeOfArray.headSize, c, shapeOfArray.headBias);
        arrays.push_back (std::move (array));
    }
    // The scale is the single value after the last head; any other parameter count means the two
    // layouts disagree.
    scaleIndex = next;
    if (scaleIndex + 1 != parameters)
        throw std::logic_error ("the trainer's weight layout differs from the model file's");
}

template <typename Scalar>
void WaveNetGradient<Scalar>::setWeights (const Scalar* weights)
{
    // Each matrix reads its own offsets, so the order of reads does not matter; this must run
    // before forward, whose float path uses the packed copies.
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
    // E.g. a receptive field of 4 and 10 input samples give 7 outputs, one per sample with a full
    // receptive field behind it.
    if (inputLength < receptive)
        throw std::invalid_argument ("a segment must be at least the receptive field long");
    // Kept for backward, which reads the signal again for the mixin gradients.
    condition = input;
    conditionLength = inputLength;
    outputLength = inputLength - receptive + 1;

    const Array* before = nullptr;
    for (auto& array : arrays)
    {
        // Each array after the first takes the last layer output of the array before as its input.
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
    // Zeroed because addProduct adds; the rechannel has no bias.
    array.rechannelled.assign ((std::size_t) (c * array.inputLength), Scalar (0));
    array.rechannel.addProduct (array.input, array.rechannelled.data(), array.inputLength);

    // A later array's head sum starts from the array before's head output, which chains the heads.
    if (before != nullptr)
        array.headSum = before->headOut;
    else
        array.headSum.assign ((std::size_t) (c * f), Scalar (0));

    const Scalar* layerInput = array.rechannelled.data();
    int inputLength = array.inputLength;
    for (auto& layer : array.layers)
    {
        // Each layer loses dilation × (k − 1) samples at the front: 100 samples with dilation 4
        // and k 3 leave 92.
        const int n = inputLength - layer.dilation * (k - 1);
        layer.length = n;
        auto& z = layer.activated;
        z.resize ((std::size_t) (c * n));
        // The mixin and the residual take the last n samples of the signal and of the layer input,
        // so every stream lines up at its end.
        const Scalar* mixinInput = condition + (conditionLength - n);
        const Scalar* residual = layerInput + (std::ptrdiff_t) (inputLength - n) * c;
        layer.output.resize ((std::size_t) (c * n));
        if constexpr (isFloat<Scalar>())
        {
            // The taps, the input mixin and the bias in one pass of the engine's kernel; then the
            // 1x1 with its bias on top of the residual in another.
            nam::isa::KernelTerm terms[kMostTaps + 1];
            for (int tap = 0; tap < k; ++tap)
                terms[tap] = layer.taps[(std::size_t) tap].packed.termFor (layerInput + (std::ptrdiff_t) tap * layer.dilation * c, c);
            terms[k] = layer.mixin.packed.termFor (mixinInput, 1);
            // accumulate false overwrites z, and the mixin's packed bias is the convolution's; the
            // first tap's packing gives the kernel its c rows.
            runKernel (layer.taps.front().packed, z.data(), layer.mixin.packedBias.data(), nullptr, false, terms, k + 1, n);
            tanhInPlace (z.data(), z.size());
            const auto term = layer.oneByOne.packed.termFor (z.data(), c);
            // The residual enters as the addend, so output = input + W1 z + b1 without a separate
            // copy.
            runKernel (layer.oneByOne.packed, layer.output.data(), layer.oneByOne.packedBias.data(), residual, false, &term, 1, n);
        }
        else
        {
            std::fill (z.begin(), z.end(), Scalar (0));
            layer.mixin.addProduct (mixinInput, z.data(), n, true);
            for (int tap = 0; tap < k; ++tap)
                layer.taps[(std::size_t) tap].addProduct (layerInput + (std::ptrdiff_t) tap * layer.dilation * c, z.data(), n);
            tanhInPlace (z.data(), z.size());
            // The residual: the input where the output lies, plus the 1x1 of the activation.
            std::copy (residual, residual + (std::ptrdiff_t) n * c, layer.output.begin());
            layer.oneByOne.addProduct (z.data(), layer.output.data(), n, true);
        }

        // Only each layer's last f activations reach the head, all added onto the same f samples.
        const Scalar* lastActivations = z.data() + (std::ptrdiff_t) (n - f) * c;
        for (std::size_t i = 0; i < array.headSum.size(); ++i)
            array.headSum[i] += lastActivations[i];

        layerInput = layer.output.data();
        inputLength = n;
    }

    const int h = array.shape.headSize;
    array.headOut.assign ((std::size_t) (h * f), Scalar (0));
    // headOut holds h values for each of the f samples.
    array.head.addProduct (array.headSum.data(), array.headOut.data(), f, true);
}

template <typename Scalar>
void WaveNetGradient<Scalar>::backward (const Scalar* dOutput, Scalar* gradient)
{
    // Adds into `gradient` and never clears it, so the caller zeroes it once and can sum over
    // segments.
    const int f = outputLength;
    // y = scale × head: the scale's derivative, then the head's.
    Scalar scaleGradient = 0;
    const auto& lastHead = arrays.back().headOut;
    headGradient.resize ((std::size_t) f);
    for (int t = 0; t < f; ++t)
    {
        // With y = scale × head, dL/dscale = Σ dOutput × head and dL/dhead = scale × dOutput.
        scaleGradient += dOutput[t] * lastHead[(std::size_t) t];
        headGradient[(std::size_t) t] = scale * dOutput[t];
    }
    gradient[scaleIndex] += scaleGradient;

    // The derivative by the next array's input, which is this array's last layer output.
    std::vector<Scalar> nextInputGradient;
    // Arrays run last to first, because an earlier array's derivative arrives through the later
    // array's input.
    for (std::size_t a = arrays.size(); a-- > 0;)
    {
        auto& array = arrays[a];
        const int c = array.shape.channels;
        // Cleared for each pass, so addGradientTo adds only this pass's share.
        array.rechannel.clearGradient();
        array.head.clearGradient();

        // head out = W head sum + bias
        array.head.addGradient (headGradient.data(), array.headSum.data(), f);
        headSumGradient.assign ((std::size_t) (c * f), Scalar (0));
        array.head.addTransposedProduct (headGradient.data(), headSumGradient.data(), f);

        const auto& last = array.layers.back();
        // The last array's last layer output feeds nothing beyond it, so its derivative starts at
        // zero.
        if (nextInputGradient.empty())
            outputGradient.assign ((std::size_t) (c * last.length), Scalar (0));
        else
            outputGradient = nextInputGradient;

        // Each call swaps outputGradient over to the derivative by that layer's input, which is
        // the previous layer's output.
        for (std::size_t l = array.layers.size(); l-- > 0;)
            backwardLayer (array, l, headSumGradient.data(), gradient);

        // outputGradient now holds the derivative by the rechannelled input.
        array.rechannel.addGradient (outputGradient.data(), array.input, array.inputLength);
        if (a > 0)
        {
            // The derivative by this array's input is the one by the array before's last layer
            // output, carried to the next iteration.
            nextInputGradient.assign ((std::size_t) (array.shape.inputSize * array.inputLength), Scalar (0));
            array.rechannel.addTransposedProduct (outputGradient.data(), nextInputGradient.data(), array.inputLength);
            // headGradient now holds c × f values instead of f, matching the array before's head
            // output.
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
    // Recovers the layer's input length from forward: n 92 with dilation 4 and k 3 gives 100.
    const int inputLength = n + layer.dilation * (k - 1);
    const Scalar* layerInput = layerIndex > 0 ? array.layers[layerIndex - 1].output.data() : array.rechannelled.data();
    for (auto& tap : layer.taps)
        tap.clearGradient();
    layer.mixin.clearGradient();
    layer.oneByOne.clearGradient();

    // output = input (residual) + W1 activated + b1
    layer.oneByOne.addGradient (outputGradient.data(), layer.activated.data(), n);
    activationGradient.assign ((std::size_t) (c * n), Scalar (0));
    layer.oneByOne.addTransposedProduct (outputGradient.data(), activationGradient.data(), n);
    Scalar* lastActivations = activationGradient.data() + (std::ptrdiff_t) (n - f) * c;
    // Every layer's last f activations were added into the head sum, so each receives the head
    // sum's derivative unchanged.
    for (int i = 0; i < c * f; ++i)
        lastActivations[i] += headSumDerivative[i];

    // activated = tanh (z): the derivative by z replaces the one by the activation.
    for (std::size_t i = 0; i < activationGradient.size(); ++i)
    {
        const Scalar a = layer.activated[i];
        // tanh' = 1 − tanh², taken from the activation forward kept.
        activationGradient[i] *= Scalar (1) - a * a;
    }
    const Scalar* dz = activationGradient.data();
    // The mixin's bias is the convolution's, so its gradient Σ dz is the convolution bias's
    // gradient.
    layer.mixin.addGradient (dz, condition + (conditionLength - n), n);

    inputGradient.assign ((std::size_t) (c * inputLength), Scalar (0));
    // The residual passes the output's derivative straight to the input's last n samples.
    std::copy (outputGradient.begin(), outputGradient.end(), inputGradient.begin() + (std::ptrdiff_t) (inputLength - n) * c);
    for (int tap = 0; tap < k; ++tap)
    {
        const std::ptrdiff_t shift = (std::ptrdiff_t) tap * layer.dilation * c;
        auto& weights = layer.taps[(std::size_t) tap];
        weights.addGradient (dz, layerInput + shift, n);
        // Each tap read the input shifted by tap × dilation samples, so its derivative lands at
        // that shift.
        weights.addTransposedProduct (dz, inputGradient.data() + shift, n);
    }
    // outputGradient becomes the derivative by this layer's input for the layer before, and the
    // old buffer is reused on the next call.
    std::swap (outputGradient, inputGradient);

    for (auto& tap : layer.taps)
        tap.addGradientTo (gradient);
    layer.mixin.addGradientTo (gradient);
    layer.oneByOne.addGradientTo (gradient);
}

// Both Scalar types are built here, where the members are defined.
template class WaveNetGradient<float>;
template class WaveNetGradient<double>;
} // namespace rigforge::training
