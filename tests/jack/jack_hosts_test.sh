#!/usr/bin/env bash
# Rigforge on a JACK server (dummy driver, no sound hardware) in hosts we did not write:
#
#   jack_hosts_test.sh lv2 BUILD_DIR          the LV2 plug-in hosted by jalv
#   jack_hosts_test.sh lv2-midi BUILD_DIR     the same, given MIDI by a client of our own
#   jack_hosts_test.sh standalone BUILD_DIR   the standalone application with JACK selected (Xvfb)
#   jack_hosts_test.sh no-server BUILD_DIR    the standalone with JACK selected but no server running
#
# A click tone from jack_metro goes into the rig; jack_rec records the rig's output and the tone
# together, rigforge-render plays the recorded tone through the same rig (first factory scene,
# default model and its cabinet), and compare_recording.py checks level and spectrum.
# lv2-midi: the plug-in starts from a state that binds CC 7 to the output level; our own
# rigforge_jack_midi_send sends it, while jack_rec records, a Program Change and a Control Change
# and marks each on an audio port that is recorded too; rigforge-render plays the recorded tone
# with the same messages at the marked samples (--midi), and midi_recording.py checks, between the
# messages, that the recording matches that render and that each message changed the sound.
# Exit code 77 (a skip for CTest) when the JACK tools or jalv are not installed (scripts/setup --tests).
#
# The script never outlives its deadline (RIGFORGE_JACK_TEST_DEADLINE seconds, default 150, below
# CTest's 180; 270 for lv2-midi, below its 300) and leaves no process and no JACK server entry behind: on every exit, signal or
# deadline it stops its children (clients first, then the server, then the X server), each after
# a grace period with SIGKILL, and it removes its server's entries from /dev/shm. A run killed
# outright (SIGKILL) cannot do that; the next run removes what it left before it starts.
set -euo pipefail
mode=$1
build=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

# The whole run goes under timeout(1), which makes it a process group of its own and signals the
# whole group at the deadline: a child blocked on a dead server (jack_rec, a client closing) ends
# too, and this script's traps then stop the rest and clean up.
# lv2-midi records for longer and renders three times, and on a loaded machine (load 7 on two
# cores) one attempt took up to 125 s: it has 270 s (below its CTest timeout of 300).
if [ -z "${RIGFORGE_JACK_TEST_GUARDED:-}" ]; then
  export RIGFORGE_JACK_TEST_GUARDED=1
  default_deadline=150
  [ "$mode" = lv2-midi ] && default_deadline=270
  exec timeout --kill-after=15 "${RIGFORGE_JACK_TEST_DEADLINE:-$default_deadline}" "$0" "$@"
fi

artefacts="$build/rigforge_core_artefacts/Release"
render="$build/rigforge-render"
uri="https://rigforge.org/plugins/rigforge"
source "$here/jack_server.sh"

for tool in jackd jack_lsp jack_connect jack_metro jack_rec python3 timeout; do
  command -v "$tool" >/dev/null || { echo "skip: $tool is not installed (scripts/setup --tests)"; exit 77; }
done
case "$mode" in lv2|lv2-midi) command -v jalv >/dev/null || { echo "skip: jalv is not installed"; exit 77; } ;; esac
sender="$build/rigforge_jack_midi_send"
if [ "$mode" = lv2-midi ] && [ ! -x "$sender" ]; then echo "skip: $sender is not built (no JACK library)"; exit 77; fi
if [ "$mode" != lv2 ] && [ "$mode" != lv2-midi ]; then command -v xvfb-run >/dev/null || { echo "skip: xvfb-run is not installed"; exit 77; }; fi

work=$(mktemp -d "${TMPDIR:-/tmp}/rigforge-jack-XXXXXX")
client_pids=() # stopped first: they close their JACK connections while the server still runs
server_pid=
cleanup() {
  local status=$?
  trap - EXIT INT TERM HUP
  set +e
  stop_processes 5 "${client_pids[@]}"
  [ -n "$server_pid" ] && stop_processes 5 "$server_pid"
  # Whatever else this script started: xvfb-run and its X server (xvfb-run stops the server only
  # when it ends normally), a jack_rec cut short by a signal.
  stop_processes 5 $(descendants_of $$)
  wait 2>/dev/null
  remove_server_entries "$JACK_DEFAULT_SERVER"
  [ -n "$server_pid" ] && rm -f "$server_record"
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
for signal in INT TERM HUP; do
  trap 'echo "FAIL: stopped by SIG'"$signal"' (deadline or CTest timeout); stopping the children"; exit 1' "$signal"
done

# The player's folders and the standalone's settings live in the test's own home.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$XDG_CONFIG_HOME"
# One server name per build folder: CTest runs these tests one at a time, and other checkouts on
# the same machine run theirs under their own name. JACK's shared registry holds at most eight
# servers; the entry of a server that died without cleaning up is freed only when a server of the
# same name starts, or by the clean-up before the start below.
export JACK_DEFAULT_SERVER="rigforge-test-$(printf %s "$build" | cksum | cut -d' ' -f1)"

wait_for_port() { # PATTERN SECONDS
  for _ in $(seq 1 $(( $2 * 10 ))); do
    if jack_lsp 2>/dev/null | grep -q "$1"; then return 0; fi
    sleep 0.1
  done
  echo "FAIL: no JACK port matching $1 after $2 s"; jack_lsp 2>/dev/null || true
  echo "--- jackd:"; cat "$work/jackd.log" 2>/dev/null || true; return 1
}

start_standalone() {
  # The shell's settings select JACK as the audio device type with the server's own ports
  # ("system") on both sides, and leave the input open.
  cat > "$XDG_CONFIG_HOME/Rigforge.settings" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup"><DEVICESETUP deviceType="JACK" audioInputDeviceName="system" audioOutputDeviceName="system"/></VALUE>
  <VALUE name="shouldMuteInput" val="0"/>
</PROPERTIES>
XML
  # The application writes its own process id so that it is stopped before its X server.
  xvfb-run -a sh -c 'echo $$ > "$0"; exec "$1"' "$work/app.pid" "$artefacts/Standalone/Rigforge" > "$work/standalone.log" 2>&1 &
  for _ in $(seq 1 100); do [ -s "$work/app.pid" ] && break; sleep 0.1; done
  [ -s "$work/app.pid" ] || { echo "FAIL: the standalone did not start under xvfb-run"; cat "$work/standalone.log"; exit 1; }
  client_pids+=("$(cat "$work/app.pid")")
}

if [ "$mode" = no-server ]; then
  start_standalone
  sleep 8
  if ! kill -0 "$(cat "$work/app.pid")" 2>/dev/null; then
    echo "FAIL: the standalone did not keep running without a JACK server"; cat "$work/standalone.log"; exit 1
  fi
  echo "the standalone runs without a JACK server"
  exit 0
fi

server_record="$build/Testing/jack-test-server.pids"
mkdir -p "$build/Testing"
remove_stale_server_entries "$JACK_DEFAULT_SERVER" "$server_record"
jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 > "$work/jackd.log" 2>&1 &
server_pid=$!
record_server "$server_record" "$server_pid"
wait_for_port "system:playback_1" 10

case "$mode" in
  lv2|lv2-midi)
    export LV2_PATH="$artefacts/LV2"
    state=()
    if [ "$mode" = lv2-midi ]; then
      # The rig the plug-in starts as, saved by rigforge-render: the first factory scene, the
      # default model, CC 7 bound to the output level. jalv hands it to the plug-in's LV2 state.
      python3 "$here/midi_recording.py" silence "$work/silence.wav" 0.1
      "$render" --quiet --in "$work/silence.wav" --out "$work/silence-out.wav" --default-model --scene 1 \
        --midi-map 7:output --save-state "$work/bound.state"
      python3 "$here/midi_recording.py" lv2-state "$work/bound.state" "$uri" "$work/jalv-state"
      state=(-l "$work/jalv-state")
    fi
    # jalv reads console commands from its input: a pipe this script holds open keeps it waiting.
    mkfifo "$work/jalv.in"
    exec 3<>"$work/jalv.in"
    jalv -n rig "${state[@]}" "$uri" < "$work/jalv.in" > "$work/jalv.log" 2>&1 &
    client_pids+=($!)
    client=rig
    ;;
  standalone)
    start_standalone
    client=Rigforge
    ;;
  *) echo "usage: jack_hosts_test.sh lv2|lv2-midi|standalone|no-server BUILD_DIR" >&2; exit 2 ;;
esac
wait_for_port "^$client:" 30
jack_lsp -p | sed -n "/^$client:/,+1p" > "$work/ports.txt"
cat "$work/ports.txt"
inputs=$(audio_ports "$client" input)
outputs=$(audio_ports "$client" output)
[ "$(echo "$inputs" | grep -c .)" -ge 1 ] || { echo "FAIL: $client shows no audio input port"; exit 1; }
[ "$(echo "$outputs" | grep -c .)" -ge 2 ] || { echo "FAIL: $client shows fewer than two audio output ports"; exit 1; }

jack_metro -n metro -b 240 -f 220 -D 100 > "$work/metro.log" 2>&1 &
client_pids+=($!)
wait_for_port "metro:240_bpm" 10
for port in $inputs; do jack_connect metro:240_bpm "$port"; done
# The rig loads its default model on a worker thread at start; give it time to play. Under a
# sanitizer or on a fully loaded machine that can take longer than the wait, and the recording
# then holds the rig without its amplifier: a second recording, a few seconds later, tells that
# apart from a real difference. (Missed periods of the dummy driver are the comparison's concern:
# see compare_recording.py.)
first_output=$(echo "$outputs" | head -n 1)
record_and_compare() {
  # jack_rec ends after its duration only while the server runs its cycle: bounded here as well,
  # in the script's process group (--foreground), so that the deadline reaches it at once.
  # RIGFORGE_JACK_TEST_RECORD_SECONDS lengthens the recording (the clean-up test cuts a run short
  # while it records, however fast the machine gets there).
  local seconds="${RIGFORGE_JACK_TEST_RECORD_SECONDS:-4}"
  timeout --foreground --kill-after=2 $(( seconds + 16 )) jack_rec -f "$work/recorded.wav" -d "$seconds" "$first_output" metro:240_bpm > "$work/rec.log" 2>&1

  # The recorded tone (second channel) through the same rig in-process.
  python3 - "$work/recorded.wav" "$work/tone.wav" <<'PY'
import sys, wave
with wave.open(sys.argv[1], "rb") as f:
    channels, width, rate, frames = f.getnchannels(), f.getsampwidth(), f.getframerate(), f.getnframes()
    data = f.readframes(frames)
frame = channels * width
tone = b"".join(data[i + width:i + 2 * width] for i in range(0, len(data), frame))
with wave.open(sys.argv[2], "wb") as out:
    out.setnchannels(1); out.setsampwidth(width); out.setframerate(rate); out.writeframes(tone)
PY
  "$render" --in "$work/tone.wav" --out "$work/rendered.wav" --block 256 --default-model --scene 1
  python3 "$here/compare_recording.py" "$work/recorded.wav" "$work/rendered.wav"
}

# The messages, at seconds from the start of the recording: first a known start (the first scene,
# the output at CC 64: +0.2 dB) before the second that the comparison skips, then Program Change 5
# (the sixth factory scene, "Lead": both drives, a darker voicing), then CC 7 at 40 (output -8.9 dB).
cues=(0.2:c000,b00740 3.0:c005 6.0:b00728)
record_midi_and_compare() {
  local seconds=9 sender_pid
  rm -f "$work/sender.log"
  "$sender" sender "${cues[@]}" > "$work/sender.log" 2>&1 &
  sender_pid=$!
  client_pids+=("$sender_pid")
  for _ in $(seq 1 100); do grep -q '^ready' "$work/sender.log" 2>/dev/null && break; sleep 0.1; done
  grep -q '^ready' "$work/sender.log" || { echo "FAIL: the MIDI sender did not start"; cat "$work/sender.log"; return 1; }
  jack_connect sender:midi_out "$midi_input"
  # Connecting the recorder to the sender's marker starts the sender's clock. jack_rec drops
  # single samples when its disk thread falls behind its ring buffer (16384 frames by default),
  # which on a busy machine shifts the recorded channels against each other and can lose a mark:
  # a buffer that holds the whole recording keeps them in step.
  timeout --foreground --kill-after=2 $(( seconds + 16 )) jack_rec -f "$work/recorded.wav" -d "$seconds" -B 524288 \
    "$first_output" metro:240_bpm sender:marker > "$work/rec.log" 2>&1
  for _ in $(seq 1 50); do process_running "$sender_pid" || break; sleep 0.1; done
  stop_processes 2 "$sender_pid"
  cat "$work/sender.log"
  python3 "$here/midi_recording.py" prepare "$work/recorded.wav" "$work/tone.wav" "$work/cues" "${cues[@]}" || return 1
  local count
  for count in $(seq 1 ${#cues[@]}); do
    "$render" --quiet --in "$work/tone.wav" --out "$work/cues-$count.wav" --block 256 --state "$work/bound.state" \
      --midi "$work/cues-$count.mid" || return 1
  done
  python3 "$here/midi_recording.py" check "$work/recorded.wav" "$work/cues"
}

sleep 5
if [ "$mode" = lv2-midi ]; then
  midi_input=$(midi_ports rig input | head -n 1)
  [ -n "$midi_input" ] || { echo "FAIL: rig shows no MIDI input port"; exit 1; }
  if ! record_midi_and_compare; then
    echo "the recording differs: recording again in case the rig was still loading"
    sleep 5
    record_midi_and_compare
  fi
  exit 0
fi
if ! record_and_compare; then
  echo "the recording differs: recording again in case the rig was still loading"
  sleep 5
  record_and_compare
fi
