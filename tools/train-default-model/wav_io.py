"""Mono 32-bit IEEE-float WAV files (format tag 3), written and read with the standard library."""

import struct

import numpy as np


def write_float_wav(path, samples, sample_rate):
    data = np.asarray(samples, dtype="<f4").tobytes()
    fmt = struct.pack("<HHIIHH", 3, 1, sample_rate, sample_rate * 4, 4, 32)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt)
        f.write(b"data" + struct.pack("<I", len(data)) + data)


def read_float_wav(path):
    """Returns (samples as float64, sample rate) for a mono float WAV written as above."""
    with open(path, "rb") as f:
        blob = f.read()
    if blob[:4] != b"RIFF" or blob[8:12] != b"WAVE":
        raise ValueError(f"not a WAV file: {path}")
    position, fmt, data = 12, None, None
    while position + 8 <= len(blob):
        chunk_id, size = blob[position:position + 4], struct.unpack("<I", blob[position + 4:position + 8])[0]
        body = blob[position + 8:position + 8 + size]
        if chunk_id == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif chunk_id == b"data":
            data = body
        position += 8 + size + (size & 1)
    if fmt is None or data is None or fmt[0] != 3 or fmt[1] != 1 or fmt[5] != 32:
        raise ValueError(f"expected a mono 32-bit float WAV: {path}")
    return np.frombuffer(data, dtype="<f4").astype(np.float64), fmt[2]
