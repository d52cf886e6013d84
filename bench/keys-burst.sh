#!/usr/bin/env bash
# The keystroke display under a typing burst, on the running program on a private X server
# (scripts/xsession):
#   bench/keys-burst.sh [BUILD_DIR] [KEYS_PER_SECOND] [SECONDS] [HOLD_MS]
# Types KEYS_PER_SECOND keys a second for SECONDS through XTest (20, 10 and 25 ms by default),
# each a different letter, with every key shown. Prints the program's CPU share during the burst,
# how many keys a frame drew, the key-to-frame latency (median, 95th percentile, worst) and the
# resident memory before the burst, right after it, once the capsule has gone, and once the
# capsule of a second, identical burst has gone.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
rate=${2:-20}
seconds=${3:-10}
hold=${4:-25}

. "$root/bench/session.sh" "$build" "$rate" "$seconds" "$hold"

home=$(mktemp -d)
pid=""
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$home"; }
trap cleanup EXIT
mkdir -p "$home/config/brixol" "$home/run"
chmod 700 "$home/run"
echo '{"welcomed": true, "hubIntroduced": true, "loginOff": true, "keys": true, "keysAll": true}' \
  >"$home/config/brixol/brixol.json"
# A window of another program has the focus, as when presenting.
xev -geometry 300x300+100+100 >/dev/null 2>&1 &
term=$!
HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/run \
  QT_LOGGING_RULES="brixol.keys.frames.debug=true" "$build/src/brixol" 2>"$home/log" &
pid=$!
sleep 3
win=$(xdotool search --name '^Event Tester$' | head -n1 || true)
[ -n "$win" ] && xdotool windowactivate "$win" >/dev/null 2>&1 || true
xdotool mousemove 960 540
sleep 1

rss0=$(rss "$pid")
p0=$(ticks "$pid")
"$build/bench/key_burst" "$rate" "$seconds" "$hold" >"$home/presses"
p1=$(ticks "$pid")
rss1=$(rss "$pid")
sleep 5 # the capsule fades 1.8 s after the last key and leaves
rss2=$(rss "$pid")
# The same burst again: what the first one left behind that a second one adds to is kept for
# good; what it does not add to is the caches of the glyphs and pictures the first one drew.
"$build/bench/key_burst" "$rate" "$seconds" "$hold" >/dev/null
sleep 5
rss3=$(rss "$pid")
kill "$term" 2>/dev/null || true

grep -o 'frame [0-9]* [0-9]*' "$home/log" >"$home/frames" || true
# A key is drawn when a frame shows exactly it; its latency runs to the first frame showing it or
# a later key.
awk 'FNR == NR { sent[$2] = $3; keys = $2; next }
  { frame[++n] = $2; at[n] = $3 }
  END {
    j = 1
    for (i = 1; i <= keys; i++) {
      while (j <= n && frame[j] < i) j++
      if (j > n) break
      printf "%s %.2f\n", (frame[j] == i ? "drawn" : "skipped"), (at[j] - sent[i]) / 1e6
    }
  }' "$home/presses" "$home/frames" >"$home/latency"
typed=$(wc -l <"$home/presses")
drawn=$(grep -c '^drawn' "$home/latency" || true)
sort -n -k2 "$home/latency" | awk '{ print $2 }' >"$home/sorted"
m=$(wc -l <"$home/sorted")
pick() { [ "$m" -gt 0 ] && sed -n "$1p" "$home/sorted" || echo "-"; }
echo "keys typed $typed, drawn $drawn"
awk -v p=$((p1 - p0)) -v hz="$hz" -v s="$seconds" 'BEGIN { printf "program CPU during the burst %.1f %% of a core\n", 100 * p / hz / s }'
echo "key-to-frame latency: median $(pick $(((m + 1) / 2))) ms, 95th percentile $(pick $(((m * 95 + 99) / 100))) ms, worst $(pick "$m") ms"
echo "resident memory: before $rss0 MiB, right after the burst $rss1 MiB, 5 s later $rss2 MiB, 5 s after a second burst $rss3 MiB"
