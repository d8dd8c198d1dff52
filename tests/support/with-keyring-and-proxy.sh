#!/usr/bin/env bash
# Runs one test program with what it needs around it, all private to this run:
#  - a session D-Bus with gnome-keyring-daemon's Secret Service, unlocked;
#  - tinyproxy on 127.0.0.1 with Basic authentication.
# Each gets its own temporary configuration; both are stopped when the test ends.
# The test learns about the proxy from TRAMLEX_TEST_PROXY (host:port),
# TRAMLEX_TEST_PROXY_USER, TRAMLEX_TEST_PROXY_PASSWORD and TRAMLEX_TEST_PROXY_LOG.
set -euo pipefail

work=$(mktemp -d "${TMPDIR:-/tmp}/tramlex-test.XXXXXX")
proxy_pid=""
cleanup() {
    if [ -n "$proxy_pid" ]; then kill "$proxy_pid" 2>/dev/null || true; wait "$proxy_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# tinyproxy, in the foreground of a background job so that its pid is ours to stop.
port=$(free_port)
user="tramlex-test"
password="pw-$RANDOM$RANDOM"
cat > "$work/tinyproxy.conf" <<CONF
Port $port
Listen 127.0.0.1
Timeout 15
LogFile "$work/tinyproxy.log"
LogLevel Info
MaxClients 20
Allow 127.0.0.1
BasicAuth $user $password
CONF
tinyproxy -d -c "$work/tinyproxy.conf" >"$work/tinyproxy.out" 2>&1 &
proxy_pid=$!
for _ in $(seq 100); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then break; fi
    sleep 0.05
done
if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    echo "tinyproxy did not start:" >&2; cat "$work/tinyproxy.out" >&2; exit 1
fi

export TRAMLEX_TEST_PROXY="127.0.0.1:$port"
export TRAMLEX_TEST_PROXY_USER="$user"
export TRAMLEX_TEST_PROXY_PASSWORD="$password"
export TRAMLEX_TEST_PROXY_LOG="$work/tinyproxy.log"

# The keyring keeps its files under HOME and its sockets under XDG_RUNTIME_DIR.
mkdir -m 700 "$work/home" "$work/run"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
unset XDG_CONFIG_HOME XDG_DATA_HOME GNOME_KEYRING_CONTROL

status=0
dbus-run-session -- bash -c '
    set -euo pipefail
    printf %s "keyring-test" | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
    keyring_pid=$!
    trap "kill $keyring_pid 2>/dev/null || true" EXIT
    for _ in $(seq 200); do
        if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"; then
            break
        fi
        sleep 0.05
    done
    "$@"
' test-session "$@" || status=$?
exit $status
