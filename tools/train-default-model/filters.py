"""Analog filter prototypes, their bilinear transform, and exact application on a whole signal.

An analog filter is a pair (b, a) of coefficient lists in ascending powers of s. Applying a
chain multiplies the signal's spectrum by the digital filters' responses, which equals
running the causal IIR filters from rest as long as the signal ends in enough silence for
their tails to die out (the caller pads it).
"""

import numpy as np


def first_order_lowpass(corner_hz):
    w = 2.0 * np.pi * corner_hz
    return [w], [w, 1.0]


def first_order_highpass(corner_hz):
    w = 2.0 * np.pi * corner_hz
    return [0.0, 1.0], [w, 1.0]


def shelf_first_order(corner_hz, low_gain):
    """Gain low_gain well below the corner, 1 well above it."""
    w = 2.0 * np.pi * corner_hz
    return [low_gain * w, 1.0], [w, 1.0]


def peaking(centre_hz, q, gain_db):
    """Second-order peaking filter: gain_db at the centre, 0 dB far from it."""
    w = 2.0 * np.pi * centre_hz
    g = 10.0 ** (gain_db / 20.0)
    return [w * w, g * w / q, 1.0], [w * w, w / q, 1.0]


def bilinear(b, a, fs):
    """Digital (b, a) in ascending powers of z^-1 for an analog prototype, s = 2fs(1-z^-1)/(1+z^-1)."""
    order = max(len(b), len(a)) - 1
    c = 2.0 * fs
    minus = np.polynomial.polynomial.Polynomial([1.0, -1.0])
    plus = np.polynomial.polynomial.Polynomial([1.0, 1.0])

    def transform(coefficients):
        total = np.polynomial.polynomial.Polynomial([0.0])
        for k, value in enumerate(coefficients):
            total = total + value * c ** k * minus ** k * plus ** (order - k)
        result = np.zeros(order + 1)
        result[: len(total.coef)] = total.coef
        return result

    bz, az = transform(b), transform(a)
    return bz / az[0], az / az[0]


def digital_response(bz, az, num_bins, length):
    """H(e^jw) at the rfft bins of a signal of `length` samples."""
    z_inverse = np.exp(-2j * np.pi * np.arange(num_bins) / length)
    return np.polynomial.polynomial.polyval(z_inverse, bz) / np.polynomial.polynomial.polyval(z_inverse, az)


def apply_responses(x, analog_filters, fs):
    spectrum = np.fft.rfft(x)
    for b, a in analog_filters:
        bz, az = bilinear(b, a, fs)
        # Poles of A(z^-1) = a0 + a1 z^-1 + ... are the roots of a0 z^N + a1 z^(N-1) + ...
        assert np.all(np.abs(np.roots(az)) < 1.0), "unstable filter"
        spectrum *= digital_response(bz, az, len(spectrum), len(x))
    return np.fft.irfft(spectrum, len(x))


def next_fast_length(n):
    """Smallest length >= n whose only prime factors are 2, 3 and 5 (fast FFT sizes)."""
    best = None
    p5 = 1
    while p5 < 2 * n:
        p35 = p5
        while p35 < 2 * n:
            candidate = p35
            while candidate < n:
                candidate *= 2
            best = candidate if best is None else min(best, candidate)
            p35 *= 3
        p5 *= 5
    return best
