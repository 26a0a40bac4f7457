#!/usr/bin/env bash
# Configures and builds into build/ (or $KORVALO_BUILD_DIR); extra arguments go to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${KORVALO_BUILD_DIR:-build}"
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVALO_WERROR=$werror "$@"
cmake --build "$dir" --parallel "$(nproc)"
