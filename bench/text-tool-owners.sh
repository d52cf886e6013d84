#!/usr/bin/env bash
# The layout fix (Shift tapped twice) in the running program against hostile clipboard owners, on
# a private X server (scripts/xsession):
#   bench/text-tool-owners.sh [BUILD_DIR] [RUNS] [CASES...]
# For each owner (tests/x11/ClipboardOffer.cpp --owner=KIND; "none" is an owner that answers,
# xclip), a fresh program runs; the owner takes the clipboard, then Shift is tapped twice: the fix
# reads the owner's content for its snapshot, finds no window to copy from (the desktop has the
# focus) and gives the clipboard back. For 4 s from just before the taps the main
# thread is sampled by bench/main-stall.py (its wait for a CPU not counted).
# Printed per case, over RUNS (5) runs: the longest stall, as "median [min-max]".
# BRIXOL_PROGRAM names another build's program to measure (for a before and after); the helpers
# still come from BUILD_DIR.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-5}
shift $(($# > 2 ? 2 : $#))
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(none silent trickle)

. "$root/bench/session.sh" "$build" "$runs" "${cases[@]}"

program=${BRIXOL_PROGRAM:-$build/src/brixol}
offer=$build/tests/x11/box_clipboard_offer
keys=$build/tests/x11/x11_keys
shift_code=50
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

setxkbmap -layout us,ara # the fix converts between an English and an Arabic layout

embedded() { xwininfo -root -tree | grep -A6 '"panel": ("panel" "trayer")' | grep -q '"brixol"'; }
# wait_line FILE PATTERN: waits up to 10 s for a line of FILE to match.
wait_line() { for _ in $(seq 200); do grep -q "$2" "$1" 2>/dev/null && return 0; sleep 0.05; done; return 1; }

# once KIND: prints the longest stall in ms
once() {
  local kind=$1 home pid owner="" sampler
  home=$(fresh_home)
  QT_LOGGING_RULES="brixol.*=true" start_in "$home" "$program" 2>"$work/log"
  for _ in $(seq 300); do embedded && break; sleep 0.05; done
  sleep 1
  case $kind in
    none) printf 'answered' | xclip -selection clipboard -quiet 2>/dev/null & owner=$! ;;
    *) "$offer" --owner="$kind" >"$work/owner" & owner=$!; wait_line "$work/owner" '^owner' ;;
  esac
  sleep 4 # the box's own reading of the new owner is over
  "$root/bench/main-stall.py" "$pid" 4 >"$work/sample" &
  sampler=$!
  sleep 0.3
  # Each press long enough for the input poll to see it, within the double tap's time; a third,
  # as a busy machine may let the poll miss one (a third seen starts no second run).
  for _ in 1 2 3; do
    "$keys" down $shift_code
    sleep 0.1
    "$keys" up $shift_code
    sleep 0.1
  done
  wait "$sampler"
  kill "$owner" 2>/dev/null || true
  wait "$owner" 2>/dev/null || true
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -rf "$home"
  # A run in which the fix did not start measures nothing.
  grep -q "correct the layout" "$work/log" || { echo "the fix did not run:" >&2; tail -5 "$work/log" >&2; echo nan; return; }
  sed -n 's/.*\blongest_stall_less_cpu_wait_ms=\([0-9.]*\).*/\1/p' "$work/sample"
}

# stat VALUES...: "median [min-max] (runs measured)", the runs in which the fix did not start left out
stat() {
  printf '%s\n' "$@" | grep -v nan | sort -n |
    awk -v all=$# '{v[NR] = $1} END {printf "%s [%s-%s] (%d of %d runs)", v[int((NR + 1) / 2)], v[1], v[NR], NR, all}'
}

printf '%-9s %s\n' case "longest stall ms (Shift tapped twice)"
for kind in "${cases[@]}"; do
  stalls=()
  for _ in $(seq "$runs"); do stalls+=("$(once "$kind")"); done
  printf '%-9s %s\n' "$kind" "$(stat "${stalls[@]}")"
  echo "  each run: ${stalls[*]}"
done
