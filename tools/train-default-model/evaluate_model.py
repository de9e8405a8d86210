#!/usr/bin/python3
"""Recomputes the default model's figures from the committed files alone (numpy only):
its harmonic distortion on the test sine, its error against the circuit on the held-out
fixture, and its loudness as the program's auto-level measures it.

Run: /usr/bin/python3 tools/train-default-model/evaluate_model.py
"""

import argparse
import os

from amp_circuit import AmpCircuit
from measurements import best_linear_filter_esr, esr, level_of, loudness_phrase, thd, thd_sine, to_db
from nam_reference import ReferenceWaveNet
from wav_io import read_float_wav

REPO_ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
MODEL_RELATIVE = os.path.join("resources", "default-models", "Duzerarazi Zarav.nam")
FIXTURES_RELATIVE = os.path.join("tests", "fixtures", "default-model")


def evaluate(root):
    model_path = os.path.join(root, MODEL_RELATIVE)
    fixtures = os.path.join(root, FIXTURES_RELATIVE)
    exact = ReferenceWaveNet.load(model_path)
    fast = ReferenceWaveNet.load(model_path, fast_tanh=True)
    holdout_input, rate = read_float_wav(os.path.join(fixtures, "holdout-input.wav"))
    holdout_circuit, _ = read_float_wav(os.path.join(fixtures, "holdout-circuit.wav"))
    sine = thd_sine(rate)
    holdout_esr = esr(holdout_circuit, exact.process(holdout_input))
    return {
        "holdout ESR": holdout_esr,
        "holdout ESR dB": to_db(holdout_esr),
        "holdout ESR, fast tanh": esr(holdout_circuit, fast.process(holdout_input)),
        "holdout ESR of the best linear filter": best_linear_filter_esr(holdout_input, holdout_circuit),
        "THD circuit": thd(AmpCircuit(rate).render(sine), rate),
        "THD model": thd(exact.process(sine), rate),
        "THD model, fast tanh": thd(fast.process(sine), rate),
        "loudness (measured)": level_of(exact.process(loudness_phrase(rate)), rate),
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=REPO_ROOT, help="repository holding the model and fixtures")
    args = parser.parse_args()
    for name, value in evaluate(args.root).items():
        print(f"{name}: {value:.6g}")


if __name__ == "__main__":
    main()
