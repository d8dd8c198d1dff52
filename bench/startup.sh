#!/usr/bin/env bash
# Start-up of Tramlex against a bare Qt window, under Xvfb with a window manager:
# milliseconds from launch to the first drawing into the window and the resident memory
# one second later (and the part of it the process holds alone, without the pages of the
# libraries and fonts it shares with other programs), taken in turns, as medians over several runs, with their ratios; and Tramlex with the
# online server's API key kept in a keyring that does not answer (locked, its unlock prompt
# unseen), against Tramlex without a key.
# Then the first translation after the start: milliseconds from launch to the answer of an
# offline English -> Spanish translation asked for over the session bus, (a) with the
# program's own service, Apertium starting for it, against (b) the same with the service
# already warm; and Apertium's start alone, through a freshly started tramlex-service.
# The program sends its token only to its built-in service, never to a service its settings
# name (tramlex-service refuses requests without one), so (b) is the program's own service
# warmed by a first translation: the time until the program takes calls plus the second
# translation.
# Needs: xvfb, openbox, libxcb-damage0-dev (for bench_firstpaint), curl, Apertium's en-es
# pair; run from anywhere after building into ./build:   bench/startup.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-9}
# A desktop session has a session bus; without one each Qt program would autolaunch its own.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null; then
    exec dbus-run-session -- "$0" "$@"
fi
bin=build/bin
for tool in "$bin/bench_firstpaint" "$bin/bench_barewindow" "$bin/bench_silentkeyring" "$bin/bench_firsttranslation" \
    "$bin/tramlex" "$bin/tramlex-service"; do
    [ -x "$tool" ] || { echo "missing $tool: build first (bench_firstpaint needs libxcb-damage0-dev)" >&2; exit 2; }
done
command -v Xvfb >/dev/null && command -v openbox >/dev/null || { echo "needs Xvfb and openbox" >&2; exit 2; }
command -v curl >/dev/null || { echo "needs curl" >&2; exit 2; }
"$bin/tramlex-service" --directions 2>/dev/null | grep -qx 'en|es' ||
    { echo "needs Apertium's English-Spanish pair (tramlex-service --directions)" >&2; exit 2; }

work=$(mktemp -d)
display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() {
    [ -n "${service:-}" ] && kill "$service" 2>/dev/null || true
    [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
sleep 1
export DISPLAY="$display" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" \
    XDG_RUNTIME_DIR="$work/run" LANG=C.UTF-8
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
openbox >/dev/null 2>&1 &
wm=$!
sleep 1

paint_once() { # name program [args]: one line
    local name=$1
    shift
    "$bin/bench_firstpaint" "$@" 2>/dev/null | sed "s/^/$name /"
}
settings="$XDG_CONFIG_HOME/tramlex/System.ini"
mkdir -p "$XDG_CONFIG_HOME/tramlex"
locked_settings() { # the online server's key in a keyring that never answers
    printf '[Services]\nUpstreamUrl=http://127.0.0.1:9\nUpstreamApiKey=keyring:tramlex/upstream-api-key\n' >"$settings"
}
{
    # One warm-up of each, then the four in turns, so that a slower moment of the machine
    # falls on all of them.
    for run in $(seq 0 "$runs"); do
        rm -f "$settings"
        for kind in bare bare-cjk tramlex; do
            case $kind in
            bare) line=$(paint_once bare "$bin/bench_barewindow") ;;
            bare-cjk) line=$(paint_once bare-cjk "$bin/bench_barewindow" --cjk) ;;
            tramlex) line=$(paint_once tramlex "$bin/tramlex") ;;
            esac
            [ "$run" -gt 0 ] && echo "$line"
        done
        # The keyring runs for this one alone: a process that shares the libraries would
        # change the others' private figures.
        locked_settings
        "$bin/bench_silentkeyring" &
        keyring=$!
        sleep 0.3
        line=$(paint_once locked-keyring "$bin/tramlex")
        kill "$keyring"
        wait "$keyring" 2>/dev/null || true
        [ "$run" -gt 0 ] && echo "$line"
    done
    rm -f "$settings"

    # The first translation: (a) and (b) in turns with Apertium's start, after one warm-up of each.
    printf 'bench-startup-token\n' >"$work/token"
    chmod 600 "$work/token"
    apertium_start() { # the first and the second translation through a fresh tramlex-service
        : >"$work/service.out"
        "$bin/tramlex-service" --listen 127.0.0.1:0 --token-file "$work/token" >"$work/service.out" 2>/dev/null &
        service=$!
        local address="" _
        for _ in $(seq 200); do
            address=$(sed -n 's/^Listening on //p' "$work/service.out")
            [ -n "$address" ] && break
            sleep 0.05
        done
        [ -n "$address" ] || { echo "tramlex-service did not start" >&2; exit 1; }
        local first second
        first=$(translate_once "$address")
        second=$(translate_once "$address")
        kill "$service"
        wait "$service" 2>/dev/null || true
        service=
        echo "apertium {\"first_ms\": $first, \"second_ms\": $second}"
    }
    translate_once() { # address: milliseconds of one request, its answer checked
        local out
        out=$(curl -s -G -H "X-Tramlex-Token: bench-startup-token" --data-urlencode "q=The dogs are eating apples." \
            --data-urlencode "langpair=en|es" --data "v=1.0" -w '\n%{time_total}' \
            "http://$1/ajax/services/language/translate")
        grep -q '"translatedText"' <<<"$out" || { echo "tramlex-service did not translate: $out" >&2; exit 1; }
        awk 'END { printf "%.1f", $1 * 1000 }' <<<"$out"
    }
    first_translation() { # name [--second]: one line
        local name=$1
        shift
        "$bin/bench_firsttranslation" "$@" "$bin/tramlex" | sed "s/^/$name /"
    }
    first_translation first >/dev/null
    first_translation warm --second >/dev/null
    apertium_start >/dev/null
    for _ in $(seq "$runs"); do
        first_translation first
        first_translation warm --second
        apertium_start
    done
} >"$work/runs.txt"

python3 - "$work/runs.txt" <<'PY'
import json, statistics, sys
rows = {}
for line in open(sys.argv[1]):
    name, data = line.split(" ", 1)
    rows.setdefault(name, []).append(json.loads(data))
def median(name, key):
    return statistics.median(r[key] for r in rows[name])
paint = [n for n, v in rows.items() if "first_paint_ms" in v[0]]
med = {n: (median(n, "first_paint_ms"), median(n, "rss_kib"), len(rows[n]), median(n, "private_kib"))
       for n in paint}
for n, (ms, kib, k, own) in med.items():
    print(f"{n:9s} first paint {ms:7.1f} ms   resident {kib/1024:6.1f} MiB   private {own/1024:6.1f} MiB"
          f"   ({k} runs, medians)")
t = med["tramlex"]
for ref, target in (("bare", "1.5x"), ("bare-cjk", "1.2x")):
    b = med[ref]
    print(f"tramlex / {ref:8s}: first paint {t[0]/b[0]:.2f}x   resident {t[1]/b[1]:.2f}x   private {t[3]/b[3]:.2f}x"
          f"   (target: within {target})")
k = med["locked-keyring"]
print(f"locked keyring / tramlex: first paint {k[0]/t[0]:.2f}x   resident {k[1]/t[1]:.2f}x   (target: 1x)")

print()
print("First offline translation en -> es after the start, through the session bus (medians):")
first = median("first", "first_ms")
bus = median("first", "bus_ms")
ready = median("warm", "ready_ms")
second = median("warm", "second_ms")
warm = statistics.median(r["ready_ms"] + r["second_ms"] for r in rows["warm"])
apertium = statistics.median(r["first_ms"] - r["second_ms"] for r in rows["apertium"])
n = len(rows["first"])
print(f"(a) first translation     {first:7.1f} ms   (on the bus after {bus:.1f} ms; {n} runs)")
print(f"(b) service running       {warm:7.1f} ms   (taking calls after {ready:.1f} ms, then a warm translation "
      f"of {second:.1f} ms; {len(rows['warm'])} runs)")
print(f"Apertium start            {apertium:7.1f} ms   (a fresh tramlex-service's first translation "
      f"{median('apertium', 'first_ms'):.1f} ms minus its second {median('apertium', 'second_ms'):.1f} ms; "
      f"{len(rows['apertium'])} runs)")
print(f"(a) / (b): {first/warm:.2f}x;  (a) - Apertium start against (b): {(first - apertium)/warm:.2f}x   "
      f"(target: within 1.5x plus the Apertium start)")
PY
