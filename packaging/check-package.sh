#!/usr/bin/env bash
# Checks a built Debian package (scripts/package --check runs this): packaging/check-package.sh DEB VERSION
# Its file list and control fields, the validators, and the tree unpacked into a temporary folder
# inside build/ (so that a checkout's resources/ folder lies above the unpacked programs and in
# their working folder, where a program that did not look beside itself first would find it).
set -uo pipefail
cd "$(dirname "$0")/.."
deb="$1"
version="$2"
uri="https://rigforge.org/plugins/rigforge"
passed=0
failed=0
pass() { echo "ok - $1"; passed=$((passed + 1)); }
fail() { echo "FAIL - $1"; failed=$((failed + 1)); }
expect() { local what="$1"; shift; if "$@"; then pass "$what"; else fail "$what"; fi; }

work=$(mktemp -d "$PWD/build/package-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
root="$work/root"

# --- The file list: the paths that matter, and nothing outside /usr.
dpkg-deb -c "$deb" | awk '{ $1=$2=$3=$4=$5=""; sub(/^ +/, ""); print }' | sed 's/ -> .*//' > "$work/files"
required=(
  ./usr/bin/rigforge
  ./usr/bin/rigforge-render
  ./usr/bin/rigforge-capture
  ./usr/lib/vst3/Rigforge.vst3/Contents/x86_64-linux/Rigforge.so
  "./usr/lib/vst3/Rigforge.vst3/Contents/Resources/default-models/Duzerarazi Zarav.nam"
  ./usr/lib/lv2/Rigforge.lv2/manifest.ttl
  ./usr/lib/lv2/Rigforge.lv2/dsp.ttl
  ./usr/lib/lv2/Rigforge.lv2/ui.ttl
  ./usr/lib/lv2/Rigforge.lv2/libRigforge.so
  "./usr/lib/lv2/Rigforge.lv2/Resources/default-models/Duzerarazi Zarav.nam"
  "./usr/share/rigforge/default-models/Duzerarazi Zarav.nam"
  ./usr/share/rigforge/tone3000/featured.json
  "./usr/share/rigforge/tone3000/models/Zarav Clean.nam"
  ./usr/share/rigforge/manual/index.html
  ./usr/share/applications/org.rigforge.Rigforge.desktop
  ./usr/share/metainfo/org.rigforge.Rigforge.metainfo.xml
  ./usr/share/icons/hicolor/scalable/apps/org.rigforge.Rigforge.svg
  ./usr/share/man/man1/rigforge.1.gz
  ./usr/share/man/man1/rigforge-render.1.gz
  ./usr/share/man/man1/rigforge-capture.1.gz
  ./usr/share/doc/rigforge/copyright
  ./usr/share/doc/rigforge/changelog.gz
)
for size in 16 22 24 32 48 64 128 256 512; do
  required+=("./usr/share/icons/hicolor/${size}x${size}/apps/org.rigforge.Rigforge.png")
done
missing=0
for path in "${required[@]}"; do
  grep -qxF "$path" "$work/files" || { echo "  missing: $path"; missing=1; }
done
expect "the package holds the programs, bundles, resources, desktop files, icons, manual pages and copyright" test "$missing" = 0
expect "every path lies under /usr" test -z "$(grep -v '^\./$' "$work/files" | grep -v '^\./usr/')"
expect "no build-tree leftovers (.gitkeep, CMake files)" test -z "$(grep -E '\.gitkeep|CMakeFiles|cmake_install' "$work/files")"

# --- Control fields: the version, and dependencies worked out from the binaries.
expect "the package's version is the project's ($version)" test "$(dpkg-deb -f "$deb" Version)" = "$version"
expect "dpkg-shlibdeps filled Depends (libc6, libcurl, libfreetype)" \
  bash -c 'd=$(dpkg-deb -f "$1" Depends); [[ $d == *libc6* && $d == *libcurl* && $d == *libfreetype* ]]' _ "$deb"
expect "JACK is recommended, not required" \
  bash -c '[[ $(dpkg-deb -f "$1" Recommends) == *libjack* && $(dpkg-deb -f "$1" Depends) != *libjack* ]]' _ "$deb"

# --- The validators.
dpkg-deb -x "$deb" "$root"
expect "desktop-file-validate" desktop-file-validate "$root/usr/share/applications/org.rigforge.Rigforge.desktop"
expect "appstreamcli validate --no-net" appstreamcli validate --no-net --no-color "$root/usr/share/metainfo/org.rigforge.Rigforge.metainfo.xml"
lintian_start=$(date +%s)
lintian --fail-on error --display-level ">=info" "$deb" > "$work/lintian" 2>&1
lintian_status=$?
sed 's/^/  lintian: /' "$work/lintian"
expect "lintian reports no errors ($(($(date +%s) - lintian_start)) s)" test "$lintian_status" = 0

# --- The unpacked tree at work.
bin="$root/usr/bin"
expect "rigforge-render --version shows the project's version" \
  test "$("$bin/rigforge-render" --version)" = "rigforge-render $version"
expect "rigforge-capture --version shows the project's version" \
  test "$("$bin/rigforge-capture" --version)" = "rigforge-capture $version"
expect "the unpacked rigforge-capture writes the capture signal" \
  bash -c '"$1" signal --out "$2" >/dev/null 2>&1' _ "$bin/rigforge-capture" "$work/capture.wav"
expect "the AppStream release is the project's version" \
  grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/org.rigforge.Rigforge.metainfo.xml"
expect "the LV2 metadata's release is the project's version" \
  grep -q "doap:revision \"$version\"" "$root/usr/lib/lv2/Rigforge.lv2/dsp.ttl"

python3 - "$work/phrase.wav" <<'PY'
import math, struct, sys, wave
# Two seconds of a decaying 110 Hz pluck with its octave, mono 16-bit at 48 kHz.
rate = 48000
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
    w.writeframes(b"".join(struct.pack("<h", int(12000 * math.exp(-2.0 * i / rate)
        * (math.sin(2 * math.pi * 110 * i / rate) + 0.5 * math.sin(2 * math.pi * 220 * i / rate)) / 1.5))
        for i in range(2 * rate)))
PY
render() { # render OUT [RENDERER] from the current folder
  "${2:-$bin/rigforge-render}" --in "$work/phrase.wav" --out "$1" --default-model --synthetic-cab > "$1.log" 2>&1
}
(cd "$work" && render "$work/unpacked.wav")
expect "the unpacked rigforge-render plays the default model" grep -q "Model loaded: Duzerarazi Zarav.nam" "$work/unpacked.wav.log"
built_render="$PWD/build/rigforge-render"
(cd "$work" && render "$work/built.wav" "$built_render")
expect "its render is the build tree's, sample for sample" cmp -s "$work/unpacked.wav" "$work/built.wav"

lv2s=$(LV2_PATH="$root/usr/lib/lv2" lv2ls)
expect "lv2ls (LV2_PATH on the unpacked tree) lists the plug-in" test "$lv2s" = "$uri"
LV2_PATH="$root/usr/lib/lv2" lv2info "$uri" > "$work/lv2info" 2>&1
expect "the LV2 plug-in names no file as its author's address" test -z "$(grep -E '^\s*Author (Email|Homepage):.*file:' "$work/lv2info")"
expect "the LV2 manifest lists no preset without a name" test -z "$(grep -F 'rdfs:label ""' "$root/usr/lib/lv2/Rigforge.lv2/manifest.ttl")"

RIGFORGE_TEST_VST3_BUNDLE="$root/usr/lib/vst3/Rigforge.vst3" RIGFORGE_TEST_RENDER="$bin/rigforge-render" \
  build/rigforge_vst3_host_tests_artefacts/Release/rigforge_vst3_host_tests > "$work/vst3" 2>&1
vst3_status=$?
tail -n 3 "$work/vst3" | sed 's/^/  vst3: /'
expect "the VST3 host tests load and play the unpacked bundle" test "$vst3_status" = 0

# Last, as it changes the unpacked tree: the programs use the resources beside them, even when
# run from a checkout (whose resources/ folder is in the working folder and above them).
cp "$root/usr/share/rigforge/tone3000/models/Zarav High Gain.nam" "$root/usr/share/rigforge/default-models/Duzerarazi Zarav.nam"
render "$work/swapped.wav"
expect "run from a checkout, it plays the default model beside it, not the checkout's" \
  bash -c '! cmp -s "$1" "$2" && grep -q "Model loaded: Duzerarazi Zarav.nam" "$2.log"' _ "$work/unpacked.wav" "$work/swapped.wav"
sed -i 's/"title": "Zarav Clean"/"title": "Zarav Clean, as unpacked"/' "$root/usr/share/rigforge/tone3000/featured.json"
expect "run from a checkout, it reads the featured list beside it" \
  bash -c '"$1" library featured 2>/dev/null | grep -q "Zarav Clean, as unpacked"' _ "$bin/rigforge-render"

echo "package check: $passed passed, $failed failed"
[ "$failed" = 0 ]
