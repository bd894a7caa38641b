#!/bin/sh
# Re-indexing a generated site of 20,000 pages (make bench-incremental):
# a full run, a re-run with nothing changed and a re-run with one page
# changed, each timed INCR_RUNS times (median shown), with the load average;
# then checks that the re-run's index is the one a full run writes.
#
#   bench/indexer/incremental.sh [PAGES]
#
# The site is a copy of the peers benchmark's generated corpus when that is
# there (PEERS_ROOT, default /tmp/kerv-peers), else generated the same way;
# everything is written under INCR_ROOT (default /tmp/kerv-incremental).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
indexer=${KERV_INDEXER:-$root/build/kerv-index}
pages=${1:-20000}
runs=${INCR_RUNS:-5}
work=${INCR_ROOT:-/tmp/kerv-incremental}
peers=${PEERS_ROOT:-/tmp/kerv-peers}
name=syn$((pages / 1000))k
site=$work/$name
data=$work/data-$name
mkdir -p "$work"

if [ ! -d "$site" ]; then
  if [ -f "$peers/corpus/$name.stamp" ]; then
    echo "copying $peers/corpus/$name"
    cp -a "$peers/corpus/$name" "$site.tmp"
  else
    echo "generating $pages pages"
    PEERS_ROOT="$work/gen" python3 "$root/bench/peers/gen_corpus.py" --pages "$pages" --name "$name"
    mv "$work/gen/corpus/$name" "$site.tmp"
  fi
  mv "$site.tmp" "$site"
fi
changed=$(cd "$site" && ls | grep -v '^index\|^list' | sed -n 500p)

now() { date +%s%N; }
# time_runs LABEL PREPARE ARGS...: the median of $runs runs, in seconds.
time_runs() {
  label=$1 prepare=$2
  shift 2
  times=""
  i=0
  while [ $i -lt "$runs" ]; do
    eval "$prepare"
    t0=$(now)
    "$indexer" -q -o "$data" "$@" "$site" >"$work/last.out" 2>"$work/last.err"
    t1=$(now)
    times="$times $(( (t1 - t0) / 1000000 ))"
    i=$((i + 1))
  done
  median=$(printf '%s\n' $times | sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)] / 1000}')
  echo "$label $median"
}
change_one() {
  printf '<!-- edit %s -->\n' "$(now)" >>"$site/$changed"
}

rm -rf "$data"
"$indexer" -q -o "$data" "$site" >/dev/null 2>&1  # the site in the page cache, a first record
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
full=$(time_runs full : --full)
same=$(time_runs unchanged :)
grep -q "Nothing changed" "$work/last.out" || { echo "the unchanged re-run rebuilt the index:"; cat "$work/last.out"; exit 1; }
one=$(time_runs one-changed change_one)
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# The one-changed re-run's index against a full run's, file by file (the
# dictionary lookup's write times aside).
snapshot() {
  python3 - "$data/.kerv-index/current" <<'PY'
import hashlib, os, sys
top = os.path.realpath(sys.argv[1])
for d, _, files in sorted(os.walk(top)):
    for f in sorted(files):
        if f == "kerv-index.record":
            continue
        b = bytearray(open(os.path.join(d, f), "rb").read())
        if f == "kerv_lookup.kdat":  # its header hash and the times it records
            for at in (8, 112, 120, 160, 200):
                b[at:at + 8] = bytes(8)
        print(os.path.relpath(os.path.join(d, f), top), hashlib.sha256(b).hexdigest())
PY
}
change_one
"$indexer" -q -o "$data" "$site" >"$work/last.out" 2>&1
snapshot >"$work/incremental.sums"
"$indexer" -q --full -o "$data" "$site" >/dev/null 2>&1
snapshot >"$work/full.sums"
if cmp -s "$work/incremental.sums" "$work/full.sums"; then same_index=yes; else same_index=NO; fi

record=$(stat -c %s "$data/.kerv-index/current/kerv-index.record")
index=$(du -bL --exclude=kerv-index.record -s "$data/.kerv-index/current/" | cut -f1)
echo
echo "## kerv-index re-runs: $name ($(ls "$site" | wc -l) files), median of $runs runs"
echo
echo "| run | seconds | ÷ full run |"
echo "|---|---|---|"
for r in "$full" "$same" "$one"; do
  set -- $r
  echo "| $1 | $2 | $(awk -v a="$2" -v b="$(echo "$full" | cut -d' ' -f2)" 'BEGIN {printf "%.3f", a / b}') |"
done
echo
echo "one-changed re-run: $(grep -o '[0-9,]* files read, [0-9,]* as the last run read them' "$work/last.out" || echo '?')"
echo "same index as a full run after one change: $same_index"
echo "record $record bytes beside $index bytes of index"
echo "load average before $load_before, after $load_after"
[ "$same_index" = yes ]
