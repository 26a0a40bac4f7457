#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/build.sh
ctest --test-dir "${KORVALO_BUILD_DIR:-build}" --output-on-failure --parallel "${KORVALO_JOBS:-$(nproc)}"
