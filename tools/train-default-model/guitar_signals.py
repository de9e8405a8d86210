"""Synthesised guitar-like material: plucked strings with decays, strummed chords, riffs,
palm mutes, sine sweeps and noise bursts, at several picking levels.

Everything is drawn from a numpy Generator, so a seed fixes the material completely.
"""

import numpy as np

from filters import apply_responses, first_order_highpass, first_order_lowpass

# Open strings of a guitar in standard tuning (E2 A2 D3 G3 B3 E4), in Hz.
OPEN_STRINGS = 82.4069 * 2.0 ** (np.array([0, 5, 10, 15, 19, 24]) / 12.0)

# Chord shapes as frets per string (None: string not played).
CHORD_SHAPES = [
    [0, 2, 2, 1, 0, 0],          # E
    [None, 0, 2, 2, 2, 0],       # A
    [None, None, 0, 2, 3, 2],    # D
    [3, 2, 0, 0, 0, 3],          # G
    [None, 3, 2, 0, 1, 0],       # C
    [0, 2, 2, 0, 0, 0],          # Em
    [None, 0, 2, 2, 1, 0],       # Am
    [0, 2, 2, None, None, None],  # E5 power chord
    [None, 0, 2, 2, None, None],  # A5 power chord
]

# Picking levels as peak amplitudes of one plucked string (a DI signal peaks near 0.1 to 0.5).
LEVELS = [0.03, 0.06, 0.1, 0.16, 0.25, 0.4]


def note_frequency(string, fret):
    return OPEN_STRINGS[string] * 2.0 ** (fret / 12.0)


class GuitarSynth:
    def __init__(self, seed, sample_rate=48000):
        self.rng = np.random.default_rng(seed)
        self.fs = sample_rate

    # -- single sounds ---------------------------------------------------------------

    def pluck(self, frequency, duration, level, muted=False, bend=0.0):
        """One plucked string: inharmonic partials shaped by the picking position, each decaying
        at its own rate, a short pick transient, and an optional bend (in semitones)."""
        rng = self.rng
        n = int(duration * self.fs)
        t = np.arange(n) / self.fs
        pick_position = rng.uniform(0.08, 0.3)
        inharmonicity = rng.uniform(2e-5, 2e-4)
        fundamental_decay = rng.uniform(0.15, 0.3) if muted else rng.uniform(0.8, 3.0)
        bend_curve = 2.0 ** (bend * np.clip(t / 0.12, 0.0, 1.0) / 12.0)
        vibrato = 1.0 + rng.uniform(0.0, 0.003) * np.sin(2 * np.pi * rng.uniform(4.0, 6.5) * t)
        phase = 2 * np.pi * np.cumsum(frequency * bend_curve * vibrato) / self.fs
        signal = np.zeros(n)
        for h in range(1, 60):
            stretch = np.sqrt(1.0 + inharmonicity * h * h)
            if h * frequency * stretch * max(bend_curve[-1], 1.0) > 0.45 * self.fs:
                break
            amplitude = abs(np.sin(np.pi * h * pick_position)) / h
            if muted:
                amplitude /= 1.0 + 0.15 * h * h
            decay = fundamental_decay / (1.0 + 0.02 * h * h)
            signal += amplitude * np.exp(-t / decay) * np.sin(h * stretch * phase + rng.uniform(0, 2 * np.pi))
        attack = np.clip(t / rng.uniform(0.0005, 0.003), 0.0, 1.0)
        transient = rng.normal(0.0, 0.3, n) * np.exp(-t / 0.004)
        signal = signal * attack + transient * (0.3 if muted else 0.6)
        return self._to_peak(signal, level)

    def sweep(self, duration, level, low=50.0, high=9000.0):
        """Exponential sine sweep with short fades."""
        n = int(duration * self.fs)
        t = np.arange(n) / self.fs
        rate = np.log(high / low) / duration
        signal = np.sin(2 * np.pi * low * (np.exp(rate * t) - 1.0) / rate)
        fade = np.minimum(1.0, np.minimum(t, duration - t) / 0.02)
        return level * signal * fade

    def noise_burst(self, duration, level):
        """Band-limited noise with a fast attack and exponential decay (a scrape or a slap)."""
        n = int(duration * self.fs)
        t = np.arange(n) / self.fs
        noise = self.rng.normal(0.0, 1.0, n)
        low, high = self.rng.uniform(80, 400), self.rng.uniform(1500, 8000)
        noise = apply_responses(np.pad(noise, (0, 4096)), [first_order_highpass(low), first_order_lowpass(high)], self.fs)[:n]
        envelope = np.clip(t / 0.002, 0.0, 1.0) * np.exp(-t / self.rng.uniform(0.03, 0.3))
        return self._to_peak(noise * envelope, level)

    # -- phrases ---------------------------------------------------------------------

    def strum(self, level, duration):
        shape = CHORD_SHAPES[self.rng.integers(len(CHORD_SHAPES))]
        capo = int(self.rng.integers(0, 8))
        strings = [s for s in range(6) if shape[s] is not None]
        if self.rng.random() < 0.4:
            strings = strings[::-1]  # an up-strum starts on the high string
        spread = self.rng.uniform(0.006, 0.03)
        muted = self.rng.random() < 0.2
        out = np.zeros(int((duration + spread * 6) * self.fs))
        for i, s in enumerate(strings):
            note = self.pluck(note_frequency(s, shape[s] + capo), duration, level * self.rng.uniform(0.6, 1.0), muted)
            start = int(i * spread * self.fs)
            out[start:start + len(note)] += note
        # A strummed chord peaks higher than one string picked at the same strength.
        return self._to_peak(out, level * self.rng.uniform(1.3, 2.0))

    def riff(self, level, notes):
        """Single-note line on a pentatonic scale with varied timing, dynamics and bends."""
        root_string, root_fret = int(self.rng.integers(0, 3)), int(self.rng.integers(0, 10))
        scale = [0, 3, 5, 7, 10, 12, 15, 17]
        pieces = []
        for _ in range(notes):
            semitones = root_fret + scale[self.rng.integers(len(scale))]
            frequency = note_frequency(root_string, semitones) * (2.0 if self.rng.random() < 0.3 else 1.0)
            length = self.rng.choice([0.12, 0.18, 0.25, 0.4, 0.7])
            bend = self.rng.choice([0.0, 0.0, 0.0, 1.0, 2.0])
            muted = self.rng.random() < 0.25
            pieces.append(self.pluck(frequency, length, level * self.rng.uniform(0.5, 1.0), muted, bend))
        return np.concatenate(pieces)

    def gap(self, low=0.05, high=0.4):
        return np.zeros(int(self.rng.uniform(low, high) * self.fs))

    def material(self, seconds):
        """A mix of every kind of phrase, until `seconds` of audio are made."""
        pieces, total = [], 0
        kinds = ["strum", "strum", "riff", "riff", "sweep", "noise", "single"]
        while total < seconds * self.fs:
            kind = kinds[self.rng.integers(len(kinds))]
            level = LEVELS[self.rng.integers(len(LEVELS))]
            if kind == "strum":
                piece = np.concatenate([self.strum(level, self.rng.uniform(0.3, 2.0)) for _ in range(int(self.rng.integers(1, 4)))])
            elif kind == "riff":
                piece = self.riff(level, int(self.rng.integers(4, 12)))
            elif kind == "sweep":
                piece = self.sweep(self.rng.uniform(1.0, 3.0), level * 1.2)
            elif kind == "noise":
                piece = self.noise_burst(self.rng.uniform(0.1, 0.5), level)
            else:
                piece = self.pluck(self.rng.uniform(80.0, 700.0), self.rng.uniform(1.0, 3.0), level)
            pieces += [piece, self.gap()]
            total += len(piece) + len(pieces[-1])
        return self.pickup(np.concatenate(pieces)[: int(seconds * self.fs)])

    def phrase(self, seconds):
        """A short playing excerpt: a strummed chord, then a single-note line."""
        x = np.concatenate([self.strum(0.2, 0.6), self.riff(0.2, 6)])
        return self.pickup(np.pad(x, (0, max(0, int(seconds * self.fs) - len(x))))[: int(seconds * self.fs)])

    def pickup(self, x):
        """A passive pickup into a cable: a resonant low-pass near 4 kHz."""
        w = 2 * np.pi * self.rng.uniform(3200.0, 4800.0)
        q = 1.6
        lowpass = ([w * w], [w * w, w / q, 1.0])
        padded = np.pad(x, (0, 4096))
        return apply_responses(padded, [lowpass], self.fs)[: len(x)]

    def _to_peak(self, signal, level):
        peak = np.max(np.abs(signal))
        return signal * (level / peak) if peak > 0 else signal
