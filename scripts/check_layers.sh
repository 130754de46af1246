#!/usr/bin/env bash
# The layer picture in CODE-MAP.md is the rule: a file in src/ includes only
# its own folder and folders on lower rows. Every include that goes up or
# sideways is named with its file and line, and the check fails.
#
#   check_layers.sh [ROOT]           check src/ of ROOT (default: this checkout)
#   check_layers.sh --order [ROOT]   print the picture as "row folder", top row 0
#                                    (the build reads it to link only downward)
set -euo pipefail

mode=check
if [[ ${1:-} == --order ]]; then
  mode=order
  shift
fi
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
map="$root/CODE-MAP.md"

# The first fenced block after "## Layers": each line naming folders ("app/")
# is a row, top first.
order=$(awk '
  /^## / { inLayers = ($0 == "## Layers"); next }
  inLayers && /^```/ { if (inBlock) exit; inBlock = 1; next }
  inBlock {
    found = 0
    for (i = 1; i <= NF; i++)
      if ($i ~ /^[a-z_]+\/$/) { print row + 0, substr($i, 1, length($i) - 1); found = 1 }
    if (found) row++
  }
' "$map")
if [[ -z $order ]]; then
  echo "$map: no layer picture (a fenced block under \"## Layers\")" >&2
  exit 2
fi
if [[ $mode == order ]]; then
  echo "$order"
  exit 0
fi

declare -A row
while read -r r folder; do row[$folder]=$r; done <<<"$order"

cd "$root"
problems=0
for dir in src/*/; do
  folder=$(basename "$dir")
  if [[ -z ${row[$folder]+x} ]]; then
    echo "src/$folder/: not in the layer picture of CODE-MAP.md"
    problems=$((problems + 1))
  fi
done

includes=0
while IFS=: read -r file line text; do
  from=${file#src/}
  from=${from%%/*}
  [[ $text =~ \"([^/\"]+)/ ]] || continue
  to=${BASH_REMATCH[1]}
  [[ $to == "$from" ]] && continue
  includes=$((includes + 1))
  [[ -z ${row[$from]+x} ]] && continue  # said above
  if [[ -z ${row[$to]+x} ]]; then
    echo "$file:$line: includes $to/, which is in no layer"
    problems=$((problems + 1))
  elif ((row[$to] <= row[$from])); then
    if ((row[$to] == row[$from])); then where="beside it"; else where="above it"; fi
    echo "$file:$line: $from/ includes $to/, $where in the layers: ${text#"${text%%[![:space:]]*}"}"
    problems=$((problems + 1))
  fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' src --include='*.h' --include='*.cpp' | sort)

if ((problems > 0)); then
  echo "$problems include(s) against the layers of CODE-MAP.md"
  exit 1
fi
echo "$includes includes between folders of src/, each to a lower layer"
