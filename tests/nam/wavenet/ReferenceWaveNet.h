/*
 * Computes a WaveNet's output in double precision for a whole multi-channel signal, to compare
 * against the real model. run walks the config's layer arrays in order: each rechannels its input
 * with a bias-free 1x1, then for every dilation combines a dilated causal convolution of the
 * residual with a 1x1 mix of the condition, applies the activation with optional gating or
 * blending, and adds a 1x1 result to the residual and a head contribution to a running sum.
 * Optional FiLM blocks scale and shift signals using 1x1 projections of the condition. Every
 * weight is consumed from one flat vector through a cursor, and the final count must equal the
 * vector's length.
 */
#pragma once

// A WaveNet written out from its definition for the tests: double precision, whole signals at
// once, every weight read in the documented file order. Silence before the first sample.

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace rigforge::test
{
using Signal = std::vector<std::vector<double>>; // channels × frames

// Holds its own copies of config and weights; position is the shared weight cursor across layer
// arrays.
class ReferenceWaveNet
{
public:
    ReferenceWaveNet (const nlohmann::json& modelConfig, const std::vector<float>& weights) : config (modelConfig), w (weights) {}

    /** condition: the rows the layers are conditioned on (the input, or a condition model's output). */
    Signal run (const Signal& input, const Signal& condition)
    {
        // Resetting the cursor lets run be called more than once on the same object.
        position = 0;
        // x carries the residual stream into each layer array; headSum accumulates head
        // contributions and is replaced by each array's head projection.
        Signal x = input, headSum;
        const auto& arrays = config.at ("layers");
        for (size_t a = 0; a < arrays.size(); ++a)
        {
            const auto& p = arrays[a];
            const int channels = p.at ("channels");
            const int bottleneck = p.value ("bottleneck", channels);
            const bool head1x1 = p.contains ("head_1x1") && p.at ("head_1x1").at ("active").get<bool>();
            const int headIn = head1x1 ? p.at ("head_1x1").at ("out_channels").get<int>() : bottleneck;
            // Only the first array creates headSum; later arrays add into the previous array's
            // head_size rows, so their head input size must equal it.
            if (a == 0)
                headSum = zeros (headIn, frames (input));

            // at is the array's local cursor; the rechannel 1x1 reads input rows × channels
            // weights first.
            size_t at = position;
            Signal r = conv1x1 (x, channels, false, 1, at);
            const auto dilations = p.at ("dilations").get<std::vector<int>>();
            const int kernel = p.at ("kernel_size");
            const int conditionRows = (int) condition.size();
            for (size_t i = 0; i < dilations.size(); ++i)
            {
                const std::string mode = gatingMode (p, i);
                // Gated and other non-none modes need twice the bottleneck rows: the top half
                // feeds the primary activation, the bottom half the secondary.
                const int zRows = (mode == "none" ? 1 : 2) * bottleneck;

                // The layer's weights in file order: conv, mixin, 1x1, head 1x1, then the FiLMs.
                size_t convAt = at;
                // Offsets are reserved for the whole layer before any convolution runs, because
                // the FiLM weights follow the head 1x1 in the file while the convolutions are
                // computed in signal order.
                at += conv1dCount (channels, zRows, kernel, p.value ("groups_input", 1));
                size_t mixinAt = at;
                at += conv1x1Count (conditionRows, zRows, false, p.value ("groups_input_mixin", 1));
                size_t oneAt = at;
                at += conv1x1Count (bottleneck, channels, true, p.value ("groups_1x1", 1));
                size_t headAt = at;
                if (head1x1)
                    at += conv1x1Count (bottleneck, headIn, true, p.at ("head_1x1").at ("groups"));
                // A FiLM block exists only when its key holds a JSON object; it is a biased 1x1
                // from the condition to the rows it modulates, doubled when it also shifts.
                std::map<std::string, size_t> filmAt;
                for (const char* key : { "conv_pre_film", "conv_post_film", "input_mixin_pre_film", "input_mixin_post_film",
                                         "activation_pre_film", "activation_post_film", "1x1_post_film", "head1x1_post_film" })
                    if (p.contains (key) && p.at (key).is_object())
                    {
                        filmAt[key] = at;
                        // Example: conv_post_film with zRows 8, one condition row and shift on
                        // reads 1 × 16 weights plus 16 biases, 32 in all.
                        at += conv1x1Count (conditionRows, (shifts (p, key) ? 2 : 1) * filmRows (key, channels, zRows, bottleneck, headIn, conditionRows),
                                            true, p.at (key).value ("groups", 1));
                    }
                // Returns the signal unchanged without a FiLM; otherwise projects the condition
                // and computes signal × scale (+ shift) per row and frame. It reads from a copy of
                // the saved offset, so the layer cursor at is not moved.
                auto modulate = [&] (const char* key, Signal signal)
                {
                    if (filmAt.count (key) == 0)
                        return signal;
                    size_t from = filmAt[key];
                    const bool shift = shifts (p, key);
                    const Signal c = conv1x1 (condition, (shift ? 2 : 1) * (int) signal.size(), true, p.at (key).value ("groups", 1), from);
                    for (size_t row = 0; row < signal.size(); ++row)
                        for (size_t t = 0; t < signal[row].size(); ++t)
                            signal[row][t] = signal[row][t] * c[row][t] + (shift ? c[signal.size() + row][t] : 0.0);
                    return signal;
                };

                // Pre-FiLM modulates the residual, the dilated convolution runs on it, then the
                // post-FiLM modulates the result.
                const Signal v = modulate ("conv_post_film",
                                           conv1d (modulate ("conv_pre_film", r), zRows, kernel, dilations[i], p.value ("groups_input", 1), convAt));
                const Signal m = modulate ("input_mixin_post_film",
                                           conv1x1 (modulate ("input_mixin_pre_film", condition), zRows, false, p.value ("groups_input_mixin", 1), mixinAt));
                const Signal z = modulate ("activation_pre_film", add (v, m));

                const auto primary = activationName (p.at ("activation"), i);
                // top starts as the first bottleneck rows of z; in mode none those rows are the
                // whole of z.
                Signal top (z.begin(), z.begin() + bottleneck);
                for (int row = 0; row < bottleneck; ++row)
                    for (size_t t = 0; t < top[(size_t) row].size(); ++t)
                    {
                        const double a0 = z[(size_t) row][t];
                        // Mode none skips the loop; its activation is applied to all of top below.
                        if (mode == "none")
                            continue;
                        const double s = activate (secondaryName (p, i), z[(size_t) (bottleneck + row)][t]);
                        // Gated multiplies the activated value by the secondary s; any other mode
                        // blends raw and activated values. Example, Tanh with a0 = 2, s = 0.25:
                        // 0.75 × 2 + tanh(2) × 0.25.
                        top[(size_t) row][t] = mode == "gated" ? activate (primary, a0) * s : (1.0 - s) * a0 + activate (primary, a0) * s;
                    }
                if (mode == "none")
                    for (auto& row : top)
                        for (auto& value : row)
                            value = activate (primary, value);
                top = modulate ("activation_post_film", top);

                // y goes back into the residual with channels rows; without head_1x1 the activated
                // top itself is added to the head sum, which is why headIn is then bottleneck.
                const Signal y = modulate ("1x1_post_film", conv1x1 (top, channels, true, p.value ("groups_1x1", 1), oneAt));
                const Signal h = head1x1 ? modulate ("head1x1_post_film", conv1x1 (top, headIn, true, p.at ("head_1x1").at ("groups"), headAt)) : top;
                r = add (r, y);
                headSum = add (headSum, h);
            }
            // The member cursor jumps past all layer weights of this array so the head projection
            // reads the weights that follow.
            position = at;
            x = r;
            // The head projection has head_size rows and a bias only when head_bias is true.
            headSum = conv1x1 (headSum, p.at ("head_size"), p.at ("head_bias"), 1, position);
        }
        // The head scale is the last weight; leftover weights raise logic_error with both counts,
        // while too few make w.at throw earlier.
        const double scale = w.at (position++);
        if (position != w.size())
            throw std::logic_error ("reference read " + std::to_string (position) + " of " + std::to_string (w.size()) + " weights");
        for (auto& row : headSum)
            for (auto& v : row)
                v = (double) (float) (scale * v);
        return headSum;
    }

private:
    static size_t frames (const Signal& s) { return s.empty() ? 0 : s[0].size(); }
    static Signal zeros (int rows, size_t length) { return Signal ((size_t) rows, std::vector<double> (length, 0.0)); }
    static Signal add (const Signal& a, const Signal& b)
    {
        Signal out = a;
        for (size_t r = 0; r < a.size(); ++r)
            for (size_t t = 0; t < a[r].size(); ++t)
                out[r][t] += b[r][t];
        return out;
    }
    // Example: 4 inputs, 8 outputs, 2 groups with bias gives 4 / 2 × 8 + 8 = 24 weights.
    static size_t conv1x1Count (size_t in, int out, bool bias, int groups) { return in / (size_t) groups * (size_t) out + (bias ? (size_t) out : 0); }
    // Always counts a bias. Example: 4 inputs, 8 outputs, kernel 2, one group gives 4 × 8 × 2 + 8
    // = 72.
    static size_t conv1dCount (int in, int out, int kernel, int groups) { return (size_t) (in / groups) * (size_t) out * (size_t) kernel + (size_t) out; }

    // Rows a FiLM modulates: channel rows for conv_pre and 1x1_post, condition rows for
    // input_mixin_pre, bottleneck for activation_post, head input for head1x1_post, and zRows for
    // the rest.
    static int filmRows (const std::string& key, int channels, int zRows, int bottleneck, int headIn, int conditionRows)
    {
        if (key == "conv_pre_film" || key == "1x1_post_film")
            return channels;
        if (key == "input_mixin_pre_film")
            return conditionRows;
        if (key == "activation_post_film")
            return bottleneck;
        if (key == "head1x1_post_film")
            return headIn;
        return zRows;
    }

    // gating_mode may be one string or a per-layer array; without it the boolean gated chooses
    // between gated and none, defaulting to none.
    std::string gatingMode (const nlohmann::json& p, size_t layer) const
    {
        if (p.contains ("gating_mode"))
            return p.at ("gating_mode").is_array() ? p.at ("gating_mode")[layer].get<std::string>() : p.at ("gating_mode").get<std::string>();
        return p.value ("gated", false) ? "gated" : "none";
    }
    static std::string activationName (const nlohmann::json& a, size_t layer)
    {
        // An activation may be a name, an object with a type, or an array of either indexed by
        // layer.
        const auto& one = a.is_array() ? a[layer] : a;
        return one.is_string() ? one.get<std::string>() : one.at ("type").get<std::string>();
    }
    std::string secondaryName (const nlohmann::json& p, size_t layer) const
    {
        return p.contains ("secondary_activation") ? activationName (p.at ("secondary_activation"), layer) : "Sigmoid";
    }
    static double activate (const std::string& name, double x)
    {
        if (name == "Tanh")
            return std::tanh (x);
        if (name == "Sigmoid")
            return 1.0 / (1.0 + std::exp (-x));
        if (name == "ReLU")
            return x > 0 ? x : 0.0;
        if (name == "Hardtanh")
            return std::min (1.0, std::max (-1.0, x));
        if (name == "Softsign")
            return x / (std::fabs (x) + 1.0);
        // Names not listed above throw rather than silently passing values through.
        throw std::logic_error ("reference has no " + name);
    }

    // Shift defaults to true when the FiLM object has no shift key.
    static bool shifts (const nlohmann::json& p, const char* key) { return p.at (key).value ("shift", true); }

    // Weights are read group by group, output row by output row, one per input row in the group;
    // biases follow all weights. The cursor is taken by reference and left past the last weight
    // read.
    Signal conv1x1 (const Signal& x, int out, bool bias, int groups, size_t& cursor) const
    {
        const int in = (int) x.size(), inG = in / groups, outG = out / groups;
        Signal y = zeros (out, frames (x));
        for (int g = 0; g < groups; ++g)
            for (int i = 0; i < outG; ++i)
                for (int j = 0; j < inG; ++j)
                {
                    const double weight = w.at (cursor++);
                    for (size_t t = 0; t < frames (x); ++t)
                        y[(size_t) (g * outG + i)][t] += weight * x[(size_t) (g * inG + j)][t];
                }
        if (bias)
            for (int o = 0; o < out; ++o)
            {
                const double b = w.at (cursor++);
                for (auto& v : y[(size_t) o])
                    v += b;
            }
        return y;
    }

    Signal conv1d (const Signal& x, int out, int kernel, int dilation, int groups, size_t& cursor) const
    {
        const int in = (int) x.size(), inG = in / groups, outG = out / groups;
        Signal y = zeros (out, frames (x));
        for (int g = 0; g < groups; ++g)
            for (int i = 0; i < outG; ++i)
                for (int j = 0; j < inG; ++j)
                    for (int k = 0; k < kernel; ++k)
                    {
                        const double weight = w.at (cursor++);
                        for (size_t t = 0; t < frames (x); ++t)
                        {
                            // Tap k looks dilation × (kernel − 1 − k) frames back, so the last tap
                            // reads the current frame. Example, kernel 2 and dilation 4: k = 0
                            // reads t − 4, k = 1 reads t; frames before 0 count as silence.
                            const long source = (long) t - (long) dilation * (kernel - 1 - k);
                            if (source >= 0)
                                y[(size_t) (g * outG + i)][t] += weight * x[(size_t) (g * inG + j)][(size_t) source];
                        }
                    }
        for (int o = 0; o < out; ++o)
        {
            const double b = w.at (cursor++);
            for (auto& v : y[(size_t) o])
                v += b;
        }
        return y;
    }

    nlohmann::json config;
    std::vector<float> w;
    size_t position = 0;
};
} // namespace rigforge::test
