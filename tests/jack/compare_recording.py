#!/usr/bin/env python3
"""Checks a rig output recorded on JACK against rigforge-render's output for the same input.

usage: compare_recording.py RECORDED.wav RENDERED.wav

Both are compared over the same stretch for overall level and for the level in octave bands
(the spectrum's shape). Standard library only: the band levels come from an averaged periodogram
(Hann-windowed 2048-sample frames through a radix-2 FFT written out here), summed over each
octave band's bins.
"""
import cmath
import math
import struct
import sys
import wave

LEVEL_TOLERANCE_DB = 1.0
BAND_TOLERANCE_DB = 2.0
BANDS_HZ = [125, 250, 500, 1000, 2000, 4000, 8000]


def read_first_channel(path):
    with wave.open(path, "rb") as f:
        channels, width, rate, frames = f.getnchannels(), f.getsampwidth(), f.getframerate(), f.getnframes()
        data = f.readframes(frames)
    if width == 2:
        values = struct.unpack("<%dh" % (len(data) // 2), data)
        scale = 32768.0
    elif width == 4:
        values = struct.unpack("<%di" % (len(data) // 4), data)
        scale = 2147483648.0
    else:
        raise SystemExit("unsupported sample width %d in %s" % (width, path))
    return [v / scale for v in values[::channels]], rate


def read_float_wav_first_channel(path):
    # rigforge-render writes 32-bit float WAV (format 3), which the wave module refuses.
    with open(path, "rb") as f:
        blob = f.read()
    pos, rate, channels, samples = 12, 0, 0, None
    while pos + 8 <= len(blob):
        tag, size = blob[pos:pos + 4], struct.unpack("<I", blob[pos + 4:pos + 8])[0]
        body = blob[pos + 8:pos + 8 + size]
        if tag == b"fmt ":
            fmt, channels, rate = struct.unpack("<HHI", body[:8])
            bits = struct.unpack("<H", body[14:16])[0]
            if not (fmt in (3, 0xFFFE) and bits == 32):
                return read_first_channel(path)
        elif tag == b"data":
            floats = struct.unpack("<%df" % (len(body) // 4), body)
            samples = list(floats[::channels])
        pos += 8 + size + (size & 1)
    return samples, rate


def rms_db(x):
    return 10.0 * math.log10(max(sum(v * v for v in x) / len(x), 1e-20))


def fft(x):
    n = len(x)
    if n == 1:
        return x
    even, odd = fft(x[0::2]), fft(x[1::2])
    twiddled = [cmath.exp(-2j * math.pi * k / n) * odd[k] for k in range(n // 2)]
    return [even[k] + twiddled[k] for k in range(n // 2)] + [even[k] - twiddled[k] for k in range(n // 2)]


def power_spectrum(x, size=2048):
    window = [0.5 - 0.5 * math.cos(2.0 * math.pi * i / size) for i in range(size)]
    total = [0.0] * (size // 2)
    frames = 0
    for start in range(0, len(x) - size + 1, size):
        spectrum = fft([complex(x[start + i] * window[i]) for i in range(size)])
        for k in range(size // 2):
            total[k] += abs(spectrum[k]) ** 2
        frames += 1
    return [t / max(frames, 1) for t in total], size


def band_levels(x, rate):
    power, size = power_spectrum(x)
    levels = []
    for centre in BANDS_HZ:
        low, high = centre / math.sqrt(2.0), centre * math.sqrt(2.0)
        total = sum(p for k, p in enumerate(power) if low <= k * rate / size < high)
        levels.append(10.0 * math.log10(max(total, 1e-20)))
    return levels


def main():
    recorded, rate = read_first_channel(sys.argv[1])
    rendered, render_rate = read_float_wav_first_channel(sys.argv[2])
    if rate != render_rate:
        raise SystemExit("rates differ: %d and %d" % (rate, render_rate))
    # Skip the first second (the render starts from silence) and compare two seconds.
    start, length = rate, min(2 * rate, len(recorded) - rate, len(rendered) - rate)
    if length < rate // 2:
        raise SystemExit("recordings too short")
    a, b = recorded[start:start + length], rendered[start:start + length]
    failures = []
    level_a, level_b = rms_db(a), rms_db(b)
    print("level: recorded %.2f dBFS, rendered %.2f dBFS" % (level_a, level_b))
    if level_a < -60.0:
        failures.append("the recording is silent")
    if abs(level_a - level_b) > LEVEL_TOLERANCE_DB:
        failures.append("levels differ by %.2f dB" % (level_a - level_b))
    bands_a, bands_b = band_levels(a, rate), band_levels(b, rate)
    loudest = max(bands_b)
    for centre, la, lb in zip(BANDS_HZ, bands_a, bands_b):
        print("band %5d Hz: recorded %7.2f dB, rendered %7.2f dB" % (centre, la, lb))
        if lb > loudest - 40.0 and abs(la - lb) > BAND_TOLERANCE_DB:
            failures.append("band %d Hz differs by %.2f dB" % (centre, la - lb))
    for failure in failures:
        print("FAIL: " + failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
