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

# A fresh home folder for one run of the program, with SETTINGS (JSON) as its settings file, the
# welcome and the login offer already behind it by default. Prints the folder.
fresh_home() { # fresh_home [SETTINGS]
  local home
  home=$(mktemp -d)
  mkdir -p "$home/config/brixol" "$home/run"
  chmod 700 "$home/run"
  printf '%s\n' "${1:-{\"welcomed\": true, \"hubIntroduced\": true, \"loginOff\": true\}}" \
    >"$home/config/brixol/brixol.json"
  echo "$home"
}

# Starts PROGRAM in the background with every folder it writes inside HOME, so nothing of the
# user's own is read or touched; its process id is left in `pid` (the caller's local one if it
# has one). Redirections and variables on the call reach the program.
start_in() { # start_in HOME PROGRAM [ARGS...]
  local home=$1
  shift
  HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
    XDG_RUNTIME_DIR=$home/run "$@" &
  pid=$!
}

# The teleprompter's window, once it shows (nothing until then).
prompter_panel() { xdotool search --onlyvisible --name '^brixol prompter$' 2>/dev/null | head -n1; }

# Waits up to 30 s for the teleprompter, opens its editor with the pencil and clicks into the text
# CARET_Y pixels below the card's top, for the caret. False when the teleprompter never showed.
open_prompter_editor() { # open_prompter_editor CARET_Y
  local X Y WIDTH HEIGHT SCREEN WINDOW
  for _ in $(seq 300); do [ -n "$(prompter_panel)" ] && break; sleep 0.1; done
  [ -n "$(prompter_panel)" ] || return 1
  sleep 1
  eval "$(xdotool getwindowgeometry --shell "$(prompter_panel)")"
  xdotool mousemove $((X + 88)) $((Y + 50)) click 1
  sleep 1.5
  xdotool mousemove $((X + 360)) $((Y + $1)) click 1
}
