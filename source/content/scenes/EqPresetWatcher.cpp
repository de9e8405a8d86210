/*
 * Keeps the EQ preset choice and the five EQ values in step. run compares the current values with
 * those it last remembered. A newly chosen preset is applied and its values re-read. A change to
 * any band under an active preset drops the choice to 0.
 */
#include "content/scenes/EqPresetWatcher.h"

#include "content/scenes/FactoryScenes.h"

namespace rigforge
{
EqPresetWatcher::EqPresetWatcher (SceneParameters& sceneParameters) : parameters (sceneParameters) {}

EqPresetWatcher::EqValues EqPresetWatcher::readValues() const
{
    using namespace ParamIDs;
    return { parameters.get (eqLow), parameters.get (eqLowMid), parameters.get (eqHighMid), parameters.get (eqHigh),
             parameters.get (eqMaster) };
}

// values is in readValues order (low, lowmid, highmid, high, master), so index 4 is the master. A
// preset also counts as left once the master moves off 0.
bool EqPresetWatcher::movedAwayFromPreset (int presetIndex, const EqValues& values)
{
    const auto bands = FactoryScenes::eqPresetBands (presetIndex);
    for (size_t band = 0; band < bands.size(); ++band)
        if (std::abs (values[band] - bands[band]) > kPresetToleranceDb)
            return true;
    return std::abs (values[4]) > kPresetToleranceDb;
}

void EqPresetWatcher::run()
{
    const int preset = (int) std::lround (parameters.get (ParamIDs::eqPreset));
    auto values = readValues();

    // With the same preset as last time, only an edit to the values can matter.
    if (initialised && preset == lastPreset)
    {
        const bool unchanged = std::equal (values.begin(), values.end(), lastValues.begin(),
                                           [] (float a, float b) { return juce::approximatelyEqual (a, b); });
        if (unchanged)
            return;
        if (FactoryScenes::isEqPreset (preset) && movedAwayFromPreset (preset, values))
            parameters.set (ParamIDs::eqPreset, 0.0f);
        // The new values are remembered so that the same edit is not tested again on the next run.
        lastValues = values;
        return;
    }

    // First run, or a newly chosen preset.
    if (preset >= 1)
    {
        FactoryScenes::applyEqPreset (parameters, preset);
        // The values are re-read after applying so that the remembered values are the preset's
        // own. Otherwise the next run would see a change and could reset the choice straight away.
        values = readValues();
    }
    remember (preset, values);
}

void EqPresetWatcher::remember (int presetIndex, const EqValues& values)
{
    lastPreset = presetIndex;
    lastValues = values;
    initialised = true;
}
} // namespace rigforge
