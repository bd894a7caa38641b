#!/usr/bin/env python3
"""The JSON answer beside the HTML answer, and the requests of search as you
type, timed as a web server runs search.cgi: one process per request, a
clean CGI environment, a warm page cache, hyperfine -N.

  python3 bench/json/run.py            (KERV_BUILD_DIR: the built tree)

For the sample site and a generated site of 20,000 pages
(bench/peers/gen_corpus.py; reused from $PEERS_ROOT/corpus/syn20k when the
side-by-side benchmark made it), each query runs as HTML and as JSON in one
hyperfine run, and the table shows both medians and JSON / HTML (goal: at
most 1.1). Then the requests kerv-search.js sends while "pruning" or
"foreign key" is typed (from the second character, each with its trailing
wildcard, six results) and the suggestions answer, each timed alone (goal:
at most 50 ms including the process start).

BENCH_RUNS (default 30) sets the timed runs per command.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.environ.get("KERV_BUILD_DIR", os.path.join(ROOT, "build"))
PEERS = os.environ.get("PEERS_ROOT", "/tmp/kerv-peers")
RUNS = int(os.environ.get("BENCH_RUNS", "30"))
WORK = os.environ.get("BENCH_WORK", "/tmp/kerv-json-bench")


def run(argv, **kw):
    return subprocess.run(argv, check=True, **kw)


def index_site(name, args):
    out = os.path.join(WORK, name)
    run([os.path.join(BUILD, "kerv-index"), "--quiet", "--output", out] + args)
    shutil.copy(os.path.join(BUILD, "search.cgi"), os.path.join(out, "search.cgi"))
    return out


def corpus_20k():
    cached = os.path.join(PEERS, "corpus", "syn20k")
    if os.path.isfile(os.path.join(cached, "index.html")):
        return cached
    target = os.path.join(WORK, "syn20k-site")
    if not os.path.isdir(target):
        run([sys.executable, os.path.join(ROOT, "bench", "peers", "gen_corpus.py"),
             "--pages", "20000", "--name", target])
    return target


def command(data, query):
    return ("env -i REQUEST_METHOD=GET QUERY_STRING=%s %s/search.cgi" % (query, data))


def hyperfine(commands):
    with tempfile.NamedTemporaryFile(suffix=".json") as f:
        run(["hyperfine", "-N", "--warmup", "5", "--runs", str(RUNS), "--export-json", f.name,
             "--style", "none"] + commands, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        return json.load(open(f.name))["results"]


def check(data, query):
    """The answer's first header line, to make sure each command answers."""
    env = {"REQUEST_METHOD": "GET", "QUERY_STRING": query}
    out = subprocess.run([os.path.join(data, "search.cgi")], env=env, capture_output=True).stdout
    return out.split(b"\n", 1)[0].decode("latin-1")


def side_by_side(label, data, queries):
    print("\n%s: HTML and JSON answers (median ms of %d runs)" % (label, RUNS))
    print("%-26s %9s %9s %11s" % ("query", "HTML", "JSON", "JSON/HTML"))
    for q in queries:
        html = "kerv_query=" + q
        js = html + "&kerv_format=json"
        assert check(data, js).startswith("Content-type: application/json"), check(data, js)
        r = hyperfine([command(data, html), command(data, js)])
        h, j = r[0]["median"] * 1000, r[1]["median"] * 1000
        print("%-26s %9.2f %9.2f %11.3f" % (q, h, j, j / h))


def typing(label, data, phrases):
    print("\n%s: as-you-type requests (median / max ms of %d runs; goal <= 50 ms)" % (label, RUNS))
    worst = 0.0
    for phrase in phrases:
        steps = []
        for n in range(2, len(phrase) + 1):
            typed = phrase[:n]
            if typed.endswith(" "):
                continue
            q = typed.replace(" ", "+").replace('"', "%22")
            steps.append((typed + "*", "kerv_query=%s*&kerv_format=json&kerv_per_page=6" % q))
        steps.append(("suggest " + phrase, "kerv_query=%s&kerv_format=suggest"
                      % phrase.replace(" ", "+")))
        r = hyperfine([command(data, s[1]) for s in steps])
        for (name, _), res in zip(steps, r):
            worst = max(worst, res["max"] * 1000)
            print("  %-26s %8.2f %8.2f" % (name, res["median"] * 1000, res["max"] * 1000))
    print("  slowest single request: %.2f ms" % worst)


def main():
    if shutil.which("hyperfine") is None:
        sys.exit("hyperfine is not installed (Debian package hyperfine)")
    os.makedirs(WORK, exist_ok=True)
    sample = index_site("sample", ["--config", os.path.join(ROOT, "sample", "kerv-index.conf")])
    big = index_site("syn20k", ["--language", "english", corpus_20k()])
    with open("/proc/loadavg") as f:
        print("load average:", f.read().split()[:3])
    side_by_side("sample site", sample,
                 ["pruning", "apple+tree", "%22winter+pruning%22", "prun*", "cider&kerv_sort=1"])
    side_by_side("20,000 pages", big,
                 ["table", "soundex", "data+type", "%22foreign+key%22", "partit*",
                  "table&kerv_page=5"])
    typing("20,000 pages", big, ["pruning", "foreign key"])
    typing("sample site", sample, ["pruning"])


if __name__ == "__main__":
    main()
