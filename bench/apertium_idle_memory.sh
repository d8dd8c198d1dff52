#!/usr/bin/env bash
# Memory of tramlex-service with its offline directions stopped when idle: the resident
# memory (VmRSS) of the service and of every process under it, when it has just started,
# after a sentence in each of four offline directions, and after the idle time has passed.
# Run from anywhere after building into ./build:   bench/apertium_idle_memory.sh [IDLE_SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
idle=${1:-5}
service=build/bin/tramlex-service
[ -x "$service" ] || { echo "missing $service: build first" >&2; exit 2; }
command -v curl >/dev/null || { echo "needs curl" >&2; exit 2; }

work=$(mktemp -d)
token=bench-idle-memory-token
out="$work/out"
: >"$out"
"$service" --listen 127.0.0.1:0 --token "$token" --offline-idle "$idle" >"$out" 2>/dev/null &
pid=$!
cleanup() {
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 100); do
    grep -q '^Listening on ' "$out" && break
    sleep 0.1
done
address=$(sed -n 's/^Listening on //p' "$out")
[ -n "$address" ] || { echo "the service did not start" >&2; exit 1; }

descendants() { # pid: it and every process under it, one a line
    echo "$1"
    local child
    for child in $(cat /proc/"$1"/task/*/children 2>/dev/null); do
        descendants "$child"
    done
}
measure() { # label: the service's own memory, its processes' and the sum, in MiB
    local own=0 all=0 count=0 p kb
    for p in $(descendants "$pid"); do
        kb=$(awk '/^VmRSS:/ { print $2 }' /proc/"$p"/status 2>/dev/null || echo 0)
        [ "$p" = "$pid" ] && own=${kb:-0}
        all=$((all + ${kb:-0}))
        count=$((count + 1))
    done
    awk -v label="$1" -v own="$own" -v all="$all" -v children=$((count - 1)) 'BEGIN {
        printf "%-28s service %6.1f MiB   with its %2d child processes %7.1f MiB\n", label, own / 1024, children, all / 1024
    }'
}
translate() { # source target text
    curl -s -G -H "X-Tramlex-Token: $token" --data-urlencode "q=$3" \
        --data-urlencode "langpair=$1|$2" --data "v=1.0" \
        "http://$address/ajax/services/language/translate" >/dev/null
}

measure "started"
translate en es "The weather is good today."
translate es en "El gato está en la casa."
translate en ca "The dogs are eating apples."
translate ca en "Els gossos mengen pomes."
sleep 0.5
measure "after four directions"
sleep $((idle + 2))
measure "after ${idle} s idle"
translate en es "The weather is good today."
measure "after one direction again"
