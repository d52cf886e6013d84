#!/usr/bin/env bash
# scripts/xsession without a command keeps its session until it is told to stop; SIGTERM stops it
# at once, X server and all.
set -euo pipefail
xsession=$1
out=$(mktemp -d "${TMPDIR:-/tmp}/brixol-xsession-test.XXXXXX")
pid=
cleanup() {
  # A session that would not stop is ended with its whole process group.
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && kill -KILL -- "-$pid" 2>/dev/null
  rm -rf "$out"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
wait_for() { # wait_for SECONDS COMMAND...: polls until COMMAND succeeds
  local deadline=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
}

setsid "$xsession" >"$out/stdout" 2>"$out/stderr" &
pid=$!
wait_for 30 grep -q '^DISPLAY=' "$out/stdout" || fail "no display announced: $(cat "$out/stderr")"
display=$(sed -n 's/^DISPLAY=//p' "$out/stdout")
xwininfo -display "$display" -root >/dev/null || fail "the session's X server does not answer"

kill -TERM "$pid"
stopped() { ! kill -0 "$pid" 2>/dev/null; }
wait_for 10 stopped || fail "still running 10 s after SIGTERM"
set +e
wait "$pid"
code=$?
set -e
[ "$code" -eq 143 ] || fail "exit status $code after SIGTERM, not 143"
! xwininfo -display "$display" -root >/dev/null 2>&1 || fail "the X server on $display outlived its session"
pid=
echo "ok"
