#!/usr/bin/env bash
# Builds and runs the screenshot tests of every window suite (tests named *Screenshot*), which
# write PNGs of the real windows for review, some with a dialog open over them (the graphs window
# with its chart editor: graphs-chart-editor*.png, and the chart as the editor left it). With logs given, the collection is imported from
# them instead of examples/logs/ (Quake III Arena server logs by their contents, Quake II demos by
# their .dm2 ending, the rest as standard logs):
#   bash tools/screenshots.sh ../shared/testdata/real/q3a-games-log/challenge-qgames.log
# The images go to $KORVALO_SCREENSHOTS, by default build/screenshots/ (never committed).
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${KORVALO_BUILD_DIR:-build}"
[ -f "$dir/CMakeCache.txt" ] || cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The window suites that have tests (tests/CMakeLists.txt makes a test_<folder> of each).
suites=()
for folder in widgets mainwindow graphs realtime dialogs; do
  compgen -G "tests/$folder/*.cpp" >/dev/null && suites+=("test_$folder")
done
cmake --build "$dir" --parallel "${KORVALO_JOBS:-3}" --target "${suites[@]}"
logs=()
for log in "$@"; do
  [ -f "$log" ] || { echo "No such log: $log" >&2; exit 1; }
  logs+=("$(realpath "$log")")
done
export KORVALO_SCREENSHOT_LOGS="$(IFS=:; echo "${logs[*]:-}")"
export KORVALO_SCREENSHOTS="$(realpath -m "${KORVALO_SCREENSHOTS:-$dir/screenshots}")"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
status=0
for suite in "${suites[@]}"; do
  # Only suites with a screenshot test run; the others would only say that none matched.
  "$dir/tests/$suite" --gtest_list_tests --gtest_filter='*Screenshot*' 2>/dev/null | grep -q '^  ' || continue
  "$dir/tests/$suite" --gtest_filter='*Screenshot*' || status=1
done
echo "Screenshots are in $KORVALO_SCREENSHOTS"
exit "$status"
