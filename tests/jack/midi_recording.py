#!/usr/bin/env python3
"""The MIDI side of the JACK host test (jack_hosts_test.sh lv2-midi). Standard library only.

usage:
  midi_recording.py silence OUT.wav SECONDS
      a silent 48 kHz 16-bit mono WAV (input for rigforge-render --save-state)
  midi_recording.py lv2-state STATE_BLOCK URI DIR
      a jalv state folder (DIR/state.ttl, DIR/manifest.ttl) that gives the LV2 plug-in URI the
      saved state block, as JUCE's LV2 wrapper stores it (its own base64 in a string property)
  midi_recording.py prepare RECORDED.wav TONE.wav PREFIX CUE...
      RECORDED.wav holds the rig's output, the click tone and rigforge_jack_midi_send's marker
      (channels 1, 2, 3: the marker a staircase, one step per cue); CUE is what the sender was given (SECONDS:HEX[,HEX...]). Writes the tone
      alone to TONE.wav, the marker positions (one sample number a line) to PREFIX.markers and,
      for K = 1..number of cues, PREFIX-K.mid: a Standard MIDI File with the first K cues'
      messages at the samples the marker shows. Fails when the marker does not show one step per cue.
  midi_recording.py check RECORDED.wav PREFIX
      Compares the recording, between the cues, with PREFIX-K.wav (rigforge-render of the tone
      with PREFIX-K.mid; 32-bit float) as compare_recording.py compares (median over the clicks,
      level within 1 dB, octave bands within 2 dB): from the first second to the second cue, then
      from SETTLE seconds after each cue to the next one (or the end), the render with every cue
      must match. And each of those cues must matter there: the render with every cue must differ
      (by more than those tolerances) from the render without that cue and the ones after it, so
      a rig that missed a message fails.

The marker is the truth on timing: the sender's times count its own periods, while on a busy
machine the recorder misses some of them (so does the rig's output in the recording, with them),
so only the recording's own marker says where in it the rig was given each message (at the start
of the JACK period that carried it, as the recorded ports run in that period too).
"""
import os
import struct
import sys
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import compare_recording  # noqa: E402

SETTLE_SECONDS = 0.5
SEGMENT_SECONDS = 0.25
MARKER_STEP = 0.1  # the sender's marker rises by this with each time it sent
JUCE_BASE64 = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def juce_base64(data):
    """JUCE's MemoryBlock::toBase64Encoding: the size, a dot, then 6-bit groups read from the
    bytes as one little-endian number."""
    number = int.from_bytes(data, "little")
    count = len(data) * 8 // 6 + 1
    return "%d.%s" % (len(data), "".join(JUCE_BASE64[(number >> (6 * i)) & 63] for i in range(count)))


def write_silence(path, seconds):
    with wave.open(path, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(48000)
        f.writeframes(b"\0\0" * int(seconds * 48000))


def write_lv2_state(block_path, uri, folder):
    with open(block_path, "rb") as f:
        block = f.read()
    os.makedirs(folder, exist_ok=True)
    prefixes = ("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n")
    with open(os.path.join(folder, "manifest.ttl"), "w") as f:
        f.write(prefixes + "\n<state.ttl>\n\ta pset:Preset ;\n\tlv2:appliesTo <%s> ;\n\trdfs:seeAlso <state.ttl> .\n" % uri)
    with open(os.path.join(folder, "state.ttl"), "w") as f:
        f.write(prefixes + "\n<>\n\ta pset:Preset ;\n\tlv2:appliesTo <%s> ;\n\tstate:state [\n\t\t<%s:StateString> \"%s\"\n\t] .\n"
                % (uri, uri, juce_base64(block)))


def parse_cue(text):
    seconds, messages = text.split(":", 1)
    return float(seconds), [bytes.fromhex(m) for m in messages.split(",")]


def read_channels(path):
    with wave.open(path, "rb") as f:
        channels, width, rate, frames = f.getnchannels(), f.getsampwidth(), f.getframerate(), f.getnframes()
        data = f.readframes(frames)
    if width != 2:
        raise SystemExit("expected 16-bit PCM in %s" % path)
    values = struct.unpack("<%dh" % (len(data) // 2), data)
    return [values[c::channels] for c in range(channels)], rate


def marker_positions(marker):
    """The first sample at which the marker's staircase reaches each step: where each cue was
    played (or, when the recorder missed that period, the next sample it recorded)."""
    positions = []
    for i, v in enumerate(marker):
        step = int(round(v / 32768.0 / MARKER_STEP))
        while len(positions) < step:
            positions.append(i)
    return positions


def variable_length(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, 0x80 | (value & 0x7F))
        value >>= 7
    return bytes(out)


def write_midi_file(path, rate, timed_messages):
    """Format 0, one tick per sample: 500000 us per quarter note (the default tempo, written out)
    at rate/2 ticks per quarter note."""
    division = rate // 2
    if division * 2 != rate or division > 0x7FFF:
        raise SystemExit("no whole ticks per sample at %d Hz" % rate)
    track, now = bytearray(), 0
    track += variable_length(0) + bytes([0xFF, 0x51, 0x03]) + (500000).to_bytes(3, "big")
    for sample, message in timed_messages:
        track += variable_length(sample - now) + message
        now = sample
    track += variable_length(0) + bytes([0xFF, 0x2F, 0x00])
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, division))
        f.write(b"MTrk" + struct.pack(">I", len(track)) + bytes(track))


def prepare(recorded_path, tone_path, prefix, cue_texts):
    channels, rate = read_channels(recorded_path)
    if len(channels) != 3:
        raise SystemExit("expected three channels (output, tone, marker) in %s" % recorded_path)
    _, tone, marker = channels
    with wave.open(tone_path, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(rate)
        f.writeframes(struct.pack("<%dh" % len(tone), *tone))
    cues = [parse_cue(text) for text in cue_texts]
    positions = marker_positions(marker)
    print("marker at samples %s (%s s); cues sent at %s s" % (
        positions, ", ".join("%.3f" % (p / rate) for p in positions), ", ".join("%.3f" % s for s, _ in cues)))
    if len(positions) != len(cues):
        print("FAIL: the recorded marker shows %d steps, the sender was given %d cues" % (len(positions), len(cues)))
        return 1
    with open(prefix + ".markers", "w") as f:
        f.write("".join("%d\n" % p for p in positions))
    for count in range(1, len(cues) + 1):
        timed = [(position, message) for position, (_, messages) in zip(positions[:count], cues[:count]) for message in messages]
        write_midi_file("%s-%d.mid" % (prefix, count), rate, timed)
    return 0


def check(recorded_path, prefix):
    recorded, rate = compare_recording.read_first_channel(recorded_path)
    with open(prefix + ".markers") as f:
        positions = [int(line) for line in f if line.strip()]
    renders = [compare_recording.read_float_wav_first_channel("%s-%d.wav" % (prefix, k))[0] for k in range(1, len(positions) + 1)]
    every = renders[-1]
    end = min(len(recorded), len(every)) / rate
    failures = 0
    for cue in range(len(positions)):
        # After the first cue the rig is in a known state; the first second is skipped as always.
        start = 1.0 if cue == 0 else positions[cue] / rate + SETTLE_SECONDS
        stop = positions[cue + 1] / rate if cue + 1 < len(positions) else end
        print("after cue %d: %.2f s to %.2f s" % (cue + 1, start, stop))
        lines, problems = compare_recording.compare(recorded, every, rate, SEGMENT_SECONDS, start, stop)
        for line in lines:
            print("  " + line)
        for problem in problems:
            print("  FAIL: recording and render with every cue: " + problem)
        failures += len(problems)
        if cue == 0:
            continue
        # The render without this cue (and the later ones) must sound otherwise here.
        without = renders[cue - 1]
        _, differences = compare_recording.compare(without, every, rate, SEGMENT_SECONDS, start, stop)
        if differences:
            print("  cue %d matters: without it the render differs (%s)" % (cue + 1, "; ".join(differences)))
        else:
            print("  FAIL: the render without cue %d is the same here: the test cannot tell whether it arrived" % (cue + 1))
            failures += 1
    return 1 if failures else 0


def main():
    args = sys.argv[1:]
    if len(args) == 3 and args[0] == "silence":
        write_silence(args[1], float(args[2]))
        return 0
    if len(args) == 4 and args[0] == "lv2-state":
        write_lv2_state(args[1], args[2], args[3])
        return 0
    if len(args) >= 5 and args[0] == "prepare":
        return prepare(args[1], args[2], args[3], args[4:])
    if len(args) == 3 and args[0] == "check":
        return check(args[1], args[2])
    raise SystemExit(__doc__)


if __name__ == "__main__":
    sys.exit(main())
