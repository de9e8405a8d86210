#!/usr/bin/env python3
"""Checks compare_recording.py on made-up recordings: a distorted click tone like jack_metro's
through a rig, rendered once more with the faults a JACK recording shows and the ones it must not
hide.

usage: compare_recording_test.py   (exit 0 when every case gives the expected verdict)
"""
import math
import os
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 48000
PERIOD = 12000  # one click every 0.25 s (jack_metro -b 240)
BLOCK = 256     # the JACK period of the host tests
HERE = os.path.dirname(os.path.abspath(__file__))


def click_tone(seconds):
    """jack_metro's click: 100 ms of 220 Hz with a short attack and decay, then silence."""
    burst = int(0.1 * RATE)
    tone = []
    for i in range(int(seconds * RATE)):
        phase = i % PERIOD
        if phase < burst:
            envelope = min(1.0, phase / 48.0, (burst - phase) / 480.0)
            tone.append(0.5 * envelope * math.sin(2.0 * math.pi * 220.0 * phase / RATE))
        else:
            tone.append(0.0)
    return tone


def rig(tone, gain=1.5, smoothing=0.0):
    """A stand-in rig: a clean amplifier (tanh with little drive, so that its highs lie 30-50 dB
    down like the default scene's), then an optional one-pole low-pass (smoothing 0 leaves the
    sound as it is; 0.95 dulls everything above about 400 Hz)."""
    out, memory = [], 0.0
    for x in tone:
        y = 0.3 * math.tanh(gain * x)
        memory = smoothing * memory + (1.0 - smoothing) * y
        out.append(memory)
    return out


def with_block_out_of_place(tone, at):
    """What a missed JACK period leaves in the recorded tone: one block taken from the middle of
    a click and put into the silence after another."""
    glitched = list(tone)
    glitched[at:at + BLOCK] = tone[1000:1000 + BLOCK]
    return glitched


def write_recording(path, output, tone):
    frames = b"".join(struct.pack("<hh", int(max(-1.0, min(1.0, o)) * 32767), int(max(-1.0, min(1.0, t)) * 32767))
                      for o, t in zip(output, tone))
    with wave.open(path, "wb") as f:
        f.setnchannels(2)
        f.setsampwidth(2)
        f.setframerate(RATE)
        f.writeframes(frames)


def write_float_wav(path, samples):
    data = struct.pack("<%df" % len(samples), *samples)
    fmt = struct.pack("<HHIIHH", 3, 1, RATE, RATE * 4, 4, 32)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt)
        f.write(b"data" + struct.pack("<I", len(data)) + data)


def verdict(folder, name, recorded_output, recorded_tone, rendered):
    recorded_path = os.path.join(folder, name + "-recorded.wav")
    rendered_path = os.path.join(folder, name + "-rendered.wav")
    write_recording(recorded_path, recorded_output, recorded_tone)
    write_float_wav(rendered_path, rendered)
    result = subprocess.run([sys.executable, os.path.join(HERE, "compare_recording.py"), recorded_path, rendered_path],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, check=False)
    return result.returncode == 0, result.stdout


def main():
    tone = click_tone(4.0)
    played = rig(tone)
    # Missed periods in the compared stretch: the rig played the clean tone, the recorder took a
    # block out of place, and the render plays what the recorder took.
    glitched = with_block_out_of_place(tone, 5 * PERIOD + 9000)  # the stretch compared starts at 1 s
    glitched_twice = with_block_out_of_place(glitched, 9 * PERIOD + 7000)
    cases = [
        ("same sound", played, tone, played, True),
        ("a missed period in the recorded tone", played, glitched, rig(glitched), True),
        ("two missed periods", played, glitched_twice, rig(glitched_twice), True),
        ("a missed period in the recorded output", rig(with_block_out_of_place(tone, 7 * PERIOD + 8000)), tone, played, True),
        ("the rig duller than the render", rig(tone, smoothing=0.95), tone, played, False),
        ("the rig with more drive", rig(tone, gain=6.0), tone, played, False),
        ("the rig 3 dB quieter", [0.708 * x for x in played], tone, played, False),
        ("a silent recording", [0.0] * len(played), tone, played, False),
    ]
    failed = 0
    with tempfile.TemporaryDirectory() as folder:
        for index, (name, output, recorded_tone, rendered, should_pass) in enumerate(cases):
            passed, text = verdict(folder, "case%d" % index, output, recorded_tone, rendered)
            if passed != should_pass:
                failed += 1
                print("FAIL: %s: the comparison %s, expected it to %s\n%s"
                      % (name, "passed" if passed else "failed", "pass" if should_pass else "fail", text))
            else:
                print("ok: %s (%s)" % (name, "passes" if passed else "fails"))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
