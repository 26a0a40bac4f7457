#!/usr/bin/env bash
# Builds and runs the screenshot tests, which write PNGs of the real windows for review. With
# logs given, the collection is imported from them instead of examples/logs/:
#   bash tools/screenshots.sh ../shared/testdata/real/q3a-games-log/challenge-qgames.log
# The images go to $KORVALO_SCREENSHOTS, by default build/screenshots/ (never committed).
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${KORVALO_BUILD_DIR:-build}"
[ -f "$dir/CMakeCache.txt" ] || cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$dir" --parallel "${KORVALO_JOBS:-3}" --target test_mainwindow
logs=()
for log in "$@"; do
  [ -f "$log" ] || { echo "No such log: $log" >&2; exit 1; }
  logs+=("$(realpath "$log")")
done
export KORVALO_SCREENSHOT_LOGS="$(IFS=:; echo "${logs[*]:-}")"
export KORVALO_SCREENSHOTS="$(realpath -m "${KORVALO_SCREENSHOTS:-$dir/screenshots}")"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
"$dir/tests/test_mainwindow" --gtest_filter='*Screenshot*'
echo "Screenshots are in $KORVALO_SCREENSHOTS"
