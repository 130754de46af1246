#!/usr/bin/env bash
# Every function of the program and TVKLIST (src/, tools/) within the size
# limit of .clang-tidy: clang-tidy's readability-function-size on each of
# their files the build compiles. A function over it is named with its file,
# line and length, and the check fails. The tests are left out: clang 14
# cannot parse all of them (std::source_location, lambdas capturing
# structured bindings), and a file it cannot parse fails the check.
#
#   check_function_size.sh [BUILD_DIR]   a build directory with compile_commands.json
#                                        (default: build/ of this checkout, after make)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
jobs=${JOBS:-$(nproc)}

if [[ ! -f $build/compile_commands.json ]]; then
  echo "$build/compile_commands.json is missing: build first (make)" >&2
  exit 2
fi
for tool in clang-tidy run-clang-tidy; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is missing (Debian package clang-tidy)" >&2
    exit 2
  fi
done

out=$(mktemp)
trap 'rm -f "$out"' EXIT
status=0
run-clang-tidy -quiet -p "$build" -j "$jobs" "^$root/(src|tools)/" >"$out" 2>&1 || status=$?
# Colour codes off; the tree's paths relative to the root.
sed -i -e 's/\x1b\[[0-9;]*m//g' -e "s|$root/||g" "$out"

if ((status != 0)) || grep -q ': error: ' "$out"; then
  grep ': error: ' "$out" >&2 || tail -n 20 "$out" >&2
  echo "clang-tidy could not check every file (status $status)" >&2
  exit 2
fi

# "file:line:col: warning: function 'Name' exceeds ..." and the note after it
# with the length, once each (a header is seen by every file that includes it).
found=$(awk '
  / warning: function .* exceeds recommended size\/complexity thresholds/ {
    split($1, at, ":"); name = $4; gsub(/\047/, "", name); where = at[1] ":" at[2]; next
  }
  where != "" && / note: [0-9]+ lines including/ {
    for (i = 1; i <= NF; i++) if ($i == "note:") lines = $(i + 1)
    print at[1], name, where, lines; where = ""
  }
' "$out" | sort -u)

failed=0
while read -r file name where lines; do
  [[ -z $file ]] && continue
  echo "$where: $name is $lines lines, over the limit of .clang-tidy: split it" >&2
  failed=1
done <<<"$found"
exit $failed
