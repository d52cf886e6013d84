#!/usr/bin/env bash
# The built program on the private X server (scripts/xsession): it starts with a fresh home,
# embeds its icon in the tray, writes every default (the script in a file of its own), refuses a
# second instance and a display without a compositor, and ends cleanly on SIGTERM, start-up included.
set -euo pipefail
brixol=$1
. "$(dirname "$0")/session.sh"

"$brixol" 2>"$home/first.log" &
pid=$!

# The tray host (trayer's "panel") embeds a window of ours.
embedded() { xwininfo -root -tree | grep -A6 '"panel": ("panel" "trayer")' | grep -q '"brixol"'; }
wait_for 100 embedded || fail "no tray icon embedded"

settings=$XDG_CONFIG_HOME/brixol/brixol.json
wait_for 50 test -s "$settings" || fail "no settings file"
# The script has a file of its own beside it.
keys=$(jq -r 'keys[]' "$settings" | grep -v -x -e welcomed -e hubIntroduced -e loginOff | wc -l)
[ "$keys" -eq 28 ] || fail "settings file holds $keys setting keys, not 28: $(jq -c . "$settings")"
wait_for 50 test -f "$XDG_CONFIG_HOME/brixol/prompter-script.txt" || fail "no script file"
[ ! -s "$XDG_CONFIG_HOME/brixol/prompter-script.txt" ] || fail "the first script is not empty"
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
stops+=($!)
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
# 143: the orderly end took longer than the program allows on a signal (a loaded machine), and it
# ended itself after flushing the box.
[ $code -eq 0 ] || [ $code -eq 143 ] || fail "exit status $code after SIGTERM: $(cat "$home/first.log")"

# SIGTERM at any moment of the start-up ends the program: as soon as it is spawned, while it
# builds its tools (its box folder just made), and once it runs (its icon in the tray).
spawned() { local comm; { read -r comm <"/proc/$pid/comm"; } 2>/dev/null && [ "$comm" = brixol ]; }
ended() { # gone, or a zombie waiting for us (read in this shell: a subshell would run the cleanup)
  local stat
  { read -r stat <"/proc/$pid/stat"; } 2>/dev/null || return 0
  [[ $stat == *") Z "* ]]
}
for moment in spawned box-folder tray; do
  export XDG_DATA_HOME=$home/data-$moment
  "$brixol" 2>>"$home/term.log" &
  pid=$!
  case $moment in
    # The shell's child has become the program (a signal before the exec would end the shell's
    # own copy instead).
    spawned) wait_for 100 spawned || fail "not started" ;;
    box-folder) wait_for 100 test -d "$XDG_DATA_HOME/Brixol/Box" || fail "no box folder" ;;
    tray) wait_for 100 embedded || fail "no tray icon embedded" ;;
  esac
  kill -TERM "$pid"
  wait_for 100 ended || fail "still running 10 s after SIGTERM ($moment)"
  set +e
  wait "$pid"
  code=$?
  set -e
  pid=""
  [ $code -eq 0 ] || [ $code -eq 143 ] || fail "exit status $code after SIGTERM ($moment): $(cat "$home/term.log")"
  jq -e . "$settings" >/dev/null || fail "settings file unreadable after SIGTERM ($moment)"
done
echo "program test passed"
