#!/usr/bin/env bash
# The completion of completion/tarnset for a table of command lines: what
# COMPREPLY holds and whether a space follows. compopt only works inside a
# completion bash runs itself, so it is recorded here instead.
set -u
source "$1"
dir=$(dirname "$1")
nospace=""
compopt() { [[ $* == *"-o nospace"* ]] && nospace=yes; return 0; }
fail=0
check() {  # words... -- expected reply [nospace]
  local words=() want want_nospace
  while [[ $1 != -- ]]; do words+=("$1"); shift; done
  shift
  want=$1 want_nospace=${2:-}
  COMP_WORDS=("${words[@]}") COMP_CWORD=$((${#words[@]} - 1)) COMPREPLY=() nospace=""
  _tarnset
  local got="${COMPREPLY[*]}"
  if [[ $got != "$want" || $nospace != "$want_nospace" ]]; then
    echo "completing '${words[*]}': got '$got' (nospace '$nospace'), want '$want' (nospace '$want_nospace')"
    fail=1
  fi
}
check tarnset --ch -- --check
check tarnset PI -- PICK= yes
check tarnset pi -- ""
check tarnset SOUND "" -- OFF
check tarnset sound O -- OFF
check tarnset COLOR "" -- OFF
check tarnset TITLE "" -- "OFF ON"
check tarnset TITLE OFF S -- SOUND
check tarnset --import "$dir/" -- "$dir/tarnset"
exit $fail
