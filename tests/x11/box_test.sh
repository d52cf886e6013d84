#!/usr/bin/env bash
# The clipboard box in the built program on the private X server: two texts copied with xclip,
# Shift held alone opens the panel near the pointer, ← and Return put the second card back on the
# clipboard and close it, Shift again and Esc closes it. Screenshots go to $BRIXOL_SHOTS when set.
set -euo pipefail
brixol=$1
keys=$2
. "$(dirname "$0")/session.sh"
undo+=("\"$keys\" up 50")
mkdir -p "$XDG_CONFIG_HOME/brixol"

echo '{"welcomed": true, "hubIntroduced": true, "loginOff": true}' >"$XDG_CONFIG_HOME/brixol/brixol.json"
"$brixol" 2>"$home/log" &
pid=$!
embedded() { xwininfo -root -tree | grep -A6 '"panel": ("panel" "trayer")' | grep -q '"brixol"'; }
wait_for 150 embedded || fail "the program did not start"

index=$XDG_DATA_HOME/Brixol/Box/index.json
entries() { [ -f "$index" ] && [ "$(jq length "$index")" = "$1" ]; }
printf 'the first copy' | xclip -selection clipboard
wait_for 50 entries 1 || fail "the first copy was not recorded"
printf 'the second copy' | xclip -selection clipboard
wait_for 50 entries 2 || fail "the second copy was not recorded"

box_shown() { xwininfo -name "brixol box" 2>/dev/null | grep -q "IsViewable"; }
box_hidden() { ! box_shown; }
clipboard_is() { [ "$(xclip -selection clipboard -o 2>/dev/null)" = "$1" ]; }
shot() { [ -n "${BRIXOL_SHOTS:-}" ] && import -window root "$BRIXOL_SHOTS/$1.png" || true; }

xdotool mousemove 960 540
"$keys" down 50
wait_for 100 box_shown || fail "Shift held alone did not open the box"
"$keys" up 50
sleep 0.6 # the card springs into place before the picture
shot box-program

"$keys" tap 113 # ←: the next card, right to left
"$keys" tap 36  # Return
wait_for 50 box_hidden || fail "Return did not close the box"
wait_for 50 clipboard_is "the first copy" || fail "Return did not copy the second card back"
[ "$(jq -r '.[0].text' "$index")" = "the first copy" ] || fail "the chosen entry is not at the top"

"$keys" down 50
wait_for 100 box_shown || fail "Shift held alone did not open the box again"
"$keys" up 50
"$keys" tap 9
wait_for 50 box_hidden || fail "Esc did not close the box"

kill -TERM "$pid"
wait "$pid" || true
pid=""
echo "PASS"
