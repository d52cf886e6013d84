#!/usr/bin/env bash
# The command hub and the modifier-key gestures in the built program on the private X server:
# Ctrl held alone opens the hub, the S key sent by key code switches the spotlight (also with the
# Arabic layout group locked), Esc closes it, Shift held alone reaches the box. Screenshots go to
# $BRIXOL_SHOTS when it is set.
set -euo pipefail
brixol=$1
keys=$2
. "$(dirname "$0")/session.sh"
undo+=("\"$keys\" up 37" "\"$keys\" up 50" "setxkbmap -layout us")
mkdir -p "$XDG_CONFIG_HOME/brixol"

settings=$XDG_CONFIG_HOME/brixol/brixol.json
# No welcome popover and no introduction notice in the way.
echo '{"welcomed": true, "hubIntroduced": true, "loginOff": true}' >"$settings"

export QT_LOGGING_RULES="brixol.gestures.info=true;brixol.hub.info=true"
"$brixol" 2>"$home/log" &
pid=$!
embedded() { xwininfo -root -tree | grep -A6 '"panel": ("panel" "trayer")' | grep -q '"brixol"'; }
wait_for 150 embedded || fail "the program did not start"

hub_shown() { xwininfo -name "brixol hub" 2>/dev/null | grep -q "IsViewable"; }
hub_hidden() { ! hub_shown; }
spotlight() { [ "$(jq -r '.spotlight' "$settings")" = "$1" ]; }
shot() { [ -n "${BRIXOL_SHOTS:-}" ] && import -window root "$BRIXOL_SHOTS/$1.png" || true; }

# Ctrl held alone, the hub maps while it is still held.
xdotool mousemove 960 540
"$keys" down 37
wait_for 100 hub_shown || fail "Ctrl held alone did not open the hub"
"$keys" up 37
grep -q "Ctrl held alone" "$home/log" || fail "no gesture in the log"

# S by key code: the spotlight switches, and the hub closes 0.3 s later.
before=$(jq -r '.spotlight' "$settings")
after=$([ "$before" = true ] && echo false || echo true)
"$keys" tap 39
wait_for 50 spotlight "$after" || fail "S did not switch the spotlight"
wait_for 50 hub_hidden || fail "the hub did not close after S"

# Open again: = raises the zoom strength and keeps the hub open; Z switches the zoom on and
# closes it; opened once more, it shows the zoom's hint. Esc closes.
xdotool mousemove 960 1000
"$keys" down 37
wait_for 100 hub_shown || fail "second hold"
"$keys" up 37
"$keys" tap 21
zoom_is() { [ "$(jq -r '.zoom' "$settings")" = "$1" ]; }
wait_for 50 zoom_is 2.5 || fail "= did not raise the zoom: $(jq -c .zoom "$settings")"
hub_shown || fail "the hub closed after ="
"$keys" tap 52
wait_for 50 hub_hidden || fail "the hub did not close after Z"
"$keys" down 37
wait_for 100 hub_shown || fail "third hold"
"$keys" up 37
sleep 0.6 # the appear animation settles before the picture
shot hub
"$keys" tap 9
wait_for 50 hub_hidden || fail "Esc did not close the hub"

# The Arabic layout in group 2, locked: the same physical key still switches the spotlight.
setxkbmap -layout us,ara
"$keys" lock 1
[ "$("$keys" group)" = 1 ] || fail "group 2 not locked"
"$keys" down 37
wait_for 100 hub_shown || fail "Ctrl held alone under the Arabic layout"
"$keys" up 37
"$keys" tap 39
wait_for 50 spotlight "$before" || fail "S under the Arabic layout did not switch the spotlight"
wait_for 50 hub_hidden || fail "the hub did not close after S (Arabic)"
"$keys" lock 0
setxkbmap -layout us

# A click in the margin, outside the card, closes the hub.
"$keys" down 37
wait_for 100 hub_shown || fail "fourth hold"
"$keys" up 37
xdotool mousemove 10 10 click 1
wait_for 50 hub_hidden || fail "a click elsewhere did not close the hub"

# Shift held alone toggles the box. Opened over the hub and closed again, it leaves the
# keyboard to the hub: Esc still closes it.
box_shown() { xwininfo -name "brixol box" 2>/dev/null | grep -q "IsViewable"; }
box_hidden() { ! box_shown; }
"$keys" down 37
wait_for 100 hub_shown || fail "fifth hold"
"$keys" up 37
"$keys" down 50
wait_for 100 box_shown || fail "Shift held alone did not open the box"
"$keys" up 50
grep -q "Shift held alone" "$home/log" || fail "no Shift gesture in the log"
"$keys" tap 9
wait_for 50 box_hidden || fail "Esc did not close the box"
hub_shown || fail "closing the box closed the hub"
"$keys" tap 9
wait_for 50 hub_hidden || fail "Esc no longer reaches the hub after the box closed"

kill -TERM "$pid"
wait "$pid" || true
pid=""
echo "PASS"
