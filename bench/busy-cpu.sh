#!/usr/bin/env bash
# CPU share of the running program at rest on a busy machine: PROCESSES of the user's own processes
# (sleep, 1,000 by default) run beside it, measured from /proc over SECONDS on a private X server:
#   bench/busy-cpu.sh [BUILD_DIR] [SECONDS] [RUNS] [PROCESSES]
# BRIXOL=path measures another build of the program. Each state is measured RUNS times (3 by
# default) with a fresh program; the median and the spread (lowest and highest) are printed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
seconds=${2:-60}
runs=${3:-3}
processes=${4:-1000}

. "$root/bench/session.sh" "$build" "$seconds" "$runs" "$processes"
brixol=${BRIXOL:-$build/src/brixol}

sleepers=()
stop_sleepers() { [ ${#sleepers[@]} -eq 0 ] || kill "${sleepers[@]}" 2>/dev/null || true; }
trap stop_sleepers EXIT
for ((i = 0; i < processes; i++)); do
  sleep 100000 &
  sleepers+=($!)
done
echo "$processes sleep processes running; the user has $(pgrep -c -u "$(id -u)") in all" >&2

once() { # once SETTINGS_JSON: prints the program's share of a core, in per cent
  local settings=$1 home pid p0 p1
  home=$(fresh_home "$settings")
  start_in "$home" "$brixol" 2>/dev/null
  sleep 2
  xdotool mousemove 960 540
  sleep 3 # start-up and the first scans are over
  p0=$(ticks "$pid")
  sleep "$seconds"
  p1=$(ticks "$pid")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  rm -rf "$home"
  awk -v p=$((p1 - p0)) -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.3f\n", 100 * p / hz / s }'
}

run() { # run NAME SETTINGS_JSON
  local name=$1 all i
  all=$(for ((i = 0; i < runs; i++)); do once "$2"; done | sort -n)
  awk -v name="$name" '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%-32s median %.3f %% of a core, spread %.3f-%.3f (runs:", name, m, v[1], v[NR]
    for (i = 1; i <= NR; i++) printf " %.3f", v[i]
    print ")"
  }' <<<"$all"
}

base='"welcomed": true, "hubIntroduced": true, "loginOff": true'
run "nothing on, pointer at rest" "{$base}"
run "spotlight, pointer at rest" "{$base, \"spotlight\": true}"
