#!/usr/bin/env bash
# CPU share of the program and of the X server while the pointer effects run, measured from
# /proc over a window of seconds, on a private X server (scripts/xsession):
#   bench/effects-cpu.sh [BUILD_DIR] [SECONDS] [RUNS]
# Each state is measured RUNS times (3 by default) with a fresh program; the median is printed.
# States: nothing on with the pointer at rest; the spotlight shown with the pointer at rest;
# ring + trail + spotlight with the pointer circling at 120 Hz.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
seconds=${2:-10}
runs=${3:-3}

. "$root/bench/session.sh" "$build" "$seconds" "$runs"

once() { # once MOVE SETTINGS_JSON: prints "program% xserver%"
  local move=$1 settings=$2 home pid mover="" p0 x0 p1 x1
  home=$(fresh_home "$settings")
  start_in "$home" "$build/src/brixol" 2>/dev/null
  sleep 2
  xdotool mousemove 960 540
  if [ "$move" = yes ]; then
    "$build/bench/pointer_circle" "$((seconds + 2))" &
    mover=$!
  fi
  sleep 1
  p0=$(ticks "$pid"); x0=$(ticks "$xserver")
  sleep "$seconds"
  p1=$(ticks "$pid"); x1=$(ticks "$xserver")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  [ -n "$mover" ] && { kill "$mover" 2>/dev/null || true; wait "$mover" 2>/dev/null || true; }
  rm -rf "$home"
  awk -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v hz="$hz" -v s="$seconds" \
    'BEGIN { printf "%.2f %.2f\n", 100 * p / hz / s, 100 * x / hz / s }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

run() { # run NAME MOVE SETTINGS_JSON
  local name=$1 results=() i
  for ((i = 0; i < runs; i++)); do results+=("$(once "$2" "$3")"); done
  local all p x
  all=$(printf '%s\n' "${results[@]}")
  p=$(cut -d' ' -f1 <<<"$all" | median)
  x=$(cut -d' ' -f2 <<<"$all" | median)
  printf '%-42s program %5.2f %%   X server %5.2f %%   (runs: %s)\n' "$name" "$p" "$x" \
    "$(cut -d' ' -f1 <<<"$all" | paste -sd' ')"
}

base='"welcomed": true, "hubIntroduced": true, "loginOff": true'
run "nothing on, pointer at rest" no "{$base}"
run "spotlight, pointer at rest" no "{$base, \"spotlight\": true}"
run "ring + trail + spotlight, pointer circling" yes "{$base, \"pointer\": true, \"trail\": true, \"spotlight\": true}"
