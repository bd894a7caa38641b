#!/usr/bin/env python3
"""Relevance benchmark: Kerv and Xapian Omega side by side on real manuals.

Each manual is indexed twice, by kerv-index and by Omega's omindex (its
defaults), and every question of the manual's question file is asked of both
search programs run as CGI, as a web server would run them. A question is
answered at rank r when the first of its right pages stands r-th among the
first ten results. Printed per manual and per class of question: top-1,
top-3 and MRR@10 for both engines, and the hit counts of the compound-word
(code) questions.

    bench/relevance/run.py --build build [--work DIR] [--manual NAME] [--verbose]
"""

import argparse
import html
import os
import re
import shutil
import subprocess
import sys
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))

# name, site folder, question file. The ranking was tuned on the first two;
# the Python documentation is the check that the tuning holds elsewhere.
MANUALS = [
    ("postgresql", "/usr/share/doc/postgresql-doc-15/html", "postgresql.tsv"),
    ("sqlite", "/usr/share/doc/sqlite3", "sqlite.tsv"),
    ("python", "/usr/share/doc/python3.11/html", "python.tsv"),
]
CHECK_ONLY = {"python"}
# Stemming as Omega does it by default; everything else as kerv-index has it.
KERV_SETTINGS = ["language=english"]
OMEGA_CGI = "/usr/lib/cgi-bin/omega/omega"
CLASSES = ["single", "multi", "code", "phrase"]
DEPTH = 10


def read_questions(path):
    questions = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            query, cls, pages = line.split("\t")
            questions.append((query, cls, pages.split()))
    return questions


def run_cgi(program, query_string, env_extra=None, cwd=None):
    env = {"REQUEST_METHOD": "GET", "QUERY_STRING": query_string, "PATH": "/usr/bin:/bin"}
    if env_extra:
        env.update(env_extra)
    out = subprocess.run([program], env=env, cwd=cwd, capture_output=True, check=False)
    return out.stdout.decode("utf-8", "replace")


def kerv_search(data_dir, query):
    qs = urllib.parse.urlencode({"kerv_query": query, "kerv_xml": "1", "kerv_per_page": str(DEPTH)})
    body = run_cgi(os.path.join(data_dir, "search.cgi"), qs, cwd=data_dir)
    links = [html.unescape(m) for m in re.findall(r"<link>([^<]*)</link>", body)[1:]]
    total = re.search(r"<opensearch:totalResults>(\d+)<", body)
    return links[:DEPTH], int(total.group(1)) if total else 0


def omega_search(conf, db, query):
    qs = urllib.parse.urlencode({"DB": db, "P": query, "FMT": "kervbench", "HITSPERPAGE": str(DEPTH)})
    body = run_cgi(OMEGA_CGI, qs, {"OMEGA_CONFIG_FILE": conf})
    lines = body.split("\r\n\r\n", 1)[-1].split("\n\n", 1)[-1].strip().splitlines()
    if not lines or not lines[0].strip().isdigit():
        return [], 0
    return [l.strip() for l in lines[1:] if l.strip()][:DEPTH], int(lines[0])


def rank_of(links, right):
    wanted = {"/" + p for p in right}
    for i, link in enumerate(links):
        path = urllib.parse.unquote(urllib.parse.urlparse(link).path)
        if path in wanted:
            return i + 1
    return 0


def index_kerv(build, site, out):
    cmd = [os.path.join(build, "kerv-index"), "-q", "--output", out, "--base-url", "/"]
    for s in KERV_SETTINGS:
        cmd += ["--set", s]
    cmd.append(site)
    t = time.monotonic()
    subprocess.run(cmd, check=True)
    took = time.monotonic() - t
    shutil.copy(os.path.join(build, "search.cgi"), os.path.join(out, "search.cgi"))
    return took


def index_omega(work, name, site):
    db_dir = os.path.join(work, "omega", "db")
    tpl_dir = os.path.join(work, "omega", "templates")
    log_dir = os.path.join(work, "omega", "log")
    for d in (db_dir, tpl_dir, log_dir):
        os.makedirs(d, exist_ok=True)
    db = os.path.join(db_dir, name)
    shutil.rmtree(db, ignore_errors=True)
    t = time.monotonic()
    subprocess.run(["omindex", "--db", db, "--url", "/", site], check=True,
                   stdout=subprocess.DEVNULL)
    took = time.monotonic() - t
    # The output template only lists the hits: it does not change how the
    # query is parsed or ranked (that is the same for every template).
    with open(os.path.join(tpl_dir, "kervbench"), "w") as f:
        f.write("$msize\n$hitlist{$field{url}\n}")
    conf = os.path.join(work, "omega", "omega.conf")
    with open(conf, "w") as f:
        f.write("database_dir %s\ntemplate_dir %s\nlog_dir %s\n" % (db_dir, tpl_dir, log_dir))
    return took, conf


class Score:
    def __init__(self):
        self.n = self.top1 = self.top3 = 0
        self.rr = 0.0

    def add(self, rank):
        self.n += 1
        self.top1 += rank == 1
        self.top3 += 1 <= rank <= 3
        self.rr += 1.0 / rank if rank else 0.0

    def mrr(self):
        return self.rr / self.n if self.n else 0.0


def line(label, k, o):
    return "  %-10s %3d | %5d %5d %6.3f | %5d %5d %6.3f" % (
        label, k.n, k.top1, k.top3, k.mrr(), o.top1, o.top3, o.mrr())


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build")
    ap.add_argument("--work", default=None)
    ap.add_argument("--manual", action="append")
    ap.add_argument("--verbose", "-v", action="store_true")
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    work = os.path.abspath(args.work or os.path.join(build, "bench-relevance"))
    os.makedirs(work, exist_ok=True)

    totals = []
    for name, site, qfile in MANUALS:
        if args.manual and name not in args.manual:
            continue
        if not os.path.isdir(site):
            print("%s: %s is missing (install the manual's package)" % (name, site), file=sys.stderr)
            return 1
        questions = read_questions(os.path.join(HERE, qfile))
        kdir = os.path.join(work, "kerv", name)
        ktime = index_kerv(build, site, kdir)
        otime, conf = index_omega(work, name, site)
        ks = {c: Score() for c in ["all"] + CLASSES}
        os_ = {c: Score() for c in ["all"] + CLASSES}
        hits = []
        detail = []
        for query, cls, right in questions:
            klinks, ktotal = kerv_search(kdir, query)
            olinks, ototal = omega_search(conf, name, query)
            kr, orr = rank_of(klinks, right), rank_of(olinks, right)
            for c in ("all", cls):
                ks[c].add(kr)
                os_[c].add(orr)
            if cls == "code":
                hits.append((query, ktotal, ototal))
            detail.append((query, cls, kr, orr, klinks[:3], olinks[:3]))
        print("\n%s (%s): %d questions; indexing %.2f s Kerv, %.2f s Omega" %
              (name, site, len(questions), ktime, otime))
        print("  %-10s %3s | %-18s | %-18s" % ("class", "n", "Kerv top1 top3 MRR", "Omega top1 top3 MRR"))
        for c in ["all"] + CLASSES:
            if ks[c].n:
                print(line(c, ks[c], os_[c]))
        # The goal: ahead on top-1 and top-3, and no class where Omega wins
        # by more than one question.
        behind = [c for c in CLASSES if ks[c].n and (os_[c].top1 - ks[c].top1 > 1 or
                                                     os_[c].top3 - ks[c].top3 > 1)]
        print("  goal: ahead on top-1 %s, on top-3 %s; classes where Omega wins by more than one: %s" %
              ("yes" if ks["all"].top1 > os_["all"].top1 else "no",
               "yes" if ks["all"].top3 > os_["all"].top3 else "no",
               ", ".join(behind) or "none"))
        print("  hits of the compound-word questions (Kerv / Omega):")
        for query, kt, ot in hits:
            print("    %-22s %6d %6d" % (query, kt, ot))
        if args.verbose:
            print("  rank (Kerv / Omega) and the first three results:")
            for query, cls, kr, orr, kl, ol in detail:
                mark = "<" if (kr or 99) > (orr or 99) else ("=" if kr == orr else " ")
                print("    %s %-34s %-6s %2s %2s  K: %s" % (mark, query, cls, kr or "-", orr or "-", " ".join(kl)))
                print("    %-45s       O: %s" % ("", " ".join(ol)))
        totals.append((name + (" (check)" if name in CHECK_ONLY else ""), ks["all"], os_["all"]))
    print("\nsummary: manual, Kerv top1/top3/MRR@10 vs Omega ((check): never tuned on)")
    for name, k, o in totals:
        print("  %-18s Kerv %2d/%2d %.3f   Omega %2d/%2d %.3f   (of %d)" %
              (name, k.top1, k.top3, k.mrr(), o.top1, o.top3, o.mrr(), k.n))
    return 0


if __name__ == "__main__":
    sys.exit(main())
