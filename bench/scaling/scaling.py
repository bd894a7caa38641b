#!/usr/bin/env python3
"""Requests per second of the persistent mode by the number of workers.

nginx on a loopback port passes every request to a pool of N persistent
search.cgi workers sharing one listening Unix socket (as spawn-fcgi -F N
starts them), and wrk loads nginx with a mix of the side-by-side
benchmark's query kinds, for N = 1, 2, 4, 8. Prints requests per second,
the speed-up over one worker and its share of linear, wrk's latencies, and
the load average around each run (the machine may be shared).

Settings (environment; bench/scaling/run.sh sets the defaults):
  SCALING_ROOT     work folder: the generated site and its index  [/tmp/kerv-scaling]
  SCALING_PAGES    pages of the generated site                     [20000]
  SCALING_CORPUS   an existing site folder to index instead of generating one
  SCALING_WORKERS  worker counts                                   [1 2 4 8]
  SCALING_SECONDS  wrk duration per count                          [10]
  SCALING_CPUS     pin the workers to these cores (taskset -c)     [not pinned]
  SCALING_RT       1: run the workers, nginx and wrk at real-time priority
                   (chrt --fifo 1, needs root), so that other work on a
                   shared machine does not decide how many cores they get,
                   as bench/peers times                   [1 as root, else 0]

nginx runs 2 worker processes and wrk 2 threads with 2 connections per
search worker. Besides the rates it prints the CPU time the search workers
used per request and the machine's idle share during each run.
  KERV_BUILD_DIR   the built tree                                  [build]
"""
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(SOURCE, "bench", "peers"))
import peers  # noqa: E402  (its query kinds and Kerv's parameters for them)

MANUAL = "/usr/share/doc/postgresql-doc-15/html"


def log(*parts):
    print(*parts, file=sys.stderr, flush=True)


def loadavg():
    return "%.2f %.2f %.2f" % os.getloadavg()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def make_site(root, build):
    site = os.environ.get("SCALING_CORPUS", "")
    pages = int(os.environ.get("SCALING_PAGES", "20000"))
    if not site:
        name = f"syn{pages}"
        site = os.path.join(root, "corpus", name)
        if not os.path.isdir(site):
            log(f"generating {pages} pages into {site}")
            subprocess.run([sys.executable, os.path.join(SOURCE, "bench", "peers", "gen_corpus.py"),
                            "--pages", str(pages), "--name", name, "--seed", "1", "--src", MANUAL],
                           env=dict(os.environ, PEERS_ROOT=root), check=True)
    data = os.path.join(root, "data", os.path.basename(site.rstrip("/")))
    if not os.path.isdir(os.path.join(data, ".kerv-index")):
        log(f"kerv-index {site}")
        subprocess.run([os.path.join(build, "kerv-index"), "--quiet", "--language", "english",
                        "--base-url", "/", "--output", data, site], check=True)
    program = os.path.join(data, "search.cgi")
    shutil.copy2(os.path.join(build, "search.cgi"), program)
    return program


def start_workers(program, count, sock_path, cpus, rt):
    """count workers on one listening socket, each with it as standard input."""
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(sock_path)
    os.chmod(sock_path, 0o666)
    listener.listen(1024)
    prefix = (["chrt", "--fifo", "1"] if rt else []) + (["taskset", "-c", cpus] if cpus else [])
    workers = [subprocess.Popen(prefix + [program], stdin=listener.fileno(),
                                stdout=subprocess.DEVNULL, cwd=os.path.dirname(program),
                                env={"PATH": "/usr/bin:/bin"})
               for _ in range(count)]
    listener.close()
    return workers


def stop(processes):
    for p in processes:
        if p.poll() is None:
            p.send_signal(signal.SIGTERM)
    for p in processes:
        try:
            p.wait(timeout=10)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()


def nginx_conf(tmp, port, sock_path, workers):
    user = "user root;\n" if os.geteuid() == 0 else ""
    return f"""{user}worker_processes {workers};
error_log {tmp}/error.log;
pid {tmp}/nginx.pid;
events {{ worker_connections 1024; }}
http {{
    access_log off;
    client_body_temp_path {tmp}/body;
    proxy_temp_path {tmp}/proxy;
    fastcgi_temp_path {tmp}/fastcgi;
    uwsgi_temp_path {tmp}/uwsgi;
    scgi_temp_path {tmp}/scgi;
    server {{
        listen 127.0.0.1:{port} backlog=1024;
        location = /search/search.cgi {{
            include /etc/nginx/fastcgi_params;
            fastcgi_pass unix:{sock_path};
        }}
    }}
}}
"""


def wrk_script(tmp):
    """The query kinds in turn, one per request."""
    paths = []
    for q in peers.QUERIES:
        params = peers.KervCgi().params(None, q)
        paths.append("/search/search.cgi?" + urllib.parse.urlencode(params))
    path = os.path.join(tmp, "queries.lua")
    with open(path, "w") as f:
        f.write("local paths = {" + ", ".join(f'"{p}"' for p in paths) + "}\n"
                "local i = 0\n"
                "request = function()\n"
                "  i = i % #paths + 1\n"
                "  return wrk.format(\"GET\", paths[i])\n"
                "end\n")
    return path, paths


def check(port, paths):
    import http.client
    for p in paths:
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
        conn.request("GET", p)
        r = conn.getresponse()
        body = r.read()
        if r.status != 200 or (b"result" not in body and b"No results" not in body):
            sys.exit(f"scaling: {p}: HTTP {r.status}\n{body[:1000]!r}")


def cpu_ticks(pids):
    """User and system clock ticks the processes have used."""
    total = 0
    for pid in pids:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        total += int(fields[11]) + int(fields[12])
    return total


def machine_ticks():
    """(idle, all) clock ticks of the whole machine so far."""
    with open("/proc/stat") as f:
        values = [int(v) for v in f.readline().split()[1:]]
    return values[3] + values[4], sum(values)


def run_wrk(wrk, port, script, connections, threads, seconds, rt):
    out = subprocess.run((["chrt", "--fifo", "1"] if rt else []) + [wrk, "-t", str(threads), "-c", str(connections), "-d", f"{seconds}s",
                          "--latency", "-s", script, f"http://127.0.0.1:{port}/"],
                         capture_output=True, text=True, check=True).stdout
    rps = float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1))
    done = int(re.search(r"(\d+) requests in", out).group(1))
    lat = dict(re.findall(r"^\s+(50|99)%\s+([\d.]+\w+)", out, re.M))
    errors = re.search(r"Non-2xx or 3xx responses: (\d+)", out)
    if errors:
        sys.exit(f"scaling: {errors.group(1)} failed requests\n{out}")
    return rps, done, lat.get("50", "?"), lat.get("99", "?")


def main():
    build = os.path.abspath(os.environ.get("KERV_BUILD_DIR", os.path.join(SOURCE, "build")))
    root = os.path.abspath(os.environ.get("SCALING_ROOT", "/tmp/kerv-scaling"))
    counts = [int(w) for w in os.environ.get("SCALING_WORKERS", "1 2 4 8").split()]
    seconds = int(os.environ.get("SCALING_SECONDS", "10"))
    cpus = os.environ.get("SCALING_CPUS", "")
    rt = os.environ.get("SCALING_RT", "1" if os.geteuid() == 0 else "0") == "1"
    nginx = shutil.which("nginx") or "/usr/sbin/nginx"
    wrk = shutil.which("wrk") or sys.exit("scaling: wrk is not installed")
    os.makedirs(root, exist_ok=True)
    program = make_site(root, build)
    tmp = tempfile.mkdtemp(prefix="kerv-scaling-")
    rows = []
    try:
        script, paths = wrk_script(tmp)
        for n in counts:
            sock_path = os.path.join(tmp, f"workers-{n}.sock")
            port = free_port()
            conf = os.path.join(tmp, f"nginx-{n}.conf")
            with open(conf, "w") as f:
                # nginx's own workers: enough not to be the limit.
                f.write(nginx_conf(tmp, port, sock_path, 2))
            workers = start_workers(program, n, sock_path, cpus, rt)
            web = subprocess.Popen((["chrt", "--fifo", "1"] if rt else []) + [nginx, "-p", tmp, "-c", conf, "-g", "daemon off;"],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT)
            try:
                for _ in range(100):
                    try:
                        socket.create_connection(("127.0.0.1", port), timeout=0.2).close()
                        break
                    except OSError:
                        time.sleep(0.05)
                check(port, paths)
                # Warm up, then measure with twice as many connections as
                # workers, so that no worker waits for a request.
                run_wrk(wrk, port, script, 2 * n, 2, 2, rt)
                before = loadavg()
                pids = [w.pid for w in workers]
                used, (idle0, all0) = cpu_ticks(pids), machine_ticks()
                rps, done, p50, p99 = run_wrk(wrk, port, script, 2 * n, 2, seconds, rt)
                used, (idle1, all1) = cpu_ticks(pids) - used, machine_ticks()
                cpu_ms = 1000.0 * used / os.sysconf("SC_CLK_TCK") / max(done, 1)
                idle = 100.0 * (idle1 - idle0) / max(all1 - all0, 1)
                rows.append((n, rps, p50, p99, cpu_ms, idle, before, loadavg()))
                log(f"{n} workers: {rps:.0f} requests/s, {cpu_ms:.2f} ms CPU a request")
            finally:
                stop([web] + workers)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    one = rows[0][1] / rows[0][0]
    print(f"# Persistent mode: requests per second by workers, {time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())}")
    print()
    print(f"{os.cpu_count()} cores; nginx (2 processes) -> N search.cgi workers on one Unix socket; "
          f"wrk (2 threads), {seconds} s per count, 2 connections per worker, the {len(paths)} query kinds of "
          f"bench/peers in turn; site {os.path.dirname(program)}" + (f"; workers on cores {cpus}" if cpus else "") + ("; real-time priority" if rt else ""))
    print()
    print("| workers | requests/s | × one worker | % of linear | p50 | p99 | worker CPU ms a request | "
          "machine idle | load before | load after |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    for n, rps, p50, p99, cpu_ms, idle, before, after in rows:
        speedup = rps / (one * rows[0][0])
        print(f"| {n} | {rps:.0f} | {speedup:.2f} | {100 * rps / (one * n):.0f}% | {p50} | {p99} | "
              f"{cpu_ms:.2f} | {idle:.0f}% | {before} | {after} |")
    print()
    print("Worker CPU a request staying flat as workers are added means the workers do not "
          "slow one another; requests per second then grow with the free cores (machine idle).")


if __name__ == "__main__":
    main()
