// The header bar's read-out of the processor, every 200 ms.

#include "ui/HeaderBar.h"

#include "content/assets/AssetKind.h"
#include "content/parameters/ParameterIds.h"
#include "engine/RigforgeAudioProcessor.h"
#include "ui/MainWindowLayout.h"

namespace rigforge
{
namespace
{
constexpr juce::uint32 kCalibrationOn = 0xff6ecdff;
constexpr juce::uint32 kCalibrationOff = 0xff919cb0;
constexpr juce::uint32 kBrassFill = 0xffa6824c, kBrassText = 0xfff5ead4;
constexpr juce::uint32 kTealFill = 0xff40958d, kTealText = 0xffe1f7f4;
// The scene box lists this many entries, with ids 1 to 15.
constexpr int kSceneCount = 15;

struct BadgeStyle
{
    const char* text;
    juce::uint32 fill, textColour;
};

// Maps gear classes 1 to 7 to a badge text and colours. Any other value, including the snapshot's
// default 0, gives null and so no badge. Classes 2 and 5 both read "Full Rig".
const BadgeStyle* badgeForGearClass (int gearClass)
{
    static const BadgeStyle styles[] = {
        { "Amp Head", kBrassFill, kBrassText }, { "Full Rig", kTealFill, kTealText }, { "Pedal", kBrassFill, kBrassText },
        { "Pedal/Amp", kBrassFill, kBrassText }, { "Full Rig", kTealFill, kTealText }, { "Preamp", kBrassFill, kBrassText },
        { "Studio", kBrassFill, kBrassText },
    };
    return gearClass >= 1 && gearClass <= 7 ? &styles[gearClass - 1] : nullptr;
}

juce::String signedDb (float db)
{
    // Always one decimal, with a plus sign from zero up: 1.5 gives "+1.5 dB" and -3 gives "-3.0
    // dB".
    return (db >= 0.0f ? "+" : "") + juce::String (db, 1) + " dB";
}

struct HeaderSnapshot
{
    juce::String modelPath, irPath, cabNamPath, status;
    int cabMode = cabModeNone, gearClass = 0;
    float autoLevelGainDb = 0.0f;
    bool autoLevelOn = true, debugOn = false;
};

// Copies everything the refresh shows while holding stateLock, so the paths, mode and status
// belong to one state. The rest of the refresh then works on the copy without the lock.
HeaderSnapshot readSnapshot (RigforgeAudioProcessor& processor)
{
    HeaderSnapshot s;
    auto& state = processor.getRigState();
    const StateLock::ScopedLockType lock (state.stateLock);
    s.modelPath = state.assets.modelPath;
    s.irPath = state.assets.irPath;
    s.cabNamPath = state.assets.cabNamPath;
    s.status = state.assets.statusMessage;
    s.cabMode = state.assets.cabMode;
    s.gearClass = state.assets.modelGearClass.load();
    s.autoLevelGainDb = state.assets.autoLevelGainDb.load();
    s.autoLevelOn = state.settings.modelAutoLevelEnabled.load() != 0;
    s.debugOn = state.settings.debugLoggingEnabled;
    return s;
}

juce::String cabinetTextFor (const HeaderSnapshot& s)
{
    // The synthetic-cab marker is checked before the general IR case; otherwise the marker itself
    // would be shown as a file name.
    if (s.cabMode == cabModeIr && s.irPath == kSyntheticCabMarker)
        return "Cab loaded: Default";
    if (s.cabMode == cabModeIr && s.irPath.isNotEmpty())
        return "Cab loaded: " + juce::File (s.irPath).getFileName();
    if (s.cabMode == cabModeNam && s.cabNamPath.isNotEmpty())
        return "Cab loaded: " + juce::File (s.cabNamPath).getFileName();
    return "Cab loaded: None";
}
} // namespace

// Feeds the snapshot into the text fields, badge, calibration label and status line, then lays out
// the information area again so the new texts get their widths. It finishes with the scene box,
// the cabinet-type box and the meter knobs.
void HeaderBar::refreshHeaderBar()
{
    const auto s = readSnapshot (processor);

    modelName = "No model loaded";
    calibrationText = {};
    const BadgeStyle* style = nullptr;
    if (s.modelPath.isNotEmpty())
    {
        modelName = juce::File (s.modelPath).getFileNameWithoutExtension();
        // The calibration text and the badge appear only with a model loaded. Without one, the
        // name reads "No model loaded" and the badge is cleared.
        calibrationText = s.autoLevelOn ? "Cal " + signedDb (s.autoLevelGainDb) : juce::String ("Cal Off");
        style = badgeForGearClass (s.gearClass);
    }
    if (style != nullptr)
        badge.setBadge (style->text, juce::Colour (style->fill), juce::Colour (style->textColour));
    else
        badge.clear();

    cabinetText = cabinetTextFor (s);
    // The debug line is built only with debug logging on and the cabinet in cabModeNam. Otherwise
    // it is empty and the status line shows in its place.
    debugLine = s.debugOn && s.cabMode == cabModeNam ? makeDebugLine (s.cabMode, s.cabNamPath) : juce::String();

    calibrationLabel.setColour (juce::Label::textColourId, juce::Colour (s.autoLevelOn ? kCalibrationOn : kCalibrationOff));
    calibrationLabel.setTooltip (calibrationText.isEmpty() ? juce::String()
                                 : s.autoLevelOn ? "Automatic per-model calibration applied on load."
                                                 : "Model auto-level is currently disabled.");

    // The latest status message sits where the debug line goes, while there is no debug line. A
    // long one is narrowed (down to kStatusMinimumScale) before it is cut short: an instruction
    // reads better whole and squeezed than cut.
    const auto textArea = statusLabel.getBorderSize().subtractedFrom (statusLabel.getLocalBounds());
    // The status is cut to fit the width divided by kStatusMinimumScale. A 150 px text area lets
    // through up to 200 px of text, which fits again when narrowed to 0.75.
    const auto statusRoom = (float) juce::jmax (0, textArea.getWidth()) / kStatusMinimumScale;
    statusLabel.setText (fitTextWithEllipsis (s.status, (int) statusRoom, statusLabel.getFont()), juce::dontSendNotification);
    statusLabel.setTooltip (s.status);
    statusLabel.setVisible (debugLine.isEmpty());

    layoutInfoArea();
    refreshSceneBox();
    // refreshing stays true from here to the end of the method, through updateHiddenKnobs, and
    // returns to its earlier value on return.
    const juce::ScopedValueSetter<bool> quiet (refreshing, true);
    // JUCE combo box ids must be non-zero, since 0 means no selection, so each cabinet mode is
    // shown under mode + 1.
    cabTypeBox.setSelectedId (s.cabMode + 1, juce::dontSendNotification);
    updateHiddenKnobs();
}

juce::String HeaderBar::makeDebugLine (int, const juce::String& cabNamPath) const
{
    if (cabNamPath.isEmpty())
        return "CabDbg: no NAM cab loaded";
    const auto t = processor.getCabNamTelemetry().read(); // one block's values, never a mix
    auto db = [] (float v) { return signedDb (v); };
    return "CabDbg pre " + db (t.prePeakDb) + " / " + db (t.preRmsDb) + " | in " + db (t.inputTrimDb) + " | raw "
           + db (t.rawPeakDb) + " / " + db (t.rawRmsDb) + " | cab " + db (t.cabTrimDb) + " | cl " + db (t.clampPeakDb)
           + " / " + db (t.clampRmsDb) + " | rs " + (t.resampling ? "on" : "off") + " | post "
           + db (t.postPeakDb) + " / " + db (t.postRmsDb);
}

// Does nothing while the box is hidden. Otherwise it rebuilds all 15 names from the processor and
// selects the scene parameter's value, rounded to the nearest whole number, plus one.
void HeaderBar::refreshSceneBox()
{
    if (! sceneBox.isVisible())
        return;
    const juce::ScopedValueSetter<bool> quiet (refreshing, true);
    sceneBox.clear (juce::dontSendNotification);
    for (int i = 0; i < kSceneCount; ++i)
        sceneBox.addItem (processor.getSceneDisplayName (i), i + 1);
    const int scene = juce::roundToInt (parameters.getRawParameterValue (ParamIDs::scenePreset)->load());
    sceneBox.setSelectedId (scene + 1, juce::dontSendNotification);
}

// Reads the processor's input and output meter levels in dB and shows them as the knobs' ring
// levels and as tooltips with one decimal.
void HeaderBar::updateHiddenKnobs()
{
    const auto& readouts = processor.getReadouts();
    const float inputDb = readouts.inputMeterDb.load();
    const float outputDb = readouts.outputMeterDb.load();
    inputKnob.setRingLevel (meterRingLevel (inputDb));
    outputKnob.setRingLevel (meterRingLevel (outputDb));
    inputKnob.setTooltip ("Input level: " + juce::String (inputDb, 1) + " dBFS");
    outputKnob.setTooltip ("Output level: " + juce::String (outputDb, 1) + " dBFS");
}
} // namespace rigforge
