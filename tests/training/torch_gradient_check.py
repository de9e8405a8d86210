"""Checks the trainer's gradients against PyTorch autograd: reads the case the test wrote (the
model's layer arrays, weights in model-file order, an input, weights for each output, and the
trainer's gradient of the weighted output sum in double and in float), computes the same gradient
with torch in double precision, and exits 1 naming the first weight that differs.

/usr/bin/python3 torch_gradient_check.py case.json"""

import json
import sys

import torch

from torch_wavenet import WaveNet


def main():
    with open(sys.argv[1]) as f:
        case = json.load(f)
    torch.set_default_dtype(torch.float64)
    model = WaveNet(case["arrays"])
    model.load_flat(case["weights"])
    x = torch.tensor(case["input"])[None, :]
    y = model(x)[0]
    (y * torch.tensor(case["output_weights"])).sum().backward()
    truth = model.flat_gradient()
    largest = truth.abs().max().item()
    worst = {"double": 0.0, "float": 0.0}
    for name, bound, floor in (("double", 1e-4, 1e-6), ("float", 1e-4, 1e-2)):
        ours = torch.tensor(case["gradient_" + name])
        for i in range(len(truth)):
            scale = max(abs(truth[i].item()), floor * largest)
            error = abs(ours[i].item() - truth[i].item()) / scale
            worst[name] = max(worst[name], error)
            if error > bound:
                print(f"{name} gradient of weight {i} of {len(truth)}: ours {ours[i].item():.9g}, torch {truth[i].item():.9g}")
                return 1
    print(f"{len(truth)} weights agree with torch: worst relative error {worst['double']:.2e} (double), {worst['float']:.2e} (float)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
