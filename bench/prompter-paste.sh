#!/usr/bin/env bash
# Pasting into the teleprompter's editor while the selection's owner never answers, on a private
# X server (scripts/xsession):
#   bench/prompter-paste.sh [BUILD_DIR] [RUNS] [CASES...]   (CASES: ctrl-v middle)
# A fresh program opens the teleprompter, the pencil opens the editor and a click puts the caret
# in the text. Then an owner that answers no request (tests/x11/ClipboardOffer.cpp
# --owner=silent) takes the CLIPBOARD (ctrl-v: Ctrl+V is typed) or PRIMARY (middle: the middle
# button is pressed on the text), and for 8 s the main thread is sampled every 2 ms by
# bench/main-stall.py. Printed per case over RUNS (3) runs: the longest stall, and the longest
# with its wait for a CPU taken out, as "median [min-max]".
# BRIXOL_PROGRAM names another build's program to measure (for a before and after); the helper
# still comes from BUILD_DIR.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-3}
shift $(($# > 2 ? 2 : $#))
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(ctrl-v middle)

. "$root/bench/session.sh" "$build" "$runs" "${cases[@]}"

program=${BRIXOL_PROGRAM:-$build/src/brixol}
offer=$build/tests/x11/box_clipboard_offer
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

figure() { sed -n "s/.*\b$1=\([0-9.]*\).*/\1/p" "$work/sample"; }
summary() { sort -n | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
  printf "%.0f [%.0f-%.0f] ms", m, v[1], v[NR] }'; }

# once CASE: prints "stall-ms stall-without-cpu-wait-ms"
once() {
  local kind=$1 home pid owner sampler
  home=$(fresh_home '{"welcomed": true, "hubIntroduced": true, "loginOff": true, "prompterText": "أول سطر في النص", "debugShow": "prompter"}')
  start_in "$home" "$program" 2>/dev/null
  open_prompter_editor 90
  sleep 0.5
  local selection=()
  [ "$kind" = middle ] && selection=(--primary)
  exec {out}< <("$offer" --owner=silent "${selection[@]}")
  owner=$!
  read -r -t 10 _ <&"$out" || true
  "$root/bench/main-stall.py" "$pid" 8 >"$work/sample" &
  sampler=$!
  sleep 0.5
  case $kind in
    ctrl-v) xdotool key ctrl+v ;;
    middle) xdotool click 2 ;;
  esac
  wait "$sampler"
  kill "$owner" 2>/dev/null || true
  exec {out}<&-
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -rf "$home"
  echo "$(figure longest_stall_ms) $(figure longest_stall_less_cpu_wait_ms)"
}

echo "main-thread stall on a paste against an owner that never answers ($runs runs, load $(cut -d' ' -f1-3 /proc/loadavg))"
for kind in "${cases[@]}"; do
  : >"$work/runs"
  for _ in $(seq "$runs"); do once "$kind" >>"$work/runs"; done
  printf '  %-7s stall %s   less its wait for a CPU %s\n' "$kind" \
    "$(cut -d' ' -f1 "$work/runs" | summary)" "$(cut -d' ' -f2 "$work/runs" | summary)"
done
