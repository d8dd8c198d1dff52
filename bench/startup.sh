#!/usr/bin/env bash
# Start-up of Tramlex against a bare Qt window, under Xvfb with a window manager:
# milliseconds from launch to the first drawing into the window and the resident memory
# one second later, as medians over several runs, with their ratios; and Tramlex with the
# online server's API key kept in a keyring that does not answer (locked, its unlock prompt
# unseen), against Tramlex without a key.
# Needs: xvfb, openbox, libxcb-damage0-dev (for bench_firstpaint); run from anywhere after
# building into ./build:   bench/startup.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-9}
# A desktop session has a session bus; without one each Qt program would autolaunch its own.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null; then
    exec dbus-run-session -- "$0" "$@"
fi
bin=build/bin
for tool in "$bin/bench_firstpaint" "$bin/bench_barewindow" "$bin/bench_silentkeyring" "$bin/tramlex"; do
    [ -x "$tool" ] || { echo "missing $tool: build first (bench_firstpaint needs libxcb-damage0-dev)" >&2; exit 2; }
done
command -v Xvfb >/dev/null && command -v openbox >/dev/null || { echo "needs Xvfb and openbox" >&2; exit 2; }

work=$(mktemp -d)
display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() {
    [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
sleep 1
export DISPLAY="$display" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" LANG=C.UTF-8
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
openbox >/dev/null 2>&1 &
wm=$!
sleep 1

measure() { # name program [args]: one line per run, after one warm-up run
    local name=$1
    shift
    "$bin/bench_firstpaint" "$@" >/dev/null 2>&1 || true
    for _ in $(seq "$runs"); do
        "$bin/bench_firstpaint" "$@" 2>/dev/null | sed "s/^/$name /"
    done
}
{
    measure bare "$bin/bench_barewindow"
    measure bare-cjk "$bin/bench_barewindow" --cjk
    measure tramlex "$bin/tramlex"
    # The same with the key in a keyring that never answers.
    mkdir -p "$XDG_CONFIG_HOME/tramlex"
    printf '[Services]\nUpstreamUrl=http://127.0.0.1:9\nUpstreamApiKey=keyring:tramlex/upstream-api-key\n' \
        >"$XDG_CONFIG_HOME/tramlex/System.ini"
    "$bin/bench_silentkeyring" &
    keyring=$!
    sleep 0.5
    measure locked-keyring "$bin/tramlex"
    kill "$keyring"
    rm "$XDG_CONFIG_HOME/tramlex/System.ini"
} >"$work/runs.txt"

python3 - "$work/runs.txt" <<'PY'
import json, statistics, sys
rows = {}
for line in open(sys.argv[1]):
    name, data = line.split(" ", 1)
    rows.setdefault(name, []).append(json.loads(data))
med = {n: (statistics.median(r["first_paint_ms"] for r in v), statistics.median(r["rss_kib"] for r in v), len(v))
       for n, v in rows.items()}
for n, (ms, kib, k) in med.items():
    print(f"{n:9s} first paint {ms:7.1f} ms   resident {kib/1024:6.1f} MiB   ({k} runs, medians)")
t = med["tramlex"]
for ref in ("bare", "bare-cjk"):
    b = med[ref]
    print(f"tramlex / {ref:8s}: first paint {t[0]/b[0]:.2f}x   resident {t[1]/b[1]:.2f}x   (target: within 1.5x)")
k = med["locked-keyring"]
print(f"locked keyring / tramlex: first paint {k[0]/t[0]:.2f}x   resident {k[1]/t[1]:.2f}x   (target: 1x)")
PY
