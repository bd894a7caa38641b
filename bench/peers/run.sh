#!/usr/bin/env bash
# Kerv side by side with Xapian Omega and /bin/true: request latency of the
# whole process, as a web server starts it, on the PostgreSQL 15 manual and
# on generated sites of 1k, 20k and 100k pages.
#
#   bench/peers/run.sh                 (or: make bench-peers)
#   SIZES="manual 1k" bench/peers/run.sh     a quick run
#
# Installs what is missing from Debian, builds the tree (build/, or
# $KERV_BUILD_DIR), then runs bench/peers/peers.py, whose header lists the
# settings (PEERS_ROOT, PEERS_RUNS, PEERS_CPUS, ...). Sites, indexes and
# results are kept under $PEERS_ROOT (default /tmp/kerv-peers), so a second
# run only times.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
export KERV_BUILD_DIR="${KERV_BUILD_DIR:-$root/build}"

"$root/scripts/install-deps.sh" python3 hyperfine xapian-omega xapian-tools \
  postgresql-doc-15 util-linux
if [ "${PEERS_NO_BUILD:-0}" != 1 ]; then
  if [ "$KERV_BUILD_DIR" = "$root/build" ]; then
    make -C "$root" build
  else
    cmake --build "$KERV_BUILD_DIR" -j "$(nproc)"
  fi
fi
exec python3 "$root/bench/peers/peers.py"
