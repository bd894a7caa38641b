#!/usr/bin/env python3
"""Side-by-side request latency: Kerv's search.cgi, Xapian Omega's CGI and /bin/true.

For each site size it makes (or reuses) the site, a Kerv index and an Omega
database, checks that every program answers every query with a real results
page, then times all programs of one query in ONE hyperfine run, so that
load on the machine hits them alike, and prints the medians and the ratios.

Settings come from the environment (bench/peers/run.sh sets the defaults):
  SIZES         sites to measure: manual (the PostgreSQL 15 manual) and
                generated sites 1k, 20k, 100k (any Nk or N)   [manual 1k 20k 100k]
  PEERS_ROOT    cache of sites, indexes and results            [/tmp/kerv-peers]
  KERV_BUILD_DIR the built tree with kerv-index and search.cgi [build]
  PEERS_RUNS, PEERS_WARMUP  hyperfine timed and warm-up runs   [30, 5]
  PEERS_CPUS    pin the timing to these cores (taskset -c list; empty:
                not pinned)                       [the last core as root, else none]
  PEERS_RT      1: time at real-time priority (chrt --fifo 1, needs root),
                so that a busy machine's other work does not queue the
                programs behind it                    [1 as root, else 0]
  PEERS_PROGRAMS the columns, from PROGRAMS below             [true kerv omega]
                (add "base" and set PEERS_KERV_BASE to a search.cgi of
                another build to time it on the same index in the same run,
                or on its own indexes in $PEERS_KERV_BASE_INDEX/<site>)
  PEERS_QUERIES only these query kinds (their short names)    [all]

Adding a column (say, Kerv in a persistent mode) means adding one Program to
PROGRAMS: its command, its query parameters, how to read the hit count from
its answer, and, for a program that needs a server, start()/stop() around
the timing of a site.
"""
import dataclasses
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
MANUAL = "/usr/share/doc/postgresql-doc-15/html"
OMEGA_CGI = "/usr/lib/cgi-bin/omega/omega"
OMEGA_TEMPLATES = "/usr/share/xapian-omega/templates"
# Both indexers stem English words (omindex does by default).
KERV_INDEX_ARGS = ["--language", "english"]


def log(*parts):
    print(*parts, file=sys.stderr, flush=True)


def run(argv, **kw):
    """Runs a preparation step; a failure stops the benchmark with its output."""
    r = subprocess.run(argv, capture_output=True, text=True, **kw)
    if r.returncode != 0:
        sys.exit(f"peers: {' '.join(argv)} failed ({r.returncode}):\n{r.stdout[-2000:]}{r.stderr[-2000:]}")
    return r.stdout


def file_hash(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()[:16]


# ---------------------------------------------------------------- sites


@dataclasses.dataclass
class Site:
    label: str  # as given in SIZES
    name: str  # folder, database and URL name
    pages: int  # 0 for the manual

    @property
    def folder(self):
        return MANUAL if self.pages == 0 else os.path.join(ROOT, "corpus", self.name)


def parse_size(word):
    if word == "manual":
        return Site("manual", "manual", 0)
    m = re.fullmatch(r"(\d+)(k?)", word)
    if not m or int(m.group(1)) == 0:
        sys.exit(f"peers: unknown size '{word}' (manual, 1k, 20k, 100k, or a page count)")
    pages = int(m.group(1)) * (1000 if m.group(2) else 1)
    return Site(word, f"syn{word}", pages)


class Stamp:
    """A file beside a cached product naming what it was made from; a product
    whose stamp differs from what it would be made from now is made again."""

    def __init__(self, path, text):
        self.path, self.text = path, text

    def fresh(self):
        try:
            with open(self.path) as f:
                return f.read() == self.text
        except OSError:
            return False

    def write(self):
        with open(self.path, "w") as f:
            f.write(self.text)


def corpus_stamp(site):
    if site.pages == 0:
        version = run(["dpkg-query", "-W", "-f=${Version}", "postgresql-doc-15"])
        return f"postgresql-doc-15 {version}\n"
    return f"gen_corpus {file_hash(os.path.join(HERE, 'gen_corpus.py'))} pages {site.pages} seed 1\n"


def make_corpus(site):
    if site.pages == 0:
        if not os.path.isdir(MANUAL):
            sys.exit(f"peers: {MANUAL} is missing (Debian package postgresql-doc-15)")
        return corpus_stamp(site)
    stamp = Stamp(site.folder + ".stamp", corpus_stamp(site))
    if not stamp.fresh():
        log(f"  generating {site.pages} pages into {site.folder}")
        env = dict(os.environ, PEERS_ROOT=ROOT)
        run([sys.executable, os.path.join(HERE, "gen_corpus.py"), "--pages", str(site.pages),
             "--name", site.name, "--seed", "1", "--src", MANUAL], env=env)
        stamp.write()
    return stamp.text


def make_kerv_index(site, source_stamp):
    data = os.path.join(ROOT, "kerv", site.name)
    indexer = os.path.join(BUILD, "kerv-index")
    stamp = Stamp(data + ".stamp", source_stamp +
                  f"kerv-index {file_hash(indexer)} {' '.join(KERV_INDEX_ARGS)}\n")
    if not stamp.fresh() or not os.path.isdir(data):
        log(f"  kerv-index {site.folder}")
        t = time.monotonic()
        run([indexer, "--quiet", *KERV_INDEX_ARGS, "--base-url", f"/{site.name}/",
             "--output", data, site.folder])
        log(f"    {time.monotonic() - t:.1f} s")
        stamp.write()
    # The program sits in its data folder, where a web server runs it; it is
    # copied on every run, so that the figures are those of today's build.
    program = os.path.join(data, "search.cgi")
    shutil.copy2(os.path.join(BUILD, "search.cgi"), program)
    return program


def make_omega_db(site, source_stamp):
    base = os.path.join(ROOT, "omega")
    raw, db = os.path.join(base, "raw", site.name), os.path.join(base, "db", site.name)
    version = run(["omindex", "--version"]).strip()
    stamp = Stamp(os.path.join(base, site.name + ".stamp"), source_stamp + version + "\n")
    if not stamp.fresh() or not os.path.isdir(db):
        log(f"  omindex + xapian-compact {site.folder}")
        t = time.monotonic()
        shutil.rmtree(raw, ignore_errors=True)
        shutil.rmtree(db, ignore_errors=True)
        os.makedirs(os.path.dirname(raw), exist_ok=True)
        os.makedirs(os.path.dirname(db), exist_ok=True)
        run(["omindex", "--db", raw, "--url", f"/{site.name}/", "--no-delete", site.folder])
        # A served database is compacted after a bulk build.
        run(["xapian-compact", raw, db])
        shutil.rmtree(raw)
        log(f"    {time.monotonic() - t:.1f} s")
        stamp.write()


def omega_config():
    """The stock templates, with trailing wildcards switched on, and an
    omega.conf naming the cached databases."""
    base = os.path.join(ROOT, "omega")
    templates = os.path.join(base, "templates")
    shutil.rmtree(templates, ignore_errors=True)
    shutil.copytree(OMEGA_TEMPLATES, templates)
    for name in ("query", "opensearch"):
        with open(os.path.join(OMEGA_TEMPLATES, name)) as f:
            stock = f.read()
        with open(os.path.join(templates, name), "w") as f:
            f.write("$set{flag_wildcard,true}\n" + stock)
    os.makedirs(os.path.join(base, "log"), exist_ok=True)
    conf = os.path.join(base, "omega.conf")
    with open(conf, "w") as f:
        f.write(f"database_dir {base}/db\ntemplate_dir {templates}\nlog_dir {base}/log\n")
    return conf


# ---------------------------------------------------------------- queries


@dataclasses.dataclass
class Query:
    kind: str  # as the table shows it
    short: str  # for PEERS_QUERIES
    words: str
    rss: bool = False
    page: int = 1
    matches: bool = True


QUERIES = [
    Query("common word", "common", "table"),
    Query("rare word", "rare", "soundex"),
    Query("two words, all", "two", "data type"),
    Query('phrase "foreign key"', "phrase", '"foreign key"'),
    Query("no match", "nomatch", "xyzzyplugh", matches=False),
    Query("trailing wildcard", "wildcard", "partit*"),
    Query("RSS", "rss", "table", rss=True),
    Query("page 5", "page5", "table", page=5),
]

# ---------------------------------------------------------------- programs


def count(text):
    return int(text.replace(",", ""))


@dataclasses.dataclass
class Answer:
    """What a check reads from a program's output: the total hit count and
    the number of results shown on the page (None: not a results page)."""
    total: int
    shown: int


class Program:
    name = ""
    label = ""

    def prepare(self, site):
        """Makes what the program needs for the site; returns its argv."""
        raise NotImplementedError

    def params(self, site, query):
        """The program's own query-string parameters for the query."""
        return []

    def answer(self, output, query):
        return None

    def start(self, site):
        """Brings up what must run during the timing (a server); none here."""

    def stop(self):
        pass


class BinTrue(Program):
    name, label = "true", "/bin/true"

    def prepare(self, site):
        return ["/bin/true"]


class KervCgi(Program):
    name, label = "kerv", "Kerv"

    def prepare(self, site):
        return [make_kerv_index(site, site.stamp)]

    def params(self, site, query):
        p = [("kerv_query", query.words)]
        if query.rss:
            p.append(("kerv_xml", "1"))
        if query.page > 1:
            p.append(("kerv_page", str(query.page)))
        return p

    def answer(self, output, query):
        if query.rss:
            m = re.search(r"<opensearch:totalResults>(\d+)</opensearch:totalResults>", output)
            return m and Answer(count(m.group(1)), output.count("<item>"))
        shown = output.count('<div class="result_title">')
        summary = re.search(r'<div class="summary">(.*?)</div>', output, re.S)
        if not summary:
            return None
        # "927 results found.", or "More than 9278 results found." where the
        # phrase checks were cut short, after any note on skipped words.
        m = re.search(r"([\d,]+) results? found", summary.group(1))
        if m:
            return Answer(count(m.group(1)), shown)
        if "No results found." in summary.group(1):
            return Answer(0, shown)
        return None


class KervBase(KervCgi):
    """Another build's search.cgi ($PEERS_KERV_BASE, say today's main) on the
    same index, so that a change is measured against it in the same run."""
    name, label = "base", "Kerv base"

    def prepare(self, site):
        base = os.environ.get("PEERS_KERV_BASE", "")
        if not os.access(base, os.X_OK):
            sys.exit("peers: the 'base' column needs PEERS_KERV_BASE, the path of a search.cgi")
        folder = os.path.dirname(make_kerv_index(site, site.stamp))
        # $PEERS_KERV_BASE_INDEX: a folder with that build's own index of each
        # site (by site name), for a build whose index files differ.
        if os.environ.get("PEERS_KERV_BASE_INDEX"):
            folder = os.path.join(os.environ["PEERS_KERV_BASE_INDEX"], site.name)
            if not os.path.isdir(folder):
                sys.exit(f"peers: no index of {site.name} in $PEERS_KERV_BASE_INDEX")
        program = os.path.join(folder, "search-base.cgi")
        shutil.copy2(base, program)
        return [program]


class OmegaCgi(Program):
    name, label = "omega", "Omega"

    def prepare(self, site):
        make_omega_db(site, site.stamp)
        return [OMEGA_CGI]

    def params(self, site, query):
        p = [("DB", site.name), ("P", query.words), ("DEFAULTOP", "and")]
        if query.rss:
            p.append(("FMT", "opensearch"))
        if query.page > 1:
            p.append(("TOPDOC", str((query.page - 1) * 10)))
        return p

    def answer(self, output, query):
        if query.rss:
            m = re.search(r"<openSearch:totalResults>(\d+)</openSearch:totalResults>", output)
            return m and Answer(count(m.group(1)), output.count("<item>"))
        if "No documents match your query" in output:
            return Answer(0, 0)
        m = re.search(r"([\d,]+)(?:-([\d,]+))? of (?:about|exactly) ([\d,]+) matches", output)
        if m:
            first, last = count(m.group(1)), count(m.group(2) or m.group(1))
            return Answer(count(m.group(3)), last - first + 1)
        m = re.search(r"All ([\d,]+) matches", output)
        return m and Answer(count(m.group(1)), count(m.group(1)))


class KervPersistent(KervCgi):
    """Kerv in the persistent mode: one search.cgi, started as a FastCGI
    program on a Unix socket for the timing of a site (on the timing's cores
    and priority), answers every request; each timed request is sent by
    cgi-fcgi (Debian: libfcgi-bin), which passes its CGI environment as the
    request's parameters. cgi-fcgi is a process of its own per request, as
    the other columns are, and costs about what /bin/true does to start, so
    this column is the answer plus a client's start: compare it with the
    /bin/true column. bench/scaling/latency.py times the same requests from
    a client that stays."""
    name, label = "fcgi", "Kerv persistent"

    def prepare(self, site):
        self.program = make_kerv_index(site, site.stamp)
        self.socket = os.path.join(ROOT, "results", f"kerv-{site.name}.sock")
        client = shutil.which("cgi-fcgi") or sys.exit("peers: cgi-fcgi is not installed (libfcgi-bin)")
        return [client, "-bind", "-connect", self.socket]

    def start(self, site):
        if os.path.exists(self.socket):
            os.unlink(self.socket)
        cmd = [self.program]
        if CPUS:
            cmd = ["taskset", "-c", CPUS] + cmd
        if REALTIME:
            cmd = ["chrt", "--fifo", "1"] + cmd
        self.process = subprocess.Popen(cmd, cwd=os.path.dirname(self.program),
                                        env={"PATH": "/usr/bin:/bin", "KERV_FASTCGI_LISTEN": self.socket})
        for _ in range(200):
            if os.path.exists(self.socket):
                return
            if self.process.poll() is not None:
                break
            time.sleep(0.02)
        sys.exit(f"peers: the persistent search.cgi did not listen on {self.socket}")

    def stop(self):
        if getattr(self, "process", None) is not None and self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)
        self.process = None


PROGRAMS = {p.name: p for p in (BinTrue(), KervCgi(), KervBase(), OmegaCgi(), KervPersistent())}

# ---------------------------------------------------------------- requests


def cgi_environment(query_string):
    """A clean CGI/1.1 environment as a web server sets it for a GET."""
    return {
        "GATEWAY_INTERFACE": "CGI/1.1",
        "SERVER_SOFTWARE": "kerv-peers",
        "SERVER_NAME": "localhost",
        "SERVER_PORT": "80",
        "SERVER_PROTOCOL": "HTTP/1.1",
        "REQUEST_METHOD": "GET",
        "QUERY_STRING": query_string,
        "SCRIPT_NAME": "/cgi-bin/search",
        "REMOTE_ADDR": "127.0.0.1",
        "HTTP_HOST": "localhost",
        "PATH": "/usr/local/bin:/usr/bin:/bin",
        "OMEGA_CONFIG_FILE": OMEGA_CONF,
    }


def request(argv, query_string):
    r = subprocess.run(argv, env=cgi_environment(query_string), capture_output=True)
    return r.returncode, r.stdout.decode("utf-8", "replace")


def without_timing(output):
    return re.sub(r"(took\s*|searchtime>)[\d.]+", r"\1#", output)


def check(program, argv, site, query, shared_qs):
    """One request before the timing: the answer must be a results page with
    hits where the query matches (none where it does not), and the shared
    query string of the timing must give the same bytes as the program's own
    parameters alone (search time aside). Returns the answer or exits."""
    own_qs = urllib.parse.urlencode(program.params(site, query))
    status, output = request(argv, own_qs)
    where = f"{program.label} on {site.name}, {query.kind}"
    if status != 0:
        sys.exit(f"peers: {where}: exit status {status}")
    if program.name == "true":
        return None
    a = program.answer(output, query)
    if a is None:
        sys.exit(f"peers: {where}: not a results page:\n{output[:1500]}")
    if query.matches and (a.total == 0 or a.shown == 0):
        sys.exit(f"peers: {where}: no results ({a})")
    if not query.matches and a.total != 0:
        sys.exit(f"peers: {where}: {a.total} results for a query that matches nothing")
    if query.page > 1 and a.total <= (query.page - 1) * 10:
        sys.exit(f"peers: {where}: {a.total} results do not reach page {query.page}")
    _, shared = request(argv, shared_qs)
    if without_timing(shared) != without_timing(output):
        sys.exit(f"peers: {where}: the shared query string changes the answer")
    return a


def loadavg():
    return "%.2f %.2f %.2f" % os.getloadavg()


def time_query(site, query, argvs, hyperfine):
    """All programs of one query in one hyperfine run; medians in ms."""
    shared = []
    for name in argvs:  # two builds of one program share their parameters
        shared += [p for p in PROGRAMS[name].params(site, query) if p not in shared]
    shared_qs = urllib.parse.urlencode(shared)
    answers = {n: check(PROGRAMS[n], argv, site, query, shared_qs) for n, argv in argvs.items()}
    out = os.path.join(ROOT, "results", "last-hyperfine.json")
    cmd = [hyperfine, "-N", "--style", "none", "--warmup", str(WARMUP), "--runs", str(RUNS),
           "--export-json", out]
    for name, argv in argvs.items():
        cmd += ["-n", name, " ".join(argv)]
    if CPUS:
        cmd = ["taskset", "-c", CPUS] + cmd
    if REALTIME:
        cmd = ["chrt", "--fifo", "1"] + cmd
    r = subprocess.run(cmd, env=cgi_environment(shared_qs), capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit(f"peers: hyperfine failed:\n{r.stdout[-2000:]}{r.stderr[-2000:]}")
    with open(out) as f:
        results = json.load(f)["results"]
    medians = {x["command"]: x["median"] * 1000 for x in results}
    spread = {x["command"]: [min(x["times"]) * 1000, max(x["times"]) * 1000] for x in results}
    return medians, spread, answers


# ---------------------------------------------------------------- report


def ratio(a, b):
    return f"{a / b:.2f}" if b else "-"


def table(site, rows, names):
    compared = [n for n in names if n not in ("true", "omega")]
    head = ["query"] + [f"{PROGRAMS[n].label} ms" for n in names]
    if "kerv" in names and "base" in names:
        head.append("Kerv ÷ Kerv base")
    for n in compared:
        if "omega" in names:
            head.append(f"{PROGRAMS[n].label} ÷ Omega")
        if "true" in names:
            head.append(f"{PROGRAMS[n].label} ÷ /bin/true")
    head += [f"{PROGRAMS[n].label} hits" for n in names if n != "true"]
    lines = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    for query, medians, answers in rows:
        cells = [query.kind] + [f"{medians[n]:.2f}" for n in names]
        if "kerv" in names and "base" in names:
            cells.append(ratio(medians["kerv"], medians["base"]))
        for n in compared:
            if "omega" in names:
                cells.append(ratio(medians[n], medians["omega"]))
            if "true" in names:
                cells.append(ratio(medians[n], medians["true"]))
        cells += [str(answers[n].total) for n in names if n != "true"]
        lines.append("| " + " | ".join(cells) + " |")
    return "\n".join(lines)


def summary(by_size, names):
    """One line a query across the sizes: Kerv ms (÷ Omega, ÷ /bin/true)."""
    if "kerv" not in names or len(by_size) < 2:
        return []
    parts = [x for x in ("omega", "true") if x in names]
    what = ", ".join("÷ " + PROGRAMS[x].label for x in parts)
    head = ["query"] + [label for label, _ in by_size]
    lines = [f"Kerv ms ({what}) by site:", "", "| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    for i, (query, _, _) in enumerate(by_size[0][1]):
        cells = [query.kind]
        for _, rows in by_size:
            m = rows[i][1]
            cells.append(f"{m['kerv']:.2f} (" + ", ".join(ratio(m["kerv"], m[x]) for x in parts) + ")")
        lines.append("| " + " | ".join(cells) + " |")
    return lines + [""]


def main():
    global ROOT, BUILD, RUNS, WARMUP, CPUS, REALTIME, OMEGA_CONF
    ROOT = os.path.abspath(os.environ.get("PEERS_ROOT", "/tmp/kerv-peers"))
    BUILD = os.path.abspath(os.environ.get("KERV_BUILD_DIR", os.path.join(SOURCE, "build")))
    RUNS = int(os.environ.get("PEERS_RUNS", "30"))
    WARMUP = int(os.environ.get("PEERS_WARMUP", "5"))
    # As root, time on one core at real-time priority unless told otherwise:
    # on a busy machine an ordinary process waits for a time slice, and a
    # millisecond program then measures the scheduler.
    root = os.geteuid() == 0
    CPUS = os.environ.get("PEERS_CPUS", str(os.cpu_count() - 1) if root else "")
    REALTIME = os.environ.get("PEERS_RT", "1" if root else "0") == "1"
    sites = [parse_size(w) for w in os.environ.get("SIZES", "manual 1k 20k 100k").split()]
    names = os.environ.get("PEERS_PROGRAMS", "true kerv omega").split()
    for n in names:
        if n not in PROGRAMS:
            sys.exit(f"peers: unknown program '{n}' ({', '.join(PROGRAMS)})")
    wanted = os.environ.get("PEERS_QUERIES", "").split()
    queries = [q for q in QUERIES if not wanted or q.short in wanted]
    hyperfine = shutil.which("hyperfine") or sys.exit("peers: hyperfine is not installed")
    for tool in (os.path.join(BUILD, "kerv-index"), os.path.join(BUILD, "search.cgi")):
        if not os.access(tool, os.X_OK):
            sys.exit(f"peers: {tool} is missing: build the tree first (make build)")
    os.makedirs(os.path.join(ROOT, "results"), exist_ok=True)
    OMEGA_CONF = omega_config()

    stamp = time.strftime("%Y%m%d-%H%M%S", time.gmtime())
    report = [f"# Kerv vs Omega vs /bin/true, {time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())}",
              "", f"{os.cpu_count()} cores, {os.uname().release}; hyperfine -N, {WARMUP} warm-up "
              f"and {RUNS} timed runs per query, medians in ms" +
              (f"; pinned to cores {CPUS}" if CPUS else "") +
              ("; real-time priority" if REALTIME else ""), ""]
    print("\n".join(report), flush=True)
    everything, by_size = [], []
    for site in sites:
        log(f"{site.label}: preparing")
        site.stamp = make_corpus(site)
        argvs = {n: PROGRAMS[n].prepare(site) for n in names}
        for n in names:
            PROGRAMS[n].start(site)
        try:
            before = loadavg()
            rows = []
            for q in queries:
                log(f"  timing {q.kind}")
                medians, spread, answers = time_query(site, q, argvs, hyperfine)
                rows.append((q, medians, answers))
                everything.append({"size": site.label, "query": q.kind, "medians_ms": medians,
                                   "min_max_ms": spread, "load": loadavg(),
                                   "hits": {n: a.total for n, a in answers.items() if a}})
            after = loadavg()
        finally:
            for n in names:
                PROGRAMS[n].stop()
        pages = "the PostgreSQL 15 manual" if site.pages == 0 else f"{site.pages:,} generated pages"
        part = [f"## {site.label}: {pages}", "", table(site, rows, names), "",
                f"load average before {before}, after {after}", ""]
        print("\n".join(part), flush=True)
        report += part
        by_size.append((site.label, rows))
    part = summary(by_size, names)
    print("\n".join(part), flush=True)
    report += part
    with open(os.path.join(ROOT, "results", f"{stamp}.md"), "w") as f:
        f.write("\n".join(report) + "\n")
    with open(os.path.join(ROOT, "results", f"{stamp}.json"), "w") as f:
        json.dump(everything, f, indent=1)
    log(f"written to {ROOT}/results/{stamp}.md and .json")


if __name__ == "__main__":
    main()
