#!/usr/bin/env bash
# The JACK host test leaves nothing behind, however it ends:
#   1. killed outright (SIGKILL to its whole process group, as a runner that gives up does), it
#      leaves its server running and its entries in /dev/shm;
#   2. the next run stops that server, starts from a clean registry, and, cut short by its own
#      deadline while it records, stops every child within the grace periods and removes its
#      server's entries.
# usage: jack_cleanup_test.sh BUILD_DIR   (exit 77 when the JACK tools or jalv are missing)
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/jack_server.sh"
for tool in jackd jalv setsid timeout; do
  command -v "$tool" >/dev/null || { echo "skip: $tool is not installed (scripts/setup --tests)"; exit 77; }
done
name="rigforge-test-$(printf %s "$build" | cksum | cut -d' ' -f1)" # the host test's server name
uid=$(id -u)
# The runs keep their work folders in ours: the killed one cannot remove its own.
scratch=$(mktemp -d /tmp/rigforge-jack-cleanup-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"
log="$scratch/run.log"
entries() { ls /dev/shm/jack_sem."$uid"_"$name"_* /dev/shm/jack_"$name"_"$uid"_* 2>/dev/null || true; }

# 1. A run killed outright once its server and rig are up.
setsid "$here/jack_hosts_test.sh" lv2 "$build" > "$log" 2>&1 &
group=$!
for _ in $(seq 1 200); do grep -q '^rig:audio_out_2' "$log" && break; sleep 0.1; done
grep -q '^rig:audio_out_2' "$log" || { echo "FAIL: the host test did not get its rig up"; cat "$log"; kill -KILL -- -"$group"; exit 1; }
kill -KILL -- -"$group"
wait "$group" 2>/dev/null || true
left=$(jack_servers "$name")
echo "after SIGKILL: server left running: ${left:-none}; entries left: $(entries | wc -l)"

# 2. The next run, cut short by its deadline (12 s) while it records (for 60 s: an idle machine
# gets there within the deadline, and would otherwise finish a 4 s recording before it).
start=$(date +%s)
status=0
RIGFORGE_JACK_TEST_DEADLINE=12 RIGFORGE_JACK_TEST_RECORD_SECONDS=60 "$here/jack_hosts_test.sh" lv2 "$build" > "$log" 2>&1 || status=$?
took=$(( $(date +%s) - start ))
failures=()
[ "$status" = 124 ] || failures+=("the run cut short by its deadline ended with $status, not 124 (timeout's)")
[ "$took" -le 40 ] || failures+=("the run cut short at 12 s took $took s")
grep -q 'stopped by SIGTERM' "$log" || failures+=("the run did not say that it was stopped")
[ -z "$(jack_servers "$name")" ] || failures+=("a server named $name still runs: $(jack_servers "$name")")
[ -z "$(entries)" ] || failures+=("entries left in /dev/shm: $(entries | tr '\n' ' ')")
if [ -n "$left" ] && process_running "$left"; then failures+=("the server the killed run left ($left) still runs"); fi
if [ ${#failures[@]} -gt 0 ]; then
  printf 'FAIL: %s\n' "${failures[@]}"
  echo "--- the second run:"; cat "$log"
  exit 1
fi
echo "the killed run's server was stopped, and the run cut short ended in $took s leaving nothing behind"
