#!/usr/bin/env bash
# The user's own Brixol files (settings, login item, stored clipboard) before and after the test
# run: "snapshot" records them, "check" fails when anything there changed, appeared or vanished.
# The user's home is the one ctest was started with, and the account's own when that differs.
set -euo pipefail
mode=$1
run=${BRIXOL_TEST_RUN:?runs under ctest only}
record=$run/user-home.state

state() {
  local homes=() home config data seen=""
  homes+=("${BRIXOL_REAL_HOME:-}")
  homes+=("$(getent passwd "$(id -u)" | cut -d: -f6)")
  for home in "${homes[@]}"; do
    [ -n "$home" ] || continue
    case " $seen " in *" $home "*) continue ;; esac
    seen="$seen $home"
    config=$home/.config data=$home/.local/share
    if [ "$home" = "${BRIXOL_REAL_HOME:-}" ]; then
      config=${BRIXOL_REAL_CONFIG:-$config} data=${BRIXOL_REAL_DATA:-$data}
    fi
    for path in "$config/brixol" "$config/autostart/brixol.desktop" "$data/Brixol"; do
      if [ -e "$path" ] || [ -L "$path" ]; then
        find "$path" -printf '%p %y %s %T@ %l\n' 2>&1 | sort
        find "$path" -type f -exec sha256sum {} + 2>&1 | sort
      else
        echo "$path absent"
      fi
    done
  done
}

case $mode in
snapshot) state >"$record" ;;
check)
  [ -f "$record" ] || { echo "no snapshot of the user's files was taken"; exit 1; }
  if ! diff -u "$record" <(state); then
    echo "FAIL: the test run changed the user's own Brixol files (above)"
    exit 1
  fi
  rm -rf "$run"
  ;;
*) echo "usage: home-guard.sh snapshot|check" >&2; exit 2 ;;
esac
