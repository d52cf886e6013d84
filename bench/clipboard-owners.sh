#!/usr/bin/env bash
# The running program against hostile clipboard owners, on a private X server (scripts/xsession):
#   bench/clipboard-owners.sh [BUILD_DIR] [RUNS] [CASES...]
# For each owner (tests/x11/ClipboardOffer.cpp --owner=KIND; "none" is no owner at all), a fresh
# program runs; the owner takes the clipboard, and for 7 s the program's main thread is sampled
# from /proc every 2 ms by bench/main-stall.py: it is stalled while it is not asleep in the event
# loop's poll (a wait for one clipboard answer is a stall too). Time it spent waiting for a CPU
# (the machine's load) is not counted. Then, with the owner still there (the storm still
# copying), Ctrl is held alone until the hub window maps.
# Printed per case, over RUNS (3) runs: the longest stall, the hub's latency (about 0.85 s when
# nothing is in the way) and the growth of resident memory over the 7 s, as "median [min-max]".
# BRIXOL_PROGRAM names another build's program to measure (for a before and after); the helpers
# still come from BUILD_DIR.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-3}
shift $(($# > 2 ? 2 : $#))
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(none silent trickle endless targets huge storm image)

. "$root/bench/session.sh" "$build" "$runs" "${cases[@]}"

program=${BRIXOL_PROGRAM:-$build/src/brixol}
offer=$build/tests/x11/box_clipboard_offer
keys=$build/tests/x11/x11_keys
seconds=7
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A 4K screenshot of noise: its PNG does not compress (about 25 MB).
python3 - "$work/noise.png" <<'EOF'
import os, struct, sys, zlib
w, h = 3840, 2160
raw = b"".join(b"\0" + os.urandom(w * 3) for _ in range(h))
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
with open(sys.argv[1], "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 1)) + chunk(b"IEND", b""))
EOF

# figure KEY: one figure of the sampler's line.
figure() { sed -n "s/.*\b$1=\([0-9.]*\).*/\1/p" "$work/sample"; }

hub_shown() { xwininfo -name "brixol hub" 2>/dev/null | grep -q "IsViewable"; }
embedded() { xwininfo -root -tree | grep -A6 '"panel": ("panel" "trayer")' | grep -q '"brixol"'; }

# once KIND: prints "stall-ms hub-ms rss-MiB"
once() {
  local kind=$1 home pid owner="" sampler hub t0 t1
  home=$(fresh_home)
  start_in "$home" "$program" 2>/dev/null
  for _ in $(seq 300); do embedded && break; sleep 0.05; done
  sleep 1
  xdotool mousemove 960 540
  "$root/bench/main-stall.py" "$pid" "$seconds" >"$work/sample" &
  sampler=$!
  case $kind in
    none) ;;
    image) "$offer" --owner=image="$work/noise.png" >/dev/null & owner=$! ;;
    *) "$offer" --owner="$kind" >/dev/null & owner=$! ;;
  esac
  wait "$sampler"
  t0=$(date +%s%N)
  "$keys" down 37
  hub=-1
  for _ in $(seq 3000); do
    if hub_shown; then hub=$((($(date +%s%N) - t0) / 1000000)); break; fi
    sleep 0.005
  done
  "$keys" up 37
  "$keys" tap 9
  [ -n "$owner" ] && { kill "$owner" 2>/dev/null || true; wait "$owner" 2>/dev/null || true; }
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -rf "$home"
  echo "$(figure longest_stall_less_cpu_wait_ms) $hub $(printf '%.0f' "$(figure rss_peak_above_start_mib)")"
}

# stat VALUES...: "median [min-max]"
stat() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {printf "%s [%s-%s]", v[int((NR + 1) / 2)], v[1], v[NR]}'; }

printf '%-9s %-22s %-22s %s\n' case "longest stall ms" "hub ms (Ctrl held)" "RSS growth MiB"
for kind in "${cases[@]}"; do
  stalls=() hubs=() rsses=()
  for _ in $(seq "$runs"); do
    read -r s h r < <(once "$kind")
    stalls+=("$s") hubs+=("$h") rsses+=("$r")
  done
  printf '%-9s %-22s %-22s %s\n' "$kind" "$(stat "${stalls[@]}")" "$(stat "${hubs[@]}")" "$(stat "${rsses[@]}")"
done
