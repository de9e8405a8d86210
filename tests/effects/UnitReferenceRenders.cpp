#include "effects/UnitReferenceRenders.h"

#include <cmath>

#include "content/RigState.h"
#include "content/parameters/ParameterIds.h"
#include "effects/AquaPussDelay.h"
#include "effects/BiampDoubler.h"
#include "effects/BluesBreaker.h"
#include "effects/CabinetVoicing.h"
#include "effects/Chorus.h"
#include "effects/Compressor.h"
#include "effects/FourBandEq.h"
#include "effects/HeadphoneCrossfeed.h"
#include "effects/KatanaBoost.h"
#include "effects/KlonDrive.h"
#include "effects/NoiseGate.h"
#include "effects/PostAmpExpander.h"
#include "effects/ToneSwitches.h"
#include "effects/VidovReverb.h"
#include "effects/VidovTremolo.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"

namespace rigforge::test
{
namespace
{
constexpr double kRate = 48000.0;
constexpr int kLength = 24000; // half a second
constexpr int kCapacity = 4096;
/** Blocks of every length a host may hand over, from one sample to more than the usual 128. */
constexpr int kBlockSizes[] = { 64, 17, 128, 1, 200, 33, 96, 5 };

/** Two plucked notes with a near-silent stretch between them, so gates and envelopes move. */
std::vector<float> monoInput()
{
    auto x = pluckedString (110.0, kRate, kLength, 3);
    const auto second = pluckedString (246.94, kRate, kLength, 5);
    for (int i = 0; i < kLength; ++i)
    {
        x[(size_t) i] *= 0.6f;
        if (i >= 9000 && i < 15000)
            x[(size_t) i] *= 0.002f;
        if (i >= 15000)
            x[(size_t) i] += 0.4f * second[(size_t) (i - 15000)];
    }
    return x;
}

std::vector<float> otherSideInput()
{
    auto x = pluckedString (146.83, kRate, kLength, 7);
    for (auto& s : x)
        s *= 0.5f;
    return x;
}

/** A knob sweeping between 0.05 and 0.95 as the blocks go by. */
float knob (int block, double speed, double offset = 0.0)
{
    return (float) (0.5 + 0.45 * std::sin (0.13 * speed * block + offset));
}

bool toggle (int block, int period) { return (block / period) % 2 == 0; }

/** Calls `process (block, start, n)` for consecutive blocks of varying length covering the render. */
template <typename Process>
void forEachBlock (Process&& process)
{
    int block = 0;
    for (int start = 0; start < kLength; ++block)
    {
        const int n = std::min (kBlockSizes[block % (int) std::size (kBlockSizes)], kLength - start);
        process (block, start, n);
        start += n;
    }
}

template <typename Process>
UnitRender renderMono (Process&& process)
{
    UnitRender out { monoInput(), {} };
    forEachBlock ([&] (int block, int start, int n) { process (block, out.left.data() + start, n); });
    return out;
}

template <typename Process>
UnitRender renderStereo (Process&& process)
{
    UnitRender out { monoInput(), otherSideInput() };
    forEachBlock ([&] (int block, int start, int n) { process (block, out.left.data() + start, out.right.data() + start, n); });
    return out;
}

UnitRender gate()
{
    NoiseGate unit;
    unit.prepare (kRate);
    return renderMono ([&] (int b, float* s, int n) { unit.process (s, n, toggle (b, 90) ? knob (b, 1.0) : 0.0f); });
}

UnitRender expander()
{
    PostAmpExpander unit;
    unit.prepare (kRate);
    const auto detector = monoInput();
    int position = 0;
    return renderMono ([&] (int b, float* s, int n) {
        unit.process (s, toggle (b, 70) ? detector.data() + position : nullptr, n, -60.0f + 30.0f * knob (b, 1.3));
        position += n;
    });
}

UnitRender compressor()
{
    Compressor unit;
    unit.prepare (kRate);
    std::vector<float> wet ((size_t) kCapacity), fade ((size_t) kCapacity);
    return renderMono ([&] (int b, float* s, int n) {
        std::copy_n (s, n, wet.begin());
        unit.compress (wet.data(), n, knob (b, 1.0));
        for (int i = 0; i < n; ++i)
            fade[(size_t) i] = toggle (b, 60) ? 1.0f : 0.5f + 0.5f * knob (b, 3.0);
        Compressor::mix (s, wet.data(), fade.data(), n, knob (b, 0.7, 1.0), knob (b, 0.5, 2.0));
    });
}

template <typename Drive, typename MakeSettings>
UnitRender drive (MakeSettings&& settingsFor)
{
    Drive unit;
    unit.prepare (kRate, kCapacity);
    return renderMono ([&] (int b, float* s, int n) { unit.process (s, n, settingsFor (b)); });
}

UnitRender delay()
{
    AquaPussDelay unit;
    unit.prepare (kRate);
    std::vector<float> wet ((size_t) kCapacity), fade ((size_t) kCapacity, 1.0f);
    return renderMono ([&] (int b, float* s, int n) {
        std::copy_n (s, n, wet.begin());
        unit.process (wet.data(), n, 0.2f * knob (b, 0.3), AquaPussDelay::kMaximumFeedback * knob (b, 0.8, 1.0));
        AquaPussDelay::mix (s, wet.data(), fade.data(), n, knob (b, 1.1, 2.0));
    });
}

UnitRender fourBandEq()
{
    FourBandEq unit;
    unit.prepare (kRate);
    return renderMono ([&] (int b, float* s, int n) {
        FourBandEq::Gains gains;
        for (size_t band = 0; band < gains.bandsDb.size(); ++band)
            gains.bandsDb[band] = toggle (b, 50 + 10 * (int) band) ? 24.0f * knob (b, 1.0 + 0.3 * (double) band) - 12.0f : 0.0f;
        gains.masterDb = 12.0f * knob (b, 0.6) - 6.0f;
        unit.process (s, n, gains);
    });
}

UnitRender cabinetVoicing()
{
    CabinetVoicing unit;
    unit.prepare (kRate);
    return renderMono ([&] (int b, float* s, int n) { unit.process (s, n, (float) ((b / 25) % 4)); });
}

UnitRender biamp()
{
    BiampDoubler unit;
    unit.prepare (kRate);
    return renderStereo ([&] (int b, float* l, float* r, int n) {
        std::copy_n (l, n, r); // the doubler receives the mono rig on both sides
        unit.process (l, r, n, b < 100 || b > 130);
    });
}

UnitRender crossfeed()
{
    HeadphoneCrossfeed unit;
    unit.prepare (kRate);
    return renderStereo ([&] (int, float* l, float* r, int n) { unit.process (l, r, n); });
}

UnitRender toneSwitches()
{
    ToneSwitches unit;
    unit.prepare (kRate);
    return renderStereo ([&] (int b, float* l, float* r, int n) {
        const float sweeten = toggle (b, 80) ? knob (b, 1.0) : 0.0f;
        unit.process (l, r, n, { sweeten, toggle (b, 30), toggle (b, 45) });
    });
}

UnitRender chorus()
{
    Chorus unit;
    unit.prepare (kRate);
    return renderStereo ([&] (int b, float* l, float* r, int n) {
        unit.process (l, r, n, { b < 90 || b > 110, knob (b, 0.8), knob (b, 1.2, 1.0) });
    });
}

UnitRender tremolo()
{
    VidovTremolo unit;
    unit.prepare (kRate);
    return renderStereo ([&] (int b, float* l, float* r, int n) {
        unit.process (l, r, n, { toggle (b, 70), knob (b, 1.0), knob (b, 0.7, 1.0), (float) ((b / 40) % 3) });
    });
}

UnitRender reverb (VidovReverb::Mode mode)
{
    VidovReverb unit;
    unit.prepare (kRate, kCapacity);
    return renderStereo ([&] (int b, float* l, float* r, int n) {
        unit.process (l, r, n, { b < 150 || b > 170, knob (b, 1.0), knob (b, 0.7, 1.0), knob (b, 0.9, 2.0), (float) mode });
    });
}

/** The processor with every unit on, no model and no cabinet, some knobs and switches moving. */
UnitRender wholeChain()
{
    ProcessorHarness harness (kRate, 256, 1, 2);
    {
        auto& state = harness.processor().getRigState();
        const rigforge::StateLock::ScopedLockType lock (state.stateLock);
        state.assets.cabMode = cabModeNone;
    }
    for (const char* id : { ParamIDs::compOn, ParamIDs::katanaOn, ParamIDs::bbOn, ParamIDs::klonOn, ParamIDs::aquaOn,
                            ParamIDs::chorusOn, ParamIDs::eqOn, ParamIDs::biampOn, ParamIDs::hpMode, ParamIDs::tremOn,
                            ParamIDs::reverbOn, ParamIDs::deep, ParamIDs::bright })
        harness.set (id, 1.0f);
    harness.set (ParamIDs::eqLow, 4.0f);
    harness.set (ParamIDs::eqHighMid, -3.0f);
    harness.prepare();

    const auto input = monoInput();
    UnitRender out { std::vector<float> ((size_t) kLength), std::vector<float> ((size_t) kLength) };
    forEachBlock ([&] (int b, int start, int n) {
        harness.set (ParamIDs::input, 12.0f * knob (b, 0.5) - 6.0f);
        harness.set (ParamIDs::output, 8.0f * knob (b, 0.4, 1.0) - 4.0f);
        harness.set (ParamIDs::noiseGate, 0.5f * knob (b, 0.6));
        harness.set (ParamIDs::bloom, knob (b, 0.9));
        harness.set (ParamIDs::cabVoice, (float) ((b / 30) % 4));
        harness.set (ParamIDs::reverbMix, knob (b, 0.8, 2.0));
        harness.set (ParamIDs::klonOn, toggle (b, 40) ? 1.0f : 0.0f);
        harness.set (ParamIDs::chorusOn, toggle (b, 55) ? 1.0f : 0.0f);
        const auto& buffer = harness.playBlock (input.data() + start, n);
        std::copy_n (buffer.getReadPointer (0), n, out.left.begin() + start);
        std::copy_n (buffer.getReadPointer (1), n, out.right.begin() + start);
    });
    return out;
}
} // namespace

const std::vector<UnitReferenceCase>& unitReferenceCases()
{
    // Tolerances, as a share of the reference's peak:
    //  1e-5 where a float rounding difference (a reordered sum, a float or vectorised form of a
    //       transcendental) only passes through filters of short memory: float carries about
    //       6e-8, and a few dozen such steps stay well inside 1e-5.
    //  1e-4 where the signal circulates in a loop with feedback near unity (reverb combs and
    //       springs, the delay's feedback): a rounding difference made once is kept and re-added
    //       for hundreds of passes, 1/(1 - g) times.
    //  1e-3 for the whole chain: besides those loops, its three drives run in series, and a
    //       difference at one clipper's output reaches the next clipper multiplied by that
    //       drive's gain (up to 50 times).
    static const std::vector<UnitReferenceCase> cases {
        { "noise-gate", 1.0e-5, gate },
        { "post-amp-expander", 1.0e-5, expander },
        { "compressor", 1.0e-5, compressor },
        { "katana-boost", 1.0e-5, [] { return drive<KatanaBoost> ([] (int b) { return KatanaBoost::Settings { knob (b, 1.0), knob (b, 0.5, 1.0) }; }); } },
        { "blues-breaker", 1.0e-5, [] { return drive<BluesBreaker> ([] (int b) { return BluesBreaker::Settings { knob (b, 1.0), knob (b, 0.6, 1.0), knob (b, 0.5, 2.0) }; }); } },
        { "klon-drive", 1.0e-5, [] { return drive<KlonDrive> ([] (int b) { return KlonDrive::Settings { knob (b, 1.0), knob (b, 0.6, 1.0), knob (b, 0.5, 2.0) }; }); } },
        { "aqua-puss-delay", 1.0e-4, delay },
        { "four-band-eq", 1.0e-5, fourBandEq },
        { "cabinet-voicing", 1.0e-5, cabinetVoicing },
        { "biamp-doubler", 1.0e-5, biamp },
        { "headphone-crossfeed", 1.0e-5, crossfeed },
        { "tone-switches", 1.0e-5, toneSwitches },
        { "chorus", 1.0e-5, chorus },
        { "tremolo", 1.0e-5, tremolo },
        { "reverb-plate", 1.0e-4, [] { return reverb (VidovReverb::plate); } },
        { "reverb-hall", 1.0e-4, [] { return reverb (VidovReverb::hall); } },
        { "reverb-spring", 1.0e-4, [] { return reverb (VidovReverb::spring); } },
        { "whole-chain", 1.0e-3, wholeChain },
    };
    return cases;
}
} // namespace rigforge::test
