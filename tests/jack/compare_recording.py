#!/usr/bin/env python3
"""Checks a rig output recorded on JACK against rigforge-render's output for the same input.

usage: compare_recording.py [--segment SECONDS] RECORDED.wav RENDERED.wav

Both are compared over the same stretch (from the first second to at most the fourth) for overall
level and for the level in octave bands (the spectrum's shape). Standard library only: the band
levels come from an averaged periodogram (Hann-windowed 2048-sample frames through a radix-2 FFT
written out here), summed over each octave band's bins.

The stretch is cut into segments of one click of the input (--segment, default 0.25 s: jack_metro
at 240 bpm), each segment is compared on its own, and the median of the segments' differences
decides. On a machine without real-time scheduling the dummy JACK driver misses periods now and
then; in such a period the tone the recorder took and the tone the rig played can differ (one
256-frame block of the click out of place), and the render of the recorded tone then carries a
click the recording does not: one such block raised the render's bands above 2 kHz by 3-12 dB
over the whole stretch. A few missed periods change a few segments; a rig that plays otherwise
than the render changes every segment.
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


def median(values):
    ordered = sorted(values)
    middle = len(ordered) // 2
    return ordered[middle] if len(ordered) % 2 else 0.5 * (ordered[middle - 1] + ordered[middle])


def compare(recorded, rendered, rate, segment_seconds, start_seconds=1.0, end_seconds=4.0):
    """Returns the lines to print and the failures. By default the first second is skipped (the
    render starts from silence) and up to three seconds are compared."""
    start = int(round(start_seconds * rate))
    length = min(int(round(end_seconds * rate)), len(recorded), len(rendered)) - start
    segment = int(round(segment_seconds * rate))
    count = length // segment if segment > 0 else 0
    if count < 3:
        raise SystemExit("recordings too short")
    a, b = recorded[start:start + count * segment], rendered[start:start + count * segment]
    pieces = [(a[i * segment:(i + 1) * segment], b[i * segment:(i + 1) * segment]) for i in range(count)]
    lines, failures = [], []

    level_a, level_b = rms_db(a), rms_db(b)
    level_difference = median([rms_db(x) - rms_db(y) for x, y in pieces])
    lines.append("level: recorded %.2f dBFS, rendered %.2f dBFS; median difference over %d segments %.2f dB"
                 % (level_a, level_b, count, level_difference))
    if level_a < -60.0:
        failures.append("the recording is silent")
    if abs(level_difference) > LEVEL_TOLERANCE_DB:
        failures.append("levels differ by %.2f dB" % level_difference)

    bands = [(band_levels(x, rate), band_levels(y, rate)) for x, y in pieces]
    # Which bands count is decided on the segments' medians too: a click in one segment would
    # otherwise lift a band that the rig leaves 40 dB down into the comparison.
    typical_a = [median([la[index] for la, _ in bands]) for index in range(len(BANDS_HZ))]
    typical_b = [median([lb[index] for _, lb in bands]) for index in range(len(BANDS_HZ))]
    loudest = max(typical_b)
    for index, centre in enumerate(BANDS_HZ):
        differences = [la[index] - lb[index] for la, lb in bands]
        difference = median(differences)
        outliers = sum(1 for d in differences if abs(d - difference) > BAND_TOLERANCE_DB)
        lines.append("band %5d Hz: recorded %7.2f dB, rendered %7.2f dB (segment medians); median difference %6.2f dB (%d of %d segments off it)"
                     % (centre, typical_a[index], typical_b[index], difference, outliers, count))
        if typical_b[index] > loudest - 40.0 and abs(difference) > BAND_TOLERANCE_DB:
            failures.append("band %d Hz differs by %.2f dB" % (centre, difference))
    return lines, failures


def main():
    args = sys.argv[1:]
    segment_seconds = 0.25
    if len(args) == 4 and args[0] == "--segment":
        segment_seconds, args = float(args[1]), args[2:]
    if len(args) != 2:
        raise SystemExit("usage: compare_recording.py [--segment SECONDS] RECORDED.wav RENDERED.wav")
    recorded, rate = read_first_channel(args[0])
    rendered, render_rate = read_float_wav_first_channel(args[1])
    if rate != render_rate:
        raise SystemExit("rates differ: %d and %d" % (rate, render_rate))
    lines, failures = compare(recorded, rendered, rate, segment_seconds)
    for line in lines:
        print(line)
    for failure in failures:
        print("FAIL: " + failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
