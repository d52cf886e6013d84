#!/usr/bin/env bash
# A burst of files landing in the screenshots folder while the program runs, on a private X
# server (scripts/xsession): how long its main thread stays away from the event loop (sampled
# from /proc every 2 ms by bench/main-stall.py), how long until it is quiet again, how much its
# resident memory grows, and what the box holds afterwards.
#   bench/shot-burst.sh [BUILD_DIR] [FILES] [RUNS]
# Two bursts: FILES junk files named *.png (not pictures at all), and FILES valid 1280x800 PNGs.
# Each is run RUNS times; one line per run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
files=${2:-1000}
runs=${3:-3}

. "$root/bench/session.sh" "$build" "$files" "$runs"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Decoded like any screenshot (1280x800 pixels), small on disk: a thousand copies stay cheap.
convert -size 1280x800 gradient:navy-orange "$work/picture.png"
printf 'not a picture at all' >"$work/junk.png"

run() { # run NAME SOURCE
  local name=$1 source=$2 home pid shots out entries
  home=$(fresh_home)
  mkdir -p "$home/Pictures/Screenshots"
  start_in "$home" "$build/src/brixol" 2>"${BRIXOL_BENCH_LOG:-/dev/null}"
  # Started: the box folder exists and the main thread has gone quiet.
  for _ in $(seq 200); do [ -d "$home/data/Brixol/Box" ] && break; sleep 0.05; done
  "$root/bench/main-stall.py" "$pid" 30 --settle 1.5 >/dev/null
  shots=$home/Pictures/Screenshots
  "$root/bench/main-stall.py" "$pid" 150 --settle 3 >"$home/stall" &
  local sampler=$!
  sleep 0.2
  # One process writes the whole burst, as a tool saving many files would.
  python3 - "$source" "$shots" "$files" <<'PY'
import shutil, sys
src, dst, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = open(src, "rb").read()
for i in range(n):
    with open(f"{dst}/Screenshot {i:04d}.png", "wb") as f:
        f.write(data)
PY
  wait "$sampler"
  out=$(cat "$home/stall")
  entries=$(jq length "$home/data/Brixol/Box/index.json" 2>/dev/null || echo 0)
  kill "$pid"; wait "$pid" 2>/dev/null || true
  rm -rf "$home"
  printf '%-28s %s box_entries=%s\n' "$name" "$out" "$entries"
}

for _ in $(seq "$runs"); do run "$files junk *.png" "$work/junk.png"; done
for _ in $(seq "$runs"); do run "$files valid 1280x800 PNGs" "$work/picture.png"; done
