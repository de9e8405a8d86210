"""The trainer's WaveNet written in PyTorch, layer for layer, with the weights in model-file order:
the independent truth the trainer's gradients are checked against, and the peer its speed is
measured against."""

import torch
from torch import nn


class Layer(nn.Module):
    def __init__(self, channels, kernel_size, dilation):
        super().__init__()
        self.conv = nn.Conv1d(channels, channels, kernel_size, dilation=dilation)
        self.mixin = nn.Conv1d(1, channels, 1, bias=False)
        self.one_by_one = nn.Conv1d(channels, channels, 1)

    def forward(self, x, condition):
        z = self.conv(x)
        n = z.shape[2]
        activated = torch.tanh(z + self.mixin(condition[:, :, -n:]))
        return x[:, :, -n:] + self.one_by_one(activated), activated


class LayerArray(nn.Module):
    def __init__(self, input_size, channels, head_size, kernel_size, dilations, head_bias):
        super().__init__()
        self.rechannel = nn.Conv1d(input_size, channels, 1, bias=False)
        self.layers = nn.ModuleList([Layer(channels, kernel_size, d) for d in dilations])
        self.head = nn.Conv1d(channels, head_size, 1, bias=head_bias)

    def forward(self, x, condition, head_start, outputs):
        x = self.rechannel(x)
        head = head_start
        for layer in self.layers:
            x, activated = layer(x, condition)
            tail = activated[:, :, -outputs:]
            head = tail if head is None else head + tail
        return x, self.head(head)


class WaveNet(nn.Module):
    """`arrays` as the model file's "layers": dicts with input_size, channels, head_size,
    kernel_size, dilations and head_bias."""

    def __init__(self, arrays):
        super().__init__()
        self.arrays = nn.ModuleList([LayerArray(a["input_size"], a["channels"], a["head_size"], a["kernel_size"],
                                                a["dilations"], a["head_bias"]) for a in arrays])
        self.head_scale = nn.Parameter(torch.tensor(0.02))
        self.receptive_field = 1 + sum(d * (a["kernel_size"] - 1) for a in arrays for d in a["dilations"])

    def forward(self, x):
        """x: (batch, samples) -> (batch, samples - receptive field + 1)."""
        outputs = x.shape[1] - self.receptive_field + 1
        condition = x[:, None, :]
        signal, head = condition, None
        for array in self.arrays:
            signal, head = array(signal, condition, head, outputs)
        return self.head_scale * head[:, 0, :]

    def file_order(self):
        """(parameter, how to lay the flat weights over it) in model-file order."""
        order = []
        for array in self.arrays:
            order.append(array.rechannel.weight)
            for layer in array.layers:
                order += [layer.conv.weight, layer.conv.bias, layer.mixin.weight, layer.one_by_one.weight, layer.one_by_one.bias]
            order.append(array.head.weight)
            if array.head.bias is not None:
                order.append(array.head.bias)
        order.append(self.head_scale)
        return order

    def load_flat(self, weights):
        """Conv1d weights are (out, in, kernel): the file's order, out then in then tap."""
        at = 0
        with torch.no_grad():
            for p in self.file_order():
                n = p.numel()
                p.copy_(torch.tensor(weights[at:at + n], dtype=p.dtype).reshape(p.shape))
                at += n
        assert at == len(weights), f"{len(weights)} weights for {at} parameters"

    def flat_gradient(self):
        """The last layer's 1x1 feeds nothing (only its activation reaches the head): no gradient."""
        return torch.cat([(p.grad if p.grad is not None else torch.zeros_like(p)).reshape(-1) for p in self.file_order()])
