"""A guitar amplifier (no cabinet) built from simple circuit models, crunchy at its default setting.

Signal path: input coupling and grid-stopper filters, two asymmetric triode stages with a
cathode-bypass shelf between them, a passive three-knob tone stack, a push-pull power stage
that saturates softly with a little tube mismatch, and the output transformer's band limits.

Linear parts are bilinear-transformed analog filters applied as exact frequency responses on
the FFT of the whole (silence-padded) signal; the nonlinear parts run at 4x the sample rate
so that their harmonics above 24 kHz are removed before returning to 48 kHz instead of
folding back as aliases.
"""

from dataclasses import dataclass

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

TONE_STACK_MAKEUP = 3.0     # the passive tone stack loses about 10 dB in the mids
POWER_MISMATCH = 0.12


@dataclass(frozen=True)
class AmpSettings:
    """The knobs and operating points that differ between the amplifier's settings. The defaults
    are the crunch setting (the default model): soft picking stays nearly clean, a typical DI
    level (peaks near 0.1 to 0.4) crunches. Both triodes sit off-centre, so their clipping is
    asymmetric."""
    stage1_gain: float = 5.0
    stage1_bias: float = 0.6
    stage2_gain: float = 3.0
    stage2_bias: float = 0.5
    power_drive: float = 1.2
    output_level: float = 0.42
    bass: float = 0.45
    mid: float = 0.55
    treble: float = 0.65


SETTINGS = {
    "crunch": AmpSettings(),
    # Little gain and the triodes nearer the centre of their curves: clean at normal picking,
    # a slight breakup when dug in.
    "clean": AmpSettings(stage1_gain=1.8, stage1_bias=0.35, stage2_gain=1.2, stage2_bias=0.35,
                         power_drive=0.7, output_level=1.0, bass=0.5, mid=0.6, treble=0.6),
    # Much more gain into both triodes and a harder-driven power stage: saturated at normal
    # DI levels. The mids are scooped a little further, the treble opened.
    "high-gain": AmpSettings(stage1_gain=16.0, stage2_gain=7.0, power_drive=1.6, output_level=0.3,
                             bass=0.55, mid=0.45, treble=0.7),
}


def triode(u, bias):
    """Inverting triode stage around its operating point: the grid-conduction side (u > 0)
    saturates at 1 while the cutoff side bends later, which makes the clipping asymmetric
    (even harmonics). Output 0 for input 0."""
    def curve(v):
        return np.where(v > 0.0, np.tanh(v), np.tanh(0.55 * v) / 0.55)
    return -(curve(u + bias) - curve(np.asarray(bias)))


def power_stage(u, drive):
    """Push-pull output pair: symmetric soft saturation plus a small even-order term from
    mismatched halves (its DC is removed by the output transformer)."""
    s = np.tanh(drive * u)
    return s + POWER_MISMATCH * s * s


class AmpCircuit:
    def __init__(self, sample_rate=48000, settings=SETTINGS["crunch"]):
        self.sample_rate = sample_rate
        self.settings = settings
        self.fs = sample_rate * OVERSAMPLING

    def render(self, x):
        """Render a mono signal (numpy float array at sample_rate); returns float64 output."""
        x = np.asarray(x, dtype=np.float64)
        tail = int(TAIL_SECONDS * self.sample_rate)
        n = next_fast_length(len(x) + tail)
        up = self._upsample(np.pad(x, (0, n - len(x))))
        fs = self.fs
        knobs = self.settings

        up = apply_responses(up, [first_order_highpass(25.0), first_order_lowpass(14000.0)], fs)
        up = triode(knobs.stage1_gain * up, knobs.stage1_bias)
        # Partly bypassed cathode: bass below a few hundred Hz gets less gain into stage two.
        up = apply_responses(up, [first_order_highpass(30.0),
                                  shelf_first_order(350.0, low_gain=0.35),
                                  first_order_lowpass(9000.0)], fs)
        up = triode(knobs.stage2_gain * up, knobs.stage2_bias)
        up = apply_responses(up, [first_order_highpass(20.0),
                                  tone_stack_analog(knobs.bass, knobs.mid, knobs.treble),
                                  first_order_lowpass(7500.0)], fs)
        up = power_stage(TONE_STACK_MAKEUP * up, knobs.power_drive)
        # Output transformer and speaker load: low cut, a load resonance bump, top roll-off.
        up = apply_responses(up, [first_order_highpass(45.0),
                                  peaking(110.0, 1.2, 2.5),
                                  peaking(2200.0, 0.9, 2.0),
                                  first_order_lowpass(11000.0)], fs)
        y = self._downsample(up)
        return knobs.output_level * y[: len(x)]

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
