#!/usr/bin/env bash
# CPU share of the program and of the X server while the teleprompter plays a 5,000-word Arabic
# script at 60 Hz (software renderer), measured from /proc on a private X server
# (scripts/xsession):
#   bench/prompter-cpu.sh [BUILD_DIR] [SECONDS]
# Beside it, the same teleprompter open and paused.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
seconds=${2:-10}

. "$root/bench/session.sh" "$build" "$seconds"

# 5,000 words of Arabic, in lines of ten.
words=(الحمد لله الذي علّم بالقلم علّم الإنسان ما لم يعلم ثم)
script=""
for i in $(seq 0 4999); do
  script+="${words[i % 10]}"
  if [ $((i % 10)) -eq 9 ]; then script+=$'\n'; else script+=" "; fi
done

run() { # run NAME PLAY
  local name=$1 play=$2 home pid p0 x0 p1 x1
  home=$(mktemp -d)
  mkdir -p "$home/config/brixol" "$home/run"
  chmod 700 "$home/run"
  jq -n --arg t "$script" '{welcomed: true, hubIntroduced: true, loginOff: true, debugShow: "prompter",
    prompterText: $t, prompterSpeed: 40}' >"$home/config/brixol/brixol.json"
  HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/run \
    "$build/src/brixol" 2>"${BRIXOL_BENCH_LOG:-/dev/null}" &
  pid=$!
  for _ in $(seq 100); do xdotool search --onlyvisible --name '^brixol prompter$' >/dev/null 2>&1 && break; sleep 0.1; done
  sleep 1
  xdotool mousemove 100 1000 # away from the card, so its bar fades as it plays
  [ "$play" = yes ] && xdotool key space
  sleep 1
  p0=$(ticks "$pid"); x0=$(ticks "$xserver")
  sleep "$seconds"
  p1=$(ticks "$pid"); x1=$(ticks "$xserver")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  rm -rf "$home"
  awk -v n="$name" -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v hz="$hz" -v s="$seconds" \
    'BEGIN { printf "%-40s program %5.1f %%   X server %5.1f %%\n", n, 100 * p / hz / s, 100 * x / hz / s }'
}

run "teleprompter playing 5,000 words" yes
run "teleprompter open, paused" no
