#!/usr/bin/env bash
# cmake --install into a temporary prefix: the program, its menu entry and its icon land where the
# desktop looks for them, and the installed program is the one a login starts.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || { cat "$prefix.log"; fail "install"; }
rm -f "$prefix.log"
[ -x "$prefix/bin/brixol" ] || fail "no program in bin"
entry=$prefix/share/applications/brixol.desktop
[ -f "$entry" ] || fail "no desktop entry"
grep -qx 'Exec=brixol' "$entry" || fail "the entry does not start brixol"
grep -qx 'Icon=brixol' "$entry" || fail "the entry names no icon"
[ -f "$prefix/share/icons/hicolor/scalable/apps/brixol.svg" ] || fail "no icon"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "the desktop entry is not valid"
fi
echo "install test passed"
