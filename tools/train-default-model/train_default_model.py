#!/usr/bin/python3
"""Builds Rigforge's default amplifier model, "Duzerarazi Zarav.nam", from scratch.

With --setting it trains one of the circuit's other settings instead (the featured models
"Zarav Clean.nam" and "Zarav High Gain.nam"); only the default run writes the fixtures.

1. Synthesises guitar-like material and renders it through the software amplifier circuit.
2. Trains the "lite" WaveNet on it (seeded, one CPU thread).
3. Writes the .nam file, checking the export with an independent numpy forward pass.
4. Writes the held-out fixture pair for the engine's tests and prints the figures of merit.

Run from anywhere: /usr/bin/python3 tools/train-default-model/train_default_model.py
                   [--setting clean|crunch|high-gain] [--out FILE]
"""

import argparse
import json
import os
import time

import numpy as np
import torch

from amp_circuit import SETTINGS, AmpCircuit
from guitar_signals import GuitarSynth
from evaluate_model import MODELS, evaluate, evaluate_setting
from measurements import esr, level_of, loudness_phrase
from nam_reference import ReferenceWaveNet
from wav_io import write_float_wav
from wavenet_lite import LiteWaveNet, lite_config

SAMPLE_RATE = 48000
DEFAULT_SETTING = "crunch"
FILE_VERSION = "0.5.4"

TRAIN_SEED, VALIDATION_SEED, HOLDOUT_SEED, TORCH_SEED, BATCH_SEED = 1001, 2002, 3003, 4004, 5005
TRAIN_SECONDS = 100.0
VALIDATION_SECONDS = 8.0
HOLDOUT_SECONDS = 1.5

STEPS = 800
BATCH = 8
SEGMENT = 16384              # output samples per training segment
LEARNING_RATE = 4e-3
FINAL_LEARNING_RATE = 2e-4
PRE_EMPHASIS = 0.85          # weights the loss towards the upper harmonics
VALIDATE_EVERY = 100

REPO_ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def render_pair(seed, seconds, circuit, excerpt=False):
    synth = GuitarSynth(seed, SAMPLE_RATE)
    x = (synth.phrase(seconds) if excerpt else synth.material(seconds)).astype(np.float32)
    return x, circuit.render(x.astype(np.float64)).astype(np.float32)


def esr_loss(prediction, target):
    def normalised_error(p, t):
        return torch.mean((p - t) ** 2) / (torch.mean(t ** 2) + 1e-8)

    def emphasise(s):
        return s[:, 1:] - PRE_EMPHASIS * s[:, :-1]

    return normalised_error(prediction, target) + normalised_error(emphasise(prediction), emphasise(target))


def predict(model, x):
    """Whole-signal output from rest (silence before the signal)."""
    padded = np.concatenate([np.zeros(model.receptive_field() - 1, np.float32), x])
    with torch.no_grad():
        return model(torch.from_numpy(padded)[None, :])[0].numpy().astype(np.float64)


def train(model, x, y, validation, steps):
    rf = model.receptive_field()
    x_padded = torch.from_numpy(np.concatenate([np.zeros(rf - 1, np.float32), x]))
    y_tensor = torch.from_numpy(y)
    rng = np.random.default_rng(BATCH_SEED)
    optimiser = torch.optim.Adam(model.parameters(), lr=LEARNING_RATE)
    decay = (FINAL_LEARNING_RATE / LEARNING_RATE) ** (1.0 / max(1, steps))
    scheduler = torch.optim.lr_scheduler.ExponentialLR(optimiser, decay)
    best = (float("inf"), None)
    started = time.process_time()
    for step in range(1, steps + 1):
        starts = rng.integers(0, len(y) - SEGMENT, BATCH)
        inputs = torch.stack([x_padded[s:s + SEGMENT + rf - 1] for s in starts])
        targets = torch.stack([y_tensor[s:s + SEGMENT] for s in starts])
        optimiser.zero_grad()
        loss = esr_loss(model(inputs), targets)
        loss.backward()
        torch.nn.utils.clip_grad_norm_(model.parameters(), 1.0)
        optimiser.step()
        scheduler.step()
        if step % VALIDATE_EVERY == 0 or step == steps:
            score = esr(validation[1], predict(model, validation[0]))
            print(f"step {step:5d}  loss {loss.item():.4f}  validation ESR {score:.4f}  "
                  f"cpu {time.process_time() - started:.0f} s", flush=True)
            if score < best[0]:
                best = (score, {k: v.clone() for k, v in model.state_dict().items()})
    model.load_state_dict(best[1])
    return best[0]


def shortest_float32(value):
    """The shortest decimal that reads back as the same 32-bit float."""
    return float(repr(np.float32(value)))


def build_document(model, name):
    return {
        "version": FILE_VERSION,
        "architecture": "WaveNet",
        "config": lite_config(),
        "weights": [shortest_float32(w) for w in model.export_weights()],
        "sample_rate": SAMPLE_RATE,
        "metadata": {"name": name, "gear_type": "amp"},
    }


def write_fixtures(directory, holdout_input, holdout_circuit):
    os.makedirs(directory, exist_ok=True)
    write_float_wav(os.path.join(directory, "holdout-input.wav"), holdout_input, SAMPLE_RATE)
    write_float_wav(os.path.join(directory, "holdout-circuit.wav"), holdout_circuit, SAMPLE_RATE)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--steps", type=int, default=STEPS, help="training steps (the shipped model uses the default)")
    parser.add_argument("--root", default=REPO_ROOT, help="repository to write the model and fixtures into")
    parser.add_argument("--setting", choices=sorted(SETTINGS), default=DEFAULT_SETTING,
                        help="the circuit's setting to train (crunch is the default model)")
    parser.add_argument("--out", help="model file to write (default: the setting's shipped file under --root)")
    args = parser.parse_args()
    name, relative_path = MODELS[args.setting]
    model_path = args.out or os.path.join(args.root, relative_path)

    torch.set_num_threads(1)
    torch.manual_seed(TORCH_SEED)
    circuit = AmpCircuit(SAMPLE_RATE, SETTINGS[args.setting])
    train_x, train_y = render_pair(TRAIN_SEED, TRAIN_SECONDS, circuit)
    validation = render_pair(VALIDATION_SEED, VALIDATION_SECONDS, circuit)
    holdout_x, holdout_y = render_pair(HOLDOUT_SEED, HOLDOUT_SECONDS, circuit, excerpt=True)
    print(f"training material {len(train_x) / SAMPLE_RATE:.0f} s, input peak {np.abs(train_x).max():.3f}, "
          f"output peak {np.abs(train_y).max():.3f}", flush=True)

    model = LiteWaveNet()
    started = time.process_time()
    validation_esr = train(model, train_x, train_y, validation, args.steps)
    training_seconds = time.process_time() - started

    document = build_document(model, name)
    reference = ReferenceWaveNet(document)
    torch_out = predict(model, holdout_x)
    reference_out = reference.process(holdout_x)
    document["metadata"]["loudness"] = round(level_of(reference.process(loudness_phrase(SAMPLE_RATE)), SAMPLE_RATE), 4)

    os.makedirs(os.path.dirname(os.path.abspath(model_path)), exist_ok=True)
    with open(model_path, "w") as f:
        json.dump(document, f, separators=(",", ":"))
        f.write("\n")
    default_run = args.setting == DEFAULT_SETTING and args.out is None
    if default_run:
        write_fixtures(os.path.join(args.root, "tests", "fixtures", "default-model"), holdout_x, holdout_y)

    figures = {
        "validation ESR (torch)": validation_esr,
        "torch vs reference max abs difference": float(np.max(np.abs(torch_out - reference_out))),
        "loudness (stored)": document["metadata"]["loudness"],
        "weights": len(document["weights"]),
        "training cpu s": training_seconds,
    }
    figures.update(evaluate(args.root) if default_run else evaluate_setting(args.setting, model_path))
    for name, value in figures.items():
        print(f"{name}: {value:.6g}")


if __name__ == "__main__":
    main()
