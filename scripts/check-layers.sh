#!/usr/bin/env bash
# Checks that the folders of src/ include one another only downwards, so the
# folder graph stays acyclic. Each folder has a layer; a file may include
# headers of its own folder and of folders in lower layers, never of its own
# layer's other folders or of higher layers. The shared headers at the top of
# src/ (engine.h, field_limits.h, field_copy.h) belong to no layer.
#
#   scripts/check-layers.sh [SRC_DIR]      (default: the src/ beside scripts/)
#
# Prints every offending include and exits 1 when there is one; a folder
# missing from the table below is an error too (give it its layer).
set -euo pipefail

src="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/src}"

# Layer of each folder, lowest first. Keep README's Layout section in step.
declare -A layer=(
  [config]=0
  [output]=1
  [text]=2 [index]=2 [cgi]=2
  [search]=3
  [navigation]=4
  [render]=5
  [suggest]=6 [log]=6
  [json]=7
  [run]=8
)

status=0
for dir in "$src"/*/; do
  from="$(basename "$dir")"
  if [[ -z "${layer[$from]+set}" ]]; then
    echo "check-layers: src/$from has no layer; add it to scripts/check-layers.sh" >&2
    status=1
    continue
  fi
  while IFS= read -r hit; do
    file="${hit%%:*}"
    [[ "$hit" =~ \#[[:space:]]*include[[:space:]]*\"([^/\"]+)/ ]] || continue
    to="${BASH_REMATCH[1]}"
    [[ "$to" == "$from" ]] && continue
    if [[ -z "${layer[$to]+set}" ]] || (( layer[$to] >= layer[$from] )); then
      echo "check-layers: ${file#"$src"/} includes $to/ (layer ${layer[$to]:-none})," \
           "not below $from/ (layer ${layer[$from]})" >&2
      status=1
    fi
  done < <(grep -rHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "$dir" || true)
done
exit $status
