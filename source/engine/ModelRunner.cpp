#include "engine/ModelRunner.h"

#include "nam/DSP.h"

namespace rigforge
{
ModelRunner::ModelRunner()
    : hostInput ((size_t) kHostBufferSize, 0.0), hostOutput ((size_t) kHostBufferSize, 0.0),
      modelInput ((size_t) kModelBufferSize, 0.0), modelOutput ((size_t) kModelBufferSize, 0.0)
{
}

void ModelRunner::prepare (double hostSampleRate, std::shared_ptr<nam::DSP> installed, AudioThreadNotices* notices)
{
    noticeQueue = notices;
    jassert (hostSampleRate > 0.0);
    LanczosResampler::buildTables();
    // The converters are made here once; the audio thread only ever changes their rates.
    if (toModelRate == nullptr)
        toModelRate = std::make_unique<LanczosResampler> (48000.0, 48000.0);
    if (toHostRate == nullptr)
        toHostRate = std::make_unique<LanczosResampler> (48000.0, 48000.0);

    hostRate = hostSampleRate;
    reconfigurePending = true;
    lastSeen = std::move (installed);
}

void ModelRunner::configure (const nam::DSP& model) noexcept
{
    const double modelRate = model.expectedSampleRate();
    resampling = false;
    if (! runsConverted (modelRate, rateInUse) || toModelRate == nullptr || toHostRate == nullptr)
        return; // the model runs at the host rate

    // Fresh converters and cleared ones are the same thing here: new rates, empty history. Each
    // converter's truncated rates are told by the message thread, as each converter wrote them.
    const LanczosResampler::RateChange changes[] = { toModelRate->setRates (rateInUse, modelRate),
                                                     toHostRate->setRates (modelRate, rateInUse) };
    for (const auto& change : changes)
    {
        if (! change.accepted)
            return;
        for (int i = 0; noticeQueue != nullptr && i < change.truncatedCount; ++i)
            noticeQueue->post (ResamplerRateNotice { change.truncatedRates[i] });
    }
    resampling = true;
}

void ModelRunner::run (float* mono, int n, const std::shared_ptr<nam::DSP>& model, ChainBuffers& buffers) noexcept
{
    if (model == nullptr || n <= 0)
        return;

    if (isNewModel (model) || reconfigurePending)
    {
        if (reconfigurePending)
        {
            reconfigurePending = false;
            rateInUse = hostRate;
        }
        configure (*model);
        lastSeen = model;
    }

    if (! resampling)
    {
        runAtHostRate (mono, n, *model, buffers);
        return;
    }
    for (int start = 0; start < n; start += kHostBufferSize)
        runResampledPiece (mono + start, std::min (kHostBufferSize, n - start), *model);
}

void ModelRunner::runAtHostRate (float* mono, int n, nam::DSP& model, ChainBuffers& buffers) noexcept
{
    jassert (buffers.holds (n));
    std::copy (mono, mono + n, buffers.modelInput.begin());
    double* input[] = { buffers.modelInput.data() };
    double* output[] = { buffers.modelOutput.data() };
    model.process (input, output, n);
    std::copy (buffers.modelOutput.begin(), buffers.modelOutput.begin() + n, mono);
}

void ModelRunner::runResampledPiece (float* mono, int n, nam::DSP& model) noexcept
{
    std::copy (mono, mono + n, hostInput.begin());
    toModelRate->push (hostInput.data(), n);
    const int modelSamples = toModelRate->pull (modelInput.data(), kModelBufferSize);

    if (modelSamples > 0)
    {
        double* input[] = { modelInput.data() };
        double* output[] = { modelOutput.data() };
        model.process (input, output, modelSamples);
        toHostRate->push (modelOutput.data(), modelSamples);
    }
    // Even when this piece gave the model nothing (a one-sample block can), the converter may
    // still hold output from earlier pieces; what it cannot deliver yet is silence.
    const int delivered = toHostRate->pull (hostOutput.data(), n);
    std::copy (hostOutput.begin(), hostOutput.begin() + delivered, mono);
    std::fill (mono + delivered, mono + n, 0.0f);

    toModelRate->rebase();
    toHostRate->rebase();
}
} // namespace rigforge
