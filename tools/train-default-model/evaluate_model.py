#!/usr/bin/python3
"""Recomputes the default model's figures from the committed files alone (numpy only):
its harmonic distortion on the test sine, its error against the circuit on the held-out
fixture, and its loudness as the program's auto-level measures it.

With --setting clean or high-gain it gives the same figures for that featured model; its
held-out pair is rendered here (same seed and excerpt as the default's fixture) rather than
read from fixtures. --levels adds the THD of circuit and model at -40 .. -10 dBFS.

Run: /usr/bin/python3 tools/train-default-model/evaluate_model.py [--setting S] [--levels]
"""

import argparse
import os

import numpy as np

from amp_circuit import SETTINGS, AmpCircuit
from guitar_signals import GuitarSynth
from measurements import best_linear_filter_esr, esr, level_of, loudness_phrase, thd, thd_sine, to_db
from nam_reference import ReferenceWaveNet
from wav_io import read_float_wav

REPO_ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
# Each circuit setting's model: its name in the file's metadata and where it ships.
MODELS = {
    "crunch": ("Duzerarazi Zarav", os.path.join("resources", "default-models", "Duzerarazi Zarav.nam")),
    "clean": ("Zarav Clean", os.path.join("resources", "tone3000", "models", "Zarav Clean.nam")),
    "high-gain": ("Zarav High Gain", os.path.join("resources", "tone3000", "models", "Zarav High Gain.nam")),
}
MODEL_RELATIVE = MODELS["crunch"][1]
FIXTURES_RELATIVE = os.path.join("tests", "fixtures", "default-model")
HOLDOUT_SEED = 3003
HOLDOUT_SECONDS = 1.5
SAMPLE_RATE = 48000
THD_LEVELS_DB = (-40, -30, -20, -10)


def holdout_pair(circuit):
    """The held-out excerpt (never trained on) and the circuit's output for it, as float32."""
    x = GuitarSynth(HOLDOUT_SEED, SAMPLE_RATE).phrase(HOLDOUT_SECONDS).astype(np.float32)
    return x, circuit.render(x.astype(np.float64)).astype(np.float32)


def evaluate(root):
    fixtures = os.path.join(root, FIXTURES_RELATIVE)
    holdout_input, rate = read_float_wav(os.path.join(fixtures, "holdout-input.wav"))
    holdout_circuit, _ = read_float_wav(os.path.join(fixtures, "holdout-circuit.wav"))
    return figures(os.path.join(root, MODEL_RELATIVE), AmpCircuit(rate), holdout_input, holdout_circuit, rate)


def evaluate_setting(setting, model_path):
    circuit = AmpCircuit(SAMPLE_RATE, SETTINGS[setting])
    holdout_input, holdout_circuit = holdout_pair(circuit)
    return figures(model_path, circuit, holdout_input, holdout_circuit, SAMPLE_RATE)


def thd_at_levels(model_path, circuit, rate):
    """THD of circuit and model on the test sine scaled to each peak level in dBFS."""
    model = ReferenceWaveNet.load(model_path)
    result = {}
    for level in THD_LEVELS_DB:
        sine = thd_sine(rate) * (10.0 ** (level / 20.0) / 0.1)
        result[f"THD circuit at {level} dBFS"] = thd(circuit.render(sine), rate)
        result[f"THD model at {level} dBFS"] = thd(model.process(sine), rate)
    return result


def figures(model_path, circuit, holdout_input, holdout_circuit, rate):
    exact = ReferenceWaveNet.load(model_path)
    fast = ReferenceWaveNet.load(model_path, fast_tanh=True)
    sine = thd_sine(rate)
    holdout_esr = esr(holdout_circuit, exact.process(holdout_input))
    return {
        "holdout ESR": holdout_esr,
        "holdout ESR dB": to_db(holdout_esr),
        "holdout ESR, fast tanh": esr(holdout_circuit, fast.process(holdout_input)),
        "holdout ESR of the best linear filter": best_linear_filter_esr(holdout_input, holdout_circuit),
        "THD circuit": thd(circuit.render(sine), rate),
        "THD model": thd(exact.process(sine), rate),
        "THD model, fast tanh": thd(fast.process(sine), rate),
        "loudness (measured)": level_of(exact.process(loudness_phrase(rate)), rate),
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=REPO_ROOT, help="repository holding the model and fixtures")
    parser.add_argument("--setting", choices=sorted(MODELS), default="crunch",
                        help="which shipped model to measure (crunch is the default model)")
    parser.add_argument("--model", help="model file to measure instead of the setting's shipped file")
    parser.add_argument("--levels", action="store_true", help="also the THD at several sine levels")
    args = parser.parse_args()
    model_path = args.model or os.path.join(args.root, MODELS[args.setting][1])
    if args.setting == "crunch" and args.model is None:
        results = evaluate(args.root)
    else:
        results = evaluate_setting(args.setting, model_path)
    if args.levels:
        results.update(thd_at_levels(model_path, AmpCircuit(SAMPLE_RATE, SETTINGS[args.setting]), SAMPLE_RATE))
    for name, value in results.items():
        print(f"{name}: {value:.6g}")


if __name__ == "__main__":
    main()
