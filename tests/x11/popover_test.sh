#!/usr/bin/env bash
# The built program on the private X server (scripts/xsession): a click on its tray icon opens the
# popover under the icon, a second click closes it, a click elsewhere closes it too, and the right
# button does what the left one does.
set -euo pipefail
brixol=$1
. "$(dirname "$0")/session.sh"
mkdir -p "$XDG_CONFIG_HOME/brixol"
echo '{"welcomed": true, "hubIntroduced": true, "loginOff": true}' >"$XDG_CONFIG_HOME/brixol/brixol.json"

"$brixol" 2>"$home/log" &
pid=$!

# The icon trayer embedded: its absolute position and size.
icon_line() { xwininfo -root -tree | grep -A6 '"panel": ("panel" "trayer")' | grep '"brixol"'; }
wait_for 100 icon_line >/dev/null || fail "no tray icon embedded"
read -r w h x y < <(icon_line | sed -E 's/.* ([0-9]+)x([0-9]+)\+-?[0-9]+\+-?[0-9]+ +\+(-?[0-9]+)\+(-?[0-9]+).*/\1 \2 \3 \4/')
cx=$((x + w / 2)); cy=$((y + h / 2))

shown() { xdotool search --onlyvisible --name '^brixol panel$' >/dev/null 2>&1; }
hidden() { ! shown; }
click() { xdotool mousemove "$1" "$2" sleep 0.1 click "$3"; }

click $cx $cy 1
wait_for 30 shown || fail "a left click on the icon did not open the popover"
win=$(xdotool search --onlyvisible --name '^brixol panel$' | head -n1)
eval "$(xdotool getwindowgeometry --shell "$win")"
[ "$Y" -ge $((y + h)) ] || fail "the popover ($X,$Y) does not hang below the icon at ($x,$y)"
[ $((X + WIDTH)) -le 1920 ] || fail "the popover runs off the screen: x $X width $WIDTH"
[ "$WIDTH" -eq 400 ] || fail "the popover is $WIDTH wide, not 400"

click $cx $cy 1
wait_for 30 hidden || fail "a second click on the icon did not close the popover"

click $cx $cy 3
wait_for 30 shown || fail "a right click on the icon did not open the popover"
sleep 0.3
click 300 700 1
wait_for 30 hidden || fail "a click outside did not close the popover"
sleep 0.5
click $cx $cy 3
wait_for 30 shown || fail "the icon does not open the popover again after an outside click"
click $cx $cy 3
wait_for 30 hidden || fail "a second right click did not close the popover"
kill -0 "$pid" || fail "the program ended"
echo "popover test passed"
