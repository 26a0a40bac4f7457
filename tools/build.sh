#!/usr/bin/env bash
# Configures and builds into build/ (or $KORVALO_BUILD_DIR); extra arguments go to cmake.
# $KORVALO_JOBS, when set, is the number of parallel jobs (else one per core).
# $KORVALO_BUILD_TARGETS, when set, names the targets to build (blank-separated); else all are.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${KORVALO_BUILD_DIR:-build}"
werror=OFF
lines=OFF
# CI treats warnings as errors; nothing there reads more debug information than line tables.
if [ "${CI:-}" = "true" ]; then
  werror=ON
  lines=ON
fi
launcher=()
# ccache, when present, lets several checkouts of the tree share compiled objects.
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
  # Sources compiled with a precompiled header are cached only with these two sloppinesses.
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVALO_WERROR=$werror -DKORVALO_LINE_TABLES=$lines "${launcher[@]}" "$@"
targets=()
for target in ${KORVALO_BUILD_TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$dir" --parallel "${KORVALO_JOBS:-$(nproc)}" "${targets[@]}"
