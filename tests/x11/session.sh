# Sourced by the X11 test scripts, after `set -euo pipefail`: a fresh home for the program under
# test and the helpers every script uses. The script keeps the program's process in `pid`, adds
# other processes to stop to `stops`, and commands that put the X session back (keys released, a
# layout restored) to `undo`.
[ -n "${DISPLAY:-}" ] || { echo "needs the private X server (scripts/xsession)"; exit 1; }

home=$(mktemp -d)
pid=""
stops=()
undo=()
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  local p c
  for p in "${stops[@]}"; do kill "$p" 2>/dev/null || true; done
  for c in "${undo[@]}"; do eval "$c" 2>/dev/null || true; done
  rm -rf "$home"
}
trap cleanup EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/run
mkdir -m 0700 -p "$XDG_RUNTIME_DIR"

fail() { echo "FAIL: $*"; [ -f "$home/log" ] && cat "$home/log"; exit 1; }
wait_for() { local n=$1; shift; for _ in $(seq "$n"); do "$@" && return 0; sleep 0.1; done; return 1; }
