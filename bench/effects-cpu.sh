#!/usr/bin/env bash
# CPU share of the program and of the X server while the pointer effects run, measured from
# /proc over a window of seconds, on a private X server (scripts/xsession):
#   bench/effects-cpu.sh [BUILD_DIR] [SECONDS]
# Three runs: ring + trail + spotlight with the pointer moving; the same with the pointer at rest
# and the spotlight shown.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
seconds=${2:-10}

if [ -z "${BRIXOL_IN_XSESSION:-}" ]; then
  BRIXOL_IN_XSESSION=1 exec "$root/scripts/xsession" "$0" "$build" "$seconds"
fi

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
xserver=$(pgrep -n -x Xvfb)

run() { # run NAME MOVE SETTINGS_JSON
  local name=$1 move=$2 settings=$3 home pid p0 x0 p1 x1
  home=$(mktemp -d)
  mkdir -p "$home/config/brixol" "$home/run"
  chmod 700 "$home/run"
  echo "$settings" >"$home/config/brixol/brixol.json"
  HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/run \
    "$build/src/brixol" 2>/dev/null &
  pid=$!
  sleep 2
  xdotool mousemove 960 540
  if [ "$move" = yes ]; then "$build/bench/pointer_circle" "$((seconds + 2))" & fi
  sleep 1
  p0=$(ticks "$pid"); x0=$(ticks "$xserver")
  sleep "$seconds"
  p1=$(ticks "$pid"); x1=$(ticks "$xserver")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$home"
  awk -v n="$name" -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v hz="$hz" -v s="$seconds" \
    'BEGIN { printf "%-40s program %5.1f %%   X server %5.1f %%\n", n, 100 * p / hz / s, 100 * x / hz / s }'
}

base='"welcomed": true, "hubIntroduced": true'
run "ring + trail + spotlight, pointer moving" yes "{$base, \"pointer\": true, \"trail\": true, \"spotlight\": true}"
run "spotlight, pointer at rest" no "{$base, \"spotlight\": true}"
[ -n "${BRIXOL_BASELINE:-}" ] && run "nothing on, pointer at rest" no "{$base}"
