#!/usr/bin/env bash
# The built program on the private X server (scripts/xsession): it starts with a fresh home,
# embeds its icon in the tray, writes every default, refuses a second instance and a display
# without a compositor, and ends cleanly on SIGTERM.
set -euo pipefail
brixol=$1
[ -n "${DISPLAY:-}" ] || { echo "needs the private X server (scripts/xsession)"; exit 1; }

home=$(mktemp -d)
pid=""
xvfb=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/run
mkdir -m 0700 -p "$XDG_RUNTIME_DIR"
fail() { echo "FAIL: $*"; exit 1; }
wait_for() { local n=$1; shift; for _ in $(seq "$n"); do "$@" && return 0; sleep 0.1; done; return 1; }

"$brixol" 2>"$home/first.log" &
pid=$!

# The tray host (trayer's "panel") embeds a window of ours.
embedded() { xwininfo -root -tree | grep -A6 '"panel": ("panel" "trayer")' | grep -q '"brixol"'; }
wait_for 100 embedded || fail "no tray icon embedded"

settings=$XDG_CONFIG_HOME/brixol/brixol.json
wait_for 50 test -s "$settings" || fail "no settings file"
keys=$(jq -r 'keys[]' "$settings" | grep -v -x -e welcomed -e hubIntroduced -e loginOff | wc -l)
[ "$keys" -eq 29 ] || fail "settings file holds $keys setting keys, not 29: $(jq -c . "$settings")"
[ "$(jq '.zoom' "$settings")" = "2" ] || fail "zoom default"
[ "$(jq -r '.accent' "$settings")" = "ink" ] || fail "accent default"
[ -f "$XDG_CONFIG_HOME/autostart/brixol.desktop" ] || fail "no login item on first launch"

set +e
out=$("$brixol" 2>&1)
code=$?
set -e
[ $code -ne 0 ] || fail "a second instance started"
grep -q "already running" <<<"$out" || fail "second instance message: $out"

# No compositing manager on a bare X server: refused with a clear message.
Xvfb -displayfd 3 -nolisten tcp 3>"$home/display" 2>/dev/null &
xvfb=$!
wait_for 50 test -s "$home/display" || fail "bare Xvfb"
set +e
out=$(DISPLAY=":$(cat "$home/display")" XDG_RUNTIME_DIR=$home "$brixol" 2>&1)
code=$?
set -e
[ $code -ne 0 ] && grep -q "compositing manager" <<<"$out" || fail "no compositor not refused ($code): $out"

kill -TERM "$pid"
set +e
wait "$pid"
code=$?
set -e
pid=""
[ $code -eq 0 ] || fail "exit status $code after SIGTERM: $(cat "$home/first.log")"
echo "program test passed"
