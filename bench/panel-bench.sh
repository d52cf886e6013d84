#!/usr/bin/env bash
# The settings popover of the running program on a private 1920 × 1080 X server (scripts/xsession),
# measured along the user's path:
#   bench/panel-bench.sh [BUILD_DIR] [SECONDS]
# 1. tray click → the popover's first complete frame on screen (the click's sending time against
#    the program's own record of that frame, both on the wall clock), over several openings;
# 2. frame times of the software renderer while the tabs change (every frame of each transition);
# 3. the program's processor share with the popover open and nothing moving, over SECONDS (and,
#    first, with it closed, for comparison).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
seconds=${2:-10}

. "$root/bench/session.sh" "$build" "$seconds"

home=$(mktemp -d)
pid=""
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null || true; rm -rf "$home"; }
trap cleanup EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/run
mkdir -m 0700 -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/brixol"
echo '{"welcomed": true, "hubIntroduced": true, "loginOff": true}' >"$XDG_CONFIG_HOME/brixol/brixol.json"
log=$home/log
QT_LOGGING_RULES="qt.scenegraph.time.renderloop=true;brixol.panel.timing.info=true" "$build/src/brixol" 2>"$log" &
pid=$!

wait_for() { local n=$1; shift; for _ in $(seq "$n"); do "$@" && return 0; sleep 0.1; done; return 1; }
icon_line() { xwininfo -root -tree | grep -A6 '"panel": ("panel" "trayer")' | grep '"brixol"'; }
wait_for 100 icon_line >/dev/null || { echo "no tray icon"; exit 1; }
read -r w h x y < <(icon_line | sed -E 's/.* ([0-9]+)x([0-9]+)\+-?[0-9]+\+-?[0-9]+ +\+(-?[0-9]+)\+(-?[0-9]+).*/\1 \2 \3 \4/')
cx=$((x + w / 2)); cy=$((y + h / 2))
shown() { xdotool search --onlyvisible --name '^brixol panel$' >/dev/null 2>&1; }
share() { awk -v p="$1" -v hz="$hz" -v s="$seconds" -v what="$2" 'BEGIN { printf "%s: %.2f %% of a core over %d s\n", what, 100 * p / hz / s, s }'; }

# 0. The program at rest with the popover closed, for comparison with 3.
xdotool mousemove 200 900
sleep 2
p0=$(ticks "$pid")
sleep "$seconds"
p1=$(ticks "$pid")
share $((p1 - p0)) "popover closed, idle"

# 1. Opening.
opens=()
for _ in 1 2 3 4 5 6; do
  xdotool mousemove "$cx" "$cy"
  sleep 0.3
  before=$(grep -c 'first frame at' "$log" || true)
  t0=$(date +%s%6N)
  xdotool click 1
  wait_for 50 bash -c "[ \$(grep -c 'first frame at' '$log') -gt $before ]" || { echo "no frame"; exit 1; }
  t1=$(grep 'first frame at' "$log" | tail -n1 | grep -o '[0-9]\{10,\}')
  opens+=($(((t1 - t0) / 1000)))
  sleep 0.5
  xdotool click 1 # closes it again
  wait_for 30 bash -c '! xdotool search --onlyvisible --name "^brixol panel$" >/dev/null 2>&1'
  sleep 0.3
done
echo "tray click to first frame (ms): ${opens[*]}"

# 2. Tab changes, with the popover open.
xdotool mousemove "$cx" "$cy" sleep 0.2 click 1
wait_for 50 shown
sleep 1
win=$(xdotool search --onlyvisible --name '^brixol panel$' | head -n1)
eval "$(xdotool getwindowgeometry --shell "$win")"
frames() { # frames FROM_LINE LABEL: the render times logged since FROM_LINE
  tail -n +"$(($1 + 1))" "$log" | grep -o 'renderloop in [0-9]*ms' | grep -o '[0-9]*' | sort -n |
    awk -v label="$2" '{ n++; s += $1; a[n] = $1 }
         END { printf "%s: %d frames, mean %.1f ms, median %d ms, 95th %d ms, max %d ms\n",
               label, n, s / n, a[int((n + 1) / 2)], a[int(n * 0.95 + 0.5)], a[n] }'
}
# The first round shows each page for the first time; the later ones are what a user sees
# after that.
for round in first later later; do
  mark=$(wc -l <"$log")
  for t in 260 171 94 343; do
    xdotool mousemove $((X + t)) $((Y + 217)) click 1
    sleep 0.8
  done
  frames "$mark" "tab changes, $round round"
  [ -n "${BRIXOL_BENCH_FRAMES:-}" ] && tail -n +"$((mark + 1))" "$log" | grep -o 'renderloop in [0-9]*ms.*' | tr '\n' ' ' && echo
done

# 3. Open and still.
xdotool mousemove 200 900
sleep 2
p0=$(ticks "$pid")
sleep "$seconds"
p1=$(ticks "$pid")
shown || { echo "the popover closed during the idle measure"; exit 1; }
share $((p1 - p0)) "popover open, idle"
