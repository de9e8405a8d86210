# Shell functions for scripts that run a JACK server of their own (the JACK host tests and
# scripts/realtime-check). Source it from bash.
#
# jackd keeps its registry, its shared memory segments and one semaphore file per client in
# /dev/shm. A server that is killed outright leaves them there: the segments hold about 100 MB of
# memory each, and the registry keeps a slot for the dead server until one of the same name starts;
# after eight such slots jackd refuses to start ("Too many servers already active").

# Whether PID is a process that has not ended (a zombie has ended).
process_running() { # PID
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
  [ -n "$state" ] && [[ $state != Z* ]]
}

# Every living descendant of PID, parents before their children (the caller's own command
# substitution left out).
descendants_of() { # PID
  local self=$BASHPID child
  for child in $(pgrep -P "$1" 2>/dev/null); do
    [ "$child" = "$self" ] && continue
    echo "$child"
    descendants_of "$child"
  done
}

# Asks each process to end (SIGTERM), waits up to GRACE seconds for all of them, then kills the
# ones still running (SIGKILL).
stop_processes() { # GRACE PID...
  local grace=$1 pid left
  shift
  [ $# -gt 0 ] || return 0
  for pid in "$@"; do kill -TERM "$pid" 2>/dev/null || true; done
  for _ in $(seq 1 $(( grace * 10 ))); do
    left=0
    for pid in "$@"; do if process_running "$pid"; then left=1; fi; done
    [ "$left" = 0 ] && return 0
    sleep 0.1
  done
  for pid in "$@"; do
    if process_running "$pid"; then
      echo "note: $(ps -o comm= -p "$pid" 2>/dev/null) ($pid) did not end within $grace s of SIGTERM: killed"
      kill -KILL "$pid" 2>/dev/null || true
    fi
  done
}

# Process ids of running JACK servers: all of them, or those named NAME.
jack_servers() { # [NAME]
  local pid
  for pid in $(pgrep -x 'jackd|jackdbus' 2>/dev/null); do
    if [ $# -eq 0 ] || tr '\0' '\n' < "/proc/$pid/cmdline" 2>/dev/null | grep -qx -e "-n$1" -e "--name=$1" -e "$1"; then
      echo "$pid"
    fi
  done
}

# Removes what a server named NAME left in /dev/shm when none of that name runs, and JACK's
# registry with its segments when no server runs at all (a dead server's slot is otherwise kept).
remove_server_entries() { # NAME
  local uid
  uid=$(id -u)
  if [ -z "$(jack_servers "$1")" ]; then
    rm -f /dev/shm/jack_sem."$uid"_"$1"_* /dev/shm/jack_"$1"_"$uid"_*
  fi
  if [ -z "$(jack_servers)" ]; then
    rm -f /dev/shm/jack-shm-registry /dev/shm/jack-"$uid"-*
  fi
}

# Before a server named NAME starts. RECORD is a file the script keeps while its server runs
# (record_server): a server that an earlier run left running when it was killed outright (jackd
# sits in a process group of its own, so a group kill misses it) is stopped here by its recorded
# process id. Fails when a server of that name still runs (another run of the same tests), else
# removes what earlier servers left (see remove_server_entries).
remove_stale_server_entries() { # NAME RECORD
  local runner server running
  if [ -s "$2" ] && read -r runner server < "$2"; then
    if ! process_running "$runner" && jack_servers "$1" | grep -qx "$server"; then
      echo "note: stopping the JACK server $1 ($server) that an earlier run left behind"
      stop_processes 2 "$server"
    fi
    rm -f "$2"
  fi
  running=$(jack_servers "$1")
  if [ -n "$running" ]; then
    echo "FAIL: a JACK server named $1 runs already (process $running): another run of the same tests?"
    return 1
  fi
  remove_server_entries "$1"
}

# Notes the running script and its server's process id in RECORD (see remove_stale_server_entries).
record_server() { # RECORD SERVER_PID
  echo "$$ $2" > "$1"
}

# The audio ports of a JACK client in one direction (input or output), one per line. MIDI ports
# (the plug-in's event input) are left out: only audio can be wired to the metronome and the
# recorder.
audio_ports() { # CLIENT input|output
  jack_lsp -p -t | awk -v c="^$1:" -v kind="$2" '
    $0 ~ c { port = $0; properties = ""; next }
    port != "" && /properties:/ { properties = $0; next }
    port != "" && /audio/ && properties ~ kind { print port }
    { port = "" }'
}

# The MIDI ports of a JACK client in one direction (input or output), one per line: the LV2
# plug-in's event input shows in jalv as one.
midi_ports() { # CLIENT input|output
  jack_lsp -p -t | awk -v c="^$1:" -v kind="$2" '
    $0 ~ c { port = $0; properties = ""; next }
    port != "" && /properties:/ { properties = $0; next }
    port != "" && /midi/ && properties ~ kind { print port }
    { port = "" }'
}
