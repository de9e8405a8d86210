"""The classic passive bass/mid/treble tone stack (the '59 tweed-style network) as an analog
third-order transfer function of its three pot positions (0..1)."""

# Component values: slope resistor and caps of the tweed network.
C1, C2, C3 = 250e-12, 20e-9, 20e-9
R1, R2, R3, R4 = 250e3, 1e6, 25e3, 56e3


def tone_stack_analog(bass, mid, treble):
    """(b, a) in ascending powers of s. bass uses an audio-taper pot, as in the amplifier."""
    l = bass * bass
    m, t = mid, treble
    b1 = t * C1 * R1 + m * C3 * R3 + l * (C1 * R2 + C2 * R2) + (C1 * R3 + C2 * R3)
    b2 = (t * (C1 * C2 * R1 * R4 + C1 * C3 * R1 * R4)
          - m * m * (C1 * C3 * R3 * R3 + C2 * C3 * R3 * R3)
          + m * (C1 * C3 * R1 * R3 + C1 * C3 * R3 * R3 + C2 * C3 * R3 * R3)
          + l * (C1 * C2 * R1 * R2 + C1 * C2 * R2 * R4 + C1 * C3 * R2 * R4)
          + l * m * (C1 * C3 * R2 * R3 + C2 * C3 * R2 * R3)
          + (C1 * C2 * R1 * R3 + C1 * C2 * R3 * R4 + C1 * C3 * R3 * R4))
    c123 = C1 * C2 * C3
    b3 = (l * m * c123 * (R1 * R2 * R3 + R2 * R3 * R4)
          - m * m * c123 * (R1 * R3 * R3 + R3 * R3 * R4)
          + m * c123 * (R1 * R3 * R3 + R3 * R3 * R4)
          + t * c123 * R1 * R3 * R4
          - t * m * c123 * R1 * R3 * R4
          + t * l * c123 * R1 * R2 * R4)
    a1 = ((C1 * R1 + C1 * R3 + C2 * R3 + C2 * R4 + C3 * R4)
          + m * C3 * R3 + l * (C1 * R2 + C2 * R2))
    a2 = (m * (C1 * C3 * R1 * R3 - C2 * C3 * R3 * R4 + C1 * C3 * R3 * R3 + C2 * C3 * R3 * R3)
          + l * m * (C1 * C3 * R2 * R3 + C2 * C3 * R2 * R3)
          - m * m * (C1 * C3 * R3 * R3 + C2 * C3 * R3 * R3)
          + l * (C1 * C2 * R2 * R4 + C1 * C2 * R1 * R2 + C1 * C3 * R2 * R4 + C2 * C3 * R2 * R4)
          + (C1 * C2 * R1 * R4 + C1 * C3 * R1 * R4 + C1 * C2 * R3 * R4
             + C1 * C2 * R1 * R3 + C1 * C3 * R3 * R4 + C2 * C3 * R3 * R4))
    a3 = (l * m * c123 * (R1 * R2 * R3 + R2 * R3 * R4)
          - m * m * c123 * (R1 * R3 * R3 + R3 * R3 * R4)
          + m * c123 * (R3 * R3 * R4 + R1 * R3 * R3 - R1 * R3 * R4)
          + l * c123 * R1 * R2 * R4
          + c123 * R1 * R3 * R4)
    return [0.0, b1, b2, b3], [1.0, a1, a2, a3]
