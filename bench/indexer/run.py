#!/usr/bin/env python3
"""kerv-index at scale: peak memory and wall time on generated sites.

Generates sites of 20,000, 100,000 and 500,000 pages with bench/peers/gen_corpus.py (paragraphs
of the PostgreSQL manual, Debian postgresql-doc-15; seed 1), indexes each with the built kerv-index
and prints its peak resident memory (ru_maxrss of the child) and wall time, with the growth of the
peak from one size to the next. With --omega, Xapian's omindex (Debian xapian-omega) indexes the
sites of up to 100,000 pages too, measured the same way.

Usage: bench/indexer/run.py [--build build] [--sizes 20000,100000,500000] [--root DIR]
                            [--omega] [--set KEY=VALUE ...] [--clean]
  --root     where the sites and indexes go (default /tmp/kerv-bench-indexer; a 500,000-page site
             takes about 3.5 GB and its index 3.7 GB more, with scratch files while it runs)
  --set      passed to kerv-index (e.g. --set index_memory=64)
  --clean    remove each site and index once measured
"""
import argparse, os, resource, shutil, subprocess, sys, time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))


def load():
    return " ".join(f"{x:.2f}" for x in os.getloadavg())


def measure(cmd, log):
    """Runs cmd; returns (wall seconds, peak RSS in MB) of the child alone."""
    os.makedirs(os.path.dirname(log), exist_ok=True)
    start = time.monotonic()
    with open(log, "w") as out:
        proc = subprocess.Popen(cmd, stdout=out, stderr=subprocess.STDOUT)
        _, status, usage = os.wait4(proc.pid, 0)
    wall = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{cmd[0]} failed (exit {os.waitstatus_to_exitcode(status)}); see {log}")
    return wall, usage.ru_maxrss / 1024.0


def site_name(pages):
    return f"syn{pages // 1000}k" if pages % 1000 == 0 else f"syn{pages}"


def ensure_site(root, pages):
    name = site_name(pages)
    folder = os.path.join(root, "corpus", name)
    stamp = folder + ".stamp"
    want = f"gen_corpus {pages} seed 1\n"
    if not (os.path.isdir(folder) and os.path.exists(stamp) and open(stamp).read() == want):
        print(f"  generating {pages} pages into {folder}", flush=True)
        subprocess.run([sys.executable, os.path.join(REPO, "bench", "peers", "gen_corpus.py"),
                        "--pages", str(pages), "--name", name, "--seed", "1"],
                       env=dict(os.environ, PEERS_ROOT=root), check=True)
        with open(stamp, "w") as f:
            f.write(want)
    return name, folder


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(REPO, "build"))
    ap.add_argument("--sizes", default="20000,100000,500000")
    ap.add_argument("--root", default=os.environ.get("INDEXER_BENCH_ROOT", "/tmp/kerv-bench-indexer"))
    ap.add_argument("--omega", action="store_true")
    ap.add_argument("--set", action="append", default=[])
    ap.add_argument("--clean", action="store_true")
    a = ap.parse_args()
    indexer = os.path.join(a.build, "kerv-index")
    if not os.access(indexer, os.X_OK):
        sys.exit(f"{indexer}: not built (make build)")
    sizes = [int(s) for s in a.sizes.split(",")]
    rows = []
    for pages in sizes:
        name, folder = ensure_site(a.root, pages)
        out = os.path.join(a.root, "kerv", name)
        shutil.rmtree(out, ignore_errors=True)
        before = load()
        cmd = [indexer, "--quiet", "--language", "english", "--base-url", f"/{name}/",
               "--output", out, folder]
        for s in a.set:
            cmd += ["--set", s]
        wall, peak = measure(cmd, out + ".log")
        row = {"pages": pages, "tool": "kerv-index", "wall": wall, "peak": peak,
               "load": f"{before} / {load()}"}
        rows.append(row)
        print(f"  kerv-index {pages} pages: {wall:.1f} s, peak {peak:.0f} MB", flush=True)
        if a.omega and pages <= 100000:
            raw = os.path.join(a.root, "omega", name)
            shutil.rmtree(raw, ignore_errors=True)
            before = load()
            wall, peak = measure(["omindex", "--db", raw, "--url", f"/{name}/", "--no-delete",
                                  folder], raw + ".log")
            rows.append({"pages": pages, "tool": "omindex", "wall": wall, "peak": peak,
                         "load": f"{before} / {load()}"})
            print(f"  omindex {pages} pages: {wall:.1f} s, peak {peak:.0f} MB", flush=True)
            if a.clean:
                shutil.rmtree(raw, ignore_errors=True)
        if a.clean:
            shutil.rmtree(out, ignore_errors=True)
            shutil.rmtree(folder, ignore_errors=True)
            os.remove(folder + ".stamp")

    print()
    print("| pages | indexer | wall s | pages/s | peak MB | KB/page | peak growth | load before / after |")
    print("|---|---|---|---|---|---|---|---|")
    last = {}
    for r in rows:
        prev = last.get(r["tool"])
        growth = ""
        if prev:
            growth = (f"x{r['peak'] / prev['peak']:.2f} for x{r['pages'] / prev['pages']:.0f} pages")
        print(f"| {r['pages']:,} | {r['tool']} | {r['wall']:.1f} | {r['pages'] / r['wall']:,.0f} | "
              f"{r['peak']:.0f} | {r['peak'] * 1024 / r['pages']:.1f} | {growth} | {r['load']} |")
        last[r["tool"]] = r


if __name__ == "__main__":
    main()
