#!/usr/bin/env python3
"""tramlex-service's offline translation against Debian's apertium-apy serving the same
Apertium pairs, side by side on 127.0.0.1, in one run:

- median latency, sequential and warm, of an English->Spanish sentence and of a 10 KB text;
- throughput with 4 clients for 5 s (wrk);
- resident memory (server and its pipelines) with 4 directions warm.

Run by hand after a build: bench/apertium_vs_apy.py [build/bin/tramlex-service]
Needs apertium-apy, wrk and the pairs eng-spa and eng-cat (scripts/install-deps).
apertium-apy binds every interface by itself; it is started through a wrapper that binds
127.0.0.1 only.
"""
import http.client
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse

from loopback import free_port, start_service, wait_for

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SERVICE = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build/bin/tramlex-service")

APY_WRAPPER = """
import sys
import tornado.httpserver
_bind = tornado.httpserver.HTTPServer.bind
def bind(self, port, address=None, *args, **kwargs):
    return _bind(self, port, "127.0.0.1", *args, **kwargs)
tornado.httpserver.HTTPServer.bind = bind
from apertium_apy import apy
sys.argv = ["apertium-apy"] + sys.argv[1:]
apy.main()
"""

SENTENCE = "Hello world. The weather is good today and we are going to walk along the river."
PARAGRAPH = ("The committee met on Tuesday to discuss the new budget for the city library. "
             "Several members asked for more money for books and computers, while others wanted "
             "longer opening hours.\n")
TEXT_10K = (PARAGRAPH * (10240 // len(PARAGRAPH) + 1))[:10240]
DIRECTIONS = [("en", "es"), ("es", "en"), ("en", "ca"), ("ca", "en")]
APY_CODES = {"en": "eng", "es": "spa", "ca": "cat"}
WARM_TEXT = {"en": SENTENCE, "es": "Hola mundo. El gato está en la casa.", "ca": "Hola món. El gat és a casa."}




class Server:
    def __init__(self, name, proc, port, path_for, headers):
        self.name, self.proc, self.port, self.path_for, self.headers = name, proc, port, path_for, headers
        self.conn = http.client.HTTPConnection("127.0.0.1", port, timeout=120)

    def translate(self, text, src, dst):
        self.conn.request("GET", self.path_for(text, src, dst), headers=self.headers)
        reply = self.conn.getresponse()
        body = reply.read()
        if reply.status != 200 or b'"responseStatus": 200' not in body.replace(b'":200', b'": 200'):
            raise RuntimeError(f"{self.name}: {reply.status} {body[:300]!r}")
        return body

    def rss_kib(self):
        pids, frontier = {self.proc.pid}, [self.proc.pid]
        while frontier:
            pid = frontier.pop()
            # Children are listed per thread: the pipelines start from worker threads.
            children = []
            try:
                for task in os.listdir(f"/proc/{pid}/task"):
                    children += open(f"/proc/{pid}/task/{task}/children").read().split()
            except OSError:
                pass
            for child in map(int, children):
                if child not in pids:
                    pids.add(child)
                    frontier.append(child)
        total = 0
        for pid in pids:
            try:
                total += int(re.search(r"VmRSS:\s+(\d+)", open(f"/proc/{pid}/status").read()).group(1))
            except (OSError, AttributeError):
                pass
        return total, len(pids)




def start_tramlex(folder):
    proc, port, headers = start_service(SERVICE, folder)
    path = lambda text, s, d: ("/ajax/services/language/translate?v=1.0&q=" + urllib.parse.quote(text, safe="")
                               + f"&langpair={s}%7C{d}")
    return Server("tramlex-service", proc, port, path, headers)


def start_apy(folder):
    wrapper = os.path.join(folder, "apy_loopback.py")
    with open(wrapper, "w") as f:
        f.write(APY_WRAPPER)
    port = free_port()
    # Debian's own Python, where apertium-apy and tornado are installed.
    proc = subprocess.Popen(["/usr/bin/python3", wrapper, "-p", str(port), "-j", "1", "/usr/share/apertium/modes"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for(port, proc)
    path = lambda text, s, d: ("/translate?markUnknown=no&q=" + urllib.parse.quote(text, safe="")
                               + f"&langpair={APY_CODES[s]}%7C{APY_CODES[d]}")
    return Server("apertium-apy", proc, port, path, {})


def median_ms(server, text, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        server.translate(text, "en", "es")
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)


def wrk_rps(server):
    url = f"http://127.0.0.1:{server.port}" + server.path_for(SENTENCE, "en", "es")
    command = ["wrk", "-t", "2", "-c", "4", "-d", "5s", "--latency", url]
    for key, value in server.headers.items():
        command[1:1] = ["-H", f"{key}: {value}"]
    out = subprocess.run(command, capture_output=True, text=True, check=True).stdout
    rps = float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1))
    errors = re.search(r"Non-2xx or 3xx responses: (\d+)", out)
    return rps, int(errors.group(1)) if errors else 0


def main():
    with tempfile.TemporaryDirectory() as folder:
        servers = [start_tramlex(folder), start_apy(folder)]
        try:
            for server in servers:
                for src, dst in DIRECTIONS:
                    server.translate(WARM_TEXT[src], src, dst)
                sample = server.translate(SENTENCE, "en", "es")
                print(f"{server.name}: {sample.decode()[:160]}")
                server.translate(TEXT_10K, "en", "es")
            results = {}
            for server in servers:
                results[server.name] = {
                    "sentence_ms": median_ms(server, SENTENCE, 200),
                    "text10k_ms": median_ms(server, TEXT_10K, 30),
                    "rps": wrk_rps(server),
                    "rss": server.rss_kib(),
                }
        finally:
            for server in servers:
                server.proc.terminate()
                server.proc.wait()
    t, a = results["tramlex-service"], results["apertium-apy"]
    for name, r in results.items():
        print(f"{name:16} sentence {r['sentence_ms']:8.2f} ms   10 KB {r['text10k_ms']:8.1f} ms   "
              f"{r['rps'][0]:8.1f} req/s ({r['rps'][1]} failed)   RSS {r['rss'][0] / 1024:7.1f} MiB "
              f"in {r['rss'][1]} processes")
    print(f"apertium-apy / tramlex-service: sentence latency {a['sentence_ms'] / t['sentence_ms']:.2f}x, "
          f"10 KB latency {a['text10k_ms'] / t['text10k_ms']:.2f}x, "
          f"throughput (tramlex / apy) {t['rps'][0] / a['rps'][0]:.2f}x, "
          f"memory {a['rss'][0] / t['rss'][0]:.2f}x")


if __name__ == "__main__":
    main()
