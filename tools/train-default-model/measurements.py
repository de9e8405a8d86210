"""Figures of merit: loudness as the program's auto-level measures it, harmonic distortion
on the test sine, and the error-to-signal ratio against the circuit."""

import math

import numpy as np

# The auto-level test phrase: (onset s, duration s, frequency Hz, amplitude).
LOUDNESS_PHRASE = [
    (0.1, 0.34, 82.41, 0.17), (0.11, 0.34, 123.47, 0.17), (0.12, 0.34, 164.81, 0.17),
    (0.13, 0.34, 207.65, 0.17), (0.14, 0.34, 246.94, 0.17),
    (0.62, 0.32, 110, 0.21), (0.631, 0.32, 164.81, 0.21), (0.642, 0.32, 220, 0.21),
    (0.653, 0.32, 277.18, 0.21), (0.664, 0.32, 329.63, 0.21),
    (1.15, 0.36, 73.42, 0.15), (1.162, 0.36, 110, 0.15), (1.174, 0.36, 146.83, 0.15),
    (1.186, 0.36, 185, 0.15), (1.198, 0.36, 220, 0.15),
    (1.72, 0.3, 98, 0.19), (1.732, 0.3, 146.83, 0.19), (1.744, 0.3, 196, 0.19), (1.756, 0.3, 246.94, 0.19),
    (2.2, 0.26, 329.63, 0.12), (2.34, 0.24, 246.94, 0.14), (2.48, 0.28, 196, 0.16),
]
PHRASE_CLAMP = 0.92
PHRASE_TAIL_SECONDS = 0.08
LEVEL_WINDOW_SECONDS = 0.125
LOUDEST_WINDOWS = 6
LEVEL_FLOOR_DB = -120.0

# The distortion test sine: 220 Hz (A3) at a typical DI level, 2 s at 48 kHz. The analysis
# window (samples 48000 .. 95999) holds exactly 220 cycles, so harmonic h falls on DFT bin 220 h.
THD_FREQUENCY = 220.0
THD_AMPLITUDE = 0.1
THD_SECONDS = 2.0
THD_WINDOW = (48000, 96000)
THD_HARMONICS = 20


def loudness_phrase(sample_rate):
    """The strummed test phrase, rendered as the program renders it."""
    r = float(sample_rate)
    total = max(1, math.ceil(max((onset + duration + PHRASE_TAIL_SECONDS) * r
                                 for onset, duration, _, _ in LOUDNESS_PHRASE)))
    buffer = np.zeros(total)
    for onset, duration, frequency, amplitude in LOUDNESS_PHRASE:
        start = min(max(int(math.floor(onset * r)), 0), total - 1)
        count = max(1, math.ceil(duration * r))
        count = min(count, total - start)
        t = np.arange(count) / r
        w = 2.0 * math.pi * frequency
        envelope = np.minimum(1.0, t / 0.0045) * np.exp(-t / (frequency * 0.0025 / 10.0 + 0.1))
        tone = (0.73 * np.sin(w * t) + 0.22 * np.sin(2 * w * t + 0.15) + 0.08 * np.sin(3 * w * t + 0.33)
                + 0.14 * np.exp(-t / 0.018) * np.sin(6 * w * t + 0.58))
        buffer[start:start + count] += tone * envelope * amplitude
    return np.clip(buffer, -PHRASE_CLAMP, PHRASE_CLAMP)


def level_of(output, sample_rate):
    """Mean level in dB of the loudest 0.125 s windows (the last, partial window included)."""
    output = np.nan_to_num(np.asarray(output, dtype=np.float64), nan=0.0, posinf=0.0, neginf=0.0)
    window = max(1, int(math.floor(LEVEL_WINDOW_SECONDS * sample_rate + 0.5)))
    levels = []
    for start in range(0, len(output), window):
        chunk = output[start:start + window]
        rms = math.sqrt(float(np.sum(chunk * chunk)) / len(chunk))
        levels.append(max(LEVEL_FLOOR_DB, 20.0 * math.log10(rms)) if rms > 0 else LEVEL_FLOOR_DB)
    levels.sort(reverse=True)
    loudest = levels[:LOUDEST_WINDOWS]
    return sum(loudest) / len(loudest)


def thd_sine(sample_rate=48000):
    n = int(THD_SECONDS * sample_rate)
    return THD_AMPLITUDE * np.sin(2.0 * np.pi * THD_FREQUENCY * np.arange(n) / sample_rate)


def thd(output, sample_rate=48000):
    """sqrt(sum of harmonics 2..20 squared) / fundamental, from exact DFT bins."""
    start, end = THD_WINDOW
    spectrum = np.abs(np.fft.rfft(output[start:end]))
    cycles = int(round(THD_FREQUENCY * (end - start) / sample_rate))
    harmonics = spectrum[[cycles * h for h in range(1, THD_HARMONICS + 1)]]
    return float(np.sqrt(np.sum(harmonics[1:] ** 2)) / harmonics[0])


def esr(target, prediction):
    target, prediction = np.asarray(target, np.float64), np.asarray(prediction, np.float64)
    return float(np.sum((target - prediction) ** 2) / np.sum(target ** 2))


def best_linear_filter_esr(x, y, taps=256):
    """ESR of the least-squares causal FIR filter fitted on (x, y) itself: the best any purely
    linear model (an EQ or a cabinet) could do on this audio."""
    x = np.concatenate([np.zeros(taps - 1), np.asarray(x, np.float64)])
    frames = np.lib.stride_tricks.sliding_window_view(x, taps)
    coefficients, *_ = np.linalg.lstsq(frames, y, rcond=None)
    return esr(y, frames @ coefficients)


def to_db(ratio):
    return 10.0 * math.log10(ratio)
