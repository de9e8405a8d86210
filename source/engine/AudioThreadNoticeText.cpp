/*
 * Turns the notices the audio thread posted into text on the telling thread.
 * tellAudioThreadNotices drains `state.notices` through takeAll and dispatches on the alternative
 * each variant holds. Input, amp and cab NAM notices become console lines through writeDebugLine,
 * level-matching notices become the rig's status message, and resampler rate notices go straight
 * to standard error. The cab NAM line takes the cab file name from the state at the moment of
 * telling, read under the state lock.
 */
#include "engine/AudioThreadNoticeText.h"

#include <iostream>

#include "cabinet/LanczosResampler.h"
#include "content/levelmatch/LevelMatchMessages.h"
#include "engine/DebugLines.h"

namespace rigforge
{
namespace
{
// Notices carry linear gains here, while the other fields are already in decibels, so these are
// converted before formatting.
juce::String levelText (float gain) { return formatGainDb (gainToDecibels (gain)); }

// Any mode outside the three named ones prints "unknown" rather than failing.
const char* cabModeName (int mode) noexcept
{
    switch (mode)
    {
        case cabModeNone: return "none";
        case cabModeIr: return "ir";
        case cabModeNam: return "nam";
        default: return "unknown";
    }
}

juce::String fileNameOf (const juce::String& path)
{
    return path.isEmpty() ? juce::String ("<none>") : path.fromLastOccurrenceOf ("/", false, false);
}

juce::String currentCabNamFileName (const RigState& state)
{
    // The path is copied inside the lock's scope and formatted after it, so the lock is held only
    // for one string copy.
    juce::String path;
    {
        const StateLock::ScopedLockType lock (state.stateLock);
        path = state.assets.cabNamPath;
    }
    return fileNameOf (path);
}
} // namespace

juce::String inputDebugLine (const InputDebugNotice& n)
{
    return juce::String ("[Rigforge] Input debug") + " iface peak " + levelText (n.raw.peak) + " rms " + levelText (n.raw.rms)
           + " | app in " + formatGainDb (n.inputDb) + " | rig in peak " + levelText (n.gained.peak) + " rms "
           + levelText (n.gained.rms);
}

juce::String ampDebugLine (const AmpDebugNotice& n)
{
    return juce::String ("[Rigforge] Amp debug") + " post amp peak " + levelText (n.postAmp.peak) + " rms "
           + levelText (n.postAmp.rms) + " | cab " + cabModeName (n.cabMode) + " | final out peak "
           + levelText (n.finalOut.peak) + " rms " + levelText (n.finalOut.rms);
}

juce::String cabNamDebugLine (const CabNamDebugNotice& v, const juce::String& cabNamFileName)
{
    return "[Rigforge] Cab NAM debug [" + cabNamFileName + "]" + " pre peak " + formatGainDb (v.prePeakDb) + " rms "
           + formatGainDb (v.preRmsDb) + " | in trim " + formatGainDb (v.inputTrimDb) + " | raw " + formatGainDb (v.rawPeakDb)
           + " / " + formatGainDb (v.rawRmsDb) + " | cab trim " + formatGainDb (v.cabTrimDb) + " | clamp "
           + formatGainDb (v.clampPeakDb) + " / " + formatGainDb (v.clampRmsDb) + " | rs " + (v.resampling ? "on" : "off")
           + " | post peak " + formatGainDb (v.postPeakDb) + " rms " + formatGainDb (v.postRmsDb);
}

juce::String levelMatchStatus (const LevelMatchNotice& n)
{
    using Event = LevelMatchNotice::Event;
    // An event value not listed falls through to the empty string below.
    switch (n.event)
    {
        case Event::captureCancelled: return levelmatch::kCaptureCancelled;
        case Event::capturingReference: return levelmatch::kCapturingReference;
        case Event::capturingTarget: return levelmatch::kCapturingTarget;
        case Event::nothingPlayed: return levelmatch::kNoPlayingCaptured;
        case Event::referenceSet: return levelmatch::referenceSetMessage (n.levelDb);
        case Event::referenceMissing: return levelmatch::kReferenceMissing;
        case Event::matched: return levelmatch::matchMessage (n.levelDb);
    }
    return {};
}

void tellAudioThreadNotices (RigState& state)
{
    // Each notice matches at most one branch; an alternative not listed here is taken and dropped
    // without output.
    state.notices.takeAll ([&state] (const AudioThreadNotice& notice) {
        if (const auto* input = std::get_if<InputDebugNotice> (&notice))
            writeDebugLine (inputDebugLine (*input));
        else if (const auto* amp = std::get_if<AmpDebugNotice> (&notice))
            writeDebugLine (ampDebugLine (*amp));
        else if (const auto* cab = std::get_if<CabNamDebugNotice> (&notice))
            writeDebugLine (cabNamDebugLine (*cab, currentCabNamFileName (state)));
        else if (const auto* match = std::get_if<LevelMatchNotice> (&notice))
            state.setStatusMessage (levelMatchStatus (*match));
        else if (const auto* rate = std::get_if<ResamplerRateNotice> (&notice))
            std::cerr << LanczosResampler::nonIntegerRateLine (rate->rate) << std::endl; // always, as the converter wrote it
    });
}
} // namespace rigforge
