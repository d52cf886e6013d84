#!/usr/bin/env bash
# The settings popover of the built program on the private X server (scripts/xsession), driven
# like a user: the tray click opens it, every page is reached by its title, a chip changes the
# setting file and the overlay, the paused card is faint and "تشغيل" restores it, the selection
# colour row writes the GTK style sheets of the (temporary) config folder, and "خروج" ends the
# program with status 0 and the last change on disk. Screenshots go to $BRIXOL_SHOTS when set.
set -euo pipefail
brixol=$1
. "$(dirname "$0")/session.sh"
shots=${BRIXOL_SHOTS:-$home/shots}
mkdir -p "$shots" "$XDG_CONFIG_HOME/brixol"
settings=$XDG_CONFIG_HOME/brixol/brixol.json
pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- | tail -n1 | grep -o '#[0-9A-F]\{6\}'; }
channel() { printf '%d' "0x${1:$2:2}"; }
shot() { import -window root "$shots/panel-$1.png"; }
has() { grep -q "$1" "$settings" 2>/dev/null; }

start() {
  "$brixol" 2>"$home/log" &
  pid=$!
  icon_line() { xwininfo -root -tree | grep -A6 '"panel": ("panel" "trayer")' | grep '"brixol"'; }
  wait_for 100 icon_line >/dev/null || fail "no tray icon embedded"
  read -r w h x y < <(icon_line | sed -E 's/.* ([0-9]+)x([0-9]+)\+-?[0-9]+\+-?[0-9]+ +\+(-?[0-9]+)\+(-?[0-9]+).*/\1 \2 \3 \4/')
  cx=$((x + w / 2)); cy=$((y + h / 2))
}
shown() { xdotool search --onlyvisible --name '^brixol panel$' >/dev/null 2>&1; }
open_panel() {
  xdotool mousemove "$cx" "$cy" sleep 0.1 click 1
  wait_for 50 shown || fail "the tray click did not open the popover"
  sleep 0.6
  geometry
}
geometry() {
  local win
  win=$(xdotool search --onlyvisible --name '^brixol panel$' | head -n1)
  eval "$(xdotool getwindowgeometry --shell "$win")"
  PX=$X; PY=$Y; PH=$HEIGHT
}
# A click at a point of the popover, in its own coordinates (the layout of the built panel:
# 400 wide, the first tab at the right).
at() { xdotool mousemove $((PX + $1)) $((PY + $2)) sleep 0.15 click 1; sleep 0.5; }
# Tab titles, from the right: the strip lies 217 points down while the program runs.
tab() { local xs=(343 260 171 94); at "${xs[$1]}" $((217 + ${2:-0})); }
# The darkest grey in a region of the screen: text drawn at full strength is nearly black.
darkest() {
  import -window root -crop "$1" "$home/region.png"
  convert "$home/region.png" -colorspace Gray -format '%[fx:int(255*minima)]' info:
}

cat >"$settings" <<'JSON'
{"welcomed": true, "hubIntroduced": true, "loginOff": true, "pointer": false, "ring": true,
 "accent": "red", "enabled": false}
JSON
start

# Paused: the banner leads, the folder is faint and takes no clicks; the tiles still work.
open_panel
shot paused
paused_height=$PH
paused_dark=$(darkest "300x200+$((PX + 20))+$((PY + 300))")
[ "$paused_dark" -gt 90 ] || fail "the paused card is not faint (darkest grey $paused_dark)"
tab 2 46
shot paused-tab
# The banner's pill "تشغيل", at the left of the banner's row.
at 50 32
wait_for 30 has '"enabled": true' || fail "تشغيل did not switch the program on"
# The banner folds away and the card comes back to full strength over a few frames.
running() {
  geometry
  running_dark=$(darkest "300x200+$((PX + 20))+$((PY + 254))")
  [ "$PH" -eq $((paused_height - 46)) ] && [ "$running_dark" -lt 40 ]
}
wait_for 30 running || true
shot running
[ "$PH" -eq $((paused_height - 46)) ] || fail "the banner did not go: height $PH, paused $paused_height"
[ "$running_dark" -lt 40 ] || fail "the running card is still faint (darkest grey $running_dark)"
echo "paused card darkest grey $paused_dark, running $running_dark"

# Every page by its title; the paused click on a title changed nothing, so "العرض" is shown.
for i in 1 2 3 0; do
  tab "$i"
  shot "tab-$i"
done

# The display page: the pointer switch, then the ring chip.
at 53 323
wait_for 30 has '"pointer": true' || fail "the pointer switch did not reach the setting file"
xdotool mousemove 900 500
ring_on() { ring=$(pixel 922 500); [ "$(channel "$ring" 1)" -gt 180 ] && [ "$(channel "$ring" 3)" -lt 120 ]; }
wait_for 30 ring_on || true
[ "$(channel "$ring" 1)" -gt 180 ] && [ "$(channel "$ring" 3)" -lt 120 ] || fail "no red ring at the pointer: $ring"
shot ring-on
wait_for 20 shown || open_panel
at 313 377
wait_for 30 has '"ring": false' || fail "the ring chip did not reach the setting file"
xdotool mousemove 900 500
ring_off() { gone=$(pixel 922 500); [ "$(channel "$gone" 3)" -gt 120 ] || [ "$(channel "$gone" 1)" -lt 180 ]; }
wait_for 30 ring_off || true
[ "$(channel "$gone" 3)" -gt 120 ] || [ "$(channel "$gone" 1)" -lt 180 ] || fail "the ring is still drawn: $gone"
shot ring-off
echo "ring pixel $ring with the chip on, $gone with it off"

# The text page: the Mint swatch writes both GTK style sheets.
tab 1
at 83 513
for v in 3.0 4.0; do
  wait_for 30 grep -q "0.698039 0.949020 0.905882 Other" "$XDG_CONFIG_HOME/gtk-$v/gtk.css" ||
    fail "the selection colour is not in gtk-$v/gtk.css"
done
shot selection
# "Auto" takes the block out again.
at 325 513
wait_for 30 bash -c "! grep -q brixol '$XDG_CONFIG_HOME/gtk-3.0/gtk.css'" || fail "Auto did not remove the block"

# The general page: a last change, then "خروج".
tab 3
at 357 517
shot general
at 66 624
status=0
wait_for 50 bash -c "! kill -0 $pid 2>/dev/null" || fail "خروج did not end the program"
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || fail "the program ended with status $status"
has '"autoFade": true' || fail "the last change is not on disk: $(cat "$settings")"
echo "panel test passed"
