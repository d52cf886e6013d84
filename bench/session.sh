# Sourced by the benchmarks that measure the running program on a private X server, with the
# script's own arguments once their defaults are filled in:
#   . "$root/bench/session.sh" "$build" ...
# Runs the script again inside scripts/xsession unless it already is, then gives what every such
# measurement reads.
if [ -z "${BRIXOL_IN_XSESSION:-}" ]; then
  BRIXOL_IN_XSESSION=1 exec "$root/scripts/xsession" "$0" "$@"
fi

# CPU time a process has used (user and system), in clock ticks of `hz` a second.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
# Resident memory of a process, in MiB.
rss() { awk '/^VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }
# The X server this session started; another session's server may run beside it.
xserver=${BRIXOL_XSERVER_PID:?run under scripts/xsession}
