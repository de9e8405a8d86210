#pragma once

// The record the processor hands to the tuner display: whether the tuner is on and the pitch
// detector's latest published values.

namespace rigforge
{
struct TunerReadout
{
    bool tunerOn = false;
    bool noteValid = false;
    int note = -1; // MIDI note number
    float cents = 0.0f; // -99..99
    float confidence = 0.0f; // 0..1
    float levelDb = -120.0f;
};
} // namespace rigforge
