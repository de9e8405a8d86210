#pragma once

// Runs the model and cabinet stages alone, block by block, over a rig state whose assets the
// test installs directly, and small references for checking their output.

#include <cmath>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/BlockRunner.h"
#include "engine/AudioThreadNoticeText.h"
#include "engine/ModelStage.h"
#include "nam/loader/ModelLoader.h"
#include "support/Signals.h"

namespace rigforge::test
{
inline std::shared_ptr<nam::DSP> buildModel (const nlohmann::json& document)
{
    nam::ModelRecord record;
    return std::shared_ptr<nam::DSP> (nam::loadModelFromJson (document, record));
}

/** The DC blocker written from its definition, in double precision. */
inline std::vector<double> dcBlocked (const std::vector<float>& x)
{
    std::vector<double> y (x.size());
    double previousIn = 0.0, previousOut = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        y[i] = 0.995 * previousOut + x[i] - previousIn;
        previousIn = x[i];
        previousOut = y[i];
    }
    return y;
}

/** Amplitude of the component at `frequency` over samples [start, end), by least squares. */
inline double amplitudeAt (const std::vector<float>& x, double frequency, double sampleRate, size_t start, size_t end)
{
    double ss = 0, sc = 0, cc = 0, xs = 0, xc = 0;
    for (size_t i = start; i < end; ++i)
    {
        const double w = 2.0 * kPi * frequency * (double) i / sampleRate;
        const double s = std::sin (w), c = std::cos (w);
        ss += s * s;
        sc += s * c;
        cc += c * c;
        xs += x[i] * s;
        xc += x[i] * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (xs * cc - xc * sc) / det, b = (xc * ss - xs * sc) / det;
    return std::sqrt (a * a + b * b);
}

class ModelStageHarness
{
public:
    ModelStageHarness (double sampleRate, int maxBlock) : rate (sampleRate), block (maxBlock)
    {
        buffers.allocate (std::max (4096, maxBlock));
    }

    void prepare() { stage.prepare (rate, block, state, params); }

    void install (std::shared_ptr<nam::DSP> amp)
    {
        const StateLock::ScopedLockType lock (state.stateLock);
        state.assets.ampModel = std::move (amp);
    }

    /** Runs `input` through the stages in blocks of the harness's size; `onBlock` sees each block's stage. */
    std::vector<float> run (const std::vector<float>& input, bool debugLogging = false,
                            const std::function<void (const ModelStage&)>& onBlock = {})
    {
        std::vector<float> output (input.size());
        runMonoInBlocks (input.data(), output.data(), (int) input.size(), block, [&] (const float* in, float* out, int n) {
            std::copy (in, in + n, buffers.mono.begin());
            BlockContext context { n, rate, (int) rate, params };
            context.debugLogging = debugLogging;
            stage.beginBlock (state);
            stage.processAmp (buffers, context);
            stage.processCabinet (buffers, context, state);
            if (onBlock)
                onBlock (stage);
            stage.endBlock();
            tellAudioThreadNotices (state); // the debug lines reach the console as the host's timer would write them
            std::copy (buffers.mono.begin(), buffers.mono.begin() + n, out);
        });
        return output;
    }

    double rate;
    int block;
    RigState state;
    ChainParameters params;
    ChainBuffers buffers;
    ModelStage stage;
};
} // namespace rigforge::test
