#!/usr/bin/env bash
# Time from SIGTERM to the end of the program, at a random moment of its first two seconds
# (start-up included), on a private X server (scripts/xsession) with `stress -c LOAD` running.
#   bench/sigterm-latency.sh [BUILD_DIR] [RUNS] [LOAD]
# One line per run, then the median, the spread and how many took over a second.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-20}
load=${3:-10}

. "$root/bench/session.sh" "$build" "$runs" "$load"

stress -c "$load" >/dev/null 2>&1 &
stresser=$!
trap 'kill "$stresser" 2>/dev/null || true' EXIT
sleep 1

times=()
for i in $(seq "$runs"); do
  home=$(fresh_home)
  start_in "$home" "$build/src/brixol" 2>"${BRIXOL_BENCH_LOG:-/dev/null}"
  delay=$(awk -v s="$RANDOM" 'BEGIN { srand(s); printf "%.3f", rand() * 2 }')
  sleep "$delay"
  t0=$(date +%s%N)
  kill -TERM "$pid"
  # Ended: the process is gone (a zombie still answers kill -0, so ask wait).
  wait "$pid" 2>/dev/null || true
  t1=$(date +%s%N)
  ms=$(((t1 - t0) / 1000000))
  times+=("$ms")
  printf 'run %2d  signal at %ss  ended after %5d ms\n' "$i" "$delay" "$ms"
  rm -rf "$home"
done
printf '%s\n' "${times[@]}" | sort -n | awk -v load="$load" '
  { v[NR] = $1; if ($1 > 1000) over++ }
  END { printf "SIGTERM to exit at load %d: median %d ms, min %d, max %d, over 1 s: %d of %d\n",
        load, (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[1], v[NR], over, NR }'
