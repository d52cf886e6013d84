#!/usr/bin/env bash
# The running program's pointer effects on the private X server: the overlay lets clicks through
# to the window below, and the ring and the spotlight are drawn at the pointer.
set -euo pipefail
brixol=$1
. "$(dirname "$0")/session.sh"
mkdir -p "$XDG_CONFIG_HOME/brixol"

cat >"$XDG_CONFIG_HOME/brixol/brixol.json" <<'JSON'
{"welcomed": true, "hubIntroduced": true, "pointer": true, "ring": true, "accent": "red",
 "spotlight": true, "dim": 0.5, "spotRadius": 100}
JSON

# A window below the overlay that logs the clicks it receives.
xev -geometry 300x300+100+100 -event button >"$home/xev.log" 2>/dev/null &
stops+=($!)
wait_for 50 xwininfo -name "Event Tester" >/dev/null 2>&1 || fail "xev did not start"

"$brixol" 2>"$home/brixol.log" &
pid=$!
overlay() { xwininfo -root -children | grep -q '"brixol": ("brixol" "brixol")  1920x1080'; }
wait_for 100 overlay || fail "no overlay window"
sleep 0.5

xdotool mousemove 250 250 click 1
wait_for 30 grep -q ButtonRelease "$home/xev.log" || fail "the click did not reach the window below the overlay"

xdotool mousemove 900 500
pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- | tail -n1 | grep -o '#[0-9A-F]\{6\}'; }
channel() { printf '%d' "0x${1:$2:2}"; }
# The ring and the spotlight follow the pointer a few frames later: look until they are drawn.
drawn() {
  ring=$(pixel 922 500)         # on the ring: radius 22 around the pointer
  hole=$(pixel 960 500)         # inside the spotlight's clear circle
  dimmed=$(pixel 1300 800)      # outside it
  background=$(pixel 5 1075)    # the root's grey, dimmed too
  [ "$(channel "$ring" 1)" -gt 180 ] && [ "$(channel "$ring" 3)" -lt 120 ] &&
    [ "$(channel "$hole" 1)" -gt "$(channel "$dimmed" 1)" ] && [ "$(channel "$dimmed" 1)" -lt 100 ]
}
wait_for 20 drawn || true
[ "$(channel "$ring" 1)" -gt 180 ] && [ "$(channel "$ring" 3)" -lt 120 ] || fail "no red ring at the pointer: $ring"
[ "$(channel "$hole" 1)" -gt "$(channel "$dimmed" 1)" ] || fail "the hole ($hole) is not lighter than the dim ($dimmed)"
[ "$(channel "$dimmed" 1)" -lt 100 ] || fail "the screen is not dimmed: $dimmed ($background)"
echo "effects test passed: ring $ring, hole $hole, dimmed $dimmed"
