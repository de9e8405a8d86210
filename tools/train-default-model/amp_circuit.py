"""A crunchy guitar amplifier (no cabinet) built from simple circuit models.

Signal path: input coupling and grid-stopper filters, two asymmetric triode stages with a
cathode-bypass shelf between them, a passive three-knob tone stack, a push-pull power stage
that saturates softly with a little tube mismatch, and the output transformer's band limits.

Linear parts are bilinear-transformed analog filters applied as exact frequency responses on
the FFT of the whole (silence-padded) signal; the nonlinear parts run at 4x the sample rate
so that their harmonics above 24 kHz are removed before returning to 48 kHz instead of
folding back as aliases.
"""

import numpy as np

from filters import (
    apply_responses,
    first_order_highpass,
    first_order_lowpass,
    next_fast_length,
    peaking,
    shelf_first_order,
)
from tone_stack import tone_stack_analog

OVERSAMPLING = 4
TAIL_SECONDS = 0.5          # silence appended so no filter tail wraps around the FFT frame

# Gain staging: soft picking stays nearly clean, a typical DI level (peaks near 0.1 to 0.4)
# crunches. Both triodes sit off-centre, so their clipping is asymmetric.
STAGE1_GAIN = 5.0
STAGE1_BIAS = 0.6
STAGE2_GAIN = 3.0
STAGE2_BIAS = 0.5
TONE_STACK_MAKEUP = 3.0     # the passive tone stack loses about 10 dB in the mids
POWER_DRIVE = 1.2
POWER_MISMATCH = 0.12
OUTPUT_LEVEL = 0.42

BASS, MID, TREBLE = 0.45, 0.55, 0.65


def triode(u, bias):
    """Inverting triode stage around its operating point: the grid-conduction side (u > 0)
    saturates at 1 while the cutoff side bends later, which makes the clipping asymmetric
    (even harmonics). Output 0 for input 0."""
    def curve(v):
        return np.where(v > 0.0, np.tanh(v), np.tanh(0.55 * v) / 0.55)
    return -(curve(u + bias) - curve(np.asarray(bias)))


def power_stage(u):
    """Push-pull output pair: symmetric soft saturation plus a small even-order term from
    mismatched halves (its DC is removed by the output transformer)."""
    s = np.tanh(POWER_DRIVE * u)
    return s + POWER_MISMATCH * s * s


class AmpCircuit:
    def __init__(self, sample_rate=48000):
        self.sample_rate = sample_rate
        self.fs = sample_rate * OVERSAMPLING

    def render(self, x):
        """Render a mono signal (numpy float array at sample_rate); returns float64 output."""
        x = np.asarray(x, dtype=np.float64)
        tail = int(TAIL_SECONDS * self.sample_rate)
        n = next_fast_length(len(x) + tail)
        up = self._upsample(np.pad(x, (0, n - len(x))))
        fs = self.fs

        up = apply_responses(up, [first_order_highpass(25.0), first_order_lowpass(14000.0)], fs)
        up = triode(STAGE1_GAIN * up, STAGE1_BIAS)
        # Partly bypassed cathode: bass below a few hundred Hz gets less gain into stage two.
        up = apply_responses(up, [first_order_highpass(30.0),
                                  shelf_first_order(350.0, low_gain=0.35),
                                  first_order_lowpass(9000.0)], fs)
        up = triode(STAGE2_GAIN * up, STAGE2_BIAS)
        up = apply_responses(up, [first_order_highpass(20.0),
                                  tone_stack_analog(BASS, MID, TREBLE),
                                  first_order_lowpass(7500.0)], fs)
        up = power_stage(TONE_STACK_MAKEUP * up)
        # Output transformer and speaker load: low cut, a load resonance bump, top roll-off.
        up = apply_responses(up, [first_order_highpass(45.0),
                                  peaking(110.0, 1.2, 2.5),
                                  peaking(2200.0, 0.9, 2.0),
                                  first_order_lowpass(11000.0)], fs)
        y = self._downsample(up)
        return OUTPUT_LEVEL * y[: len(x)]

    def _upsample(self, x):
        spectrum = np.fft.rfft(x)
        wide = np.zeros(len(x) * OVERSAMPLING // 2 + 1, dtype=complex)
        wide[: len(spectrum)] = spectrum
        return np.fft.irfft(wide, len(x) * OVERSAMPLING) * OVERSAMPLING

    def _downsample(self, x):
        n = len(x) // OVERSAMPLING
        spectrum = np.fft.rfft(x)[: n // 2 + 1]
        spectrum[-1] = spectrum[-1].real  # keep the new Nyquist bin real
        return np.fft.irfft(spectrum, n) / OVERSAMPLING
