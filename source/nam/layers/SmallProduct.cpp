#include "nam/layers/SmallProduct.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#if defined(__AVX2__)
 #include <immintrin.h>
#endif

namespace nam
{
namespace
{
constexpr int kLanes = PackedWeights::kProductLanes;
using Vec = float __attribute__ ((vector_size (kLanes * sizeof (float))));

inline Vec loadFull (const float* p) noexcept
{
#if defined(__AVX2__)
    return (Vec) _mm256_loadu_ps (p);
#else
    Vec v;
    std::memcpy (&v, p, sizeof v);
    return v;
#endif
}

/** Writes all of v to p. Through the intrinsic, so the compiler keeps v in a register instead of
    copying it out through the stack as it does for a memcpy of a vector. */
inline void storeFull (float* p, const Vec& v) noexcept
{
#if defined(__AVX2__)
    _mm256_storeu_ps (p, (__m256) v);
#else
    std::memcpy (p, &v, sizeof v);
#endif
}

inline Vec broadcast (float x) noexcept { return Vec { x, x, x, x, x, x, x, x }; }

#if defined(__AVX2__)
inline __m256i laneMask (int lanes) noexcept
{
    return _mm256_cmpgt_epi32 (_mm256_set1_epi32 (lanes), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7));
}
#endif

/** The first `lanes` values at p, the rest zero; reads nothing past them. */
inline Vec loadPartial (const float* p, int lanes) noexcept
{
#if defined(__AVX2__)
    return (Vec) _mm256_maskload_ps (p, laneMask (lanes));
#else
    Vec v {};
    for (int i = 0; i < lanes; ++i)
        v[i] = p[i];
    return v;
#endif
}

/** Writes the first `lanes` values of v to p and nothing else. */
inline void storePartial (float* p, const Vec& v, int lanes) noexcept
{
#if defined(__AVX2__)
    _mm256_maskstore_ps (p, laneMask (lanes), (__m256) v);
#else
    for (int i = 0; i < lanes; ++i)
        p[i] = v[i];
#endif
}

/** The rows of one output column, as R vectors of which the last may be partly used. */
template <int R>
struct Column
{
    Vec v[R];
};

/** Full: the row count is a whole number of vectors, known when the kernel is chosen. */
template <int R, bool Full>
inline void addRows (Column<R>& c, const float* p, int rows) noexcept
{
    for (int r = 0; r < R; ++r)
    {
        const int left = rows - r * kLanes;
        if (Full || left >= kLanes)
        {
            c.v[r] += loadFull (p + r * kLanes);
        }
        else
        {
            c.v[r] += loadPartial (p + r * kLanes, left);
        }
    }
}

template <int R, bool Full>
inline void storeRows (const Column<R>& c, float* p, int rows) noexcept
{
    for (int r = 0; r < R; ++r)
    {
        const int left = rows - r * kLanes;
        if (Full || left >= kLanes)
        {
            storeFull (p + r * kLanes, c.v[r]);
        }
        else
        {
            storePartial (p + r * kLanes, c.v[r], left);
        }
    }
}

/** NC output columns at once: their accumulators stay in registers while the weights stream by. */
template <int R, int NC, bool Full>
inline void columnBlock (const ProductTarget& target, const ProductTerm* terms, int termCount, int rows, Eigen::Index t) noexcept
{
    Column<R> acc[NC];
    for (int j = 0; j < NC; ++j)
    {
        for (int r = 0; r < R; ++r)
            acc[j].v[r] = target.bias != nullptr ? loadFull (target.bias + r * kLanes) : Vec {};
        if (target.accumulate)
            addRows<R, Full> (acc[j], target.output + (t + j) * target.outputStride, rows);
        if (target.addend != nullptr)
            addRows<R, Full> (acc[j], target.addend + (t + j) * target.addendStride, rows);
    }

    for (int term = 0; term < termCount; ++term)
    {
        const auto& product = terms[term];
        const float* w = product.weights->data();
        const int depth = product.weights->depth();
        const float* x = product.input + t * product.inputStride;
        for (int k = 0; k < depth; ++k, w += R * kLanes)
        {
            Vec wk[R];
            for (int r = 0; r < R; ++r)
                wk[r] = loadFull (w + r * kLanes);
            for (int j = 0; j < NC; ++j)
            {
                const Vec b = broadcast (x[k + j * product.inputStride]);
                for (int r = 0; r < R; ++r)
                    acc[j].v[r] += wk[r] * b;
            }
        }
    }

    for (int j = 0; j < NC; ++j)
        storeRows<R, Full> (acc[j], target.output + (t + j) * target.outputStride, rows);
}

/** The column block for what is left after blocks of `columns`: powers of two below a block of
    six, so that blocks of any size stay fast. */
constexpr int smallerColumnBlock (int columns) { return columns == 6 ? 4 : columns / 2; }

/** Whole blocks of NC columns, then the rest in smaller blocks. */
template <int R, int NC, bool Full>
void multiplyAddColumns (const ProductTarget& target, const ProductTerm* terms, int termCount, int rows, Eigen::Index start, Eigen::Index end) noexcept
{
    Eigen::Index t = start;
    for (; t + NC <= end; t += NC)
        columnBlock<R, NC, Full> (target, terms, termCount, rows, t);
    if constexpr (NC > 1)
        if (t < end)
            multiplyAddColumns<R, smallerColumnBlock (NC), Full> (target, terms, termCount, rows, t, end);
}

template <int R, int NC>
void multiplyAddRows (const ProductTarget& target, const ProductTerm* terms, int termCount, int rows, Eigen::Index start, Eigen::Index end) noexcept
{
    if (rows == R * kLanes)
        multiplyAddColumns<R, NC, true> (target, terms, termCount, rows, start, end);
    else
        multiplyAddColumns<R, NC, false> (target, terms, termCount, rows, start, end);
}
} // namespace

void PackedWeights::pack (const Eigen::MatrixXf& weights)
{
    numRows = (int) weights.rows();
    numColumns = (int) weights.cols();
    padded = (numRows + kLanes - 1) / kLanes * kLanes;
    values.assign ((size_t) padded * (size_t) numColumns, 0.0f);
    for (int k = 0; k < numColumns; ++k)
        for (int i = 0; i < numRows; ++i)
            values[(size_t) k * (size_t) padded + (size_t) i] = weights (i, k);
}

std::vector<float, Eigen::aligned_allocator<float>> packBias (const Eigen::VectorXf& bias)
{
    const auto padded = (size_t) ((bias.size() + kLanes - 1) / kLanes * kLanes);
    std::vector<float, Eigen::aligned_allocator<float>> values (padded, 0.0f);
    for (Eigen::Index i = 0; i < bias.size(); ++i)
        values[(size_t) i] = bias (i);
    return values;
}

void multiplyAdd (const ProductTarget& target, const ProductTerm* terms, int termCount, int n)
{
    // Only weights the vector kernels serve reach here; anything else would leave the output unwritten.
    assert (termCount >= 1 && terms[0].weights != nullptr && terms[0].weights->supported());
    assert (std::all_of (terms, terms + termCount, [&] (const ProductTerm& term) {
        return term.weights != nullptr && term.weights->rows() == terms[0].weights->rows() && term.input != nullptr;
    }));
    assert (target.output != nullptr && n >= 0);
    const int rows = terms[0].weights->rows();
    // Column blocks sized so that accumulators, one weight column and a broadcast fit in 16
    // registers. Sixteen rows take six columns: twelve independent sums keep both FMA units busy
    // through their latency, where eight left them waiting (about 3-5 % of a standard WaveNet).
    switch (terms[0].weights->paddedRows() / kLanes)
    {
        case 1: multiplyAddRows<1, 8> (target, terms, termCount, rows, 0, n); break;
        case 2: multiplyAddRows<2, 6> (target, terms, termCount, rows, 0, n); break;
        case 3: multiplyAddRows<3, 4> (target, terms, termCount, rows, 0, n); break;
        case 4: multiplyAddRows<4, 2> (target, terms, termCount, rows, 0, n); break;
        default: break;
    }
}
} // namespace nam
