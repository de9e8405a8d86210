"""Plays the capture signal through the software amplifier that the default model was trained on,
as a player plays it through their gear, and writes what comes out as the recording:
/usr/bin/python3 render_through_circuit.py capture.wav recorded.wav [--setting crunch] [--latency 96]"""

import argparse
import os
import sys
import wave

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "train-default-model"))

from amp_circuit import SETTINGS, AmpCircuit  # noqa: E402
from wav_io import write_float_wav  # noqa: E402


def read_pcm24_mono(path):
    with wave.open(path, "rb") as f:
        if f.getsampwidth() != 3 or f.getnchannels() != 1:
            raise ValueError(f"{path}: expected the mono 24-bit capture signal")
        rate, raw = f.getframerate(), f.readframes(f.getnframes())
    bytes3 = np.frombuffer(raw, dtype=np.uint8).reshape(-1, 3).astype(np.int32)
    values = bytes3[:, 0] | (bytes3[:, 1] << 8) | (bytes3[:, 2] << 16)
    values = np.where(values >= 1 << 23, values - (1 << 24), values)
    return values / float(1 << 23), rate


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("signal")
    parser.add_argument("recording")
    parser.add_argument("--setting", choices=sorted(SETTINGS), default="crunch")
    parser.add_argument("--latency", type=int, default=96, help="samples of interface latency before the circuit's output")
    args = parser.parse_args()
    signal, rate = read_pcm24_mono(args.signal)
    out = AmpCircuit(rate, SETTINGS[args.setting]).render(signal)
    recorded = np.concatenate([np.zeros(args.latency), out, np.zeros(rate // 10)])
    write_float_wav(args.recording, recorded, rate)
    print(f"{args.recording}: {len(recorded) / rate:.1f} s, peak {20 * np.log10(np.max(np.abs(recorded))):.1f} dBFS")


if __name__ == "__main__":
    main()
