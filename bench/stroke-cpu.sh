#!/usr/bin/env bash
# CPU share of the program, of the X server and of the compositor while one long stroke is drawn,
# beside gromit-mpx drawing the same stroke, on a private X server (scripts/xsession):
#   bench/stroke-cpu.sh [BUILD_DIR] [SECONDS] [RUNS]
# The stroke: button 1 held while the pointer loops round circles 120 times a second, travelling
# across the screen (bench/pointer_circle --stroke), for SECONDS (10 by default). Brixol enters
# drawing mode as a user does (Ctrl held alone opens the hub, then D); gromit-mpx through its own
# `--toggle`. Each program is measured RUNS times (3 by default), alternating, each time fresh;
# the medians and every run are printed. A run counts only when a screenshot taken while the
# stroke is drawn shows the ink (pixels changed against one taken before it). Set STROKE_SHOTS to
# a folder to keep those screenshots. Set STROKE_BASELINE to another build folder to measure its
# program too, in the same turns (an older build, to compare a change in the same conditions).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
seconds=${2:-10}
runs=${3:-3}

. "$root/bench/session.sh" "$build" "$seconds" "$runs"

# The compositor of this script's own session; others may run beside it.
compositor=$(pgrep -P "$PPID" -x picom | head -n1 || true)
[ -n "$compositor" ] || compositor=$xserver # no compositor found: its column repeats the server
shots=${STROKE_SHOTS:-}
[ -n "$shots" ] && mkdir -p "$shots"

gromit=$(command -v gromit-mpx || true)
if [ -z "$gromit" ]; then
  echo "stroke-cpu: gromit-mpx is not installed (apt-get install gromit-mpx); measuring Brixol alone" >&2
fi

# Pixels that differ between two screenshots, beyond a little noise.
changed() {
  local n
  n=$(compare -metric AE -fuzz 8% "$1" "$2" null: 2>&1 >/dev/null || true)
  awk -v n="$n" 'BEGIN { print int(n) }'
}

# Ink is drawn when at least this many pixels changed: a tenth of what the stroke covers in its
# first seconds.
minInk=2000

once() { # once brixol|baseline|gromit RUN: prints "program% xserver% compositor% inkPixels"
  local who=$1 run=$2 home pid mover p0 x0 c0 p1 x1 c1 ink program=$build/src/brixol
  [ "$who" = baseline ] && program=$baseline/src/brixol
  home=$(mktemp -d)
  mkdir -p "$home/config/brixol" "$home/run"
  chmod 700 "$home/run"
  local env=(env HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data"
    XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/run")
  xdotool mousemove 960 540
  if [ "$who" != gromit ]; then
    echo '{"welcomed": true, "hubIntroduced": true, "loginOff": true}' >"$home/config/brixol/brixol.json"
    QT_LOGGING_RULES="brixol.gestures.info=true;brixol.hub.debug=true;brixol.shell.info=true" \
      "${env[@]}" "$program" 2>"$home/log" &
    pid=$!
    sleep 2
    # Ctrl held alone opens the hub; its D starts drawing.
    xdotool keydown Control_L
    sleep 0.8
    xdotool keyup Control_L
    sleep 0.6
    xdotool key d
  else
    printf '[General]\nShowIntroOnStartup=false\n' >"$home/config/gromit-mpx.ini"
    "${env[@]}" "$gromit" >"$home/log" 2>&1 &
    pid=$!
    sleep 2
    "${env[@]}" "$gromit" --toggle >>"$home/log" 2>&1
  fi
  sleep 1
  import -window root "$home/before.png"
  # The stroke lasts a second longer than the window measured on either side.
  "$build/bench/pointer_circle" "$((seconds + 2))" 250 --stroke &
  mover=$!
  sleep 1
  p0=$(ticks "$pid"); x0=$(ticks "$xserver"); c0=$(ticks "$compositor")
  sleep "$seconds"
  p1=$(ticks "$pid"); x1=$(ticks "$xserver"); c1=$(ticks "$compositor")
  import -window root "$home/during.png"
  wait "$mover" || true
  ink=$(changed "$home/before.png" "$home/during.png")
  [ -n "$shots" ] && cp "$home/during.png" "$shots/$who-$run.png"
  kill "$pid"; wait "$pid" 2>/dev/null || true
  if [ "${ink:-0}" -lt "$minInk" ]; then
    echo "stroke-cpu: $who drew no ink in run $run ($ink pixels changed); its log:" >&2
    cat "$home/log" >&2
  fi
  rm -rf "$home"
  awk -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v c=$((c1 - c0)) -v hz="$hz" -v s="$seconds" -v ink="$ink" \
    'BEGIN { printf "%.2f %.2f %.2f %d\n", 100 * p / hz / s, 100 * x / hz / s, 100 * c / hz / s, ink }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

report() { # report NAME RESULTS...
  local name=$1 all
  shift
  all=$(printf '%s\n' "$@" | awk -v min="$minInk" '$4 >= min')
  if [ -z "$all" ]; then
    printf '%-12s no run drew ink\n' "$name"
    return
  fi
  col() { cut -d' ' -f"$1" <<<"$all"; }
  printf '%-12s program %5.2f %%   X server %5.2f %%   compositor %5.2f %%   (%d of %d runs drew ink)\n' "$name" \
    "$(col 1 | median)" "$(col 2 | median)" "$(col 3 | median)" "$(wc -l <<<"$all")" "$#"
  printf '%-12s   runs: program %s | X server %s | compositor %s | ink pixels %s\n' "" \
    "$(col 1 | paste -sd' ')" "$(col 2 | paste -sd' ')" "$(col 3 | paste -sd' ')" "$(col 4 | paste -sd' ')"
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
baseline=${STROKE_BASELINE:-}
brixol=() others=() baselines=()
for ((i = 1; i <= runs; i++)); do
  brixol+=("$(once brixol "$i")")
  [ -n "$baseline" ] && baselines+=("$(once baseline "$i")")
  [ -n "$gromit" ] && others+=("$(once gromit "$i")")
done
echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"
echo "one long stroke, ${seconds} s, pointer at 120 Hz (median of $runs runs, % of one core):"
report Brixol "${brixol[@]}"
[ -n "$baseline" ] && report baseline "${baselines[@]}"
[ -n "$gromit" ] && report gromit-mpx "${others[@]}"
exit 0
