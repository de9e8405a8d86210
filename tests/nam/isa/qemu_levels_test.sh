#!/usr/bin/env bash
# rigforge-render on CPUs of each instruction-set level: under qemu-x86_64 as a CPU without AVX
# (-cpu Nehalem, the baseline kernels), as an AVX2 CPU (-cpu Haswell, --isa avx2) and natively at
# every level this CPU runs. The default model plays half a second, and the whole rig (default
# model, built-in cabinet) a quarter, natively at each level and under Nehalem. Every render is
# compared with the native baseline's: the model's within 1e-5 of full scale (they differ by about
# 3e-7), the rig's within 1e-4. The rig's filters with poles near unity (the cabinet voicing's low
# filters) turn any last-bit change before them into up to about 7e-5 of rounding noise: the same
# baseline code natively and under qemu differs that much already, because the C library's sin and
# exp and FFTW choose code for the CPU they run on. A level the CPU lacks must be refused.
#
#   qemu_levels_test.sh RENDER_PATH SOURCE_DIR
#
# Exit code 77 (a skip for CTest) when qemu-x86_64 or python3 is missing (scripts/setup --tests).
set -euo pipefail
render=$1
source_dir=$2
model="$source_dir/resources/default-models/Duzerarazi Zarav.nam"
model_bound=1e-5
rig_bound=1e-4

for tool in qemu-x86_64 python3; do
  command -v "$tool" >/dev/null || { echo "skip: $tool is not installed (scripts/setup --tests installs qemu-user)"; exit 77; }
done

work=$(mktemp -d /tmp/rigforge-isa-XXXXXX)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import math, struct, sys, wave
def write(path, seconds):
    rate = 48000
    frames = int(rate * seconds)
    with wave.open(path, "wb") as w:
        w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
        # A plucked A2 with its overtones, loud enough to drive the model hard.
        samples = (0.6 * math.exp(-i / 12000) * sum(math.sin(2 * math.pi * 110 * k * i / rate) / k for k in (1, 2, 3, 5))
                   for i in range(frames))
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s)) * 32767)) for s in samples))
write(sys.argv[1] + "/model-in.wav", 0.5)
write(sys.argv[1] + "/rig-in.wav", 0.25)
PY

run() { # name, then the command
  local name=$1; shift
  local started=$SECONDS
  if ! "$@" >"$work/$name.log" 2>&1; then
    echo "FAIL: $name exited with an error:"; cat "$work/$name.log"; exit 1
  fi
  echo "$name: $((SECONDS - started)) s"
}

# Every unit on: each has a block loop compiled twice (baseline, and AVX2 with FMA), and the CPU
# without AVX must meet only the baseline copies.
every_unit_on=(--set comp_on=1 --set katana_on=1 --set bb_on=1 --set klon_on=1 --set aqua_on=1 --set chorus_on=1
  --set biamp_on=1 --set hp_mode=1 --set deep=1 --set bright=1 --set bloom=0.6 --set cab_voice=2 --set eq_low=3
  --set eq_high=-4 --set noise_gate=0.3 --set vidov_trem_mode=1 --set vidov_reverb_mode=2)

levels=()
for level in baseline avx2 avx512; do
  if "$render" --isa "$level" --help >/dev/null 2>&1; then levels+=("$level"); fi
done
echo "levels this CPU runs: ${levels[*]}"

for level in "${levels[@]}"; do
  run "model-native-$level" "$render" --isa "$level" model "$model" --in "$work/model-in.wav" --out "$work/model-native-$level.wav"
  run "rig-native-$level" "$render" --isa "$level" --in "$work/rig-in.wav" --out "$work/rig-native-$level.wav" --default-model --synthetic-cab \
    "${every_unit_on[@]}"
done
run model-nehalem qemu-x86_64 -cpu Nehalem "$render" model "$model" --in "$work/model-in.wav" --out "$work/model-nehalem.wav"
run rig-nehalem qemu-x86_64 -cpu Nehalem "$render" --in "$work/rig-in.wav" --out "$work/rig-nehalem.wav" --default-model --synthetic-cab \
  "${every_unit_on[@]}"
run model-haswell qemu-x86_64 -cpu Haswell "$render" --isa avx2 model "$model" --in "$work/model-in.wav" --out "$work/model-haswell.wav"

# A CPU without AVX2 refuses the level with a message, and no instruction it lacks runs.
if qemu-x86_64 -cpu Nehalem "$render" --isa avx2 --help >"$work/refusal.log" 2>&1; then
  echo "FAIL: --isa avx2 was accepted on a CPU without AVX2"; exit 1
fi
grep -q "this CPU cannot run --isa avx2" "$work/refusal.log" || { echo "FAIL: no reason given:"; cat "$work/refusal.log"; exit 1; }

python3 - "$work" "$model_bound" "$rig_bound" <<'PY'
import glob, os, struct, sys
work = sys.argv[1]
bounds = {"model": float(sys.argv[2]), "rig": float(sys.argv[3])}
def samples(path):
    data = open(path, "rb").read()
    pos = 12
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        if tag == b"data":
            body = data[pos + 8:pos + 8 + size]
            return struct.unpack("<%df" % (len(body) // 4), body)
        pos += 8 + size + (size & 1)
    raise SystemExit("no data chunk in " + path)
failed = False
for kind in ("model", "rig"):
    bound = bounds[kind]
    reference = samples(os.path.join(work, kind + "-native-baseline.wav"))
    peak = max(abs(v) for v in reference)
    if peak < 0.01:
        print("FAIL: the %s render is silent" % kind); failed = True
    for path in sorted(glob.glob(os.path.join(work, kind + "-*.wav"))):
        if path.endswith("-in.wav"):
            continue
        other = samples(path)
        if len(other) != len(reference):
            print("FAIL: %s has %d samples, the baseline %d" % (os.path.basename(path), len(other), len(reference))); failed = True; continue
        worst = max(abs(a - b) for a, b in zip(reference, other))
        verdict = "ok" if worst <= bound else "FAIL"
        failed |= worst > bound
        print("%s %s: largest difference from the native baseline %.3g of full scale (peak %.3f, bound %g)"
              % (verdict, os.path.basename(path)[:-4], worst, peak, bound))
sys.exit(1 if failed else 0)
PY
