#!/usr/bin/env python3
"""Word lookups through tramlex-service's dictionaries against Debian's dictd answering the
same FreeDict database (German-English) over its own protocol (DICT, RFC 2229), side by
side on 127.0.0.1, in one run:

- latency per lookup, sequential and warm, over one kept-open connection each: median and
  99th percentile of 1,000 random headwords of the database;
- the service's resident memory right after it started and after those lookups.

Run by hand after a build: bench/dictionary_vs_dictd.py [build/bin/tramlex-service]
Needs dictd and dict-freedict-deu-eng (scripts/install-deps).
"""
import http.client
import os
import random
import re
import socket
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse

from loopback import free_port, start_service, wait_for

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SERVICE = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build/bin/tramlex-service")
DATABASE = "freedict-deu-eng"
INDEX = f"/usr/share/dictd/{DATABASE}.index"
LOOKUPS = 1000






def rss_kib(pid):
    """Resident memory: all of it, the anonymous part, and the part that maps files."""
    status = open(f"/proc/{pid}/status").read()
    return tuple(int(re.search(rf"{key}:\s+(\d+)", status).group(1)) for key in ("VmRSS", "RssAnon", "RssFile"))


def headwords(count):
    words = []
    with open(INDEX, encoding="utf-8") as index:
        for line in index:
            word = line.split("\t", 1)[0]
            if not word.startswith("00-database") and " " not in word and len(word) > 1:
                words.append(word)
    random.seed(2026)
    return random.sample(words, count)


class Service:
    name = "tramlex-service"

    def __init__(self, folder):
        self.proc, self.port, self.headers = start_service(SERVICE, folder)
        self.conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=60)

    def look_up(self, word):
        self.conn.request("GET", "/ajax/services/language/translate?v=1.0&q=" + urllib.parse.quote(word, safe="")
                          + "&langpair=de%7Cen", headers=self.headers)
        reply = self.conn.getresponse()
        body = reply.read()
        if reply.status != 200 or b'"translatedText"' not in body:
            raise RuntimeError(f"{self.name}: {word}: {reply.status} {body[:300]!r}")
        return body

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


class Dictd:
    name = "dictd"

    def __init__(self, folder):
        config = os.path.join(folder, "dictd.conf")
        with open(config, "w") as f:
            f.write(f'database {DATABASE} {{ data "/usr/share/dictd/{DATABASE}.dict.dz" index "{INDEX}" }}\n')
        self.port = free_port()
        # dictd gives up root for its own user: nothing of its own goes into the private folder.
        self.proc = subprocess.Popen(["dictd", "--config", config, "--port", str(self.port), "--listen-to",
                                      "127.0.0.1", "--debug", "nodetach", "--pid-file", "/dev/null"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(self.port, self.proc)
        self.sock = socket.create_connection(("127.0.0.1", self.port))
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.stream = self.sock.makefile("rb")
        if not self.stream.readline().startswith(b"220"):
            raise RuntimeError("dictd did not greet")

    def look_up(self, word):
        self.sock.sendall(f"DEFINE {DATABASE} \"{word}\"\r\n".encode())
        text = []
        while True:
            # dictd writes an answer in several pieces; acknowledging each at once keeps its
            # Nagle wait (40 ms against a delayed acknowledgement) out of the figures.
            self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_QUICKACK, 1)
            line = self.stream.readline()
            if not line:
                raise RuntimeError("dictd closed the connection")
            text.append(line)
            if line[:3] in (b"250", b"552") or line[:1] in (b"4", b"5"):
                break
        if not text[-1].startswith(b"250"):
            raise RuntimeError(f"dictd: {word}: {text[-1]!r}")
        return b"".join(text)

    def stop(self):
        self.sock.close()
        self.proc.terminate()
        self.proc.wait()


def timings_ms(server, words):
    times = []
    for word in words:
        start = time.perf_counter()
        server.look_up(word)
        times.append((time.perf_counter() - start) * 1000)
    times.sort()
    return statistics.median(times), times[int(len(times) * 0.99) - 1]


def main():
    words = headwords(LOOKUPS)
    with tempfile.TemporaryDirectory() as folder:
        os.chmod(folder, 0o755)  # dictd reads its configuration as its own user
        service, dictd = Service(folder), Dictd(folder)
        try:
            before = rss_kib(service.proc.pid)
            for server in (service, dictd):
                print(f"{server.name}: {server.look_up('Haus').decode(errors='replace')[:160]!r}")
                server.look_up(words[0])
            results = {server.name: timings_ms(server, words) for server in (service, dictd)}
            after = rss_kib(service.proc.pid)
        finally:
            service.stop()
            dictd.stop()
    for name, (p50, p99) in results.items():
        print(f"{name:16} per lookup: median {p50:6.3f} ms   p99 {p99:6.3f} ms   ({LOOKUPS} random headwords)")
    t, d = results["tramlex-service"], results["dictd"]
    print(f"dictd / tramlex-service: median {d[0] / t[0]:.2f}x, p99 {d[1] / t[1]:.2f}x   (target: at least 3x)")
    for name, i in (("resident memory", 0), ("  of it anonymous", 1), ("  of it mapped files", 2)):
        print(f"tramlex-service {name:21}: {before[i] / 1024:6.1f} MiB after start, {after[i] / 1024:6.1f} MiB after "
              f"{LOOKUPS} lookups (+{(after[i] - before[i]) / 1024:.1f} MiB)")
    print("target: under 20 MB more")


if __name__ == "__main__":
    main()
