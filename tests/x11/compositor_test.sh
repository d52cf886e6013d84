#!/usr/bin/env bash
# The running program when the compositing manager stops and starts again, on an X server of the
# test's own (the session's manager is not the test's to stop): the overlays go at once, so the
# screen shows the desktop, an alert says why, and the halo is back once a manager runs again.
# Each round stops the manager another way: asked to end, and killed.
set -euo pipefail
brixol=$1
screen_wait=$2 # x11_screen_wait
. "$(dirname "$0")/session.sh"

dir=$(mktemp -d)
undo+=("rm -rf '$dir'")
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp +extension COMPOSITE +extension RANDR \
  3>"$dir/display" 2>"$dir/xvfb.log" &
stops+=($!)
wait_for 100 test -s "$dir/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$dir/display")"
# What the presenter shows: a window of one known colour over the whole screen.
convert -size 1920x1080 xc:'#3060c0' "$dir/desktop.png"
display -geometry 1920x1080+0+0 -borderwidth 0 "$dir/desktop.png" 2>/dev/null &
stops+=($!)

pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- | tail -n1 | grep -o '#[0-9A-F]\{6\}'; }
desktop() { [ "$(pixel 1700 900)" = "#3060C0" ] && [ "$(pixel 40 1040)" = "#3060C0" ]; }

picom_pid=""
start_picom() {
  picom --backend xrender --config /dev/null --no-fading-openclose >>"$dir/picom.log" 2>&1 &
  picom_pid=$!
  stops+=("$picom_pid")
  wait_for 100 running || fail "picom did not start: $(cat "$dir/picom.log")"
}
running() { xwininfo -root -children | grep -q '"picom"'; }
wait_for 100 desktop || fail "the desktop window did not show"
start_picom

mkdir -p "$XDG_CONFIG_HOME/brixol"
cat >"$XDG_CONFIG_HOME/brixol/brixol.json" <<'JSON'
{"welcomed": true, "hubIntroduced": true, "loginOff": true, "pointer": true, "ring": true, "accent": "red",
 "spotlight": true, "dim": 0.5, "spotRadius": 100}
JSON
"$brixol" 2>"$home/log" &
pid=$!

channel() { printf '%d' "0x${1:$2:2}"; }
# The pointer rests away from the middle of the screen, where the alert shows.
xdotool mousemove 300 300
halo() { local p; p=$(pixel 278 300); [ "$(channel "$p" 1)" -gt 180 ] && [ "$(channel "$p" 3)" -lt 120 ]; }
alert() { xwininfo -root -children | grep -q '"Brixol"'; }
wait_for 150 halo || fail "no halo at the pointer at start: $(pixel 278 300)"
desktop && fail "the spotlight does not dim the desktop"

for signal in TERM KILL; do
  kill -"$signal" "$picom_pid"
  waited=$("$screen_wait" 3060c0 10 1700,900 40,1040 1200,200) ||
    fail "SIG$signal: the desktop does not show without a compositor: $(pixel 1700 900)"
  wait "$picom_pid" 2>/dev/null || true
  echo "SIG$signal: the desktop shows $waited ms after the manager was stopped"
  wait_for 50 alert || fail "SIG$signal: no alert says why the overlays went"
  kill -0 "$pid" || fail "the program ended"

  start_picom
  wait_for 100 halo || fail "SIG$signal: the halo did not come back: $(pixel 278 300)"
  desktop && fail "SIG$signal: the spotlight's dim did not come back"
done
echo "compositor test passed"
