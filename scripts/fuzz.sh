#!/bin/sh
# Builds the libFuzzer targets (clang, ASan + UBSan), the fixture index and
# the seed corpora, then runs every target.
#
#   scripts/fuzz.sh SECONDS [JOBS] [TARGET...]
#
# SECONDS is each target's run time, JOBS how many targets run at once.
# Corpora grow in build-fuzz/corpus/<target>; crashes are written to
# build-fuzz/findings/ and make the script fail. The seeds come from the
# project's own tools: kerv-index writes the fixture index from the sample
# site, and its files, pages, template and a list of requests are the seeds.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
jobs=${2:-4}
shift 2 2>/dev/null || shift $#
build="${KERV_FUZZ_BUILD:-$root/build-fuzz}"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DKERV_FUZZ=ON -DKERV_WERROR=OFF \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -g0" >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}" >/dev/null

# The fixture index: the sample site as kerv-index writes it.
data="$build/fixture-index"
if [ ! -f "$data/settings.kdat" ] || [ "$root/sample/kerv-index.conf" -nt "$data/settings.kdat" ]; then
  rm -rf "$data"
  ASAN_OPTIONS=detect_leaks=0 "$build/kerv-index" --quiet --config "$root/sample/kerv-index.conf" \
    --output "$data" >/dev/null
fi
export KERV_FUZZ_DATA="$data"

seed() {  # seed TARGET NAME < bytes
  mkdir -p "$build/seeds/$1"
  cat >"$build/seeds/$1/$2"
}
requests='kerv_query=apple
kerv_query=app*&kerv_and=0
kerv_query=%22apple+tree%22&kerv_sort=1
kerv_query=pruning&kerv_xml=1&kerv_per_page=5
kerv_query=-pear+plum&kerv_cat=1&kerv_cat=2
kerv_query=appel&season=2&difficulty=3&kerv_page=2
kerv_query=late-season+__init__+-bramley.apple+10:30
kerv_query=%E6%9D%B1%E4%BA%AC%E3%81%AE%E8%A5%BF+%E5%A4%A9%E6%B0%97tower+-%E5%A4%A7%E5%AD%A6+cr%C3%AApes
search_type=html5&root=a&bookcode=b&kerv_query=x'
n=0
echo "$requests" | while IFS= read -r r; do
  n=$((n + 1))
  printf '%s' "$r" | seed request "r$n"
  printf '\000%s' "$r" | seed form_data "get$n"
  printf '\001%s' "$r" | seed form_data "post$n"
done
# Request sequences for one long-lived process: the requests above a few at
# a time, and a POST between two GETs.
echo "$requests" | head -n 4 | seed persistent_requests first
echo "$requests" | tail -n 5 | seed persistent_requests last
printf 'kerv_query=plum\n\001kerv_query=apple&kerv_per_page=1000\nkerv_query=pear*' |
  seed persistent_requests post
for f in "$data"/*.kdat; do
  cat "$f" | seed settings "$(basename "$f")"
done
seed settings settings <"$data/settings.kdat"
seed dictionary dict <"$data/kerv_dictionary.kdat"
seed page_info info <"$data/kerv_pageinfo.kdat"
seed page_data data <"$data/kerv_pagedata.kdat"
seed page_text text <"$data/kerv_pagetext.kdat"
seed word_map map <"$data/kerv_wordmap.kdat"
{ printf '\000'; cat "$data/kerv_spelling.kdat"; } | seed word_lists spelling
{ printf '\001'; cat "$data/kerv_recommended.kdat"; } | seed word_lists recommended
seed template template <"$data/search_template.html"
k=0
for f in settings.kdat kerv_pageinfo.kdat kerv_pagedata.kdat kerv_dictionary.kdat kerv_wordmap.kdat \
         kerv_pagetext.kdat kerv_spelling.kdat kerv_recommended.kdat search_template.html; do
  { printf "\\$(printf '%03o' $k)"; cat "$data/$f"; } | seed damaged_index "$f"
  k=$((k + 1))
done
record="$data/.kerv-index/current/kerv-index.record"
if [ -f "$record" ]; then
  { printf '\000'; cat "$record"; } | seed read_record record
  { printf '\001'; cat "$record"; } | seed read_record record-rehashed
fi
# And the record of a run over the demo's newsletters: PDF publications,
# their pages and the pictures the record stands for.
pubs="$build/fixture-publications"
rm -rf "$pubs"
mkdir -p "$pubs/site"
for f in "$root"/sample/newsletters/*.json; do
  python3 "$root/scripts/make-pdf.py" "$f" "$pubs/site/$(basename "$f" .json).pdf"
done
ASAN_OPTIONS=detect_leaks=0 "$build/kerv-index" --quiet \
  --config "$root/sample/newsletters/kerv-index.conf" --output "$pubs/data" "$pubs/site" >/dev/null
{ printf '\001'; cat "$pubs/data/.kerv-index/current/kerv-index.record"; } |
  seed read_record publications
find "$root/sample/site" -name '*.html' | while IFS= read -r f; do
  seed html_extract "$(echo "$f" | tr / _)" <"$f"
done
# PDF documents written by the project's own script, from the demo's.
for f in "$root"/sample/documents/*.json "$root"/sample/newsletters/*.json; do
  mkdir -p "$build/seeds/pdf_extract"
  python3 "$root/scripts/make-pdf.py" "$f" "$build/seeds/pdf_extract/$(basename "$f" .json).pdf"
done

targets=${*:-$(cd "$build/fuzz" && ls | sed -n 's/_fuzz$//p')}
mkdir -p "$build/findings" "$build/logs"
rm -f "$build/logs/failed"
# At most $jobs targets at a time: xargs starts the next when one ends.
export build seconds
printf '%s\n' $targets | xargs -P "$jobs" -I {} sh -c '
  t={}
  mkdir -p "$build/corpus/$t"
  if ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
     "$build/fuzz/${t}_fuzz" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
       -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/findings/$t-" \
       "$build/corpus/$t" "$build/seeds/$t" >"$build/logs/$t.log" 2>&1; then
    echo "$t: $(grep -E "^stat::number_of_executed_units" "$build/logs/$t.log" | awk "{print \$2}") runs," \
         "$(grep -oE "cov: [0-9]+" "$build/logs/$t.log" | tail -1) edges," \
         "$(ls "$build/corpus/$t" | wc -l) corpus files"
  else
    echo "$t: FAILED (see $build/logs/$t.log and $build/findings/)"
    echo "$t" >>"$build/logs/failed"
  fi
'
if [ -s "$build/logs/failed" ]; then exit 1; fi
exit 0
