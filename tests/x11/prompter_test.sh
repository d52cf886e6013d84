#!/usr/bin/env bash
# The built program on the private X server (scripts/xsession): the teleprompter opens with a
# script, Space plays it and its text moves, a drag on the card moves the panel, after a restart
# it opens where it was left, and Esc closes it. Opened on an empty script, it takes what is
# typed at once. Screenshots of the reader, the playing reader
# and the editor go to $BRIXOL_SHOTS (a temporary folder when unset).
set -euo pipefail
brixol=$1
. "$(dirname "$0")/session.sh"
shots=${BRIXOL_SHOTS:-$home/shots}
mkdir -p "$shots" "$XDG_CONFIG_HOME/brixol"
settings=$XDG_CONFIG_HOME/brixol/brixol.json
script="بسم الله نبدأ. هذا نص تجريبي للملقّن يتحرك إلى الأعلى عند التشغيل."
for _ in 1 2 3 4 5 6; do script="$script
سطر آخر من الحديث يقرؤه المقدّم بهدوء أمام الجمهور."; done
jq -n --arg t "$script" '{welcomed: true, hubIntroduced: true, loginOff: true, debugShow: "prompter", prompterText: $t}' \
  >"$settings"

panel() { xdotool search --onlyvisible --name '^brixol prompter$' 2>/dev/null | head -n1; }
shown() { [ -n "$(panel)" ]; }
geometry() { eval "$(xdotool getwindowgeometry --shell "$(panel)")"; }
# The card's pixels (the panel less its 30-pixel margin).
card_shot() { geometry; import -window root -crop "660x230+$((X + 30))+$((Y + 30))" "$1"; }
differs() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" != "0" ]; }
start() {
  "$brixol" 2>>"$home/log" &
  pid=$!
  wait_for 100 shown || fail "the teleprompter did not open"
  wait_for 50 still || true
}
# The card's appear animation is over: two pictures of it, a moment apart, are the same.
still() { card_shot "$home/still-a.png"; sleep 0.2; card_shot "$home/still-b.png"; ! differs "$home/still-a.png" "$home/still-b.png"; }
stop() {
  kill -TERM "$pid"
  wait "$pid" || true
  pid=""
}

start
geometry
[ "$WIDTH" -eq 720 ] && [ "$HEIGHT" -eq 290 ] || fail "panel is ${WIDTH}x${HEIGHT}"
[ "$Y" -eq -22 ] || fail "the panel's top edge is at $Y, not 22 above the screen"
import -window root "$shots/prompter-reader.png"
card_shot "$home/before.png"

# It opened with the keyboard: Space plays and the text moves up.
xdotool key space
moved() { card_shot "$home/after.png"; differs "$home/before.png" "$home/after.png"; }
wait_for 50 moved || fail "Space did not move the text"
sleep 1
import -window root "$shots/prompter-playing.png"
xdotool key space

# A drag on the card's background (below the bar, at its left end) moves the panel.
geometry
x0=$X; y0=$Y
xdotool mousemove $((X + 60)) $((Y + 250)) sleep 0.2 mousedown 1 sleep 0.1
for i in 1 2 3 4 5 6 7 8 9 10; do xdotool mousemove $((X + 60 + i * 20)) $((Y + 250 + i * 30)) sleep 0.03; done
xdotool mouseup 1
sleep 0.3
moved_panel() { geometry; [ "$X" -eq $((x0 + 200)) ] && [ "$Y" -eq $((y0 + 300)) ]; }
wait_for 30 moved_panel || fail "the drag moved the panel to $X,$Y instead of $((x0 + 200)),$((y0 + 300))"
origin=$(jq -r '.prompterOrigin' "$settings")
[ "$origin" != "null" ] || fail "no stored origin"

# The pencil (second from the left end of the bar) opens the editor.
xdotool mousemove $((X + 30 + 12 + 28 + 4 + 14)) $((Y + 30 + 20)) sleep 0.2 click 1
sleep 0.8
import -window root "$shots/prompter-editor.png"

stop
start
geometry
[ "$X" -eq $((x0 + 200)) ] && [ "$Y" -eq $((y0 + 300)) ] || fail "after a restart it opened at $X,$Y (stored $origin)"

# Esc, typed while it has the keyboard, closes it.
xdotool key Escape
hidden() { ! shown; }
wait_for 30 hidden || fail "Esc did not close the teleprompter"
stop

# Opened with an empty script, the editor has the keys at once: what is typed before any click
# is the script, and Esc then closes the teleprompter.
own=$XDG_CONFIG_HOME/brixol/prompter-script.txt
[ -f "$own" ] || fail "the script was not moved to its own file"
jq -e 'has("prompterText") | not' "$settings" >/dev/null || fail "the script is still in the settings file"
printf '' >"$own"
start
xdotool type --delay 60 "hello prompter"
stored() { [ "$(cat "$own")" = "hello prompter" ]; }
wait_for 50 stored || fail "the typed letters did not reach the script (it holds '$(cat "$own")')"
import -window root "$shots/prompter-first-typing.png"
xdotool key Escape
wait_for 30 hidden || fail "Esc did not close the teleprompter while editing"
stop
echo "prompter test passed"
