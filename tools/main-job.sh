#!/usr/bin/env bash
# Installs what is missing, builds the program, and runs its main job on the example: an unattended
# run, with no display, that imports the example logs into a new collection and publishes the
# statistics site into build/example-site/.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
build="${KORVALO_BUILD_DIR:-build}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac

bash tools/install-deps.sh
# The program itself needs the windows library, also in a build folder configured without it. Only
# the program and what it links are built: the tests and benchmarks are tools/test.sh's.
KORVALO_BUILD_DIR="$build" KORVALO_BUILD_TARGETS=korvalo bash tools/build.sh -DKORVALO_BUILD_GUI=ON

program="$build/src/korvalo"
site="$build/example-site"
home="$build/example-home"
run="$build/example.kvc"

# A fresh program folder each time: it is seeded with the shipped templates and style sheet.
rm -rf "$site" "$home"
mkdir -p "$site"

# The example's autoexec file names its folders by placeholders: put in this clone's own paths.
# The characters sed would read in a replacement are escaped.
escape() { printf '%s' "$1" | sed -e 's/[\\|&]/\\&/g'; }
sed -e "s|@EXAMPLES@|$(escape "$root/examples")|g" -e "s|@SITE@|$(escape "$site/")|g" \
    examples/example.kvc > "$run"

status=0
env -u DISPLAY -u WAYLAND_DISPLAY KORVALO_HOME="$home" QT_QPA_PLATFORM=offscreen "$program" "$run" || status=$?
if [ "$status" -ne 0 ]; then
  echo "The example run failed (exit status $status); see the messages above." >&2
  exit "$status"
fi
if [ ! -f "$site/indmain.html" ]; then
  echo "The example run ended without writing $site/indmain.html." >&2
  exit 1
fi
echo "The example site is published: $site/indmain.html"
