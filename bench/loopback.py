"""What the service benchmarks share: a free port on 127.0.0.1, waiting for a server to
listen, and tramlex-service started with a token of its own."""
import os
import secrets
import socket
import subprocess
import time


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(port, proc, seconds=60):
    end = time.time() + seconds
    while time.time() < end:
        if proc.poll() is not None:
            raise RuntimeError(f"server on {port} exited with {proc.returncode}")
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return
        except OSError:
            time.sleep(0.1)
    raise RuntimeError(f"nothing listens on {port}")


def start_service(program, folder):
    """tramlex-service on a free port: (process, port, the headers its requests need)."""
    token = secrets.token_hex(16)
    token_file = os.path.join(folder, "token")
    with open(os.open(token_file, os.O_WRONLY | os.O_CREAT, 0o600), "w") as f:
        f.write(token + "\n")
    port = free_port()
    proc = subprocess.Popen([program, "--listen", f"127.0.0.1:{port}", "--token-file", token_file],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for(port, proc)
    return proc, port, {"X-Tramlex-Token": token}
