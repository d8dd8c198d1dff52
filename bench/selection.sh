#!/usr/bin/env bash
# From the selection shortcut to the translation painted (offline English → Spanish), with
# the window waiting in the notification area, against the shortcut showing the window
# alone: medians over RUNS presses and their ratio. Under Xvfb with openbox and tint2 (the
# notification area), a session bus of its own and private settings.
# Needs: xvfb, openbox, tint2, xdotool, xclip; run after building into ./build:
#   bench/selection.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${TRAMLEX_BENCH_BUS:-}" ]; then
    export TRAMLEX_BENCH_BUS=1
    exec dbus-run-session -- "$0" "$@"
fi
bin=build/bin
[ -x "$bin/bench_selection" ] || { echo "missing $bin/bench_selection: build first" >&2; exit 2; }
for tool in Xvfb openbox tint2 xdotool xclip; do
    command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 2; }
done

work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
cleanup() {
    kill "${panel:-}" "${wm:-}" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")" HOME="$work/home" XDG_CONFIG_HOME="$work/config" \
    XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run" LANG=C.UTF-8 QT_QPA_PLATFORM=xcb
mkdir -p "$HOME" "$XDG_CONFIG_HOME/tramlex" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# The built-in service, English into Spanish.
printf '[Preferences]\nSource=en\nTarget=es\n' >"$XDG_CONFIG_HOME/tramlex/System.ini"
openbox >/dev/null 2>&1 &
wm=$!
tint2 >/dev/null 2>&1 &
panel=$!
sleep 1
"$bin/bench_selection" "${1:-20}"
