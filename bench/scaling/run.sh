#!/usr/bin/env bash
# Requests per second of the persistent mode with 1, 2, 4 and 8 workers
# behind nginx, loaded by wrk (bench/scaling/scaling.py lists the settings).
#
#   bench/scaling/run.sh          (or: make bench-scaling)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
export KERV_BUILD_DIR="${KERV_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh" python3 nginx wrk postgresql-doc-15
if [ "${SCALING_NO_BUILD:-0}" != 1 ]; then
  cmake --build "$KERV_BUILD_DIR" -j "$(nproc)" --target search_cgi kerv_index
fi
exec python3 "$root/bench/scaling/scaling.py"
