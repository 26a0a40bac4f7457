#!/usr/bin/env bash
# Runs tools/check-layers.sh on a small scratch tree, one include at a time: an include down the
# layers passes, one up or beside them fails and names the offending line.
set -uo pipefail
script="$(cd "$(dirname "$0")/../.." && pwd)/tools/check-layers.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/tools"
cp "$script" "$scratch/tools/"

failures=0
# check FROM TO EXPECTED: a file in src/FROM that includes a header of src/TO; EXPECTED is pass
# or fail.
check() {
  local from=$1 to=$2 expected=$3 out rc
  rm -rf "$scratch/src"
  mkdir -p "$scratch/src/$from" "$scratch/src/$to"
  touch "$scratch/src/CMakeLists.txt"
  echo '#pragma once' >"$scratch/src/$to/Lower.h"
  printf '#include "%s/Lower.h"\n' "$to" >"$scratch/src/$from/Upper.cpp"
  out=$(bash "$scratch/tools/check-layers.sh" 2>&1)
  rc=$?
  if [ "$expected" = pass ] && [ "$rc" -ne 0 ]; then
    echo "FAIL: $from including $to was refused: $out"
    failures=$((failures + 1))
  elif [ "$expected" = fail ] && { [ "$rc" -ne 1 ] || [[ "$out" != *"src/$from/Upper.cpp:1: #include \"$to/Lower.h\": $from may not use $to"* ]]; }; then
    echo "FAIL: $from including $to was let through (exit $rc): $out"
    failures=$((failures + 1))
  fi
}

# Down the layers.
check dialogs widgets pass
check realtime widgets pass
check mainwindow dialogs pass
check mainwindow realtime pass
check mainwindow graphs pass
check app mainwindow pass
check widgets views pass
check graphs program pass
# Up the Qt layers.
check widgets dialogs fail
check widgets mainwindow fail
check realtime mainwindow fail
check dialogs mainwindow fail
check mainwindow app fail
# Beside one another.
check dialogs graphs fail
check graphs realtime fail
check realtime dialogs fail
# From the core into a Qt folder.
check views widgets fail
check program mainwindow fail

# A folder that has no place in the layers.
rm -rf "$scratch/src"
mkdir -p "$scratch/src/gadgets"
echo '#pragma once' >"$scratch/src/gadgets/Thing.h"
touch "$scratch/src/CMakeLists.txt"
out=$(bash "$scratch/tools/check-layers.sh" 2>&1)
if [ $? -ne 1 ] || [[ "$out" != *"src/gadgets has no place in the layers"* ]]; then
  echo "FAIL: a folder without a place was let through: $out"
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "The layer check refuses every include up or beside the layers."
exit $((failures > 0))
