#pragma once

// The pedals before the amplifier (noise gate, compressor, Katana, BluesBreaker, Klon, AquaPuss)
// and the post-amplifier expander, in the order and with the bypass rules of the chain.

#include <atomic>
#include <vector>

#include "effects/AquaPussDelay.h"
#include "effects/BluesBreaker.h"
#include "effects/Compressor.h"
#include "effects/KatanaBoost.h"
#include "effects/KlonDrive.h"
#include "effects/NoiseGate.h"
#include "effects/PostAmpExpander.h"
#include "dsp/BypassFade.h"
#include "engine/ChainBlock.h"

namespace rigforge
{
class FrontPedals
{
public:
    /** A faded pedal with its own mixing law keeps running until its fade falls below this. */
    static constexpr float kAudibleFade = 1.0e-6f;

    /** Prepares every unit for `sampleRate`, builds the drives' oversamplers for `capacity` samples
        and sets each fade to its switch without a ramp. Not on the audio thread. */
    void prepare (double sampleRate, int capacity, const ChainParameters& params);

    /** Noise gate, compressor, Katana, the two overdrives in `drive_order`, AquaPuss delay. */
    void process (ChainBuffers& buffers, const BlockContext& context);

    /** The expander after the amplifier, when the setting enables it. */
    void processExpander (ChainBuffers& buffers, const BlockContext& context);

    /** Clears the expander's envelope (a new amplifier model, or the setting switched off). Safe
        from any thread: the audio thread clears the state before the expander next runs. */
    void resetExpander();

private:
    void runCompressor (ChainBuffers& buffers, const BlockContext& context);
    void runDrives (ChainBuffers& buffers, const BlockContext& context);
    void runKatana (ChainBuffers& buffers, const BlockContext& context);
    void runBluesBreaker (ChainBuffers& buffers, const BlockContext& context);
    void runKlon (ChainBuffers& buffers, const BlockContext& context);
    void runAquaPuss (ChainBuffers& buffers, const BlockContext& context);

    /** Whether a pedal with its own mixing law runs this block: switched on, or still audible. */
    static bool keepsRunning (BypassFade& fade, float switchValue) noexcept;
    /** The next n fade values, one per sample. */
    const float* takeFadeValues (BypassFade& fade, int numSamples) noexcept;

    int blockCapacity = 0;

    NoiseGate noiseGate;
    Compressor compressor;
    KatanaBoost katana;
    BluesBreaker bluesBreaker;
    KlonDrive klon;
    AquaPussDelay aquaPuss;
    PostAmpExpander expander;

    BypassFade compressorFade, katanaFade, bluesBreakerFade, klonFade, aquaPussFade;
    std::vector<float> fadeValues;
    std::atomic<bool> expanderResetPending { false };
};
} // namespace rigforge
