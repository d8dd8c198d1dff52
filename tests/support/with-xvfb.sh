#!/usr/bin/env bash
# Runs one test program (with its arguments) on an X server of its own: Xvfb on a display
# number it picks itself, reachable through its local socket only (no TCP). DISPLAY and
# QT_QPA_PLATFORM=xcb are set for the test, WAYLAND_DISPLAY is unset. The server is
# stopped when the test ends, whatever its outcome; should this script itself be killed,
# the server still ends once the test's last connection to it closes (-terminate).
set -euo pipefail

work=$(mktemp -d "${TMPDIR:-/tmp}/tramlex-xvfb.XXXXXX")
xvfb_pid=""
cleanup() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# Xvfb writes the display number it took, and a line break, to the descriptor it is given.
Xvfb -displayfd 3 -nolisten tcp -terminate -screen 0 1280x1024x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
for _ in $(seq 200); do
    if [ "$(wc -l <"$work/display")" -ge 1 ]; then
        display=$(head -n1 "$work/display")
        break
    fi
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then break; fi
    sleep 0.05
done
if [ -z "$display" ]; then
    echo "Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1
fi

export DISPLAY=":$display" QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
# Under AddressSanitizer: its strict string checks take the strndup() of a name that is not
# NUL-terminated within its length, which libxkbcommon-x11 does (legally) when Qt reads the
# X keymap, for an overflow.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
fi
status=0
"$@" || status=$?
exit $status
