#!/usr/bin/env bash
# The keystroke display in the built program on the private X server, read from the screen: ten
# seconds of typing at twenty keys a second into another program's window. The capsule's frame,
# read at every whole second, shows a key each time, at full strength, and a different one each
# time; after the last key it stays up about 1.8 s and is empty by 2.5 s. Screenshots of the
# frame go to $BRIXOL_SHOTS when it is set.
#   keys_test.sh BRIXOL X11_KEY_SCREEN
set -euo pipefail
brixol=$1
screen=$2
. "$(dirname "$0")/session.sh"
mkdir -p "$XDG_CONFIG_HOME/brixol"
echo '{"welcomed": true, "hubIntroduced": true, "loginOff": true, "keys": true, "keysAll": true}' \
  >"$XDG_CONFIG_HOME/brixol/brixol.json"

# Another program's window has the focus, as when presenting.
xev -geometry 300x300+100+100 >/dev/null 2>&1 &
stops+=($!)
wait_for 100 xwininfo -name "Event Tester" >/dev/null 2>&1 || fail "xev did not start"
xev_window=$(xdotool search --name '^Event Tester$' | head -n1)

export QT_LOGGING_RULES="brixol.keys.info=true"
"$brixol" 2>"$home/log" &
pid=$!
wait_for 150 grep -q "key monitor installed" "$home/log" || fail "the key monitor was not installed"
xdotool windowactivate "$xev_window" >/dev/null 2>&1 || true
focused() { [ "$(xdotool getwindowfocus)" = "$xev_window" ]; }
wait_for 50 focused || fail "xev did not take the focus"
xdotool mousemove 960 540

# The panel is centred on the screen under the pointer, its bottom 70 points above the screen's.
read -r width height < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')
x=$((width / 2 - 450))
y=$((height - 70 - 160))
"$screen" "$x" "$y" 900 160 20 10 >"$home/screen" || fail "could not type or read the screen"
cat "$home/screen"
[ -n "${BRIXOL_SHOTS:-}" ] && import -window root -crop "900x160+$x+$y" "$BRIXOL_SHOTS/keys-after.png" || true

awk '
  $1 == "shot" { n++; covered[n] = $4; glass[n] = $6; glyph[n] = $8; mask[n] = $10 }
  $1 == "shown" { shown = $2 }
  $1 == "empty" { empty = $2 }
  END {
    if (n != 10) { print "FAIL: " n " readings of the frame, not 10"; exit 1 }
    for (i = 1; i <= n; i++) {
      if (covered[i] < 1500 || glyph[i] < 20) { print "FAIL: no key on the screen at " i " s"; exit 1 }
      if (glass[i] < glass[1] - 6 || glass[i] > glass[1] + 6) {
        print "FAIL: the capsule is not at full strength at " i " s (glass " glass[i] ", at 1 s " glass[1] ")"; exit 1
      }
      if (i > 1 && mask[i] == mask[i - 1]) { print "FAIL: the same key at " i - 1 " s and " i " s"; exit 1 }
    }
    if (empty == "never") { print "FAIL: the capsule did not leave"; exit 1 }
    if (shown < 1.7) { print "FAIL: the capsule faded " shown " s after the last key, before 1.8 s"; exit 1 }
    if (empty < 1.8 || empty > 2.5) { print "FAIL: the frame emptied " empty " s after the last key"; exit 1 }
  }' "$home/screen" || fail "the capsule did not follow the typing"
echo "keys test passed"
