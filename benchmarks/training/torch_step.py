"""Times one training step (forward, ESR loss, backward, Adam) of the standard WaveNet in PyTorch:
python3 torch_step.py [--channels 16] [--batch 16] [--segment 8192] [--threads 2] [--steps 5]
Prints "torch step seconds S" (the median step)."""

import argparse
import os
import statistics
import sys
import time

import torch

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "training"))

from torch_wavenet import WaveNet  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--channels", type=int, default=16)
    parser.add_argument("--batch", type=int, default=16)
    parser.add_argument("--segment", type=int, default=8192)
    parser.add_argument("--threads", type=int, default=2)
    parser.add_argument("--steps", type=int, default=5)
    args = parser.parse_args()
    torch.set_num_threads(args.threads)
    torch.manual_seed(1)
    c = args.channels
    dilations = [1 << i for i in range(10)]
    model = WaveNet([dict(input_size=1, channels=c, head_size=c // 2, kernel_size=3, dilations=dilations, head_bias=False),
                     dict(input_size=c, channels=c // 2, head_size=1, kernel_size=3, dilations=dilations, head_bias=True)])
    optimiser = torch.optim.Adam(model.parameters(), lr=0.004)
    x = 0.3 * torch.randn(args.batch, args.segment + model.receptive_field - 1)
    target = torch.tanh(3.0 * x[:, model.receptive_field - 1:])
    times = []
    for step in range(args.steps + 1):
        start = time.perf_counter()
        optimiser.zero_grad()
        prediction = model(x)
        loss = ((prediction - target) ** 2).sum() / (target ** 2).sum()
        loss.backward()
        optimiser.step()
        if step > 0:  # the first step warms up
            times.append(time.perf_counter() - start)
    print(f"torch step seconds {statistics.median(times):.4f}")


if __name__ == "__main__":
    main()
