#!/usr/bin/env bash
# The keystroke display in the running program on a private X server (scripts/xsession), read
# from the screen as the audience sees it, with "every key" on and another program's window in
# front:
#   bench/keys-burst.sh [BUILD_DIR] [RUNS] [SOAK_SECONDS]
# 1. RUNS bursts (3) of 20 keys a second for 10 s. Each reads the capsule's frame at every whole
#    second (a key must be on the screen, a different one from the second before), the program's
#    CPU share while the keys come, and how long after the last key the frame is empty.
# 2. One burst whose frame is read over and over: the keys whose lettering reached the screen
#    before the next key, and the latency from the key going down to its lettering on the screen.
# 3. A typing soak of SOAK_SECONDS (60) at 10 keys a second: a key on the screen in every 1-s
#    reading; the program's CPU share; its resident memory before, at the last key and once the
#    capsule has gone.
# Each figure of several runs is given as the median and the spread (lowest-highest).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-3}
soak=${3:-60}

. "$root/bench/session.sh" "$build" "$runs" "$soak"

screen=$build/tests/x11/x11_key_screen
[ -x "$screen" ] || { echo "build the x11_key_screen target first"; exit 1; }
home=$(fresh_home '{"welcomed": true, "hubIntroduced": true, "loginOff": true, "keys": true, "keysAll": true}')
pid=""
term=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$term" ] && kill "$term" 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT
xev -geometry 300x300+100+100 >/dev/null 2>&1 &
term=$!
QT_LOGGING_RULES="brixol.keys.info=true" start_in "$home" "$build/src/brixol" 2>"$home/log"
for _ in $(seq 150); do grep -q "key monitor installed" "$home/log" && break; sleep 0.1; done
win=$(xdotool search --name '^Event Tester$' | head -n1 || true)
[ -n "$win" ] && xdotool windowactivate "$win" >/dev/null 2>&1 || true
for _ in $(seq 50); do [ "$(xdotool getwindowfocus)" = "$win" ] && break; sleep 0.1; done
xdotool mousemove 960 540
read -r width height < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')
frame=("$((width / 2 - 450))" "$((height - 70 - 160))" 900 160)

# The readings of one run: how many showed a key, how many differed from the one before.
shown_keys() {
  awk '$1 == "shot" { n++; if ($4 >= 1500 && $8 >= 20) k++; if (n > 1 && $10 != last) d++; last = $10 }
       END { printf "%d of %d readings showed a key, %d of %d differed from the one before", k, n, d, n - 1 }' "$1"
}
field() { awk -v f="$2" '$1 == f { print $2 }' "$1"; }
# Median and spread of the numbers on standard input.
summary() { sort -g | awk '{ v[++n] = $1 } END { if (n) printf "median %s (%s-%s, %d runs)", v[int((n + 1) / 2)], v[1], v[n], n }'; }

: >"$home/cpu"
: >"$home/empty"
for run in $(seq "$runs"); do
  "$screen" "${frame[@]}" 20 10 --pid "$pid" >"$home/run$run"
  field "$home/run$run" cpu >>"$home/cpu"
  field "$home/run$run" empty >>"$home/empty"
  echo "burst $run: $(shown_keys "$home/run$run"), CPU $(field "$home/run$run" cpu) %, empty $(field "$home/run$run" empty) s after the last key"
done
echo "burst, 20 keys a second for 10 s: CPU $(summary <"$home/cpu") % of a core; frame empty after the last key: $(summary <"$home/empty") s"

"$screen" "${frame[@]}" 20 10 --watch >"$home/watch"
drawn=$(grep -c ' drawn ' "$home/watch" || true)
judged=$(grep -c '^key ' "$home/watch" || true)
late=$(grep -c ' late ' "$home/watch" || true)
echo "on the screen before the next key: $drawn of $judged keys after the capsule's first second ($late later)"
echo "key-to-screen latency: $(awk '$3 == "drawn" { print $4 }' "$home/watch" | sort -g |
  awk '{ v[++n] = $1 } END { if (n) printf "median %.1f ms, 95th percentile %.1f ms, worst %.1f ms", v[int((n + 1) / 2)], v[int((n * 95 + 99) / 100)], v[n] }')"

rss0=$(rss "$pid")
"$screen" "${frame[@]}" 10 "$soak" --pid "$pid" >"$home/soak"
rss1=$(field "$home/soak" rss)
rss2=$(rss "$pid")
echo "soak, 10 keys a second for $soak s: $(shown_keys "$home/soak"), CPU $(field "$home/soak" cpu) % of a core"
echo "resident memory: before $rss0 MiB, at the last key $rss1 MiB, once the capsule had gone $rss2 MiB"
kill "$term" 2>/dev/null || true
