#!/usr/bin/env python3
"""Latency of the persistent mode from a client that stays, beside the
side-by-side benchmark's columns.

bench/peers/peers.py times the persistent mode through cgi-fcgi, a client
process started for every request, as it times every CGI column; that
start costs about what /bin/true does. Here the same requests, on the same
indexes, are sent from this one process (bench/scaling/fcgi_client.py, a
new connection per request as nginx and lighttpd make them), so the time is
that of the answer alone, the way a web server in front sees it. The
program runs on the same cores and at the same priority as the peers
timing (as root: the last core, real-time). The table puts the medians
beside those of the last peers run (PEERS_ROOT/results) for the same site.

  PEERS_ROOT=/tmp/peers-fcgi SIZES="1k 20k 100k" bench/scaling/latency.py

Settings: PEERS_ROOT, SIZES, KERV_BUILD_DIR, PEERS_RUNS, PEERS_WARMUP,
PEERS_CPUS, PEERS_RT as for bench/peers (run it first: it makes the
indexes).
"""
import glob
import json
import os
import statistics
import subprocess
import sys
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(SOURCE, "bench", "peers"))
sys.path.insert(0, HERE)
import fcgi_client  # noqa: E402
import peers  # noqa: E402


def last_peers_results(root):
    """size -> query kind -> medians of the newest peers run that has them."""
    found = {}
    for path in sorted(glob.glob(os.path.join(root, "results", "[0-9]*-[0-9]*.json"))):
        with open(path) as f:
            for row in json.load(f):
                found.setdefault(row["size"], {})[row["query"]] = row["medians_ms"]
    return found


def main():
    root = os.path.abspath(os.environ.get("PEERS_ROOT", "/tmp/kerv-peers"))
    build = os.path.abspath(os.environ.get("KERV_BUILD_DIR", os.path.join(SOURCE, "build")))
    runs = int(os.environ.get("PEERS_RUNS", "30"))
    warmup = int(os.environ.get("PEERS_WARMUP", "5"))
    is_root = os.geteuid() == 0
    cpus = os.environ.get("PEERS_CPUS", str(os.cpu_count() - 1) if is_root else "")
    realtime = os.environ.get("PEERS_RT", "1" if is_root else "0") == "1"
    if cpus:
        os.sched_setaffinity(0, {int(c) for c in cpus.split(",")})
    if realtime:
        os.sched_setscheduler(0, os.SCHED_FIFO, os.sched_param(1))
    previous = last_peers_results(root)
    print(f"# Kerv persistent, answer time from a client that stays, "
          f"{time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())}")
    print()
    print(f"{warmup} warm-up and {runs} timed requests per query, medians in ms" +
          (f"; cores {cpus}" if cpus else "") + ("; real-time priority" if realtime else "") +
          "; the other columns are from the last bench/peers run on the same indexes")
    for size in os.environ.get("SIZES", "1k 20k 100k").split():
        site = peers.parse_size(size)
        data = os.path.join(root, "kerv", site.name)
        program = os.path.join(data, "search.cgi")
        if not os.path.isdir(os.path.join(data, ".kerv-index")):
            sys.exit(f"latency: no index in {data}: run bench/peers first")
        sock = os.path.join(root, "results", f"latency-{site.name}.sock")
        if os.path.exists(sock):
            os.unlink(sock)
        # Today's build, beside the index, as the peers run copies it.
        program = os.path.join(data, "search-latency.cgi")
        subprocess.run(["cp", os.path.join(build, "search.cgi"), program], check=True)
        server = subprocess.Popen([program], cwd=data,
                                  env={"PATH": "/usr/bin:/bin", "KERV_FASTCGI_LISTEN": sock})
        try:
            for _ in range(200):
                if os.path.exists(sock):
                    break
                time.sleep(0.02)
            before = "%.2f %.2f %.2f" % os.getloadavg()
            rows = []
            for q in peers.QUERIES:
                qs = urllib.parse.urlencode(peers.KervCgi().params(site, q))
                data_bytes = fcgi_client.request_bytes(
                    {"GATEWAY_INTERFACE": "CGI/1.1", "REQUEST_METHOD": "GET", "QUERY_STRING": qs,
                     "REMOTE_ADDR": "127.0.0.1"})
                out, _, status = fcgi_client.exchange(sock, data_bytes)
                answer = peers.KervCgi().answer(out.decode("utf-8", "replace"), q)
                if status != 0 or answer is None:
                    sys.exit(f"latency: {size} {q.kind}: not a results page")
                times = []
                for i in range(warmup + runs):
                    t = time.perf_counter()
                    fcgi_client.exchange(sock, data_bytes)
                    if i >= warmup:
                        times.append((time.perf_counter() - t) * 1000)
                rows.append((q, statistics.median(times), answer.total))
            after = "%.2f %.2f %.2f" % os.getloadavg()
        finally:
            server.terminate()
            server.wait(timeout=10)
            os.unlink(program)
        old = previous.get(size, {})
        print()
        print(f"## {size}")
        print()
        print("| query | /bin/true | Kerv CGI | Kerv persistent, cgi-fcgi | Omega | "
              "Kerv persistent, kept client | kept ÷ Omega | kept ÷ Kerv CGI | hits |")
        print("|---|---|---|---|---|---|---|---|---|")
        for q, kept, hits in rows:
            m = old.get(q.kind, {})
            cell = lambda n: f"{m[n]:.2f}" if n in m else "-"
            ratio = lambda n: f"{kept / m[n]:.3f}" if m.get(n) else "-"
            print(f"| {q.kind} | {cell('true')} | {cell('kerv')} | {cell('fcgi')} | {cell('omega')} | "
                  f"{kept:.2f} | {ratio('omega')} | {ratio('kerv')} | {hits} |")
        print()
        print(f"load average before {before}, after {after}")


if __name__ == "__main__":
    main()
