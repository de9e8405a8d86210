"""A plain numpy forward pass of a WaveNet .nam file, written from the file format alone.

It reads the config and consumes the flat "weights" list front to back in the engine's
order, independently of the torch training code, so comparing the two checks the export.
Only the features the default model uses are supported (no gating, FiLM, head 1x1, groups
or condition model); anything else is refused rather than guessed.
"""

import json

import numpy as np

FAST_TANH_CONSTANTS = np.array([0.82122666, 0.89322984, 2.4555075, 0.8146427, 2.4450665], dtype=np.float32)


def fast_tanh(x):
    """The engine's rational tanh approximation, in float32."""
    c0, c1, c2, c3, c4 = FAST_TANH_CONSTANTS
    ax = np.abs(x)
    x2 = x * x
    numerator = ((ax * c0 + c1) * x2 + (ax * c2 + c2)) * x
    denominator = np.abs(x * c3 * ax + x) * (x2 + c4) + c4
    return numerator / denominator


ACTIVATIONS = {
    "Tanh": np.tanh,
    "Fasttanh": fast_tanh,
    "Hardtanh": lambda x: np.clip(x, -1.0, 1.0),
    "ReLU": lambda x: np.maximum(x, 0.0),
    "Sigmoid": lambda x: 1.0 / (1.0 + np.exp(-x)),
    "SiLU": lambda x: x / (1.0 + np.exp(-x)),
    "Softsign": lambda x: x / (np.abs(x) + 1.0),
}


class WeightReader:
    def __init__(self, weights):
        self.weights = np.asarray(weights, dtype=np.float32)
        self.used = 0

    def take(self, count):
        if self.used + count > len(self.weights):
            raise ValueError(f"Weight mismatch: provided {len(self.weights)} weights, but the model expects more.")
        values = self.weights[self.used:self.used + count]
        self.used += count
        return values

    def matrix(self, rows, columns):
        """Row by row: output row, then input column."""
        return self.take(rows * columns).reshape(rows, columns)

    def finish(self):
        if self.used != len(self.weights):
            raise ValueError(f"Weight mismatch: assigned {self.used} weights, but {len(self.weights)} were provided.")


FILM_KEYS = ("conv_pre_film", "conv_post_film", "input_mixin_pre_film", "input_mixin_post_film",
             "activation_pre_film", "activation_post_film", "1x1_post_film", "head1x1_post_film")


def _check_supported(params):
    problems = []
    if params.get("bottleneck", params["channels"]) != params["channels"]:
        problems.append("bottleneck")
    problems += [k for k in ("groups_input", "groups_input_mixin", "groups_1x1") if params.get(k, 1) != 1]
    if params.get("head_1x1", {}).get("active", False):
        problems.append("head_1x1")
    problems += [k for k in FILM_KEYS if params.get(k, False) is not False]
    if params.get("gated", False) or params.get("gating_mode", "none") != "none":
        problems.append("gating")
    if problems:
        raise NotImplementedError(f"reference pass does not support: {', '.join(problems)}")


class ReferenceLayerArray:
    def __init__(self, params, reader, fast):
        _check_supported(params)
        activation = params["activation"]
        if not isinstance(activation, str):
            raise NotImplementedError("reference pass supports named activations only")
        if fast and activation == "Tanh":
            activation = "Fasttanh"  # what the engine plays after its fast-tanh switch
        self.activation = ACTIVATIONS[activation]
        self.channels = params["channels"]
        self.kernel_size = params["kernel_size"]
        self.dilations = params["dilations"]
        channels, condition_size = self.channels, params["condition_size"]

        self.rechannel = reader.matrix(channels, params["input_size"])
        self.layers = []
        for dilation in self.dilations:
            conv = reader.take(channels * channels * self.kernel_size).reshape(channels, channels, self.kernel_size)
            conv_bias = reader.take(channels)
            mixin = reader.matrix(channels, condition_size)
            one_by_one = reader.matrix(channels, channels)
            one_by_one_bias = reader.take(channels)
            self.layers.append((dilation, conv, conv_bias, mixin, one_by_one, one_by_one_bias))
        self.head_rechannel = reader.matrix(params["head_size"], channels)
        self.head_bias = reader.take(params["head_size"]) if params["head_bias"] else np.zeros(params["head_size"], np.float32)

    def lookback(self):
        return sum(d * (self.kernel_size - 1) for d in self.dilations)

    def forward(self, x, condition, head):
        """Valid (causal, no padding) evaluation; every output is aligned to the last input."""
        x = self.rechannel @ x
        for dilation, conv, conv_bias, mixin, one_by_one, one_by_one_bias in self.layers:
            length = x.shape[1] - dilation * (self.kernel_size - 1)
            # Tap 0 sees the oldest sample, the last tap the current one.
            v = sum(conv[:, :, k] @ x[:, k * dilation:k * dilation + length] for k in range(self.kernel_size))
            z = self.activation(v + conv_bias[:, None] + mixin @ condition[:, -length:])
            head = z if head is None else head[:, -length:] + z
            x = x[:, -length:] + one_by_one @ z + one_by_one_bias[:, None]
        return x, self.head_rechannel @ head + self.head_bias[:, None]


class ReferenceWaveNet:
    def __init__(self, document, fast_tanh=False):
        if document["architecture"] != "WaveNet":
            raise NotImplementedError("reference pass handles WaveNet only")
        config = document["config"]
        if config.get("head") is not None or "condition_dsp" in config or config.get("in_channels", 1) != 1:
            raise NotImplementedError("reference pass handles a single input without head or condition model")
        reader = WeightReader(document["weights"])
        self.arrays = []
        previous = {"channels": 1, "head_size": None}
        for params in config["layers"]:
            # Each array reads the previous array's residual output and adds the previous
            # head output to its own head sum, so the widths must chain.
            if params["input_size"] != previous["channels"] or params["condition_size"] != 1:
                raise ValueError("layer array input or condition size does not chain")
            if previous["head_size"] is not None and params["channels"] != previous["head_size"]:
                raise ValueError("layer array channels do not match the preceding head size")
            self.arrays.append(ReferenceLayerArray(params, reader, fast_tanh))
            previous = params
        self.head_scale = reader.take(1)[0]
        reader.finish()
        self.sample_rate = document.get("sample_rate", -1.0)

    @staticmethod
    def load(path, fast_tanh=False):
        with open(path) as f:
            return ReferenceWaveNet(json.load(f), fast_tanh)

    def receptive_field(self):
        return 1 + sum(array.lookback() for array in self.arrays)

    def process(self, signal):
        """Output for a mono signal, starting from the state a reset and prewarm leave (the
        response to silence): the signal is preceded by enough zeros to fill every history."""
        x = np.concatenate([np.zeros(self.receptive_field() - 1, np.float32), np.asarray(signal, np.float32)])[None, :]
        condition, head = x, None
        for array in self.arrays:
            x, head = array.forward(x, condition, head)
        return (self.head_scale * head[0]).astype(np.float64)
