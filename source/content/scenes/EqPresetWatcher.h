#pragma once

// Watches `eq_preset` and the five EQ values on every housekeeping tick: a newly chosen preset is
// applied, and moving a band away from the chosen preset shows the EQ as "Custom".

#include <array>

#include "content/scenes/SceneParameters.h"

namespace rigforge
{
class EqPresetWatcher
{
public:
    /** A band may sit this far (dB) from its preset value and still count as the preset. */
    static constexpr float kPresetToleranceDb = 0.05f;

    explicit EqPresetWatcher (SceneParameters& parameters);

    void run();

private:
    using EqValues = std::array<float, 5>; // low, low-mid, high-mid, high, master

    EqValues readValues() const;
    static bool movedAwayFromPreset (int presetIndex, const EqValues& values);
    void remember (int presetIndex, const EqValues& values);

    SceneParameters& parameters;
    bool initialised = false;
    int lastPreset = -1;
    EqValues lastValues {};
};
} // namespace rigforge
