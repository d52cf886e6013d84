#!/usr/bin/env bash
# The program with a long stored teleprompter script, on a private X server (scripts/xsession):
#   bench/prompter-start.sh [BUILD_DIR] [RUNS] [PARTS] [SCRIPTS]
#   (PARTS: "start typing" by default; SCRIPTS: the starts to time, all four by default)
# 1. Start to tray: from the program's start until trayer has embedded its icon, with no script,
#    900 KB of prose, one line of 100,000 letters without a space, and a million characters of
#    prose (the longest script the store keeps), as wall time and as the processor time the
#    program used until then (which a busy machine disturbs less). A start that takes 30 s is cut
#    off.
# 2. Typing into a script of 990,000 characters: the editor is opened and 30 letters are typed,
#    at 5 a second and at 20 a second; the longest time the main thread stayed away from its
#    event loop (bench/main-stall.py, sampled every 2 ms), the same less its wait for a CPU, and
#    the main thread's processor time per letter. The letters are then looked for in the saved
#    script.
# Median and range over RUNS (3 by default), each from a fresh home folder. BRIXOL_PROGRAM names
# another build's program to measure (for a before and after).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-3}
parts=${3:-start typing}
scripts=${4:-none prose900k line100k prose1m}

. "$root/bench/session.sh" "$build" "$runs" "$parts" "$scripts"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The scripts: lines of Arabic prose, cut to a length in characters; one line without spaces.
prose() { # prose CHARACTERS
  awk -v n="$1" 'BEGIN {
    split("الحمد لله الذي علّم بالقلم علّم الإنسان ما لم يعلم ثم قال", w, " ")
    line = ""; out = ""
    for (i = 0; length(out) < n; i++) {
      line = line w[i % 12 + 1] " "
      if (i % 12 == 11) { out = out line "\n"; line = "" }
    }
    printf "%s", substr(out, 1, n)
  }'
}
printf '' >"$work/none.txt"
prose 900000 >"$work/prose900k.txt"
awk 'BEGIN { s = "ب"; for (i = 0; i < 16; i++) s = s s; printf "%s", substr(s, 1, 100000) }' >"$work/line100k.txt"
# mawk counts bytes: these are cut to characters. The typing goes into a script just short of
# the longest, with room for the letters (in a full one each letter is cut off again).
characters() { # characters COUNT
  python3 -c '
import sys
words = "الحمد لله الذي علّم بالقلم علّم الإنسان ما لم يعلم ثم قال".split()
line = " ".join(words) + " \n"
n = int(sys.argv[1])
sys.stdout.write((line * (n // len(line) + 1))[:n])' "$1"
}
characters 1000000 >"$work/prose1m.txt"
characters 990000 >"$work/prose990k.txt"

embedded() { xwininfo -root -tree | grep -A6 '"panel": ("panel" "trayer")' | grep -q '"brixol"'; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# A fresh home whose settings hold the script, as a user who pasted it would have them.
home_with() { # home_with SCRIPT_FILE [EXTRA_JSON]
  local home
  home=$(mktemp -d -p "$work")
  mkdir -p "$home/config/brixol" "$home/run" "$home/data"
  chmod 700 "$home/run"
  # A script past the settings file's own limit (1 MiB) could only have been stored in a file of
  # its own.
  if [ "$(stat -c %s "$1")" -lt 1000000 ]; then
    jq -n --rawfile t "$1" --argjson extra "${2:-{\}}" \
      '{welcomed: true, hubIntroduced: true, loginOff: true, prompterText: $t} + $extra' \
      >"$home/config/brixol/brixol.json"
  else
    jq -n --argjson extra "${2:-{\}}" '{welcomed: true, hubIntroduced: true, loginOff: true} + $extra' \
      >"$home/config/brixol/brixol.json"
    cp "$1" "$home/config/brixol/prompter-script.txt"
  fi
  echo "$home"
}

program=${BRIXOL_PROGRAM:-$build/src/brixol}
launch() { # launch HOME
  HOME=$1 XDG_CONFIG_HOME=$1/config XDG_DATA_HOME=$1/data XDG_RUNTIME_DIR=$1/run \
    "$program" 2>>"$work/log" &
  pid=$!
}

finish() {
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# median and range of the numbers on stdin
summary() { sort -n | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
  printf "median %6.0f ms   range %6.0f - %6.0f ms", m, v[1], v[NR] }'; }

starts=none
case $parts in *start*) starts=$scripts ;; *) starts="" ;; esac
[ -n "$starts" ] && echo "start to tray ($runs runs each): wall time, and the program's processor time until then"
for name in $starts; do
  : >"$work/times"
  : >"$work/cpu"
  for run in $(seq "$runs"); do
    home=$(home_with "$work/$name.txt")
    # Every other run starts a second time in the same home: the script already in its own file.
    if [ $((run % 2)) -eq 0 ]; then launch "$home"; for _ in $(seq 300); do embedded && break; sleep 0.1; done; finish; fi
    t0=$(now_ms)
    launch "$home"
    t=30000
    while [ $(($(now_ms) - t0)) -lt 30000 ]; do
      if embedded; then t=$(($(now_ms) - t0)); break; fi
      sleep 0.02
    done
    echo "$t" >>"$work/times"
    echo $(($(ticks "$pid") * 1000 / hz)) >>"$work/cpu"
    finish
  done
  printf '  %-10s wall %s\n  %-10s cpu  %s\n' "$name" "$(summary <"$work/times")" "" "$(summary <"$work/cpu")"
done

case $parts in *typing*) ;; *) exit 0 ;; esac
echo "typing into a script of 990,000 characters ($runs runs a rate, load $(cut -d' ' -f1-3 /proc/loadavg))"
for delay in 200 50; do
  : >"$work/stalls"
  : >"$work/queueless"
  : >"$work/cpu"
  lost=0
  for _ in $(seq "$runs"); do
    home=$(home_with "$work/prose990k.txt" '{"debugShow": "prompter"}')
    launch "$home"
    if ! open_prompter_editor 160; then echo 30000 >>"$work/stalls"; finish; continue; fi
    sleep 1
    # The reader lays out the whole script between events meanwhile: typing starts once that is
    # done (the main thread quiet for a second), so that the stalls are the keys' own.
    "$root/bench/main-stall.py" "$pid" 120 --settle 1 >/dev/null
    "$root/bench/main-stall.py" "$pid" $((30 * delay / 1000 + 2)) >"$work/stall" &
    sampler=$!
    sleep 0.5
    xdotool type --delay "$delay" abcdefghijklmnopqrstuvwxyzabcd
    wait "$sampler"
    "$root/bench/main-stall.py" "$pid" 60 --settle 1 >/dev/null # every letter taken
    sed -n 's/^longest_stall_ms=\([0-9]*\).*/\1/p' "$work/stall" >>"$work/stalls"
    sed -n 's/.*longest_stall_less_cpu_wait_ms=\([0-9]*\).*/\1/p' "$work/stall" >>"$work/queueless"
    sed -n 's/.*main_cpu_s=\([0-9.]*\).*/\1/p' "$work/stall" | awk '{ printf "%.1f\n", $1 * 1000 / 30 }' >>"$work/cpu"
    finish
    grep -q abcdefghijklmnopqrstuvwxyzabcd "$home/config/brixol/prompter-script.txt" || lost=$((lost + 1))
  done
  printf '  %2d keys/s  longest stall %s\n             less its wait for a CPU %s\n             main-thread CPU a key %s\n' \
    $((1000 / delay)) "$(summary <"$work/stalls")" "$(summary <"$work/queueless")" "$(summary <"$work/cpu")"
  [ "$lost" -eq 0 ] || echo "             $lost runs did not save every letter typed"
done
