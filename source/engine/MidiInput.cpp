/*
 * Turns incoming MIDI on the audio thread into parameter writes and scene changes. process stamps
 * each event with audio time since prepare. When a block carries MIDI, it refreshes its copy of
 * the bindings under the state lock. handle filters by channel, sends Program Change to
 * selectScene, and sends Control Change either to a pending learn or to every matching binding.
 * Bindings act on parameters or on actions. Every change goes through write, which sets the
 * parameter and its raw value and marks a bit in changedParameters for the message thread.
 */
#include "engine/MidiInput.h"

#include <string_view>

#include "content/parameters/ParameterIds.h"

namespace rigforge
{
namespace
{
// A controller value at or above this counts as pressed or on; below it, as released or off.
constexpr int kPressThreshold = 64;
constexpr int kMaxControllerValue = 127;
constexpr int kProgramChange = 0xC0;
constexpr int kControlChange = 0xB0;

// The delay time that aqua_delay 0..1 gives: 20 to 600 ms.
constexpr double kShortestDelaySeconds = 0.020;
constexpr double kDelaySpanSeconds = 0.580;

// Evaluated at compile time for the indices below; the static_assert stops the build if an id is
// missing from the table.
constexpr int parameterIndexOf (std::string_view id) noexcept
{
    for (int i = 0; i < kNumParameters; ++i)
        if (id == kParameterTable[(size_t) i].id)
            return i;
    return -1;
}

constexpr int kScenePresetIndex = parameterIndexOf (ParamIDs::scenePreset);
constexpr int kTunerOnIndex = parameterIndexOf (ParamIDs::tunerOn);
constexpr int kAquaDelayIndex = parameterIndexOf (ParamIDs::aquaDelay);
static_assert (kScenePresetIndex >= 0 && kTunerOnIndex >= 0 && kAquaDelayIndex >= 0);
} // namespace

// Caches each table entry's parameter object and raw value pointer, in table order, so the audio
// thread never looks up ids.
MidiInput::MidiInput (RigState& rigState, juce::AudioProcessorValueTreeState& tree) : state (rigState)
{
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        parameters[i] = tree.getParameter (kParameterTable[i].id);
        values[i] = tree.getRawParameterValue (kParameterTable[i].id);
        jassert (parameters[i] != nullptr && values[i] != nullptr);
    }
}

void MidiInput::prepare (double newSampleRate) noexcept
{
    // A non-positive rate falls back to 48 kHz, so event times never divide by zero;
    // lastTapSeconds −1 marks that no tap has been seen yet.
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    samplesPlayed = 0;
    lastTapSeconds = -1.0;
}

void MidiInput::process (const juce::MidiBuffer& midi, int numSamples) noexcept
{
    if (! midi.isEmpty())
    {
        // Bindings are refreshed, and the state lock taken, only in blocks that carry MIDI.
        refreshBindings();
        // Event time is audio time: at 48 kHz, an event at position 240 after 48000 played samples
        // falls at 1.005 s.
        for (const auto event : midi)
            handle (event.data, event.numBytes, (double) (samplesPlayed + event.samplePosition) / sampleRate);
    }
    // Counted even in blocks without MIDI, so tap intervals can span silent blocks.
    samplesPlayed += numSamples;
}

void MidiInput::refreshBindings() noexcept
{
    const StateLock::ScopedLockType lock (state.stateLock);
    // The generation check skips the copy when the table has not changed since the last one.
    if (state.midi.bindingsGeneration == bindingsGeneration)
        return;
    bindings = state.midi.bindings; // a fixed-size copy
    bindingsGeneration = state.midi.bindingsGeneration;
}

void MidiInput::handle (const juce::uint8* data, int size, double seconds) noexcept
{
    if (size < 2)
        return; // Program Change and Control Change carry at least one data byte
    const int status = data[0] & 0xF0;
    // The low nibble gives channels 1 to 16; kOmni accepts every channel.
    const int channel = (data[0] & 0x0F) + 1;
    const int wanted = state.midi.channel.load (std::memory_order_relaxed);
    if (wanted != MidiShared::kOmni && channel != wanted)
        return;

    if (status == kProgramChange)
    {
        // Program p selects scene p + 1; programs at or beyond kNumScenes are ignored.
        const int program = data[1] & 0x7F;
        if (program < kNumScenes)
            selectScene (program + 1);
    }
    else if (status == kControlChange && size >= 3)
    {
        controlChange (data[1] & 0x7F, data[2] & 0x7F, seconds);
    }
}

void MidiInput::controlChange (int controller, int value, double seconds) noexcept
{
    auto& midi = state.midi;
    // While a learn is armed, the first CC claims it; if learnTarget changes before the
    // compare_exchange, this CC is not learned and is handled as a normal CC.
    if (int target = midi.learnTarget.load (std::memory_order_relaxed); target >= 0)
    {
        if (midi.learnTarget.compare_exchange_strong (target, MidiShared::kNoLearn))
        {
            // Target and controller are packed into one int, e.g. target 3 with controller 20
            // gives 3 × kNumMidiControllers + 20.
            midi.learned = target * kNumMidiControllers + controller;
            return; // the CC that was learned does not also act
        }
    }
    // Every binding on this controller acts, so one CC can drive several targets.
    for (int i = 0; i < bindings.count; ++i)
        if (bindings.entries[(size_t) i].controller == controller)
            applyBinding (bindings.entries[(size_t) i], value, seconds);
}

bool MidiInput::isPress (int targetKey, int value) noexcept
{
    // A press is a value of 64 or more after one below 64; a controller that has never sent a
    // low value (one that sends only 127) presses with every message.
    auto& press = presses[(size_t) targetKey];
    const bool low = value < kPressThreshold;
    // Trace: 127 first gives a press; 0 gives none; 127 gives a press; 127 again gives none.
    const bool pressed = ! low && (press.lastLow || ! press.seenLow);
    press.seenLow = press.seenLow || low;
    press.lastLow = low;
    return pressed;
}

void MidiInput::applyBinding (const MidiBindingTable::Entry& entry, int value, double seconds) noexcept
{
    // Unknown target keys are skipped; otherwise the press state is updated on every message,
    // whatever kind of target it is.
    const auto target = MidiTarget::fromKey (entry.targetKey);
    if (! target)
        return;
    const bool pressed = isPress (target->key(), value);
    if (target->isParameter())
        applyToParameter (target->parameterIndex(), entry.togglesOnPress, pressed, value);
    else
        applyAction (target->actionKind(), pressed, seconds);
}

void MidiInput::applyToParameter (int index, bool togglesOnPress, bool pressed, int value) noexcept
{
    const auto& domain = kParameterTable[(size_t) index].value;
    float natural = 0.0f;
    if (domain.kind == ParameterKind::floating)
    {
        // Linear over the parameter's range: for 0..10, a value of 64 gives about 5.04.
        natural = domain.minimum + (domain.maximum - domain.minimum) * (float) value / (float) kMaxControllerValue;
    }
    else if (domain.kind == ParameterKind::toggle)
    {
        if (togglesOnPress)
        {
            if (! pressed)
                return;
            // In toggle mode, a press flips the current value and release messages do nothing.
            natural = ChainParameters::isOn (current (index)) ? 0.0f : 1.0f;
        }
        else
        {
            // In momentary mode the switch follows the controller: 64 and above is on.
            natural = value >= kPressThreshold ? 1.0f : 0.0f;
        }
    }
    else
    {
        // Bands example for 3 choices: values 0–42 give 0, 43–85 give 1 and 86–127 give 2.
        const int choices = (int) domain.choices.size();
        int choice = 0;
        if (togglesOnPress)
        {
            if (! pressed)
                return;
            // Steps to the next choice, wrapping from the last back to the first.
            choice = (ChainParameters::choiceIndex (current (index)) + 1) % choices;
        }
        else
        {
            // Equal bands of the controller's range, one per choice.
            choice = std::min (choices - 1, value * choices / (kMaxControllerValue + 1));
        }
        // The scene selector is never written directly: selectScene applies the scene's stored
        // writes, and only when the choice differs from the selected one.
        if (index == kScenePresetIndex)
        {
            if (choice != ChainParameters::choiceIndex (current (index)))
                selectScene (choice);
            return;
        }
        natural = (float) choice;
    }

    if (domain.kind == ParameterKind::toggle && ! togglesOnPress && ChainParameters::isOn (current (index)) == (natural > 0.5f))
        return; // a held switch resends its value: nothing changes
    write (index, natural);
    // Flags a change to any toggle that the scene table marks as a switch.
    if (domain.kind == ParameterKind::toggle && kParameterTable[(size_t) index].scene.isSwitch)
        state.midi.switchPressed = true;
}

void MidiInput::applyAction (MidiAction action, bool pressed, double seconds) noexcept
{
    // Actions fire only on a press.
    if (! pressed)
        return;
    switch (action)
    {
        case MidiAction::nextScene: stepScene (1); break;
        case MidiAction::previousScene: stepScene (-1); break;
        case MidiAction::tuner: write (kTunerOnIndex, ChainParameters::isOn (current (kTunerOnIndex)) ? 0.0f : 1.0f); break;
        case MidiAction::tapTempo: tap (seconds); break;
    }
}

void MidiInput::selectScene (int sceneIndex) noexcept
{
    if (sceneIndex <= 0)
    {
        write (kScenePresetIndex, 0.0f); // "Custom": the selector moves, the rig stays as it is
        return;
    }
    {
        const StateLock::ScopedLockType lock (state.stateLock);
        // The plan is copied under the lock so that the writes below run without holding it.
        plan = state.midi.scenePlans[(size_t) sceneIndex]; // a fixed-size copy
    }
    if (! plan.available)
    {
        // An empty user slot is reported by its 1-based position among the user scenes.
        if (sceneIndex >= kFirstUserScene)
            state.midi.emptyUserScene = sceneIndex - kFirstUserScene + 1;
        return;
    }
    for (int i = 0; i < plan.count; ++i)
        write (plan.writes[(size_t) i].parameterIndex, plan.writes[(size_t) i].value);
}

void MidiInput::stepScene (int direction) noexcept
{
    // Through scenes 1..14, wrapping, past empty user slots; "Custom" steps from its ends.
    const int selected = ChainParameters::choiceIndex (current (kScenePresetIndex));
    // From "Custom" or an out-of-range value, the first step lands on scene 1 going up, or on the
    // last scene going down.
    int scene = selected >= 1 && selected <= kNumScenes ? selected : (direction > 0 ? 0 : kNumScenes + 1);
    // At most one full loop; if no scene is available, nothing changes.
    for (int tries = 0; tries < kNumScenes; ++tries)
    {
        scene += direction;
        if (scene > kNumScenes)
            scene = 1;
        else if (scene < 1)
            scene = kNumScenes;
        bool available = false;
        {
            const StateLock::ScopedLockType lock (state.stateLock);
            available = state.midi.scenePlans[(size_t) scene].available;
        }
        if (available)
        {
            // Landing back on the selected scene changes nothing.
            if (scene != selected)
                selectScene (scene);
            return;
        }
    }
}

void MidiInput::tap (double seconds) noexcept
{
    const double interval = seconds - lastTapSeconds;
    // The first tap only records the time; a second tap within kTapTimeoutSeconds sets the delay
    // to the interval between them.
    const bool continues = lastTapSeconds >= 0.0 && interval > 0.0 && interval <= kTapTimeoutSeconds;
    lastTapSeconds = seconds;
    if (! continues)
        return;
    // The parameter's own range rounds to the nearest time its steps give.
    const double setting = (interval - kShortestDelaySeconds) / kDelaySpanSeconds;
    // For example, 0.5 s between taps gives (0.5 − 0.02) / 0.58 ≈ 0.83; intervals under 20 ms or
    // over 600 ms clamp to 0 or 1.
    write (kAquaDelayIndex, (float) juce::jlimit (0.0, 1.0, setting));
}

float MidiInput::current (int parameterIndex) const noexcept
{
    // A relaxed read is enough, since only the latest value is needed.
    return values[(size_t) parameterIndex]->load (std::memory_order_relaxed);
}

void MidiInput::write (int parameterIndex, float naturalValue) noexcept
{
    // What setValueNotifyingHost would leave in the parameter and in the tree's raw value, without
    // its listener calls (which lock): the message thread makes those calls (MidiControl).
    auto* parameter = parameters[(size_t) parameterIndex];
    parameter->setValue (parameter->convertTo0to1 (naturalValue));
    // The raw value is taken back from the parameter, so it holds the value after the parameter's
    // own rounding.
    values[(size_t) parameterIndex]->store (parameter->convertFrom0to1 (parameter->getValue()));
    // One bit per table index tells the message thread which parameters to announce.
    state.midi.changedParameters.fetch_or (std::uint64_t { 1 } << parameterIndex);
}
} // namespace rigforge
