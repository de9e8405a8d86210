"""The "lite" WaveNet amplifier model in torch, and its export to the .nam weight order.

Two layer arrays (channels 12 then 6, head sizes 6 then 1), kernel 3, dilations 1 .. 512,
Tanh, not gated, no head 1x1, no FiLM, condition = the input. The forward pass mirrors the
engine's causal arithmetic exactly: every dilated convolution is a "valid" convolution, so
an input of N samples gives N - (receptive_field - 1) outputs, each aligned to the last
input sample.
"""

import torch
import torch.nn as nn

KERNEL_SIZE = 3
DILATIONS = [1, 2, 4, 8, 16, 32, 64, 128, 256, 512]
HEAD_SCALE = 0.02


def lite_config():
    """The WaveNet "config" object of the .nam file."""
    def array(input_size, channels, head_size, head_bias):
        return {
            "input_size": input_size,
            "condition_size": 1,
            "channels": channels,
            "head_size": head_size,
            "kernel_size": KERNEL_SIZE,
            "dilations": list(DILATIONS),
            "activation": "Tanh",
            "gated": False,
            "head_bias": head_bias,
        }
    return {
        "layers": [array(1, 12, 6, False), array(12, 6, 1, True)],
        "head": None,
        "head_scale": HEAD_SCALE,
    }


class Layer(nn.Module):
    def __init__(self, channels, condition_size, dilation):
        super().__init__()
        self.dilation = dilation
        self.conv = nn.Conv1d(channels, channels, KERNEL_SIZE, dilation=dilation, bias=True)
        self.input_mixin = nn.Conv1d(condition_size, channels, 1, bias=False)
        self.layer_1x1 = nn.Conv1d(channels, channels, 1, bias=True)

    def lookback(self):
        return self.dilation * (KERNEL_SIZE - 1)

    def forward(self, x, condition):
        """Returns (layer output, head contribution), both shorter than x by lookback()."""
        v = self.conv(x)
        length = v.shape[-1]
        z = torch.tanh(v + self.input_mixin(condition[..., -length:]))
        return x[..., -length:] + self.layer_1x1(z), z


class LayerArray(nn.Module):
    def __init__(self, input_size, condition_size, channels, head_size, head_bias):
        super().__init__()
        self.rechannel = nn.Conv1d(input_size, channels, 1, bias=False)
        self.layers = nn.ModuleList([Layer(channels, condition_size, d) for d in DILATIONS])
        self.head_rechannel = nn.Conv1d(channels, head_size, 1, bias=head_bias)

    def forward(self, x, condition, head_in):
        x = self.rechannel(x)
        head = head_in
        for layer in self.layers:
            x, z = layer(x, condition)
            length = z.shape[-1]
            head = z if head is None else head[..., -length:] + z
        return x, self.head_rechannel(head)


class LiteWaveNet(nn.Module):
    def __init__(self):
        super().__init__()
        self.arrays = nn.ModuleList([
            LayerArray(1, 1, 12, 6, head_bias=False),
            LayerArray(12, 1, 6, 1, head_bias=True),
        ])

    def receptive_field(self):
        return 1 + sum(layer.lookback() for array in self.arrays for layer in array.layers)

    def forward(self, x):
        """x: (batch, samples) -> (batch, samples - receptive_field + 1)."""
        x = x.unsqueeze(1)
        condition = x
        head = None
        for array in self.arrays:
            x, head = array(x, condition, head)
        return HEAD_SCALE * head.squeeze(1)

    def export_weights(self):
        """Every parameter flattened in the engine's reading order, then the head scale."""
        weights = []

        def take(tensor):
            # torch keeps conv weights as (out, in, tap): row-major flattening gives
            # output row, then input column, then tap, as the engine reads them.
            weights.extend(tensor.detach().double().reshape(-1).tolist())

        for array in self.arrays:
            take(array.rechannel.weight)
            for layer in array.layers:
                take(layer.conv.weight)
                take(layer.conv.bias)
                take(layer.input_mixin.weight)
                take(layer.layer_1x1.weight)
                take(layer.layer_1x1.bias)
            take(array.head_rechannel.weight)
            if array.head_rechannel.bias is not None:
                take(array.head_rechannel.bias)
        weights.append(HEAD_SCALE)
        return weights
